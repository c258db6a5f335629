#pragma once
// The controller's SOAP administration handler: who may call, and as whom the call runs.
// A client on the loopback without credentials is the controller's own machine and acts as the
// super user; every other client gives HTTP Basic credentials, checked against the user base
// through the connected-user check (the guest is never accepted). The call then runs with that
// user as the acting user, the previous acting user restored afterwards whatever happens, as
// the protocol's server does for its orders. A refused credential counts as a failed
// identification of its address. Main thread only.

#include "soap/TraitementRequeteSoap.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace orv {

class TClassBlackListageClientServeur;

ORV_RESOURCESTRING(AuthentificationSoapAdmin_RS_IdentifiantsRefuses, u"Identifiants HTTP refusés")

// True when the address is the machine's own (the loopback).
using TypeClassementPairSoap = std::function<bool(const QString& AAdresse)>;
// Told of each refused credential with the client's address (the address black list).
using TypeSignalementEchecSoap = std::function<void(const QString& AAdresse)>;
// True when the address is black-listed: its requests are refused before any check.
using TypeAdresseRefuseeSoap = std::function<bool(const QString& AAdresse)>;

class TTraitementRequeteSoapAdminControleur : public TTraitementRequeteSoap
{
public:
    explicit TTraitementRequeteSoapAdminControleur(TInvocateurSoap* AInvocateur);

    bool Verifier(IConnexionHttp& AClient) override;
    // Who calls is decided on the headers alone, so a refused client is answered before its
    // body is read: nothing of it is held for a caller the service will not hear.
    bool VerifierPost(IConnexionHttp& AClient) override { return Verifier(AClient); }
    // The user the credentials named, by number: the same user from any address, under any
    // spelling of the login, holds one share of the bodies the server keeps.
    std::string CompteAppelant(IConnexionHttp& AClient) override;
    void ComposerReponse(IConnexionHttp& AConnexion) override;

    void SetClassementPair(TypeClassementPairSoap A) { FEstBoucleLocale = std::move(A); }
    void SetSignalementEchec(TypeSignalementEchecSoap A) { FSignalerEchec = std::move(A); }
    void SetAdresseRefusee(TypeAdresseRefuseeSoap A) { FAdresseRefusee = std::move(A); }

    static bool EstAdresseBoucleLocale(const QString& AAdresse);

private:
    enum class TypeActeurSoap : uint8_t { AS_Personne, AS_SuperUtilisateur, AS_Utilisateur };

    // The user's number when the login and password are those of a user other than the guest,
    // else 0.
    static uint32_t UtilisateurAuthentifie(const QString& ALogin, const QString& AMotDePasse);
    bool Refuser(IConnexionHttp& AClient);

    TypeClassementPairSoap FEstBoucleLocale;
    TypeSignalementEchecSoap FSignalerEchec;
    TypeAdresseRefuseeSoap FAdresseRefusee;
    // Set by Verifier for the ComposerReponse of the same request.
    TypeActeurSoap FActeur = TypeActeurSoap::AS_Personne;
    uint32_t FNumeroUtilisateur = 0;
};

// Makes the handler count its refused credentials as the protocol's failed authentications
// ("Authentification" events) of the black list, and refuse a peer the black list holds back.
// The black list is not owned and outlives the handler.
void RelierBlackListSoapAdmin(TTraitementRequeteSoapAdminControleur& ATraitement,
                              TClassBlackListageClientServeur* ABlackList);

} // namespace orv
