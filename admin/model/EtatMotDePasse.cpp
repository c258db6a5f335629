/*
 * Carries a password change through four states, from no known user to a confirmed new password.
 * Each setter stores one field and runs Recalculer, which works the state out afresh from the
 * code, the validated flag and the two new entries. The key and click handlers answer with what
 * the dialog does next. Only EntreeAncien raises the validated flag, so a write needs it first,
 * then matching new entries, then Valider. Ouvrir comes before all of these, since it resets the
 * fields and the try count.
 */
#include "admin/model/EtatMotDePasse.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/OptionsCommunProduits.h"
#include "platform/text/Format.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

namespace orv {

namespace {
void Message(const QString& ATexte)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

uint32_t NumeroParCode(const QString& ACode)
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (utilisateurs == nullptr || ACode.trimmed().isEmpty())
        return 0;
    TypeLoginChiffre login;
    login.SetEnClair(ACode);
    return utilisateurs->NumeroParLogin(login);
}

// Number 0 stands for nobody and is refused before the table is asked. AUtilisateur may be used
// only after a true answer.
bool Lire(uint32_t ANumero, TypeUtilisateur& AUtilisateur)
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return utilisateurs && ANumero != 0 && utilisateurs->TryGetArticle(ANumero, AUtilisateur);
}
} // namespace

void TEtatMotDePasse::Ouvrir()
{
    FEtat = 0;
    FAncien.clear();
    FNouveau.clear();
    FConfirmation.clear();
    FAncienValide = false;
    TypeUtilisateur spr;
    const uint32_t numero = NumeroParCode(QStringLiteral("SPR"));
    FCode = Lire(numero, spr) ? spr.LoginUtilisateur.GetEnClair() : QString();
    // The code is open to typing only when no SPR record supplied one.
    FCodeModifiable = FCode.isEmpty();
    Recalculer();
    FEssais = 3;
}

void TEtatMotDePasse::SetCode(const QString& A)
{
    // Receiving the same text again must not cancel a current password already validated.
    if (A == FCode)
        return;
    FCode = A;
    // Cleared before Recalculer runs, or the new user would inherit state 2 from the previous one.
    FAncienValide = false;
    Recalculer();
}

void TEtatMotDePasse::SetAncien(const QString& A)
{
    if (A == FAncien)
        return;
    FAncien = A;
    // A changed current password must be validated again.
    FAncienValide = false;
    Recalculer();
}

void TEtatMotDePasse::SetNouveau(const QString& A)
{
    FNouveau = A;
    Recalculer();
}

void TEtatMotDePasse::SetConfirmation(const QString& A)
{
    FConfirmation = A;
    Recalculer();
}

bool TEtatMotDePasse::AncienCorrect() const
{
    TypeUtilisateur u;
    // A locked password fails here even when typed correctly, so such a user never gets past state
    // 1.
    return Lire(FUtilisateur, u) && u.MDPModifiable && u.MotDePasse.MemeValeurQue(FAncien);
}

bool TEtatMotDePasse::NouveauAcceptable() const
{
    return OptionsCommunProduits.autoriser_motdepasseadminvide || MotDePasseAssezLong(FNouveau);
}

// Each state needs the one below it. When the options allow an empty password and both new entries
// are empty, validating the current password goes from 1 to 3 at once, because two empty entries
// match.
void TEtatMotDePasse::Recalculer()
{
    FUtilisateur = NumeroParCode(FCode);
    int etat = FUtilisateur == 0 ? 0 : 1;
    if (etat == 1 && FAncienValide)
        etat = 2;
    if (etat == 2 && FNouveau == FConfirmation && NouveauAcceptable())
        etat = 3;
    if (etat != FEtat) {
        // A field that goes disabled loses what was typed in it.
        if (etat < 1)
            FAncien.clear();
        // Falling from 3 to 1, as after an edit of the current password, empties both new entries
        // but keeps the current one.
        if (etat < 2) {
            FNouveau.clear();
            FConfirmation.clear();
        }
    }
    FEtat = etat;
}

TypeSuiteMotDePasse TEtatMotDePasse::EntreeCode()
{
    return TypeSuiteMotDePasse::FocusAncien;
}

TypeSuiteMotDePasse TEtatMotDePasse::ToucheCode()
{
    TypeUtilisateur u;
    if (Lire(NumeroParCode(FCode), u) && !u.MDPModifiable) {
        Message(EcrMotDePasse_RS_NonModifiable());
        return TypeSuiteMotDePasse::Fermer;
    }
    return TypeSuiteMotDePasse::Rester;
}

TypeSuiteMotDePasse TEtatMotDePasse::EntreeAncien()
{
    if (FEtat >= 2)
        return TypeSuiteMotDePasse::FocusNouveau;
    if (FEtat == 1 && AncienCorrect()) {
        FAncienValide = true;
        Recalculer();
        return TypeSuiteMotDePasse::FocusNouveau;
    }
    Message(EcrMotDePasse_RS_ActuelIncorrect());
    // The count goes 3, 2, 1, 0, so the third failure closes the dialog. Neither a success nor
    // another user code refills it; only Ouvrir does.
    if (--FEssais <= 0)
        return TypeSuiteMotDePasse::Fermer;
    return TypeSuiteMotDePasse::Rester;
}

TypeSuiteMotDePasse TEtatMotDePasse::SortieAncien()
{
    if (FEtat >= 2)
        return TypeSuiteMotDePasse::FocusNouveau;
    // Passing through an empty field is no try.
    if (FAncien.isEmpty() || FEtat < 1)
        return TypeSuiteMotDePasse::Rester;
    return EntreeAncien();
}

TypeSuiteMotDePasse TEtatMotDePasse::EntreeConfirmation()
{
    if (FEtat == 3)
        return Valider();
    // Entries that match but are not acceptable get the length message, since speaking of a
    // mismatch would mislead.
    if (FEtat == 2 && FNouveau == FConfirmation && !NouveauAcceptable())
        Message(MessageMotDePasseTropCourt());
    else
        Message(EcrMotDePasse_RS_ConfirmationDifferente());
    return TypeSuiteMotDePasse::Rester;
}

TypeSuiteMotDePasse TEtatMotDePasse::Valider()
{
    // The current password is checked again: the user record may have changed since.
    if (FEtat != 3 || !AncienCorrect())
        return TypeSuiteMotDePasse::Rester;
    TypeMotDePasseChiffre nouveau;
    nouveau.SetEnClair(FNouveau);
    if (!ModifierMotDePasseUtilisateur(FUtilisateur, nouveau, true))
        return TypeSuiteMotDePasse::Rester;
    return TypeSuiteMotDePasse::Valide;
}

} // namespace orv
