/*
 * Keeps a list of GUID and interface pairs, searched from the front, and tells one replaceable
 * observer of additions and removals. The singleton's static methods forward to a single
 * dictionary, created on first use and registered then for finalisation. Nothing here takes a
 * lock; lookups through the singleton turn other threads away before they reach the list. Each
 * entry holds a reference, so an implementation lives at least as long as its registration.
 */
#include "foundation/DictionnaireExtensions.h"

#include "foundation/ObservateurExtensions.h"
#include "platform/rtl/Exceptions.h"

#include <utility>

namespace orv {

namespace {

TObservateurExtensions& ObservateurExtensionsRegistre()
{
    static TObservateurExtensions observateur;
    return observateur;
}

void SignalerChangementExtension(TypeChangementExtension AChangement, const TGUID& AGuid)
{
    // A copy: the witness may replace itself while it is told.
    if (const TObservateurExtensions observateur = ObservateurExtensionsRegistre())
        observateur(AChangement, AGuid);
}

} // namespace

TObservateurExtensions DefinirObservateurExtensions(TObservateurExtensions AObservateur)
{
    return std::exchange(ObservateurExtensionsRegistre(), std::move(AObservateur));
}

void TDictionnaireExtensions::AjouterExtension(const TGUID& AGuid, IInterface* AInterface)
{
    for (auto& [guid, implementation] : FExtensions)
        if (guid == AGuid)
            throw EListError(SysUtils_RS_DoublonsNonAutorises());
    // Stored before the signal, so an observer that looks the GUID up finds it. A duplicate has
    // thrown by now, with the list unchanged and nothing signalled.
    FExtensions.emplace_back(AGuid, Ref<IInterface>(AInterface));
    SignalerChangementExtension(TypeChangementExtension::CE_Ajout, AGuid);
}

Ref<IInterface> TDictionnaireExtensions::GetExtension(const TGUID& AGuid) const
{
    for (auto& [guid, implementation] : FExtensions)
        if (guid == AGuid)
            return implementation;
    return {};
}

void TDictionnaireExtensions::SupprimerExtension(const TGUID& AGuid, bool)
{
    Ref<IInterface> trouvee;
    for (auto it = FExtensions.begin(); it != FExtensions.end(); ++it) {
        if (it->first == AGuid) {
            // This reference keeps the object alive through the erase and gives the pointer
            // compared below.
            trouvee = it->second;
            FExtensions.erase(it);
            break;
        }
    }
    if (!trouvee)
        return;
    SignalerChangementExtension(TypeChangementExtension::CE_Retrait, AGuid);
    // The same interface pointer (not merely the same object) under other GUIDs goes too.
    std::vector<TGUID> aussi;
    // With one pointer under A, B and C, removing A signals A first, then erases B and C together
    // and signals them afterwards, when no iteration over the list is running.
    std::erase_if(FExtensions, [&](const auto& paire) {
        if (paire.second.get() != trouvee.get())
            return false;
        aussi.push_back(paire.first);
        return true;
    });
    for (const TGUID& guid : aussi)
        SignalerChangementExtension(TypeChangementExtension::CE_Retrait, guid);
    // Dropping `trouvee` here may destroy the implementation, after the registry let it go.
}

void TDictionnaireExtensions::ViderExtensions()
{
    // Emptied through a local, so a destructor that calls back into the registry meets an empty
    // list instead of one being cleared.
    auto anciennes = std::move(FExtensions);
    FExtensions.clear();
    anciennes.clear();
}

QString TDictionnaireExtensions::FormatterExtensions() const
{
    QString texte;
    for (auto& [guid, implementation] : FExtensions) {
        if (!texte.isEmpty())
            texte += QStringLiteral(", ");
        IInterface& interfaceObjet = *implementation.get();
        // An implementation that does not derive from TObject is named from its run-time type
        // instead.
        auto objet = dynamic_cast<TObject*>(&interfaceObjet);
        texte += u'"' + (objet ? objet->ClassName() : NomDeClasse(typeid(interfaceObjet))) + u'"';
    }
    return texte;
}

namespace {
TDictionnaireExtensions* GDictionnaire = nullptr;
}

TDictionnaireExtensions& TSingletonDictionnaireExtensions::Instance()
{
    if (!GDictionnaire) {
        GDictionnaire = new TDictionnaireExtensions();
        InscrireFinalisation<TSingletonDictionnaireExtensions>();
    }
    return *GDictionnaire;
}

void TSingletonDictionnaireExtensions::Finaliser()
{
    // Cleared before the delete, so a call made by a destructor in there gets a new dictionary and
    // not the one being destroyed.
    TDictionnaireExtensions* dictionnaire = std::exchange(GDictionnaire, nullptr);
    delete dictionnaire;
}

void TSingletonDictionnaireExtensions::AjouterExtension(const TGUID& AGuid, IInterface* AInterface)
{
    Instance().AjouterExtension(AGuid, AInterface);
}

void TSingletonDictionnaireExtensions::AjouterExtensions(std::initializer_list<TGUID> AGuids, IInterface* AInterface)
{
    // A duplicate raises midway, and the GUIDs before it stay registered.
    for (const TGUID& guid : AGuids)
        Instance().AjouterExtension(guid, AInterface);
}

Ref<IInterface> TSingletonDictionnaireExtensions::GetExtension(const TGUID& AGuid)
{
    if (!EstThreadPrincipal())
        return {};
    return Instance().GetExtension(AGuid);
}

void TSingletonDictionnaireExtensions::SupprimerExtension(const TGUID& AGuid, bool AVerifierNonReferencee)
{
    Instance().SupprimerExtension(AGuid, AVerifierNonReferencee);
}

void TSingletonDictionnaireExtensions::ViderExtensions()
{
    Instance().ViderExtensions();
}

QString TSingletonDictionnaireExtensions::FormatterExtensions()
{
    return Instance().FormatterExtensions();
}

} // namespace orv
