/*
 * Builds and looks up the shared meta-information of interfaces and classes. Static calls on
 * TSingletonMetaInfo reach one TListeMetaInfo, created on first use and deleted by Finaliser.
 * Registration fills a table by GUID or by class, then AjouterNom files the object under its names
 * and advances the generation that tells holders of earlier name look-ups to ask again. Look-ups
 * by GUID and by class create what they lack, whereas a look-up by name does not.
 */
#include "foundation/MetaInfo.h"

#include <QUuid>

#include <atomic>

namespace orv {

namespace {
// Kept outside the list so that it goes on rising when a list is deleted and another is built, and
// a value held from before does not match again.
std::atomic<uint64_t> GGenerationMetaInfo{1};
} // namespace

TMetaInfo::TMetaInfo(const TGUID& AGuid, bool AGuidConnu, const QString& ANom)
    : TObjetInterfacableExtensible(true), FGuid(AGuid), FGuidConnu(AGuidConnu), FNom(ANom)
{}

void TMetaInfo::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    // This look-up can itself register the class and its ancestors, so the rule about the critical
    // section applies to it too.
    AMetaInfo = TSingletonMetaInfo::GetMetaInfoClasse(ClassType());
}

// The GUID starts empty and marked unknown; GetGuidMetaInfo draws it when it is first asked for.
TMetaInfoClasse::TMetaInfoClasse(const QString& ANom, const Ref<IMetaInfoClasse>& AParent, TClass AClasse)
    : TMetaInfo(TGUID{}, false, ANom), FClasse(AClasse), FMetaInfoParent(AParent)
{}

// Duplicates are kept, not merged. An alias that differs from its own name only in case would file
// the same object twice under one key, and GetMetaInfoParNom would then find nothing.
void TListeMetaInfo::AjouterNom(const QString& ANom, const Ref<IMetaInfo>& AMetaInfo)
{
    const QString cle = Cle(ANom);
    // Advanced even when the key exists already, since a second holder makes a name that used to
    // be found ambiguous.
    GGenerationMetaInfo.fetch_add(1, std::memory_order_relaxed);
    FAssocStringInterface[cle].push_back(AMetaInfo);
    FClesNomsExacts.insert(ANom, cle);
}

Ref<IMetaInfo> TListeMetaInfo::GetMetaInfo(const TGUID& AGuid, const QString& ANom,
                                           std::initializer_list<QString> AAlias)
{
    auto trouve = FAssocGuidInterface.find(AGuid);
    if (trouve != FAssocGuidInterface.end())
        return trouve->second;
    Ref<IMetaInfo> meta(static_cast<IMetaInfo*>(Creer<TMetaInfo>(AGuid, true, ANom)));
    FAssocGuidInterface.emplace(AGuid, meta);
    AjouterNom(ANom, meta);
    for (const QString& alias : AAlias)
        AjouterNom(alias, meta);
    return meta;
}

Ref<IMetaInfoClasse> TListeMetaInfo::GetMetaInfoClasse(TClass AClasse)
{
    if (AClasse == nullptr)
        return {};
    if (const auto connue = FAssocClasse.find(AClasse); connue != FAssocClasse.end())
        return connue->second;
    QString nom = Cle(AClasse->Nom);
    auto liste = FAssocStringInterface.constFind(nom);
    if (liste != FAssocStringInterface.cend()) {
        for (const Ref<IMetaInfo>& meta : *liste) {
            Ref<IMetaInfoClasse> metaClasse = Supports<IMetaInfoClasse>(meta);
            // An interface or another class may carry the same upper-case name, so the class
            // pointer decides, not the name.
            if (metaClasse && metaClasse->GetClasse() == AClasse) {
                FAssocClasse.emplace(AClasse, metaClasse);
                return metaClasse;
            }
        }
    }
    // Every ancestor gets its meta-information first.
    Ref<IMetaInfoClasse> parent = GetMetaInfoClasse(AClasse->Parent);
    // The recursive call, which ends at a class without parent, may have added names and rehashed
    // the table, so liste must not be used from here on.
    Ref<IMetaInfoClasse> meta(static_cast<IMetaInfoClasse*>(Creer<TMetaInfoClasse>(nom, parent, AClasse)));
    AjouterNom(nom, Ref<IMetaInfo>(meta));
    // AjouterNom only recorded the upper-case spelling. This adds the class's own, so that both
    // TListe and TLISTE would lead to the key TLISTE without a conversion.
    FClesNomsExacts.insert(AClasse->Nom, nom);
    FAssocClasse.emplace(AClasse, meta);
    return meta;
}

Ref<IMetaInfo> TListeMetaInfo::GetMetaInfoParNom(const QString& ANom) const
{
    // A missing name is not added: names read from outside must not grow the registry.
    const auto exact = FClesNomsExacts.constFind(ANom);
    // The shortcut and the conversion give the same key; only the cost differs. A name with
    // several holders yields nil rather than an arbitrary one of them.
    auto liste = FAssocStringInterface.constFind(exact != FClesNomsExacts.cend() ? *exact : Cle(ANom));
    if (liste == FAssocStringInterface.cend() || liste->size() != 1)
        return {};
    return liste->front();
}

TGUID TListeMetaInfo::GetGuidMetaInfo(IMetaInfo* AMetaInfo)
{
    Ref<ICacheGuid> cache = Supports<ICacheGuid>(AMetaInfo);
    if (!cache)
        return {};
    if (cache->GetGuidConnu())
        return cache->GetGuid();
    QUuid uuid = QUuid::createUuid();
    TGUID guid;
    guid.D1 = uuid.data1;
    guid.D2 = uuid.data2;
    guid.D3 = uuid.data3;
    for (int i = 0; i < 8; ++i)
        guid.D4[size_t(i)] = uuid.data4[i];
    // Filed first, so that a failure here leaves the object still marked as having no GUID. Once
    // filed, GetMetaInfo finds the object by this GUID. No name changes, so the generation stays.
    FAssocGuidInterface.emplace(guid, Ref<IMetaInfo>(AMetaInfo));
    cache->SetGuid(guid);
    cache->SetGuidConnu(true);
    return guid;
}

namespace {
TListeMetaInfo* GListe = nullptr;
TypeSectionCritiqueDifferee GSection;
} // namespace

TListeMetaInfo& TSingletonMetaInfo::Liste()
{
    // The pointer is plain and tested without a lock: the caller's critical section is what keeps
    // two threads from each building a list.
    if (GListe == nullptr) {
        GListe = new TListeMetaInfo();
        InscrireFinalisation<TSingletonMetaInfo>();
    }
    return *GListe;
}

Ref<IMetaInfo> TSingletonMetaInfo::GetMetaInfo(const TGUID& AGuid, const QString& ANom,
                                               std::initializer_list<QString> AAlias)
{
    return Liste().GetMetaInfo(AGuid, ANom, AAlias);
}

Ref<IMetaInfoClasse> TSingletonMetaInfo::GetMetaInfoClasse(TClass AClasse)
{
    return Liste().GetMetaInfoClasse(AClasse);
}

Ref<IMetaInfo> TSingletonMetaInfo::GetMetaInfoParNom(const QString& ANom)
{
    return Liste().GetMetaInfoParNom(ANom);
}

TGUID TSingletonMetaInfo::GetGuidMetaInfo(IMetaInfo* AMetaInfo)
{
    return Liste().GetGuidMetaInfo(AMetaInfo);
}

uint64_t TSingletonMetaInfo::Generation()
{
    // Can be read outside the critical section, but the relaxed order guarantees only the number,
    // not that the registry's contents are visible to the reader.
    return GGenerationMetaInfo.load(std::memory_order_relaxed);
}

void TSingletonMetaInfo::EntrerSectionCritique()
{
    GSection.Entrer();
    // The section is the lock under which code on other threads shares the registry's objects.
    TPorteeComptageHorsThreadPrincipal::Ouvrir();
}

void TSingletonMetaInfo::SortirSectionCritique()
{
    // Reverse order of entry: the counting scope closes while the lock is still held.
    TPorteeComptageHorsThreadPrincipal::Fermer();
    GSection.Sortir();
}

void TSingletonMetaInfo::FinaliserSectionCritique()
{
    GSection.DemanderFinalisation();
}

void TSingletonMetaInfo::Finaliser()
{
    EntrerSectionCritique();
    try {
        // Detached before deletion, so nothing run by the destructors can reach a half-destroyed
        // list. The generation also moves before any object goes.
        TListeMetaInfo* liste = std::exchange(GListe, nullptr);
        GGenerationMetaInfo.fetch_add(1, std::memory_order_relaxed);
        delete liste;
    } catch (...) {
        // The section is left before its own finalisation is requested, on this path as on the
        // normal one.
        SortirSectionCritique();
        FinaliserSectionCritique();
        throw;
    }
    SortirSectionCritique();
    FinaliserSectionCritique();
}

} // namespace orv
