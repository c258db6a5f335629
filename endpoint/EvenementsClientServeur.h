#pragma once
// The events of the client/server endpoint, raised to every handler of the type registered in
// the endpoint's multicast-invoker manager. The manager keys its invokers by type, so each
// event is a type of its own even where two share their arguments (UDP and TCP activation).

#include "network/Types_ClientServeur.h"
#include "platform/net/SocketsTcp.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtti/Methode.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <boost/describe/enum.hpp>

#include <QString>

#include <cstdint>

namespace orv {

BOOST_DESCRIBE_ENUM(TErrorEvent, eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup)

// Before or after the change of an activation.
enum class TypeEtapeChangementActivation : uint8_t { ECA_Pre, ECA_Post };
BOOST_DESCRIBE_ENUM(TypeEtapeChangementActivation, ECA_Pre, ECA_Post)

// A method-pointer type that is a type of its own: TTag tells apart events of one signature.
template <class TTag, class Signature>
struct TEvenementClientServeur;

template <class TTag, class R, class... A>
struct TEvenementClientServeur<TTag, R(A...)> : TMethode<R(A...)>
{
    using TypeMethode = TMethode<R(A...)>;
    TEvenementClientServeur() = default;
    TEvenementClientServeur(const TypeMethode& AMethode) : TypeMethode(AMethode) {}

    template <auto AMethode, class C>
    static TEvenementClientServeur De(C* AObjet)
    {
        return TEvenementClientServeur(TypeMethode::template De<AMethode>(AObjet));
    }
};

template <class TTag, class R, class... A>
struct DescriptionType<TEvenementClientServeur<TTag, R(A...)>> : DescriptionType<TMethode<R(A...)>>
{};

#define ORV_EVENEMENT_CLIENT_SERVEUR(Nom, Signature)                                                                   \
    struct Nom##_Tag;                                                                                                  \
    using Nom = TEvenementClientServeur<Nom##_Tag, Signature>;                                                         \
    ORV_NOM_TYPE(Nom, #Nom)

ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementChangementActivationUdp, void(bool AActive))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementChangementActivationTcp, void(bool AActive))
// A handler refuses by raising.
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementQueryActivation, void(TContexteActivation* AContexte))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementQueryDesactivation, void(TContexteDesactivation* AContexte))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementChangementActivation, void(TypeEtapeChangementActivation AGenre, bool AActive))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementConnexionServeur,
                             void(bool AActive, int32_t AIdentConnexion, int32_t AIdentConnexionServeur))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementDeconnexionServeur,
                             void(bool AActive, int32_t AIdentConnexion, int32_t AIdentConnexionServeur))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementDeconnexionApplicatif,
                             void(int32_t AIdentConnexion, TypeModeDeconnexionApplicatif ACauseDeconnexion,
                                  TDateTime ADateDeconnexion))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementIdentConnexionAttribue, void(int32_t AIdentLocal))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementCommunicationTcpPrete,
                             void(int32_t AIdentLocal, int32_t AIdentDirect, int32_t AIdentServeurDonnees,
                                  int32_t AIdentServeurLicences))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementErreurSocketTCP, void(TErrorEvent AErrorEvent, int32_t AErrorCode,
                                                             int32_t AIdentConnexion, QString AAdresse, QString APoste))
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementDebugAvantEnvoiOrdreSynchrone, void())
ORV_EVENEMENT_CLIENT_SERVEUR(TEvenementChangementBaseUtilisateurs,
                             void(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent))

#undef ORV_EVENEMENT_CLIENT_SERVEUR

} // namespace orv
