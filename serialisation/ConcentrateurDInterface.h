#pragma once
// Run-time implementation of an interface known by its description: every call of the
// generated interface, IInterface's included, reaches TraiterAppelIInterface with the method's
// number and the call frame; InvoquerSur replays a frame on another implementation.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/I_InfoServiceInvocable.h"

#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ConcentrateurDInterface_RS_DescriptionDifferente_S,
                   u"La description du service %1 ne correspond pas à l'interface de ce programme")

class TConcentrateurDInterface : public TObjetInterfacable, private IRecepteurAppels
{
    ORV_CLASSE(TConcentrateurDInterface, TObjetInterfacable)
public:
    explicit TConcentrateurDInterface(bool ALibererAZero = true) : TObjetInterfacable(ALibererAZero) {}
    ~TConcentrateurDInterface() override;

    // Keeps the description and generates the interface. A description read from a stream
    // names an interface of this program by its GUID (listed in TRegistreInterfacesInvocables)
    // and must describe the same calls; otherwise an Exception is raised.
    void Initialiser(IInfoServiceInvocable* AInfoService);
    // The generated interface (nil before Initialiser), counted on this object.
    void GetInterfaceGeneree(Ref<IInterface>& AInterface);

    // Own interfaces first, then the described GUID answers the generated interface.
    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override;

    // Methods 0 to 2 are this object's QueryInterface, _AddRef and _Release; the others do
    // nothing here.
    virtual void TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel);
    // Calls method ANumeroMethode of ACible, another implementation of the interface, with the
    // frame's values; its result lands in the frame. ACible not supporting the interface raises
    // EIntfCastError.
    void InvoquerSur(IInterface* ACible, int32_t ANumeroMethode, TCadreAppel* AAppel);

    Ref<IInfoServiceInvocable> GetInfoService() const { return FInfoService; }

private:
    void TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel) override;

    Ref<IInfoServiceInvocable> FInfoService;
    const TInfoInterfaceInvocable* FInterface = nullptr;
    std::unique_ptr<TTransmetteurInterface> FTransmetteur;
    std::vector<std::unique_ptr<TTransmetteurInterface>> FTransmetteursPrecedents;
};

// True when two descriptions describe the same calls: GUID, methods (names, stack sizes,
// result register, receiver slot) and parameters (offsets, modes, memory sizes).
bool DescriptionsCompatibles(IInfoServiceInvocable* AGauche, IInfoServiceInvocable* ADroite);

} // namespace orv
