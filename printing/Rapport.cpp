/*
 * Lays printables out into pages of recorded drawing commands, hands those pages to a target and
 * can replay them into a PDF. GenererPages prepares the target and the unit converter, then runs
 * Generer, on a worker thread if the target asks for it; Generer takes the sources in turn and
 * GenererSource asks the printables for blocks, which GetBloc places from left to right and row by
 * row. NouvellePage, DebuterPage and TerminerPage open and close pages around those blocks. Pages
 * under construction stay in FEnCours and reach the target once the whole generation has
 * succeeded. Page numbers come last, because they need each document's page total.
 */
#include "printing/Rapport.h"

#include "platform/app/HorsFilPrincipal.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace orv {

// A page belongs to at most one document: it is taken out of all of them before being filed under
// its name, so finishing the same page again under another name moves it. A document that loses
// its last page stays in the list with an empty set.
void TListeDocuments::AjouterPage(int APage, const QString& ANom)
{
    const QString nom = ANom.isEmpty() ? NomDocumentSansNom() : ANom;
    for (TDocument& document : FDocuments)
        document.Pages.erase(APage);
    for (TDocument& document : FDocuments)
        if (document.Nom == nom) {
            document.Pages.insert(APage);
            return;
        }
    FDocuments.push_back(TDocument{nom, {APage}});
}

// Returns null for a page not filed yet. The pointer leads into FDocuments, so a later AjouterPage
// that adds a document may invalidate it.
const TDocument* TListeDocuments::DocumentDePage(int APage) const
{
    for (const TDocument& document : FDocuments)
        if (document.Pages.count(APage) != 0)
            return &document;
    return nullptr;
}

int TListeDocuments::NbPagesTotal() const
{
    int n = 0;
    for (const TDocument& document : FDocuments)
        n += int(document.Pages.size());
    return n;
}

std::unique_ptr<TConvertisseurUnitesImp> TCibleRapport::CreerConvertisseur() const
{
    return std::make_unique<TConvertisseurUnitesImp>(QSize(Resolution, Resolution),
                                                     TConvertisseurUnitesImp::PixelsPerInchScreen());
}

// There are 254 tenths of a millimetre in an inch: a width of 2100 at a resolution of 300 gives
// 2100 * 300 / 254, about 2480 pixels. Papier is held in portrait, and landscape swaps the two
// rounded sides, so both orientations have exactly the same pair of dimensions.
QSize TCibleRapport::TaillePhysiquePage(TPrinterOrientation AOrientation) const
{
    // Tenths of a millimetre to device pixels.
    const QSize portrait(Arrondir(Papier.width() * Resolution / 254.0), Arrondir(Papier.height() * Resolution / 254.0));
    return AOrientation == TPrinterOrientation::poLandscape ? portrait.transposed() : portrait;
}

// Replays the recorded pages into a PDF file and returns false if there is no page, if the painter
// cannot start on the file or if it cannot finish. TaillesPages must run parallel to Pages, since
// the same index reads both.
bool TCibleRapport::EcrirePdf(const QString& AChemin, const QString& ATitre) const
{
    if (Pages.empty())
        return false;
    QPdfWriter writer(AChemin);
    // The writer works at the resolution the pages were recorded in, so their pixel coordinates
    // replay without scaling.
    writer.setResolution(Resolution);
    writer.setTitle(ATitre);
    writer.setCreator(QStringLiteral("ORVENTA"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels back to points, 72 to the inch: 2480 pixels at 300 make 595.2 points. ExactMatch
    // keeps Qt from replacing the size with a nearby standard one.
    auto taillePoints = [this](QSize APixels) {
        return QPageSize(QSizeF(APixels.width() * 72.0 / Resolution, APixels.height() * 72.0 / Resolution),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    // The first page takes its size before the painter begins, because begin opens that page.
    writer.setPageSize(taillePoints(TaillesPages[0]));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (i > 0) {
            // A new size applies from the next page on, so it has to be set before newPage.
            writer.setPageSize(taillePoints(TaillesPages[i]));
            writer.newPage();
        }
        Pages[i]->Rejouer(painter);
    }
    return painter.end();
}

TRapport::TRapport(TCibleRapport& ACible) : FCible(ACible)
{
    FCible.FRapport = this;
}

TRapport::~TRapport()
{
    // Another report built later on the same target has replaced this one in FRapport; its link
    // must not be cut here.
    if (FCible.FRapport == this)
        FCible.FRapport = nullptr;
}

// Printables come out in the order they were added. The report keeps the pointer and uses it
// during generation, so the printable has to live until then.
void TRapport::AjouterImprimable(TImprimable* AImprimable)
{
    AImprimable->SetRapport(this);
    FImprimables.push_back(AImprimable);
}

// Gives access to the lists being worked on: FEnCours during a generation, the target's own
// otherwise. Helpers go through it so that they need not know which state they run in, and the
// target's lists stay untouched while a worker fills the others.
TRapport::TPagesTravail TRapport::Travail()
{
    if (FEnGeneration)
        return {FEnCours.Pages, FEnCours.TaillesPages, FEnCours.OrientationsPages, FEnCours.Documents};
    return {FCible.Pages, FCible.TaillesPages, FCible.OrientationsPages, FCible.Documents};
}

// Needs at least one page, as back() on an empty list is undefined.
Canvas& TRapport::CanvasCourant()
{
    return *Travail().Pages.back();
}

QString TRapport::TexteMention() const
{
    return MentionEditeur + QLatin1Char(' ') + QString::number(Maintenant().date().year());
}

namespace {

// The report whose generation runs on this thread.
thread_local const TRapport* GRapportEnGeneration = nullptr;

// What a generation on a worker tells the gauge, told from the GUI thread in the same order. The
// user's request to stop is asked once the gauge has taken all that was told before, so that a
// generation stops at the same step as it would on the GUI thread.
class TRelaisProgressionImpression : public IProgressionImpression
{
public:
    explicit TRelaisProgressionImpression(IProgressionImpression& AJauge) : FJauge(AJauge) {}
    void Initialiser(int AMax) override
    {
        Poster([AMax](IProgressionImpression& J) { J.Initialiser(AMax); });
    }
    void Avancer(int AVariation) override
    {
        Poster([AVariation](IProgressionImpression& J) { J.Avancer(AVariation); });
    }
    // Waits until the GUI thread has handled what was posted, then returns the answer it read
    // after the last call. The wait ends only if the GUI thread keeps delivering queued calls
    // meanwhile. With nothing pending, the last answer is returned directly.
    bool ArretDemande() const override
    {
        std::unique_lock verrou(FVerrou);
        if (FPostes == FTraites)
            return FJaugeLue ? FArret : LireArret(verrou);
        FSignal.wait(verrou, [this] { return FPostes == FTraites; });
        return FArret;
    }
    void SetTitre(const QString& ATitre) override
    {
        Poster([ATitre](IProgressionImpression& J) { J.SetTitre(ATitre); });
    }
    void SetTexte(const QString& ATexte) override
    {
        Poster([ATexte](IProgressionImpression& J) { J.SetTexte(ATexte); });
    }
    void Afficher(bool AVisible) override
    {
        Poster([AVisible](IProgressionImpression& J) { J.Afficher(AVisible); });
    }
    // On the GUI thread, once the worker has ended: what it told last and the loop has not run.
    void Vider() { QCoreApplication::sendPostedEvents(&FContexte, QEvent::MetaCall); }

private:
    // Nothing told yet: the gauge is asked from the GUI thread.
    bool LireArret(std::unique_lock<std::mutex>& AVerrou) const
    {
        // Counted here while the lock is still held, hence the false given to Poster: counting the
        // call twice would leave FPostes above FTraites for good, and the wait below would never
        // end.
        ++FPostes;
        AVerrou.unlock();
        Poster([](IProgressionImpression&) {}, false);
        AVerrou.lock();
        FSignal.wait(AVerrou, [this] { return FPostes == FTraites; });
        return FArret;
    }
    // Queues a call for the thread FContexte lives on and returns at once. The count goes up
    // before the call is queued, so FTraites cannot overtake FPostes. The arguments are captured
    // by value because the caller's strings may be gone when the call runs.
    template <class F>
    void Poster(F AAppel, bool ACompter = true) const
    {
        if (ACompter) {
            std::lock_guard verrou(FVerrou);
            ++FPostes;
        }
        QMetaObject::invokeMethod(
            &FContexte,
            [this, AAppel] {
                // The gauge is called without the lock, so the worker can go on posting while it
                // works. The lock is taken afterwards just to publish the answer and the count
                // together.
                AAppel(FJauge);
                const bool arret = FJauge.ArretDemande();
                std::lock_guard verrou(FVerrou);
                FArret = arret;
                FJaugeLue = true;
                ++FTraites;
                FSignal.notify_all();
            },
            Qt::QueuedConnection);
    }

    IProgressionImpression& FJauge;
    mutable std::mutex FVerrou;
    mutable std::condition_variable FSignal;
    // Calls posted and calls handled; equal counts mean the gauge has taken everything told so
    // far. Both are guarded by FVerrou.
    mutable uint64_t FPostes = 0;
    mutable uint64_t FTraites = 0;
    mutable bool FArret = false;
    // Becomes true once the gauge has answered a first time; until then FArret holds no real
    // answer.
    mutable bool FJaugeLue = false;
    // Receiver of the queued calls, living on the thread that builds the relay. Destroying it
    // drops the calls still queued, which hold a pointer to the relay; being declared last it is
    // destroyed first, while the other members still exist.
    mutable QObject FContexte;
};

} // namespace

// The answer depends on the calling thread: the one that runs the generation sees the pages made
// so far, while another sees the target's, which GenererPages empties at the start and fills at
// the end.
int TRapport::NbPages() const
{
    return int(GRapportEnGeneration == this ? FEnCours.Pages.size() : FCible.Pages.size());
}

// Runs the work in place, or on a worker when that is asked for and the caller is on the
// application's thread. For the time of the worker, Progression points to a relay, so the work
// reports its progress in the same way in both cases.
void TRapport::ExecuterTravailLong(const std::function<void()>& ATravail, bool AHorsFilPrincipal)
{
    // A call the loop serves meanwhile may not start another over the same pages.
    if (FTravailLong)
        throw EExceptionImpression(QStringLiteral("Une impression est déjà en cours"));
    FTravailLong = true;
    // Resets the flag on return and on exception alike. Being declared before the relay, it is
    // destroyed after it, so the flag still refuses a second job while the last queued gauge calls
    // are delivered.
    struct TFin
    {
        bool& EnCours;
        ~TFin() { EnCours = false; }
    } fin{FTravailLong};
    if (!AHorsFilPrincipal || !SurLeFilDeLApplication()) {
        ATravail();
        return;
    }
    IProgressionImpression* jauge = Progression;
    std::optional<TRelaisProgressionImpression> relais;
    if (jauge != nullptr)
        Progression = &relais.emplace(*jauge);
    // Declared after relais, so it runs while the relay still exists: it puts the real gauge back,
    // then delivers what remains in the queue. Without this, Progression would keep pointing to a
    // destroyed relay.
    struct TJauge
    {
        TRapport& Rapport;
        IProgressionImpression* Jauge;
        std::optional<TRelaisProgressionImpression>& Relais;
        ~TJauge()
        {
            Rapport.Progression = Jauge;
            if (Relais)
                Relais->Vider();
        }
    } remettre{*this, jauge, relais};
    ExecuterHorsFilPrincipal(ATravail);
}

void TRapport::GenererPages()
{
    // Checked before anything else: ViderPages below would otherwise empty the lists that a
    // running generation is filling.
    if (FTravailLong)
        throw EExceptionImpression(QStringLiteral("Une impression est déjà en cours"));
    FCible.ConfigurerCible();
    ViderPages();
    // Made here: the converter asks the screen, which only the GUI thread may.
    std::unique_ptr<TConvertisseurUnitesImp> conversion = FCible.CreerConvertisseur();
    auto generer = [this, &conversion] {
        // The converter lives exactly as long as the generation: a failure cannot leave a stale one.
        const TConvertisseurCourant convertisseur(std::move(conversion));
        // Set inside the work and not before it, because the variable is per thread and NbPages
        // compares it on the thread that really generates.
        GRapportEnGeneration = this;
        try {
            Generer();
        } catch (...) {
            // The thread may outlive the generation, so the mark has to go on failure too.
            GRapportEnGeneration = nullptr;
            throw;
        }
        GRapportEnGeneration = nullptr;
    };
    // From here to the end of the work, Travail leads to FEnCours. The flag changes before the
    // work starts and after it has ended, not during it.
    FEnGeneration = true;
    try {
        ExecuterTravailLong(generer, FCible.GenerationHorsFilPrincipal());
    } catch (...) {
        FEnGeneration = false;
        // A failed or interrupted generation leaves the target with no page at all, not with the
        // first few.
        ViderPages();
        throw;
    }
    FEnGeneration = false;
    // The four lists change hands together after success, so that page sizes, orientations and
    // documents match the pages.
    FCible.Pages = std::move(FEnCours.Pages);
    FCible.TaillesPages = std::move(FEnCours.TaillesPages);
    FCible.OrientationsPages = std::move(FEnCours.OrientationsPages);
    FCible.Documents = std::move(FEnCours.Documents);
    FEnCours = TPagesEnCours();
}

// GenererPages configures the target but does not restore it, whatever the outcome; this call does
// so and drops the pages.
void TRapport::LibererPages()
{
    ViderPages();
    FCible.RestaurerCible();
}

void TRapport::InitProgression(int AMax)
{
    if (Progression != nullptr)
        Progression->Initialiser(AMax);
}

// Asks for a stop before advancing. The exception unwinds the whole generation, and GenererPages
// then empties the pages. Without a gauge, a generation cannot be stopped from here.
void TRapport::Progresser(int AVariation)
{
    if (Progression == nullptr)
        return;
    if (Progression->ArretDemande())
        throw EExceptionImpressionInterruption();
    Progression->Avancer(AVariation);
}

void TRapport::TitreInfoProgression(const QString& ATitre)
{
    if (Progression != nullptr)
        Progression->SetTitre(ATitre);
}

void TRapport::TextInfoProgression(const QString& ATexte)
{
    if (Progression != nullptr)
        Progression->SetTexte(ATexte);
}

void TRapport::AfficherProgression()
{
    if (Progression != nullptr)
        Progression->Afficher(true);
}

void TRapport::MasquerProgression()
{
    if (Progression != nullptr)
        Progression->Afficher(false);
}

// Also clears the block reservation: a generation that failed with a block in hand would otherwise
// make the next GetBloc throw.
void TRapport::ViderPages()
{
    FEnCours = TPagesEnCours();
    FCible.Pages.clear();
    FCible.TaillesPages.clear();
    FCible.OrientationsPages.clear();
    FCible.Documents.Vider();
    FImprimableCourant = nullptr;
    FBlocEstReserve = false;
    FBlocTenu = nullptr;
}

// Resets the layout state, runs the sources, finishes the last page and then writes the page
// numbers. The orientation in Options is saved because NouvellePage overwrites it with each
// printable's, and it is restored on success and on failure.
void TRapport::Generer()
{
    ReservationsNumeros.Vider();
    const TPrinterOrientation sauvegardeOrientation = Options.Orientation;
    FQuelqueChoseImprime = false;
    FDernierBlocUtilise = true;
    FPageVierge = true;
    FImpressionRenvois = false;
    FPageFermee = false;
    FBlocTenu = nullptr;
    try {
        try {
            // With no source, the printables still run once, with a null source.
            if (FSources.empty())
                FQuelqueChoseImprime = GenererSource(nullptr);
            for (TSourceImprimable* source : FSources) {
                try {
                    // The call stands on the left of the || so that it is made even when an
                    // earlier source has already printed something. An EAbortImpressionSource ends
                    // this source alone; the loop goes on with the next.
                    FQuelqueChoseImprime = GenererSource(source) || FQuelqueChoseImprime;
                } catch (const EAbortImpressionSource&) {
                }
            }
        } catch (...) {
            if (FBlocTenu != nullptr)
                ReleaseBloc(FBlocTenu, false);
            throw;
        }
        if (FBlocTenu != nullptr)
            ReleaseBloc(FBlocTenu, false);
        if (!FQuelqueChoseImprime)
            throw EExceptionImpressionAucuneDonnee();
        // NouvellePage finishes a page when the next one opens, so the last page is left to finish
        // here. It is skipped when FPageFermee tells that GenererSource has removed a blank last
        // page: the page before that one is already finished.
        if (!Travail().Pages.empty() && !FPageFermee && (!FPageVierge || FDernierBlocUtilise))
            TerminerPage();
        // Comes after the last TerminerPage, which files the last page under its document; before
        // that the totals would be one short.
        ImprimerNumerosDePage();
        ReservationsNumeros.Vider();
    } catch (...) {
        Options.Orientation = sauvegardeOrientation;
        throw;
    }
    Options.Orientation = sauvegardeOrientation;
}

// Prints the printables for one source and tells whether at least one block was used. Each turn of
// the inner loop asks for a size, reserves a block, changes page if needed, prints, then keeps the
// block or gives its place back.
bool TRapport::GenererSource(TSourceImprimable* ASource)
{
    bool imprime = false;
    for (size_t rang = 0; rang < FImprimables.size(); ++rang) {
        TImprimable* imprimable = FImprimables[rang];
        if (!Travail().Pages.empty() && !FPageFermee)
            TerminerPage();
        FPageFermee = false;
        FImprimableCourant = imprimable;
        imprimable->SetSourceImprimable(ASource);
        imprimable->DebuterImpression();
        // Pairs TerminerImpression with DebuterImpression even when an exception leaves the loop.
        struct TFin
        {
            TImprimable* I;
            ~TFin() { I->TerminerImpression(); }
        } fin{imprimable};

        // NouvellePage does not call DebuterPage for the very first page: the layout has to be
        // calculated first, and that needs the orientation NouvellePage has just set.
        if (Travail().Pages.empty()) {
            NouvellePage(true);
            CalculerMiseEnPage();
            // A new page opens when there is no source, when the source forces a break before its
            // first printable, or when a page already used has another orientation than this
            // printable wants.
            DebuterPage();
        } else if (ASource == nullptr || (ASource->SautPageForcer && rang == 0) ||
                   (!FPageVierge && imprimable->GetOrientationCourante() != Options.Orientation)) {
            if (FBlocTenu != nullptr)
                ReleaseBloc(FBlocTenu, false);
            FDernierBlocUtilise = false;
            FPageVierge = true;
            FImpressionRenvois = false;
            NouvellePage(true);
        }

        while (imprimable->ResteAImprimer()) {
            int options = 0;
            QSize taille = imprimable->CalculerTailleBloc(FPageVierge, FImpressionRenvois, options);
            // The printable wants this element left out: no block is reserved, and moving to the
            // next element keeps the loop from meeting it again.
            if ((options & impBlocSauter) != 0 && !FImpressionRenvois && !imprimable->EstTermine()) {
                FDernierBlocUtilise = false;
                imprimable->ElementSuivant();
                continue;
            }
            const TGouttieres* gouttieres = &imprimable->Options.GouttieresBlocs;
            FBlocTenu = GetBloc(gouttieres, taille, (options & impBlocForceAGauche) != 0);
            // Releases the block before changing page, since DebuterPage reserves one itself and
            // GetBloc throws while another is reserved. The size is then asked again, as it may
            // differ on a blank page.
            auto pageSuivante = [&] {
                if (FBlocTenu != nullptr)
                    ReleaseBloc(FBlocTenu, false);
                NouvellePage(false);
                FPageVierge = true;
                FImpressionRenvois = imprimable->RenvoisAImprimer();
                taille = imprimable->CalculerTailleBloc(true, FImpressionRenvois, options);
                FBlocTenu = GetBloc(gouttieres, taille, (options & impBlocForceAGauche) != 0);
            };
            // The elements are finished and the page is blank, but cross-references remain: the
            // block sized for an element gives its place back, and one sized for the references
            // replaces it.
            if (imprimable->EstTermine() && FPageVierge && imprimable->RenvoisAImprimer()) {
                if (FBlocTenu != nullptr)
                    ReleaseBloc(FBlocTenu, true);
                FImpressionRenvois = true;
                taille = imprimable->CalculerTailleBloc(FPageVierge, true, options);
                FBlocTenu = GetBloc(gouttieres, taille, (options & impBlocForceAGauche) != 0);
            } else if (!FPageVierge && (FBlocTenu == nullptr || (options & impBlocNouvellePage) != 0)) {
                pageSuivante();
            }
            // The size asked for does not fit even on a blank page: the block becomes the whole
            // page area. If that fails as well, there is no room to print in.
            if (FBlocTenu == nullptr)
                FBlocTenu = GetBloc(gouttieres, DecoupageRegulierDeLaPage(1, 1, gouttieres), false);
            if (FBlocTenu == nullptr)
                throw EExceptionImpressionAnnoncee(ImpressionBloc_RS_EspaceInsuffisant());
            // The font has to be set before HauteurMinimaleBloc is called below, since that call
            // receives this block.
            FBlocTenu->GetCanvas().SetNomPolice(imprimable->Options.Police.Nom);
            if (options == impBlocHauteurMinimale && !FPageVierge &&
                imprimable->HauteurMinimaleBloc(*FBlocTenu) > taille.height())
                pageSuivante();
            if (FBlocTenu == nullptr)
                throw EExceptionImpressionAnnoncee(ImpressionBloc_RS_EspaceInsuffisant());

            if (FImpressionRenvois) {
                imprimable->ImprimerRenvois(*FBlocTenu, !imprimable->Options.EstRenvoisParBloc);
                FDernierBlocUtilise = true;
            } else if (imprimable->EstTermine()) {
                FDernierBlocUtilise = true;
            } else {
                // An error of this kind costs just the element: its block counts as unused, and
                // ElementSuivant still runs, so the loop moves on.
                try {
                    FDernierBlocUtilise = imprimable->ImprimerBloc(*FBlocTenu, FPageVierge);
                } catch (const EExceptionImpressionErreur&) {
                    FDernierBlocUtilise = false;
                }
                imprimable->ElementSuivant();
            }
            if (FDernierBlocUtilise) {
                FQuelqueChoseImprime = true;
                imprime = true;
                FPageVierge = false;
                // Must come before ReleaseBloc, which sets FBlocTenu to null.
                if ((options & impBlocNonAdaptatif) == 0)
                    AppliquerBlocAdaptatif(*FBlocTenu);
                ReleaseBloc(FBlocTenu, false);
            } else {
                ReleaseBloc(FBlocTenu, true);
            }
        }
        // The last block was not used and nothing else is on the page: the page is removed, and
        // FPageFermee records that the one before needs no finishing. The two flags after it then
        // describe that earlier page, which has content.
        FPageFermee = !FDernierBlocUtilise && FPageVierge;
        if (FPageFermee) {
            SupprimerDernierePage();
            if (FBlocTenu != nullptr)
                ReleaseBloc(FBlocTenu, false);
            FDernierBlocUtilise = true;
            FPageVierge = false;
        }
    }
    return imprime;
}

void TRapport::SupprimerDernierePage()
{
    if (Travail().Pages.empty())
        return;
    Travail().Pages.pop_back();
    Travail().TaillesPages.pop_back();
    Travail().OrientationsPages.pop_back();
}

// Finishes the previous page, unless APremierePage says the caller has seen to it, then adds a
// page in the current printable's orientation. The previous page has to be finished first, because
// its header and footer use the layout that a change of orientation recalculates.
void TRapport::NouvellePage(bool APremierePage)
{
    if (!Travail().Pages.empty() && !APremierePage)
        TerminerPage();
    bool orientationChangee = false;
    if (FImprimableCourant != nullptr) {
        const TPrinterOrientation orientation = FImprimableCourant->GetOrientationCourante();
        // Compared before the new page is added and FOrientationPage is updated; on the very first
        // page there is nothing to compare with.
        orientationChangee = !Travail().Pages.empty() && orientation != FOrientationPage;
        Options.Orientation = orientation;
        FCible.OrienterCible(orientation);
        FOrientationPage = orientation;
    }
    Travail().Pages.push_back(std::make_unique<TListeAffichage>());
    Travail().TaillesPages.push_back(FCible.TaillePhysiquePage(Options.Orientation));
    Travail().OrientationsPages.push_back(Options.Orientation);
    if (orientationChangee)
        CalculerMiseEnPage();
    if (Travail().Pages.size() > 1)
        DebuterPage();
}

// Starts again from the frame CalculerMiseEnPage prepared and lends the printable a block as large
// as the page for its page heading. That block uses up the free space, hence the second reset of
// the positions afterwards.
void TRapport::DebuterPage()
{
    FOriginePage = FOriginePourNouvellePage;
    FTaillePage = FTaillePourNouvellePage;
    InitialiserPositionsLibres();
    if (FImprimableCourant != nullptr) {
        TBlocImpression* bloc = GetBloc(nullptr, FTaillePage, false);
        if (bloc != nullptr) {
            try {
                FImprimableCourant->ReserverEntetePage(*bloc, FOriginePage, FTaillePage);
            } catch (...) {
                ReleaseBloc(bloc, false);
                throw;
            }
            ReleaseBloc(bloc, false);
        }
        InitialiserPositionsLibres();
    }
}

// Files the page under its document, then draws the header above the text area and the footer
// below it. It uses the frame kept for new pages, not FOriginePage and FTaillePage, which are the
// current page's own.
void TRapport::TerminerPage()
{
    const int numero = int(Travail().Pages.size());
    const QString nomDocument = FImprimableCourant != nullptr ? FImprimableCourant->NouveauDocument() : QString();
    Travail().Documents.AjouterPage(numero, nomDocument);

    Canvas& canvas = CanvasCourant();
    const TEtatCanvas etatSauve = canvas.Etat;
    const QPoint origine = FOriginePourNouvellePage;
    const QSize taille = FTaillePourNouvellePage;
    if (Options.EnTetePagePresente()) {
        canvas.SetNomPolice(Options.PoliceEntete.Nom.isEmpty() ? canvas.Etat.Police.family()
                                                               : Options.PoliceEntete.Nom);
        if (Options.PoliceEntete.TailleSouhaitee > 0)
            canvas.SetHauteurPolice(Options.PoliceEntete.TailleSouhaiteeEnPixels());
        canvas.Etat.CouleurTexte = Qt::black;
        QStringList droite;
        if (Options.AvecDate)
            droite << Maintenant().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        if (Options.AvecPage) {
            int n = numero;
            if (FCible.Options().UnDocumentParRessource) {
                // The page was filed just above, so the size of its document is also its rank: the
                // third page filed in a document shows 3, whatever its number in the report.
                const TDocument* document = Travail().Documents.DocumentDePage(numero);
                n = document != nullptr ? int(document->Pages.size()) : numero;
            }
            droite << ChainesImpression_RS_Page() + QStringLiteral(" %1").arg(n);
        }
        if (Options.AvecBase && !Options.NomBase.isEmpty())
            droite << Options.NomBase;
        const QString gauche = Options.AvecEtablissement ? Options.EnteteGauche : QString();
        FRectEntete = TRectImp{origine.x(), origine.y() - Options.TaillesEnteteEtPied.Haut(),
                               origine.x() + taille.width(), origine.y()};
        TDessinImp::EcrireTextesDroiteEtGaucheAjustes(canvas, FRectEntete, droite.join(QStringLiteral(" - ")), gauche,
                                                      Options.PoliceEntete.TailleMinEnPixels(),
                                                      TAlignment::taLeftJustify);
        canvas.Etat = etatSauve;
        if (Options.DebugTrace)
            TTraceDebug::TraceZone(canvas, FRectEntete, Qt::blue, QStringLiteral("debug entete"));
    }
    // The footer is built upwards from this bottom edge: the mention first, at the right, then the
    // footer lines above it.
    int basPied = origine.y() + taille.height() + FHauteurReelPiedPage;
    canvas.SetNomPolice(Options.PolicePied.Nom);
    canvas.SetHauteurPolice(ConvertisseurUnitesImp().PicasEnPixelsY(std::max(Options.PolicePied.TailleMin, 1)));
    canvas.Etat.CouleurTexte = Qt::black;
    canvas.Etat.Police.setBold(false);
    canvas.Etat.Police.setItalic(false);
    canvas.Etat.Police.setUnderline(false);
    if (Options.AvecCopyright) {
        const QString mention = TexteMention();
        const QSize etendue = canvas.Mesurer(mention);
        canvas.Texte(origine.x() + taille.width() - etendue.width(), basPied - etendue.height(), mention);
        basPied -= etendue.height();
    }
    const int hautMention = basPied;
    if (Options.AvecPied && !Options.Pied.isEmpty()) {
        const int h = Options.PolicePied.TailleSouhaiteeEnPixels();
        canvas.SetHauteurPolice(h);
        const int n = int(Options.Pied.size());
        for (int i = 0; i < n; ++i) {
            // Lines are stacked so that the last one ends at basPied: with h = 20, two lines and
            // basPied = 1000, they take 960 to 980 and 980 to 1000.
            const TRectImp bande{origine.x(), basPied - h * (n - i), origine.x() + taille.width(),
                                 basPied - h * (n - i - 1)};
            TDessinImp::EcrireTexte(canvas, bande, Options.Pied[i], TAlignment::taLeftJustify, TAlignment::taCenter,
                                    true, QStringLiteral("."));
        }
    }
    canvas.Etat = etatSauve;
    if (Options.DebugTrace)
        TTraceDebug::TraceZone(canvas,
                               TRectImp{origine.x(), origine.y() + taille.height() + Options.MargePiedPage.Vertical(),
                                        origine.x() + taille.width(), hautMention},
                               Qt::green);
    // Comes last so that the copies carry the header and footer too.
    if (Options.NbRepetitionsPourMassicotage > 1)
        RepeterPourMassicotage();
}

void TRapport::RepeterPourMassicotage()
{
    // The page was laid out in one cell of the sheet: the sheet gets a copy in each cell, left
    // to right, rows downwards, to be cut apart.
    const QSize grille = FRepartiteur.RepartirBlocs(Options.NbRepetitionsPourMassicotage, Options.Orientation);
    const TMarges& np = FCible.Options().MargesNonImprimable;
    const QSize physique = FCible.TaillePhysiquePage(Options.Orientation);
    const QSize imprimable(physique.width() - np.Gauche() - np.Droite(), physique.height() - np.Haut() - np.Bas());
    // A printable width of 1960 with two columns gives cells of 980: the copies start at 0 and
    // 980. The max guards the division against an empty grid.
    const QSize cellule(imprimable.width() / std::max(grille.width(), 1),
                        imprimable.height() / std::max(grille.height(), 1));
    std::unique_ptr<TListeAffichage>& page = Travail().Pages.back();
    auto feuille = std::make_unique<TListeAffichage>();
    for (int y = 0; y < grille.height(); ++y)
        for (int x = 0; x < grille.width(); ++x)
            feuille->Ajouter(*page, x * cellule.width(), y * cellule.height());
    // The old page is replaced once its copies have been added, as the loops read it through the
    // same pointer.
    page = std::move(feuille);
}

// Writes the rank and total into the places reserved during generation. In a document made of
// pages 3, 4 and 5, page 4 gets rank 2 of 3. The rank advances before the tests below, so a page
// without a reserved place still counts.
void TRapport::ImprimerNumerosDePage()
{
    if (ReservationsNumeros.EstVide())
        return;
    for (const TDocument& document : Travail().Documents.Documents()) {
        int k = 0;
        const int total = int(document.Pages.size());
        for (const int page : document.Pages) {
            ++k;
            const TRectImp rect = ReservationsNumeros.GetRectPageNumero(page);
            // A document of one page gets no number unless the reservations ask for it. The bounds
            // are checked because page numbers start at 1 and index the list as page - 1.
            if ((!ReservationsNumeros.AvecPageDeDocumentUnique && total <= 1) || page < 1 ||
                page > int(Travail().Pages.size()) || rect.EstVide())
                continue;
            Canvas& canvas = *Travail().Pages[size_t(page - 1)];
            const TEtatCanvas sauve = canvas.Etat;
            canvas.SetNomPolice(ReservationsNumeros.Police.Nom);
            canvas.SetHauteurPolice(ReservationsNumeros.Police.TailleSouhaiteeEnPixels());
            canvas.Etat.Police.setBold(ReservationsNumeros.Gras);
            canvas.Etat.CouleurTexte = Qt::black;
            TDessinImp::EcrireTexteAjuste(canvas, rect, ReservationsNumeros.Texte(k, total), 1,
                                          ReservationsNumeros.Alignement, TAlignment::taCenter, false,
                                          QStringLiteral("."));
            canvas.Etat = sauve;
            if (Options.DebugTrace)
                TTraceDebug::TraceZone(canvas, rect, Qt::green, QStringLiteral("debug no page"));
        }
    }
}

void TRapport::InitialiserPositionsLibres()
{
    FPosBlocLibre = FOriginePage;
    FPosLigneLibreY = FOriginePage.y();
    // -1 means that there is no earlier position to return to; ReleaseBloc tests it.
    FAnciennePosLigneLibreY = -1;
}

// Places a block to the right of the last one, or at the start of a new row if it does not fit or
// must go left. With 1000 pixels of width, gutters of 10 and blocks of 400 by 100, the first two
// start at 0 and 410; the third would end at 1220, so it goes to 0, 110. Returns null if the new
// row has no room either. FBloc is the one block object, so the pointer holds until the next call.
TBlocImpression* TRapport::GetBloc(const TGouttieres* AGouttieres, QSize ATailleBloc, bool AForceAGauche)
{
    if (FBlocEstReserve)
        throw EExceptionImpression(QStringLiteral("Bloc verrouillé demandé pour impression"));
    // Kept so that ReleaseBloc can give the place back if the block stays blank.
    FAnciennePosBlocLibre = FPosBlocLibre;
    FAnciennePosLigneLibreY = FPosLigneLibreY;
    const int gH = AGouttieres != nullptr ? AGouttieres->Horizontal() : 0;
    const int gV = AGouttieres != nullptr ? AGouttieres->Vertical() : 0;
    const int droiteLibre = FOriginePage.x() + FTaillePage.width();
    const int basLibre = FOriginePage.y() + FTaillePage.height();
    // A gutter separates two blocks; none is added at the left or top edge of the page.
    int gauche = FPosBlocLibre.x() + (FPosBlocLibre.x() > FOriginePage.x() ? gH : 0);
    int haut = FPosBlocLibre.y() + (FPosBlocLibre.y() > FOriginePage.y() ? gV : 0);
    if (AForceAGauche || gauche + ATailleBloc.width() > droiteLibre || haut + ATailleBloc.height() > basLibre) {
        gauche = FOriginePage.x();
        haut = FPosLigneLibreY + (FPosLigneLibreY > FOriginePage.y() ? gV : 0);
        if (gauche + ATailleBloc.width() > droiteLibre || haut + ATailleBloc.height() > basLibre) {
            FAnciennePosLigneLibreY = -1;
            return nullptr;
        }
        // The row's top is stored without its gutter, which the next block on the row adds again,
        // so both get the same top.
        FPosBlocLibre = QPoint(gauche + ATailleBloc.width(), FPosLigneLibreY);
        FPosLigneLibreY = haut + ATailleBloc.height();
    } else {
        FPosBlocLibre.setX(gauche + ATailleBloc.width());
        // A row is as high as its tallest block.
        FPosLigneLibreY = std::max(FPosLigneLibreY, haut + ATailleBloc.height());
    }
    FBloc.Reset(&CanvasCourant(), TRectImp{gauche, haut, gauche + ATailleBloc.width(), haut + ATailleBloc.height()});
    FBlocEstReserve = true;
    return &FBloc;
}

// Frees the reservation and sets the caller's pointer to null. A block left blank gives its place
// back once; otherwise the position is kept and the saved one is dropped.
void TRapport::ReleaseBloc(TBlocImpression*& ABloc, bool AEstResteVierge)
{
    FBlocEstReserve = false;
    if (AEstResteVierge && FAnciennePosLigneLibreY >= 0) {
        FPosBlocLibre = FAnciennePosBlocLibre;
        FPosLigneLibreY = FAnciennePosLigneLibreY;
    } else {
        FAnciennePosLigneLibreY = -1;
    }
    ABloc = nullptr;
}

// Replaces the row's bottom, which GetBloc set from the size asked for, with the position the
// block reports: a block reserved 300 high that reports 120 lets the next row start from 120.
void TRapport::AppliquerBlocAdaptatif(const TBlocImpression& ABloc)
{
    FPosLigneLibreY = ABloc.PremierPixelYLibre();
}

// Full width, and the height left below the current row; the gutter a new row would add is not
// deducted.
QSize TRapport::TailleLibrePage() const
{
    return QSize(FTaillePage.width(), FOriginePage.y() + FTaillePage.height() - FPosLigneLibreY);
}

// Takes the gutters between blocks off before sharing out the rest: three blocks across 1000
// pixels with gutters of 10 give (1000 - 20) / 3 = 326, the remainder being dropped.
QSize TRapport::DecoupageRegulier(int ANbBlocsX, int ANbBlocsY, const TGouttieres* AGouttieres, QSize ATaille)
{
    const int gH = AGouttieres != nullptr ? AGouttieres->Horizontal() : 0;
    const int gV = AGouttieres != nullptr ? AGouttieres->Vertical() : 0;
    return QSize((ATaille.width() - gH * (ANbBlocsX - 1)) / std::max(ANbBlocsX, 1),
                 (ATaille.height() - gV * (ANbBlocsY - 1)) / std::max(ANbBlocsY, 1));
}

QSize TRapport::DecoupageRegulierDeLaPage(int ANbBlocsX, int ANbBlocsY, const TGouttieres* AGouttieres) const
{
    return DecoupageRegulier(ANbBlocsX, ANbBlocsY, AGouttieres, FTaillePage);
}

// Calculates the area left to blocks on a page, in pixels from the corner of the printable area,
// and keeps it for the pages to come. It needs a current unit converter and the orientation
// already set in Options.
void TRapport::CalculerMiseEnPage()
{
    const TConvertisseurUnitesImp& c = ConvertisseurUnitesImp();
    // The header and footer heights follow from their fonts and overwrite those in Options;
    // TerminerPage reads the header's again to place its rectangle.
    Options.TaillesEnteteEtPied.SetEnPixels(
        1, Options.EnTetePagePresente() ? Options.PoliceEntete.TailleSouhaiteeEnPixels() : 0);
    Options.TaillesEnteteEtPied.SetEnPixels(3, Options.PolicePied.TailleSouhaiteeEnPixels());
    const int entete = Options.TaillesEnteteEtPied.Haut();

    const QSize physique = FCible.TaillePhysiquePage(Options.Orientation);
    const TMarges& np = FCible.Options().MargesNonImprimable;
    const QSize imprimable(physique.width() - np.Gauche() - np.Droite(), physique.height() - np.Haut() - np.Bas());
    FTaillePapier = QSize(int(std::floor(c.PixelsEnMillimetresX(physique.width()))),
                          int(std::floor(c.PixelsEnMillimetresY(physique.height()))));

    const QSize grille = FRepartiteur.RepartirBlocs(Options.NbRepetitionsPourMassicotage, Options.Orientation);
    const int nx = std::max(grille.width(), 1);
    const int ny = std::max(grille.height(), 1);
    // With several copies on a sheet, each cell takes its share of the margins. For a sheet 2000
    // wide, two columns, margins of 100 and a non-printable border of 20, mg and md are 50, ox is
    // 30 and the width is 1000 - 50 - (20 + 30) = 900.
    const int mg = Options.MargesPage.Gauche() / nx;
    const int md = Options.MargesPage.Droite() / nx;
    const int mh = Options.MargesPage.Haut() / ny;
    const int mb = Options.MargesPage.Bas() / ny;
    // The larger of the margin and the non-printable border wins; they do not add up.
    int largeur = physique.width() / nx - std::max(md, np.Droite());
    int hauteur = physique.height() / ny - std::max(mb, np.Bas());
    const int ox = std::max(mg - np.Gauche(), 0);
    int oy = std::max(mh - np.Haut(), 0);
    largeur -= np.Gauche() + ox;
    hauteur -= np.Haut() + oy;
    largeur = std::min(largeur, imprimable.width());
    hauteur = std::min(hauteur, imprimable.height());

    // The maker's mention is measured in the footer's smallest font.
    TListeAffichage mesure;
    mesure.SetNomPolice(Options.PolicePied.Nom);
    mesure.SetHauteurPolice(c.PicasEnPixelsY(std::max(Options.PolicePied.TailleMin, 1)));
    const int hauteurMention = Options.AvecCopyright ? mesure.HauteurTexte(TexteMention()) : 0;
    const int piedSouhaite = Options.PolicePied.TailleSouhaiteeEnPixels();
    // The footer takes at least one line of its font. With lines of 20, two of them, a margin of
    // 12 and a mention of 14, it takes max(20, 12 + 40 + 14) = 66.
    FHauteurReelPiedPage =
        std::max(piedSouhaite, Options.MargePiedPage.Vertical() +
                                   (Options.AvecPied ? piedSouhaite * int(Options.Pied.size()) : 0) + hauteurMention);
    // The header pushes the origin down, and the height loses both header and footer, so blocks
    // cannot run into either.
    oy += entete;
    hauteur -= entete + FHauteurReelPiedPage;

    FOriginePage = QPoint(ox, oy);
    FTaillePage = QSize(largeur, hauteur);
    FOriginePourNouvellePage = FOriginePage;
    FTaillePourNouvellePage = FTaillePage;
    InitialiserPositionsLibres();
}

} // namespace orv
