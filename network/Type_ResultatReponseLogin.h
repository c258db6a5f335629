#pragma once
// The answer to an identification, an authentication or a login, one byte on the wire.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_LoginOk, u"Ok")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_UtilisateurDejaLogue, u"Utilisateur déjà logué")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_LoginDejaConnecte, u"Login déjà connecté")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_MotDePasseIncorrect, u"Mot de passe incorrect")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_LoginInconnu, u"Login inconnu")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_GroupeInconnu, u"Groupe inconnu")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_ConnexionInternetInterdite, u"Connexion Internet interdite")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_ConnexionRefusee, u"Connexion refusée")
ORV_RESOURCESTRING(Type_ResultatReponseLogin_RS_ArretDuServeurDeLicences, u"Arrêt du Serveur de licences")

enum class TypeResultatReponseLogin : uint8_t {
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

// The text of the code in the current language; a code without a text (the reserved 6, 10 and
// above) leaves ATexte as the caller gave it.
void LibelleResultatReponseLogin(TypeResultatReponseLogin AResultat, QString& ATexte);

} // namespace orv
