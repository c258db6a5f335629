/*
 * Checks the wording of an import's final report and the shortening of refusal reasons. A fixture
 * gives an import its texts for three entities and starts a run; the report tests then record
 * creations, modifications or line counters on it and compare the whole text, line breaks
 * included. Starting the run again must clear what was recorded. Reasons are checked apart,
 * through a static call that needs no import.
 */
#include "importexport/tests/ImportEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

ORV_RESOURCESTRING(RapportEssai_RS_UtilisateurCree, u"Un utilisateur a été créé")
ORV_RESOURCESTRING(RapportEssai_RS_UtilisateursCrees, u"%d utilisateurs ont été créés")
ORV_RESOURCESTRING(RapportEssai_RS_UtilisateurModifie, u"Un utilisateur a été modifié")
ORV_RESOURCESTRING(RapportEssai_RS_UtilisateursModifies, u"%d utilisateurs ont été modifiés")
ORV_RESOURCESTRING(RapportEssai_RS_CasCree, u"Un identifiant CAS a été refusé")
ORV_RESOURCESTRING(RapportEssai_RS_CasCrees, u"%d identifiants CAS ont été refusés")
ORV_RESOURCESTRING(RapportEssai_RS_GroupeCree, u"Un groupe a été créé")

struct TRapportFixture
{
    std::unique_ptr<TImportPersonnesEssai> Import = CreerImportExport<TImportPersonnesEssai>();
    // Kept as a member so that a test can start a second run with the same object.
    TCorrespondanceImport Corresp{true};
    TRapportFixture()
    {
        // Each row is the entity's key, then its singular and plural texts for creations, then the
        // same pair for modifications. IdCAS gives one pair twice, so both read alike; Groupes has
        // a singular creation text only.
        Import->InitialiserTexteRapport({
            {"Utilisateurs", RapportEssai_RS_UtilisateurCree, RapportEssai_RS_UtilisateursCrees,
             RapportEssai_RS_UtilisateurModifie, RapportEssai_RS_UtilisateursModifies},
            {"IdCAS", RapportEssai_RS_CasCree, RapportEssai_RS_CasCrees, RapportEssai_RS_CasCree,
             RapportEssai_RS_CasCrees},
            {"Groupes", RapportEssai_RS_GroupeCree, nullptr, nullptr, nullptr},
        });
        Import->InitialiserImport(Corresp);
    }
};

TEST(RapportImport, ExempleDeReference)
{
    TRapportFixture f;
    f.Import->AjouterCreationEntite(QStringLiteral("Utilisateurs"), true, 3);
    f.Import->AjouterModificationEntite(QStringLiteral("Utilisateurs"), true, 1);
    // The false puts IdCAS in the secondary block. Its header agrees with the number of lines
    // below it, not with their counts: 2 identifiers make one line, hence the singular "Autre
    // donnée".
    f.Import->AjouterModificationEntite(QStringLiteral("IdCAS"), false, 2);
    EXPECT_EQ(f.Import->RecupererRapportFinal(),
              QStringLiteral("\r\n- 3 utilisateurs ont été créés\r\n- Un utilisateur a été modifié"
                             "\r\n\r\nAutre donnée créée ou modifiée\r\n\r\n- 2 identifiants CAS ont été refusés"));
}

TEST(RapportImport, CasLimites)
{
    struct TCas
    {
        const char* Nom;
        std::function<void(TImportAvecRapport&)> Remplir;
        QString Attendu;
    } cas[] = {
        {"rien d'enregistré", [](TImportAvecRapport&) {}, "Aucune nouvelle donnée n'a été importée"},
        {"entités à zéro", [](TImportAvecRapport& i) { i.AjouterCreationEntite("Utilisateurs", true, 0); }, ""},
        {"seulement des secondaires",
         [](TImportAvecRapport& i) {
             // With no main entity the secondary block has no header, and its lines follow the
             // keys' order, Groupes before IdCAS, not the order given here.
             i.AjouterCreationAutresEntites({"IdCAS", "Groupes"});
         },
         "\r\n\r\n- Un groupe a été créé\r\n- Un identifiant CAS a été refusé"},
        {"une création et cinq modifications",
         [](TImportAvecRapport& i) {
             i.AjouterCreationEntite("Utilisateurs", true, 1);
             // Passing false here does not move Utilisateurs to the secondary block: already
             // recorded as a main entity, it keeps both lines there.
             i.AjouterModificationEntite("Utilisateurs", false, 5);
         },
         "\r\n- Un utilisateur a été créé\r\n- 5 utilisateurs ont été modifiés"},
        {"deux secondaires sous l'en-tête pluriel, par clé",
         [](TImportAvecRapport& i) {
             i.AjouterCreationEntite("Utilisateurs", true, 2);
             // Groupes given twice counts 2 and so takes its plural text, which is null: the line
             // is a bare "- ". Two secondary lines make the header plural.
             i.AjouterCreationAutresEntites({"IdCAS", "Groupes", "Groupes"});
         },
         "\r\n- 2 utilisateurs ont été créés\r\n\r\nAutres données créées ou modifiées\r\n"
         "\r\n- \r\n- Un identifiant CAS a été refusé"},
        {"lignes ignorées et en erreur",
         [](TImportAvecRapport& i) {
             // The counters are set directly, with no entity recorded, so their paragraphs follow
             // the "nothing imported" text, ignored lines before failed ones.
             i.FNbLigneIgnoree = 3;
             i.FNbLignesErreurs = 1;
         },
         "Aucune nouvelle donnée n'a été importée\r\n\r\n3 lignes ont été ignorées"
         "\r\n\r\nUne ligne n'a pas été traitée correctement"},
        {"une ligne ignorée et plusieurs en erreur",
         [](TImportAvecRapport& i) {
             i.FNbLigneIgnoree = 1;
             i.FNbLignesErreurs = 2;
         },
         "Aucune nouvelle donnée n'a été importée\r\n\r\nUne ligne a été ignorée"
         "\r\n\r\n2 lignes n'ont pas été traitées correctement"},
    };
    for (const auto& c : cas) {
        TRapportFixture f;
        c.Remplir(*f.Import);
        EXPECT_EQ(f.Import->RecupererRapportFinal(), c.Attendu) << c.Nom;
        // A new run starts afresh.
        f.Import->InitialiserImport(f.Corresp);
        // Holds for the cases that set the line counters too, so a new start must reset those
        // along with the entities.
        EXPECT_EQ(f.Import->RecupererRapportFinal(), QStringLiteral("Aucune nouvelle donnée n'a été importée"))
            << c.Nom;
    }
}

// A reason too long for its line loses the middle of the value it quotes: the field before it
// and why after it stay, and no character is cut in half.
TEST(RapportImport, UneRaisonTropLongueGardeSonDebutEtSaFin)
{
    const QString pourquoi = QStringLiteral("\" est trop longue (255 caractères maximum)");
    // One character but two UTF-16 units: 150 of them weigh 300 units, as much as the 300 letters
    // of the case before, and a cut may fall between two halves.
    const QString emoji = QStringLiteral("\U0001F600");
    const struct
    {
        const char* Nom;
        QString Raison;
    } cas[] = {
        {"courte", QStringLiteral("Nom : colonne vide")},
        {"valeur de 300 caractères", QStringLiteral("Nom : La valeur \"") + QString(300, u'n') + pourquoi},
        {"caractères hors du plan de base", QStringLiteral("Nom : La valeur \"") + emoji.repeated(150) + pourquoi},
    };
    for (const auto& c : cas) {
        const QString courte = TImport::RaisonCourte(c.Raison);
        // Sizes are in UTF-16 units. Both long reasons are 17 + 300 + 42 = 359 units; a shortened
        // one may reach 161, one more than the longest reason left as it is.
        EXPECT_LE(courte.size(), 161) << c.Nom;
        EXPECT_TRUE(courte.startsWith(c.Raison.left(20))) << c.Nom;
        // The last 40 units lie within the 42 that follow the quoted value, so the explanation
        // must survive the cut.
        EXPECT_TRUE(courte.endsWith(c.Raison.right(40))) << c.Nom;
        // Checks both ways: the 18 units of "Nom : colonne vide" come back unchanged, and the
        // 359-unit reasons must differ.
        EXPECT_EQ(courte == c.Raison, c.Raison.size() <= 160) << c.Nom;
        // Every character whole: back and forth through UTF-8 gives the same text.
        EXPECT_EQ(QString::fromUtf8(courte.toUtf8()), courte) << c.Nom;
    }
}

} // namespace
