#pragma once
// Long reading off the GUI thread. The GUI thread also serves the client/server protocol and the
// remote administration: a directory search or an import of 100,000 rows held on it would leave
// every login waiting. So the rows are read on a worker, which hands them over in slices, and the
// GUI thread, between two slices or after a few milliseconds of rows, commits what the rows
// wrote and lets its loop serve the others; the user base's changes stay on the GUI thread.

#include "importexport/ImportExport.h"
#include "importexport/StreamReader.h"
#include "platform/app/HorsFilPrincipal.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QEventLoop;

namespace orv {

// An import source read on a worker: between InitialiserSource and FinaliserSource, the wrapped
// source belongs to the worker, which reads each row into the values it gives the run's
// correspondence; the run replays them on the calling thread, in the same order and with the
// same failures, so that the fields, the checks and the writes run where they always did.
class TSourceImportParTranches : public TSourceImport
{
public:
    using THorloge = std::function<std::chrono::steady_clock::time_point()>;

    // ACorresp: the run's; the worker reads the values of the source columns it links to fields.
    TSourceImportParTranches(TSourceImport& ASource, const TCorrespondanceImport& ACorresp);
    // Stops the worker and waits for it.
    ~TSourceImportParTranches() override;
    TSourceImportParTranches(const TSourceImportParTranches&) = delete;
    TSourceImportParTranches& operator=(const TSourceImportParTranches&) = delete;

    // Rows of a slice, and slices read ahead at most (the worker waits beyond).
    int FTailleTranche = 256;
    int FTranchesEnAvance = 16;
    // The calling thread's turn: after this many rows or this long, whichever comes first, it
    // commits (FAvantPause) and lets its loop run.
    int FLignesParTour = 500;
    std::chrono::milliseconds FDureeTour{20};
    THorloge FHorloge = [] { return std::chrono::steady_clock::now(); };
    // Before the loop runs: the import commits what its rows wrote, so that nothing the loop's
    // handlers do lands inside the import's open batch.
    std::function<void()> FAvantPause;
    // Work the run does before its first row, a piece per turn (TImport::AvancerPreparation):
    // the rows wait until it answers true.
    std::function<bool(const std::function<bool()>& ATourFini)> FPreparation;
    // How the loop runs between two turns; by default the events waiting, the user's input
    // apart.
    std::function<void()> FPause;
    // How many times the calling thread let its loop run.
    int NombrePauses() const { return FPauses; }

    void InitialiserSource() override;
    bool ProchainTupleImport() override;
    void ImporterTuple(TCorrespondanceImport& ACorresp) override;
    void FinaliserSource() override;
    void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance) override;
    TOptionsFormatImportExport* GetOptionsFormat() const override { return FSource.GetOptionsFormat(); }
    QString GetChampSource(int AIndex) const override { return FSource.GetChampSource(AIndex); }
    int GetNbChampsSources() const override { return FSource.GetNbChampsSources(); }
    // The values the current row gave, in the order it gave them.
    QStringList GetEntreeCourante() override;
    int32_t GetNumeroEntreeCourante() const override { return FNumeroCourant; }
    QString LieuEntreeCourante() const override { return FLieuCourant; }
    // The wrapped source's, as the worker left it after its last row.
    QString AvertissementSource() const override;

private:
    struct TypeLigne
    {
        // A text's cells stay unmade until the calling thread's fields take them.
        std::vector<std::pair<QString, TCelluleTexte>> Valeurs;
        TOptionsFormatImportExport* Format = nullptr;
        std::exception_ptr Echec;
        int32_t Numero = 0;
        QString Lieu;
        // What the source reported of its progress once it had read the row; -1: nothing yet.
        int64_t Progression = -1;
    };
    using TypeTranche = std::vector<TypeLigne>;
    class TChampEnregistreur;
    class TRelaisProgression;

    void Lire();
    void Livrer(TypeTranche& ATranche, bool AFin, std::exception_ptr AEchec = nullptr);
    void Arreter();
    void Pause();
    bool TourFini();
    // Before the first row: the run's preparation, the loop running between its pieces.
    void Preparer();
    // The calling thread waits for the next slice, its loop running when it may.
    void AttendreTranche();
    // Passes on the progress of the rows written here, not of the rows the worker read ahead.
    void TransmettreProgression();

    TSourceImport& FSource;
    IProgressionImport* FProgressionSource = nullptr;
    std::unique_ptr<TRelaisProgression> FRelais;
    TCorrespondanceImport FEnregistreuse{false};
    std::vector<std::unique_ptr<TChampEnregistreur>> FEnregistreurs;
    TypeLigne* FLigneEnregistree = nullptr;

    mutable std::mutex FVerrou;
    std::condition_variable FSignal;
    std::deque<TypeTranche> FTranches;
    bool FFinLecture = false;
    std::exception_ptr FEchecLecture;
    QString FAvertissement;
    bool FArret = false;
    QEventLoop* FBoucle = nullptr;
    QObject FContexte;
    std::thread FLecteur;

    // The calling thread's.
    TypeTranche FTranche;
    size_t FIndex = 0;
    TypeLigne* FCourante = nullptr;
    int32_t FNumeroCourant = 0;
    QString FLieuCourant;
    bool FTermine = false;
    bool FPrepare = false;
    // The source's progress at the last row written here, and the value last passed on.
    int64_t FProgressionFaite = -1;
    int64_t FProgressionTransmise = -1;
    int FLignesDuTour = 0;
    std::chrono::steady_clock::time_point FDebutTour;
    int FPauses = 0;
};

// The run of AImport over ASource read on a worker, its progress given to AProgression, which is
// told the end (Terminer) before the run returns or raises: the report comes after.
// ARegler: adjusts the reading before the run (tests: the clock, the pause).
int32_t LancerImportParTranches(TImport& AImport, TSourceImport& ASource, TCorrespondanceImport& ACorresp,
                                const TypeHandlerImportExport& AHandler, IProgressionImport* AProgression,
                                const std::function<void(TSourceImportParTranches&)>& ARegler = {});

} // namespace orv
