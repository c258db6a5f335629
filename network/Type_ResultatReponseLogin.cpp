/*
 * Turns a login answer code into its resource text through a single switch, writing the result
 * into the caller's string.
 */
#include "network/Type_ResultatReponseLogin.h"

namespace orv {

void LibelleResultatReponseLogin(TypeResultatReponseLogin AResultat, QString& ATexte)
{
    // There is no default branch: the enumeration has a fixed one-byte type, so a received 6 or 10
    // is a legal value that matches no case and falls through with ATexte untouched. A caller that
    // reuses a string must therefore set its fallback text before the call.
    switch (AResultat) {
    case TypeResultatReponseLogin::LoginOk: ATexte = Type_ResultatReponseLogin_RS_LoginOk(); break;
    case TypeResultatReponseLogin::UtilisateurDejaLogue:
        ATexte = Type_ResultatReponseLogin_RS_UtilisateurDejaLogue();
        break;
    case TypeResultatReponseLogin::LoginDejaConnecte: ATexte = Type_ResultatReponseLogin_RS_LoginDejaConnecte(); break;
    case TypeResultatReponseLogin::MotDePasseIncorrect:
        ATexte = Type_ResultatReponseLogin_RS_MotDePasseIncorrect();
        break;
    case TypeResultatReponseLogin::LoginInconnu: ATexte = Type_ResultatReponseLogin_RS_LoginInconnu(); break;
    case TypeResultatReponseLogin::GroupeInconnu: ATexte = Type_ResultatReponseLogin_RS_GroupeInconnu(); break;
    case TypeResultatReponseLogin::ConnexionInternetInterdite:
        ATexte = Type_ResultatReponseLogin_RS_ConnexionInternetInterdite();
        break;
    case TypeResultatReponseLogin::ConnexionRefusee: ATexte = Type_ResultatReponseLogin_RS_ConnexionRefusee(); break;
    case TypeResultatReponseLogin::ArretDuServeurDeLicences:
        ATexte = Type_ResultatReponseLogin_RS_ArretDuServeurDeLicences();
        break;
    }
}

} // namespace orv
