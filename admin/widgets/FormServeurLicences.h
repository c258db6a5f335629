#pragma once
// The controller's main window: the header band with the state line, the start/stop button and
// the lock button; the work group's tabs and the current tab's display buttons in the skin's
// tabs-and-displays strip; the rounded panel holding the current display's screen; the locked
// panel with the product picture over the content while the screens are locked; the menu bar.
// Its rules are TPresentateurFenetrePrincipale's: the strip's activation queries ask the
// presenter, and the strip is brought back to what the presenter holds after each change.
//
// Each display shows the screen filed for its class (FichesAffichage.h), or a placeholder naming
// it while that screen is missing.
//
// Main thread only.

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "controller/I_EcransControleur.h"
#include "skin/model/KXGroupeDeTravail.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace orv {

class TGroupesDeTravail;
class TKXControleOngletsEtAffichages;
class TKXbsSkinButton;
class TKXFlatBoutonImage;
class TKXSkinPanel;
class TKXSkinPanelArrondi;
class TMenuFenetrePrincipale;
class TObjetAffichage;
class TOnglet;

// The window's single work group, "PRNCP": its tabs and their displays, each display naming the
// screen it shows.
class TGroupeDeTravailOV : public TKXGroupeDeTravail
{
    ORV_CLASSE(TGroupeDeTravailOV, TKXGroupeDeTravail)
public:
    explicit TGroupeDeTravailOV(const QString& AID) : TKXGroupeDeTravail(AID) {}
};

// How the window logs someone in; the login dialog by default, replaced by tests.
using TypeIdentificationFenetre =
    std::function<bool(QWidget* AParent, bool AModeSuperUtilisateur, uint32_t& AUtilisateur)>;

class TFormServeurLicences : public QWidget, public IVueFenetrePrincipale
{
public:
    // Without services (no server state given), the controller's own from the extension registry.
    explicit TFormServeurLicences(TypeServicesFenetrePrincipale AServices = {}, QWidget* AParent = nullptr);
    ~TFormServeurLicences() override;

    void SetServeur(IServeur* AServeur);
    void SetIdentification(TypeIdentificationFenetre A) { FIdentification = std::move(A); }
    TPresentateurFenetrePrincipale& Presentateur() { return *FPresentateur; }

    // IVueFenetrePrincipale
    bool TerminerSaisie(bool AAnnuler) override;
    void LibererFiche() override;
    void CreerFiche(const TypeAffichagePrincipal& AAffichage) override;
    bool FicheAffichee() const override { return !FFiche.isNull(); }
    void ActualiserFiche() override;
    void AfficherPanneauVerrouille(bool AVisible) override;
    void ActualiserOnglets() override;
    void SetTitre(const QString& ATitre) override { setWindowTitle(ATitre); }
    void SetEtatServeur(const QString& ALibelle, bool AActif, const QString& ABouton) override;
    void ActiverCommandes() override;
    void ActualiserBoutonVerrou() override;
    bool Identifier(bool AModeSuperUtilisateur, uint32_t& AUtilisateur) override;

    QMenuBar* MainMenu() const { return FMenu; }
    TKXControleOngletsEtAffichages* ControleOnglets() const { return FControleOnglets; }
    TKXGroupeDeTravail* GroupeDeTravail() const { return FGroupe; }
    TMenuFenetrePrincipale& MenuPrincipal() { return *FMenuPrincipal; }
    QMenu* MenuFichier() const;
    QMenu* MenuAide() const;
    QMenu* MenuAssistance() const;
    // The update commands shown or hidden, and the automatic update's caption.
    void MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende);
    // "Modifier le mot de passe ...": the password dialog in an unlocked session only, as the
    // menu runs it.
    void ModifierMotDePasse();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Disposer();
    void CreerGroupeDeTravail();
    void DonnerOnglets();
    void ControleOngletsAffichageActivate(TObjetAffichage* AObjetAffichage);
    void PrevoirBoutonsAffichages();
    void ConstruireBoutonsAffichages();
    // Where the window's keys belong: the control of the screen or the strip that had them last,
    // else the shown screen's first; nil while no screen is shown.
    QWidget* ControleClavierContenu() const;

    TypeServicesFenetrePrincipale FServices;
    IServeur* FServeur = nullptr;
    Ref<IVerrouillageAdministrationAuthentification> FVerrou;
    Ref<IInterface> FVerrouLocal;
    TypeIdentificationFenetre FIdentification;
    std::unique_ptr<TPresentateurFenetrePrincipale> FPresentateur;

    QMenuBar* FMenu = nullptr;
    std::unique_ptr<TMenuFenetrePrincipale> FMenuPrincipal;
    TKXSkinPanel* FPanelServeur = nullptr;
    QLabel* FLabelTitre = nullptr;
    QLabel* FLabelEtatServiceWindows = nullptr;
    TKXbsSkinButton* FBoutonActivation = nullptr;
    TKXFlatBoutonImage* FBoutonVerrou = nullptr;
    // The work group owns the tabs and their displays; the strip shows them.
    std::unique_ptr<TGroupesDeTravail> FGroupes;
    TKXGroupeDeTravail* FGroupe = nullptr;
    TKXControleOngletsEtAffichages* FControleOnglets = nullptr;
    // The tab whose display buttons the strip holds.
    TOnglet* FOngletBoutons = nullptr;
    bool FBoutonsPrevus = false;
    QWidget* FPanelContainer = nullptr;
    TKXSkinPanelArrondi* FPanelArrondi = nullptr;
    QLabel* FPanelVerrouille = nullptr;
    QPointer<QWidget> FFiche;
    QPointer<QWidget> FDernierControle;
};

// The window as the controller's launch sees it.
class TFenetrePrincipaleControleur : public TObjetInterfacable, public IFenetrePrincipaleControleur
{
    ORV_CLASSE(TFenetrePrincipaleControleur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFenetrePrincipaleControleur)
public:
    TFenetrePrincipaleControleur();
    ~TFenetrePrincipaleControleur() override;

    void SetServeur(IServeur* AServeur) override { FFenetre->SetServeur(AServeur); }
    void ApresDemarrage() override { FFenetre->Presentateur().ApresDemarrage(); }
    void MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende) override
    {
        FFenetre->MettreAJourCommandesMAJ(AVisibles, ALegende);
    }
    void Afficher() override;
    QWidget* Fenetre() override { return FFenetre.get(); }

private:
    std::unique_ptr<TFormServeurLicences> FFenetre;
};

} // namespace orv
