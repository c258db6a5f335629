#pragma once
// The built-in articles every server-side user base holds: the super user "SPR", the guest
// "INV", and the groups "Administration", "Modification" and "Consultation". They are made
// through the user base's services (reached through the base's proxy list), as the program's
// own work; a failed creation is journaled with its reason and leaves the number at 0.

#include "platform/rtl/ResourceString.h"
#include "tables/memory/BaseXi.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/Type_GenreAutorisation.h"
#include "userbase/Type_GenreUtilisateur.h"

namespace orv {

ORV_RESOURCESTRING(Const_BaseUtilisateurs_RS_UtilisateurSuperviseur, u"Superviseur")
ORV_RESOURCESTRING(Const_BaseUtilisateurs_RS_UtilisateurInvite, u"Invité")
ORV_RESOURCESTRING(Const_BaseUtilisateurs_RS_NomGroupeAdministration, u"Administration")
ORV_RESOURCESTRING(Const_BaseUtilisateurs_RS_NomGroupeModification, u"Modification")
ORV_RESOURCESTRING(Const_BaseUtilisateurs_RS_NomGroupeConsultation, u"Consultation")
ORV_RESOURCESTRING(GestionnaireArticlesInitiauxUTI_RS_EchecCreation, u"L'article intégré %s n'a pas pu être créé : %s")

class TBaseXiUTI;

class TGestionnaireArticlesInitiauxUTI : public TGestionnaireArticlesInitiaux
{
public:
    explicit TGestionnaireArticlesInitiauxUTI(TBaseXiUTI* ABase) : FBase(ABase) {}

    // The first user of kind AGenre, or the one created (unless ARechercheSeule); 0 when none.
    // AMotDePasse, when not empty, is the new user's first password.
    uint32_t CreerUtilisateurInitial(bool ARechercheSeule, const QString& ACivilite, const QString& ANom,
                                     const QString& APrenom, const TypeLoginChiffre& ALogin,
                                     TypeGenreUtilisateur AGenre, const QString& AMotDePasse = QString());

protected:
    TBaseXiUTI* FBase;
};

// The super user and the guest. Their first password is a setting, empty by default.
class TGestionnaireUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI
{
public:
    explicit TGestionnaireUtilisateursInitiaux(TBaseXiUTI* ABase, const QString& AMotDePasseInitial = QString())
        : TGestionnaireArticlesInitiauxUTI(ABase), FMotDePasseInitial(AMotDePasseInitial)
    {}
    void CreerArticlesInitiaux(bool ARechercheSeule) override;

private:
    QString FMotDePasseInitial;
};

class TGestionnaireGroupesUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI
{
public:
    using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
    void CreerArticlesInitiaux(bool ARechercheSeule) override;
    // The administrators group (GA_Admin) wherever it is, else the group named ANom, else the
    // one created (unless ARechercheSeule); 0 when none.
    uint32_t CreerGroupeInitial(bool ARechercheSeule, TypeGenreAutorisation AAutorisation, const QString& ANom,
                                const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
                                const TypeDroitsGenreClientMetier& ADroits);
    virtual void GetDroits(TypeGenreAutorisation AAutorisation, TypeDroitsGenreClientMetier& ADroits) = 0;
};

// The controller's: rights of its own business client only, and the "Modification" and
// "Consultation" groups in a base that had no group.
class TGestionnaireGroupesUtilisateursInitiauxOV : public TGestionnaireGroupesUtilisateursInitiaux
{
public:
    using TGestionnaireGroupesUtilisateursInitiaux::TGestionnaireGroupesUtilisateursInitiaux;
    void CompleterArticlesInitiaux(int32_t ANombreArticles) override;
    void GetDroits(TypeGenreAutorisation AAutorisation, TypeDroitsGenreClientMetier& ADroits) override;
};

} // namespace orv
