#pragma once
// The small dialogs of the main window: the login (over the login loop of
// admin/model/IdentificationAdministrateur.h), the password change (over TEtatMotDePasse) and
// the about box. Each carries its controls' names as objectName for the end-to-end program.

#include "admin/model/EtatMotDePasse.h"
#include "admin/model/IdentificationAdministrateur.h"

#include <QDialog>

class QLabel;

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinEdit;
class TKXbsSkinPasswordEdit;
class TKXLabelVerrMaj;

class TPasswordDlgSkinee : public QDialog, public IDialogueIdentification
{
public:
    explicit TPasswordDlgSkinee(QWidget* AParent = nullptr);

    void Preparer(const QString& ALogin, bool ALoginVerrouille, const QString& AMotDePasse) override;
    bool Montrer() override;
    QString Login() const override;
    QString MotDePasse() const override;

    // The login loop over this dialog, remembering the login, as the main window runs it.
    static bool Executer(QWidget* AParent, bool AModeSuperUtilisateur, uint32_t& AUtilisateur);

    TKXbsSkinEdit* EditLogin() const { return FEditLogin; }
    TKXbsSkinPasswordEdit* EditMotDePasse() const { return FEditMotDePasse; }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    TKXbsSkinEdit* FEditLogin;
    TKXbsSkinPasswordEdit* FEditMotDePasse;
    TKXLabelVerrMaj* FVerrMaj;
    TKXbsSkinButton* FOK;
    TKXbsSkinButton* FAnnuler;
};

class TEcranMotDePasse : public QDialog
{
public:
    explicit TEcranMotDePasse(QWidget* AParent = nullptr);
    // The dialog's state as it opens (FormShow); exec() calls it.
    void Ouvrir();
    int exec() override;
    const TEtatMotDePasse& Etat() const { return FEtat; }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    void Suivre(TypeSuiteMotDePasse ASuite);
    void Appliquer();
    // The current password's field left: checked; false when the keys stay in it.
    bool QuitterAncien();

    TEtatMotDePasse FEtat;
    TKXbsSkinEdit* FUserName;
    TKXbsSkinPasswordEdit* FOld;
    TKXbsSkinPasswordEdit* FNew;
    TKXbsSkinPasswordEdit* FConfirmation;
    TKXbsSkinButton* FValider;
    TKXbsSkinButton* FAnnuler;
    bool FApplication = false;
};

class TAboutBox : public QDialog
{
public:
    explicit TAboutBox(QWidget* AParent = nullptr);
};

// Made, shown modally and freed.
void AfficherAPropos(QWidget* AParent);

} // namespace orv
