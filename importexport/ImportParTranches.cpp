#include "importexport/ImportParTranches.h"

#include "platform/app/HorsFilPrincipal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace orv {

namespace {

constexpr std::chrono::milliseconds KSuitePause{2};

} // namespace

// A leaf that keeps, for the row being read, the value the source gives its column.
class TSourceImportParTranches::TChampEnregistreur : public TChampImport
{
public:
    TChampEnregistreur(const QString& AColonne, TSourceImportParTranches& AProprietaire)
        : TChampImport(AColonne, false), FProprietaire(AProprietaire)
    {}
    void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool) override
    {
        SetFromCellule(TCelluleTexte(AVal), AFormat, false);
    }
    void SetFromCellule(const TCelluleTexte& ACellule, TOptionsFormatImportExport* AFormat, bool) override
    {
        if (TypeLigne* ligne = FProprietaire.FLigneEnregistree) {
            ligne->Valeurs.emplace_back(FNom, ACellule);
            ligne->Format = AFormat;
        }
    }
    QString StrValeur() const override { return QString(); }

private:
    TSourceImportParTranches& FProprietaire;
};

// What the wrapped source reports from the worker, for the calling thread to pass on.
class TSourceImportParTranches::TRelaisProgression : public IProgressionImport
{
public:
    void SetMax(int64_t AMax) override
    {
        Max = AMax;
        MaxDonne = true;
    }
    void SetValeur(int64_t AValeur) override { Valeur = AValeur; }

    std::atomic<int64_t> Max{0};
    std::atomic<bool> MaxDonne{false};
    std::atomic<int64_t> Valeur{-1};
};

TSourceImportParTranches::TSourceImportParTranches(TSourceImport& ASource, const TCorrespondanceImport& ACorresp)
    : FSource(ASource), FRelais(std::make_unique<TRelaisProgression>())
{
    FOptionsFormat = ASource.FOptionsFormat;
    // Only the columns that feed a field matter: the others' values would go nowhere.
    for (int i = 0; i < ACorresp.NbChampsSources(); ++i) {
        const QString colonne = ACorresp.GetChampSource(i);
        if (ACorresp.GetAssocie(i) == nullptr) {
            FEnregistreuse.AssocierChampSource(colonne, nullptr);
            continue;
        }
        FEnregistreurs.push_back(std::make_unique<TChampEnregistreur>(colonne, *this));
        FEnregistreuse.Associer(colonne, FEnregistreurs.back().get());
    }
    FPause = [] {
        // What waits, then, for a moment, what its answers bring back at once: a login's next
        // step is served in the same turn rather than one turn later.
        QAbstractEventDispatcher* repartiteur = QAbstractEventDispatcher::instance();
        if (repartiteur == nullptr || !repartiteur->processEvents(QEventLoop::ExcludeUserInputEvents))
            return;
        QEventLoop suite;
        QTimer::singleShot(KSuitePause, &suite, &QEventLoop::quit);
        suite.exec(QEventLoop::ExcludeUserInputEvents);
    };
}

TSourceImportParTranches::~TSourceImportParTranches()
{
    Arreter();
    FSource.FProgression = FProgressionSource;
}

void TSourceImportParTranches::InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance)
{
    FSource.InitialiserCorrespondance(ACorrespondance);
}

void TSourceImportParTranches::InitialiserSource()
{
    Arreter();
    FTranches.clear();
    FTranche.clear();
    FIndex = 0;
    FCourante = nullptr;
    FFinLecture = false;
    FEchecLecture = nullptr;
    FAvertissement.clear();
    FArret = false;
    FTermine = false;
    FPrepare = false;
    FProgressionFaite = -1;
    FProgressionTransmise = -1;
    FRelais->Valeur = -1;
    FRelais->MaxDonne = false;
    FLignesDuTour = 0;
    FDebutTour = FHorloge();
    FProgressionSource = FSource.FProgression;
    FSource.FProgression = FRelais.get();
    FLecteur = std::thread([this] { Lire(); });
}

void TSourceImportParTranches::Lire()
{
    TypeTranche tranche;
    try {
        FSource.InitialiserSource();
        for (;;) {
            {
                std::lock_guard verrou(FVerrou);
                if (FArret)
                    break;
            }
            if (!FSource.ProchainTupleImport())
                break;
            TypeLigne& ligne = tranche.emplace_back();
            // Where the row stands is read before the row: reading it moves the source on.
            ligne.Numero = FSource.GetNumeroEntreeCourante();
            ligne.Lieu = FSource.LieuEntreeCourante();
            FLigneEnregistree = &ligne;
            bool continuer = true;
            try {
                FSource.ImporterTuple(FEnregistreuse);
            } catch (const EExceptionImportExport&) {
                // The run reports the row and goes on, as it would have.
                ligne.Echec = std::current_exception();
            } catch (...) {
                // The run ends at this row: nothing after it is read.
                ligne.Echec = std::current_exception();
                continuer = false;
            }
            FLigneEnregistree = nullptr;
            ligne.Progression = FRelais->Valeur;
            if (!continuer)
                break;
            if (int(tranche.size()) >= FTailleTranche)
                Livrer(tranche, false);
        }
    } catch (...) {
        FLigneEnregistree = nullptr;
        Livrer(tranche, true, std::current_exception());
        return;
    }
    Livrer(tranche, true);
}

QString TSourceImportParTranches::AvertissementSource() const
{
    std::lock_guard verrou(FVerrou);
    return FAvertissement;
}

void TSourceImportParTranches::Livrer(TypeTranche& ATranche, bool AFin, std::exception_ptr AEchec)
{
    // The source's word on itself, read where its rows were.
    const QString avertissement = AFin ? FSource.AvertissementSource() : QString();
    std::unique_lock verrou(FVerrou);
    // Read ahead no further than the slices allowed, unless the end is asked.
    FSignal.wait(verrou, [this, AFin] { return AFin || FArret || int(FTranches.size()) < FTranchesEnAvance; });
    if (!ATranche.empty())
        FTranches.push_back(std::move(ATranche));
    ATranche = TypeTranche();
    if (AFin) {
        FFinLecture = true;
        FEchecLecture = AEchec;
        FAvertissement = avertissement;
    }
    FSignal.notify_all();
    if (FBoucle != nullptr)
        QMetaObject::invokeMethod(
            &FContexte,
            [this] {
                if (FBoucle != nullptr)
                    FBoucle->quit();
            },
            Qt::QueuedConnection);
}

void TSourceImportParTranches::Arreter()
{
    if (!FLecteur.joinable())
        return;
    {
        std::lock_guard verrou(FVerrou);
        FArret = true;
    }
    FSignal.notify_all();
    FLecteur.join();
}

void TSourceImportParTranches::Pause()
{
    if (FAvantPause)
        FAvantPause();
    TransmettreProgression();
    ++FPauses;
    if (FPause)
        FPause();
    FLignesDuTour = 0;
    FDebutTour = FHorloge();
}

bool TSourceImportParTranches::TourFini()
{
    return FLignesDuTour >= FLignesParTour || FHorloge() - FDebutTour >= FDureeTour;
}

void TSourceImportParTranches::Preparer()
{
    if (!FPreparation)
        FPrepare = true;
    while (!FPrepare) {
        if (TourFini())
            Pause();
        FPrepare = FPreparation([this] { return TourFini(); });
    }
}

void TSourceImportParTranches::AttendreTranche()
{
    {
        std::lock_guard verrou(FVerrou);
        if (!FTranches.empty() || FFinLecture)
            return;
    }
    // The worker is behind: whatever the rows wrote is committed before anyone else runs.
    if (FAvantPause)
        FAvantPause();
    TransmettreProgression();
    if (!SurLeFilDeLApplication()) {
        std::unique_lock verrou(FVerrou);
        FSignal.wait(verrou, [this] { return !FTranches.empty() || FFinLecture; });
        return;
    }
    for (;;) {
        QEventLoop attente;
        {
            std::lock_guard verrou(FVerrou);
            if (!FTranches.empty() || FFinLecture)
                break;
            FBoucle = &attente;
        }
        ++FPauses;
        attente.exec(QEventLoop::ExcludeUserInputEvents);
        std::lock_guard verrou(FVerrou);
        FBoucle = nullptr;
    }
}

void TSourceImportParTranches::TransmettreProgression()
{
    if (FProgression == nullptr)
        return;
    if (FRelais->MaxDonne.exchange(false))
        FProgression->SetMax(FRelais->Max);
    // The worker reads up to FTranchesEnAvance slices ahead, a whole small file before the first
    // row is written: its own progress would show the import done while it has barely begun.
    // Once every row is written, the source's last word counts (its end may follow the last row).
    const int64_t v = FTermine ? FRelais->Valeur.load() : FProgressionFaite;
    if (v >= 0 && v != FProgressionTransmise) {
        FProgressionTransmise = v;
        FProgression->SetValeur(v);
    }
}

bool TSourceImportParTranches::ProchainTupleImport()
{
    if (FTermine)
        return false;
    // The run asks for a row once it is done with the one before.
    if (FCourante != nullptr && FCourante->Progression >= 0)
        FProgressionFaite = FCourante->Progression;
    if (TourFini())
        Pause();
    ++FLignesDuTour;
    if (FIndex >= FTranche.size()) {
        FTranche.clear();
        FIndex = 0;
        AttendreTranche();
        std::lock_guard verrou(FVerrou);
        if (!FTranches.empty()) {
            FTranche = std::move(FTranches.front());
            FTranches.pop_front();
            FSignal.notify_all();
        } else {
            FTermine = true;
            TransmettreProgression();
            FCourante = nullptr;
            // A failure outside the rows (the search itself) ends the run here, as it would have.
            if (FEchecLecture)
                std::rethrow_exception(std::exchange(FEchecLecture, nullptr));
            return false;
        }
    }
    FCourante = &FTranche[FIndex++];
    FNumeroCourant = FCourante->Numero;
    FLieuCourant = FCourante->Lieu;
    // Only a run that has a row prepares for it: one without rows ends as it always did.
    Preparer();
    return true;
}

void TSourceImportParTranches::ImporterTuple(TCorrespondanceImport& ACorresp)
{
    if (FCourante == nullptr)
        throw EExceptionImportExport(ImportExport_RS_ImportApresFin());
    for (const auto& [colonne, valeur] : FCourante->Valeurs)
        ACorresp.NotifierDonneeImport(colonne, FCourante->Format, valeur);
    if (FCourante->Echec)
        std::rethrow_exception(FCourante->Echec);
}

QStringList TSourceImportParTranches::GetEntreeCourante()
{
    QStringList valeurs;
    if (FCourante != nullptr)
        for (const auto& v : FCourante->Valeurs)
            valeurs << v.second.Valeur();
    return valeurs;
}

void TSourceImportParTranches::FinaliserSource()
{
    Arreter();
    FSource.FProgression = FProgressionSource;
    TransmettreProgression();
    FSource.FinaliserSource();
}

int32_t LancerImportParTranches(TImport& AImport, TSourceImport& ASource, TCorrespondanceImport& ACorresp,
                                const TypeHandlerImportExport& AHandler, IProgressionImport* AProgression,
                                const std::function<void(TSourceImportParTranches&)>& ARegler)
{
    struct TFin
    {
        IProgressionImport* P;
        ~TFin()
        {
            if (P != nullptr)
                P->Terminer();
        }
    } fin{AProgression};
    TSourceImportParTranches tranches(ASource, ACorresp);
    tranches.FProgression = AProgression;
    tranches.FAvantPause = [&AImport] { AImport.LivrerEcritures(); };
    tranches.FPreparation = [&AImport](const std::function<bool()>& ATourFini) {
        return AImport.AvancerPreparation(ATourFini);
    };
    if (ARegler)
        ARegler(tranches);
    return AImport.LancerImport(tranches, ACorresp, AHandler);
}

} // namespace orv
