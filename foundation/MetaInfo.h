#pragma once
// The process-wide catalogue of meta-information: one per serialisable interface (registered
// under its GUID, a name and aliases) and one per class (created on first request, named after
// the class in upper case). Names compare in upper case.
//
// The registry takes no lock itself: code that may run on several threads brackets each lookup,
// and the instantiation that follows, with EntrerSectionCritique/SortirSectionCritique; inside
// them, reference counts may change off the main thread.

#include "foundation/ClasseFinalisable.h"
#include "foundation/I_MetaInfo.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(MetaInfo_RS_MetaInfoIncomplete_S,
                   u"Les méta-informations de nom \"%1\" sont incomplètes ou manquantes.")

class TMetaInfo : public TObjetInterfacableExtensible,
                  public virtual IMetaInfo,
                  public ICacheGuid,
                  public IAvecMetaInfoClasse
{
    ORV_CLASSE(TMetaInfo, TObjetInterfacableExtensible)
    ORV_INTERFACES(TObjetInterfacableExtensible, IMetaInfo, ICacheGuid, IAvecMetaInfoClasse)
public:
    TMetaInfo(const TGUID& AGuid, bool AGuidConnu, const QString& ANom);

    bool AjouterExtension(const TGUID& AGuid, IAvecConteneur* AExtension) override
    {
        return TObjetInterfacableExtensible::AjouterExtension(AGuid, AExtension);
    }
    QString GetNom() override { return FNom; }

    TGUID GetGuid() override { return FGuid; }
    void SetGuid(const TGUID& AGuid) override { FGuid = AGuid; }
    bool GetGuidConnu() override { return FGuidConnu; }
    void SetGuidConnu(bool AConnu) override { FGuidConnu = AConnu; }

    // The meta-information of this object's own class.
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;

private:
    TGUID FGuid;
    bool FGuidConnu;
    QString FNom;
};

class TMetaInfoClasse : public TMetaInfo, public IMetaInfoClasse
{
    ORV_CLASSE(TMetaInfoClasse, TMetaInfo)
    ORV_INTERFACES(TMetaInfo, IMetaInfoClasse)
public:
    TMetaInfoClasse(const QString& ANom, const Ref<IMetaInfoClasse>& AParent, TClass AClasse);

    TClass GetClasse() override { return FClasse; }
    Ref<IMetaInfoClasse> GetMetaInfoParent() override { return FMetaInfoParent; }

private:
    TClass FClasse;
    Ref<IMetaInfoClasse> FMetaInfoParent;
};

class TListeMetaInfo : public TObject
{
    ORV_CLASSE(TListeMetaInfo, TObject)
public:
    // The meta-information registered under AGuid; created on first request with ANom and the
    // aliases (later names and aliases are ignored).
    Ref<IMetaInfo> GetMetaInfo(const TGUID& AGuid, const QString& ANom, std::initializer_list<QString> AAlias = {});
    // Created on first request, with its ancestors'; nil for a nil class.
    Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);
    // Nil when no or several meta-information carry the name.
    Ref<IMetaInfo> GetMetaInfoParNom(const QString& ANom) const;
    // A class's GUID is drawn at random on first request, so it changes from one run to the next.
    TGUID GetGuidMetaInfo(IMetaInfo* AMetaInfo);

private:
    static QString Cle(const QString& ANom) { return ANom.toUpper(); }
    void AjouterNom(const QString& ANom, const Ref<IMetaInfo>& AMetaInfo);

    // Upper-case name -> every meta-information carrying it.
    QHash<QString, std::vector<Ref<IMetaInfo>>> FAssocStringInterface;
    std::unordered_map<TGUID, Ref<IMetaInfo>> FAssocGuidInterface;
    // Asked for every object written (a network order, its answer): found by the class itself,
    // without an upper-case copy of its name.
    std::unordered_map<TClass, Ref<IMetaInfoClasse>> FAssocClasse;
    // A name in the spelling it was registered in (a class's own) -> its upper-case key: an
    // order's class name read in that spelling needs no upper-case copy. Only registrations
    // fill it, never a name read from outside.
    QHash<QString, QString> FClesNomsExacts;
};

class TSingletonMetaInfo : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonMetaInfo";

    static Ref<IMetaInfo> GetMetaInfo(const TGUID& AGuid, const QString& ANom,
                                      std::initializer_list<QString> AAlias = {});
    static Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);
    static Ref<IMetaInfo> GetMetaInfoParNom(const QString& ANom);
    static TGUID GetGuidMetaInfo(IMetaInfo* AMetaInfo);
    // Changes whenever a name joins the registry or the registry goes: what a name found while
    // the value holds is still what the name finds, and it lives as long.
    static uint64_t Generation();

    static void EntrerSectionCritique();
    static void SortirSectionCritique();
    static void FinaliserSectionCritique();

    static void Finaliser();

private:
    static TListeMetaInfo& Liste();
};

// Holds the registry's critical section for a scope.
class TVerrouMetaInfo
{
public:
    TVerrouMetaInfo() { TSingletonMetaInfo::EntrerSectionCritique(); }
    ~TVerrouMetaInfo() { TSingletonMetaInfo::SortirSectionCritique(); }
    TVerrouMetaInfo(const TVerrouMetaInfo&) = delete;
    TVerrouMetaInfo& operator=(const TVerrouMetaInfo&) = delete;
};

} // namespace orv
