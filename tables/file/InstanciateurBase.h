#pragma once
// Instantiators: what builds a database (its in-memory base and its database object) and then
// serves the database as its customisation, supplying its collaborators and publishing it.
// Publishing a base gives the serving network party the base's local service proxies and its
// serialisation context, so that network clients can call the base's services; at most one
// base is published at a time.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/I_InterlocuteurPublication.h"
#include "tables/file/I_PersonnalisationNetBase.h"

namespace orv {

ORV_RESOURCESTRING(InstanciateurBase_RS_DejaUneBasePubliee, u"Impossible de publier deux bases")

struct IInstanciateurBase : IInterface
{
    static constexpr TGUID IID = "{306B57BD-4EEB-472F-A0ED-86CC50A73444}"_guid;
    // Both are the caller's to free (the database object first).
    virtual void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) = 0;
    virtual TNetBase* GetBasePubliee() = 0;
    // Nil unpublishes. Another base while one is published: Exception.
    virtual void Publier(TNetBase* ABase) = 0;

protected:
    ~IInstanciateurBase() = default;
};

class TCustomInstanciateurBase : public TObjetInterfacable, public IPersonnalisationNetBase, public IInstanciateurBase
{
    ORV_CLASSE(TCustomInstanciateurBase, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IPersonnalisationNetBase, IInstanciateurBase)
public:
    // Freed by its last reference. AAvecProxies: publishing hands the base's local proxies too.
    explicit TCustomInstanciateurBase(bool AAvecProxies) : TObjetInterfacable(true), FAvecProxies(AAvecProxies) {}

    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override = 0;
    void ApresCreationBase(TNetBase*) override {}
    // Publier unless the base is temporary.
    void PublierSiPermanente(TNetBase* ABase) override;
    // Publier(nil) when ABase is the published base.
    void DePublier(TNetBase* ABase) override;
    void AvantDechargement(TNetBase*) override {}
    // None here.
    void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) override;
    // The party that publishes the base; none is allowed.
    virtual void GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur) = 0;
    bool GetOptionPersonnalisation() override { return true; }
    void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) override = 0;
    // GOF_LectureEcriture alone.
    void GetModesOuverture(TNetBase* ABase, TypeModesOuvertureFichier& AModes) override;
    // A work session over the base's event invoker manager and its IControleBase.
    void CreerSessionDeTravail(TGestionnaireInvocateursMultiples* AGestionnaire, TNetBase* ABase,
                               Ref<ISessionDeTravail>& ASession, IControleBase* AControle) override;
    // None here.
    void GetPatcheurs(TNetBase* ABase, TListePatcheursNetBaseDynArray& APatcheurs) override;
    void GetControleurPostLecture(TNetBase* ABase, Ref<IControleurPostLecture>& AControleur) override;
    TObject* GetVerificateur(TBaseXi*) override { return nullptr; }

    // The context of a base is always a TContexteSerialisationNetBase.
    void CreerContexteSerialisation(TNetBase* ABase, Ref<IContexteSerialisation>& AContexte) final;

    TNetBase* GetBasePubliee() override { return FBasePubliee; }
    void Publier(TNetBase* ABase) override;

private:
    bool FAvecProxies;
    TNetBase* FBasePubliee = nullptr;
};

} // namespace orv
