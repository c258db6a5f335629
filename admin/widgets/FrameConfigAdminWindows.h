#pragma once
// The system configuration tool's frame over its presenter, with its three pages (URL
// reservations, certificate bindings, proxy), the two forms that host it (the controller's modal
// dialog and the main form of the "CONFIG_ADMIN_WINDOWS" mode), the certificate dialogs over the
// store's PEM folder, and the screens' entry the controller finds in the extension registry.
// Controls carry their names as objectName for the end-to-end program.

#include "admin/model/ConfigAdminSysteme.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;

namespace orv {

class TKXSkinListe;
class TKXbsSkinButton;
class TKXbsSkinEdit;
class TKXbsSkinPageControl;
class TKXbsSkinPasswordEdit;

class TFrameConfigAdminWindows : public QWidget
{
public:
    // Raises the presenter's error (no IP protocol).
    TFrameConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin, const Ref<IExecutionPrivilegiee>& AExecution,
                             QWidget* AParent = nullptr);
    ~TFrameConfigAdminWindows() override;

    bool Initialiser(const TypeParamConfigAdminWindows& AParam);
    void Actualiser();
    // The forms' close query.
    bool FermetureAutorisee();
    // Shows the queued messages (posted once the frame is on screen).
    void AfficherMessagesEnAttente();
    TPresentateurConfigAdminSysteme& Presentateur() { return *FPresentateur; }
    TKXbsSkinPageControl* Pages() const { return FPages; }

protected:
    void showEvent(QShowEvent* AEvenement) override;
    void keyReleaseEvent(QKeyEvent* AEvenement) override;

private:
    void Construire();
    void AppliquerDroits();
    void Remplir();
    void ConstruireListeReservations();
    void ConstruireListeLiaisons();
    void RemplirListes();
    // The rights of a reservation in the rights dialog, written back when changed.
    void EditerDroitsReservation(int ALigne);
    void AfficherCertificatLiaison(int ALigne);
    void CreerLiaisons();
    void TesterConnexion();

    std::unique_ptr<TPresentateurConfigAdminSysteme> FPresentateur;
    TKXbsSkinPageControl* FPages = nullptr;
    QWidget* FOngletReservations = nullptr;
    QWidget* FOngletLiaisons = nullptr;
    QWidget* FOngletProxy = nullptr;
    QLabel* FExplicationReservations = nullptr;
    TKXSkinListe* FListeReservations = nullptr;
    TKXSkinListe* FListeLiaisons = nullptr;
    TKXbsSkinEdit* FNomFichier = nullptr;
    TKXbsSkinButton* FParcourir = nullptr;
    TKXbsSkinPasswordEdit* FMotDePasse = nullptr;
    TKXbsSkinButton* FImporter = nullptr;
    TKXbsSkinEdit* FPortTcp = nullptr;
    TKXbsSkinButton* FCreerLiaisons = nullptr;
    QCheckBox* FAccesDirect = nullptr;
    QWidget* FPanelWinHttp = nullptr;
    TKXbsSkinEdit* FProxy = nullptr;
    TKXbsSkinEdit* FProxyExceptions = nullptr;
    TKXbsSkinButton* FEnregistrerProxy = nullptr;
    TKXbsSkinEdit* FEnvDetection = nullptr;
    TKXbsSkinEdit* FEnvConfigAuto = nullptr;
    TKXbsSkinEdit* FEnvProxy = nullptr;
    TKXbsSkinEdit* FEnvExceptions = nullptr;
    TKXbsSkinButton* FTester = nullptr;
    TKXbsSkinButton* FFermer = nullptr;
    bool FMessagesPostes = false;
};

// The certificate's view: its names, dates and thumbprint, never its key.
class TDialogueCertificat : public QDialog
{
public:
    TDialogueCertificat(const TypeCertificatConfig& ACertificat, QWidget* AParent);
};

// The choice of one certificate of the store; empty when cancelled.
QString ChoisirCertificat(const std::vector<TypeCertificatConfig>& ACertificats, QWidget* AParent);

// The controller's modal form over one request, in the screens' rounded skinned frame.
class TFicheConfigAdminWindowsSkinnee : public QDialog
{
public:
    TFicheConfigAdminWindowsSkinnee(const Ref<IMagasinConfigSysteme>& AMagasin,
                                    const Ref<IExecutionPrivilegiee>& AExecution, QWidget* AParent);
    bool Initialiser(const TypeParamConfigAdminWindows& AParam);
    TFrameConfigAdminWindows* Frame() const { return FFrame; }

protected:
    void closeEvent(QCloseEvent* AEvenement) override;
    void reject() override;

private:
    TFrameConfigAdminWindows* FFrame;
    bool FFermetureAccordee = false;
};

// The configuration mode's main form: closing it ends the program.
class TFicheConfigAdminWindows : public QWidget
{
public:
    TFicheConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin, const Ref<IExecutionPrivilegiee>& AExecution);
    bool Initialiser(const TypeParamConfigAdminWindows& AParam);
    TFrameConfigAdminWindows* Frame() const { return FFrame; }

protected:
    void closeEvent(QCloseEvent* AEvenement) override;

private:
    TFrameConfigAdminWindows* FFrame;
};

void InitialiserUniteConfigAdminWindowsEcrans();
void FinaliserUniteConfigAdminWindowsEcrans();

} // namespace orv
