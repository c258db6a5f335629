#pragma once
// The password change's rules without a display: which fields the dialog enables, when the
// current password is checked, how many wrong tries it allows and what "Valider" writes.
//
// The current password is checked only when the user validates it (Enter in its field, leaving
// the field by Tab or a click, or "Valider"): lighting up the next fields on every keystroke
// would tell an onlooker the right password without spending a try. A new password needs LongueurMinMotDePasse
// characters unless the products' common options allow an empty administration password.
//
// Main thread only.

#include "platform/rtl/ResourceString.h"
#include "userbase/RegleMotDePasse.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(EcrMotDePasse_RS_Titre, u"Édition du mot de passe")
ORV_RESOURCESTRING(EcrMotDePasse_RS_CodeUtilisateur, u"Code utilisateur")
ORV_RESOURCESTRING(EcrMotDePasse_RS_AncienMotDePasse, u"Ancien mot de passe")
ORV_RESOURCESTRING(EcrMotDePasse_RS_NouveauMotDePasse, u"Nouveau mot de passe")
ORV_RESOURCESTRING(EcrMotDePasse_RS_Confirmation, u"Confirmation du nouveau")
ORV_RESOURCESTRING(EcrMotDePasse_RS_NonModifiable, u"Le mot de passe de cet utilisateur n'est pas modifiable !")
ORV_RESOURCESTRING(EcrMotDePasse_RS_ActuelIncorrect, u"Mot de passe actuel incorrect !")
ORV_RESOURCESTRING(EcrMotDePasse_RS_ConfirmationDifferente,
                   u"La confirmation ne correspond pas au nouveau mot de passe !")

// What the dialog does after a key or a click.
enum class TypeSuiteMotDePasse : uint8_t { Rester, FocusAncien, FocusNouveau, FocusConfirmation, Fermer, Valide };

class TEtatMotDePasse
{
public:
    // The dialog opens: the supervisor's login proposed when the base has one.
    void Ouvrir();

    // The four fields as typed; the state follows at once, the current password aside.
    void SetCode(const QString& A);
    void SetAncien(const QString& A);
    void SetNouveau(const QString& A);
    void SetConfirmation(const QString& A);

    // Enter in each field; "Valider".
    TypeSuiteMotDePasse EntreeCode();
    // Any key in the code field: a user whose password is locked closes the dialog.
    TypeSuiteMotDePasse ToucheCode();
    TypeSuiteMotDePasse EntreeAncien();
    // The current password's field left by Tab or a click: checked as Enter checks it, unless
    // it is empty or already validated (FocusNouveau then, nothing said).
    TypeSuiteMotDePasse SortieAncien();
    TypeSuiteMotDePasse EntreeNouveau() { return TypeSuiteMotDePasse::FocusConfirmation; }
    TypeSuiteMotDePasse EntreeConfirmation();
    TypeSuiteMotDePasse Valider();

    // 0 no user; 1 a user; 2 the current password validated; 3 the new one confirmed.
    int Etat() const { return FEtat; }
    uint32_t Utilisateur() const { return FUtilisateur; }
    QString Code() const { return FCode; }
    bool CodeModifiable() const { return FCodeModifiable; }
    int EssaisRestants() const { return FEssais; }
    bool AncienActif() const { return FEtat >= 1; }
    bool NouveauActif() const { return FEtat >= 2; }
    bool ValiderActif() const { return FEtat == 3; }

private:
    void Recalculer();
    bool AncienCorrect() const;
    bool NouveauAcceptable() const;

    QString FCode, FAncien, FNouveau, FConfirmation;
    uint32_t FUtilisateur = 0;
    int FEtat = 0;
    bool FAncienValide = false;
    bool FCodeModifiable = true;
    int FEssais = 3;
};

} // namespace orv
