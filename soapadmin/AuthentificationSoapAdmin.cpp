/*
 * Decides from a request's headers and the client's address who is calling, then runs the SOAP
 * call under that identity. Verifier leaves its verdict in FActeur and FNumeroUtilisateur, and
 * ComposerReponse consumes both, so the two must run in that order for each request. Callbacks
 * held by the handler supply the loopback test, the failure report and the address refusal;
 * RelierBlackListSoapAdmin binds the last two to the black list.
 */
#include "soapadmin/AuthentificationSoapAdmin.h"

#include "http/I_ConnexionHttp.h"
#include "network/BlackListageClientServeur.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "userbase/BaseXiUTI.h"

#include <arpa/inet.h>

#include <optional>

namespace orv {

using namespace Qt::StringLiterals;

TTraitementRequeteSoapAdminControleur::TTraitementRequeteSoapAdminControleur(TInvocateurSoap* AInvocateur)
    : TTraitementRequeteSoap(AInvocateur), FEstBoucleLocale(&EstAdresseBoucleLocale)
{}

bool TTraitementRequeteSoapAdminControleur::EstAdresseBoucleLocale(const QString& AAdresse)
{
    // inet_pton takes only a complete numeric address, so a host name or an address followed by a
    // port ends up as not loopback.
    const QByteArray texte = AAdresse.trimmed().toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, texte.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, texte.constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    // An IPv4 client seen through an IPv6 socket.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

uint32_t TTraitementRequeteSoapAdminControleur::UtilisateurAuthentifie(const QString& ALogin,
                                                                       const QString& AMotDePasse)
{
    const auto connecte = GetGestionUtilisateurConnecte();
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (!connecte || utilisateurs == nullptr)
        return 0;
    TypeLoginChiffre login;
    login.SetEnClair(ALogin);
    TypeMotDePasseChiffre motDePasse;
    motDePasse.SetEnClair(AMotDePasse);
    TypeResultatReponseLogin resultat{};
    uint32_t numero = 0;
    // A valid login that yields number 0 or the guest gets the same answer as a wrong password.
    if (!connecte->VerifierLoginMotDePasse(login, motDePasse, resultat, numero) || numero == 0 ||
        numero == utilisateurs->NumeroInvite())
        return 0;
    return numero;
}

// Only malformed or rejected credentials come through here. A held-back address and a request
// without credentials are answered directly in Verifier and are not reported as failures.
bool TTraitementRequeteSoapAdminControleur::Refuser(IConnexionHttp& AClient)
{
    if (FSignalerEchec)
        FSignalerEchec(AClient.GetAdresseIPClient());
    AClient.RepondreInterdit();
    return false;
}

bool TTraitementRequeteSoapAdminControleur::Verifier(IConnexionHttp& AClient)
{
    // Reset first, so that an early return leaves no identity from an earlier request.
    FActeur = TypeActeurSoap::AS_Personne;
    FNumeroUtilisateur = 0;
    if (!TTraitementRequeteSoap::Verifier(AClient))
        return false;
    const QString adresse = AClient.GetAdresseIPClient();
    if (FAdresseRefusee && FAdresseRefusee(adresse)) {
        AClient.RepondreInterdit();
        return false;
    }
    const QString valeur = AClient.GetEnteteRequete(EntetesRequeteHttp::Authorization).trimmed();
    if (valeur.isEmpty()) {
        // The loopback privilege needs an absent or blank header: a local client that does send
        // credentials is judged on them, with no fallback to the super user.
        if (FEstBoucleLocale && FEstBoucleLocale(adresse)) {
            FActeur = TypeActeurSoap::AS_SuperUtilisateur;
            return true;
        }
        AClient.RepondreNonAutorise(TraitementRequeteSoap_RS_RealmBasic());
        return false;
    }
    if (!valeur.startsWith(u"Basic "_s))
        return Refuser(AClient);
    const auto decode =
        QByteArray::fromBase64Encoding(valeur.mid(6).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decode)
        return Refuser(AClient);
    const QString paire = QString::fromUtf8(*decode);
    // The first colon separates, so a password may contain others: "ana:x:y" gives login "ana" and
    // password "x:y". Index 0, an empty login, is refused like a missing colon.
    const qsizetype deuxPoints = paire.indexOf(u':');
    if (deuxPoints <= 0)
        return Refuser(AClient);
    FNumeroUtilisateur = UtilisateurAuthentifie(paire.left(deuxPoints), paire.mid(deuxPoints + 1));
    if (FNumeroUtilisateur == 0)
        return Refuser(AClient);
    FActeur = TypeActeurSoap::AS_Utilisateur;
    return true;
}

std::string TTraitementRequeteSoapAdminControleur::CompteAppelant(IConnexionHttp&)
{
    return FActeur == TypeActeurSoap::AS_Utilisateur ? "utilisateur " + std::to_string(FNumeroUtilisateur)
                                                     : std::string();
}

void TTraitementRequeteSoapAdminControleur::ComposerReponse(IConnexionHttp& AConnexion)
{
    // Copied and cleared before the call runs, so one verdict serves one response.
    const TypeActeurSoap acteur = FActeur;
    const uint32_t numero = FNumeroUtilisateur;
    FActeur = TypeActeurSoap::AS_Personne;
    FNumeroUtilisateur = 0;
    const auto connecte = GetGestionUtilisateurConnecte();
    std::optional<TPorteeContexteUtilisateurConnecte> portee;
    if (connecte) {
        // Opened before the reset, since the scope must capture the previous acting user; it lasts
        // until this method returns.
        portee.emplace(*connecte);
        // Whoever acted before (a protocol order, the screens) is not the one calling now.
        connecte->Reinitialiser();
        TypeUtilisateur utilisateur;
        TXiUtilisateur* utilisateurs = GetXiUtilisateur();
        // If the user's record can no longer be read, the context stays reset and the call runs
        // without that user's identity.
        if (acteur == TypeActeurSoap::AS_SuperUtilisateur)
            connecte->DefinirSuperUtilisateur();
        else if (acteur == TypeActeurSoap::AS_Utilisateur && utilisateurs != nullptr &&
                 utilisateurs->TryGetArticleSansInit(numero, utilisateur))
            connecte->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif,
                                      uint8_t(utilisateur.GenreUtilisateur), utilisateur.Ident, 0);
    }
    TTraitementRequeteSoap::ComposerReponse(AConnexion);
}

void RelierBlackListSoapAdmin(TTraitementRequeteSoapAdminControleur& ATraitement,
                              TClassBlackListageClientServeur* ABlackList)
{
    if (ABlackList == nullptr)
        return;
    ATraitement.SetSignalementEchec([ABlackList](const QString& AAdresse) {
        ABlackList->EnregistrerResultatEvenement(u"Authentification"_s, AAdresse, QString(), true,
                                                 AuthentificationSoapAdmin_RS_IdentifiantsRefuses());
    });
    ATraitement.SetAdresseRefusee([ABlackList](const QString& AAdresse) {
        TDateTime delai;
        return !ABlackList->AutoriserEvenement(AAdresse, QString(), delai);
    });
}

} // namespace orv
