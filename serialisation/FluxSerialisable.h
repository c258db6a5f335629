#pragma once
// A byte stream that travels as an object: int32 size, the bytes, then the int64 position.
// It is not reference counted: its owner frees it like any stream.

#include "foundation/MetaInfo.h"
#include "platform/stream/Stream.h"
#include "serialisation/Serialisation.h"

namespace orv {

class TFluxSerialisable : public TMemoryStream, public IFSTout, public IAvecMetaInfoClasse
{
    ORV_CLASSE(TFluxSerialisable, TMemoryStream)
public:
    using ConstructeurVirtuel = TFluxSerialisable*();

    using TableClasse = TTableDeclarationMetaInfo;
    template <class C>
    static const TTableClasse* TableDe()
    {
        return TableDeclarationMetaInfoDe<C>();
    }

    TFluxSerialisable() = default;

    // Counting does nothing: _AddRef and _Release answer 1.
    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override;
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    IInterface* GetIInterface() override { return static_cast<IFSTout*>(this); }

    // Need a binary formatter (IBinaryFormatter): another raises EIntfCastError.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);
    // The meta-information of the class, declared on first request.
    static Ref<IMetaInfoClasse> DeclarerMetaInfoClasse(TClass AClasse);
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;
};

class TInstanciateurFluxSerialisable : public TCustomInstanciateur
{
    ORV_CLASSE(TInstanciateurFluxSerialisable, TCustomInstanciateur)
public:
    using TCustomInstanciateur::TCustomInstanciateur;
    TObject* Instancier() override;
};

} // namespace orv
