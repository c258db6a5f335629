// orv-galerie: every control of the screens rendered for a person to look at.
//   orv-galerie                                  a window listing the pages
//   orv-galerie --sortie DIR [--pages a,b,...]   DIR/<page>-<control>-<state>.png and DIR/<page>.png
//   ... --controle                               exits 1 unless every file is there and not blank
//   ... --contraste                              exits 1 when a control's state reads too faint

#include "Galerie.h"

#include "platform/Unites.h"
#include "platform/graphique/HooksEcran.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QTextStream>
#include <map>
#include <vector>

using namespace orv;
using namespace galerie;

// Caches the font library keeps for the life of the process are not leaks of ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its unmangled symbol name, hence the C linkage, and the
    // attribute keeps it although no code here calls it. Each line of the string is one
    // suppression, matched against the frames of a leak's stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// The files a page wrote, checked: the page's name heads each fault, so that one run of many
// pages still says which failed.
int ControlerPage(const QDir& ADossier, const QString& APage, const QStringList& AFichiers, QTextStream& AErreurs)
{
    int fautes = 0;
    for (const QString& fichier : AFichiers) {
        // Read back from disk instead of taken from memory, so a picture that was never written or
        // cannot be decoded counts as a fault as well as a blank one.
        const QImage image(ADossier.filePath(fichier));
        if (image.isNull()) {
            AErreurs << "orv-galerie: page " << APage << " : absent ou illisible : " << fichier << "\n";
            ++fautes;
        } else if (!ImageNonVide(image)) {
            AErreurs << "orv-galerie: page " << APage << " : image vide : " << fichier << "\n";
            ++fautes;
        }
    }
    return fautes;
}

// Every page asked for is rendered in this one process: a sanitised start of the program costs
// more than most pages, and the checks ran one process per page.
int Ecrire(const QString& ADossier, const QStringList& APages, bool AControler, bool AContraste)
{
    QTextStream erreurs(stderr);
    if (!QDir().mkpath(ADossier)) {
        erreurs << "orv-galerie: impossible de créer le dossier " << ADossier << "\n";
        return 1;
    }
    const QDir dossier(ADossier);
    // Names are all resolved before anything is rendered: one unknown name returns 1 with no
    // picture written. The pointers refer to elements of what PagesGalerie() returns, which must
    // stay in place until the loop below ends. A name given twice is rendered twice, over the same
    // files.
    std::vector<const TypePageGalerie*> pages;
    for (const QString& nom : APages) {
        const TypePageGalerie* page = nullptr;
        for (const TypePageGalerie& p : PagesGalerie())
            if (p.Nom == nom)
                page = &p;
        if (page == nullptr) {
            erreurs << "orv-galerie: page inconnue " << nom << "\n";
            return 1;
        }
        pages.push_back(page);
    }
    int images = 0;
    int fautes = 0;
    QStringList enDefaut;
    QStringList fautesContraste;
    QStringList mesures;
    for (const TypePageGalerie* page : pages) {
        // A name enters this list before its save is attempted, so with --controle a file missing
        // after a failed save is still looked for and counted.
        QStringList attendus;
        {
            // The inner block frees the page's pictures before ControlerPage loads the files
            // again, so the two sets are not in memory together.
            const std::vector<TypeVignette> vignettes = page->Rendre();
            for (const TypeVignette& v : vignettes) {
                const QString fichier = NomFichierVignette(page->Nom, v);
                attendus << fichier;
                if (!v.Image.save(dossier.filePath(fichier), "PNG"))
                    erreurs << "orv-galerie: échec de l'écriture de " << fichier << "\n";
            }
            // The contact sheet is one more expected file: the selection page, with its five
            // pictures, expects six.
            const QString planche = page->Nom + QStringLiteral(".png");
            attendus << planche;
            if (!PlancheContact(page->Titre, vignettes).save(dossier.filePath(planche), "PNG"))
                erreurs << "orv-galerie: échec de l'écriture de " << planche << "\n";
            if (AContraste)
                fautesContraste << ControlerContraste(page->Nom, vignettes, mesures);
        }
        if (!AControler)
            continue;
        images += int(attendus.size());
        const int fautesPage = ControlerPage(dossier, page->Nom, attendus, erreurs);
        // fautes counts files while enDefaut counts pages: three bad files on one page add 3 to
        // the first and a single name to the second.
        if (fautesPage > 0)
            enDefaut << page->Nom;
        fautes += fautesPage;
    }
    if (AContraste) {
        // Measures go to stdout and faults to stderr, so either can be redirected alone. This
        // stream is buffered and writes out at the latest when the block ends.
        QTextStream sortie(stdout);
        for (const QString& m : mesures)
            sortie << m << "\n";
        for (const QString& f : fautesContraste)
            erreurs << "orv-galerie: contraste : " << f << "\n";
    }
    if (!AControler)
        return fautesContraste.isEmpty() ? 0 : 1;
    QTextStream(stdout) << images << " images, " << fautes << " en défaut\n";
    if (!enDefaut.isEmpty())
        erreurs << "orv-galerie: pages en défaut : " << enDefaut.join(QStringLiteral(", ")) << "\n";
    // The conditional applies to the whole conjunction: no bad file but one contrast fault still
    // gives 1.
    return fautes == 0 && fautesContraste.isEmpty() ? 0 : 1;
}

int Afficher(QApplication& AApplication)
{
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Galerie des contrôles"));
    auto* disposition = new QHBoxLayout(&fenetre);
    auto* liste = new QListWidget;
    liste->setMaximumWidth(220);
    auto* defilement = new QScrollArea;
    auto* vue = new QLabel;
    // The scroll area takes ownership of the label and does not resize it by default, which is why
    // the slot calls adjustSize after each new pixmap.
    defilement->setWidget(vue);
    disposition->addWidget(liste);
    disposition->addWidget(defilement, 1);
    // Rows follow the order of PagesGalerie(), and the slot below uses the row number as an index
    // into it; sorting the list would show the wrong page.
    for (const TypePageGalerie& page : PagesGalerie())
        liste->addItem(page.Titre);
    QObject::connect(liste, &QListWidget::currentRowChanged, vue, [vue](int ALigne) {
        // Qt emits -1 when no row is current.
        if (ALigne < 0 || ALigne >= int(PagesGalerie().size()))
            return;
        const TypePageGalerie& page = PagesGalerie()[size_t(ALigne)];
        // The page is rendered anew at each selection; nothing is cached.
        vue->setPixmap(QPixmap::fromImage(PlancheContact(page.Titre, page.Rendre())));
        vue->adjustSize();
    });
    // Done after the connection, so that the change of row renders the first page.
    liste->setCurrentRow(0);
    fenetre.resize(1100, 800);
    fenetre.show();
    return AApplication.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QString sortie;
    QStringList pages;
    bool controler = false;
    bool contraste = false;
    // Arguments are read before QApplication could take out Qt's own, so "-platform" ends in the
    // usage message. An option lacking its value does too: a final "--sortie" fails the i + 1 test
    // and falls through to the else. Empty names are dropped: "a,,b" gives a and b. Usage errors
    // return 2, faults found later return 1.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--sortie") && i + 1 < argc)
            sortie = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--pages") && i + 1 < argc)
            pages = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
        else if (a == QLatin1String("--controle"))
            controler = true;
        else if (a == QLatin1String("--contraste"))
            contraste = true;
        else {
            QTextStream(stderr) << "usage: orv-galerie [--sortie DOSSIER [--pages a,b,...] [--controle] [--contraste]]\n";
            return 2;
        }
    }
    if (sortie.isEmpty() && (controler || contraste || !pages.isEmpty())) {
        QTextStream(stderr) << "orv-galerie: --pages, --controle et --contraste demandent --sortie DOSSIER\n";
        return 2;
    }
    // Pictures written to files need no screen.
    if (!sortie.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Built after the environment is set, because the platform plugin is chosen in this
    // constructor.
    QApplication application(argc, argv);
    TPorteeUnites unites;
    AppliquerPoliceEcrans();
    if (sortie.isEmpty())
        return Afficher(application);
    // No names, or only commas after --pages, means every page in gallery order.
    if (pages.isEmpty())
        for (const TypePageGalerie& page : PagesGalerie())
            pages << page.Nom;
    return Ecrire(sortie, pages, controler, contraste);
}
