#pragma once
// The process-wide registry through which components find each other: the GUID of an
// interface maps to the object that implements it. It answers only on the main thread.

#include "foundation/ClasseFinalisable.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtl/Threads.h"
#include "platform/text/Format.h"

#include <initializer_list>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(DictionnaireExtensions_RS_ExtensionNonTrouvee_S, u"Erreur interne : Extension \"%s\" non trouvée")

class TDictionnaireExtensions : public TObject
{
public:
    // Raises EListError "Doublons non autorisés" when AGuid is already registered.
    void AjouterExtension(const TGUID& AGuid, IInterface* AInterface);
    Ref<IInterface> GetExtension(const TGUID& AGuid) const;
    // Removes AGuid and every other GUID under which the same interface pointer stands.
    void SupprimerExtension(const TGUID& AGuid, bool AVerifierNonReferencee = false);
    void ViderExtensions();
    // "\"TX\", \"TY\"": the class names of the registered implementations.
    QString FormatterExtensions() const;
    int Nombre() const { return int(FExtensions.size()); }

private:
    // Kept in order of registration, which is the order FormatterExtensions shows.
    std::vector<std::pair<TGUID, Ref<IInterface>>> FExtensions;
};

class TSingletonDictionnaireExtensions : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonDictionnaireExtensions";

    static void AjouterExtension(const TGUID& AGuid, IInterface* AInterface);
    static void AjouterExtensions(std::initializer_list<TGUID> AGuids, IInterface* AInterface);
    // nil off the main thread, without looking.
    static Ref<IInterface> GetExtension(const TGUID& AGuid);
    static void SupprimerExtension(const TGUID& AGuid, bool AVerifierNonReferencee = false);
    static void ViderExtensions();
    static QString FormatterExtensions();

    static void Finaliser();

    template <class T>
    static void AjouterExtension(const TGUID& AGuid, const Ref<T>& AInterface)
    {
        AjouterExtension(AGuid, VersIInterface(AInterface.get()));
    }
    template <class T>
    static void AjouterExtensions(std::initializer_list<TGUID> AGuids, const Ref<T>& AInterface)
    {
        AjouterExtensions(AGuids, VersIInterface(AInterface.get()));
    }

private:
    static TDictionnaireExtensions& Instance();
};

// The four getter forms that each registered interface's unit offers.

// Get and cast: nil when absent; a registered object without the interface raises
// EIntfCastError.
template <class I>
Ref<I> GetExtensionInterface()
{
    return As<I>(TSingletonDictionnaireExtensions::GetExtension(I::IID));
}

// Presence test.
template <class I>
bool GetExtensionInterface(Ref<I>& AInterface)
{
    AInterface = GetExtensionInterface<I>();
    return bool(AInterface);
}

// Mandatory: raises Exception naming the interface when absent.
template <class I>
Ref<I> GetExtensionObligatoire(const char* ANomInterface)
{
    Ref<I> r = GetExtensionInterface<I>();
    if (!r)
        throw Exception(Format(DictionnaireExtensions_RS_ExtensionNonTrouvee_S(), {ANomInterface}));
    return r;
}

// Main thread first: nil at once off the main thread.
template <class I>
Ref<I> GetExtensionThreadPrincipal()
{
    if (!EstThreadPrincipal())
        return {};
    return GetExtensionInterface<I>();
}

} // namespace orv
