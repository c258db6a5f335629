#pragma once
// What a database asks of its customisation: the collaborators it is built with (serialisation
// context, file, work session, formatter classes), the modes it opens its file in, the patches,
// checker and verifier run after a read, and the steps that publish and unpublish it.

#include "foundation/Version.h"
#include "platform/com/Interface.h"
#include "serialisation/Erreur.h"
#include "tables/file/Type_ModeOuvertureFichier.h"

#include <vector>

namespace orv {

class TNetBase;
class TBaseXi;
class TGestionnaireInvocateursMultiples;
struct IFichierNetBase;
struct ISessionDeTravail;
struct IListeNetFormatterClass;
struct IContexteSerialisation;
struct IControleBase;

// The patches of a base, run after each read.
struct IListePatcheursNetBase : IInterface
{
    static constexpr TGUID IID = "{BD5E26DF-2A99-4072-BA44-994F44BDC297}"_guid;
    // ACorrectif: the data needs correcting (an older version, or a forced conversion).
    virtual void Corriger(const TypeVersion& AVersionFichier, bool ACorrectif, Ref<IErreur>& AErreur) = 0;

protected:
    ~IListePatcheursNetBase() = default;
};
using TListePatcheursNetBaseDynArray = std::vector<Ref<IListePatcheursNetBase>>;

// A check of a base once it was read. It answers what it found, or gives the read up with
// EExceptionAbandonLecture or EExceptionControlePostLecture.
struct IControleurPostLecture : IInterface
{
    static constexpr TGUID IID = "{5BA6290F-355B-4F5E-B299-F6D067188DA9}"_guid;
    virtual void Controler(TNetBase* ABase, Ref<IErreur>& AErreur) = 0;

protected:
    ~IControleurPostLecture() = default;
};

// A check made before a base is written; it refuses with EExceptionControlePreEcriture.
struct IControleurPreEcriture : IInterface
{
    static constexpr TGUID IID = "{459D335D-5A5D-47E7-8123-3306D3564753}"_guid;
    virtual void Controler(TNetBase* ABase) = 0;

protected:
    ~IControleurPreEcriture() = default;
};

using TypeModesOuvertureFichier = std::vector<TypeModeOuvertureFichier>;

struct IPersonnalisationNetBase : IInterface
{
    static constexpr TGUID IID = "{45DFB8A5-6756-4C53-9ECA-E6CB874A16B4}"_guid;

    virtual void CreerContexteSerialisation(TNetBase* ABase, Ref<IContexteSerialisation>& AContexte) = 0;
    virtual void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) = 0;
    // The modes an opening tries in order when its caller gives none.
    virtual void GetModesOuverture(TNetBase* ABase, TypeModesOuvertureFichier& AModes) = 0;
    virtual void CreerSessionDeTravail(TGestionnaireInvocateursMultiples* AGestionnaire, TNetBase* ABase,
                                       Ref<ISessionDeTravail>& ASession, IControleBase* AControle) = 0;
    virtual void GetPatcheurs(TNetBase* ABase, TListePatcheursNetBaseDynArray& APatcheurs) = 0;
    virtual void GetControleurPostLecture(TNetBase* ABase, Ref<IControleurPostLecture>& AControleur) = 0;
    // Once an empty base was prepared (a server publishes its base here).
    virtual void ApresCreationBase(TNetBase* ABase) = 0;
    virtual void PublierSiPermanente(TNetBase* ABase) = 0;
    virtual void DePublier(TNetBase* ABase) = 0;
    virtual void AvantDechargement(TNetBase* ABase) = 0;
    virtual void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) = 0;
    // The verifier of the in-memory base, which the caller then owns; nil for none.
    virtual TObject* GetVerificateur(TBaseXi* ABaseXi) = 0;
    // Asked by nobody in this system.
    virtual bool GetOptionPersonnalisation() = 0;

protected:
    ~IPersonnalisationNetBase() = default;
};

} // namespace orv
