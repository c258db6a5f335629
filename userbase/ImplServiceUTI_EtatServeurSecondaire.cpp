/*
 * Moves a secondary server's stored state between stopped, launched and in service, and announces
 * each change that is written. Every report passes the same gates in the same order: the write
 * right, the announced connection, then whether the article may be modified. The body next weighs
 * who is reporting and the state read from the table, edits a local copy of the record and hands
 * it to Ecrire. Since that write comes after every refusal, a rejected report leaves the table as
 * it was.
 */
#include "userbase/ImplServiceUTI_EtatServeurSecondaire.h"

#include "network/I_Serveur.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

namespace orv {

void TServiceEtatServeurSecondaire::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceEtatServeurSecondaire>>(),
                         {
                             {"ServeurSecondaireArrete", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ServeurSecondaireLance", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ServeurSecondaireEnService", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                         });
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(),
                         {
                             {"ServeurSecondaireLance", "ANomPosteHote", champs_uti::NomMachine.LongueurMax},
                         });
}

void TServiceEtatServeurSecondaire::Ecrire(uint32_t ANumeroServeurSecondaire, const TypeServeurSecondaire& AServeur)
{
    // The notice follows the write, so a write that raises announces nothing. It carries the
    // record's Ident, not the article number.
    XiServeurSecondaire()->ModifierArticle(ANumeroServeurSecondaire, &AServeur);
    NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Modification, AServeur.Ident, XiServeurSecondaire());
}

void TServiceEtatServeurSecondaire::ServeurSecondaireArrete(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion)
{
    VerifierDroitEcriture();
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerModification(XiServeurSecondaire(), ANumeroServeurSecondaire);
    TypeServeurSecondaire serveur;
    XiServeurSecondaire()->GetArticle(ANumeroServeurSecondaire, serveur);
    // VerifierConnexionAnnoncee lets a network caller through for its own connection, so this
    // narrower test is still needed. It precedes the state test: such a caller is refused even
    // when the server is already stopped.
    if (AIdentConnexion != IdentConnexionControleur)
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_ArretRefuse());
    if (serveur.Etat == TypeEtatServeur::ES_Arrete)
        return;
    serveur.Etat = TypeEtatServeur::ES_Arrete;
    Ecrire(ANumeroServeurSecondaire, serveur);
}

void TServiceEtatServeurSecondaire::ServeurSecondaireLance(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion,
                                                           const QString& ANomPosteHote)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomPosteHote, champs_uti::NomMachine);
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerModification(XiServeurSecondaire(), ANumeroServeurSecondaire);
    TypeServeurSecondaire serveur;
    XiServeurSecondaire()->GetArticle(ANumeroServeurSecondaire, serveur);
    const bool controleur = AIdentConnexion == IdentConnexionControleur;
    QStringList adresses;
    if (!controleur && !AdressesClientConnexion(AIdentConnexion, adresses))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_EmetteurInconnu());
    // Only ES_Lance is refused. A server in service that reports a launch drops back to ES_Lance
    // and needs ServeurSecondaireEnService again.
    if (serveur.Etat == TypeEtatServeur::ES_Lance)
        throw Exception(ImplServiceUTI_EtatServeurSecondaire_RS_DejaLance());
    // An empty name skips the binding and keeps the stored parameters. Otherwise the binding
    // alters only the local copy, which reaches the table together with the new state.
    if (!ANomPosteHote.isEmpty() && !LierAuPosteHote(serveur.ParametresPublication, adresses, ANomPosteHote))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_PosteRefuse());
    serveur.Etat = TypeEtatServeur::ES_Lance;
    Ecrire(ANumeroServeurSecondaire, serveur);
    // No connection has the controller's number: there is nothing to record it on.
    if (!controleur)
        if (const Ref<IServeur> serveurControleur = GetServeur())
            serveurControleur->SetIdentServeurSecondaire(AIdentConnexion, serveur.Ident);
}

void TServiceEtatServeurSecondaire::ServeurSecondaireEnService(uint32_t ANumeroServeurSecondaire,
                                                               int32_t AIdentConnexion)
{
    VerifierDroitEcriture();
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerModification(XiServeurSecondaire(), ANumeroServeurSecondaire);
    if (AIdentConnexion != IdentConnexionControleur)
        throw Exception(ImplServiceUTI_EtatServeurSecondaire_RS_MiseEnServiceRefusee());
    TypeServeurSecondaire serveur;
    XiServeurSecondaire()->GetArticle(ANumeroServeurSecondaire, serveur);
    // ES_EnService fails this test just as ES_Arrete does, so a repeated call raises, whereas a
    // repeated ServeurSecondaireArrete returns quietly.
    if (serveur.Etat != TypeEtatServeur::ES_Lance)
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_MiseEnServiceArrete());
    serveur.Etat = TypeEtatServeur::ES_EnService;
    Ecrire(ANumeroServeurSecondaire, serveur);
}

} // namespace orv
