#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportExportView.h"
#include "importexport/tests/ImportEssai.h"

#include "platform/stream/Stream.h"
#include "platform/text/Format.h"
#include "serialisation/Proprietes.h"
#include "tests/support/MemoireEssai.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orv;

namespace {

QByteArray Fichier(int ANbLignes, const QByteArray& ALigne = "jd;Dupont;a@b.fr")
{
    QByteArray t = "login;nom;email\r\n";
    for (int i = 0; i < ANbLignes; ++i)
        t += ALigne + "\r\n";
    return t;
}

// A value refused for its length, shown cut, and its message quoting it cut.
std::tuple<QString, TypeSolutionErreurImportation, QString> CelluleTropLongue(QChar ACaractere, int ALongueur,
                                                                              int AMax)
{
    const QString coupee = QString(KCaracteresApercu, ACaractere) +
                           QStringLiteral("[…] (%1 caractères en tout)").arg(ALongueur);
    return {coupee, SEI_Modification,
            QStringLiteral("La valeur \"%1\" est trop longue (%2 caractères pour %3 caractères maximum)")
                .arg(coupee)
                .arg(ALongueur)
                .arg(AMax)};
}

// A screen's preview: columns 1, 2, 3 linked to login, name and e-mail unless told otherwise.
struct TApercuEssai
{
    std::unique_ptr<TImportPersonnesEssai> Import = CreerImportExport<TImportPersonnesEssai>();
    TViewImportExportTable Table{QStringLiteral("Utilisateurs"),
                                 [] { return CreerImportExport<TImportPersonnesEssai>(); },
                                 {{"CASouNOM", "Identification", 1},
                                  {"IDetNOM", "Identifiant et nom", 1},
                                  {"CAS", "Identifiant CAS", 10},
                                  {"Login", "Login", 10},
                                  {"Nom", "Nom", 10},
                                  {"Email", "E-mail", 10}},
                                 {}};
    TMemoryStream Flux;
    TViewImportSimulation Vue{tsiTexteAvecSeparateur};
    std::unique_ptr<TSourceImport> Source;
    std::unique_ptr<TCorrespondanceImport> Corresp;

    TApercuEssai(const QByteArray& ATexte, bool AToutVoir = false, bool ALierNom = true, bool ALierLogin = true)
        : Flux(ATexte)
    {
        TProprietes options;
        options.Ajouter(QStringLiteral("SEPARATEUR"), TypeValeurProp::De(int32_t(';')));
        options.Ajouter(QStringLiteral("TOUTVOIR"), TypeValeurProp::De(AToutVoir));
        Vue.LireOptions(options);
        Vue.FOptionsFormat = std::make_unique<TOptionsFormatImportExport>();
        Vue.FViewTable = &Table;
        Vue.SetFichier(&Flux, QStringLiteral("essai.txt"));
        Source = Vue.InitSourceImport(true);
        Source->InitialiserCorrespondance(Corresp);
        if (ALierLogin)
            Corresp->Associer(QStringLiteral("1"), Import->FLogin);
        if (ALierNom)
            Corresp->Associer(QStringLiteral("2"), Import->FNom);
        Corresp->Associer(QStringLiteral("3"), Import->FEmail);
    }
    void Lancer() { LancerApercu(*Import, *Corresp, *Source, Vue); }
    std::tuple<QString, TypeSolutionErreurImportation, QString> Cellule(const char* AColonne, int ARang)
    {
        QString valeur, message;
        TypeSolutionErreurImportation solution;
        Vue.GetInfosChamp(QString::fromLatin1(AColonne), ARang, valeur, solution, &message);
        return {valeur, solution, message};
    }
};

TEST(ApercuImport, LimiteParDefautEtToutVoirSansRienStocker)
{
    for (auto [toutVoir, attendu] : {std::pair{false, 11}, {true, 25}}) {
        TApercuEssai e(Fichier(25), toutVoir);
        e.Lancer();
        EXPECT_EQ(e.Vue.GetNbLignes(), attendu);
        EXPECT_EQ(e.Vue.GetNbColonnes(), 4);
        EXPECT_TRUE(e.Import->Stockes.empty());
        EXPECT_FALSE(e.Import->FTransfertAppele);
        EXPECT_FALSE(e.Import->FEnSimulation);
        EXPECT_EQ(e.Cellule("1", 1), std::make_tuple(QStringLiteral("jd"), SEI_OK, QString()));
    }
}

TEST(ApercuImport, ChampsObligatoiresSansSource)
{
    {
        // A login without its name leaves the whole group without source: it is named by its
        // alternatives, on every row.
        TApercuEssai e(Fichier(3), false, /*ALierNom*/ false);
        e.Lancer();
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(e.Cellule("1", r),
                      std::make_tuple(QStringLiteral("jd"), SEI_ImportImpossible,
                                      QStringLiteral("Le champ obligatoire \"Identifiant CAS ou Identifiant et nom\" "
                                                     "n'est pas spécifié")));
        }
    }
    TApercuEssai e(Fichier(2), false, false, false);
    e.Import->FPrenom->FEstObligatoire = true;
    e.Lancer();
    EXPECT_EQ(
        std::get<2>(e.Cellule("1", 2)),
        QStringLiteral("Les champs obligatoires \"Identifiant CAS ou Identifiant et nom\", \"Prenom\" ne sont pas "
                       "spécifiés"));
}

TEST(ApercuImport, ValeurTropLongueEtProblemeDeLigne)
{
    const QByteArray longue(60, 'e');
    TApercuEssai e("login;nom;email\r\njd;Dupont;" + longue + "\r\njd;;x\r\n");
    e.Lancer();
    ASSERT_EQ(e.Vue.GetNbLignes(), 2);
    EXPECT_EQ(
        e.Cellule("3", 1),
        std::make_tuple(QString::fromLatin1(longue), SEI_Modification,
                        QStringLiteral("La valeur \"%1\" est trop longue (60 caractères pour 50 caractères maximum)")
                            .arg(QString::fromLatin1(longue))));
    EXPECT_EQ(e.Cellule("2", 1), std::make_tuple(QStringLiteral("Dupont"), SEI_OK, QString()));
    // The second row misses its name: the row's problem hides the cells' own, values stay.
    const QString message =
        QStringLiteral("Le champ obligatoire \"Identification - Identifiant et nom - Nom\" est vide");
    EXPECT_EQ(e.Cellule("1", 2), std::make_tuple(QStringLiteral("jd"), SEI_PasDeSolution, message));
    EXPECT_EQ(e.Cellule("3", 2), std::make_tuple(QStringLiteral("x"), SEI_PasDeSolution, message));
}

// The preview keeps a long value cut, marked and with its length, and its reason without the
// middle of the value: a row of cells of a million characters each was kept whole, its values
// and their messages, as long as the window stayed open (8 times the file for such a row).
TEST(ApercuImport, ValeurLongueMontreeCoupeeAvecSaLongueur)
{
    const QByteArray longue(300000, 'e');
    TApercuEssai e("login;nom;email\r\njd;" + longue + ";" + longue + "\r\njd;Dupont;x\r\n");
    e.Lancer();
    ASSERT_EQ(e.Vue.GetNbLignes(), 2);
    const QString coupee = QString(KCaracteresApercu, u'e') + QStringLiteral("[…] (300000 caractères en tout)");
    EXPECT_EQ(e.Cellule("3", 1), CelluleTropLongue(u'e', 300000, 50));
    EXPECT_EQ(std::get<0>(e.Cellule("2", 1)), coupee);
    EXPECT_EQ(e.Cellule("2", 2), std::make_tuple(QStringLiteral("Dupont"), SEI_OK, QString()));
    // What the preview keeps of the row, every cell and message: about a cell's share each.
    qsizetype tenu = 0;
    for (const char* colonne : {"1", "2", "3"}) {
        const auto [valeur, solution, message] = e.Cellule(colonne, 1);
        tenu += valeur.size() + message.size();
    }
    EXPECT_LT(tenu, 6 * KCaracteresApercu);
    // Cut where it stands, a character beyond the commonest plane stays whole.
    const QString emoji = QString(KCaracteresApercu - 1, u'e') + QStringLiteral("\U0001F600") + QString(10, u'e');
    EXPECT_EQ(ValeurApercu(emoji), QString(KCaracteresApercu - 1, u'e') +
                                       QStringLiteral("[…] (%1 caractères en tout)").arg(emoji.size()));
    EXPECT_EQ(ValeurApercu(QString(KCaracteresApercu, u'e')), QString(KCaracteresApercu, u'e'));
}

// A row of long cells each refused by its field: the preview checks each value whole, one at a
// time, and keeps of a refused one only what it shows, so that the row's values are never held
// together beside the text (a row of 11 long cells peaked at 4.3 times the file). The rest of the
// row is checked as before: a field refusing its value keeps it whole when what is shown would
// make it filled where the value leaves it empty (a default as long as the value).
TEST(ApercuImport, ValeursLonguesRefuseesTenuesUneAUne)
{
    const QByteArray longue(200000, 'e');
    const QString coupee = QString(KCaracteresApercu, u'e') + QStringLiteral("[…] (200000 caractères en tout)");
    const QString tropLongue = QStringLiteral("La valeur \"%1\" est trop longue (200000 caractères pour %2 "
                                              "caractères maximum)");
    for (const bool defautLong : {false, true}) {
        SCOPED_TRACE(defautLong);
        TApercuEssai e("login;nom;email\r\n" + longue + ";" + longue + ";" + longue + "\r\njd;Dupont;x\r\n");
        e.Import->FLogin->FLongueurMax = 60;
        e.Import->FNom->FLongueurMax = 60;
        if (defautLong)
            e.Import->FLogin->FValDefaut = QString::fromLatin1(longue);
        int64_t tenu = 0;
        const int64_t avant = essai::OctetsAlloues();
        e.Import->FAuControle = [&] { tenu = std::max(tenu, essai::OctetsAlloues() - avant); };
        e.Lancer();
        ASSERT_EQ(e.Vue.GetNbLignes(), 2);
        // While the row's own check runs, no value is held whole (400,000 bytes each), but the
        // login's when its default is as long.
        const int64_t valeur = 2 * int64_t(longue.size());
        EXPECT_LT(tenu, (defautLong ? valeur : 0) + valeur / 4);
        EXPECT_EQ(e.Cellule("2", 2), std::make_tuple(QStringLiteral("Dupont"), SEI_OK, QString()));
        if (!defautLong) {
            EXPECT_EQ(e.Cellule("1", 1), std::make_tuple(coupee, SEI_Modification, tropLongue.arg(coupee).arg(60)));
            EXPECT_EQ(e.Cellule("2", 1), std::make_tuple(coupee, SEI_Modification, tropLongue.arg(coupee).arg(60)));
            EXPECT_EQ(e.Cellule("3", 1), std::make_tuple(coupee, SEI_Modification, tropLongue.arg(coupee).arg(50)));
            continue;
        }
        // The login equal to its default is no login: the row misses it.
        const QString manque =
            QStringLiteral("Le champ obligatoire \"Identification - Identifiant et nom - Nom\" est vide");
        EXPECT_EQ(e.Cellule("1", 1), std::make_tuple(coupee, SEI_PasDeSolution, manque));
    }
    // A long value whose blanks around the preview's own field takes off is made again without
    // them for the real field.
    const QString nom(5000, u'n');
    TApercuEssai e(Fichier(1, "jd;  " + nom.toLatin1() + "\t;a@b.fr"));
    e.Lancer();
    EXPECT_EQ(e.Cellule("2", 1), std::make_tuple(ValeurApercu(nom), SEI_OK, QString()));
    EXPECT_EQ(e.Import->FNom->FVal, nom);
}

// The preview keeps what it shows (values, and messages quoting them) in UTF-8, no larger than
// it is: held in 16-bit units with the room left
// from their making, the values of rows of long cells shown whole weighed twice the file, and
// the window's import on top of them went past 4 times it. What is shown is the same whatever
// the characters.
TEST(ApercuImport, CeQuiEstMontreTenuAuPoidsDuFichier)
{
    const QByteArray pleine(KCaracteresApercu, 'p');
    QByteArray t = "login;nom;email\r\n";
    for (int i = 0; i < 300; ++i)
        t += pleine + ";" + pleine + ";" + pleine + "\r\n";
    // Values refused for their length, shown cut and quoted cut by their messages.
    for (int i = 0; i < 100; ++i)
        t += QByteArray(4095, 'm') + ";" + QByteArray(4095, 'm') + ";a@b.fr\r\n";
    const QString latin = QStringLiteral("Hélène Œuvre…"), han = QStringLiteral("王小明"),
                  emoji = QStringLiteral("😀 x");
    t += (latin + u';' + han + u';' + emoji).toUtf8() + "\r\n";
    TApercuEssai e(t, true);
    e.Import->FLogin->FLongueurMax = 60;
    e.Import->FNom->FLongueurMax = 60;
    const int64_t avant = essai::OctetsAlloues();
    e.Lancer();
    const int64_t tenu = essai::OctetsAlloues() - avant;
    ASSERT_EQ(e.Vue.GetNbLignes(), 401);
    EXPECT_LT(tenu, int64_t(t.size())) << "file of " << t.size() << " bytes";
    EXPECT_EQ(e.Cellule("2", 301), CelluleTropLongue(u'm', 4095, 60));
    EXPECT_EQ(std::get<0>(e.Cellule("3", 1)), QString::fromLatin1(pleine));
    EXPECT_EQ(std::get<0>(e.Cellule("1", 401)), latin);
    EXPECT_EQ(std::get<0>(e.Cellule("2", 401)), han);
    EXPECT_EQ(std::get<0>(e.Cellule("3", 401)), emoji);
}

// The preview's source gives its text back once the rows are read: the window keeps it while it
// is open, beside the import's own source, which read the text again (5 times the file for the
// two). A preview run again reads the file anew, as it is now.
TEST(ApercuImport, LaSourceDeLApercuRendSonTexte)
{
    TApercuEssai e(Fichier(100000));
    const int64_t texte = int64_t(e.Flux.GetSize()) * 2;
    const int64_t avant = essai::OctetsAlloues();
    e.Lancer();
    EXPECT_LT(essai::OctetsAlloues(), avant - texte / 2) << "text of " << texte << " bytes";
    ASSERT_EQ(e.Vue.GetNbLignes(), 11);
    // The first row written again in place, as long as it was.
    e.Flux.SetPosition(QByteArray("login;nom;email\r\n").size());
    e.Flux.WriteBuffer(QByteArray("zz;Zouzou;z@b.fr"));
    e.Lancer();
    ASSERT_EQ(e.Vue.GetNbLignes(), 11);
    EXPECT_EQ(e.Cellule("2", 1), std::make_tuple(QStringLiteral("Zouzou"), SEI_OK, QString()));
    EXPECT_EQ(e.Cellule("2", 2), std::make_tuple(QStringLiteral("Dupont"), SEI_OK, QString()));
}

TEST(ApercuImport, ColonneSansChampEtOptionsParDefaut)
{
    TApercuEssai e("a;b;c;d\r\n x ;y;z;  libre  \r\n");
    e.Lancer();
    EXPECT_EQ(e.Cellule("4", 1), std::make_tuple(QStringLiteral("libre"), SEI_OK, QString()));
    // The dry run's own fields trim what they read, so the real field sees "x".
    EXPECT_EQ(e.Cellule("1", 1), std::make_tuple(QStringLiteral("x"), SEI_OK, QString()));

    TViewImportSimulation vue(tsiClipboard);
    TProprietes vide;
    vue.LireOptions(vide);
    EXPECT_EQ(vue.GetViewSourceTxt()->FSeparateurChamps, QChar(u'\t'));
    EXPECT_EQ(vue.GetViewSourceTxt()->FNePasImporterXPremieresLignes, 1);
    EXPECT_TRUE(vue.GetViewSourceTxt()->FAvecEntete);
    EXPECT_EQ(vue.FViewSource->FNombreLignesASimuler, 10);
    TProprietes ecrites;
    vue.EcrireOptions(ecrites);
    EXPECT_EQ(ecrites.Get(QStringLiteral("SEPARATEUR"), int32_t(0)), 9);
    EXPECT_FALSE(ecrites.Get(QStringLiteral("TOUTVOIR"), true));

    TViewImportSimulation texte(tsiTexteAvecSeparateur);
    EXPECT_EQ(texte.GetExtensionSource(), QStringLiteral("txt"));
    EXPECT_EQ(texte.GetFiltreSource(),
              QStringLiteral("Fichier texte (*.txt) |*.txt|Fichier CSV (*.csv) |*.csv|Autre format texte |*.*|"));
    EXPECT_EQ(texte.InitSourceImport(true), nullptr); // no file chosen yet
}

TEST(ApercuImport, MessagesParClasseDException)
{
    TApercuEssai e(Fichier(1));
    e.Lancer();
    auto* email = e.Import->FEmail;
    auto signaler = [&](const EExceptionImportExport& AExcept) {
        e.Vue.HandlerErreurImportSimulation(CVIE_ValeurRefusee, email, &AExcept, 0, {});
        return e.Cellule("3", 1);
    };
    EXPECT_EQ(
        signaler(EExceptionImportExportTrim(SEI_Modification, QStringLiteral(" a "), QString())),
        std::make_tuple(
            QStringLiteral("a@b.fr"), SEI_Modification,
            QStringLiteral("Les espaces présents au début ou à la fin seront supprimés.\r\n\" a \" devient \"a\"")));
    EXPECT_EQ(std::get<2>(signaler(EExceptionImportExportFormatEntier(SEI_AIgnorer, QStringLiteral("x"), QString()))),
              QStringLiteral("La valeur \"x\" n'est pas un nombre entier valide."));
    EXPECT_EQ(
        std::get<2>(signaler(EExceptionImportExportHorsBornes(SEI_AIgnorer, "1", "9", "12"))),
        QStringLiteral(
            "La valeur \"12\" est hors bornes.\r\nElle doit être supérieure ou égale à 1 et inférieure ou égale à 9."));
    // A statute that refuses the row moves to the row.
    signaler(EExceptionImportStatut(SEI_PasDeSolution, QString(), QStringLiteral("propre")));
    EXPECT_EQ(e.Cellule("2", 1),
              std::make_tuple(QStringLiteral("Dupont"), SEI_PasDeSolution, QStringLiteral("propre")));
}

TEST(ApercuImport, LigneRefuseeALaLectureAvecSaRaison)
{
    // A quote closed nowhere, then a line of an ambiguous encoding: neither reaches the real
    // import's checks, both must show in the preview, in their place, with why.
    const QByteArray texte = "login;nom;email\r\njd;Dupont;a@b.fr\r\n\"jx;Durand;c@d.fr\r\nje;Martin;e@f.fr\r\n"
                             "jf;\xC3\xA9l\xE9;x\r\n";
    for (bool toutVoir : {false, true}) {
        SCOPED_TRACE(toutVoir);
        TApercuEssai e(texte, toutVoir);
        e.Lancer();
        ASSERT_EQ(e.Vue.GetNbLignes(), 4);
        EXPECT_EQ(e.Vue.GetNbColonnes(), 4);
        EXPECT_EQ(e.Cellule("2", 1), std::make_tuple(QStringLiteral("Dupont"), SEI_OK, QString()));
        EXPECT_EQ(e.Cellule("2", 2),
                  std::make_tuple(QString(), SEI_PasDeSolution, QStringLiteral("guillemet non fermé")));
        EXPECT_EQ(e.Cellule("2", 3), std::make_tuple(QStringLiteral("Martin"), SEI_OK, QString()));
        const auto [valeur, solution, raison] = e.Cellule("1", 4);
        EXPECT_EQ(solution, SEI_PasDeSolution);
        EXPECT_TRUE(raison.startsWith(QStringLiteral("l'encodage du fichier est ambigu"))) << raison.toStdString();
        EXPECT_TRUE(e.Import->Stockes.empty());
    }
}


// A message the preview builds from values it shows whole, or cut with their length, is shown
// whole: only a message that quotes a value at its full length is cut.
TEST(ApercuImport, MessageFaitDeValeursMontreesGardeEntier)
{
    for (const int longueur : {600, 990, 5000}) {
        SCOPED_TRACE(longueur);
        // No-break spaces around: the preview's own fields keep them, the name's field takes them off.
        const QByteArray nom = "\xC2\xA0" + QByteArray(longueur, 'n') + "\xC2\xA0";
        TApercuEssai e(Fichier(1, "jd;" + nom + ";a@b.fr"));
        e.Import->FNom->FTrimAutresEspaces = true;
        e.Lancer();
        const QString v = QString::fromUtf8(nom);
        const QString attendu = Format(ImportExportSimulation_RS_Trim(),
                                       {QStringLiteral("\r\n"), ValeurApercu(v), ValeurApercu(SansBlancsAutour(v))});
        const auto [valeur, solution, message] = e.Cellule("2", 1);
        EXPECT_EQ(valeur, ValeurApercu(v));
        EXPECT_EQ(solution, SEI_Modification);
        EXPECT_EQ(message, attendu);
    }
}

} // namespace
