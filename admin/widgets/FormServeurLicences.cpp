#include "admin/widgets/FormServeurLicences.h"

#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FabriqueEcransControleur.h"
#include "admin/widgets/FichesAffichage.h"
#include "application/ApplicationTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/I_InformationApplication.h"
#include "network/I_Serveur.h"
#include "skin/model/GestionLogo.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "userbase/BaseXiUTI.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace orv {

namespace {
constexpr int HauteurMenu = 24;
constexpr int HauteurBandeau = 40;
constexpr int HauteurOnglets = 28;
constexpr QColor CouleurMoyen1{0xD8, 0xDF, 0xC4};
constexpr QColor CouleurLegere{0x9A, 0xA2, 0x86};

QString Texte(const char16_t* A)
{
    return QString::fromUtf16(A);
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
        FServices.TitreApplication = [] { return QGuiApplication::applicationDisplayName(); };
        FServices.AvecServeursDonnees = [] {
            TXiServeurDonnees* serveurs = GetXiServeurDonnees();
            return serveurs && !serveurs->ListeNumeros().IsEmpty();
        };
    }
    FIdentification = [](QWidget* AParent, bool AMode, uint32_t& AUtilisateur) {
        return TPasswordDlgSkinee::Executer(AParent, AMode, AUtilisateur);
    };

    FMenu = new QMenuBar(this);
    FMenu->setObjectName(QStringLiteral("MainMenu"));
    FMenuFichier = FMenu->addMenu(QStringLiteral("Fichier"));
    FMenuFichier->setObjectName(QStringLiteral("MenuFichier"));
    FMenuFichier->addAction(QStringLiteral("Modifier le mot de passe ..."), this, [this] { ModifierMotDePasse(); })
        ->setObjectName(QStringLiteral("CmdModifierMotDePasse"));
    FMenuFichier->addSeparator();
    FMenuFichier->addAction(QStringLiteral("Quitter"), this, [this] { close(); })
        ->setObjectName(QStringLiteral("CmdQuitter"));
    FMenuAide = FMenu->addMenu(QStringLiteral("?"));
    FMenuAide->setObjectName(QStringLiteral("MenuAide"));
    FMenuAide->addAction(QStringLiteral("A propos ..."), this, [this] { AfficherAPropos(this); })
        ->setObjectName(QStringLiteral("CmdAPropos"));
    FMenuFichier->setEnabled(false);

    FPanelServeur = new QWidget(this);
    FPanelServeur->setObjectName(QStringLiteral("PanelServeur"));
    FPanelServeur->setAutoFillBackground(true);
    FPanelServeur->setPalette(QPalette(CouleurMoyen1));
    FLabelTitre = new QLabel(FPanelServeur);
    FLabelTitre->setObjectName(QStringLiteral("LabelTitre"));
    QFont police = FLabelTitre->font();
    police.setBold(true);
    police.setPointSize(12);
    FLabelTitre->setFont(police);
    FLabelTitre->setText(EslPrincipal_RS_Controleur() + u' ' + EslPrincipal_RS_Produit());
    FLabelEtatServiceWindows = new QLabel(FPanelServeur);
    FLabelEtatServiceWindows->setObjectName(QStringLiteral("LabelEtatServiceWindows"));
    FBoutonActivation = new TKXbsSkinButton(FPanelServeur);
    FBoutonActivation->setObjectName(QStringLiteral("ButtonArretDemarrage"));
    FBoutonActivation->SetCaption(EslPrincipal_RS_ActiverControleur());
    FBoutonActivation->setEnabled(false);
    FBoutonActivation->OnClick = [this](QObject*) {
        FPresentateur->ClicActivation();
        FPresentateur->MettreAJourEtatServeur();
    };
    FBoutonVerrou = new TKXFlatBoutonImage(FPanelServeur);
    FBoutonVerrou->setObjectName(QStringLiteral("BoutonVerrou"));
    FBoutonVerrou->setEnabled(false);

    FOnglets = new QTabBar(this);
    FOnglets->setObjectName(QStringLiteral("ControleOnglets"));
    FOnglets->setExpanding(false);
    FOnglets->setDrawBase(false);
    for (const auto& o : OngletsPrincipaux)
        FOnglets->addTab(Texte(o.Legende));
    FAffichages = new QTabBar(this);
    FAffichages->setObjectName(QStringLiteral("BarreAffichages"));
    FAffichages->setExpanding(false);
    FAffichages->setDrawBase(false);
    QObject::connect(FOnglets, &QTabBar::tabBarClicked, this, [this](int A) { CliquerOnglet(A); });
    QObject::connect(FAffichages, &QTabBar::tabBarClicked, this, [this](int A) { CliquerAffichage(A); });

    FPanelContainer = new QWidget(this);
    FPanelContainer->setObjectName(QStringLiteral("PanelContainer"));
    FPanelContainer->setAutoFillBackground(true);
    FPanelContainer->setPalette(QPalette(CouleurMoyen1));
    FPanelArrondi = new TKXPanelArrondi(FPanelContainer);
    FPanelArrondi->setObjectName(QStringLiteral("SkinPanelArrondi"));
    FPanelArrondi->SetColor(TColor(0xFFFFFF));
    FPanelVerrouille = new QLabel(this);
    FPanelVerrouille->setObjectName(QStringLiteral("PanelControleurVerrouille"));
    FPanelVerrouille->setAlignment(Qt::AlignCenter);
    FPanelVerrouille->setAutoFillBackground(true);
    FPanelVerrouille->setPalette(QPalette(CouleurMoyen1));
    const Ref<IInformationApplication> info = GetInformationApplication();
    FPanelVerrouille->setPixmap(QPixmap::fromImage(TGestionLogo().GetGraphic(info ? info->GetGenreApplication() : 5)));

    FPresentateur = std::make_unique<TPresentateurFenetrePrincipale>(*this, FServices);
    if (FServices.Verrou) {
        FServices.Verrou->AttacherBouton(FBoutonVerrou, false, false);
        FBoutonVerrou->OnClick = [this](QObject*) { FPresentateur->ClicVerrou(); };
    }
    AfficherPanneauVerrouille(FServices.Verrou == nullptr || FServices.Verrou->EstVerrouille());
    ActualiserOnglets();
    Disposer();
}

TFormServeurLicences::~TFormServeurLicences()
{
    FPresentateur.reset();
}

void TFormServeurLicences::SetServeur(IServeur* AServeur)
{
    FServeur = AServeur;
    FPresentateur->MettreAJourEtatServeur();
}

void TFormServeurLicences::Disposer()
{
    const int y0 = FMenu->sizeHint().height() > 0 ? FMenu->sizeHint().height() : HauteurMenu;
    FMenu->setGeometry(0, 0, width(), y0);
    FPanelServeur->setGeometry(0, y0, width(), HauteurBandeau);
    FLabelTitre->setGeometry(12, 8, 420, 24);
    FLabelEtatServiceWindows->setGeometry(440, 10, 180, 20);
    FBoutonActivation->setGeometry(width() - 240, 7, 180, 26);
    FBoutonVerrou->move(width() - 46, 11);
    const int yOnglets = y0 + HauteurBandeau;
    FOnglets->setGeometry(8, yOnglets, width() - 16, HauteurOnglets);
    FAffichages->setGeometry(8, yOnglets + HauteurOnglets, width() - 16, HauteurOnglets);
    const int yContenu = yOnglets + 2 * HauteurOnglets;
    FPanelContainer->setGeometry(0, yContenu, width(), height() - yContenu);
    // The rounded panel leaves a margin; the locked panel covers the tabs as well.
    FPanelArrondi->setGeometry(8, 0, FPanelContainer->width() - 16, FPanelContainer->height() - 8);
    if (FFiche)
        FFiche->setGeometry(0, 0, FPanelArrondi->width(), FPanelArrondi->height());
    FPanelVerrouille->setGeometry(0, yOnglets, width(), height() - yOnglets);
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
    QWidget* fiche = CreerFicheAffichage(classe, TContexteFiche{FPanelArrondi, FServeur, &FServices});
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
}

void TFormServeurLicences::AfficherPanneauVerrouille(bool AVisible)
{
    FPanelVerrouille->setVisible(AVisible);
    if (AVisible)
        FPanelVerrouille->raise();
}

void TFormServeurLicences::ActualiserOnglets()
{
    FSynchronisation = true;
    const QString courant = FPresentateur->OngletCourant();
    for (int i = 0; i < FOnglets->count(); ++i) {
        const QString id = Texte(OngletsPrincipaux[i].Id);
        FOnglets->setTabEnabled(i, FPresentateur->OngletActif(id));
        if (id == courant)
            FOnglets->setCurrentIndex(i);
    }
    while (FAffichages->count() > 0)
        FAffichages->removeTab(0);
    const QString affichage = FPresentateur->AffichageCourant(courant);
    for (const auto& a : AffichagesPrincipaux)
        if (Texte(a.Onglet) == courant) {
            const int i = FAffichages->addTab(Texte(a.Legende));
            FAffichages->setTabData(i, Texte(a.Id));
            FAffichages->setTabToolTip(i, Texte(a.Hint));
            if (Texte(a.Id) == affichage)
                FAffichages->setCurrentIndex(i);
        }
    FSynchronisation = false;
}

void TFormServeurLicences::CliquerOnglet(int AIndex)
{
    if (FSynchronisation || AIndex < 0 || AIndex >= FOnglets->count())
        return;
    const QString onglet = Texte(OngletsPrincipaux[AIndex].Id);
    QString affichage = FPresentateur->AffichageCourant(onglet);
    (void)FPresentateur->AfficherAffichage(onglet, affichage, false);
    // The bars come back to what the presenter holds, refused or not.
    ActualiserOnglets();
}

void TFormServeurLicences::CliquerAffichage(int AIndex)
{
    if (FSynchronisation || AIndex < 0)
        return;
    (void)FPresentateur->AfficherAffichage(FPresentateur->OngletCourant(), FAffichages->tabData(AIndex).toString(),
                                           false);
    ActualiserOnglets();
}

void TFormServeurLicences::SetEtatServeur(const QString& ALibelle, bool AActif, const QString& ABouton)
{
    FLabelTitre->setText(ALibelle);
    QPalette palette = FLabelTitre->palette();
    palette.setColor(QPalette::WindowText, AActif ? QColor(Qt::black) : CouleurLegere);
    FLabelTitre->setPalette(palette);
    FBoutonActivation->SetCaption(ABouton);
}

void TFormServeurLicences::ActiverCommandes()
{
    FMenuFichier->setEnabled(true);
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

void TFormServeurLicences::ModifierMotDePasse()
{
    if (FServices.Verrou && FServices.Verrou->EstVerrouille() &&
        !FPresentateur->VerifierAccesAdministration(false, false))
        return;
    TEcranMotDePasse ecran(this);
    ecran.exec();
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
