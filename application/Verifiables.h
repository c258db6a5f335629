#pragma once
// The verification service: every object registered on a thread checks itself when the
// service runs on that thread, and their errors are gathered.

#include "application/ServicesApplication.h"
#include "foundation/StockageDonnees.h"
#include "serialisation/OptionsVerification.h"
#include "serialisation/Resultat.h"

namespace orv {

// One interface list per thread; the service made over it is its owner.
class TStockageVerifiablesParThread : public TStockageInterfacesParThread
{
public:
    TStockageVerifiablesParThread() : TStockageInterfacesParThread(nullptr) {}
    void SetProprietaire(TObject* AProprietaire) { FProprietaire = AProprietaire; }
};

class TServiceVerifiables : public TServiceInterfaces
{
    ORV_CLASSE(TServiceVerifiables, TServiceInterfaces)
public:
    using TServiceInterfaces::TServiceInterfaces;

    // The calling thread's objects, in order, each verified without options; their results are
    // gathered under "TServiceVerifiables.Verifier".
    void Invoquer(Ref<IErreur>& AErreur);
    using TServiceTramontis::Invoquer;
    // Only objects that support IVerifiable; False for the others.
    bool Ajouter(IInterface* AInterface) override;
    bool Enlever(IInterface* AInterface) override;

protected:
    void ExecuterService(Ref<IErreur>& AErreur) override { Invoquer(AErreur); }
};

class TSingletonVerifiables : public TSingletonServiceInterfaces<TSingletonVerifiables>
{
public:
    static constexpr const char* NomClasse = "TSingletonVerifiables";

    // Made on first need, registered (default kind, third priority, not activated) and
    // finalised at program end.
    static void GetService(bool ACreer, Ref<IServiceTramontis>& AService);
    static void GetSurErreurService(Ref<IInvocateurMultiple>& AInvocateur);
    static void Finaliser();
};

// Installs the service as the one the databases' verifiers join, and takes it away at the end.
void InitialiserUniteVerifiables();
void FinaliserUniteVerifiables();

} // namespace orv
