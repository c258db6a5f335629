/*
 * Runs work on the main thread once its due date has passed, checked by the task's own QTimer or
 * by the service's pass over the registered tasks. Both ways go through Executer, which compares
 * the due date with the replaceable clock, calls ExecuterTache, then moves the date on or
 * deactivates the task. The timer way programs itself again and notifies an error; the service way
 * gathers its tasks' errors into one.
 */
#include "application/TachePlanifiee.h"

#include "foundation/StockageDonnees.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

IHorlogeTaches* GHorloge = nullptr;

bool PeriodeEstNulle(double APeriode)
{
    return std::fabs(APeriode) < TCustomTachePlanifiee::PeriodeNulle;
}

// The first date start + k × period after now.
double PremiereEcheanceApres(double ADebut, double APeriode, double AMaintenant)
{
    // Strictly after now, even when now falls on a date of the series: start 10, period 2 and now
    // 14 give floor(2) + 1 = 3, hence 16. The period must not be zero.
    return ADebut + APeriode * (std::floor((AMaintenant - ADebut) / APeriode) + 1);
}

// The task an object is, without counting a reference on it: a task registers itself while it
// is being built, when a count taken and given back would free it.
ITachePlanifiee* CommeTache(TObject* AObjet)
{
    return dynamic_cast<ITachePlanifiee*>(AObjet);
}

} // namespace

IHorlogeTaches* DefinirHorlogeTaches(IHorlogeTaches* AHorloge)
{
    return std::exchange(GHorloge, AHorloge);
}

TDateTime MaintenantTaches()
{
    return GHorloge ? GHorloge->Maintenant() : Now();
}

TCustomTachePlanifiee::TCustomTachePlanifiee(TGestionnaireInvocateursMultiples* AGestionnaire, bool ALibererAZero,
                                             bool AModeService)
    : TObjetInterfacable(ALibererAZero), FGestionnaire(AGestionnaire), FModeService(AModeService)
{
    if (!FGestionnaire) {
        FGestionnaire = Creer<TGestionnaireInvocateursMultiples>();
        FPossedeGestionnaire = true;
    }
    // The task is still inactive when it registers, so Executer returns at once if a pass reaches
    // it before SetActive.
    if (FModeService) {
        TSingletonTachesPlanifiees::Ajouter(this);
    } else {
        FMinuterie = std::make_unique<QTimer>();
        QObject::connect(FMinuterie.get(), &QTimer::timeout, [this] { SurMinuterie(); });
    }
}

TCustomTachePlanifiee::~TCustomTachePlanifiee()
{
    if (FModeService)
        TSingletonTachesPlanifiees::Enlever(this);
    // The timer goes before the manager because its handler uses FGestionnaire.
    FMinuterie.reset();
    if (FPossedeGestionnaire)
        TObject::Free(std::exchange(FGestionnaire, nullptr));
}

void TCustomTachePlanifiee::Executer(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!FActive)
        return;
    const double maintenant = MaintenantTaches();
    FProchaineExecution = std::max(FProchaineExecution, FDateDebut);
    // A check 50 ms after the due date is about 5.8e-7 day late, within the tolerance, and leaves
    // the work to a later check.
    if (maintenant - FProchaineExecution <= ToleranceEcheance)
        return;
    try {
        // An Exception from the work ends here, so the schedule below still moves on and a single
        // run is not repeated.
        ExecuterTache(AErreur);
    } catch (const Exception& E) {
        TraiterException(E);
    }
    // Missed dates are not caught up: due 10, period 1 and now 12.5 run the work once and give 13.
    // The clock was read before the work, so its duration does not shift the series.
    if (PeriodeEstNulle(FPeriode))
        SetActive(false);
    else
        FProchaineExecution = TDateTime(PremiereEcheanceApres(FProchaineExecution, FPeriode, maintenant));
}

void TCustomTachePlanifiee::SetDateDebut(TDateTime ADate)
{
    FDateDebut = ADate;
    // The timer is left as it was: when the task is already active, the caller programs it
    // afterwards, as SetExecuterMaintenant does.
    FProchaineExecution = ADate;
}

void TCustomTachePlanifiee::SetActive(bool AActive)
{
    FActive = AActive;
    if (AActive)
        ProgrammerMinuterie();
    else if (FMinuterie)
        FMinuterie->stop();
}

void TCustomTachePlanifiee::SetExecuterMaintenant(bool AValeur)
{
    FExecuterMaintenant = AValeur;
    if (!AValeur)
        return;
    SetActive(true);
    // This clears the period, so the timer takes its one-second delay and Executer deactivates the
    // task after the run.
    SetUneSeuleFois(true);
    SetDateDebut(MaintenantTaches());
    // The timer was asked for before the start date existed, and was left off for want of it.
    ProgrammerMinuterie();
}

void TCustomTachePlanifiee::SetUneSeuleFois(bool AValeur)
{
    FUneSeuleFois = AValeur;
    if (!AValeur)
        return;
    FPeriode = TDateTime(0);
    SetActive(true);
}

void TCustomTachePlanifiee::TraiterException(const Exception&) {}

int TCustomTachePlanifiee::IntervalleAvecMarge(int64_t ADelaiMs)
{
    // The division drops the remainder: 250 ms gives 2, a margin of 10 ms and 260 in all. At
    // 12000, a delay of 20 minutes, five times the quotient is exactly 60000, so the cap causes no
    // jump.
    const int64_t quotient = ADelaiMs / 100;
    const int64_t marge = quotient > 12000 ? 60000 : quotient * 5;
    return int(std::clamp<int64_t>(ADelaiMs + marge, 0, std::numeric_limits<int>::max()));
}

void TCustomTachePlanifiee::ProgrammerMinuterie()
{
    if (FModeService || !FMinuterie || !FActive || !(FDateDebut > 0))
        return;
    // A task without a period keeps this delay, so its timer checks about every second (1000 + 50
    // ms) until the start date has passed.
    double delai = 1.0 / 86400; // one second
    if (!PeriodeEstNulle(FPeriode) && FProchaineExecution != 0) {
        const double maintenant = MaintenantTaches();
        const double echeance =
            FDateDebut > maintenant ? double(FDateDebut) : PremiereEcheanceApres(FDateDebut, FPeriode, maintenant);
        delai = echeance - maintenant;
        if (delai == 0)
            delai = 1.0 / 86400;
    }
    // The delay in days can be very large for a far start date: bound it before converting.
    const double delaiMs = std::clamp(std::round(delai * MSecsPerDay), 0.0, double(std::numeric_limits<int>::max()));
    FMinuterie->stop();
    FMinuterie->setInterval(IntervalleAvecMarge(int64_t(delaiMs)));
    FMinuterie->start();
}

bool TCustomTachePlanifiee::MinuterieActive() const
{
    return FMinuterie && FMinuterie->isActive();
}

int TCustomTachePlanifiee::IntervalleMinuterie() const
{
    return FMinuterie ? FMinuterie->interval() : 0;
}

void TCustomTachePlanifiee::SurMinuterie()
{
    // Kept alive across the work: a task freed by its own notification is freed after it.
    Ref<ITachePlanifiee> garde(this);
    Ref<IErreur> erreur;
    Executer(erreur);
    // Programmed before the notification, so a handler that deactivates the task stops this timer
    // too.
    ProgrammerMinuterie();
    if (erreur) {
        if (Ref<IInvocateurMultiple> notification = FGestionnaire->GetInvocateur(TypeInfo<TErreurTachePlanifiee>()))
            notification->GetInvocation<TErreurTachePlanifiee>()(this, erreur.get());
    }
}

bool TServiceTachesPlanifiees::Ajouter(TObject* AObjet)
{
    return CommeTache(AObjet) && TServiceObjets::Ajouter(AObjet);
}

bool TServiceTachesPlanifiees::Enlever(TObject* AObjet)
{
    return CommeTache(AObjet) && TServiceObjets::Enlever(AObjet);
}

void TServiceTachesPlanifiees::ExecuterService(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TObjectList& liste = Liste();
    // A task may add or remove tasks while it runs: walk a copy.
    std::vector<TObject*> objets;
    for (int i = 0; i < liste.Count(); ++i)
        objets.push_back(liste.Items(i));
    for (TObject* objet : objets) {
        // A fresh error for each task, so that one task's error is not added again for the next.
        Ref<IErreur> erreur;
        if (ITachePlanifiee* tache = CommeTache(objet))
            tache->Executer(erreur);
        else
            erreur = CreerRef<TErreur>(TachePlanifiee_RS_PasUneTache());
        if (erreur)
            erreur->AjouterDansErreur(AErreur, TachePlanifiee_RS_ErreurService());
    }
}

namespace {
TServiceTachesPlanifiees* GServiceTaches = nullptr;
// Held here because the service does not own it; it must outlive the service, which keeps a
// pointer to it.
std::unique_ptr<TStockageObjetsParThread> GStockageTaches;
} // namespace

void TSingletonTachesPlanifiees::GetService(bool ACreer, Ref<IServiceTramontis>& AService)
{
    if (!GServiceTaches && ACreer) {
        GStockageTaches = std::make_unique<TStockageObjetsParThread>(nullptr, false);
        GServiceTaches =
            Creer<TServiceTachesPlanifiees>(QStringLiteral("TSingletonTachesPlanifiees"), GStockageTaches.get());
        TServicesApplication::Ajouter(GServiceTaches, TServicesApplication::S_Defaut, TServicesApplication::PS_2, true);
        TClasseFinalisable::InscrireFinalisation<TSingletonTachesPlanifiees>();
    }
    AService = GServiceTaches;
}

void TSingletonTachesPlanifiees::Finaliser()
{
    if (GServiceTaches) {
        // Out of the registry before it is freed, so that no later pass invokes it.
        TServicesApplication::Enlever(GServiceTaches);
        TObject::Free(std::exchange(GServiceTaches, nullptr));
    }
    GStockageTaches.reset();
}

} // namespace orv
