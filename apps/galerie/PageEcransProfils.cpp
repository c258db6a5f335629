// Page "ecrans-profils": the profiles screen on a modification profile's general rights, on a
// consultation profile, on the rooms with the boxes that wait for another right, and the
// assignments screen with one planning selected, all over a user base of the page's own made in
// a temporary folder and gone with it.

#include "BaseGalerie.h"
#include "Galerie.h"

#include "admin/widgets/FicheListesAffectationUtilisateurs.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "foundation/DictionnaireExtensions.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace orv;

namespace galerie {

namespace {

// Fills a small user base with two plannings and three users, then captures the profiles screen
// and the assignments screen over it. The helper creates a standard user, sets whether he may
// administer, and returns the number that the assignment calls take. Each of the three users joins
// the first planning through a different group, so the groups are looked up and the plannings
// created before the assignments, and the assignments come before either screen is built. Both
// screens work as the supervisor and share one skin.
uint32_t UtilisateurGalerieProfils(TBaseXiUTI* ABase, const QString& ALogin, bool AAdministrateur)
{
    uint32_t numero = 0;
    TypeLoginChiffre login;
    login.SetEnClair(ALogin);
    // The login doubles as the family name, with title and first name left empty; the new user's
    // number comes back through the last argument.
    GetServiceUtilisateurDeBase(ABase)->Creer(QString(), ALogin, QString(), login, TypeGenreUtilisateur::GU_Standard,
                                              numero);
    (void)ModifierAdminPotentielUtilisateur(numero, AAdministrateur);
    return numero;
}

} // namespace

std::vector<TypeVignette> RendrePageEcransProfils()
{
    std::vector<TypeVignette> vignettes;
    TBaseGalerie galerie;
    // When the base did not load, the page gives an empty list and stops before its first use of
    // the base pointer.
    if (!galerie.Chargee)
        return vignettes;
    TBaseXiUTI* base = galerie.Base;
    const Ref<TGestionUtilisateurConnecte>& connecte = galerie.Connecte;
    const uint32_t spr = base->XiUtilisateur()->NumeroSuperUtilisateur();
    TypeUtilisateur superviseur;
    base->XiUtilisateur()->GetArticle(spr, superviseur);
    // The kind of user and the identity come from the supervisor's record, so it has to be read
    // just before this call.
    connecte->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, uint8_t(superviseur.GenreUtilisateur),
                              superviseur.Ident, 0);

    // Only the first planning receives users; the second is there so that the assignments screen
    // has one planning chosen and another left out.
    uint32_t planning = 0, autre = 0;
    (void)CreerServeurDonnees(QStringLiteral("Annee2026"), planning);
    (void)CreerServeurDonnees(QStringLiteral("Archives"), autre);
    // These groups are found by name, not created here, so the texts must match names present in
    // the base. The numbers serve the assignments and, for the last two, the choice of profile on
    // the screen.
    const uint32_t administration = base->XiGroupeUtilisateurs()->NumeroParNom(QStringLiteral("Administration"));
    const uint32_t modification = base->XiGroupeUtilisateurs()->NumeroParNom(QStringLiteral("Modification"));
    const uint32_t consultation = base->XiGroupeUtilisateurs()->NumeroParNom(QStringLiteral("Consultation"));
    (void)AffecterUtilisateurGroupe(UtilisateurGalerieProfils(base, QStringLiteral("adm"), true), administration,
                                    planning);
    (void)AffecterUtilisateurGroupe(UtilisateurGalerieProfils(base, QStringLiteral("alice"), false), modification,
                                    planning);
    (void)AffecterUtilisateurGroupe(UtilisateurGalerieProfils(base, QStringLiteral("bob"), false), consultation,
                                    planning);

    // Both forms are given the address of this skin, so it is declared outside their blocks and
    // outlives them.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    {
        TFicheProfilsUtilisateurs fiche(nullptr, &olive);
        fiche.SetUtilisateurConnecte(spr);
        fiche.resize(820, 470);
        fiche.show();
        QCoreApplication::processEvents();
        fiche.SelectionnerProfil(modification);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("modif-generalites"), Capture(fiche)});
        fiche.SelectionnerProfil(consultation);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("consult"), Capture(fiche)});
        // The previous capture left the consultation profile selected. The modification profile
        // has to be chosen again before the category, or the rooms would be pictured for the wrong
        // profile.
        fiche.SelectionnerProfil(modification);
        fiche.SelectionnerCategorie(6);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("salles"), Capture(fiche)});
    }
    {
        TFicheListesAffectationUtilisateurs fiche(nullptr, &olive);
        fiche.SetUtilisateurConnecte(spr);
        fiche.resize(720, 360);
        fiche.show();
        QCoreApplication::processEvents();
        fiche.SelectionnerPlannings({planning});
        vignettes.push_back({QStringLiteral("affectations"), QStringLiteral("planning-choisi"), Capture(fiche)});
    }

    return vignettes;
}

} // namespace galerie
