#pragma once
// A user base in a temporary folder for a screens' page: registered in the extension registry
// while the page renders, the supervisor acting, all of it taken away with the object.

#include "controller/GestionUtilisateurConnecte.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"

#include <QTemporaryDir>

namespace galerie {

class TBaseGalerie
{
public:
    TBaseGalerie();
    ~TBaseGalerie();
    TBaseGalerie(const TBaseGalerie&) = delete;
    TBaseGalerie& operator=(const TBaseGalerie&) = delete;

    // False when the new base could not be loaded: the page then renders nothing.
    bool Chargee = false;

protected:
    QTemporaryDir FDossier;
    orv::Ref<orv::TInstanciateurBaseUTIOVControleur> FInstanciateur;

public:
    orv::Ref<orv::TGestionBaseUtilisateurs> Gestion;
    orv::TBaseXiUTI* Base = nullptr;
    orv::Ref<orv::TGestionUtilisateurConnecte> Connecte;
};

} // namespace galerie
