// The messaging windows as they render in their main state, and what only the windows decide:
// the account panel following its check box, the further sender options hidden in the short
// mode while their check still blocks, the profiles' menu loading the frame only, the profiles
// screen's validation keeping it open on a refused port, and the assistance form refusing to
// close without a description.

#include "admin/messagerie/model/tests/ServeurSmtpEssai.h"
#include "admin/messagerie/widgets/FicheCourrierAssistance.h"
#include "admin/messagerie/widgets/FicheGestionProfilsMessagerie.h"
#include "admin/messagerie/widgets/FicheParametresInternet.h"
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"
#include "admin/widgets/tests/SaisieRouverteEssai.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "messaging/GestionProfilsMessagerie.h"
#include "network/Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "skin/model/ImplGestionSkin.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/PortsEssai.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <sys/socket.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TypeParametresSmtp ServeurFenetresMessagerie(const QString& ANom)
{
    TypeParametresSmtp p = ServeurSmtpEssai(ANom, u"secretariat"_s);
    p.TimeOut = 30000;
    return p;
}

class FenetresMessagerie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        Preparer();
    }
    // The profiles, once the application runs.
    void Preparer()
    {
        ASSERT_TRUE(PolicesRenduPresentes());
        Liste.reset(Creer<TListeProxiesServicesApplicatifServeur>());
        Gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
        Service = CreerRef<TServiceProfilsMessagerie>(Liste.get(), Gestion.get(), [] { return true; });
        Gestion->AjouterProfil({QString(), u"Rectorat"_s, ServeurFenetresMessagerie(u"smtp.rectorat.exemple"_s)});
        Gestion->AjouterProfil({QString(), u"Bureau"_s, ServeurFenetresMessagerie(u"smtp.bureau.exemple"_s)});
    }
    QImage Image(QWidget& AFenetre)
    {
        AFenetre.show();
        QApplication::processEvents();
        // A blinking text cursor would make the picture depend on the moment it is taken.
        if (QWidget* focus = AFenetre.focusWidget())
            focus->clearFocus();
        QApplication::processEvents();
        QImage image = Capturer(AFenetre);
        AFenetre.hide();
        return image;
    }

    TMessagesEnregistres Messages;
    TObjetPossede<TListeProxiesServicesApplicatifServeur> Liste;
    Ref<TGestionProfilsMessagerie> Gestion;
    Ref<TServiceProfilsMessagerie> Service;
};

TypeParametresSmtp ParametresFenetresMessagerie()
{
    TypeParametresSmtp p = ServeurFenetresMessagerie(u"smtp.exemple.org"_s);
    p.NomExpediteur = u"Secrétariat"_s;
    p.AdresseExpediteur = u"secretariat@exemple.org"_s;
    p.AdresseReponse = u"reponses@exemple.org"_s;
    p.ConserverUneCopie = true;
    p.AdresseDesCopies = u"archives@exemple.org"_s;
    return p;
}

// Types ANom into the profiles' creation row and validates it by Return, as a person does;
// whether a profile was made. A name refused (ARefus: its box was shown) opens the input again:
// what it holds goes to ARouvert, and Escape ends it.
bool TaperDansLaLigneDeCreation(
    TFicheGestionProfilsMessagerie& AFiche, const QString& ANom,
    const std::function<bool()>& ARefus = [] { return false; }, QString* ARouvert = nullptr)
{
    TZubStringList& l = AFiche.ListeProfils()->Liste();
    TZubWidgetListe& grille = AFiche.ListeProfils()->Grille();
    essai::TSaisieRouverteEssai rouverte(grille, ARefus);
    QTimer::singleShot(0, &AFiche, [&grille, ANom] {
        auto* editeur = grille.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editeur, nullptr);
        editeur->setText(ANom);
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editeur, &entree);
    });
    // The single column, first of the grid.
    auto* colonne = static_cast<TInfoColonneCallbacks*>(l.GetColParRangAffiche(1));
    TypeToucheDeValidation touche{};
    bool modifie = false;
    colonne->ProcedureEdition(l, 0, l.FixedRows() - 1, touche, modifie);
    if (ARouvert)
        *ARouvert = rouverte.Texte;
    return modifie;
}

} // namespace

TEST_F(FenetresMessagerie, TheFrameRendersAndItsAccountFollowsTheCheckBox)
{
    TFrameParametresMessagerie frame;
    frame.AfficherParametres(ServeurFenetresMessagerie(u"smtp.exemple.org"_s));
    EXPECT_EQ(frame.LabelValeurTimeout()->text(), u"30 secondes"_s);
    EXPECT_EQ(frame.EditMotDePasseSMTP()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ComparerReference(Image(frame), u"admin/messagerie/widgets"_s, u"frame-parametres-messagerie"_s));

    EXPECT_TRUE(frame.PanelAuthentificationSMTP()->isEnabled());
    frame.CheckBoxRequiertAuthentification()->Click();
    EXPECT_FALSE(frame.PanelAuthentificationSMTP()->isEnabled());
    EXPECT_FALSE(frame.EditNomCompteSMTP()->isEnabled());
    // Still read while off.
    EXPECT_EQ(frame.ObtenirParametres().Identifiant.GetEnClair(), u"secretariat"_s);

    frame.EditSmtp()->setText(u"smtp"_s);
    frame.EditPortSmtp()->clear();
    EXPECT_TRUE(frame.ParametresValides());
    EXPECT_EQ(frame.EditPortSmtp()->text(), u"25"_s);
    frame.EditSmtp()->clear();
    EXPECT_FALSE(frame.ParametresValides());
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
}

TEST_F(FenetresMessagerie, TheSettingsDialogRendersWithItsProfilesAndTakesAServerFromOne)
{
    TFicheParametresInternet fiche;
    fiche.AfficherParametres(ParametresFenetresMessagerie());
    fiche.SetModeComplet(true);
    fiche.SetServiceProfils(Service.get());
    ASSERT_TRUE(fiche.BtnRecuperationProfils()->isVisibleTo(&fiche));
    EXPECT_TRUE(ComparerReference(Image(fiche), u"admin/messagerie/widgets"_s, u"fiche-parametres-internet"_s));

    TKXPopupMenu* menu = fiche.ConstruireMenuProfils();
    ASSERT_EQ(menu->actions().size(), 2);
    // One entry per profile, in the service's order.
    for (QAction* action : menu->actions())
        if (action->text() == u"Bureau"_s)
            action->trigger();
    const TypeParametresSmtp lu = fiche.Parametres();
    EXPECT_EQ(lu.NomServeur, u"smtp.bureau.exemple"_s);
    EXPECT_EQ(lu.NomExpediteur, u"Secrétariat"_s);
    EXPECT_FALSE(lu.Confirmes);
}

// With the program's skin manager, the dialog's rounded form holds skin 1: the profiles' menu
// finds it among its button's parents.
TEST_F(FenetresMessagerie, TheProfilesMenuOpensInTheDialogsSkinColours)
{
    const Ref<IGestionSkin> skin(static_cast<IGestionSkin*>(Creer<TGestionSkinOutils>()));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, skin);
    struct TRetraitSkinMessagerie
    {
        ~TRetraitSkinMessagerie() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID); }
    } retrait;
    TFicheParametresInternet fiche;
    fiche.AfficherParametres(ParametresFenetresMessagerie());
    fiche.SetModeComplet(true);
    fiche.SetServiceProfils(Service.get());
    fiche.show();
    TKXbsSkinButton* bouton = fiche.BtnRecuperationProfils();
    ASSERT_TRUE(bouton->OnClick);
    bouton->OnClick(bouton);
    TKXPopupMenu* menu = nullptr;
    for (TKXPopupMenu* m : fiche.findChildren<TKXPopupMenu*>())
        if (m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    const TCouleursMenu attendues = CouleursMenuSkin(skin->GetSkinData(1)->SkinJeuxCouleurs(), menu->Degrade);
    EXPECT_EQ(menu->Color, attendues.Color);
    EXPECT_EQ(menu->EndGradientColor, attendues.EndGradientColor);
    EXPECT_EQ(menu->SelectedColor, attendues.SelectedColor);
    menu->hide();
    fiche.hide();
}

TEST_F(FenetresMessagerie, TheShortModeHidesTheFurtherOptionsWhoseCheckStillBlocks)
{
    TFicheParametresInternet fiche;
    TypeParametresSmtp p = ParametresFenetresMessagerie();
    p.AdresseDesCopies.clear();
    fiche.AfficherParametres(p);
    fiche.SetModeComplet(false);
    EXPECT_FALSE(fiche.PanelUtilisateurPlus()->isVisibleTo(&fiche));
    EXPECT_FALSE(fiche.BtnRecuperationProfils()->isVisibleTo(&fiche));
    const int hauteurCourte = fiche.height();
    fiche.SetModeComplet(true);
    EXPECT_GT(fiche.height(), hauteurCourte);
    fiche.SetModeComplet(false);

    fiche.BtnValiderClick();
    EXPECT_EQ(fiche.result(), 0);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte,
              u"Vous devez spécifier l'adresse électronique de destination des copies."_s);
}

TEST_F(FenetresMessagerie, AFailedServerTestIsShownAndLeavesTheDialogAndItsRecordAsTheyWere)
{
    TFicheParametresInternet fiche;
    TypeParametresSmtp p = ParametresFenetresMessagerie();
    p.NomServeur = u"127.0.0.1"_s;
    // A loopback port nobody listens on: the connection is refused at once.
    p.PortTcpServeur = essai::PortLibreBoucleLocale(SOCK_STREAM);
    p.AvecAuthentification = false;
    fiche.AfficherParametres(p);
    fiche.show();
    fiche.BtnTesterSmtpClick();
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Titre, u"La connexion avec le serveur de messagerie a échoué"_s);
    EXPECT_EQ(Messages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
    EXPECT_FALSE(Messages.Gestion->Messages[0].Texte.isEmpty());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_FALSE(fiche.Parametres().Confirmes);

    // A test stops at the dialog's own check, before any connection.
    fiche.Frame()->EditSmtp()->clear();
    fiche.BtnTesterSmtpClick();
    ASSERT_EQ(Messages.Gestion->Messages.size(), 2u);
    EXPECT_EQ(Messages.Gestion->Messages[1].Texte, FrameParametresMessagerie_RS_ServeurVide());
    fiche.hide();
}

TEST_F(FenetresMessagerie, TheProfilesScreenRendersAndWaitsForAReadablePort)
{
    TFicheGestionProfilsMessagerie fiche;
    fiche.ChargerProfils(Service->RecupererListe());
    fiche.SetModeEdition(true);
    fiche.SetService(Service.get());
    fiche.SelectionnerLigne(1);
    ASSERT_TRUE(fiche.Frame()->isVisibleTo(&fiche));
    EXPECT_EQ(fiche.Frame()->EditSmtp()->text(), u"smtp.bureau.exemple"_s);
    EXPECT_TRUE(ComparerReference(Image(fiche), u"admin/messagerie/widgets"_s, u"fiche-profils-messagerie"_s));

    fiche.Frame()->EditPortSmtp()->setText(u"99999"_s);
    fiche.SelectionnerLigne(2);
    EXPECT_EQ(fiche.LigneSelectionnee(), 1);
    fiche.BtnValiderClick();
    EXPECT_EQ(fiche.result(), 0);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 2u);
    EXPECT_EQ(Messages.Gestion->Messages[1].Texte, FrameParametresMessagerie_RS_PortInvalide());

    fiche.Frame()->EditPortSmtp()->setText(u"2525"_s);
    fiche.BtnValiderClick();
    EXPECT_EQ(fiche.result(), QDialog::Accepted);
    for (const TypeProfilMessagerie& p : Gestion->RecupererListe()) {
        EXPECT_EQ(p.Parametres.PortTcpServeur, p.Nom == u"Bureau"_s ? 2525 : 587) << p.Nom.toStdString();
    }
}

TEST_F(FenetresMessagerie, TheAssistanceFormRendersAndStaysOpenWithoutADescription)
{
    TCourrierAssistance courrier;
    courrier.InformationClient.NumeroClient = u"12345"_s;
    courrier.EMailContact = u"assistance@exemple.org"_s;
    courrier.NomExpediteur = u"Claire Martin"_s;
    courrier.NomEtablissement = u"Université d'essai"_s;
    courrier.SetTelephone(u"0123456789"_s);
    TFicheEnvoiCourrierAssistance fiche;
    fiche.SetCourrier(&courrier, 0);
    fiche.FormShow();
    EXPECT_EQ(fiche.findChild<QLabel*>(u"LabelNomExpediteur"_s)->text().replace(QChar(0x00A0), u' '),
              u"Nom de l'expéditeur (Réf. client : 12345) :"_s);
    EXPECT_TRUE(ComparerReference(Image(fiche), u"admin/messagerie/widgets"_s, u"fiche-courrier-assistance"_s));

    fiche.show();
    fiche.BtnValiderClick();
    EXPECT_EQ(fiche.result(), 0);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte, u"Un des champs obligatoires n'est pas rempli."_s);
    EXPECT_EQ(Messages.Gestion->Messages[0].Titre, u"Envoi impossible !"_s);
    EXPECT_EQ(fiche.focusWidget(), fiche.MemoDescription());

    // Enter in the telephone while another in-place input stands open only ends that input.
    struct : IControleDynamiqueSaisie
    {
        void TerminerSaisie(bool) override {}
        bool EstVisible() const override { return true; }
    } saisie;
    fiche.EditTelephone()->setFocus();
    fiche.EditTelephone()->setText(u"09 87 65 43 21"_s);
    fiche.EditTelephone()->setModified(true);
    SetEtatSaisie(EtatSaisie::EnCours, true);
    EnregistrerControleSaisie(&saisie);
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(fiche.EditTelephone(), &entree);
    EnregistrerControleSaisie(nullptr);
    EXPECT_TRUE(entree.isAccepted());
    EXPECT_EQ(GetEtatSaisie(), EtatSaisie::ValideFocusOuDehors);
    EXPECT_EQ(courrier.Telephone(), u"0123456789"_s);
    EXPECT_EQ(fiche.focusWidget(), fiche.EditTelephone());
    EXPECT_EQ(fiche.result(), 0);
    // With none open, Enter takes it and moves on to the contact.
    QKeyEvent entree2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(fiche.EditTelephone(), &entree2);
    EXPECT_EQ(courrier.Telephone(), u"0987654321"_s);
    EXPECT_EQ(fiche.focusWidget()->objectName(), u"EditContact"_s);

    // A telephone typed with blanks is kept without them and shown again through the mask.
    fiche.EditTelephone()->setText(u"01 23 45 67 89"_s);
    fiche.EditTelephone()->setModified(true);
    fiche.MemoDescription()->setPlainText(u"Le planning ne s'ouvre plus."_s);
    fiche.BtnValiderClick();
    EXPECT_EQ(courrier.Telephone(), u"0123456789"_s);
    EXPECT_EQ(fiche.result(), QDialog::Accepted);
    EXPECT_EQ(courrier.Description, QStringList{u"Le planning ne s'ouvre plus."_s});
    fiche.hide();
}

// The sender's label is word-wrapped in its place: no line of it starts with ":" or ")" (a lone
// ":" once stood on the second line), whatever the customer reference's length.
TEST_F(FenetresMessagerie, TheSendersLabelNeverLeavesALoneColonOnALine)
{
    for (int longueur = 0; longueur <= 16; ++longueur) {
        const QString reference = u"1234567890ABCDEF"_s.left(longueur);
        SCOPED_TRACE(reference.toStdString());
        TCourrierAssistance courrier;
        courrier.InformationClient.NumeroClient = reference;
        TFicheEnvoiCourrierAssistance fiche;
        fiche.SetCourrier(&courrier, 0);
        fiche.FormShow();
        auto* libelle = fiche.findChild<QLabel*>(u"LabelNomExpediteur"_s);
        ASSERT_NE(libelle, nullptr);
        QTextLayout mise(libelle->text(), libelle->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        mise.setTextOption(option);
        mise.beginLayout();
        QStringList lignes;
        for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
            ligne.setLineWidth(libelle->contentsRect().width());
            lignes << libelle->text().mid(ligne.textStart(), ligne.textLength()).trimmed();
        }
        mise.endLayout();
        EXPECT_LE(lignes.size() * libelle->fontMetrics().lineSpacing(), libelle->height())
            << lignes.join(u'|').toStdString();
        for (int i = 0; i < lignes.size(); ++i) {
            EXPECT_FALSE(lignes[i].startsWith(u':') || lignes[i].startsWith(u')')) << lignes.join(u'|').toStdString();
            EXPECT_LE(mise.lineAt(i).naturalTextWidth(), libelle->contentsRect().width() + 1)
                << lignes.join(u'|').toStdString();
        }
    }
}

// While the creation row's input is open the list keeps its title "Nom" (it went blank).
TEST_F(FenetresMessagerie, TheListKeepsItsTitleWhileTheCreationInputIsOpen)
{
    TFicheGestionProfilsMessagerie fiche;
    fiche.ChargerProfils(Service->RecupererListe());
    fiche.SetModeEdition(true);
    fiche.SetService(Service.get());
    fiche.show();
    TZubStringList& l = fiche.ListeProfils()->Liste();
    TZubWidgetListe& grille = fiche.ListeProfils()->Grille();
    const QRect titre(0, 0, grille.viewport()->width(), l.GetRowHeights(0));
    const QImage avant = Capturer(*grille.viewport()).copy(titre);
    QImage pendant;
    bool ouverte = false;
    QTimer::singleShot(0, &fiche, [&] {
        auto* editeur = grille.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editeur, nullptr);
        ouverte = editeur->isVisible() && l.OperationEnCours == OperationCreation;
        pendant = Capturer(*grille.viewport()).copy(titre);
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editeur, &echap);
    });
    l.LancerCreation(TListCoord{0, l.FixedRows() - 1});
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(pendant, avant);
}

TEST_F(FenetresMessagerie, TheCreationRowMakesAProfileOnTheDefaultServerAndShowsIt)
{
    TFicheGestionProfilsMessagerie fiche;
    fiche.ChargerProfils(Service->RecupererListe());
    fiche.SetModeEdition(true);
    fiche.SetService(Service.get());
    fiche.show();
    const auto taper = [&](const QString& ANom) { return TaperDansLaLigneDeCreation(fiche, ANom); };
    // A name another profile has is refused, and the input opens again holding it, to be corrected.
    QString rouvert;
    EXPECT_FALSE(TaperDansLaLigneDeCreation(
        fiche, u"bureau"_s, [this] { return !Messages.Gestion->Messages.empty(); }, &rouvert));
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte, u"Un profil de messagerie existe déjà avec ce nom"_s);
    EXPECT_EQ(rouvert, u"bureau"_s);

    ASSERT_TRUE(taper(u"Annexe"_s));
    EXPECT_EQ(fiche.LigneSelectionnee(), 1);
    ASSERT_TRUE(fiche.Frame()->isVisible());
    EXPECT_EQ(fiche.Frame()->EditPortSmtp()->text(), u"25"_s);
    fiche.Frame()->EditSmtp()->setText(u"smtp.annexe.exemple"_s);
    fiche.BtnValiderClick();
    EXPECT_EQ(fiche.result(), QDialog::Accepted);
    EXPECT_EQ(Gestion->RecupererListe().size(), 3u);
    fiche.hide();
}

// "Gérer les profils de messagerie" on a site without a mail profile, as the menu opens it: the
// window shows, empty in edit mode, and its creation row makes the first profile, which
// "Valider" stores. The creation row's fixed row was refused by the grid of the title row alone,
// and the command showed nothing.
TEST_F(FenetresMessagerie, WithoutAProfileTheManagerOpensEmptyAndMakesTheFirst)
{
    Ref<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
    ASSERT_TRUE(gestionnaire);
    auto* liste = new TListeProxiesServicesApplicatifServeur();
    gestionnaire->Ajouter({IdentifiantInterlocuteurDiffusion},
                          CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion, nullptr, liste).get());
    const auto vider = qScopeGuard([&gestionnaire] { gestionnaire->Vider(); });
    auto gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
    auto service = CreerRef<TServiceProfilsMessagerie>(liste, gestion.get(), [] { return true; });

    bool montree = false;
    QTimer::singleShot(0, [&] {
        auto* fiche = dynamic_cast<TFicheGestionProfilsMessagerie*>(QApplication::activeModalWidget());
        ASSERT_NE(fiche, nullptr);
        montree = true;
        TZubStringList& l = fiche->ListeProfils()->Liste();
        EXPECT_EQ(l.FixedRows(), 2);
        EXPECT_EQ(l.RowCount(), 2);
        EXPECT_FALSE(fiche->Frame()->isVisible());
        EXPECT_TRUE(ComparerReference(Capturer(*fiche), u"admin/messagerie/widgets"_s, u"fiche-profils-messagerie-vide"_s));
        EXPECT_TRUE(TaperDansLaLigneDeCreation(*fiche, u"Bureau"_s));
        EXPECT_EQ(fiche->LigneSelectionnee(), 1);
        EXPECT_TRUE(fiche->Frame()->isVisible());
        fiche->BtnValiderClick();
    });
    GererProfilsMessagerie(nullptr, true);
    EXPECT_TRUE(montree);
    EXPECT_TRUE(Messages.Gestion->Messages.empty());
    const TArrayProfilMessagerie profils = gestion->RecupererListe();
    ASSERT_EQ(profils.size(), 1u);
    EXPECT_EQ(profils[0].Nom, u"Bureau"_s);
}

// ---- On a real screen ----

// On the Xvfb displays of the tests "admin_messagerie_ecran" (800 x 600, no window manager) and
// "admin_messagerie_openbox" (800 x 600 under openbox); skipped elsewhere.
class FenetresMessagerieEcranReel : public FenetresMessagerie
{
protected:
    void SetUp() override
    {
        if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_messagerie_ecran)";
        }
        // The application runs on the X server already: only the profiles are made.
        Preparer();
    }
};

// The settings dialog, taller than an 800 x 600 screen in its full mode, opens inside the screen
// and scrolls down only: no horizontal bar where the screen has room for the vertical one; a click
// on "Annuler" through the X server closes it.
TEST_F(FenetresMessagerieEcranReel, AtEightHundredBySixHundredTheSettingsScrollDownOnly)
{
    TFicheParametresInternet fiche;
    fiche.AfficherParametres(ParametresFenetresMessagerie());
    fiche.SetModeComplet(true);
    fiche.SetServiceProfils(Service.get());
    bool vue = false;
    QString clic;
    QTimer::singleShot(0, &fiche, [&] {
        ASSERT_TRUE(AttendreEvenements([&] { return fiche.isVisible() && QApplication::activeModalWidget() == &fiche; }));
        AttendreEvenements([] { return false; }, 500);
        vue = true;
        const QRect zone = fiche.screen()->availableGeometry();
        EXPECT_EQ(zone.size(), QSize(800, 600));
        EXPECT_TRUE(zone.contains(fiche.frameGeometry()))
            << fiche.frameGeometry().x() << "," << fiche.frameGeometry().y() << " " << fiche.frameGeometry().width()
            << "x" << fiche.frameGeometry().height();
        auto* defilement = fiche.findChild<QScrollArea*>(u"DefilementClient"_s);
        ASSERT_NE(defilement, nullptr);
        EXPECT_TRUE(defilement->verticalScrollBar()->isVisible());
        EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible())
            << "fiche " << fiche.width() << "x" << fiche.height() << ", vue " << defilement->width() << "x"
            << defilement->height() << ", fenêtre de vue " << defilement->viewport()->width() << ", client "
            << defilement->widget()->width() << "x" << defilement->widget()->height() << ", barre "
            << defilement->verticalScrollBar()->width();
        const QString capture = CheminImageObtenue(qEnvironmentVariable("ORV_ESSAI_GESTIONNAIRE") == "1"_L1
                                                       ? u"ecran-parametres-internet-800x600-openbox"_s
                                                       : u"ecran-parametres-internet-800x600"_s);
        QDir().mkpath(QFileInfo(capture).path());
        fiche.screen()->grabWindow(0).save(capture);
        clic = CliquerParServeurX(*fiche.findChild<QWidget*>(u"BtnAnnuler"_s));
        if (!AttendreEvenements([&] { return !fiche.isVisible(); }))
            fiche.reject();
    });
    fiche.exec();
    EXPECT_TRUE(vue);
    EXPECT_EQ(clic, QString());
}
