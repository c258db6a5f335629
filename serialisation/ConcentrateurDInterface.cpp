/*
 * Matches a service description to an interface of this program, then hands out a generated
 * implementation of it whose calls arrive here as a method number and a call frame. Initialiser
 * comes first: it picks the native interface, makes its transmitter with this object as receiver
 * and keeps the description. A call then goes from the transmitter to TraiterAppel and on to the
 * virtual TraiterAppelIInterface, where a descendant can take over. InvoquerSur sends such a frame
 * to another implementation, found through the same FInterface.
 */
#include "serialisation/ConcentrateurDInterface.h"

#include "platform/text/Collation.h"
#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisationAuto.h"

namespace orv {

namespace {

bool MemesParametres(const TInfoParametreServiceInvocable& AGauche, const TInfoParametreServiceInvocable& ADroite)
{
    if (AGauche.FOffset != ADroite.FOffset || !(AGauche.FModes == ADroite.FModes) ||
        bool(AGauche.FSerialisateur) != bool(ADroite.FSerialisateur))
        return false;
    // The test above has settled that both sides have a serialiser or neither has, so looking at
    // AGauche's is enough before asking for the sizes.
    return !AGauche.FSerialisateur || AGauche.TailleMemoireEx() == ADroite.TailleMemoireEx();
}

bool MemesMethodes(const TInfoMethodeServiceInvocable& AGauche, const TInfoMethodeServiceInvocable& ADroite)
{
    // Names compare without regard to case, and the parameter counts must be equal before the loop
    // below can use one index on both sides.
    if (CompareStringLocale(AGauche.FNom, ADroite.FNom, NORM_IGNORECASE) != 0 ||
        AGauche.FTaillePile != ADroite.FTaillePile || AGauche.FResultatDansEax != ADroite.FResultatDansEax ||
        AGauche.FOffsetInterface != ADroite.FOffsetInterface ||
        AGauche.GetNombreParametres() != ADroite.GetNombreParametres())
        return false;
    for (int32_t i = 0; i < AGauche.GetNombreParametres(); ++i)
        if (!MemesParametres(*AGauche.GetIEmeInfoParametre(i), *ADroite.GetIEmeInfoParametre(i)))
            return false;
    return true;
}

} // namespace

bool DescriptionsCompatibles(IInfoServiceInvocable* AGauche, IInfoServiceInvocable* ADroite)
{
    if (!(AGauche->GetGuidService() == ADroite->GetGuidService()) ||
        AGauche->GetNombreMethodes() != ADroite->GetNombreMethodes())
        return false;
    // Methods are matched by position: the same methods listed in another order make the
    // descriptions differ, since a call carries only its number.
    for (int32_t i = 0; i < AGauche->GetNombreMethodes(); ++i)
        if (!MemesMethodes(*AGauche->GetInfoMethodeDIndice(i), *ADroite->GetInfoMethodeDIndice(i)))
            return false;
    return true;
}

TConcentrateurDInterface::~TConcentrateurDInterface()
{
    FTransmetteur.reset();
    FTransmetteursPrecedents.clear();
    FInfoService = nullptr;
}

void TConcentrateurDInterface::Initialiser(IInfoServiceInvocable* AInfoService)
{
    const TInfoInterfaceInvocable* interface = AInfoService->GetInterfaceNative();
    if (interface == nullptr) {
        // A description from elsewhere: the calls are those of this program's interface.
        const TTypeInfo* type = TRegistreInterfacesInvocables::Trouver(AInfoService->GetGuidService());
        if (type == nullptr)
            throw Exception(
                InterfaceInvocable_RS_InterfaceNonRecensee_S().arg(GUIDToString(AInfoService->GetGuidService())));
        Ref<IInfoServiceInvocable> locale(CreerRef<TInfoServiceInvocableAuto>(type));
        // This refusal and the one above come before a member is changed, so the earlier interface
        // and description stay in use.
        if (!DescriptionsCompatibles(AInfoService, locale.get()))
            throw Exception(ConcentrateurDInterface_RS_DescriptionDifferente_S().arg(AInfoService->GetNomService()));
        interface = locale->GetInterfaceNative();
    }
    // Another description of the same interface keeps the transmitter, and with it the generated
    // interface already handed out; only FInfoService is replaced.
    if (interface != FInterface) {
        // References to an interface generated before stay valid until this object goes.
        if (FTransmetteur)
            FTransmetteursPrecedents.push_back(std::move(FTransmetteur));
        FTransmetteur = interface->CreerTransmetteur(this);
        FInterface = interface;
    }
    FInfoService = Ref<IInfoServiceInvocable>(AInfoService);
}

void TConcentrateurDInterface::GetInterfaceGeneree(Ref<IInterface>& AInterface)
{
    AInterface = FTransmetteur ? Ref<IInterface>(FTransmetteur->IInterfaceGeneree()) : Ref<IInterface>();
}

bool TConcentrateurDInterface::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    if (TObjetInterfacable::ObtenirInterface(AIID, AInterface))
        return true;
    if (FTransmetteur && AIID == FInterface->Guid) {
        AInterface = FTransmetteur->InterfaceGeneree();
        // The pointer handed out is counted on this object, which owns the transmitter behind it.
        _AddRef();
        return true;
    }
    return false;
}

void TConcentrateurDInterface::TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel)
{
    TraiterAppelIInterface(ANumeroMethode, &AAppel);
}

void TConcentrateurDInterface::TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel)
{
    if (ANumeroMethode == 0) {
        orv_detail::RepartirIInterface(AsIInterface(), ANumeroMethode, *AAppel);
    } else if (ANumeroMethode == 1 || ANumeroMethode == 2) {
        // The counts of an aggregated concentrator go straight to its container: the last
        // release frees the container and this object with it, which nothing touches after.
        IInterface* conteneur = GetConteneur().get();
        orv_detail::RepartirIInterface(conteneur ? conteneur : AsIInterface(), ANumeroMethode, *AAppel);
    }
}

void TConcentrateurDInterface::InvoquerSur(IInterface* ACible, int32_t ANumeroMethode, TCadreAppel* AAppel)
{
    if (FInterface == nullptr)
        throw EInvalidOperation();
    void* cible = nullptr;
    if (ACible == nullptr || ACible->QueryInterface(FInterface->Guid, &cible) != S_OK || cible == nullptr)
        throw EIntfCastError(SysUtils_RS_IntfCastError());
    // A successful QueryInterface has already counted cible. Attach takes that count over without
    // adding one, and it is given back when the method ends, even if Repartir raises.
    Ref<IInterface> reference = Ref<IInterface>::Attach(FInterface->VersIInterface(cible));
    FInterface->Repartir(cible, ANumeroMethode, *AAppel);
}

} // namespace orv
