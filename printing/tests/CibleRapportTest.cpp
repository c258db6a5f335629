/*
 * Runs small reports through the PDF, screen and printer targets and examines the results with
 * pdfinfo, pdftotext, pdftoppm and qpdf. TBancRapport wires a target, a report, a table and its
 * sources; a test sets options, installs callbacks in place of dialogs and messages, launches,
 * then reads the files, what the callbacks recorded and the pages left. Gauges passed as the
 * report's progression count its steps and can ask it to stop. The printer target is driven over a
 * QPrinter that writes PDF, and some tests use that target alone to check its settings.
 */
#include "platform/rtl/ResourceString.h"
#include "printing/CibleRapport.h"
#include "printing/ChiffrementPdf.h"
#include "printing/ImprimableEssai.h"

#include "tests/support/Rendu.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

// Code is the tool's exit code, or -1 when it was not found or did not end normally, so a
// comparison with 0 fails in those cases too. Sortie holds the standard output followed by the
// errors.
struct TResultatOutil
{
    int Code = -1;
    QString Sortie;
};

// poppler-utils and qpdf are installed by the project's scripts: a missing one fails the test.
TResultatOutil Executer(const QString& AOutil, const QStringList& AArguments)
{
    const QString chemin = QStandardPaths::findExecutable(AOutil);
    EXPECT_FALSE(chemin.isEmpty()) << AOutil.toStdString() << " is missing (scripts/install-deps installs it)";
    // EXPECT only records the failure and goes on, hence this return before an empty path is
    // started.
    if (chemin.isEmpty())
        return {};
    QProcess p;
    p.start(chemin, AArguments);
    p.waitForFinished(30000);
    // The output before the errors, read one after the other.
    QByteArray sortie = p.readAllStandardOutput();
    sortie += p.readAllStandardError();
    // An exit code means nothing after a crash, so a crash becomes -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(sortie)};
}

// Takes the number from the "Pages:" line of pdfinfo. Without that line, as when the document
// cannot be opened, the answer is -1, which matches no expected count.
int NbPagesPdf(const QString& AChemin, const QString& AMotDePasse = QString())
{
    QStringList args;
    if (!AMotDePasse.isEmpty())
        args << QStringLiteral("-upw") << AMotDePasse;
    const TResultatOutil r = Executer(QStringLiteral("pdfinfo"), args << AChemin);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.Sortie);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Gives the value of every pdfinfo line that starts with the field, joined with "|", or an empty
// text when there is none. The cut is made at the first colon, so a value that contains colons
// stays whole. The -l option extends the per-page lines to page 99.
QString InfoPdf(const QString& AChemin, const QString& AChamp)
{
    const TResultatOutil r = Executer(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("99"), AChemin});
    QStringList lignes;
    for (const QString& ligne : r.Sortie.split(QLatin1Char('\n')))
        if (ligne.startsWith(AChamp))
            lignes << ligne.mid(ligne.indexOf(QLatin1Char(':')) + 1).trimmed();
    return lignes.join(QLatin1Char('|'));
}

// Counts what a report reports, and asks to stop after AArretApres steps (0: never).
class TProgressionEssai : public IProgressionImpression
{
public:
    explicit TProgressionEssai(int AArretApres = 0) : FArretApres(AArretApres) {}
    void Initialiser(int AMax) override
    {
        // A stage that initialises the gauge starts the count again, so after a full run Max and
        // Valeur describe the last stage only.
        Max = AMax;
        Valeur = 0;
    }
    void Avancer(int AVariation) override { Valeur += AVariation; }
    // Goes by the total of the steps, not by the number of calls; once reached, the request stands
    // until the gauge is initialised again.
    bool ArretDemande() const override { return FArretApres > 0 && Valeur >= FArretApres; }
    void SetTitre(const QString& ATitre) override { Titres << ATitre; }
    int Max = -1;
    int Valeur = 0;
    QStringList Titres;

private:
    int FArretApres;
};

// Alternates the orientation page by page: landscape, portrait, landscape...
class TImprimableAlterne : public TImprimableTableauEssai
{
public:
    TPrinterOrientation GetOrientationCourante() const override
    {
        // During a generation NbPages counts the pages made so far: 0 gives landscape for the
        // first page, 1 portrait for the second, 2 landscape for the third.
        return FRapport->NbPages() % 2 == 0 ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    }
};

// A report of ten rows a page over the given sources (name, rows).
template <class TCible, class TTableau = TImprimableTableauEssai>
class TBancRapport
{
public:
    // The trailing arguments go to the target's constructor as they are; the printer target
    // receives its QPrinter that way.
    template <class... TArgs>
    explicit TBancRapport(std::vector<std::pair<QString, int>> ASources, const QString& ANomJob = QStringLiteral("Job"),
                          TArgs&&... AArgsCible)
        : Cible(std::forward<TArgs>(AArgsCible)...)
    {
        ApplicationRendu();
        Rapport.Options.NomDuJob = ANomJob;
        // Together these two settings fix the page counts the tests expect: one block of ten rows
        // a page, so 20 rows give 2 pages and 50 give 5.
        Tableau.LignesParBloc = 10;
        Tableau.UnBlocParPage = true;
        Rapport.AjouterImprimable(&Tableau);
        for (const auto& [nom, lignes] : ASources)
            Sources.push_back(std::make_unique<TSourceEssai>(nom, lignes));
        // The report stores plain pointers and the bench keeps ownership. As each source is held
        // by a unique_ptr, its address does not change while the vector grows.
        for (auto& source : Sources)
            Rapport.AjouterSource(source.get());
    }
    // Must stay declared before the report, whose initialiser binds a reference to it: members are
    // built in this order and destroyed in the reverse one.
    TCible Cible;
    TRapport Rapport{Cible};
    TTableau Tableau;
    std::vector<std::unique_ptr<TSourceEssai>> Sources;
};

// Two sources of 20 and 10 rows, hence the three pages counted in these tests. Their names carry
// an accent, a slash, a colon and blanks to try the making of file names. Files go to a temporary
// folder, and each error message is kept in FErreurs as "title / text" instead of being shown.
class CibleRapportPdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        auto& o = FBanc.Cible.OptionsPDF();
        o.Repertoire = FDossier.path();
        // Without confirmation the target writes straight into the folder and does not call
        // EnregistrerSous.
        o.ConfirmationRepertoire = false;
        // A modifiable PDF is left unencrypted, so the tools open it without a password.
        o.PDFModifiable = true;
        FBanc.Cible.AfficherErreur = [this](const QString& ATexte, const QString& ATitre) {
            FErreurs << ATitre + QStringLiteral(" / ") + ATexte;
        };
    }
    QString Chemin(const QString& ANom) const { return FDossier.filePath(ANom); }

    QTemporaryDir FDossier;
    TBancRapport<TCibleRapportPDF> FBanc{{{QStringLiteral("Éric Dupont"), 20}, {QStringLiteral("B/C: x"), 10}},
                                         QStringLiteral("Emploi du temps")};
    QStringList FErreurs;
};

TEST_F(CibleRapportPdfTest, OneFilePerDocumentNamedSafelyAndThePagesFreedAfterwards)
{
    FBanc.Cible.OptionsPDF().UnDocumentParRessource = true;
    FBanc.Cible.OptionsPDF().OuvertureDossier = true;
    QString dossierOuvert;
    FBanc.Cible.OuvrirDossier = [&](const QString& ADossier) { dossierOuvert = ADossier; };
    ASSERT_TRUE(FBanc.Cible.Lancer());
    EXPECT_TRUE(FErreurs.isEmpty()) << FErreurs.join(QLatin1Char('\n')).toStdString();
    // The name joins the job and the document, with accents removed, blanks turned into
    // underscores and the slash and colon dropped: "B/C: x" becomes "BC_x". The listing is sorted,
    // hence B before E.
    EXPECT_EQ(
        QDir(FDossier.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("Emploi_du_temps_BC_x.pdf"), QStringLiteral("Emploi_du_temps_Eric_Dupont.pdf")}));
    EXPECT_EQ(NbPagesPdf(Chemin(QStringLiteral("Emploi_du_temps_Eric_Dupont.pdf"))), 2);
    EXPECT_EQ(NbPagesPdf(Chemin(QStringLiteral("Emploi_du_temps_BC_x.pdf"))), 1);
    EXPECT_EQ(dossierOuvert, FDossier.path());
    // Lancer made the pages itself, and they must not outlive it.
    EXPECT_EQ(FBanc.Rapport.NbPages(), 0);
}

TEST_F(CibleRapportPdfTest, OneDocumentHoldsEveryPage)
{
    ASSERT_TRUE(FBanc.Cible.Lancer());
    // With one document for the whole report the file takes the job's name alone, and the pages of
    // both sources follow each other: 2 + 1.
    EXPECT_EQ(FBanc.Cible.FichiersEcrits(), QStringList{Chemin(QStringLiteral("Emploi_du_temps.pdf"))});
    EXPECT_EQ(NbPagesPdf(Chemin(QStringLiteral("Emploi_du_temps.pdf"))), 3);
}

TEST_F(CibleRapportPdfTest, TheSaveDialogChoosesTheFileAndItsCancelWritesNothing)
{
    auto& o = FBanc.Cible.OptionsPDF();
    o.ConfirmationRepertoire = true;
    // A folder that does not exist: only the one chosen in the dialog can make the second launch
    // succeed.
    o.Repertoire = QStringLiteral("/nulle/part");
    bool confirmer = false;
    // The dialog receives the folder and the name by reference and answers false when cancelled;
    // Lancer then returns false too.
    FBanc.Cible.EnregistrerSous = [&](QString&, QString&, bool AConfirmer) {
        confirmer = AConfirmer;
        return false;
    };
    EXPECT_FALSE(FBanc.Cible.Lancer());
    EXPECT_TRUE(confirmer);
    EXPECT_TRUE(QDir(FDossier.path()).isEmpty());

    FBanc.Cible.EnregistrerSous = [this](QString& ADossier, QString& ANom, bool) {
        ADossier = FDossier.path();
        ANom = QStringLiteral("choisi");
        return true;
    };
    ASSERT_TRUE(FBanc.Cible.Lancer());
    // The chosen name had no extension, so the target adds it. The chosen folder also replaces the
    // one in the options.
    EXPECT_TRUE(QFile::exists(Chemin(QStringLiteral("choisi.pdf"))));
    EXPECT_EQ(o.Repertoire, FDossier.path());
}

TEST_F(CibleRapportPdfTest, AReadOnlyFileIsKeptWithTheErrorShownAndTheNextDocumentIsWritten)
{
    FBanc.Cible.OptionsPDF().UnDocumentParRessource = true;
    const QString protege = Chemin(QStringLiteral("Emploi_du_temps_Eric_Dupont.pdf"));
    {
        QFile f(protege);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    // On POSIX systems a rename over this file would succeed, since it depends on the folder's
    // permissions and not on the file's. The target therefore has to respect the file's own
    // read-only state.
    QFile::setPermissions(protege, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // A file replaced earlier is replaced whole, nothing left beside it.
    const QString remplace = Chemin(QStringLiteral("Emploi_du_temps_BC_x.pdf"));
    {
        QFile f(remplace);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    // Still true with one document refused: the error goes to the callback, no exception is raised
    // and the other document is written.
    ASSERT_TRUE(FBanc.Cible.Lancer());
    ASSERT_EQ(FErreurs.size(), 1);
    EXPECT_EQ(FErreurs[0], QStringLiteral("Création de \"Emploi_du_temps_Eric_Dupont.pdf\" impossible! / "
                                          "Vérifiez qu'il n'est pas déjà ouvert par un autre programme."));
    QFile f(protege);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ancien"));
    EXPECT_EQ(NbPagesPdf(remplace), 1);
    // Hidden files are counted as well, so a temporary file left behind by either document would
    // make more than two.
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CibleRapportPdfTest, ProgressCountsThePagesAndAStopKeepsTheOldFileWhole)
{
    TProgressionEssai progression;
    FBanc.Rapport.Progression = &progression;
    ASSERT_TRUE(FBanc.Cible.Lancer());
    EXPECT_EQ(progression.Max, 3);
    EXPECT_EQ(progression.Valeur, 3);
    EXPECT_TRUE(progression.Titres.contains(QStringLiteral("Création des fichiers PDF ...")));

    const QString chemin = Chemin(QStringLiteral("Emploi_du_temps.pdf"));
    QFile avant(chemin);
    ASSERT_TRUE(avant.open(QIODevice::ReadOnly));
    // The bytes of the first, complete run are the reference for the interrupted one.
    const QByteArray ancien = avant.readAll();
    avant.close();
    TProgressionEssai arret(2);
    FBanc.Rapport.Progression = &arret;
    // A stop leaves Lancer as an exception. It is not reported through the error callback, and the
    // pages are dropped on the way out.
    EXPECT_THROW(FBanc.Cible.Lancer(), EExceptionImpressionInterruption);
    EXPECT_TRUE(FErreurs.isEmpty());
    EXPECT_EQ(FBanc.Rapport.NbPages(), 0);
    QFile apres(chemin);
    ASSERT_TRUE(apres.open(QIODevice::ReadOnly));
    EXPECT_EQ(apres.readAll(), ancien);
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(GenerationRapport, AStopAskedDuringTheGenerationInterruptsItAndLeavesNoPage)
{
    TBancRapport<TCibleRapportEcran> banc({{QStringLiteral("A"), 50}});
    TProgressionEssai arret(2);
    banc.Rapport.Progression = &arret;
    try {
        banc.Rapport.GenererPages();
        // The exception is caught by hand because its text is checked as well; reaching this point
        // means that none was raised.
        ADD_FAILURE() << "no interruption";
    } catch (const EExceptionImpressionInterruption& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Interruption impression utilisateur"));
    }
    EXPECT_EQ(banc.Rapport.NbPages(), 0);
    EXPECT_TRUE(banc.Cible.Documents.Documents().empty());
    // The same report must be usable again after an interruption. The five pages and five steps
    // show that nothing of the broken run is counted.
    TProgressionEssai suivi;
    banc.Rapport.Progression = &suivi;
    banc.Rapport.GenererPages();
    EXPECT_EQ(banc.Rapport.NbPages(), 5);
    EXPECT_EQ(suivi.Valeur, 5);
}

TEST(GenerationRapport, DebugModeOutlinesTheHeaderThePageNumbersAndTheFooterBand)
{
    // The second turn differs only by the switch, so the texts and lines counted below come from
    // it.
    for (const bool debug : {false, true}) {
        TBancRapport<TCibleRapportEcran> banc({{QStringLiteral("A"), 20}});
        banc.Rapport.Options.DebugTrace = debug;
        banc.Rapport.GenererPages();
        ASSERT_EQ(banc.Rapport.NbPages(), 2);
        const TListeAffichage& page = *banc.Cible.Pages[0];
        QStringList textes;
        int bleues = 0;
        int vertes = 0;
        for (const TPrimitive& p : page.Primitives()) {
            const TEtatCanvas& e = page.EtatDe(p);
            if (p.Type == TypePrimitive::Texte)
                textes << p.Texte;
            // An outline is recorded as separate lines. Only those drawn with a dash-dot pen are
            // counted, and each colour comparison adds 0 or 1. The pen belongs to the canvas state
            // recorded with the primitive, not to the primitive itself.
            if (p.Type == TypePrimitive::Ligne && e.StyleCrayon == Qt::DashDotLine) {
                bleues += e.Crayon == QColor(Qt::blue);
                vertes += e.Crayon == QColor(Qt::green);
            }
        }
        EXPECT_EQ(textes.contains(QStringLiteral("debug entete")), debug);
        EXPECT_EQ(textes.contains(QStringLiteral("debug no page")), debug);
        // Four sides each: the header in blue; the page number and the footer band in green.
        EXPECT_EQ(bleues, debug ? 4 : 0);
        EXPECT_EQ(vertes, debug ? 8 : 0);
    }
}

// Told from the GUI thread. Its first step posts a call, which the loop has run by the second
// step only when the work runs elsewhere while the loop turns.
class TProgressionBoucle : public IProgressionImpression
{
public:
    // Only the step count starts again. Servi stays true once set, so the generation and the
    // writing each need a gauge of their own.
    void Initialiser(int) override { Pas = 0; }
    void Avancer(int) override
    {
        if (++Pas == 1)
            QMetaObject::invokeMethod(
                &FContexte, [this] { Servi = true; }, Qt::QueuedConnection);
        else if (Pas == 2)
            ServiAuDeuxiemePas = Servi;
    }
    bool ArretDemande() const override { return false; }
    int Pas = 0;
    bool Servi = false;
    bool ServiAuDeuxiemePas = false;

private:
    // Lives in the thread that builds the gauge, which ties the posted call to that thread's loop;
    // Qt drops a call still pending when this object is destroyed.
    QObject FContexte;
};

TEST_F(CibleRapportPdfTest, TheLoopServesBetweenTheStepsOfTheGenerationAndOfTheWriting)
{
    TProgressionBoucle generation;
    FBanc.Rapport.Progression = &generation;
    // A preview makes the pages and keeps them, which separates the two stages: the Lancer below
    // finds them and has only the writing to tell the second gauge.
    FBanc.Rapport.LancerApercu();
    ASSERT_EQ(FBanc.Rapport.NbPages(), 3);
    EXPECT_TRUE(generation.ServiAuDeuxiemePas);
    TProgressionBoucle ecriture;
    FBanc.Rapport.Progression = &ecriture;
    ASSERT_TRUE(FBanc.Cible.Lancer());
    EXPECT_EQ(ecriture.Pas, 3);
    EXPECT_TRUE(ecriture.ServiAuDeuxiemePas);
    EXPECT_TRUE(FErreurs.isEmpty()) << FErreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(NbPagesPdf(Chemin(QStringLiteral("Emploi_du_temps.pdf"))), 3);
}

TEST_F(CibleRapportPdfTest, PagesMadeForAPreviewAreSentAsTheyAre)
{
    FBanc.Rapport.LancerApercu();
    EXPECT_TRUE(FBanc.Rapport.EstApercu());
    ASSERT_EQ(FBanc.Rapport.NbPages(), 3);
    // Pages no generation would make: one page only, to see that none was made again.
    FBanc.Cible.Pages.resize(1);
    // The vectors run in parallel, one entry a page, and have to be cut together.
    FBanc.Cible.TaillesPages.resize(1);
    FBanc.Cible.OrientationsPages.resize(1);
    TProgressionEssai progression;
    FBanc.Rapport.Progression = &progression;
    ASSERT_TRUE(FBanc.Cible.Lancer());
    // This title belongs to the generation; its absence, with the single page in the file, shows
    // that the pages were taken as they stood.
    EXPECT_FALSE(progression.Titres.contains(QStringLiteral("Génération en cours...")));
    EXPECT_EQ(NbPagesPdf(Chemin(QStringLiteral("Emploi_du_temps.pdf"))), 1);
    FBanc.Rapport.LibererApercu();
    EXPECT_FALSE(FBanc.Rapport.EstApercu());
}

// Modifiable, Protege, Imprimable and MotDePasse are set as options; Chiffre and MotDePasseRequis
// are what the tools must then find. Nom becomes part of the test's name, where googletest accepts
// only ASCII letters, digits and underscores.
struct TCasChiffrement
{
    const char* Nom;
    bool Modifiable;
    bool Protege;
    bool Imprimable;
    const char* MotDePasse;
    bool Chiffre;
    bool MotDePasseRequis;
};

// The base fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ChiffrementPdfTest : public CibleRapportPdfTest, public ::testing::WithParamInterface<TCasChiffrement>
{};

TEST_P(ChiffrementPdfTest, TheFlagsGiveTheEncryptionAskedFor)
{
    const TCasChiffrement& c = GetParam();
    auto& o = FBanc.Cible.OptionsPDF();
    o.PDFModifiable = c.Modifiable;
    o.PDFProtegeParMdp = c.Protege;
    o.PDFImprimable = c.Imprimable;
    o.PDFMdp = QString::fromUtf8(c.MotDePasse);
    ASSERT_TRUE(FBanc.Cible.Lancer());
    const QString chemin = Chemin(QStringLiteral("Emploi_du_temps.pdf"));
    const QString mdp = QString::fromUtf8(c.MotDePasse);
    const TResultatOutil chiffrement = Executer(
        QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + mdp, chemin});
    // An unencrypted file has no permissions or password to examine, so the case ends here.
    if (!c.Chiffre) {
        EXPECT_TRUE(chiffrement.Sortie.contains(QStringLiteral("File is not encrypted")))
            << chiffrement.Sortie.toStdString();
        return;
    }
    // Revision 6 with AESv3 is encryption with 256-bit AES keys.
    EXPECT_TRUE(chiffrement.Sortie.contains(QStringLiteral("R = 6"))) << chiffrement.Sortie.toStdString();
    EXPECT_TRUE(chiffrement.Sortie.contains(QStringLiteral("AESv3"))) << chiffrement.Sortie.toStdString();
    EXPECT_TRUE(chiffrement.Sortie.contains(c.Imprimable ? QStringLiteral("print high resolution: allowed")
                                                         : QStringLiteral("print high resolution: not allowed")))
        << chiffrement.Sortie.toStdString();
    EXPECT_TRUE(chiffrement.Sortie.contains(QStringLiteral("modify other: not allowed")));
    const TResultatOutil sansMdp = Executer(QStringLiteral("pdftotext"), {chemin, QStringLiteral("-")});
    // The comparison works both ways: a file that needs no password must open without one, and a
    // file that needs one must be refused.
    EXPECT_EQ(sansMdp.Code != 0, c.MotDePasseRequis) << sansMdp.Sortie.toStdString();
    if (c.MotDePasseRequis) {
        // A wrong password is tried too, as being refused without one does not prove that the
        // value counts.
        const TResultatOutil faux = Executer(
            QStringLiteral("pdftotext"), {QStringLiteral("-upw"), QStringLiteral("faux"), chemin, QStringLiteral("-")});
        EXPECT_NE(faux.Code, 0);
        const TResultatOutil avec =
            Executer(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), mdp, chemin, QStringLiteral("-")});
        EXPECT_EQ(avec.Code, 0) << avec.Sortie.toStdString();
        // Extracting known words shows that the content was really decrypted, beyond the file
        // merely opening.
        EXPECT_TRUE(avec.Sortie.contains(QStringLiteral("Emploi du temps")) ||
                    avec.Sortie.contains(QStringLiteral("Page")))
            << avec.Sortie.toStdString();
    }
}

// Two rows settle how the options combine. A modifiable file stays unencrypted even when
// protection and a password are set, and a password without the protection flag is ignored: the
// file is encrypted but opens freely. Another row carries characters outside ASCII to check how
// the password is encoded.
INSTANTIATE_TEST_SUITE_P(
    Matrice, ChiffrementPdfTest,
    ::testing::Values(TCasChiffrement{"Modifiable", true, true, true, "secret", false, false},
                      TCasChiffrement{"ProtegeImprimable", false, true, true, "secret", true, true},
                      TCasChiffrement{"ProtegeNonImprimable", false, true, false, "secret", true, true},
                      TCasChiffrement{"MotDePasseUtf8", false, true, true, "clé€ü", true, true},
                      TCasChiffrement{"SansMotDePasse", false, false, false, "", true, false},
                      TCasChiffrement{"MotDePasseIgnoreSansProtection", false, false, true, "secret", true, false}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST(ChiffrementPdf, TheOwnerPasswordIsFreshAnd128BitsAndABadPdfIsRefused)
{
    const QString a = GenererMotDePasseProprietairePdf();
    // 32 hexadecimal digits of 4 bits each make the 128 bits; the second call must give another
    // value.
    EXPECT_EQ(a.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch());
    EXPECT_NE(a, GenererMotDePasseProprietairePdf());
    // Data that cannot be read as a PDF has to raise, so that the caller never takes the result
    // for an encrypted file.
    EXPECT_THROW(ChiffrerPdf(QByteArray("%PDF-1.4 tronqué"), {}), EExceptionImpression);
}

TEST(CibleRapportEcran, PagesMatchTheirPdfAtTheSameResolution)
{
    QTemporaryDir dossier;
    TBancRapport<TCibleRapportPDF> banc({{QStringLiteral("A"), 10}});
    banc.Cible.OptionsPDF().Repertoire = dossier.path();
    banc.Cible.OptionsPDF().ConfirmationRepertoire = false;
    // Generating without launching keeps the pages in the target, where the image and the PDF are
    // both taken from the same display list.
    banc.Rapport.GenererPages();
    // The pages are recorded at 600 dpi, so a scale of 50/600 gives the resolution that pdftoppm
    // is asked for below.
    const QImage ecran = banc.Cible.ImagePage(1, 50.0 / 600).convertToFormat(QImage::Format_Grayscale8);
    const QString chemin = dossier.filePath(QStringLiteral("p.pdf"));
    banc.Cible.EcrireDocument({1}, chemin, QStringLiteral("Job"));
    const QString base = dossier.filePath(QStringLiteral("p"));
    ASSERT_EQ(Executer(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                        QStringLiteral("-singlefile"), QStringLiteral("-upw"), QString(), chemin, base})
                  .Code,
              0);
    // With -gray and -singlefile, pdftoppm writes the base name plus ".pgm", without a page
    // number.
    QImage pdf(base + QStringLiteral(".pgm"));
    ASSERT_FALSE(pdf.isNull());
    pdf = pdf.convertToFormat(QImage::Format_Grayscale8);
    // The two renderers may round the sheet to whole pixels differently, so one pixel is allowed
    // and only the area common to both images is compared.
    ASSERT_LE(std::abs(pdf.width() - ecran.width()), 1);
    ASSERT_LE(std::abs(pdf.height() - ecran.height()), 1);
    // Ink in the same places: both have some, and a blurred comparison differs little.
    const QSize t(std::min(pdf.width(), ecran.width()), std::min(pdf.height(), ecran.height()));
    // Counts the dark pixels, those under grey level 160, in the 8 x 8 square whose corner is
    // given. Squares at the edges are clipped to the common area. Counts hide the small
    // differences in smoothing that a pixel by pixel comparison would report.
    auto encre = [&t](const QImage& AImage, int AX, int AY) {
        int n = 0;
        for (int y = AY; y < std::min(AY + 8, t.height()); ++y)
            for (int x = AX; x < std::min(AX + 8, t.width()); ++x)
                n += qGray(AImage.pixel(x, y)) < 160;
        return n;
    };
    int total = 0;
    int ecarts = 0;
    int encrees = 0;
    for (int y = 0; y < t.height(); y += 8)
        for (int x = 0; x < t.width(); x += 8) {
            const int a = encre(ecran, x, y);
            const int b = encre(pdf, x, y);
            total += a;
            // Two squares disagree when their counts differ by more than 16 of the 64 pixels; a
            // square counts as inked above 4.
            ecarts += std::abs(a - b) > 16;
            encrees += a > 4;
        }
    // Two blank images would agree perfectly, so a minimum of ink is required before the match
    // means anything. The squares that disagree must then stay under a quarter of the inked ones.
    EXPECT_GT(total, 200);
    EXPECT_LT(ecarts, encrees / 4) << ecarts << " of " << encrees;
}

TEST(CibleRapportEcran, StandardFormatsTurnWithTheReportACustomSizeDoesNot)
{
    TCibleRapportEcran ecran;
    ecran.OptionsImage().RenduImage.FormatDocument = TypeFormatDocument::impA4;
    ecran.ConfigurerCible();
    EXPECT_EQ(ecran.Papier, QSize(2100, 2970));
    // 210 mm at 600 dpi is 4960.6 px and 297 mm is 7015.7 px, both rounded; landscape swaps the
    // two.
    EXPECT_EQ(ecran.TaillePhysiquePage(TPrinterOrientation::poPortrait), QSize(4961, 7016));
    EXPECT_EQ(ecran.TaillePhysiquePage(TPrinterOrientation::poLandscape), QSize(7016, 4961));
    ecran.OptionsImage().RenduImage.FormatDocument = TypeFormatDocument::impPersonnalise;
    ecran.OptionsImage().SetTailles(960, 480);
    ecran.ConfigurerCible();
    const QSize perso = ecran.TaillePhysiquePage(TPrinterOrientation::poPortrait);
    // 960 x 480 is wider than high and stays so even when portrait is asked for.
    EXPECT_GT(perso.width(), perso.height());
    EXPECT_EQ(ecran.TaillePhysiquePage(TPrinterOrientation::poLandscape), perso);
    // The screen only shows its pages: there is nowhere to send them, so the answer is false.
    EXPECT_FALSE(ecran.Lancer());
    // Reading the screen's configuration back changes nothing but gives the document's paper.
    ecran.OptionsImage().RenduImage.FormatDocument = TypeFormatDocument::impA4;
    // A size no format has, and a flag that starts true: both must be overwritten by the call for
    // the checks to pass.
    ecran.Papier = QSize(1, 1);
    bool modifie = true;
    ecran.LireConfigurationCible(modifie);
    EXPECT_FALSE(modifie);
    EXPECT_EQ(ecran.Papier, QSize(2100, 2970));
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<QPrinter> ImprimantePdf(const QString& AChemin)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // PDF output needs no printer installed and leaves a file whose sheets can be counted.
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(AChemin);
    p->setResolution(150);
    return p;
}

class CibleRapportImprimanteTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationRendu(); }
    // The printer target over a PDF printer; each job goes to a file of its own.
    template <class TTableau = TImprimableTableauEssai>
    std::unique_ptr<TBancRapport<TCibleRapportImprimante, TTableau>>
    Banc(std::vector<std::pair<QString, int>> ASources, const QString& ANomJob = QStringLiteral("Job"))
    {
        // A bench can be neither copied nor moved, because its report refers to the target beside
        // it; it is built on the heap and handed over by pointer.
        auto banc = std::make_unique<TBancRapport<TCibleRapportImprimante, TTableau>>(
            ASources, ANomJob, ImprimantePdf(FDossier.filePath(QStringLiteral("sortie.pdf"))));
        // Called before each job with its title. The title is added first, so the list's size is
        // the job's number: the first goes to travail1.pdf, the second to travail2.pdf.
        banc->Cible.AvantTravail = [this](QPrinter& AImprimante, const QString& ATitre) {
            FTravaux << ATitre;
            AImprimante.setOutputFileName(FDossier.filePath(QStringLiteral("travail%1.pdf").arg(FTravaux.size())));
        };
        return banc;
    }
    QString Travail(int ANumero) const { return FDossier.filePath(QStringLiteral("travail%1.pdf").arg(ANumero)); }

    QTemporaryDir FDossier;
    QStringList FTravaux;
};

TEST_F(CibleRapportImprimanteTest, PagesTwoToThreeOfFivePrintTwoSheets)
{
    auto banc = Banc({{QStringLiteral("A"), 50}});
    // Both ends are included: of the five pages that 50 rows give, the second and third are
    // printed.
    banc->Cible.PremierePage = 2;
    banc->Cible.DernierePage = 3;
    ASSERT_TRUE(banc->Cible.Lancer());
    EXPECT_EQ(FTravaux, QStringList{QStringLiteral("Job")});
    EXPECT_EQ(NbPagesPdf(Travail(1)), 2);
    EXPECT_EQ(InfoPdf(Travail(1), QStringLiteral("Title")), QStringLiteral("Job"));
    EXPECT_EQ(banc->Rapport.NbPages(), 0);
}

TEST_F(CibleRapportImprimanteTest, CopiesAreSentByTheTargetWhenTheDeviceCannotMakeThem)
{
    for (const bool triees : {true, false}) {
        // Emptied so that the numbering starts again and each turn finds its job in travail1.pdf.
        FTravaux.clear();
        auto banc = Banc({{QStringLiteral("A"), 50}});
        // A precondition: with a device that makes copies itself, the repeated pages would not be
        // the target's work.
        ASSERT_FALSE(banc->Cible.Imprimante().supportsMultipleCopies());
        banc->Cible.OptionsImprimante().NbCopies = 2;
        banc->Cible.OptionsImprimante().CopiesTriees = triees;
        banc->Cible.PremierePage = 1;
        banc->Cible.DernierePage = 2;
        ASSERT_TRUE(banc->Cible.Lancer());
        // Two pages in two copies, all within one job.
        EXPECT_EQ(NbPagesPdf(Travail(1)), 4) << triees;
        // Collated: 1 2 1 2; otherwise 1 1 2 2 (the heading names the row range).
        const TResultatOutil texte = Executer(QStringLiteral("pdftotext"), {Travail(1), QStringLiteral("-")});
        // pdftotext ends each page with a form feed, so the split gives one text a page; the empty
        // piece after the last one is skipped.
        const QStringList pages = texte.Sortie.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_GE(pages.size(), 4);
        EXPECT_EQ(pages[0] == pages[1], !triees);
        EXPECT_EQ(pages[0] == pages[2], triees);
    }
}

TEST_F(CibleRapportImprimanteTest, APageOfTheOtherOrientationIsTurnedOntoTheSheet)
{
    auto banc = Banc<TImprimableAlterne>({{QStringLiteral("A"), 30}});
    ASSERT_TRUE(banc->Cible.Lancer());
    EXPECT_EQ(NbPagesPdf(Travail(1)), 3);
    // Every sheet has the printer's orientation (the last page's, landscape).
    const QStringList tailles =
        Executer(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("9"), Travail(1)})
            .Sortie.split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("^Page +\\d+ size")));
    ASSERT_EQ(tailles.size(), 3);
    EXPECT_EQ(tailles.filter(QStringLiteral("842")).size(), 3) << tailles.join(QLatin1Char(' ')).toStdString();
    // The portrait page's words all land on its landscape sheet, turned (taller than wide).
    const TResultatOutil mots = Executer(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("2"),
                                          QStringLiteral("-l"), QStringLiteral("2"), Travail(1), QStringLiteral("-")});
    // With -bbox, pdftotext gives each word's corners in points, measured from the sheet's top
    // left; the four captures are read in that order.
    const QRegularExpression boite(
        QStringLiteral("xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\""));
    int n = 0;
    int debout = 0;
    for (auto it = boite.globalMatch(mots.Sortie); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF r(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // An A4 sheet in landscape is 842 x 595 points, widened here by half a point on every side
        // for rounding.
        EXPECT_TRUE(QRectF(-0.5, -0.5, 843, 596).contains(r)) << m.captured(0).toStdString();
        // A turned line of text makes its words taller than wide. A majority is enough, as a word
        // of one character can have either shape.
        debout += r.height() > r.width();
        ++n;
    }
    // Guards against a page without words, for which the checks inside the loop would never run.
    EXPECT_GT(n, 10);
    EXPECT_GT(debout, n / 2);
}

TEST_F(CibleRapportImprimanteTest, ProgressCountsTheSheetsAndAStopAbortsTheJob)
{
    auto banc = Banc({{QStringLiteral("A"), 50}});
    TProgressionEssai progression;
    banc->Rapport.Progression = &progression;
    banc->Cible.OptionsImprimante().NbCopies = 2;
    ASSERT_TRUE(banc->Cible.Lancer());
    // The gauge counts sheets, not pages: five pages in two copies.
    EXPECT_EQ(progression.Max, 10);
    EXPECT_EQ(progression.Valeur, 10);
    EXPECT_TRUE(progression.Titres.contains(QStringLiteral("Impression en cours...")));

    TProgressionEssai arret(3);
    banc->Rapport.Progression = &arret;
    EXPECT_THROW(banc->Cible.Lancer(), EExceptionImpressionInterruption);
    // The count stays at the step that triggered the stop, so nothing was advanced afterwards.
    EXPECT_EQ(arret.Valeur, 3);
    EXPECT_EQ(banc->Rapport.NbPages(), 0);
}

TEST(TransformationPageSurFeuille, AQuarterTurnLandsThePageExactlyOnTheSheet)
{
    const QSize page(4961, 7016);
    const QTransform t = TransformationPageSurFeuille(page, 0.5, true);
    // Turned and halved, the page of 4961 x 7016 covers 3508 x 2480.5 from the sheet's origin,
    // without any negative coordinate.
    EXPECT_EQ(t.mapRect(QRectF(QPointF(0, 0), QSizeF(page))), QRectF(0, 0, 7016 * 0.5, 4961 * 0.5));
    // The page's top left corner lands at the bottom left of the sheet, which makes the turn
    // counterclockwise and keeps text from being mirrored.
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(0, 4961 * 0.5));
    EXPECT_EQ(TransformationPageSurFeuille(page, 2, false).mapRect(QRectF(0, 0, 10, 20)), QRectF(0, 0, 20, 40));
}

TEST_F(CibleRapportImprimanteTest, OneJobPerDocumentTitledWithTheJobNameOrTheDocumentAlone)
{
    struct TCas
    {
        QString NomJob;
        QStringList Attendus;
    };
    // A job name made of blanks counts as none, leaving the document's name alone in the title.
    // Names are cleaned as for files: "B/ x" gives "B_x".
    for (const TCas& c :
         {TCas{QStringLiteral("Travail"), {QStringLiteral("Travail_Eric"), QStringLiteral("Travail_B_x")}},
          TCas{QStringLiteral("   "), {QStringLiteral("Eric"), QStringLiteral("B_x")}}}) {
        FTravaux.clear();
        auto banc = Banc({{QStringLiteral("Éric"), 20}, {QStringLiteral("B/ x"), 10}}, c.NomJob);
        banc->Cible.Options().UnDocumentParRessource = true;
        // The range is the report's only without one document per resource.
        banc->Cible.PremierePage = 2;
        banc->Cible.DernierePage = 2;
        ASSERT_TRUE(banc->Cible.Lancer());
        EXPECT_EQ(FTravaux, c.Attendus);
        // Both pages of the first document come out, although the range set above asks for page 2
        // alone.
        EXPECT_EQ(NbPagesPdf(Travail(1)), 2);
        EXPECT_EQ(NbPagesPdf(Travail(2)), 1);
    }
}

TEST_F(CibleRapportImprimanteTest, ARefusedPageCountStopsThePrintAndFreesThePages)
{
    auto banc = Banc({{QStringLiteral("A"), 50}});
    banc->Cible.Options().DeclencherAlerteCible = true;
    banc->Cible.Options().LimiteAlerteCible = 4;
    QStringList questions;
    bool reponse = false;
    // The answer is captured by reference, so the same callback refuses now and accepts once
    // reponse is changed below.
    banc->Cible.Question = [&](const QString& ATexte, const QString& ATitre) {
        questions << ATitre + QStringLiteral(" / ") + ATexte;
        return reponse;
    };
    try {
        // A refusal raises the same exception as a stop asked through the gauge, and does so
        // before a job is opened.
        banc->Cible.Lancer();
        ADD_FAILURE() << "no interruption";
    } catch (const EExceptionImpressionInterruption& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Interruption impression utilisateur"));
    }
    EXPECT_EQ(questions,
              QStringList{QStringLiteral(
                  "Attention ! / Vous avez lancé une impression de 5 pages. Confirmez-vous cette impression ?")});
    EXPECT_EQ(banc->Rapport.NbPages(), 0);
    EXPECT_TRUE(FTravaux.isEmpty());
    reponse = true;
    ASSERT_TRUE(banc->Cible.Lancer());
    EXPECT_EQ(NbPagesPdf(Travail(1)), 5);
    // At or under the limit nobody is asked.
    questions.clear();
    // The limit itself is still allowed: five pages against a limit of 5 raise no question,
    // against 4 they did.
    banc->Cible.Options().LimiteAlerteCible = 5;
    ASSERT_TRUE(banc->Cible.Lancer());
    EXPECT_TRUE(questions.isEmpty());
}

// A language module that answers the library's texts in another language: the question and the
// stop reach the user in that language, as every other library's texts do.
QString ChargeurAnglaisEssai(const char* ANom, const QString& ADefaut)
{
    // Wrapped in a QByteArray so that == compares the characters; two const char* would compare
    // addresses.
    const QByteArray nom(ANom);
    // The %d has to be kept: the page count is put into the translated text.
    if (nom == "ImpressionCible_RS_MsgInfos")
        return QStringLiteral("You started printing %d pages. Do you confirm?");
    if (nom == "ImpressionCible_RS_Attention")
        return QStringLiteral("Warning!");
    if (nom == "ImpressionUtil_RS_InterruptionImpression")
        return QStringLiteral("Printing stopped by the user");
    // Any other text keeps its default, as a module with a missing entry would leave it.
    return ADefaut;
}

TEST_F(CibleRapportImprimanteTest, ThePageCountQuestionAndTheStopSpeakTheLanguageModule)
{
    auto banc = Banc({{QStringLiteral("A"), 50}});
    banc->Cible.Options().DeclencherAlerteCible = true;
    banc->Cible.Options().LimiteAlerteCible = 4;
    QStringList questions;
    banc->Cible.Question = [&](const QString& ATexte, const QString& ATitre) {
        questions << ATitre + QStringLiteral(" / ") + ATexte;
        return false;
    };
    // The loader is set for the whole process, not for this report. The stop is therefore caught
    // and its text kept, and the loader is removed before the checks; left in place, it would
    // change the texts later tests compare.
    DefinirChargeurRessource(&ChargeurAnglaisEssai);
    QString arret;
    try {
        banc->Cible.Lancer();
    } catch (const EExceptionImpressionInterruption& E) {
        arret = QString::fromUtf8(E.what());
    }
    DefinirChargeurRessource(nullptr);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Warning! / You started printing 5 pages. Do you confirm?")});
    EXPECT_EQ(arret, QStringLiteral("Printing stopped by the user"));
}

TEST(CibleRapportImprimante, ThePaperChosenIsKeptWhenAvailableElseA4ElseTheFirst)
{
    struct TCas
    {
        QList<QPageSize::PageSizeId> Disponibles;
        int Choisi;
        int Attendu;
    };
    // Codes 8, 9 and 11 are A3, A4 and A5. A5 is missing from the second list, which has A4, so 9
    // is taken; the third has neither, so its first format by name is taken, A3. With an empty
    // list there is nothing to choose from and the option is left alone.
    const std::vector<TCas> cas{
        {{QPageSize::A4, QPageSize::A3, QPageSize::Letter}, 8, 8},
        {{QPageSize::A4, QPageSize::A3, QPageSize::Letter}, 11, 9},
        {{QPageSize::Letter, QPageSize::A3}, 11, 8}, // sorted by name: A3 first
        {{QPageSize::Letter, QPageSize::A3}, 8, 8},
        {{}, 11, 11},
    };
    ApplicationRendu();
    for (const TCas& c : cas) {
        TCibleRapportImprimante cible(ImprimantePdf(QStringLiteral("/dev/null")));
        // Emptied so that the choice is made among the case's sizes only.
        cible.FormatsPapier.clear();
        QList<QPageSize> tailles;
        for (auto id : c.Disponibles)
            tailles << QPageSize(id);
        cible.ListerFormatsPapier(tailles);
        cible.OptionsImprimante().FormatPapier = int16_t(c.Choisi);
        cible.ControlerConfigurationCible();
        EXPECT_EQ(cible.OptionsImprimante().FormatPapier, c.Attendu) << c.Choisi;
    }
    EXPECT_EQ(TailleDeCodePapier(9), QPageSize::A4);
    EXPECT_EQ(CodePapierDeTaille(QPageSize::A5), 11);
    // A code without a known size gives no value instead of a default paper.
    EXPECT_FALSE(TailleDeCodePapier(0).has_value());
}

TEST(CibleRapportImprimante, TheSettingsGoBackToThePrinterAfterThePrint)
{
    ApplicationRendu();
    TCibleRapportImprimante cible(ImprimantePdf(QStringLiteral("/dev/null")));
    QPrinter& p = cible.Imprimante();
    p.setPageSize(QPageSize(QPageSize::Letter));
    p.setPageOrientation(QPageLayout::Portrait);
    cible.OptionsImprimante().FormatPapier = 8;
    cible.OptionsImprimante().NbCopies = 3;
    cible.ConfigurerCible();
    EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A3);
    // Nothing in this test orients the target, so it still has its initial landscape and
    // ConfigurerCible turns the printer to it.
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
    // The paper is kept in portrait, in tenths of a millimetre, even while the printer is set to
    // landscape.
    EXPECT_EQ(cible.Papier, QSize(2970, 4200));
    // Has to follow ConfigurerCible: it brings back the Letter portrait set above, not the
    // printer's defaults.
    cible.RestaurerCible();
    EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(p.copyCount(), 1);
}

TEST(CibleRapportImprimante, WhatThePrinterHoldsIsReadBackIntoTheOptions)
{
    ApplicationRendu();
    // The first six fields are put on the printer. FormatAvant is the paper code in the options
    // before the reading, FormatApres the one expected after it, and Modifie tells whether they
    // differ: 9 then 11 is a change, 9 then 9 is not.
    struct TCas
    {
        QPageSize::PageSizeId Taille;
        QPageLayout::Orientation Orientation;
        int Copies;
        bool Triees;
        QPrinter::ColorMode Couleur;
        int Resolution;
        int16_t FormatAvant;
        int16_t FormatApres;
        bool Modifie;
        QSize Papier;
    };
    // The sheet as the device measures it: a PDF printer's sizes are whole points (A5 is 420 x 595
    // points, 148.2 x 209.9 mm), in its pixels, then in tenths of a millimetre.
    const TCas cas[] = {
        {QPageSize::A5, QPageLayout::Portrait, 3, true, QPrinter::GrayScale, 300, 9, 11, true, {1482, 2099}},
        {QPageSize::A4, QPageLayout::Landscape, 1, false, QPrinter::Color, 150, 9, 9, false, {2100, 2970}},
        {QPageSize::A3, QPageLayout::Portrait, 2, false, QPrinter::Color, 600, 0, 8, true, {2971, 4202}},
    };
    for (const TCas& c : cas) {
        TCibleRapportImprimante cible(ImprimantePdf(QStringLiteral("/dev/null")));
        QPrinter& p = cible.Imprimante();
        p.setPageSize(QPageSize(c.Taille));
        p.setPageOrientation(c.Orientation);
        p.setCopyCount(c.Copies);
        p.setCollateCopies(c.Triees);
        p.setColorMode(c.Couleur);
        p.setResolution(c.Resolution);
        TOptionsCibleImprimante& o = cible.OptionsImprimante();
        o.FormatPapier = c.FormatAvant;
        // These options start opposite to what the printer holds, so one that is not read back is
        // seen at once. The flag below is reversed for the same reason.
        o.NoirEtBlanc = c.Couleur == QPrinter::Color;
        o.CopiesTriees = !c.Triees;
        bool modifie = !c.Modifie;
        cible.LireConfigurationCible(modifie);
        EXPECT_EQ(modifie, c.Modifie) << c.FormatAvant;
        EXPECT_EQ(o.FormatPapier, c.FormatApres);
        EXPECT_EQ(o.NbCopies, c.Copies);
        EXPECT_EQ(o.CopiesTriees, c.Triees);
        EXPECT_EQ(o.NoirEtBlanc, c.Couleur == QPrinter::GrayScale);
        EXPECT_EQ(o.Qualite, c.Resolution);
        // For A3 at 600 dpi, 842 points make 7017 pixels, or 297.05 mm, hence 2971 where the
        // nominal sheet has 2970.
        EXPECT_EQ(cible.Papier, c.Papier) << c.FormatApres;
        // Read again, nothing changed on the printer: the paper is the options' one.
        cible.LireConfigurationCible(modifie);
        EXPECT_FALSE(modifie);
        // The options read back configure the printer as it was.
        cible.ConfigurerCible();
        EXPECT_EQ(p.resolution(), c.Resolution);
        EXPECT_EQ(p.collateCopies(), c.Triees);
        EXPECT_EQ(p.colorMode(), c.Couleur);
        EXPECT_EQ(p.pageLayout().pageSize().id(), c.Taille);
    }
}

TEST(CibleRapportImprimante, CollateGoesStraightToThePrinter)
{
    ApplicationRendu();
    TCibleRapportImprimante cible(ImprimantePdf(QStringLiteral("/dev/null")));
    // The third turn checks that the printer can be switched back on after having been switched
    // off.
    for (bool triees : {true, false, true}) {
        cible.SetCollate(triees);
        EXPECT_EQ(cible.Imprimante().collateCopies(), triees);
        EXPECT_FALSE(cible.OptionsImprimante().CopiesTriees) << "the options are not the printer";
    }
}

TEST(CibleRapportImprimante, TheNonPrintableMarginsComeFromThePrinterInCentimetres)
{
    ApplicationRendu();
    TCibleRapportImprimante cible(ImprimantePdf(QStringLiteral("/dev/null")));
    // The first margins, 10 mm, are the layout's own; the second, 5 to 8 mm, are the least the
    // printer can leave. The target must report the second ones.
    cible.Imprimante().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                 QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter,
                                                 QMarginsF(5, 6, 7, 8)));
    // The margins are taken from the printer when the target is oriented, so this call has to come
    // after the layout is set.
    cible.OrienterCible(TPrinterOrientation::poPortrait);
    const TMarges& m = cible.Options().MargesNonImprimable;
    EXPECT_EQ(m.Unite, TypeUniteImp::impCentimetre);
    for (size_t i = 0; i < 4; ++i) {
        // In the order left, top, right, bottom, with millimetres divided by ten: 5 mm gives 0.5.
        EXPECT_NEAR(m.Valeurs[i], (std::array<double, 4>{0.5, 0.6, 0.7, 0.8})[i], 1e-9) << i;
    }
    EXPECT_EQ(cible.Papier, QSize(2100, 2970));
}

TEST(ListeCibleRapport, SlotsByTypeAndTheirOptionsUnderTheirKeys)
{
    ApplicationRendu();
    TListeCibleRapport liste;
    // The type for no target and a slot not yet filled both answer null, so callers must check
    // before use.
    EXPECT_EQ(liste.GetCibleRapport(TypeCibleRapport::impCibleAucune), nullptr);
    EXPECT_EQ(liste.GetCibleRapport(TypeCibleRapport::impCiblePDF), nullptr);
    auto pdf = std::make_unique<TCibleRapportPDF>();
    pdf->OptionsPDF().OuvertureDossier = true;
    // Taken before the move, which leaves pdf empty; it lets the test check that the list returns
    // the very same object.
    auto* pdfBrut = pdf.get();
    liste.AjouterCible(std::move(pdf), TypeCibleRapport::impCiblePDF);
    auto imprimante = std::make_unique<TCibleRapportImprimante>(ImprimantePdf(QStringLiteral("/dev/null")));
    imprimante->OptionsImprimante().FormatPapier = 8;
    liste.AjouterCible(std::move(imprimante), TypeCibleRapport::impCibleImprimante);
    EXPECT_EQ(liste.GetCibleRapport(TypeCibleRapport::impCiblePDF), pdfBrut);

    const std::unique_ptr<TProprietes, TLibererObjet> props{Creer<TProprietes>()};
    liste.EcrireOptions(*props);
    EXPECT_TRUE(props->ProprieteExiste(QStringLiteral("OptionsCiblePDF")));
    EXPECT_TRUE(props->ProprieteExiste(QStringLiteral("OptionsCibleImprimante")));
    // Only filled slots write their options: no mail target was added, so its key is absent.
    EXPECT_FALSE(props->ProprieteExiste(QStringLiteral("OptionsCibleMailImprimante")));

    TListeCibleRapport relue;
    // The slots are filled before the reading, since the options are read into the targets already
    // held.
    relue.AjouterCible(std::make_unique<TCibleRapportPDF>(), TypeCibleRapport::impCiblePDF);
    relue.AjouterCible(std::make_unique<TCibleRapportImprimante>(ImprimantePdf(QStringLiteral("/dev/null"))),
                       TypeCibleRapport::impCibleImprimante);
    relue.LireOptions(*props);
    // The cast is valid because this slot was filled with a TCibleRapportPDF just above; the list
    // itself only returns the base type.
    EXPECT_EQ(static_cast<TCibleRapportPDF*>(relue.GetCibleRapport(TypeCibleRapport::impCiblePDF))
                  ->OptionsPDF()
                  .OuvertureDossier,
              true);
    EXPECT_EQ(static_cast<TCibleRapportImprimante*>(relue.GetCibleRapport(TypeCibleRapport::impCibleImprimante))
                  ->OptionsImprimante()
                  .FormatPapier,
              8);
    // A slot filled again frees the target it held.
    relue.AjouterCible(std::make_unique<TCibleRapportPDF>(), TypeCibleRapport::impCiblePDF);
    // The option read as true earlier is back to false, which shows that the new target took the
    // slot with its own defaults.
    EXPECT_FALSE(static_cast<TCibleRapportPDF*>(relue.GetCibleRapport(TypeCibleRapport::impCiblePDF))
                     ->OptionsPDF()
                     .OuvertureDossier);
    relue.Vider();
    EXPECT_EQ(relue.GetCibleRapport(TypeCibleRapport::impCibleImprimante), nullptr);
}

} // namespace
} // namespace orv
