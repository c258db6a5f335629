// The rules of check boxes, radio buttons, group boxes, in-place input, integer edits, memo
// limits and the file facade, without a display.

#include "skin/model/ReglesSaisie.h"
#include "skin/model/KXDialogueFichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

using S = TCheckBoxState;
using TV = TypeToucheDeValidation;

TEST(CasesRegles, CycleDuClicEtTailles)
{
    // Unchecked, grayed, checked, unchecked with AllowGrayed; unchecked, checked without.
    EXPECT_EQ(EtatApresClicCase(S::cbUnchecked, true), S::cbGrayed);
    EXPECT_EQ(EtatApresClicCase(S::cbGrayed, true), S::cbChecked);
    EXPECT_EQ(EtatApresClicCase(S::cbChecked, true), S::cbUnchecked);
    EXPECT_EQ(EtatApresClicCase(S::cbUnchecked, false), S::cbChecked);
    EXPECT_EQ(EtatApresClicCase(S::cbGrayed, false), S::cbChecked);
    EXPECT_EQ(EtatApresClicRadio(S::cbChecked), S::cbChecked);

    // One line: max(11, h + 2) + 4 high, caption + 25 wide (radio: + 23); an empty caption 13.
    struct Cas
    {
        int H;
        int Largeur;
        bool Vide;
        TTailleControle Case;
        TTailleControle Radio;
    };
    for (const Cas& c :
         {Cas{14, 60, false, {85, 20}, {83, 20}}, Cas{6, 60, false, {85, 15}, {83, 15}}, // low font: the box's 11
          Cas{14, 0, true, {13, 20}, {23, 20}}}) {
        const TMesuresLegende m{c.H, c.Largeur, 0, c.Vide};
        EXPECT_EQ(TailleAutoCaseACocher(m, false, 93), c.Case) << c.H << " " << c.Largeur;
        EXPECT_EQ(TailleAutoRadio(m, false, 93), c.Radio) << c.H << " " << c.Largeur;
    }
    // Word wrap keeps the width and takes the measured height.
    EXPECT_EQ(TailleAutoCaseACocher({14, 300, 42, false}, true, 93), (TTailleControle{93, 48}));
    EXPECT_EQ(LargeurRetourCaseACocher(93, false), 68);
    EXPECT_EQ(TailleAutoRadio({14, 300, 42, false}, true, 93), (TTailleControle{93, 48}));
    EXPECT_EQ(HautCase(14, 11), 4);
    EXPECT_EQ(HautCase(3, 11), -1); // toward zero
    EXPECT_EQ(HautLegende(20, 14), 3);
    EXPECT_EQ(HautLegende(10, 14), 1);

    // The caption band: at least the check box's 11.
    EXPECT_EQ(HauteurBandeGroupe(9, true), 11);
    EXPECT_EQ(HauteurBandeGroupe(9, false), 9);
    EXPECT_EQ(HauteurBandeGroupe(14, true), 14);
}

TEST(SaisieRegles, TouchesDeValidationEtFiltres)
{
    const auto N = Qt::NoModifier;
    const auto Sh = Qt::ShiftModifier;
    const auto Ct = Qt::ControlModifier;
    struct Cas
    {
        int Touche;
        Qt::KeyboardModifiers Mods;
        bool Debut;
        bool Fin;
        TV Attendu;
    };
    for (const Cas& c :
         {Cas{Qt::Key_Tab, N, false, false, TV::tvTabulationAvant},
          Cas{Qt::Key_Backtab, Sh, false, false, TV::tvTabulationArriere},
          Cas{Qt::Key_Return, N, false, false, TV::tvRetour}, Cas{Qt::Key_Return, Sh, false, false, TV::tvAucune},
          Cas{Qt::Key_PageUp, N, false, false, TV::tvPageHaut}, Cas{Qt::Key_PageDown, Sh, false, false, TV::tvPageBas},
          Cas{Qt::Key_End, N, false, true, TV::tvAucune}, Cas{Qt::Key_End, Ct, false, false, TV::tvFin},
          Cas{Qt::Key_Home, Ct, false, false, TV::tvDebut}, Cas{Qt::Key_Left, N, false, false, TV::tvAucune},
          Cas{Qt::Key_Left, N, true, false, TV::tvFlecheGauche}, Cas{Qt::Key_Right, N, false, false, TV::tvAucune},
          Cas{Qt::Key_Right, N, false, true, TV::tvFlecheDroite},
          Cas{Qt::Key_Right, Ct, false, false, TV::tvFlecheDroite}, Cas{Qt::Key_Up, N, false, false, TV::tvFlecheHaut},
          Cas{Qt::Key_Down, Sh, false, false, TV::tvAucune}, Cas{Qt::Key_A, N, true, true, TV::tvAucune}}) {
        EXPECT_EQ(ToucheVersValidation(c.Touche, c.Mods, c.Debut, c.Fin), c.Attendu) << c.Touche;
    }

    TV sortie = TV::tvAucune;
    // Enter only; Enter and Tab (Shift+Tab backwards); Enter, Tab and Right, all as Enter.
    EXPECT_FALSE(FiltreToucheRetour(Qt::Key_Tab, N, false, false, sortie));
    EXPECT_TRUE(FiltreToucheRetourTabulation(Qt::Key_Backtab, Sh, false, false, sortie));
    EXPECT_EQ(sortie, TV::tvTabulationArriere);
    EXPECT_FALSE(FiltreToucheRetourTabulationDroite(Qt::Key_Right, N, false, false, sortie));
    EXPECT_TRUE(FiltreToucheRetourTabulationDroite(Qt::Key_Right, N, false, true, sortie));
    EXPECT_EQ(sortie, TV::tvRetour);
    EXPECT_TRUE(FiltreToucheRetourTabulationDroite(Qt::Key_Right, Ct, false, false, sortie));
    EXPECT_FALSE(FiltreToucheRetourTabulationDroite(Qt::Key_Up, N, false, false, sortie));
}

TEST(SaisieRegles, EtatsDeLaSaisie)
{
    struct Faux : IControleDynamiqueSaisie
    {
        bool Visible = true;
        void TerminerSaisie(bool) override {}
        bool EstVisible() const override { return Visible; }
    } editeur;
    TV touche = TV::tvAucune;
    const auto N = Qt::NoModifier;

    // Escape cancels; Enter validates (9) unless required and empty.
    SetEtatSaisie(0, true);
    EXPECT_TRUE(ToucheEditeurSaisie(Qt::Key_Escape, N, true, true, false, false, nullptr, touche));
    EXPECT_EQ(GetEtatSaisie(), 2);
    EXPECT_FALSE(SaisieValidee(GetEtatSaisie()));
    SetEtatSaisie(0, true);
    EXPECT_FALSE(ToucheEditeurSaisie(Qt::Key_Return, N, true, true, true, true, nullptr, touche));
    EXPECT_EQ(GetEtatSaisie(), 0);
    EXPECT_FALSE(ToucheEditeurSaisie(Qt::Key_Tab, N, true, true, false, false, nullptr, touche)); // Enter only
    EXPECT_TRUE(ToucheEditeurSaisie(Qt::Key_Return, N, true, true, false, false, nullptr, touche));
    EXPECT_EQ(GetEtatSaisie(), 9);
    EXPECT_EQ(touche, TV::tvRetour);
    EXPECT_TRUE(SaisieValidee(GetEtatSaisie()));
    EXPECT_TRUE(PeutEnchainerSaisie());

    // A focus loss validates (25), or cancels a required empty input.
    SetEtatSaisie(0, true);
    PerteFocusEditeurSaisie(false, false);
    EXPECT_EQ(GetEtatSaisie(), 25);
    EXPECT_FALSE(PeutEnchainerSaisie());
    SetEtatSaisie(0, true);
    PerteFocusEditeurSaisie(true, true);
    EXPECT_EQ(GetEtatSaisie(), 2);
    SetEtatSaisie(25, true);
    RegleFinSaisieObligatoire(true, true);
    EXPECT_FALSE(SaisieNonAnnulee());

    // From outside: only while an editor is registered and visible.
    SetEtatSaisie(0, true);
    EXPECT_FALSE(TerminerSaisieEnCours(true));
    EnregistrerControleSaisie(&editeur);
    EXPECT_TRUE(TerminerSaisieEnCours(true));
    EXPECT_EQ(GetEtatSaisie(), 3);
    EXPECT_TRUE(TerminerSaisieEnCours(false));
    EXPECT_EQ(GetEtatSaisie(), 25);
    editeur.Visible = false;
    EXPECT_FALSE(TerminerSaisieEnCours(false));
    EnregistrerControleSaisie(nullptr);
    SetEtatSaisie(0, true);
    TerminerEditeurSaisie(true, true, true);
    EXPECT_EQ(GetEtatSaisie(), 2);
    SetEtatSaisie(0, true);
    TerminerEditeurSaisie(true, false, false);
    EXPECT_EQ(GetEtatSaisie(), 25);
    SetEtatSaisie(0, true);
}

TEST(SaisieRegles, EditionEntiere)
{
    TRegleEditEntier r;
    r.SetBornes(true, 1, 100);
    EXPECT_FALSE(r.SigneAutorise()); // the minimum is not negative
    // "1000" is longer than "100"; 0 is taken while typing.
    EXPECT_FALSE(r.FrappeAutorisee(QLatin1Char('0'), QStringLiteral("100"), QStringLiteral("1000")));
    EXPECT_TRUE(r.FrappeAutorisee(QLatin1Char('0'), QString(), QStringLiteral("0")));
    EXPECT_FALSE(r.FrappeAutorisee(QLatin1Char('-'), QString(), QStringLiteral("-")));
    EXPECT_FALSE(r.FrappeAutorisee(QLatin1Char('a'), QString(), QStringLiteral("a")));
    EXPECT_EQ(r.Changement(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(r.Valeur, 0);
    EXPECT_FALSE(r.DansBornes());

    r.SetBornes(true, -50, 10);
    EXPECT_TRUE(r.SigneAutorise());
    EXPECT_TRUE(r.FrappeAutorisee(QLatin1Char('-'), QString(), QStringLiteral("-")));
    EXPECT_FALSE(r.FrappeAutorisee(QLatin1Char('-'), QStringLiteral("-"), QStringLiteral("--")));
    EXPECT_FALSE(r.FrappeAutorisee(QLatin1Char('-'), QStringLiteral("5"), QStringLiteral("5-")));
    // Widest bound: "-50" for a negative value, "10" for a positive one.
    EXPECT_TRUE(r.LongueurValide(QStringLiteral("-49")));
    EXPECT_FALSE(r.LongueurValide(QStringLiteral("-500")));
    EXPECT_FALSE(r.LongueurValide(QStringLiteral("100")));
    // A lone "-" stays, the value too; a bad text is replaced by the value.
    r.Valeur = 7;
    EXPECT_EQ(r.Changement(QStringLiteral("-")), std::nullopt);
    EXPECT_EQ(r.Valeur, 7);
    EXPECT_EQ(r.Changement(QStringLiteral("-4")), std::nullopt);
    EXPECT_EQ(r.Valeur, -4);
    EXPECT_EQ(r.Changement(QStringLiteral("4-")), std::optional<QString>(QStringLiteral("-4")));
    EXPECT_EQ(r.Changement(QString()), std::optional<QString>(QStringLiteral("-4")));
    r.VideAutorise = true;
    EXPECT_EQ(r.Changement(QString()), std::nullopt);
    EXPECT_EQ(r.Valeur, 0);
    // No bounds: the sign is kept as asked, every length fits.
    r.SetBornes(true, 0, 0);
    EXPECT_TRUE(r.SigneAutorise());
    EXPECT_TRUE(r.LongueurValide(QStringLiteral("123456789")));
    EXPECT_TRUE(r.EstIndefini(QStringLiteral("xxx")));
}

TEST(MemoRegles, LimitesDeLignesEtDeCaracteres)
{
    const TLimitesMemo lignes3{3, 0, 0};
    const QStringList trois{QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")};
    // Enter on the last allowed line: the message; on line 1: the start of line 2.
    EXPECT_EQ(ToucheMemo(lignes3, trois, 2, 1, Qt::Key_Return, QChar()), TActionMemo::amRefuserMaxLignes);
    EXPECT_EQ(ToucheMemo(lignes3, trois, 0, 1, Qt::Key_Return, QChar()), TActionMemo::amLigneSuivante);
    EXPECT_EQ(ToucheMemo(lignes3, trois.mid(0, 2), 0, 1, Qt::Key_Return, QChar()), TActionMemo::amAccepter);
    EXPECT_EQ(MessageMaxLignes(3), QStringLiteral("3 lignes maximum."));

    const TLimitesMemo car10{0, 10, 0};
    const QStringList deux{QStringLiteral("abcdef"), QStringLiteral("ghijk")};
    // An eleventh character; Delete joining 6 and 5; Backspace joining them; within the limits.
    EXPECT_EQ(ToucheMemo(car10, {QStringLiteral("0123456789")}, 0, 10, Qt::Key_A, QLatin1Char('a')),
              TActionMemo::amRefuser);
    EXPECT_EQ(ToucheMemo(car10, deux, 0, 6, Qt::Key_Delete, QChar()), TActionMemo::amRefuserMaxCaracteres);
    EXPECT_EQ(ToucheMemo(car10, deux, 1, 0, Qt::Key_Backspace, QChar()), TActionMemo::amRefuser);
    EXPECT_EQ(ToucheMemo(car10, deux, 1, 2, Qt::Key_Backspace, QChar()), TActionMemo::amAccepter);
    EXPECT_EQ(ToucheMemo(car10, deux, 1, 5, Qt::Key_Delete, QChar()), TActionMemo::amAccepter); // no next line
    EXPECT_EQ(ToucheMemo(car10, deux, 1, 2, Qt::Key_B, QLatin1Char('b')), TActionMemo::amAccepter);
    EXPECT_EQ(MessageMaxCaracteres(10), QStringLiteral("10 caractères maximum par ligne."));

    // Lines past the limit go; a trailing break goes alone, the text before it stays.
    EXPECT_EQ(LimiterLignesMemo(QStringLiteral("a\nb\nc\n"), 3), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(LimiterLignesMemo(QStringLiteral("a\nb\nc\nd\ne"), 3), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(LimiterLignesMemo(QStringLiteral("a\nb"), 3), QStringLiteral("a\nb"));
}

TEST(MemoRegles, Collage)
{
    const TLimitesMemo car10{0, 10, 0};
    // 4 into a line of 7: refused with the message; 3 pass.
    TCollageMemo c = CollageMemo(car10, QStringLiteral("abcdefg"), 7, 7, 7, QStringLiteral("1234"));
    EXPECT_TRUE(c.Insere.isEmpty());
    EXPECT_EQ(c.Message, KXSkinMemoScrollBars_RS_MsgCollageImpossible());
    c = CollageMemo(car10, QStringLiteral("abcdefg"), 7, 7, 7, QStringLiteral("123"));
    EXPECT_EQ(c.Insere, QStringLiteral("123"));
    EXPECT_TRUE(c.Message.isEmpty());
    // A paste bringing more lines than allowed is refused with the line message; one beyond
    // MaxLength is cut to the room left (a selection frees its length).
    c = CollageMemo({2, 0, 0}, QStringLiteral("a\nb"), 1, 1, 1, QStringLiteral("x\ny"));
    EXPECT_TRUE(c.Insere.isEmpty());
    EXPECT_EQ(c.Message, MessageMaxLignes(2));
    c = CollageMemo({0, 0, 5}, QStringLiteral("abcd"), 1, 3, 4, QStringLiteral("WXYZ"));
    EXPECT_EQ(c.Insere, QStringLiteral("WXY"));
}

class ExecuteurFaux : public IExecuteurDialoguesFichiers
{
public:
    bool Confirmer = true;
    QString Reponse;
    TDemandeDialogueFichier Derniere;
    QString RepertoireDemande;
    bool ChoisirRepertoire(QString& ARepertoire, const QString&, const QString&) override
    {
        RepertoireDemande = ARepertoire;
        if (Confirmer)
            ARepertoire = Reponse;
        return Confirmer;
    }
    bool ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier) override
    {
        Derniere = ADemande;
        AFichier = Reponse;
        return Confirmer;
    }
    bool ChoisirFichiers(TDemandeDialogueFichier& ADemande, QStringList& AFichiers) override
    {
        Derniere = ADemande;
        AFichiers = {Reponse};
        return Confirmer;
    }
    bool ChoisirFichierPourSauvegarde(TDemandeDialogueFichier& ADemande, QString& AFichier) override
    {
        Derniere = ADemande;
        for (size_t i = 0; i < ADemande.Coches.size(); ++i)
            ADemande.Coches[i] = !ADemande.Coches[i];
        AFichier = Reponse;
        return Confirmer;
    }
    bool OuvrirRepertoire(const QString&) override { return true; }
};

class Fichiers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        TKXDialogueFichiers::DefinirRacineFichiersLocaux(FDossier.path());
        TKXDialogueFichiers::DefinirExecuteur(&FExecuteur);
    }
    void TearDown() override
    {
        TKXDialogueFichiers::DefinirExecuteur(nullptr);
        TKXDialogueFichiers::DefinirRacineFichiersLocaux(QString());
    }
    QString Chemin(const QString& ANom) const { return FDossier.filePath(ANom); }
    QTemporaryDir FDossier;
    ExecuteurFaux FExecuteur;
};

TEST_F(Fichiers, PreparerRepertoireEtRepliParDefaut)
{
    EXPECT_EQ(TKXDialogueFichiers::RepertoireFichierLocalParDefaut(QStringLiteral("pdf")),
              Chemin(QStringLiteral("PDF")));
    // There already: not made. Absent: made. Impossible (under a file): the default one, made.
    QString r = FDossier.path();
    EXPECT_FALSE(TKXDialogueFichiers::PreparerRepertoire(r, QStringLiteral("pdf")));
    r = Chemin(QStringLiteral("a/b"));
    EXPECT_TRUE(TKXDialogueFichiers::PreparerRepertoire(r, QStringLiteral("pdf")));
    EXPECT_TRUE(QFileInfo(r).isDir());
    QFile fichier(Chemin(QStringLiteral("f")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.close();
    r = Chemin(QStringLiteral("f/sous"));
    EXPECT_TRUE(TKXDialogueFichiers::PreparerRepertoire(r, QStringLiteral("pdf")));
    EXPECT_EQ(r, Chemin(QStringLiteral("PDF")));
    // The default one already there: used, not made.
    r = Chemin(QStringLiteral("f/autre"));
    EXPECT_FALSE(TKXDialogueFichiers::PreparerRepertoire(r, QStringLiteral("pdf")));
    EXPECT_EQ(r, Chemin(QStringLiteral("PDF")));
}

TEST_F(Fichiers, EnregistrerSousEtDans)
{
    QFile fichier(Chemin(QStringLiteral("f")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.close();
    // A folder that cannot be made: the default one, removed again when the user cancels.
    QString rep = Chemin(QStringLiteral("f/sous"));
    QString nom = QStringLiteral("Été: rapport");
    FExecuteur.Confirmer = false;
    EXPECT_FALSE(
        TKXDialogueFichiers::EnregistrerLeFichierSous(rep, nom, true, QStringLiteral("pdf"), QStringLiteral("pdf")));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("PDF"))));
    EXPECT_TRUE(rep.isEmpty());
    EXPECT_EQ(nom, QStringLiteral("Ete_rapport"));
    EXPECT_EQ(FExecuteur.Derniere.Filtre, QStringLiteral("Fichiers PDF|*pdf"));
    EXPECT_EQ(FExecuteur.Derniere.Titre, QStringLiteral("Enregistrer les fichiers *pdf sous :"));
    EXPECT_EQ(FExecuteur.Derniere.Extension, QStringLiteral("pdf"));
    EXPECT_TRUE(FExecuteur.Derniere.ConfirmerEcrasement);
    EXPECT_EQ(FExecuteur.Derniere.Fichier, QStringLiteral("Ete_rapport"));

    // Confirmed inside the made folder: it stays; the name loses its extension.
    rep = Chemin(QStringLiteral("neuf"));
    FExecuteur.Confirmer = true;
    FExecuteur.Reponse = Chemin(QStringLiteral("neuf/liste.pdf"));
    EXPECT_TRUE(
        TKXDialogueFichiers::EnregistrerLeFichierSous(rep, nom, false, QStringLiteral("pdf"), QStringLiteral("pdf")));
    EXPECT_EQ(rep, Chemin(QStringLiteral("neuf")));
    EXPECT_EQ(nom, Chemin(QStringLiteral("neuf/liste")));
    EXPECT_TRUE(QFileInfo(Chemin(QStringLiteral("neuf"))).isDir());
    // Confirmed elsewhere: the made folder goes.
    rep = Chemin(QStringLiteral("vide"));
    FExecuteur.Reponse = Chemin(QStringLiteral("neuf/autre.pdf"));
    EXPECT_TRUE(
        TKXDialogueFichiers::EnregistrerLeFichierSous(rep, nom, false, QStringLiteral("pdf"), QStringLiteral("pdf")));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("vide"))));

    // Saving in: the folder chosen without its trailing "/"; the prepared one when cancelled.
    rep = Chemin(QStringLiteral("dans"));
    FExecuteur.Reponse = Chemin(QStringLiteral("dans")) + QLatin1Char('/');
    EXPECT_TRUE(TKXDialogueFichiers::EnregistrerLesFichiersDans(rep, QStringLiteral("pdf"), false));
    EXPECT_EQ(rep, Chemin(QStringLiteral("dans")));
    EXPECT_EQ(FExecuteur.RepertoireDemande, Chemin(QStringLiteral("dans")));
    FExecuteur.Confirmer = false;
    rep = Chemin(QStringLiteral("annule"));
    EXPECT_FALSE(TKXDialogueFichiers::EnregistrerLesFichiersDans(rep, QStringLiteral("pdf"), false));
    EXPECT_EQ(rep, Chemin(QStringLiteral("annule")));
    EXPECT_FALSE(QFileInfo::exists(rep));
}

TEST_F(Fichiers, FacadeEtSuppression)
{
    // The default extension loses its "."; the initial folder is the file's, else the one given.
    QString nom = QStringLiteral("liste");
    FExecuteur.Reponse = Chemin(QStringLiteral("x.pdf"));
    EXPECT_TRUE(TKXDialogueFichiers::ChoisirFichierPourSauvegarde(nom, QStringLiteral("PDF|*.pdf"),
                                                                  QStringLiteral(".pdf"), FDossier.path(), QString(),
                                                                  QStringLiteral("Exporter")));
    EXPECT_EQ(FExecuteur.Derniere.Extension, QStringLiteral("pdf"));
    EXPECT_EQ(FExecuteur.Derniere.RepertoireInitial, FDossier.path());
    EXPECT_EQ(FExecuteur.Derniere.LabelBouton, QStringLiteral("Exporter"));
    EXPECT_EQ(nom, Chemin(QStringLiteral("x.pdf")));
    nom = QStringLiteral("/ailleurs/base.ovb");
    EXPECT_TRUE(TKXDialogueFichiers::ChoisirFichier(nom, QString(), QString(), FDossier.path(), QString(), QString()));
    EXPECT_EQ(FExecuteur.Derniere.RepertoireInitial, QStringLiteral("/ailleurs"));
    EXPECT_EQ(FExecuteur.Derniere.Fichier, QStringLiteral("base.ovb"));

    // Twelve boxes asked: ten at most, the first five labelled and given back.
    std::vector<bool> coches(12, true);
    const QStringList libelles{QStringLiteral("Avec les photos"), QStringLiteral("Avec les lettres types")};
    EXPECT_TRUE(TKXDialogueFichiers::ChoisirFichierPourSauvegardeAvecBoitesACocher(
        nom, QString(), QStringLiteral("zip"), QStringLiteral("Options"), libelles, coches, FDossier.path(),
        QString()));
    EXPECT_EQ(FExecuteur.Derniere.Coches.size(), 5u);
    EXPECT_EQ(FExecuteur.Derniere.LibellesCases.value(1), QStringLiteral("Avec les lettres types"));
    EXPECT_FALSE(coches[0]);
    EXPECT_TRUE(coches[5]);
    EXPECT_EQ(TKXDialogueFichiers::NombreDeParametre(12), 10);

    // The zip of a base keeps its real suffix.
    EXPECT_EQ(TKXDialogueFichiers::NomZipPourBase(QStringLiteral("/b/base.ovb")), QStringLiteral("/b/base(ovb).zip"));
    EXPECT_EQ(TKXDialogueFichiers::NomZipPourBase(QStringLiteral("/b/base.profils")),
              QStringLiteral("/b/base(profils).zip"));

    // Deleting: a missing file gives False; a file there is deleted.
    EXPECT_FALSE(TKXDialogueFichiers::SupprimerFichierExistant(Chemin(QStringLiteral("absent"))));
    QFile f(Chemin(QStringLiteral("present")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(TKXDialogueFichiers::SupprimerFichierExistant(Chemin(QStringLiteral("present"))));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("present"))));

    // Without an executor every dialog answers cancelled.
    TKXDialogueFichiers::DefinirExecuteur(nullptr);
    EXPECT_FALSE(TKXDialogueFichiers::ChoisirFichier(nom, QString(), QString(), QString(), QString(), QString()));
}

} // namespace
