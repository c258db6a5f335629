#pragma once
// Exceptions that travel through a formatter: written with their class's meta-information name
// and their message, re-created by name on the other side and raised there again (Relancer) as
// the same exception. They are objects of the exception mechanism, not reference counted:
// _AddRef and _Release answer 1.

#include "foundation/I_MetaInfo.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/Serialisation.h"

namespace orv {

class EExceptionSerialisable : public Exception, public IFSTout, public IAvecMetaInfoClasse
{
    ORV_CLASSE(EExceptionSerialisable, Exception)
public:
    // The virtual constructor, called with an empty message by the instantiators.
    using ConstructeurVirtuel = EExceptionSerialisable*(const QString&);

    // Class-level operations: the declaration of the instantiator, and the raising of an
    // exception of the class (an exception read from a stream is raised with its own class).
    struct TableClasse : TTableDeclarationMetaInfo
    {
        void (*Lever)(const EExceptionSerialisable& AException) = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        static const TableClasse table = [] {
            TableClasse t;
            t.DeclarerMetaInfo = &C::DeclarerMetaInfo;
            t.Lever = [](const EExceptionSerialisable& AException) { throw static_cast<const C&>(AException); };
            return t;
        }();
        return &table;
    }

    explicit EExceptionSerialisable(const QString& AMessage = QString()) : Exception(AMessage) {}

    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override;
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    // The class's interfaces (descendants extend them with ORV_INTERFACES).
    virtual bool ObtenirInterface(const TGUID& AIID, void*& AInterface);
    // The IInterface that stands for the exception.
    IInterface* AsIInterface() { return static_cast<IFSTout*>(this); }
    IInterface* GetIInterface() override { return AsIInterface(); }

    // The fields in their order (ChampsPersistants.h), each class after its parent's: here the
    // message; a message read short leaves the one held.
    virtual void TransfererChamps(TChampsPersistants& AChamps);
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // Class operation: attaches a TInstanciateurExceptionSerialisable under IInstanciateur.
    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);
    // Class operation: the class's meta-information, its instantiator declared on first request.
    static Ref<IMetaInfoClasse> DeclarerMetaInfoClasse(TClass AClasse);
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;

    // Raises a copy of this exception with its own class.
    [[noreturn]] void Relancer() const;
};

// Creates an exception of its class with the class's virtual constructor and an empty message.
class TInstanciateurExceptionSerialisable : public TCustomInstanciateur
{
    ORV_CLASSE(TInstanciateurExceptionSerialisable, TCustomInstanciateur)
public:
    using TCustomInstanciateur::TCustomInstanciateur;
    TObject* Instancier() override;
};

void InitialiserUniteExceptionSerialisable();

} // namespace orv
