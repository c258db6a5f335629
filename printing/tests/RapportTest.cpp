/*
 * Generates whole reports into a target that keeps its pages as display lists, then reads those
 * pages back. Sources supply the rows, printables draw them into blocks handed out by the report,
 * and headers, footers and page numbers are added around them. GenererPages brings its own
 * converter and leaves none behind; tests that ask for blocks directly first install a converter,
 * add a page and call CalculerMiseEnPage. The last part runs the generation on a worker thread and
 * compares its pages with those made on the calling thread.
 */
#include "printing/ImprimableEssai.h"

#include "tests/support/Rendu.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv {
namespace {

class RapportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        // A fixed clock, so that the date and the year printed in the mention come out the same on
        // any day.
        FRapport.Maintenant = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6)); };
        FRapport.AjouterImprimable(&FTableau);
    }

    // The texts of a page, in drawing order.
    QStringList Textes(int APage) const
    {
        QStringList textes;
        // Page numbers start at 1 while the list starts at 0; at throws on a page that does not
        // exist instead of reading past the end.
        for (const TPrimitive& p : FCible.Pages.at(size_t(APage - 1))->Primitives())
            if (p.Type == TypePrimitive::Texte)
                textes << p.Texte;
        return textes;
    }
    // Gives the first text in drawing order that begins with the prefix, or null, so callers check
    // before using it. The pointer leads into the page's own list and is void once that page is
    // emptied or replaced.
    const TPrimitive* TexteCommencantPar(int APage, const QString& ADebut) const
    {
        for (const TPrimitive& p : FCible.Pages.at(size_t(APage - 1))->Primitives())
            if (p.Type == TypePrimitive::Texte && p.Texte.startsWith(ADebut))
                return &p;
        return nullptr;
    }

    TCibleRapport FCible;
    TRapport FRapport{FCible};
    TImprimableTableauEssai FTableau;
};

TEST_F(RapportTest, NothingToPrintRaisesAndKeepsNoPageNorConverter)
{
    TSourceEssai vide(QStringLiteral("vide"), 0);
    FRapport.AjouterSource(&vide);
    try {
        FRapport.GenererPages();
        FAIL() << "no exception";
    } catch (const EExceptionImpressionAucuneDonnee& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucune donnée à imprimer !"));
    }
    // The failed run has to leave nothing behind: no page, no document, no converter, and the
    // orientation as it was.
    EXPECT_EQ(FRapport.NbPages(), 0);
    EXPECT_TRUE(FCible.Documents.Documents().empty());
    EXPECT_FALSE(ConvertisseurUnitesImpPresent());
    EXPECT_EQ(FRapport.Options.Orientation, TPrinterOrientation::poLandscape);
}

TEST_F(RapportTest, ResourcesGoIntoTheirOwnDocumentsWithTheirPageNumbers)
{
    FTableau.LignesParBloc = 10;
    FTableau.UnBlocParPage = true;
    TSourceEssai a(QStringLiteral("A"), 25), b(QStringLiteral("B"), 4);
    FRapport.AjouterSource(&a);
    FRapport.AjouterSource(&b);
    FRapport.GenererPages();

    // 25 rows in blocks of 10 take three pages (10, 10, 5) and the 4 rows of B a fourth; with one
    // block a page, page 3 starts at row 21.
    ASSERT_EQ(FRapport.NbPages(), 4);
    ASSERT_EQ(FCible.Documents.Documents().size(), 2u);
    EXPECT_EQ(FCible.Documents.Documents()[0].Nom, QStringLiteral("A"));
    // Page sets count through the whole report from 1, while the printed number counts inside the
    // document, hence Page 2/3.
    EXPECT_EQ(FCible.Documents.Documents()[0].Pages, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(FCible.Documents.Documents()[1].Pages, (std::set<int>{4}));
    EXPECT_TRUE(Textes(2).contains(QStringLiteral("Page 2/3")));
    EXPECT_TRUE(Textes(3).contains(QStringLiteral("Ligne 21")));
    // A document of one page gets no number, unless asked.
    for (const QString& t : Textes(4)) {
        EXPECT_FALSE(t.startsWith(QStringLiteral("Page 1/"))) << t.toStdString();
    }
    EXPECT_FALSE(ConvertisseurUnitesImpPresent());

    // A second run on the same report replaces the first one's pages rather than adding to them,
    // so page 4 is still B's only page.
    FRapport.ReservationsNumeros.AvecPageDeDocumentUnique = true;
    FRapport.GenererPages();
    EXPECT_TRUE(Textes(4).contains(QStringLiteral("Page 1/1")));
}

TEST_F(RapportTest, HeaderJoinsPageAndBaseAndTheFooterStacksAboveTheMention)
{
    FTableau.LignesParBloc = 5;
    FTableau.UnBlocParPage = true;
    FTableau.NbLignesSansSource = 15;
    FRapport.Options.AvecDate = false;
    FRapport.Options.AvecBase = true;
    FRapport.Options.NomBase = QStringLiteral("base");
    FRapport.Options.Pied = {QStringLiteral("premier"), QStringLiteral("second"), QStringLiteral("troisième")};
    FRapport.GenererPages();
    ASSERT_EQ(FRapport.NbPages(), 3);
    const TPrimitive* entete = TexteCommencantPar(3, QStringLiteral("Page 3"));
    ASSERT_NE(entete, nullptr);
    EXPECT_EQ(entete->Texte, QStringLiteral("Page 3 - base"));

    const TPrimitive* premier = TexteCommencantPar(1, QStringLiteral("premier"));
    const TPrimitive* second = TexteCommencantPar(1, QStringLiteral("second"));
    const TPrimitive* troisieme = TexteCommencantPar(1, QStringLiteral("troisième"));
    const TPrimitive* mention = TexteCommencantPar(1, QStringLiteral("© ORVENTA 2026"));
    ASSERT_TRUE(premier && second && troisieme && mention);
    EXPECT_LT(premier->Points[0].y(), second->Points[0].y());
    EXPECT_LT(second->Points[0].y(), troisieme->Points[0].y());
    EXPECT_LT(troisieme->Points[0].y(), mention->Points[0].y());
    // The header lies above the free area, the footer below it.
    EXPECT_LT(entete->Points[0].y(), FRapport.OriginePage().y());
    // Ordinates grow downwards, and origin plus height minus 1 is the last row of the free area,
    // which the footer must not touch.
    EXPECT_GT(premier->Points[0].y(), FRapport.OriginePage().y() + FRapport.TaillePage().height() - 1);
}

TEST_F(RapportTest, ForcedPageBreakPerSource)
{
    // Only the second source's flag changes: the two sets of 3 rows fit together on one page, so a
    // second page can come from the break alone. Target, report and table are new for both values,
    // leaving nothing over from the run before.
    for (const bool saut : {true, false}) {
        TCibleRapport cible;
        TRapport rapport(cible);
        TImprimableTableauEssai tableau;
        rapport.AjouterImprimable(&tableau);
        TSourceEssai a(QStringLiteral("A"), 3), b(QStringLiteral("B"), 3, saut);
        rapport.AjouterSource(&a);
        rapport.AjouterSource(&b);
        rapport.GenererPages();
        EXPECT_EQ(rapport.NbPages(), saut ? 2 : 1) << saut;
    }
}

TEST_F(RapportTest, APrintableInAnotherOrientationStartsAPageOfItsOwn)
{
    FTableau.NbLignesSansSource = 3;
    TImprimableTableauEssai portrait;
    portrait.Orientation = TPrinterOrientation::poPortrait;
    portrait.NbLignesSansSource = 3;
    FRapport.AjouterImprimable(&portrait);
    // The source asks for no break of its own, so the second page comes from the change of
    // orientation.
    TSourceEssai s(QStringLiteral("S"), 3, false);
    FRapport.AjouterSource(&s);
    FRapport.GenererPages();
    ASSERT_EQ(FRapport.NbPages(), 2);
    EXPECT_GT(FCible.TaillesPages[0].width(), FCible.TaillesPages[0].height());
    EXPECT_LT(FCible.TaillesPages[1].width(), FCible.TaillesPages[1].height());
    // The portrait printable changes the orientation for its own page only; the report's setting
    // comes back.
    EXPECT_EQ(FRapport.Options.Orientation, TPrinterOrientation::poLandscape);
}

TEST_F(RapportTest, FootnotesFollowTheTable)
{
    FTableau.NbLignesSansSource = 2;
    FTableau.Renvois = {QStringLiteral("note un"), QStringLiteral("note deux")};
    FRapport.GenererPages();
    // The footnotes come after the table, on a page of their own.
    ASSERT_EQ(FRapport.NbPages(), 2);
    EXPECT_TRUE(Textes(1).contains(QStringLiteral("Ligne 2")));
    EXPECT_FALSE(Textes(1).contains(QStringLiteral("(1) note un")));
    EXPECT_TRUE(Textes(2).contains(QStringLiteral("(1) note un")));
    EXPECT_TRUE(Textes(2).contains(QStringLiteral("(2) note deux")));
}

TEST_F(RapportTest, ASheetToCutCarriesACopyOfThePageInEachCell)
{
    FTableau.NbLignesSansSource = 2;
    FTableau.Orientation = TPrinterOrientation::poPortrait;
    // Four copies on a portrait sheet make two columns by two rows, filled row by row, so the same
    // text appears four times, half a sheet apart.
    FRapport.Options.NbRepetitionsPourMassicotage = 4;
    FRapport.GenererPages();
    ASSERT_EQ(FRapport.NbPages(), 1);
    std::vector<QPoint> places;
    for (const TPrimitive& p : FCible.Pages[0]->Primitives())
        if (p.Type == TypePrimitive::Texte && p.Texte == QStringLiteral("Ligne 1"))
            places.push_back(p.Points[0]);
    ASSERT_EQ(places.size(), 4u);
    const QSize physique = FCible.TaillePhysiquePage(TPrinterOrientation::poPortrait);
    EXPECT_EQ(places[1] - places[0], QPoint(physique.width() / 2, 0));
    EXPECT_EQ(places[2] - places[0], QPoint(0, physique.height() / 2));
    EXPECT_EQ(places[3] - places[0], QPoint(physique.width() / 2, physique.height() / 2));
    // The free area is one cell.
    EXPECT_LT(FRapport.TaillePage().width(), physique.width() / 2);
}

TEST_F(RapportTest, MarginsAgainstTheNonPrintableBorder)
{
    // Outside GenererPages nothing is prepared, so the test puts the converter in force, adds a
    // page and only then calculates the layout.
    const TConvertisseurCourant c(FCible.CreerConvertisseur());
    FCible.Options().MargesNonImprimable.Valeurs = {0.5, 0.5, 0.5, 0.5};
    FRapport.Options.AvecDate = FRapport.Options.AvecPage = FRapport.Options.AvecEtablissement = false;
    FRapport.Options.AvecCopyright = false;
    FCible.Pages.push_back(std::make_unique<TListeAffichage>());
    FRapport.CalculerMiseEnPage();
    const int demiCm = ConvertisseurUnitesImp().CentimetresEnPixelsX(0.5);
    // Positions count from the printable corner, not the sheet's: a page margin of 1 cm less the
    // 0.5 cm border leaves 0.5 cm. The width loses the border on both sides, 1 cm together, and
    // then the two remaining half centimetres, 2 cm in all.
    EXPECT_EQ(FRapport.OriginePage(), QPoint(demiCm, ConvertisseurUnitesImp().CentimetresEnPixelsY(0.5)));
    const QSize physique = FCible.TaillePhysiquePage(TPrinterOrientation::poLandscape);
    EXPECT_EQ(FRapport.TaillePage().width(),
              physique.width() - ConvertisseurUnitesImp().CentimetresEnPixelsX(1) - 2 * demiCm);
}

TEST_F(RapportTest, BlockFlow)
{
    const TConvertisseurCourant c(FCible.CreerConvertisseur());
    FCible.Pages.push_back(std::make_unique<TListeAffichage>());
    FRapport.CalculerMiseEnPage();
    const QPoint o = FRapport.OriginePage();
    const int w = FRapport.TaillePage().width();

    TBlocImpression* bloc = FRapport.GetBloc(nullptr, QSize(w - 100, 50), false);
    ASSERT_NE(bloc, nullptr);
    // Only one block may be out at a time, so asking again before ReleaseBloc throws.
    EXPECT_THROW(FRapport.GetBloc(nullptr, QSize(1, 1), false), EExceptionImpression);
    FRapport.ReleaseBloc(bloc, false);
    // Exactly the width left: same row; a pixel more: the next row.
    bloc = FRapport.GetBloc(nullptr, QSize(100, 20), false);
    EXPECT_EQ(bloc->Rect(), (TRectImp{o.x() + w - 100, o.y(), o.x() + w, o.y() + 20}));
    FRapport.ReleaseBloc(bloc, false);
    bloc = FRapport.GetBloc(nullptr, QSize(1, 10), false);
    EXPECT_EQ(bloc->Rect().Left, o.x());
    // The new row starts below the tallest block of the one before, which is 50 high and not 20.
    EXPECT_EQ(bloc->Rect().Top, o.y() + 50);
    // Given back blank: the next block takes the same place.
    FRapport.ReleaseBloc(bloc, true);
    bloc = FRapport.GetBloc(nullptr, QSize(30, 10), false);
    EXPECT_EQ(bloc->Rect(), (TRectImp{o.x(), o.y() + 50, o.x() + 30, o.y() + 60}));
    FRapport.ReleaseBloc(bloc, false);
    // Gutters: none before the first block of a row, none above the first row.
    const TGouttieres g(0.1, 0.1); // cm
    const int gh = g.Horizontal();
    bloc = FRapport.GetBloc(&g, QSize(30, 10), false);
    // A row below the first one: the vertical gutter too.
    EXPECT_EQ(bloc->Rect(),
              (TRectImp{o.x() + 30 + gh, o.y() + 50 + g.Vertical(), o.x() + 60 + gh, o.y() + 60 + g.Vertical()}));
    FRapport.ReleaseBloc(bloc, false);
    bloc = FRapport.GetBloc(&g, QSize(30, 10), true);
    // The last argument forces a new row although there is room. The previous block ended at 60
    // plus one gutter, and another gutter comes above this one, hence two; at the start of a row
    // there is no horizontal one.
    EXPECT_EQ(bloc->Rect().Left, o.x());
    EXPECT_EQ(bloc->Rect().Top, o.y() + 60 + 2 * g.Vertical());
    FRapport.ReleaseBloc(bloc, false);
    // Too high for the page: none.
    EXPECT_EQ(FRapport.GetBloc(nullptr, QSize(10, FRapport.TaillePage().height()), false), nullptr);
}

TEST(BlocImpressionTest, CellsRowsAndFrames)
{
    TListeAffichage canvas;
    TBlocImpression bloc;
    bloc.Reset(&canvas, TRectImp{100, 1000, 600, 2000});
    bloc.SetHauteurCellule(20);
    bloc.SetPosLigneRef(1, 40);
    // Row 1 lies 40 below the block's top and rows are 20 high, so row 3 starts at 1000 + 40 + 2 ×
    // 20 = 1080; the second argument is the number of rows.
    EXPECT_EQ(bloc.GetLignes(3, 1), (TRectImp{100, 1080, 600, 1100}));
    EXPECT_THROW(bloc.GetCellule(3, 1), EExceptionImpression); // a column without a column layout
    EXPECT_THROW(bloc.EncadrerRect(TRectImp{90, 1000, 200, 1010}, impTraitCadre), EExceptionImpressionAnnoncee);
    bloc.EncadrerRect(TRectImp{100, 1000, 200, 1010}, 0); // nothing asked: no check either
    bloc.EncadrerRect(TRectImp{100, 1000, 200, 1010}, impTraitHaut);
    EXPECT_EQ(canvas.Primitives().size(), 1u);
}

TEST(BlocImpressionTest, SheetGrids)
{
    const TRepartiteurBloc r;
    // Attendu is columns by rows. The grid may have more cells than asked: 14 gives 3 × 5 = 15 and
    // 50 gives 8 × 8 = 64. Counts of 0 and 65 fall back to a single cell.
    const struct
    {
        int N;
        TPrinterOrientation O;
        QSize Attendu;
    } cas[] = {{6, TPrinterOrientation::poLandscape, {3, 2}}, {6, TPrinterOrientation::poPortrait, {2, 3}},
               {65, TPrinterOrientation::poPortrait, {1, 1}}, {0, TPrinterOrientation::poLandscape, {1, 1}},
               {14, TPrinterOrientation::poPortrait, {3, 5}}, {50, TPrinterOrientation::poPortrait, {8, 8}}};
    for (const auto& c : cas) {
        EXPECT_EQ(r.RepartirBlocs(c.N, c.O), c.Attendu) << c.N;
    }
}

TEST(BlocImpressionTest, PageNumberReservations)
{
    TReservationRectsNumeroPage r;
    EXPECT_EQ(r.DernierRect(), TRectImp{});
    r.SetDernierRect(TRectImp{1, 2, 3, 4}); // nothing to set
    EXPECT_TRUE(r.AjouterPage(2));
    EXPECT_FALSE(r.AjouterPage(2));
    EXPECT_EQ(r.NombreElements(), 1);
    // The rectangle goes to the page added last; a page never reserved, such as 3 below, reads as
    // an empty rectangle and not as an error.
    r.SetDernierRect(TRectImp{1, 2, 3, 4});
    EXPECT_EQ(r.GetRectPageNumero(2), (TRectImp{1, 2, 3, 4}));
    EXPECT_EQ(r.GetRectPageNumero(3), TRectImp{});
    EXPECT_EQ(r.Texte(2, 3), QStringLiteral("Page 2/3"));
    r.LibellePage = false;
    r.AvecPageTotale = false;
    EXPECT_EQ(r.Texte(2, 3), QStringLiteral("2"));
}

// A target that keeps its generation on the calling thread, as the printer does.
class TCibleSurLeFilAppelant : public TCibleRapport
{
public:
    // This answer is the only difference from the base target, so the pages of the two runs can be
    // compared.
    bool GenerationHorsFilPrincipal() const override { return false; }
};

// Every page as text: its size, orientation, document, and each primitive with its state.
QStringList DecrirePages(const TCibleRapport& ACible)
{
    QStringList description;
    for (size_t i = 0; i < ACible.Pages.size(); ++i) {
        const TDocument* document = ACible.Documents.DocumentDePage(int(i) + 1);
        description << QStringLiteral("page %1 %2x%3 %4 %5")
                           .arg(i + 1)
                           .arg(ACible.TaillesPages[i].width())
                           .arg(ACible.TaillesPages[i].height())
                           .arg(int(ACible.OrientationsPages[i]))
                           .arg(document != nullptr ? document->Nom : QStringLiteral("?"));
        const TListeAffichage& page = *ACible.Pages[i];
        for (const TPrimitive& p : page.Primitives()) {
            // Font, pen, brush and angle are kept apart from the primitive, so they must be looked
            // up in the page that holds it.
            const TEtatCanvas& e = page.EtatDe(p);
            QString ligne = QStringLiteral("%1 %2 [%3] %4 %5 %6 %7")
                                .arg(int(p.Type))
                                .arg(p.Texte, e.Police.toString(), e.Crayon.name(), e.Pinceau.name())
                                .arg(e.LargeurCrayon)
                                .arg(e.Inclinaison);
            for (const QPoint& pt : p.Points)
                ligne += QStringLiteral(" %1,%2").arg(pt.x()).arg(pt.y());
            description << ligne;
        }
    }
    return description;
}

// Holds its second block until the calling thread's loop has run a call it posted; that call
// looks at the report from the loop meanwhile.
class TImprimableRetenu : public TImprimableTableauEssai
{
public:
    std::function<void()> PendantLaGeneration;
    bool BoucleServie = false;
    std::thread::id Fil;

    // Posts a call to the thread that owns FContexte and waits for it: if that thread's event loop
    // is served during the generation, the call runs and opens the latch. The block is then
    // printed as the base class does, so the pages match those of an ordinary table.
    bool ImprimerBloc(TBlocImpression& ABloc, bool APageVierge) override
    {
        Fil = std::this_thread::get_id();
        if (++FBlocs == 2) {
            QMetaObject::invokeMethod(
                &FContexte,
                [this] {
                    // Done before the latch opens, so the printing thread is still held and the
                    // report is seen in mid-generation.
                    PendantLaGeneration();
                    std::lock_guard v(FVerrou);
                    // Set under the lock the waiting side tests it with, so the signal cannot be
                    // missed between the test and the wait.
                    FOuvert = true;
                    FSignal.notify_all();
                },
                Qt::QueuedConnection);
            std::unique_lock v(FVerrou);
            // Were the loop held, the wait would end on its (long) limit, the latch closed.
            BoucleServie = FSignal.wait_for(v, std::chrono::seconds(60), [this] { return FOuvert; });
        }
        return TImprimableTableauEssai::ImprimerBloc(ABloc, APageVierge);
    }

private:
    int FBlocs = 0;
    // Belongs to the thread that builds the printable, which is how the posted call gets back to
    // the calling thread; the object must therefore be built there.
    QObject FContexte;
    std::mutex FVerrou;
    std::condition_variable FSignal;
    bool FOuvert = false;
};

TEST(GenerationRapport, OnAWorkerTheLoopServesAndThePagesAreThoseOfTheCallingThread)
{
    ApplicationRendu();
    ASSERT_TRUE(PolicesRenduPresentes());
    struct TCas
    {
        const char* Nom;
        std::vector<std::pair<const char*, int>> Sources;
        TPrinterOrientation Orientation;
        bool Renvois;
    } cas[] = {
        {"one resource over many pages", {{"Liste", 400}}, TPrinterOrientation::poPortrait, false},
        {"documents per resource, landscape",
         {{"A", 60}, {"B", 7}, {"C", 130}},
         TPrinterOrientation::poLandscape,
         true},
    };
    for (const auto& k : cas) {
        auto generer = [&](TCibleRapport& ACible, TImprimableTableauEssai& ATableau) {
            TRapport rapport(ACible);
            rapport.Maintenant = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6)); };
            ATableau.Orientation = k.Orientation;
            if (k.Renvois)
                ATableau.Renvois = {QStringLiteral("1. Renvoi"), QStringLiteral("2. Autre renvoi")};
            // The report is given bare pointers, so the sources must live until GenererPages
            // returns; held by unique_ptr, they do not move when the vector grows.
            std::vector<std::unique_ptr<TSourceEssai>> sources;
            for (const auto& [nom, lignes] : k.Sources)
                rapport.AjouterSource(
                    sources.emplace_back(std::make_unique<TSourceEssai>(QString::fromUtf8(nom), lignes)).get());
            rapport.AjouterImprimable(&ATableau);
            rapport.GenererPages();
            EXPECT_FALSE(ConvertisseurUnitesImpPresent()) << k.Nom;
        };
        TCibleSurLeFilAppelant direct;
        TImprimableTableauEssai tableauDirect;
        generer(direct, tableauDirect);

        TCibleRapport cible;
        TImprimableRetenu retenu;
        // -1 tells a call that never ran from one that saw no page.
        int pagesVues = -1;
        bool refusee = false;
        retenu.PendantLaGeneration = [&] {
            // The target's pages are untouched until the generation ends, and a second one waits.
            pagesVues = int(cible.Pages.size());
            // The refusal is caught here because an exception must not escape from a call run by
            // the event loop.
            try {
                cible.Rapport()->GenererPages();
            } catch (const EExceptionImpression&) {
                refusee = true;
            }
        };
        generer(cible, retenu);
        EXPECT_TRUE(retenu.BoucleServie) << k.Nom;
        EXPECT_NE(retenu.Fil, std::this_thread::get_id()) << k.Nom;
        EXPECT_EQ(pagesVues, 0) << k.Nom;
        EXPECT_TRUE(refusee) << k.Nom;
        // More than two pages, so the comparison below cannot pass on a nearly empty report.
        ASSERT_GT(direct.Pages.size(), size_t(2)) << k.Nom;
        EXPECT_EQ(DecrirePages(cible), DecrirePages(direct)) << k.Nom;
    }
}

} // namespace
} // namespace orv
