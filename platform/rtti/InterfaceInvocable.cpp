/*
 * Keeps one mutex-guarded list of interface types searched by GUID, gathers inherited methods, and
 * calls the three methods of IInterface from a frame. The list holds the pointers it is given, so
 * a type must stay alive while listed. The generated dispatchers pass lower numbers up to their
 * parents until they end here.
 */
#include "platform/rtti/InterfaceInvocable.h"

#include <algorithm>
#include <mutex>

namespace orv {

// The pointers lead into each level's Methodes and stay valid only while those vectors are
// unchanged.
std::vector<const TInfoMethodeInterface*> TInfoInterfaceInvocable::MethodesHeritees() const
{
    std::vector<const TInfoMethodeInterface*> methodes;
    if (Parent)
        methodes = Parent->MethodesHeritees();
    for (const TInfoMethodeInterface& methode : Methodes)
        methodes.push_back(&methode);
    return methodes;
}

namespace {

struct TRegistre
{
    std::mutex Verrou;
    std::vector<const TTypeInfo*> Types;
};

// Built at first use, so units may list interfaces during their own initialisation in whatever
// order they run.
TRegistre& Registre()
{
    static TRegistre registre;
    return registre;
}

} // namespace

void TRegistreInterfacesInvocables::Recenser(const TTypeInfo* AType)
{
    if (AType == nullptr || AType->Kind != TTypeKind::tkInterface || AType->InfoInvocable == nullptr)
        throw EArgumentException(InterfaceInvocable_RS_InterfaceNonRecensee_S().arg(AType ? AType->Nom : QString()));
    TRegistre& registre = Registre();
    std::lock_guard verrou(registre.Verrou);
    // Listing a type twice keeps one entry, so a single Retirer removes it.
    if (std::find(registre.Types.begin(), registre.Types.end(), AType) == registre.Types.end())
        registre.Types.push_back(AType);
}

void TRegistreInterfacesInvocables::Retirer(const TTypeInfo* AType)
{
    TRegistre& registre = Registre();
    std::lock_guard verrou(registre.Verrou);
    std::erase(registre.Types, AType);
}

const TTypeInfo* TRegistreInterfacesInvocables::Trouver(const TGUID& AGuid)
{
    TRegistre& registre = Registre();
    std::lock_guard verrou(registre.Verrou);
    // If two types share a GUID, the one listed first is answered.
    for (const TTypeInfo* type : registre.Types)
        if (type->Guid == AGuid)
            return type;
    return nullptr;
}

namespace orv_detail {

void RepartirIInterface(IInterface* ACible, int32_t ANumeroMethode, TCadreAppel& AAppel)
{
    switch (ANumeroMethode) {
    case 0: RepartirMethode<TCallConv::ccStdCall>(ACible, &IInterface::QueryInterface, AAppel); return;
    case 1: RepartirMethode<TCallConv::ccStdCall>(ACible, &IInterface::_AddRef, AAppel); return;
    case 2: RepartirMethode<TCallConv::ccStdCall>(ACible, &IInterface::_Release, AAppel); return;
    default: throw ERangeError(CadreAppel_RS_NumeroMethode_D().arg(ANumeroMethode));
    }
}

} // namespace orv_detail

} // namespace orv
