/*
 * Moves a data server between stopped, launched and in service, on the word of a connection, and
 * records the host it was launched from. Each operation checks the right to write, then that the
 * caller may speak for the connection it names, then that the server may change, and only then
 * reads the record and tests its state. Ecrire stores the new record and announces it. The free
 * functions hold the connection and host checks, and rely on the server's knowledge of its
 * connected clients.
 */
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"

#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "network/KXIPAddress.h"
#include "network/Tables_CommIP.h"
#include "platform/text/Format.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"

namespace orv {

namespace {

// The program itself: its own work, or a call that came through no connection.
bool EstProgrammeLuiMeme()
{
    if (TPorteeTravailSysteme::EnCours())
        return true;
    // Connection 0 means that the call came through no connection. When no manager is registered
    // the answer is false, so only system work then counts as the program itself.
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    return gestion && gestion->GetIdentConnexion() == 0;
}

bool EstEnfantDuRelais(int32_t AIdentConnexion, int32_t AIdentRelais)
{
    const Ref<IServeur> serveur = GetServeur();
    if (!serveur)
        return false;
    // The supposed parent must itself be connected and be a relay, otherwise its children do not
    // count. With relay 12 and a client 30 whose parent is 12, the pair (30, 12) is accepted,
    // while (12, 12) is not, since a relay is not its own child.
    TypeClientIP relais;
    if (!serveur->GetClientConnecte(AIdentRelais, relais) || relais.GenreClient != TypeGenreProcess::GP_Relais)
        return false;
    TypeClientIP enfant;
    return serveur->GetClientConnecte(AIdentConnexion, enfant) && enfant.IdentConnexion != AIdentRelais &&
           enfant.IdentConnexionParent == AIdentRelais;
}

} // namespace

void VerifierConnexionAnnoncee(int32_t AIdentConnexion)
{
    if (EstProgrammeLuiMeme())
        return;
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    const int32_t propre = gestion ? gestion->GetIdentConnexion() : 0;
    // A caller may name its own connection or, if it is a relay, one of its children. The
    // controller's number is refused to every connection, even one that carries it, so only the
    // program itself, let through above, can announce it.
    if (propre != 0 && AIdentConnexion != IdentConnexionControleur &&
        (AIdentConnexion == propre || EstEnfantDuRelais(AIdentConnexion, propre)))
        return;
    throw Exception(Format(ImplServiceUTI_EtatServeurDonnees_RS_ConnexionUsurpee_D(), {AIdentConnexion}));
}

bool AdressesClientConnexion(int32_t AIdentConnexion, QStringList& AAdresses)
{
    // Cleared first, so that a false result comes with an empty list and not with the caller's
    // earlier content.
    AAdresses.clear();
    const Ref<IServeur> serveur = GetServeur();
    TypeClientIP client;
    if (!serveur || !serveur->GetClientConnecte(AIdentConnexion, client))
        return false;
    AAdresses = client.AdressesIpLocales;
    return true;
}

bool LierAuPosteHote(TypeParametresPublication& AParametres, const QStringList& AAdressesClient, const QString& AHote)
{
    // Addresses are compared once parsed, not as text, so two spellings of the same address can
    // match.
    std::vector<TObjetPossede<TIPAddress>> client;
    for (const QString& texte : AAdressesClient)
        client.push_back(TIPAddress::Parse(texte));
    // Every stored address must be found among the client's, but the client may have more. With A
    // stored, a client showing A and B is accepted and its list replaces the stored one; if both
    // are kept, a later client showing only A is refused. An empty stored list accepts any client.
    // A refusal returns before AParametres is touched.
    for (const QString& stockee : AParametres.AdressesIPLocale) {
        const TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(stockee);
        bool trouvee = false;
        for (const TObjetPossede<TIPAddress>& autre : client)
            if (TIPAddress::Equal(adresse.get(), autre.get())) {
                trouvee = true;
                break;
            }
        if (!trouvee)
            return false;
    }
    AParametres.AdressesIPLocale = AdressesIpLocalesBornees(
        TOpenArray<QString>(std::span<const QString>(AAdressesClient.constData(), size_t(AAdressesClient.size()))));
    // An empty host name keeps the one already stored.
    if (!AHote.isEmpty())
        AParametres.NomMachineLocal = AHote;
    return true;
}

void TServiceEtatServeurDonnees::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceEtatServeurDonnees>>(),
                         {
                             {"ServeurDonneesArrete", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ServeurDonneesLance", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ServeurDonneesEnService", "ANumeroServeurDonnees", XiServeurDonnees()},
                         });
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(),
                         {
                             {"ServeurDonneesLance", "ANomPosteHote", champs_uti::NomMachine.LongueurMax},
                         });
}

void TServiceEtatServeurDonnees::Ecrire(uint32_t ANumeroServeurDonnees, const TypeServeurDonnees& AServeur)
{
    XiServeurDonnees()->ModifierArticle(ANumeroServeurDonnees, &AServeur);
    // Comes after the write, so a modification that throws is not announced.
    NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Modification, AServeur.Ident, XiServeurDonnees());
}

void TServiceEtatServeurDonnees::ControlerChangementEtat(uint32_t ANumeroServeurDonnees)
{
    // Shared by the three operations, which call it before reading the record, so a protected
    // server is refused whatever its state.
    ControlerModification(XiServeurDonnees(), ANumeroServeurDonnees);
    if (XiServeurDonnees()->EstServeurProtege(ANumeroServeurDonnees))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_ServeurProtege());
}

void TServiceEtatServeurDonnees::ServeurDonneesArrete(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion)
{
    VerifierDroitEcriture();
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerChangementEtat(ANumeroServeurDonnees);
    TypeServeurDonnees serveur;
    XiServeurDonnees()->GetArticle(ANumeroServeurDonnees, serveur);
    // The earlier check refuses the controller's number to every connection, so a stop gets past
    // this line only when the program itself announces it.
    if (AIdentConnexion != IdentConnexionControleur)
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_ArretRefuse());
    // Stopping a stopped server succeeds without a write or a notification.
    if (serveur.Etat == TypeEtatServeur::ES_Arrete)
        return;
    serveur.Etat = TypeEtatServeur::ES_Arrete;
    Ecrire(ANumeroServeurDonnees, serveur);
}

void TServiceEtatServeurDonnees::ServeurDonneesLance(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion,
                                                     const QString& ANomPosteHote)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomPosteHote, champs_uti::NomMachine);
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerChangementEtat(ANumeroServeurDonnees);
    TypeServeurDonnees serveur;
    XiServeurDonnees()->GetArticle(ANumeroServeurDonnees, serveur);
    QStringList adresses;
    // The addresses come from what the server knows of the connection, not from the caller's
    // arguments, so an unknown connection cannot launch anything.
    if (!AdressesClientConnexion(AIdentConnexion, adresses))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_EmetteurInconnu());
    if (serveur.Etat == TypeEtatServeur::ES_Lance)
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_DejaLance());
    // Changes only the local copy. The new addresses and host name are stored together with the
    // state by the single Ecrire below, and a refusal leaves the table as it was.
    if (!LierAuPosteHote(serveur.ParametresPublication, adresses, ANomPosteHote))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_PosteRefuse());
    serveur.Etat = TypeEtatServeur::ES_Lance;
    Ecrire(ANumeroServeurDonnees, serveur);
    // The connection was found above, so the server is registered.
    if (const Ref<IServeur> serveurControleur = GetServeur())
        serveurControleur->SetIdentServeurDonnees(AIdentConnexion, serveur.Ident);
}

void TServiceEtatServeurDonnees::ServeurDonneesEnService(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion)
{
    VerifierDroitEcriture();
    VerifierConnexionAnnoncee(AIdentConnexion);
    ControlerChangementEtat(ANumeroServeurDonnees);
    TypeServeurDonnees serveur;
    XiServeurDonnees()->GetArticle(ANumeroServeurDonnees, serveur);
    // Only a launched server can enter service: a stopped one is refused, and so is one already in
    // service.
    if (serveur.Etat != TypeEtatServeur::ES_Lance)
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_MiseEnServiceArrete());
    QStringList adresses;
    // The addresses themselves are not used here. The call makes sure that the announced
    // connection is still known before the state changes.
    if (!AdressesClientConnexion(AIdentConnexion, adresses))
        throw Exception(ImplServiceUTI_EtatServeurDonnees_RS_EmetteurInconnu());
    serveur.Etat = TypeEtatServeur::ES_EnService;
    Ecrire(ANumeroServeurDonnees, serveur);
}

} // namespace orv
