/*
 * Sets up the user base and the objects that serve it, then publishes them under their interface
 * identifiers for code that looks in the extension registry. The constructor's steps depend on one
 * another: the bases are created, loaded, tied to the notifications and registered before the
 * connected user is made. The destructor withdraws the same three identifiers while the members
 * still exist.
 */
#include "BaseGalerie.h"

#include "controller/I_AccesTableUtilisateurs.h"
#include "foundation/DictionnaireExtensions.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"

using namespace orv;

namespace galerie {

namespace {

class TAccesTableGalerie : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableGalerie, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    // The leading :: reaches the free function; without it the method would call itself without
    // end.
    TXiUtilisateur* GetXiUtilisateur() override { return ::orv::GetXiUtilisateur(); }
};

} // namespace

TBaseGalerie::TBaseGalerie() : FInstanciateur(CreerRef<TInstanciateurBaseUTIOVControleur>())
{
    // The notifications are global to the process, so what an earlier user of them left is dropped
    // first.
    FinaliserNotificationsBaseUtilisateurs();
    Gestion = CreerRef<TGestionBaseUtilisateurs>(FInstanciateur.get(), nullptr, nullptr,
                                                 FDossier.filePath(QStringLiteral("galerie.profils")));
    Gestion->CreerBases();
    // A failed load throws nothing here: the remaining steps still run, and the caller must look
    // at Chargee.
    Chargee = Gestion->Charger(true);
    Base = Gestion->GetBaseXiUTI();
    DefinirTransactionsNotificationsBaseUtilisateurs(
        Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                       Ref<IGestionBaseUtilisateurs>(Gestion));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID,
                                                       Ref<IGestionNetBaseUtilisateurs>(Gestion));
    Connecte = CreerRef<TGestionUtilisateurConnecte>(Ref<IAccesTableUtilisateurs>(CreerRef<TAccesTableGalerie>()));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       Ref<IGestionUtilisateurConnecte>(Connecte));
    Connecte->DefinirSuperUtilisateur();
}

TBaseGalerie::~TBaseGalerie()
{
    for (const TGUID& iid :
         {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID, IGestionUtilisateurConnecte::IID})
        TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    FinaliserNotificationsBaseUtilisateurs();
}

} // namespace galerie
