#include "foundation/DictionnaireExtensions.h"

#include "platform/rtl/Exceptions.h"

namespace orv {

void TDictionnaireExtensions::AjouterExtension(const TGUID& AGuid, IInterface* AInterface)
{
    for (auto& [guid, implementation] : FExtensions)
        if (guid == AGuid)
            throw EListError(SysUtils_RS_DoublonsNonAutorises());
    FExtensions.emplace_back(AGuid, Ref<IInterface>(AInterface));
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
            trouvee = it->second;
            FExtensions.erase(it);
            break;
        }
    }
    if (!trouvee)
        return;
    // The same interface pointer (not merely the same object) under other GUIDs goes too.
    std::erase_if(FExtensions, [&](const auto& paire) { return paire.second.get() == trouvee.get(); });
    // Dropping `trouvee` here may destroy the implementation, after the registry let it go.
}

void TDictionnaireExtensions::ViderExtensions()
{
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
    TDictionnaireExtensions* dictionnaire = std::exchange(GDictionnaire, nullptr);
    delete dictionnaire;
}

void TSingletonDictionnaireExtensions::AjouterExtension(const TGUID& AGuid, IInterface* AInterface)
{
    Instance().AjouterExtension(AGuid, AInterface);
}

void TSingletonDictionnaireExtensions::AjouterExtensions(std::initializer_list<TGUID> AGuids, IInterface* AInterface)
{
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
