#pragma once
// What a proxy list knows of its proxies, and of the side that carries a forwarded call: a
// proxy stands for one invokable service (its interface GUID) and either points at the object
// that implements it here or hands each call, serialised, to an invoker. The annex-data manager
// of a list opens the transaction a remote call runs in.

#include "platform/com/Interface.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "tables/file/I_GestionDonneesAnnexes.h"
#include "tables/memory/I_TransactionBase.h"

#include <cstdint>
#include <vector>

namespace orv {

// The side that carries out a forwarded call. Only the operations this system uses are here.
struct IInvocateurService : IInterface
{
    static constexpr TGUID IID = "{CE9E0713-0EB7-4B55-BEE5-1635DC1EADD8}"_guid;
    virtual void Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode, const TByteDynArray& AParametres,
                          int32_t AAutorisationsSpeciales, bool AAsynchronePossible, TByteDynArray& AResultat) = 0;
    // The context given to the formatters of the parameters.
    virtual void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) = 0;

protected:
    ~IInvocateurService() = default;
};

struct IProxyServiceInvocable : IInterface
{
    static constexpr TGUID IID = "{B670E164-117C-42AD-A167-7BED7ED77EDA}"_guid;
    virtual void GetGuidService(TGUID& AGuid) = 0;
    virtual void GetImplementation(Ref<IInterface>& AImplementation) = 0;
    virtual void SetImplementation(IInterface* AImplementation) = 0;
    // The kinds of client the proxy is handed out to, as a 32-bit mask.
    virtual int32_t GetTypesClient() = 0;
    virtual bool GetAsynchronePossible() = 0;
    virtual void GetInvocateur(Ref<IInvocateurService>& AInvocateur) = 0;
    virtual void SetInvocateur(IInvocateurService* AInvocateur) = 0;
    // Runs one method of the service from its serialised parameters.
    virtual void Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte, const TByteDynArray& AParametres,
                          TByteDynArray& AResultat) = 0;

protected:
    ~IProxyServiceInvocable() = default;
};

// A dynamic array, as invokable services carry them.
// A call that failed and still answers (a safecall method's failure code travels in its
// answer): raised by a proxy's Invoquer so that the call's transaction is cancelled, while the
// answer goes back to the caller, who raises the failure on its side.
class EAppelEchoueAvecReponse : public Exception
{
    ORV_CLASSE(EAppelEchoueAvecReponse, Exception)
public:
    explicit EAppelEchoueAvecReponse(const TByteDynArray& AReponse) : Exception(), FReponse(AReponse) {}
    const TByteDynArray& Reponse() const { return FReponse; }

private:
    TByteDynArray FReponse;
};

using TypeTableauProxies = std::vector<Ref<IProxyServiceInvocable>>;

} // namespace orv
