#pragma once
// Work run later on the main thread: a scheduled task runs from a start date and then at a fixed
// period (or once), driven either by a timer of its own or by the scheduled-task service, which
// checks every registered task whenever the message queue is empty.
//
// "Now" comes from a clock that tests replace, so that a schedule is checked without waiting.

#include "application/ServicesApplication.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/Erreur.h"
#include "serialisation/InvocateurMultiple.h"

#include <QString>
#include <cstdint>
#include <memory>

class QTimer;

namespace orv {

ORV_RESOURCESTRING(TachePlanifiee_RS_PasUneTache, u"Tâche n'implémentant pas ITachePlanifiee")
ORV_RESOURCESTRING(TachePlanifiee_RS_ErreurService, u"Erreur de TServiceTachesPlanifiees")

// The clock of the schedules (the machine's local time unless a test puts its own in place).
struct IHorlogeTaches
{
    virtual TDateTime Maintenant() = 0;

protected:
    ~IHorlogeTaches() = default;
};
// The clock from now on (nullptr: the machine's); answers the previous one, nullptr for the
// machine's. Meant for tests.
IHorlogeTaches* DefinirHorlogeTaches(IHorlogeTaches* AHorloge);
TDateTime MaintenantTaches();

struct ITachePlanifiee : IInterface
{
    static constexpr TGUID IID = "{F1DF3CB4-DF40-464E-8101-F9A0A39EEBBA}"_guid;
    virtual void Executer(Ref<IErreur>& AErreur) = 0;
    virtual TDateTime GetDateDebut() = 0;
    virtual void SetDateDebut(TDateTime ADate) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool AActive) = 0;
    virtual bool GetExecuterMaintenant() = 0;
    virtual void SetExecuterMaintenant(bool AValeur) = 0;
    virtual bool GetUneSeuleFois() = 0;
    virtual void SetUneSeuleFois(bool AValeur) = 0;
    virtual TDateTime GetPeriode() = 0;
    virtual void SetPeriode(TDateTime APeriode) = 0;
    virtual void ExecuterTache(Ref<IErreur>& AErreur) = 0;

protected:
    ~ITachePlanifiee() = default;
};

// The error notification of a task run by its own timer.
using TErreurTachePlanifiee = TMethode<void(ITachePlanifiee* ATachePlanifiee, IErreur* AErreur)>;
ORV_NOM_TYPE(TErreurTachePlanifiee, "TErreurTachePlanifiee")

class TCustomTachePlanifiee : public TObjetInterfacable, public ITachePlanifiee
{
    ORV_CLASSE(TCustomTachePlanifiee, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ITachePlanifiee)
public:
    // Below this a period counts as none (a single run).
    static constexpr double PeriodeNulle = 1e-12;
    // A check this close after the due time (about 86 ms) does not run the task yet.
    static constexpr double ToleranceEcheance = 0.000001;

    // AGestionnaire: the source of the error notification (nil: one of the task's own). In
    // service mode the task registers with the scheduled-task service, otherwise it makes a
    // timer of its own.
    TCustomTachePlanifiee(TGestionnaireInvocateursMultiples* AGestionnaire, bool ALibererAZero, bool AModeService);
    ~TCustomTachePlanifiee() override;

    void Executer(Ref<IErreur>& AErreur) override;
    TDateTime GetDateDebut() override { return FDateDebut; }
    void SetDateDebut(TDateTime ADate) override;
    bool GetActive() override { return FActive; }
    void SetActive(bool AActive) override;
    bool GetExecuterMaintenant() override { return FExecuterMaintenant; }
    void SetExecuterMaintenant(bool AValeur) override;
    bool GetUneSeuleFois() override { return FUneSeuleFois; }
    void SetUneSeuleFois(bool AValeur) override;
    TDateTime GetPeriode() override { return FPeriode; }
    void SetPeriode(TDateTime APeriode) override { FPeriode = APeriode; }

    TDateTime GetProchaineExecution() const { return FProchaineExecution; }
    TGestionnaireInvocateursMultiples* GetGestionnaire() const { return FGestionnaire; }

    // The timer's state (timer mode): whether it runs and its interval in milliseconds.
    bool MinuterieActive() const;
    int IntervalleMinuterie() const;
    // What the timer does when it fires: one check, the timer programmed again, and an error
    // handed to the error notification.
    void SurMinuterie();

    // The interval for a delay in milliseconds: the delay plus 5 % of it, the margin at most
    // 60000 ms; never more than a timer holds (a task due later is checked then and waits on).
    static int IntervalleAvecMarge(int64_t ADelaiMs);

protected:
    // An exception of the work: nothing here.
    virtual void TraiterException(const Exception& E);
    void ProgrammerMinuterie();

private:
    bool FPossedeGestionnaire = false;
    TGestionnaireInvocateursMultiples* FGestionnaire = nullptr;
    TDateTime FDateDebut;
    TDateTime FProchaineExecution;
    bool FActive = false;
    bool FExecuterMaintenant = false;
    bool FUneSeuleFois = false;
    TDateTime FPeriode;
    std::unique_ptr<QTimer> FMinuterie;
    bool FModeService = false;
};

// The scheduled-task service: an application service of kind S_Defaut that checks each task of
// the calling thread whenever the message queue is empty.
class TServiceTachesPlanifiees : public TServiceObjets
{
    ORV_CLASSE(TServiceTachesPlanifiees, TServiceObjets)
public:
    using TServiceObjets::TServiceObjets;
    // Only objects that are tasks.
    bool Ajouter(TObject* AObjet) override;
    bool Enlever(TObject* AObjet) override;

protected:
    void ExecuterService(Ref<IErreur>& AErreur) override;
};

class TSingletonTachesPlanifiees : public TSingletonServiceObjets<TSingletonTachesPlanifiees>
{
public:
    static constexpr const char* NomClasse = "TSingletonTachesPlanifiees";
    static void GetService(bool ACreer, Ref<IServiceTramontis>& AService);
    static void Finaliser();
};

} // namespace orv
