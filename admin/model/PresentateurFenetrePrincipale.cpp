/*
 * Keeps the current tab and each tab's current display, and tells the view when to create, refresh
 * or release the screen. A request to show a display goes through AfficherAffichage, which asks
 * the access questions before it changes any state and then hands over to AffichageActive, where
 * the screen is made. Lock changes and server events arrive as notifications and end in new active
 * flags, a new state line or a refreshed screen. OngletsDonnes() must come before
 * AfficherAffichage can do anything, and no screen is created until ApresDemarrage() has begun.
 */
#include "admin/model/PresentateurFenetrePrincipale.h"

#include "controller/KxServeur.h"
#include "controller/VerrouillageAdmin.h"
#include "endpoint/EvenementsClientServeur.h"
#include "foundation/GestionMessageSimple.h"
#include "serialisation/InvocateurMultiple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

namespace orv {

// The first row is the current tab after construction. The last field also decides which tabs go
// inactive when someone other than the super user unlocks.
const TypeOngletPrincipal OngletsPrincipaux[4] = {
    {IdOngletPlannings, u"TOngletPlannings", u"Plannings", false},
    {IdOngletUtilisateurs, u"TOngletUtilisateurs", u"Utilisateurs du réseau", false},
    {IdOngletParametresConnexion, u"TOngletParametresConnexion", u"Adresse de connexion", true},
    {IdOngletParametresSecurite, u"TOngletParametresSecurite", u"Sécurité", true},
};

// A display is found by tab and Id together, since "LISTE" serves three tabs. Each Onglet must
// name a row of OngletsPrincipaux, and each tab needs one row with ActiveCreation true to have a
// display to start on.
const TypeAffichagePrincipal AffichagesPrincipaux[7] = {
    {IdOngletPlannings, IdAffichageListe, u"Liste", u"Afficher la liste", u"AffichageListe",
     u"TFrameListeServeursPlanning", true},
    {IdOngletUtilisateurs, u"LST_UTIL", u"Liste des utilisateurs du réseau",
     u"Afficher la liste des utilisateurs du réseau", u"AffichageListe", u"TFicheListeUtilisateurs", true},
    {IdOngletUtilisateurs, u"LST_PRF_UTIL", u"Profils d'utilisation", u"Afficher les profils d'utilisation",
     u"AffichageProfilAutorisation", u"TFicheProfilsUtilisateurs", false},
    {IdOngletUtilisateurs, u"AFF_UTL", u"Affectation des utilisateurs", u"Affecter les utilisateurs aux profils",
     u"AffichageAffectation", u"TFicheListesAffectationUtilisateurs", false},
    {IdOngletParametresConnexion, IdAffichageListe, u"Paramétrer la connexion au contrôleur",
     u"Paramétrer la connexion au contrôleur", u"AffichageParametres", u"TFicheParametresControleur", true},
    {IdOngletParametresSecurite, IdAffichageListe, u"Gérer la connexion par adresse", u"Gérer la connexion par adresse",
     u"AffichageParametres", u"TFicheParametreSecuriteClientServeur", true},
    {IdOngletParametresSecurite, u"RECAPITULATIF", u"Liste des connexions",
     u"Afficher la liste des dernières connexions", u"AffichageListe", u"TFichePanneauControleSecuriteClientServeur",
     false},
};

TPresentateurFenetrePrincipale::TPresentateurFenetrePrincipale(IVueFenetrePrincipale& AVue,
                                                               TypeServicesFenetrePrincipale AServices)
    : FVue(AVue), FServices(std::move(AServices))
{
    for (const auto& o : OngletsPrincipaux) {
        // Active as the work group's tabs are made: the strip that gets them would otherwise
        // pass over the first tab, which is current, and make the last one current behind the
        // presenter's back.
        TypeEtatOnglet etat{QString::fromUtf16(o.Id), true, QString()};
        // The first flagged row of the tab wins, because later ones find AffichageCourant already
        // filled. Without a flagged row it would stay empty, and AfficherAffichage refuses an
        // empty display.
        for (const auto& a : AffichagesPrincipaux)
            if (a.ActiveCreation && etat.AffichageCourant.isEmpty() && etat.Id == QString::fromUtf16(a.Onglet))
                etat.AffichageCourant = QString::fromUtf16(a.Id);
        FOnglets.push_back(etat);
    }
    FOngletCourant = FOnglets.front().Id;
    if (FServices.Gestionnaire)
        if (Ref<IInvocateurMultiple> i =
                FServices.Gestionnaire->GetInvocateur(TypeInfo<TNotificationChangementVerrouillageIU>()))
            i->Ajouter(
                TNotificationChangementVerrouillageIU::De<&TPresentateurFenetrePrincipale::SurChangementVerrouillage>(
                    this));
}

TPresentateurFenetrePrincipale::~TPresentateurFenetrePrincipale()
{
    // Both subscriptions are bound to this object, so they have to go before it does; a later
    // event would otherwise call a destroyed presenter.
    SetGestionnaireServeur(nullptr);
    if (FServices.Gestionnaire)
        if (Ref<IInvocateurMultiple> i =
                FServices.Gestionnaire->GetInvocateur(TypeInfo<TNotificationChangementVerrouillageIU>()))
            i->Enlever(
                TNotificationChangementVerrouillageIU::De<&TPresentateurFenetrePrincipale::SurChangementVerrouillage>(
                    this));
}

const TypeAffichagePrincipal* TPresentateurFenetrePrincipale::TrouverAffichage(const QString& AOnglet,
                                                                               const QString& AAffichage)
{
    for (const auto& a : AffichagesPrincipaux)
        if (AOnglet == QString::fromUtf16(a.Onglet) && AAffichage == QString::fromUtf16(a.Id))
            return &a;
    return nullptr;
}

const TypeOngletPrincipal* TPresentateurFenetrePrincipale::TrouverOnglet(const QString& AOnglet)
{
    for (const auto& o : OngletsPrincipaux)
        if (AOnglet == QString::fromUtf16(o.Id))
            return &o;
    return nullptr;
}

TPresentateurFenetrePrincipale::TypeEtatOnglet* TPresentateurFenetrePrincipale::Etat(const QString& AOnglet)
{
    for (auto& o : FOnglets)
        if (o.Id == AOnglet)
            return &o;
    return nullptr;
}

const TPresentateurFenetrePrincipale::TypeEtatOnglet* TPresentateurFenetrePrincipale::Etat(const QString& AOnglet) const
{
    // The cast only shares the search: the other overload modifies nothing, and its result becomes
    // const again here.
    return const_cast<TPresentateurFenetrePrincipale*>(this)->Etat(AOnglet);
}

QString TPresentateurFenetrePrincipale::AffichageCourant(const QString& AOnglet) const
{
    const TypeEtatOnglet* e = Etat(AOnglet);
    return e ? e->AffichageCourant : QString();
}

bool TPresentateurFenetrePrincipale::OngletActif(const QString& AOnglet) const
{
    const TypeEtatOnglet* e = Etat(AOnglet);
    return e && e->Actif;
}

bool TPresentateurFenetrePrincipale::Verrouille() const
{
    // No lock service counts as locked, so access checks go to the login dialog and
    // AffichageActive creates no screen.
    return FServices.Verrou == nullptr || FServices.Verrou->EstVerrouille();
}

bool TPresentateurFenetrePrincipale::EstSuperUtilisateurConnecte() const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    // Number 0 means nobody is connected and is ruled out before the comparison, whatever number
    // the table gives for the super user.
    return utilisateurs && FServices.Connecte && FServices.Connecte->GetNumeroUtilisateur() != 0 &&
           FServices.Connecte->GetNumeroUtilisateur() == utilisateurs->NumeroSuperUtilisateur();
}

void TPresentateurFenetrePrincipale::ApresDemarrage()
{
    // Set before the login below, because a successful login redisplays the current display and
    // AffichageActive makes no screen while this is false.
    FDemarre = true;
    // Locking first sends the access check below to the login dialog instead of to the rights of a
    // number already held.
    if (FServices.Verrou)
        FServices.Verrou->SetVerrouille(true);
    const bool service = FServices.ModeService && FServices.ModeService();
    // On the desktop nothing is published before the super user has proved who they are; a
    // service has nobody to ask.
    if (service || VerifierAccesAdministration(true, true))
        if (FServices.Activer)
            (void)FServices.Activer();
    // Asked after the activation attempt, so a server that has just started counts. If the login
    // has already put the plannings list on screen, the unforced call returns without building it
    // twice.
    if (!service && FServices.ServeurActif && FServices.ServeurActif()) {
        if (FServices.AvecServeursDonnees && FServices.AvecServeursDonnees())
            (void)AfficherAffichage(QString::fromUtf16(IdOngletPlannings), QString::fromUtf16(IdAffichageListe), false);
        else
            (void)AfficherAffichage(QString::fromUtf16(IdOngletParametresConnexion),
                                    QString::fromUtf16(IdAffichageListe), false);
    }
    FVue.ActiverCommandes();
    // Active only means that a tab may be asked for; QueryActivationOnglet still checks the access
    // rights of the tab.
    for (auto& o : FOnglets)
        o.Actif = true;
    FVue.ActualiserOnglets();
    MettreAJourEtatServeur();
    MaJTitre();
}

// While locked, the login dialog decides, in the mode asked for. While unlocked, the connected
// user's record decides: a potential administrator who is not the super user passes with
// AAdministrateur false and is refused with true.
bool TPresentateurFenetrePrincipale::VerifierAccesAdministration(bool AAdministrateur, bool AReafficher)
{
    if (Verrouille()) {
        uint32_t utilisateur = 0;
        if (!FVue.Identifier(AAdministrateur, utilisateur))
            return false;
        // Stored before the redisplay, since once the lock is open the access checks read the
        // rights from this number.
        if (FServices.Connecte)
            FServices.Connecte->SetNumeroUtilisateur(utilisateur);
        if (AReafficher)
            (void)ReafficherAffichageCourant(false);
        return true;
    }
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TypeUtilisateur utilisateur;
    const uint32_t numero = FServices.Connecte ? FServices.Connecte->GetNumeroUtilisateur() : 0;
    // These refusals are silent; the message below is kept for a known user whose rights fall
    // short.
    if (utilisateurs == nullptr || numero == 0 || !utilisateurs->TryGetArticle(numero, utilisateur))
        return false;
    const bool resultat = AAdministrateur ? utilisateur.GenreUtilisateur == TypeGenreUtilisateur::GU_SuperUtilisateur
                                          : utilisateur.AdminPotentiel;
    if (!resultat)
        (void)AfficherMessageSimple(true, EslPrincipal_RS_DroitsInsuffisants(), EslPrincipal_RS_AccesImpossible(), true,
                                    false, nullptr, {}, GMS_NoticeErreur);
    return resultat;
}

bool TPresentateurFenetrePrincipale::QueryActivationOnglet(const QString& AOnglet)
{
    const TypeOngletPrincipal* onglet = TrouverOnglet(AOnglet);
    if (onglet == nullptr || !OngletActif(AOnglet))
        return false;
    // No redisplay here: the query runs in the middle of a change of tab, and redisplaying would
    // call AfficherAffichage again for the tab being left.
    return VerifierAccesAdministration(onglet->Administrateur, false);
}

bool TPresentateurFenetrePrincipale::QueryActivationAffichage(const QString& AOnglet)
{
    // An input that was running is cancelled and the change refused, so the first click only ends
    // the input and a second one changes the display.
    if (FVue.TerminerSaisie(true))
        return false;
    // With the lock open, moving between displays of a tab asks nothing more; while locked, the
    // tab's whole access check runs again.
    if (Verrouille())
        return QueryActivationOnglet(AOnglet);
    return true;
}

void TPresentateurFenetrePrincipale::AffichageActive(const QString& AOnglet, const QString& AAffichage)
{
    // Released before the lookup, so an unknown display leaves no screen at all rather than the
    // previous one.
    FVue.LibererFiche();
    const TypeAffichagePrincipal* a = TrouverAffichage(AOnglet, AAffichage);
    // The strip asked its questions before making the display current: it is current here,
    // whether its screen shows or not.
    if (a) {
        FOngletCourant = AOnglet;
        // Etat cannot be null here: a display that was found names a tab of OngletsPrincipaux, and
        // the constructor made a state for each of those.
        Etat(AOnglet)->AffichageCourant = AAffichage;
    }
    // The lock is open until the start step closes it: a display made current by the strip as it
    // gets its tabs shows nothing before anyone has logged in.
    if (!FDemarre || Verrouille())
        return;
    if (a && a->Fiche)
        FVue.CreerFiche(*a);
}

bool TPresentateurFenetrePrincipale::AfficherAffichage(const QString& AOnglet, const QString& AAffichage, bool AForcer)
{
    if (!FOngletsDonnes)
        return false;
    TypeEtatOnglet* etat = Etat(AOnglet);
    if (etat == nullptr || TrouverAffichage(AOnglet, AAffichage) == nullptr)
        return false;
    // False here means there was nothing to do. The test on the screen matters after a lock: the
    // display is still current but its screen is gone, so the request goes on and builds it again.
    if (!AForcer && FOngletCourant == AOnglet && etat->AffichageCourant == AAffichage && FVue.FicheAffichee())
        return false;
    // The parents first: a tab that is not current yet asks its own question.
    if (FOngletCourant != AOnglet && !QueryActivationOnglet(AOnglet))
        return false;
    if (!QueryActivationAffichage(AOnglet))
        return false;
    FOngletCourant = AOnglet;
    etat->AffichageCourant = AAffichage;
    AffichageActive(AOnglet, AAffichage);
    FVue.ActualiserOnglets();
    return true;
}

bool TPresentateurFenetrePrincipale::ReafficherAffichageCourant(bool AForcer)
{
    if (!FOngletsDonnes || FOngletCourant.isEmpty())
        return false;
    return AfficherAffichage(FOngletCourant, AffichageCourant(FOngletCourant), AForcer);
}

void TPresentateurFenetrePrincipale::ClicActivation()
{
    if (FVue.TerminerSaisie(true))
        return;
    // The server's state is read after the login, so the click switches the state found at that
    // moment. The state line is not touched here; it follows the activation event.
    if (VerifierAccesAdministration(true, true)) {
        if (FServices.ServeurActif && FServices.ServeurActif()) {
            if (FServices.Desactiver)
                (void)FServices.Desactiver();
        } else if (FServices.Activer) {
            (void)FServices.Activer();
        }
    }
    ActualiserFicheCourante();
}

void TPresentateurFenetrePrincipale::ClicVerrou()
{
    // Unlocking has no call of its own: the redisplay finds the lock closed and runs the tab's
    // access check, which opens the login dialog.
    if (Verrouille())
        (void)ReafficherAffichageCourant(false);
    else if (FServices.Verrou)
        FServices.Verrou->SetVerrouille(true);
}

void TPresentateurFenetrePrincipale::MettreAJourEtatServeur()
{
    // Without a ServeurActif service the server is shown as deactivated. The button's caption
    // names the opposite action.
    const bool actif = FServices.ServeurActif && FServices.ServeurActif();
    FVue.SetEtatServeur(EslPrincipal_RS_Controleur() + u' ' + EslPrincipal_RS_Produit() + u' ' +
                            (actif ? EslPrincipal_RS_Active() : EslPrincipal_RS_Desactive()),
                        actif, actif ? EslPrincipal_RS_DesactiverControleur() : EslPrincipal_RS_ActiverControleur());
    ActualiserFicheCourante();
}

void TPresentateurFenetrePrincipale::ActualiserFicheCourante()
{
    // With no screen shown, as after a lock, server events end here without effect.
    if (FVue.FicheAffichee())
        FVue.ActualiserFiche();
}

void TPresentateurFenetrePrincipale::SurChangementVerrouillage(TObject*, bool AVerrouille)
{
    if (AVerrouille) {
        // A list's in-place input may be running in its own event loop: it ends before the
        // screen that holds it goes away.
        (void)FVue.TerminerSaisie(true);
        FVue.LibererFiche();
        FVue.AfficherPanneauVerrouille(true);
    } else {
        FVue.AfficherPanneauVerrouille(false);
    }
    FVue.ActualiserBoutonVerrou();
    // While locked every tab stays active, so that clicking one can lead to the login. Once a
    // potential administrator who is not the super user has unlocked, "PLANGS" and "UTLS" stay
    // active while "PRM_CNX" and "PRM_SECR" do not.
    const bool parametres = AVerrouille || EstSuperUtilisateurConnecte();
    for (auto& o : FOnglets) {
        const TypeOngletPrincipal* onglet = TrouverOnglet(o.Id);
        o.Actif = !onglet->Administrateur || parametres;
    }
    FVue.ActualiserOnglets();
    MaJTitre();
}

namespace {
template <class TEvenement>
void AbonnerEvenementFenetre(TGestionnaireInvocateursMultiples* AGestionnaire, const TEvenement& AAbonne, bool AAbonner)
{
    // An event for which the manager gives no invoker is skipped silently, both when adding and
    // when removing.
    if (Ref<IInvocateurMultiple> i = AGestionnaire->GetInvocateur(TypeInfo<TEvenement>())) {
        if (AAbonner)
            i->Ajouter(AAbonne);
        else
            i->Enlever(AAbonne);
    }
}
} // namespace

void TPresentateurFenetrePrincipale::AbonnerServeur(bool AAbonner)
{
    if (!FGestionnaireServeur)
        return;
    using P = TPresentateurFenetrePrincipale;
    // The same list serves to subscribe and to unsubscribe, so an event added here is also removed
    // when the server changes.
    AbonnerEvenementFenetre(FGestionnaireServeur,
                            TEvenementChangementActivationTcp::De<&P::SurChangementActivationTcp>(this), AAbonner);
    AbonnerEvenementFenetre(FGestionnaireServeur,
                            TEvenementChangementBaseUtilisateurs::De<&P::SurChangementBaseUtilisateurs>(this),
                            AAbonner);
    AbonnerEvenementFenetre(FGestionnaireServeur,
                            TEvenementChangementsClientsConnectes::De<&P::SurChangementsClientsConnectes>(this),
                            AAbonner);
}

void TPresentateurFenetrePrincipale::SetGestionnaireServeur(TGestionnaireInvocateursMultiples* AGestionnaire)
{
    if (AGestionnaire == FGestionnaireServeur)
        return;
    // The field must still hold the previous manager here, as AbonnerServeur works on it. That
    // manager must therefore still exist: pass nullptr before destroying it.
    AbonnerServeur(false);
    FGestionnaireServeur = AGestionnaire;
    AbonnerServeur(true);
}

void TPresentateurFenetrePrincipale::SurChangementActivationTcp(bool)
{
    if (FServices.Terminaison && FServices.Terminaison())
        return;
    MettreAJourEtatServeur();
}

void TPresentateurFenetrePrincipale::SurChangementBaseUtilisateurs(TypeGenreTableBU, TypeGenreModifBU, uint32_t)
{
    // Whatever table or record changed, the whole screen is refreshed.
    ActualiserFicheCourante();
}

void TPresentateurFenetrePrincipale::SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes,
                                                                    const TypeTableauInfosConnexions&)
{
    ActualiserFicheCourante();
}

void TPresentateurFenetrePrincipale::MaJTitre()
{
    QString titre = FServices.TitreApplication ? FServices.TitreApplication() : QString();
    // Locking keeps the lock's user for the next login; the title shows nobody meanwhile.
    const uint32_t numero = FServices.Connecte && !Verrouille() ? FServices.Connecte->GetNumeroUtilisateur() : 0;
    // With number 0, which a closed lock also gives, the title is the application's alone.
    if (TXiUtilisateur* utilisateurs = GetXiUtilisateur(); numero != 0 && utilisateurs)
        titre += QStringLiteral(" - ") + utilisateurs->LibelleUtilisateur(numero) + u' ' + EslPrincipal_RS_Connecte();
    FTitre = titre;
    FVue.SetTitre(titre);
}

bool TPresentateurFenetrePrincipale::PeutFermer()
{
    if (FVue.TerminerSaisie(true))
        return false;
    if (!VerifierAccesAdministration(true, true))
        return false;
    // Reached only after the login, so a refused login leaves the server running. Without a
    // Desactiver service the window may close; otherwise its answer decides, and a refusal keeps
    // the window open.
    return !FServices.Desactiver || FServices.Desactiver();
}

QString TPresentateurFenetrePrincipale::LegendeMAJAutomatique(bool AActive)
{
    return AActive ? EslPrincipal_RS_DesactiverMAJAuto() : EslPrincipal_RS_ActiverMAJAuto();
}

QString TPresentateurFenetrePrincipale::BasculerMAJAutomatique()
{
    if (!FServices.LireMAJAutomatique || !FServices.EcrireMAJAutomatique)
        return QString();
    if (!VerifierAccesAdministration(true, true))
        return QString();
    const bool active = !FServices.LireMAJAutomatique();
    // The caption below comes from reading the switch again, not from this variable, so a write
    // that did not take gives back the old caption.
    FServices.EcrireMAJAutomatique(active);
    // The caption follows the switch at once rather than at the next start.
    return LegendeMAJAutomatique(FServices.LireMAJAutomatique());
}

} // namespace orv
