#pragma once
// The login of the administration screens: up to three attempts at a user code and password
// against the user base, then the rights the caller asked for. The dialog itself is a view
// (admin/widgets/PasswordDlgSkinee.h); the attempt loop, the remembered login and the messages
// live here so that they are checked without a display.
//
// Main thread only.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

struct IGestionUtilisateurConnecte;

ORV_RESOURCESTRING(NetUserSkinee_RS_Identification, u"Identification")
ORV_RESOURCESTRING(NetUserSkinee_RS_IdentifiantConnexion, u"Identifiant de connexion")
ORV_RESOURCESTRING(NetUserSkinee_RS_MotDePasse, u"Mot de passe")
ORV_RESOURCESTRING(NetUserSkinee_RS_Valider, u"Valider")
ORV_RESOURCESTRING(NetUserSkinee_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(NetUserSkinee_RS_IdentifiantIncorrect, u"Identifiant ou mot de passe incorrect !")
ORV_RESOURCESTRING(NetUserSkinee_RS_PasAutorise, u"Vous n'avez pas les autorisations pour administrer un planning.")
ORV_RESOURCESTRING(NetUserSkinee_RS_AutologinSansCode,
                   u"Connexion automatique demandée sans identifiant : aucun utilisateur connecté.")
ORV_RESOURCESTRING(NetUserSkinee_RS_AutologinEssai_S, u"Connexion automatique essayée pour \"%s\".")
ORV_RESOURCESTRING(NetUserSkinee_RS_AutologinReussie_S, u"Connexion automatique réussie pour \"%s\".")
ORV_RESOURCESTRING(NetUserSkinee_RS_AutologinRefusee_S,
                   u"Connexion automatique refusée pour \"%s\" : identifiant ou mot de passe incorrect.")

inline constexpr char16_t NomEditLogin[] = u"EditLogin";
inline constexpr char16_t NomEditMotDePasse[] = u"EditMotDePasse";
inline constexpr char16_t NomOKBtn[] = u"OKBtn";
inline constexpr char16_t NomCancelBtn[] = u"CancelBtn";
inline constexpr int LongueurMaxLogin = 32;
inline constexpr int NombreEssaisIdentification = 3;
// The super user's login, the only one super-user mode lets the dialog try.
inline constexpr char16_t LoginSuperUtilisateur[] = u"SPR";

// What the loop needs of the dialog.
class IDialogueIdentification
{
public:
    virtual ~IDialogueIdentification() = default;
    // The fields before the first attempt: the login, whether it may be changed, the password.
    virtual void Preparer(const QString& ALogin, bool ALoginVerrouille, const QString& AMotDePasse) = 0;
    // Modal; True for "Valider".
    virtual bool Montrer() = 0;
    virtual QString Login() const = 0;
    virtual QString MotDePasse() const = 0;
};

class TIdentificationAdministrateur
{
public:
    // AAutologin: the command line asked to log in without showing the dialog.
    TIdentificationAdministrateur(IDialogueIdentification& ADialogue, IGestionUtilisateurConnecte* AGestion,
                                  bool AAutologin);

    // The user identified with the rights of the mode (super user; else a potential
    // administrator), or False. AUtilisateur: the article number of whoever was identified.
    bool Executer(bool AModeSuperUtilisateur, bool AMemoriser, uint32_t& AUtilisateur);
    // The attempt loop; the user's article number, 0 when nobody was identified.
    uint32_t Identifier(const QString& ALoginImpose, bool AMemoriser, bool ALoginVerrouille,
                        const QString& AMotDePasseInitial);

    // Whether "-autologin" or "/autologin" is among the program's parameters.
    static bool AutologinDemande();
    // The login remembered by the last success with remembering, in clear; empty when none.
    static QString LoginMemorise();
    static void OublierLoginMemorise();

private:
    IDialogueIdentification& FDialogue;
    IGestionUtilisateurConnecte* FGestion;
    bool FAutologin;
};

} // namespace orv
