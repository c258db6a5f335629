#include "admin/widgets/FormServeurLicences.h"

#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FabriqueEcransControleur.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/MenuFenetrePrincipale.h"
#include "application/ApplicationTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "controller/ApplicationOV.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/OptionsCommunProduits.h"
#include "foundation/Registre.h"
#include "lists/model/SupAffichageOV.h"
#include "network/I_Serveur.h"
#include "platform/app/Application.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GestionLogo.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXGroupeDeTravail.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/GardeClavierBouton.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXSkinPanelArrondi.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "userbase/BaseXiUTI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace orv {

namespace {
constexpr int HauteurMenu = 24;
constexpr int HauteurBandeau = 40;
// The locked panel reaches this far into the strip, over its band but not its tabs, which stay
// clickable to ask for the login.
constexpr int RecouvrementBande = 10;

QString Texte(const char16_t* A)
{
    return QString::fromUtf16(A);
}

// The first control of a screen that the keyboard reaches by Tab: where the screen's keys go when
// it is shown.
QWidget* PremierControleClavier(QWidget* AFiche)
{
    for (QWidget* w = AFiche->nextInFocusChain(); w && w != AFiche; w = w->nextInFocusChain())
        if (AFiche->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
            w->isVisibleTo(AFiche) && w->focusProxy() == nullptr)
            return w;
    return nullptr;
}

// The skin's colour set of the screens; the reference set while no skin manager is registered.
TJeuxCouleurs JeuCouleursFenetrePrincipale()
{
    if (Ref<IGestionSkin> skin = GestionSkin())
        return skin->GetJeuxCouleurs(1);
    return JeuCouleursOlive();
}
} // namespace

TFormServeurLicences::TFormServeurLicences(TypeServicesFenetrePrincipale AServices, QWidget* AParent)
    : QWidget(AParent), FServices(std::move(AServices))
{
    setObjectName(QStringLiteral("FormServeurLicences"));
    resize(900, 620);
    if (!FServices.ServeurActif) {
        FVerrou = GetExtensionInterface<IVerrouillageAdministrationAuthentification>();
        TGestionnaireInvocateursMultiples* gestionnaire =
            GetApplicationTramontis() ? GetApplicationTramontis()->GetGestionnaireNotifications() : nullptr;
        if (!FVerrou) {
            // Without the application's lock the window keeps one of its own, so that the
            // screens still start locked and unlock only by a login.
            auto verrou =
                CreerRef<TVerrouillageApplicationOV>(gestionnaire, Ref<IControleurActiviteUtilisateur>(),
                                                     GetExtensionInterface<IPersistanceParametresApplicatif>());
            FVerrouLocal = Ref<IInterface>(static_cast<IVerrouillageAdministrationAuthentification*>(verrou.get()));
            FVerrou = Ref<IVerrouillageAdministrationAuthentification>(verrou);
        }
        FServices.Verrou = FVerrou.get();
        FServices.Connecte = Supports<IUtilisateurConnecte>(static_cast<IInterface*>(FVerrou.get())).get();
        FServices.Gestionnaire = gestionnaire;
        FServices.ServeurActif = [this] { return FServeur && FServeur->GetActif(); };
        FServices.Activer = [] { return ActiverServeurAvecReprise(GetGestionPublicationControleur().get()); };
        FServices.Desactiver = [] {
            return DesactiverServeurAvecReprise(GetGestionPublicationControleur().get(), false);
        };
        FServices.ModeService = [] { return EstEnModeService(); };
        FServices.TitreApplication = [] { return TitreApplicationOV(); };
        FServices.Terminaison = [] { return Application() && Application()->Terminated(); };
        FServices.LireMAJAutomatique = [] {
            return LireValeurSession(QString::fromUtf16(ValeurSessionMAJAutomatique)) != u"0";
        };
        FServices.EcrireMAJAutomatique = [](bool A) {
            EcrireValeurSession(QString::fromUtf16(ValeurSessionMAJAutomatique),
                                A ? QStringLiteral("1") : QStringLiteral("0"));
        };
        FServices.AvecServeursDonnees = [] {
            TXiServeurDonnees* serveurs = GetXiServeurDonnees();
            return serveurs && !serveurs->ListeNumeros().IsEmpty();
        };
    }
    FIdentification = [](QWidget* AParent, bool AMode, uint32_t& AUtilisateur) {
        return TPasswordDlgSkinee::Executer(AParent, AMode, AUtilisateur);
    };

    TypeServicesMenuPrincipal menu;
    menu.VerifierAcces = [this](bool AAdministrateur, bool AReafficher) {
        return FPresentateur->VerifierAccesAdministration(AAdministrateur, AReafficher);
    };
    menu.Verrouille = [this] { return FServices.Verrou && FServices.Verrou->EstVerrouille(); };
    if (FServices.ModeService)
        menu.LanceParService = FServices.ModeService;
    menu.LireMAJAutomatique = FServices.LireMAJAutomatique;
    menu.EcrireMAJAutomatique = FServices.EcrireMAJAutomatique;
    menu.PeutFermer = [this] { return FPresentateur->PeutFermer(); };
    menu.LibelleEtatService = [this](const QString& ALibelle) {
        if (FLabelEtatServiceWindows)
            FLabelEtatServiceWindows->setText(ALibelle);
    };
    FMenuPrincipal = std::make_unique<TMenuFenetrePrincipale>(this, std::move(menu));
    FMenu = FMenuPrincipal->Barre();
    FMenuPrincipal->ActiverCommandes(false);

    FPanelServeur = new TKXSkinPanel(this);
    FPanelServeur->setObjectName(QStringLiteral("PanelServeur"));
    FPanelServeur->setAutoFillBackground(true);
    const TJeuxCouleurs jeux = JeuCouleursFenetrePrincipale();
    FPanelServeur->setPalette(QPalette(VersQColor(jeux.CouleurMoyen1)));
    FLabelTitre = new QLabel(FPanelServeur);
    FLabelTitre->setObjectName(QStringLiteral("LabelTitre"));
    QFont police = FLabelTitre->font();
    police.setBold(true);
    police.setPointSize(12);
    FLabelTitre->setFont(police);
    FLabelTitre->setText(EslPrincipal_RS_Controleur() + u' ' + EslPrincipal_RS_Produit());
    FLabelEtatServiceWindows = new QLabel(FPanelServeur);
    FLabelEtatServiceWindows->setObjectName(QStringLiteral("LabelEtatServiceWindows"));
    FLabelEtatServiceWindows->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FMenuPrincipal->MettreAJourCommandesServicesNT();
    FBoutonActivation = new TKXbsSkinButton(FPanelServeur);
    FBoutonActivation->setObjectName(QStringLiteral("ButtonArretDemarrage"));
    FBoutonActivation->SetCaption(EslPrincipal_RS_ActiverControleur());
    FBoutonActivation->setEnabled(false);
    FBoutonActivation->OnClick = [this](QObject*) {
        FPresentateur->ClicActivation();
        FPresentateur->MettreAJourEtatServeur();
    };
    // The first control of the window's chain: whatever leaves the window without a focused
    // control (an input's editor hidden, the window active again) would hand it the keys, and
    // one Return or Space would stop the controller.
    new TGardeClavierBouton(FBoutonActivation, [this] { return ControleClavierContenu(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* AMaintenant) {
        if (AMaintenant != nullptr && (FPanelArrondi->isAncestorOf(AMaintenant) || AMaintenant == FControleOnglets ||
                                       FControleOnglets->isAncestorOf(AMaintenant)))
            FDernierControle = AMaintenant;
    });
    FBoutonVerrou = new TKXFlatBoutonImage(FPanelServeur);
    FBoutonVerrou->setObjectName(QStringLiteral("BoutonVerrou"));
    FBoutonVerrou->setEnabled(false);

    FControleOnglets = new TKXControleOngletsEtAffichages(this);
    FControleOnglets->setObjectName(QStringLiteral("ControleOnglets"));
    FControleOnglets->OnQueryPageActivate = [this](QObject*, TObjetAffichage*, bool& AActiver) {
        AActiver = FPresentateur->QueryChangementPage();
    };
    FControleOnglets->OnAffichageActivate = [this](QObject*, TObjetAffichage* A) {
        ControleOngletsAffichageActivate(A);
    };

    FPanelContainer = new QWidget(this);
    FPanelContainer->setObjectName(QStringLiteral("PanelContainer"));
    FPanelContainer->setAutoFillBackground(true);
    FPanelContainer->setPalette(QPalette(VersQColor(jeux.CouleurMoyen1)));
    FPanelArrondi = new TKXSkinPanelArrondi(FPanelContainer);
    FPanelArrondi->setObjectName(QStringLiteral("SkinPanelArrondi"));
    FPanelArrondi->SetColor(TColor(0xFFFFFF));
    // The screens shown in the rounded panel and the band's buttons find their skin, and the
    // menus they open their colours, among their parents: the panels hold it for them.
    if (const Ref<IGestionSkin> skin = GestionSkin(); skin && skin->GetSkinDataCourant()) {
        FPanelArrondi->SetKXSkinData(skin->GetSkinDataCourant());
        FPanelServeur->SetKXSkinData(skin->GetSkinDataCourant());
        FPanelServeur->SetColor(jeux.CouleurMoyen1);
    }
    FPanelVerrouille = new QLabel(this);
    FPanelVerrouille->setObjectName(QStringLiteral("PanelControleurVerrouille"));
    FPanelVerrouille->setAlignment(Qt::AlignCenter);
    FPanelVerrouille->setAutoFillBackground(true);
    FPanelVerrouille->setPalette(QPalette(VersQColor(jeux.CouleurMoyen1)));
    const Ref<IInformationApplication> info = GetInformationApplication();
    FPanelVerrouille->setPixmap(QPixmap::fromImage(TGestionLogo().GetGraphic(info ? info->GetGenreApplication() : 5)));

    FPresentateur = std::make_unique<TPresentateurFenetrePrincipale>(*this, FServices);
    CreerGroupeDeTravail();
    if (FServices.Verrou) {
        // The countdown to the next lock is a developer's aid: shown in debug mode only.
        FServices.Verrou->AttacherBouton(FBoutonVerrou, OptionsCommunProduits.debug, false);
        FBoutonVerrou->OnClick = [this](QObject*) { FPresentateur->ClicVerrou(); };
    }
    // Covered from the start: the lock only closes in the start step, and nothing is shown
    // before it.
    AfficherPanneauVerrouille(true);
    ActualiserOnglets();
    // The strip gets its tabs now rather than at the first show, so that a window drawn before it
    // shows (a gallery, a capture) has them.
    DonnerOnglets();
    Disposer();
}

void TFormServeurLicences::DonnerOnglets()
{
    if (FControleOnglets->GetOnglets())
        return;
    ActualiserOnglets();
    FControleOnglets->SetOnglets(FGroupe->GetOnglets());
    FOngletBoutons = FGroupe->GetOnglets()->OngletCourant();
}

TFormServeurLicences::~TFormServeurLicences()
{
    // The strip and its tabs point into the work group: they go first.
    delete FControleOnglets;
    FControleOnglets = nullptr;
    FPresentateur.reset();
}

void TFormServeurLicences::CreerGroupeDeTravail()
{
    FGroupes = std::make_unique<TGroupesDeTravail>(nullptr);
    FGroupe = new TGroupeDeTravailOV(Texte(IdGroupePrincipal));
    FGroupes->Ajouter(FGroupe);
    FGroupes->SetGroupeDeTravailCourant(FGroupe);
    FGroupe->SetJeuxCouleurs(JeuCouleursFenetrePrincipale());
    for (const auto& o : OngletsPrincipaux) {
        auto* onglet = new TKXOnglet(FGroupe->GetOnglets(), Texte(o.Id));
        onglet->Libelle = Texte(o.Legende);
        const QString idOnglet = onglet->ID;
        onglet->OnQueryActivation = [this, idOnglet](TObjetAffichage*, bool, bool& AActiver) {
            AActiver = FPresentateur->QueryActivationOnglet(idOnglet);
        };
        for (const auto& a : AffichagesPrincipaux) {
            if (Texte(a.Onglet) != idOnglet)
                continue;
            auto* affichage = new TAffichageOV(onglet->GetAffichages(), Texte(a.Id));
            const QString classe = Texte(a.Fiche);
            // Made when the display becomes current, with what the window holds by then (the
            // server comes after the window).
            affichage->SetClasseFiche([this, classe](QWidget* AOwner) {
                return CreerFicheAffichage(classe, TContexteFiche{AOwner, FServeur, &FServices});
            });
            affichage->SetImage(AvecTransparence(onglet->GetImage(Texte(a.Icone)), affichage->TransparentColor));
            affichage->Libelle = Texte(a.Legende);
            affichage->Description = Texte(a.Hint);
            affichage->OnQueryActivation = [this, idOnglet](TObjetAffichage*, bool, bool& AActiver) {
                AActiver = FPresentateur->QueryActivationAffichage(idOnglet);
            };
        }
    }
}

void TFormServeurLicences::SetServeur(IServeur* AServeur)
{
    FServeur = AServeur;
    FPresentateur->SetGestionnaireServeur(AServeur ? AServeur->GetGestionnaireInvocateurs() : nullptr);
    FPresentateur->MettreAJourEtatServeur();
}

void TFormServeurLicences::ActualiserFiche()
{
    if (auto* fiche = dynamic_cast<IActualisable*>(FFiche.data()))
        fiche->Actualiser();
}

void TFormServeurLicences::Disposer()
{
    const int y0 = FMenu->sizeHint().height() > 0 ? FMenu->sizeHint().height() : HauteurMenu;
    FMenu->setGeometry(0, 0, width(), y0);
    FPanelServeur->setGeometry(0, y0, width(), HauteurBandeau);
    FLabelTitre->setGeometry(12, 8, 420, 24);
    FBoutonActivation->setGeometry(width() - 240, 7, 180, 26);
    // Against the button it describes, however wide the window: a fixed place ran under the
    // button in narrower windows.
    FLabelEtatServiceWindows->setGeometry(FBoutonActivation->x() - 190, 10, 180, 20);
    FBoutonVerrou->move(width() - 46, 11);
    const int yOnglets = y0 + HauteurBandeau;
    FControleOnglets->setGeometry(0, yOnglets, width(), FControleOnglets->height());
    const int yContenu = yOnglets + FControleOnglets->height();
    FPanelContainer->setGeometry(0, yContenu, width(), height() - yContenu);
    // The rounded panel leaves a margin; the locked panel covers the tabs as well.
    FPanelArrondi->setGeometry(8, 0, FPanelContainer->width() - 16, FPanelContainer->height() - 8);
    if (FFiche)
        FFiche->setGeometry(0, 0, FPanelArrondi->width(), FPanelArrondi->height());
    FPanelVerrouille->setGeometry(0, yContenu - RecouvrementBande, width(),
                                  FPanelContainer->height() + RecouvrementBande);
}

void TFormServeurLicences::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Disposer();
}

void TFormServeurLicences::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    FPresentateur->MaJTitre();
    DonnerOnglets();
    FPresentateur->OngletsDonnes();
}

void TFormServeurLicences::closeEvent(QCloseEvent* AEvent)
{
    if (FPresentateur->PeutFermer())
        AEvent->accept();
    else
        AEvent->ignore();
}

bool TFormServeurLicences::TerminerSaisie(bool AAnnuler)
{
    return TerminerSaisieEnCours(AAnnuler);
}

void TFormServeurLicences::LibererFiche()
{
    delete FFiche.data();
    FFiche.clear();
}

void TFormServeurLicences::CreerFiche(const TypeAffichagePrincipal& AAffichage)
{
    const QString classe = Texte(AAffichage.Fiche);
    TAffichageOV* affichage = nullptr;
    if (TOnglet* onglet = FGroupe->GetOnglets()->GetItemFromID(Texte(AAffichage.Onglet)))
        affichage = dynamic_cast<TAffichageOV*>(onglet->GetAffichages()->GetItemFromID(Texte(AAffichage.Id)));
    QWidget* fiche = affichage ? TKXAffichage::InstancierFiche(FPanelArrondi, affichage->ClasseFiche()) : nullptr;
    if (!fiche) {
        auto* remplacant = new QLabel(Texte(AAffichage.Legende) + QStringLiteral("\n\n") + classe);
        remplacant->setAlignment(Qt::AlignCenter);
        fiche = remplacant;
    }
    if (fiche->objectName().isEmpty())
        fiche->setObjectName(classe);
    fiche->hide();
    fiche->setParent(FPanelArrondi);
    fiche->setGeometry(0, 0, FPanelArrondi->width(), FPanelArrondi->height());
    fiche->show();
    FFiche = fiche;
    // The keys go to the screen shown, as in any window: the screen it replaces took the focus
    // with it, and a window without a focused control gives it, once active again, to the first
    // of its tab chain, the start/stop button, which the next Return would press.
    if (QWidget* controle = PremierControleClavier(fiche))
        controle->setFocus(Qt::OtherFocusReason);
    else
        fiche->setFocus(Qt::OtherFocusReason);
}

QWidget* TFormServeurLicences::ControleClavierContenu() const
{
    if (FDernierControle && FDernierControle->isVisible() && FDernierControle->isEnabled())
        return FDernierControle;
    if (!FFiche || !FFiche->isVisible())
        return nullptr;
    QWidget* controle = PremierControleClavier(FFiche);
    return controle ? controle : FFiche.data();
}

void TFormServeurLicences::AfficherPanneauVerrouille(bool AVisible)
{
    FPanelVerrouille->setVisible(AVisible);
    if (AVisible)
        FPanelVerrouille->raise();
}

void TFormServeurLicences::ActualiserOnglets()
{
    // The tree follows the presenter at once; it holds no decision of its own.
    TOnglets* onglets = FGroupe->GetOnglets();
    for (int i = 0; i < onglets->Nombre(); ++i) {
        TOnglet* onglet = onglets->GetItemFromIndex(i);
        TSetupObjetAffichage::SetActif(onglet, FPresentateur->OngletActif(onglet->ID));
        TAffichages* affichages = onglet->GetAffichages();
        affichages->SetAffichageCourant(affichages->GetItemFromID(FPresentateur->AffichageCourant(onglet->ID)));
    }
    onglets->SetOngletCourant(onglets->GetItemFromID(FPresentateur->OngletCourant()));
    if (!FControleOnglets->GetOnglets())
        return;
    for (TGraphicTab* t : FControleOnglets->Onglets())
        t->setEnabled(t->Objet()->Actif);
    FControleOnglets->Reorganiser();
    FControleOnglets->OrdonnerOnglets();
    FControleOnglets->update();
    for (TGraphicTab* t : FControleOnglets->Onglets())
        t->update();
    PrevoirBoutonsAffichages();
}

void TFormServeurLicences::PrevoirBoutonsAffichages()
{
    // The change may come from a display button's own click (a login that unlocks): the
    // buttons are rebuilt once that click has returned, never under it.
    if (FBoutonsPrevus)
        return;
    FBoutonsPrevus = true;
    QTimer::singleShot(0, this, [this] {
        FBoutonsPrevus = false;
        ConstruireBoutonsAffichages();
    });
}

void TFormServeurLicences::ConstruireBoutonsAffichages()
{
    TGraphicTab* courant = FControleOnglets->OngletCourant();
    if (!courant)
        return;
    auto* onglet = static_cast<TOnglet*>(courant->Objet());
    const auto& boutons = FControleOnglets->BoutonsAffichages();
    TKXFlatBoutonImageOptim* enfonce = FControleOnglets->GetBoutonEnfonce();
    // The strip's own placement (with its animation) already shows this tab's buttons as they
    // should be: leave it alone.
    const bool aJour = FOngletBoutons == onglet && int(boutons.size()) == onglet->GetAffichages()->NombreVisibles() &&
                       enfonce &&
                       enfonce == FControleOnglets->GetBoutonAffichage(onglet->GetAffichages()->AffichageCourant()) &&
                       enfonce->isEnabled() == courant->isEnabled() && !enfonce->isHidden();
    if (aJour)
        return;
    FOngletBoutons = onglet;
    FControleOnglets->ConstruireBoutonsAffichages(courant, true);
}

void TFormServeurLicences::ControleOngletsAffichageActivate(TObjetAffichage* AObjetAffichage)
{
    auto* affichage = dynamic_cast<TAffichage*>(AObjetAffichage);
    auto* onglet = affichage ? dynamic_cast<TOnglet*>(affichage->GetParent()) : nullptr;
    if (!onglet) {
        LibererFiche();
        return;
    }
    FOngletBoutons = onglet;
    FPresentateur->AffichageActive(onglet->ID, affichage->ID);
    ActualiserOnglets();
}

void TFormServeurLicences::SetEtatServeur(const QString& ALibelle, bool AActif, const QString& ABouton)
{
    FLabelTitre->setText(ALibelle);
    QPalette palette = FLabelTitre->palette();
    palette.setColor(QPalette::WindowText,
                     AActif ? QColor(Qt::black) : VersQColor(FGroupe->LireJeuxCouleurs().CouleurLegere));
    FLabelTitre->setPalette(palette);
    FBoutonActivation->SetCaption(ABouton);
}

void TFormServeurLicences::ActiverCommandes()
{
    FMenuPrincipal->ActiverCommandes(true);
    FBoutonActivation->setEnabled(true);
    FBoutonVerrou->setEnabled(true);
}

void TFormServeurLicences::ActualiserBoutonVerrou()
{
    if (FServices.Verrou)
        FServices.Verrou->MettreAJourBouton(FBoutonVerrou);
}

bool TFormServeurLicences::Identifier(bool AModeSuperUtilisateur, uint32_t& AUtilisateur)
{
    return FIdentification(this, AModeSuperUtilisateur, AUtilisateur);
}

QMenu* TFormServeurLicences::MenuFichier() const
{
    return FMenuPrincipal->Menu(QStringLiteral("MenuFichier"));
}

QMenu* TFormServeurLicences::MenuAide() const
{
    return FMenuPrincipal->Menu(QStringLiteral("APropos"));
}

QMenu* TFormServeurLicences::MenuAssistance() const
{
    return FMenuPrincipal->Menu(QStringLiteral("MenuAssistance"));
}

void TFormServeurLicences::MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende)
{
    FMenuPrincipal->MettreAJourCommandesMAJ(AVisibles, ALegende);
}

void TFormServeurLicences::ModifierMotDePasse()
{
    FMenuPrincipal->Executer(QStringLiteral("CmdModifierMotDePasse"));
}

// ---- the launch's side

TFenetrePrincipaleControleur::TFenetrePrincipaleControleur() : FFenetre(std::make_unique<TFormServeurLicences>()) {}

TFenetrePrincipaleControleur::~TFenetrePrincipaleControleur() = default;

void TFenetrePrincipaleControleur::Afficher()
{
    FFenetre->show();
}

// The factory's main window lives here, beside the window, so that the factory's own file
// stays the graphical set-up's.
Ref<IFenetrePrincipaleControleur> TFabriqueEcransControleur::CreerFenetrePrincipale()
{
    auto fenetre = CreerRef<TFenetrePrincipaleControleur>();
    SetFenetrePrincipale(fenetre->Fenetre());
    return Ref<IFenetrePrincipaleControleur>(fenetre);
}

} // namespace orv
