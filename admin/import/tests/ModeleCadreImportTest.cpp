// The mapping frame's rules over a real dry run: a text file read by the text import's driver
// into a user base, the frame's model between them.
#include "admin/import/ModeleCadreImport.h"
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"
#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/stream/FileStream.h"
#include "tests/support/Rendu.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>

namespace orv::essai_import {
namespace {

using namespace Qt::StringLiterals;

class ModeleCadreImport : public TBaseImportEssai
{
protected:
    // The program's tests share one application, started in the rendered checks' environment.
    void SetUp() override
    {
        ApplicationRendu();
        TBaseImportEssai::SetUp();
    }
    // Four cells a line, ";" between them.
    void Ouvrir(const QByteArray& ATexte)
    {
        const QString chemin = Dossier.filePath(u"essai.txt"_s);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte);
        f.close();
        Pilote.FDossierStockage = Dossier.path();
        Pilote.ChoisirSeparateur(KTagPointVirgule, QString());
        Pilote.ChangerEntete(false);
        Pilote.ChoisirFichierAImporter(chemin);
        ASSERT_TRUE(Pilote.AFichierOuvert());
        Pilote.VueSimulation().SetFichier(Pilote.Flux(), QString());
        Pilote.Import()->PreparerImport(Pilote.VueSimulation().FOptionsFormat.get());
        Modele.Initialiser(&Pilote.VueSimulation(), Pilote.VueBase().FViewTable.get(), true,
                           &Pilote.CorrespondanceSauvee(), Pilote.Import());
    }
    // Fields inside composites go by their path ("CASouNOM~IDetNOM~Nom").
    int Position(const QString& AChamp) const
    {
        const TViewImportExportTable& t = *Pilote.VueBase().FViewTable;
        for (int i = 0; i < t.GetNombreChamps(); ++i)
            if (t.GetNomChampParPosition(i).section(u'~', -1) == AChamp)
                return i;
        return -1;
    }
    TChampImport* Champ(const QString& AChamp) const
    {
        return dynamic_cast<TChampImport*>(Pilote.Import()->ChercherChampParNom(AChamp));
    }

    TPiloteImportAsciiUtilisateur Pilote;
    TModeleCadreImport Modele;
};

TEST_F(ModeleCadreImport, LesColonnesSansChampSontIgnorees)
{
    Ouvrir("Dupont;Jean;jdupont;x\nMartin;Anne;amartin;y\n");
    ASSERT_EQ(Modele.Colonnes().size(), 4);
    for (const QString& c : Modele.Colonnes()) {
        EXPECT_EQ(Modele.TitreColonne(c), u"Champ ignoré"_s);
    }
    EXPECT_EQ(Modele.NombreLignes(), 2);
}

// A mandatory field titles its column with a star; the count under the grid follows the links.
TEST_F(ModeleCadreImport, LesTitresEtLesChampsManquantsSuiventLesLiens)
{
    Ouvrir("Dupont;Jean;jdupont;x\n");
    const QString manquantsAvant = Modele.MessageManquants();
    EXPECT_TRUE(manquantsAvant.endsWith(u" champ(s) manquant(s)."_s)) << manquantsAvant.toStdString();
    Modele.Choisir(u"1"_s, Position(u"Nom"_s));
    Modele.Choisir(u"3"_s, Position(u"Login"_s));
    EXPECT_TRUE(Modele.TitreColonne(u"1"_s).startsWith(u"* "_s)) << Modele.TitreColonne(u"1"_s).toStdString();
    EXPECT_TRUE(Modele.TitreColonne(u"3"_s).startsWith(u"* "_s));
    EXPECT_EQ(Modele.MessageManquants(), QString());
    // Both correspondences hold the link: the screen saves and imports what the user sees.
    EXPECT_EQ(Modele.Correspondance()->GetAssocie(u"1"_s), Champ(u"Nom"_s));
    EXPECT_EQ(Pilote.CorrespondanceSauvee().GetAssocie(u"1"_s), Champ(u"Nom"_s));

    Modele.Choisir(u"1"_s, KPositionChampIgnore);
    EXPECT_EQ(Modele.TitreColonne(u"1"_s), u"Champ ignoré"_s);
    EXPECT_EQ(Modele.Correspondance()->GetAssocie(u"1"_s), nullptr);
    EXPECT_EQ(Pilote.CorrespondanceSauvee().GetAssocie(u"1"_s), nullptr);
    EXPECT_EQ(Modele.MessageManquants(), manquantsAvant);
}

// Each cell as the dry run judged it: its text, colour, style and hint.
TEST_F(ModeleCadreImport, ChaqueCelluleMontreLeJugementDeLaSimulation)
{
    Ouvrir("Dupont;;jdupont;x\n;Anne;amartin;y\n");
    Modele.Choisir(u"1"_s, Position(u"Nom"_s));
    Modele.Choisir(u"2"_s, Position(u"Prenom"_s));
    Modele.Choisir(u"3"_s, Position(u"Login"_s));
    struct Cas
    {
        const char* Nom;
        QString Colonne;
        int Ligne;
        QString Texte;
        bool Rouge, Gras, Italique, Ignoree;
        QString DebutHint;
    };
    const Cas cas[] = {
        {"valeur acceptée", u"1"_s, 1, u"Dupont"_s, false, false, false, false, QString()},
        {"colonne ignorée", u"4"_s, 1, u"x"_s, false, false, false, true, QString()},
        {"cellule vide", u"2"_s, 1, u"<vide>"_s, false, false, false, false, QString()},
        // A row without its mandatory name is refused: each of its cells says so.
        {"ligne refusée", u"2"_s, 2, u"Anne"_s, true, true, false, false, u"Cette ligne ne sera pas importée !\r\n"_s},
    };
    for (const Cas& c : cas) {
        const TypeCelluleApercu v = Modele.Cellule(c.Colonne, c.Ligne);
        EXPECT_EQ(v.Texte, c.Texte) << c.Nom;
        EXPECT_EQ(v.Rouge, c.Rouge) << c.Nom;
        EXPECT_EQ(v.Gras, c.Gras) << c.Nom;
        EXPECT_EQ(v.Italique, c.Italique) << c.Nom;
        EXPECT_EQ(v.ColonneIgnoree, c.Ignoree) << c.Nom;
        const QString hint = Modele.Hint(c.Colonne, c.Ligne);
        EXPECT_EQ(hint.isEmpty(), c.DebutHint.isEmpty()) << c.Nom << ": " << hint.toStdString();
        EXPECT_TRUE(hint.startsWith(c.DebutHint)) << c.Nom << ": " << hint.toStdString();
    }
}

// The field menu: "Champ ignoré", a separator, then the fields, those with categories in nested
// sub-menus that fields of the same categories share; the marks follow the correspondence.
TEST_F(ModeleCadreImport, LeMenuRangeLesChampsParCategorie)
{
    Ouvrir("Dupont;Jean;jdupont;x\n");
    const TypeEntreeMenuChamps menu = Modele.Menu();
    ASSERT_GE(menu.Entrees.size(), 3u);
    EXPECT_EQ(menu.Entrees[0].Position, KPositionChampIgnore);
    EXPECT_EQ(menu.Entrees[0].Libelle, u"Champ ignoré"_s);
    EXPECT_EQ(menu.Entrees[1].Position, KPositionSeparateurMenu);
    int champs = 0;
    const TypeEntreeMenuChamps* sousMenuLogin = nullptr;
    const std::function<void(const TypeEntreeMenuChamps&, const TypeEntreeMenuChamps*)> parcourir =
        [&](const TypeEntreeMenuChamps& E, const TypeEntreeMenuChamps* AParent) {
            if (E.Position >= 0) {
                ++champs;
                if (E.Position == Position(u"Login"_s))
                    sousMenuLogin = AParent;
            }
            for (const TypeEntreeMenuChamps& f : E.Entrees)
                parcourir(f, &E);
        };
    parcourir(menu, nullptr);
    EXPECT_EQ(champs, Pilote.VueBase().FViewTable->GetNombreChamps());
    ASSERT_NE(sousMenuLogin, nullptr);
    const QStringList categories = Pilote.VueBase().FViewTable->GetCategoriesChampParPosition(Position(u"Login"_s));
    if (!categories.isEmpty()) {
        // Login and Nom share their categories, hence their sub-menu.
        EXPECT_EQ(sousMenuLogin->Position, KPositionSousMenu);
        EXPECT_EQ(sousMenuLogin->Libelle, categories.last());
        EXPECT_TRUE(std::any_of(sousMenuLogin->Entrees.begin(), sousMenuLogin->Entrees.end(),
                                [&](const TypeEntreeMenuChamps& E) { return E.Position == Position(u"Nom"_s); }));
        EXPECT_TRUE(Modele.LegendeMenu(*sousMenuLogin).startsWith(u"* "_s));
        EXPECT_TRUE(Modele.EntreeManquante(*sousMenuLogin));
    }
    const auto entree = [&](const QString& AChamp) {
        return TypeEntreeMenuChamps{
            Pilote.VueBase().FViewTable->GetLibelleChampParPosition(Position(AChamp), false), Position(AChamp), {}};
    };
    EXPECT_TRUE(Modele.LegendeMenu(entree(u"Login"_s)).startsWith(u"* "_s));
    EXPECT_TRUE(Modele.LegendeMenu(entree(u"Mail"_s)).startsWith(u"  "_s));
    EXPECT_FALSE(Modele.EntreeAccentuee(entree(u"Mail"_s)));
    Modele.Choisir(u"4"_s, Position(u"Mail"_s));
    EXPECT_TRUE(Modele.EntreeAccentuee(entree(u"Mail"_s)));
}

// A width set by hand survives a new dry run, not a new source.
TEST_F(ModeleCadreImport, UneLargeurChoisieTientJusquAuChangementDeSource)
{
    Ouvrir("Dupont;Jean;jdupont;x\n");
    const auto mesure = [](const QString& T) { return int(T.size()) * 7; };
    const int calculee = Modele.LargeurColonne(u"1"_s, 800, false, mesure);
    EXPECT_EQ(calculee, int(u"Champ ignoré"_s.size()) * 7 + 50);
    EXPECT_EQ(Modele.LargeurColonne(u"1"_s, 120, false, mesure), calculee);
    Modele.MemoriserLargeur(u"1"_s, 222);
    Modele.LancerApercu();
    EXPECT_EQ(Modele.LargeurColonne(u"1"_s, 800, false, mesure), 222);
    Modele.Reconstruire(true);
    EXPECT_EQ(Modele.LargeurColonne(u"1"_s, 800, false, mesure), calculee);
    // Never wider than the grid less 100 pixels.
    Modele.Reconstruire(true);
    EXPECT_EQ(Modele.LargeurColonne(u"1"_s, 160, false, mesure), 60);
}

// A field chosen for a column gives it a longer title: the column widens to show it whole, unless
// the user set its width.
TEST_F(ModeleCadreImport, UnChampChoisiElargitSaColonne)
{
    Ouvrir("Dupont;Jean;jdupont;x\n");
    const auto mesure = [](const QString& T) { return int(T.size()) * 7; };
    const int ignoree = Modele.LargeurColonne(u"3"_s, 800, false, mesure);
    EXPECT_EQ(ignoree, int(u"Champ ignoré"_s.size()) * 7 + 50);
    Modele.Choisir(u"3"_s, Position(u"Login"_s));
    const QString titre = Modele.TitreColonne(u"3"_s);
    ASSERT_GT(titre.size(), u"Champ ignoré"_s.size());
    EXPECT_EQ(Modele.LargeurColonne(u"3"_s, 800, false, mesure), int(titre.size()) * 7 + 50);
    Modele.MemoriserLargeur(u"3"_s, 90);
    Modele.Choisir(u"3"_s, KPositionChampIgnore);
    EXPECT_EQ(Modele.LargeurColonne(u"3"_s, 800, false, mesure), 90);
}

} // namespace
} // namespace orv::essai_import
