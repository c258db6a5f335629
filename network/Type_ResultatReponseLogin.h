#pragma once
// The answer to an identification, an authentication or a login, one byte on the wire.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeResultatReponseLogin : uint8_t
{
    LoginOk = 0,
    UtilisateurDejaLogue = 1,
    LoginDejaConnecte = 2,
    MotDePasseIncorrect = 3,
    LoginInconnu = 4,
    GroupeInconnu = 5,
    // 6 is reserved and never sent.
    ConnexionInternetInterdite = 7,
    ConnexionRefusee = 8,
    ArretDuServeurDeLicences = 9
};
BOOST_DESCRIBE_ENUM(TypeResultatReponseLogin, LoginOk, UtilisateurDejaLogue, LoginDejaConnecte, MotDePasseIncorrect,
                    LoginInconnu, GroupeInconnu, ConnexionInternetInterdite, ConnexionRefusee, ArretDuServeurDeLicences)

} // namespace orv
