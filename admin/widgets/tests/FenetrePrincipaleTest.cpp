// The main window, the login, the password change and the about box as they show: the window
// locked (the picture over the tabs) and unlocked on the plannings display, the login in
// super-user mode, the password dialog in states 1 and 3, and the about box.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/FormServeurLicences.h"
#include "controller/PaysDistribution.h"
#include "controller/VerrouillageAdmin.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

const QString DossierReferences = u"admin/widgets"_s;

class EcransFenetre : public BaseAdminEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
        TIdentificationAdministrateur::OublierLoginMemorise();
        Persistance = CreerRef<TPersistanceParametresApplicatif>(BaseAdminEssai::Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Verrou =
            CreerRef<TVerrouillageApplicationOV>(&Gestionnaire, Ref<IControleurActiviteUtilisateur>(), Persistance);
    }
    void TearDown() override
    {
        Fenetre.reset();
        Verrou = Ref<TVerrouillageApplicationOV>();
        TIdentificationAdministrateur::OublierLoginMemorise();
        BaseAdminEssai::TearDown();
    }
    void CreerFenetre()
    {
        TypeServicesFenetrePrincipale s;
        s.Verrou = Verrou.get();
        s.Connecte = Verrou.get();
        s.Gestionnaire = &Gestionnaire;
        s.ServeurActif = [this] { return Actif; };
        s.Activer = [this] { return Actif = true; };
        s.Desactiver = [this] {
            Actif = false;
            return true;
        };
        s.ModeService = [] { return false; };
        s.TitreApplication = [] { return u"ORVENTA Contrôleur"_s; };
        s.AvecServeursDonnees = [] { return true; };
        Fenetre = std::make_unique<TFormServeurLicences>(s);
        Fenetre->SetIdentification([this](QWidget*, bool AMode, uint32_t& AUtilisateur) {
            Modes.push_back(AMode);
            AUtilisateur = Reponse;
            return Reponse != 0;
        });
        Fenetre->resize(800, 520);
        Fenetre->show();
        QCoreApplication::processEvents();
    }
    template <class T>
    T* Enfant(QWidget& AParent, const QString& ANom)
    {
        T* t = AParent.findChild<T*>(ANom);
        EXPECT_NE(t, nullptr) << ANom.toStdString();
        return t;
    }
    // Without the caret, which blinks.
    static QImage Image(QWidget& AWidget)
    {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return Capturer(AWidget);
    }
    static void Entree(QWidget* AWidget)
    {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(AWidget, &appui);
    }
    static void Taper(TKXbsSkinEdit* AEdit, const QString& ATexte)
    {
        AEdit->setText(ATexte);
        Q_EMIT AEdit->textEdited(ATexte);
    }

    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TVerrouillageApplicationOV> Verrou;
    std::unique_ptr<TFormServeurLicences> Fenetre;
    bool Actif = false;
    uint32_t Reponse = 0;
    std::vector<bool> Modes;
};

TEST_F(EcransFenetre, TheWindowUnlockedOnThePlanningsThenLockedUnderThePicture)
{
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    QCoreApplication::processEvents();
    EXPECT_EQ(Modes, std::vector<bool>{true});
    EXPECT_TRUE(Actif);
    EXPECT_TRUE(Fenetre->windowTitle().endsWith(u" connecté"_s)) << Fenetre->windowTitle().toStdString();
    EXPECT_EQ(Enfant<QLabel>(*Fenetre, u"LabelTitre"_s)->text(), u"Contrôleur ORVENTA activé"_s);
    EXPECT_EQ(Enfant<TKXbsSkinButton>(*Fenetre, u"ButtonArretDemarrage"_s)->Caption(), u"Désactiver le contrôleur"_s);
    EXPECT_NE(Fenetre->findChild<QWidget*>(u"TFrameListeServeursPlanning"_s), nullptr);
    EXPECT_FALSE(Enfant<QWidget>(*Fenetre, u"PanelControleurVerrouille"_s)->isVisible());
    auto* affichages = Enfant<QTabBar>(*Fenetre, u"BarreAffichages"_s);
    EXPECT_EQ(affichages->count(), 1);
    EXPECT_TRUE(ComparerReference(Image(*Fenetre), DossierReferences, u"fenetre-deverrouillee"_s));

    Fenetre->Presentateur().ClicVerrou();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Verrou->EstVerrouille());
    EXPECT_EQ(Fenetre->findChild<QWidget*>(u"TFrameListeServeursPlanning"_s), nullptr);
    EXPECT_TRUE(Enfant<QWidget>(*Fenetre, u"PanelControleurVerrouille"_s)->isVisible());
    EXPECT_EQ(Fenetre->windowTitle(), u"ORVENTA Contrôleur"_s);
    EXPECT_TRUE(ComparerReference(Image(*Fenetre), DossierReferences, u"fenetre-verrouillee"_s));
}

TEST_F(EcransFenetre, ClickingASettingsTabWhileLockedAsksTheSuperUser)
{
    CreerFenetre();
    Fenetre->Presentateur().ApresDemarrage();
    Modes.clear();
    Reponse = Spr;
    auto* onglets = Enfant<QTabBar>(*Fenetre, u"ControleOnglets"_s);
    Q_EMIT onglets->tabBarClicked(2);
    EXPECT_EQ(Modes, std::vector<bool>{true});
    EXPECT_EQ(onglets->currentIndex(), 2);
    EXPECT_NE(Fenetre->findChild<QWidget*>(u"TFicheParametresControleur"_s), nullptr);
}

TEST_F(EcransFenetre, AFiledScreenTakesThePlaceholdersPlaceAndIsGivenTheWindowsContext)
{
    const QString classe = u"TFrameListeServeursPlanning"_s;
    const TypeServicesFenetrePrincipale* servicesRecus = nullptr;
    QWidget* parentRecu = nullptr;
    EnregistrerFicheAffichage(classe, [&](const TContexteFiche& AContexte) {
        servicesRecus = AContexte.Services;
        parentRecu = AContexte.Parent;
        auto* ecran = new QLabel(u"ecran depose"_s);
        ecran->setObjectName(u"EcranDepose"_s);
        return ecran;
    });
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    QCoreApplication::processEvents();
    RetirerFicheAffichage(classe);

    auto* ecran = Fenetre->findChild<QLabel*>(u"EcranDepose"_s);
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->parentWidget(), parentRecu);
    EXPECT_NE(servicesRecus, nullptr);
    EXPECT_EQ(Fenetre->findChild<QWidget*>(classe), nullptr) << "the placeholder stays away";

    // Once the maker is withdrawn, the next display falls back to the placeholder.
    Fenetre->Presentateur().ClicVerrou();
    QCoreApplication::processEvents();
    EXPECT_EQ(Fenetre->findChild<QLabel*>(u"EcranDepose"_s), nullptr);
}

TEST_F(EcransFenetre, TheMenuBarHoldsFileAndHelpOnly)
{
    CreerFenetre();
    QStringList menus, commandes;
    for (QAction* a : Fenetre->MainMenu()->actions())
        menus << a->text();
    for (QMenu* m : {Fenetre->MenuFichier(), Fenetre->MenuAide()})
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                commandes << a->text();
    EXPECT_EQ(menus, (QStringList{u"Fichier"_s, u"?"_s}));
    EXPECT_EQ(commandes, (QStringList{u"Modifier le mot de passe ..."_s, u"Quitter"_s, u"A propos ..."_s}));
    EXPECT_FALSE(Fenetre->MenuFichier()->isEnabled()) << "enabled by the start-up step";
}

TEST_F(EcransFenetre, TheLoginInSuperUserMode)
{
    TPasswordDlgSkinee dialogue;
    dialogue.Preparer(u"SPR"_s, true, QString());
    dialogue.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogue.EditLogin()->isEnabled());
    EXPECT_EQ(dialogue.EditLogin()->text(), u"SPR"_s);
    EXPECT_EQ(dialogue.windowTitle(), u"Identification"_s);
    EXPECT_TRUE(ComparerReference(Image(dialogue), DossierReferences, u"identification-spr"_s));
}

TEST_F(EcransFenetre, ThePasswordDialogInStatesOneAndThree)
{
    TEcranMotDePasse ecran;
    ecran.Ouvrir();
    ecran.show();
    QCoreApplication::processEvents();
    auto* ancien = Enfant<TKXbsSkinEdit>(ecran, u"POldPassword"_s);
    auto* nouveau = Enfant<TKXbsSkinEdit>(ecran, u"PNewPassword"_s);
    auto* confirmation = Enfant<TKXbsSkinEdit>(ecran, u"PConfirmation"_s);
    auto* valider = Enfant<TKXbsSkinButton>(ecran, u"BValider"_s);
    EXPECT_EQ(ecran.Etat().Etat(), 1);
    EXPECT_FALSE(Enfant<QWidget>(ecran, u"PUserName"_s)->isEnabled());
    EXPECT_FALSE(nouveau->isEnabled());
    EXPECT_TRUE(ComparerReference(Image(ecran), DossierReferences, u"motdepasse-etat1"_s));

    Taper(ancien, u"Racine-2026"_s);
    EXPECT_FALSE(nouveau->isEnabled()) << "the right password lights nothing before it is validated";
    Entree(ancien);
    EXPECT_TRUE(nouveau->isEnabled());
    Taper(nouveau, u"Nouveau-2026"_s);
    Taper(confirmation, u"Nouveau-2026"_s);
    EXPECT_EQ(ecran.Etat().Etat(), 3);
    EXPECT_TRUE(valider->isEnabled());
    EXPECT_TRUE(ComparerReference(Image(ecran), DossierReferences, u"motdepasse-etat3"_s));
    Entree(confirmation);
    EXPECT_EQ(ecran.result(), int(QDialog::Accepted));
}

TEST_F(EcransFenetre, TheAboutBox)
{
    const uint8_t pays = GetPaysDistribution();
    SetPaysDistribution(uint8_t(TypePaysDistribution::FRANCE));
    TAboutBox boite;
    SetPaysDistribution(pays);
    boite.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(boite.size(), QSize(345, 620));
    auto* web = Enfant<QLabel>(boite, u"LabelWeb"_s);
    auto* libelle = Enfant<QLabel>(boite, u"Label1"_s);
    EXPECT_EQ(web->x(), libelle->x() + libelle->width() + 5);
    EXPECT_TRUE(ComparerReference(Image(boite), DossierReferences, u"apropos"_s));
}

} // namespace
