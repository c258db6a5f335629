#pragma once
// The notification command "NO": one call of a service method (service GUID, method index,
// request bytes) carried to the clients with the other commands of the base and replayed there
// on the client's own implementation of the service. It is meant for the clients only, so it
// never reaches the command sections of a file.
//
// After the item's name: the service GUID (16 bytes), the method index (32 bits), the request
// length n (32 bits), then the n request bytes when n is greater than 0.

#include "platform/rtl/DynArray.h"
#include "tables/file/CommandeModification.h"

namespace orv {

class TCustomNetDonnee;

// What a notification is replayed through: the multi-invoker manager's invocation of a service
// method by its proxy. The manager raises "Service non recensé %s" for a service without proxy.
struct IInvocationViaProxy : IInterface
{
    static constexpr TGUID IID = "{3E0C53A4-6E3B-4B5C-9F0E-1C7A2D9B8E41}"_guid;
    virtual void InvoquerViaProxy(const TGUID& AService, int32_t AIndexMethode, int32_t AOption,
                                  const TByteDynArray& ARequete, const TByteDynArray& ADonneesAnnexes,
                                  TByteDynArray& AReponse) = 0;

protected:
    ~IInvocationViaProxy() = default;
};

class TCommandeNotification : public TCommandeModification
{
    ORV_CLASSE(TCommandeNotification, TCommandeModification)
public:
    // The request is shared, not copied.
    TCommandeNotification(TCustomNetDonnee* ADonnee, const TGUID& AService, int32_t AIndexMethode,
                          const TByteDynArray& ARequete);
    explicit TCommandeNotification(bool AAutoLiberation);

    const TGUID& GetService() const { return FService; }
    int32_t GetIndexMethode() const { return FIndexMethode; }
    const TByteDynArray& GetRequete() const { return FRequete; }

    void EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // A request length that is negative or larger than what is left of the stream raises before
    // anything is allocated.
    void LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // The answer is dropped: a notification has no return path. An exception of the call goes on.
    void ExecuterNotification(IInvocationViaProxy* AGestionnaire);

    // "NO".
    static Ref<IMetaInfo> GetMetaInfoAlias();

private:
    TGUID FService{};
    int32_t FIndexMethode = 0;
    TByteDynArray FRequete;
};

void InitialiserUniteCommandeNotification();

} // namespace orv
