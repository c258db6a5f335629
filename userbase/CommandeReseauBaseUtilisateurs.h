#pragma once
// The commands that hand the user base (or its file) to another program, the gate they share
// and the password-free copy they hand to clients. The base holds every login and password, so
// the controller answers only a ciphered, logged-in connection of a server kind, or a client
// logged in as an administrator, who gets a copy without passwords; any other sender, and an
// order run outside a connection, gets an error result. Who sends is what the call's context
// names (the connection whose order runs), never what the order carries.

#include "network/OrdreReseau.h"
#include "network/VclCommIp.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

struct TypeClientIP;
struct IGestionNetBaseUtilisateurs;
class TStream;

ORV_RESOURCESTRING(CommandeReseauBaseUtilisateurs_RS_CommandeRefusee_S,
                   u"La commande %s n'est pas autorisée pour cette connexion")
ORV_RESOURCESTRING(CommandeReseauBaseUtilisateurs_RS_CopieSansMotsDePasseImpossible_S,
                   u"La copie de la base des utilisateurs sans mots de passe est impossible : %s")

// What the sender of the running order may receive.
enum class TypeAccesBaseUtilisateurs : uint8_t {
    ABU_Refuse,
    // A server kind: the base as it is.
    ABU_Serveur,
    // An administrator's client: the base without passwords.
    ABU_ClientAdministrateur,
};

// The access of a connection as the server's record of it shows.
TypeAccesBaseUtilisateurs AccesBaseUtilisateurs(const TypeClientIP& AClient);
// The access of the connection of the call's context (the acting-user manager's), looked up
// in the registered server; ABU_Refuse without either, or for a connection the server does not
// have. AIdentConnexion receives the connection (0 when none).
TypeAccesBaseUtilisateurs AccesBaseUtilisateursContexte(int32_t& AIdentConnexion);
// The error result of a refused command.
Ref<IResultat> ResultatCommandeRefusee(const QString& ANomCommande);

// ---- the copy without passwords ---------------------------------------------------------------
// Every user's and online account's password is replaced by the storage text of an empty one;
// the rest, idents included, is the running base's, in the layout of its file, so that a client
// reads it with its ordinary reader. The copy is made from the running base's tables through a
// base of its own: neither the running base nor its file is written. Raises on any failure, and
// no temporary file outlives the call.

// The full image of the profiles file, as its bytes.
void EcrireImageSansMotsDePasse(IGestionNetBaseUtilisateurs& AGestion, TStream& AImage);
// What IGestionNetBaseUtilisateurs::EcrireDansFlux writes (the whole base or its users part,
// then the state blocks of the running servers), from that image.
void EcrireBaseSansMotsDePasse(IGestionNetBaseUtilisateurs& AGestion, TStream* AFlux, bool APartiel);

class TCommandeReseauBaseUtilisateurs : public TCommandeReseau
{
    ORV_CLASSE(TCommandeReseauBaseUtilisateurs, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;
};

} // namespace orv
