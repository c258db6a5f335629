#pragma once
// The merge of a received user base into this program's one: groups matched by name, users by
// login, created or updated as the two flags say, through the group and user services of the
// base's list (so their rights rule and checks apply). A received record never brings its
// privileges: an updated or created user keeps the local kind and online account, no group is
// raised to the administrators' level, the built-in users and the administrators group are
// never rewritten. The merge opens no transaction of its own: under a simulated transaction of
// the caller it changes nothing once cancelled, and counts as a real run does.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/TranslateurCle.h"

#include <cstdint>
#include <functional>

namespace orv {

struct TypeCompteursImport
{
    uint32_t GroupesCrees = 0;
    uint32_t GroupesModifies = 0;
    uint32_t UtilisateursCrees = 0;
    uint32_t UtilisateursModifies = 0;

    bool operator==(const TypeCompteursImport&) const = default;
};

// AListe: the list holding the base's group and user services; ABase: the base they write.
// One item that fails (a refused creation, a write) is traced and passed over.
void FusionnerBaseUtilisateurs(TListeProxiesServicesInvocables* AListe, TBaseXiUTI* ABase, TBaseXiUTI* ARecue,
                               bool ACreer, bool AMettreAJour, TTranslateurCle& ATranslateur,
                               TypeCompteursImport& ACompteurs);

ORV_RESOURCESTRING(ImplServiceUTI_ImportBaseUtilisateurs_RS_BaseTemporaireImpossible,
                   u"Import de la base utilisateurs impossible : aucune base temporaire")

class TNetBase;

class TServiceImportBaseUtilisateurs : public TServiceBaseUtilisateurs, public IServiceImportBaseUtilisateurs
{
    ORV_CLASSE(TServiceImportBaseUtilisateurs, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceImportBaseUtilisateurs)
public:
    // Makes a pair of temporary bases, never published, for the caller to free (the database
    // first); the user base's manager gives it.
    using TFabriqueBasesTemporaires = std::function<void(TBaseXi*& ABase, TNetBase*& ANetBase)>;

    TServiceImportBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies, TBaseXiUTI* ABase,
                                   TFabriqueBasesTemporaires AFabrique);

    // The stream is read whole into temporary bases, then merged; a read that raises stops the
    // call before anything is merged.
    Ref<IResultat> RecupererDonnees(TFluxSerialisable* AFluxBaseUtilisateurs, bool ACreer, bool AMettreAJour,
                                    uint32_t& ANbGroupesUtilisateursCrees, uint32_t& ANbGroupesUtilisateursModifies,
                                    uint32_t& ANbUtilisateursCrees, uint32_t& ANbUtilisateursModifies) override;

protected:
    void DeclarerProxies() override;

private:
    TFabriqueBasesTemporaires FFabrique;
};

} // namespace orv
