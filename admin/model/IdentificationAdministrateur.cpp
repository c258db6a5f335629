/*
 * Obtains a user code and password, has them verified through IGestionUtilisateurConnecte, then
 * decides whether that user has the rights asked for. Executer leaves the attempts to Identifier
 * and applies the rights to the number it returns. The credentials come from the dialog object in
 * both modes: typed by the user, or read as prepared when the login is automatic. The remembered
 * login is kept outside the objects, so every instance shares it, and it is proposed whenever no
 * login is imposed.
 */
#include "admin/model/IdentificationAdministrateur.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/LigneCommande.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/text/Format.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <optional>

namespace orv {

namespace {
// Ciphered in memory as everywhere else a login is kept; for the life of the program.
std::optional<TypeLoginChiffre> GLoginMemorise;

// An automatic login tries an empty password: every use leaves a line in the application's
// journal, so that a forgotten switch on a shortcut is seen.
void JournaliserAutologin(const QString& AMessage)
{
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Application"), I_JournalEvenements_RS_PrioriteWarning(), AMessage,
                                  QString(), 1);
}

void MessageErreur(const QString& ATexte)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}
} // namespace

// Neither the dialog nor AGestion is owned, so both must outlive this object. AGestion may be
// null; each attempt then counts as refused.
TIdentificationAdministrateur::TIdentificationAdministrateur(IDialogueIdentification& ADialogue,
                                                             IGestionUtilisateurConnecte* AGestion, bool AAutologin)
    : FDialogue(ADialogue), FGestion(AGestion), FAutologin(AAutologin)
{}

bool TIdentificationAdministrateur::AutologinDemande()
{
    QString valeur;
    // Only the presence of the parameter matters; its value is dropped.
    return TCmdLine::ValeurParam(QStringLiteral("autologin"), valeur);
}

QString TIdentificationAdministrateur::LoginMemorise()
{
    return GLoginMemorise ? GLoginMemorise->GetEnClair() : QString();
}

void TIdentificationAdministrateur::OublierLoginMemorise()
{
    GLoginMemorise.reset();
}

bool TIdentificationAdministrateur::Executer(bool AModeSuperUtilisateur, bool AMemoriser, uint32_t& AUtilisateur)
{
    // The number is stored before the rights are examined, so AUtilisateur can be non-zero while
    // the answer is false. Callers must go by the answer.
    AUtilisateur = Identifier(AModeSuperUtilisateur ? QString::fromUtf16(LoginSuperUtilisateur) : QString(), AMemoriser,
                              AModeSuperUtilisateur, QString());
    if (AUtilisateur == 0)
        return false;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TypeUtilisateur utilisateur;
    if (utilisateurs == nullptr || !utilisateurs->TryGetArticle(AUtilisateur, utilisateur))
        return false;
    // The super user passes in both modes, ahead of the AdminPotentiel test, which applies to
    // other users only.
    if (AUtilisateur == utilisateurs->NumeroSuperUtilisateur())
        return true;
    if (AModeSuperUtilisateur)
        return false;
    if (!utilisateur.AdminPotentiel)
        MessageErreur(NetUserSkinee_RS_PasAutorise());
    return utilisateur.AdminPotentiel;
}

uint32_t TIdentificationAdministrateur::Identifier(const QString& ALoginImpose, bool AMemoriser, bool ALoginVerrouille,
                                                   const QString& AMotDePasseInitial)
{
    FDialogue.Preparer(ALoginImpose.isEmpty() ? LoginMemorise() : ALoginImpose, ALoginVerrouille, AMotDePasseInitial);
    int essais = 0;
    while (essais < NombreEssaisIdentification) {
        if (FAutologin) {
            const QString code = FDialogue.Login().trimmed();
            // Nobody to try: without the dialog the loop would never end.
            if (code.isEmpty()) {
                JournaliserAutologin(NetUserSkinee_RS_AutologinSansCode());
                return 0;
            }
            JournaliserAutologin(Format(NetUserSkinee_RS_AutologinEssai_S(), {code}));
        } else if (!FDialogue.Montrer()) {
            return 0;
        }
        const QString code = FDialogue.Login().trimmed();
        // A blank code costs no attempt: the dialog is simply shown again. An automatic login has
        // already returned above in that case.
        if (code.isEmpty())
            continue;
        TypeLoginChiffre login;
        login.SetEnClair(code);
        TypeMotDePasseChiffre motDePasse;
        motDePasse.SetEnClair(FDialogue.MotDePasse());
        TypeResultatReponseLogin resultat{};
        uint32_t numero = 0;
        // Number 0 counts as a refusal even after a positive answer, because 0 is how Identifier
        // reports that nobody was identified.
        if (FGestion && FGestion->VerifierLoginMotDePasse(login, motDePasse, resultat, numero) && numero != 0) {
            if (FAutologin)
                JournaliserAutologin(Format(NetUserSkinee_RS_AutologinReussie_S(), {code}));
            if (AMemoriser) {
                TypeUtilisateur utilisateur;
                // What is remembered is the login held in the user's record, not the text typed.
                // If the record cannot be read, nothing is remembered and no context is set, yet
                // the identification still succeeds.
                if (TXiUtilisateur* utilisateurs = GetXiUtilisateur();
                    utilisateurs && utilisateurs->TryGetArticle(numero, utilisateur)) {
                    GLoginMemorise = utilisateur.LoginUtilisateur;
                    FGestion->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, 0, utilisateur.Ident, 0);
                }
            }
            return numero;
        }
        if (FAutologin)
            JournaliserAutologin(Format(NetUserSkinee_RS_AutologinRefusee_S(), {code}));
        MessageErreur(NetUserSkinee_RS_IdentifiantIncorrect());
        // Only a refused pair is counted. The third refusal brings the count to 3, which ends the
        // loop with 0; cancelling the dialog ends it at once.
        ++essais;
    }
    return 0;
}

} // namespace orv
