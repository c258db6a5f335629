/*
 * Writes a memory stream's content followed by its position, and restores both on reading. Both
 * directions need a binary formatter, and the two values must be read in the order they were
 * written. The instantiator creates the empty stream that Deserialiser then fills.
 */
#include "serialisation/FluxSerialisable.h"

#include "serialisation/BinaryFormatter.h"

namespace orv {

HRESULT TFluxSerialisable::QueryInterface(const TGUID& AIID, void** AObjet)
{
    void* sortie = nullptr;
    bool trouve = orv_detail::TrouverInterface<TFluxSerialisable, IFSTout, IAvecMetaInfoClasse>(this, AIID, sortie);
    if (!trouve && AIID == IInterface::IID) {
        sortie = GetIInterface();
        trouve = true;
    }
    *AObjet = trouve ? sortie : nullptr;
    return trouve ? S_OK : E_NOINTERFACE;
}

void TFluxSerialisable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    // Taken before WriteFlux, which works on this same stream and may move it. The caller finds
    // its position unchanged even when writing throws. For 10 bytes at position 4, the content is
    // written, the position returns to 4, and 4 is written.
    int64_t position = GetPosition();
    Ref<IBinaryFormatter> binaire = As<IBinaryFormatter>(AFormateur);
    try {
        binaire->WriteFlux(this);
    } catch (...) {
        SetPosition(position);
        throw;
    }
    SetPosition(position);
    binaire->WriteInt64(position);
}

void TFluxSerialisable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    Ref<IBinaryFormatter> binaire = As<IBinaryFormatter>(AFormateur);
    binaire->ReadFlux(this);
    int64_t position = 0;
    binaire->ReadInt64(position);
    // A position outside the content would let a later write grow the stream without bound.
    if (position < 0 || position > GetSize())
        throw EReadError();
    SetPosition(position);
}

void TFluxSerialisable::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    TCustomInstanciateur::Attacher<TInstanciateurFluxSerialisable>(AClasse, AMetaInfo);
}

Ref<IMetaInfoClasse> TFluxSerialisable::DeclarerMetaInfoClasse(TClass AClasse)
{
    return MetaInfoClasseDeclaree(AClasse);
}

void TFluxSerialisable::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    AMetaInfo = MetaInfoClasseDeclaree(*this);
}

TObject* TInstanciateurFluxSerialisable::Instancier()
{
    return Fabrique<TFluxSerialisable::ConstructeurVirtuel>()();
}

} // namespace orv
