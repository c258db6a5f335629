// The system configuration tool's frame and forms over a fixture store: its three pages as they
// render, the consultation-only look, the pages a request shows, the messages shown once the
// form is on screen, the lists' creation line, deletion, rights dialog and certificate view, the
// close check keeping the form open, and the controller's entry.

#include "admin/widgets/FrameConfigAdminWindows.h"
#include "admin/model/tests/ConfigAdminSystemeFactices.h"
#include "admin/widgets/DialogueArrondi.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/graphique/EditeurSddl.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// The form under test sees the machine only through two fakes: the store it reads and the helper
// it gives its orders to. Tests therefore check three things: what the form shows, the orders
// recorded in Execution->Appels, and the messages recorded in Messages.
class FrameConfigAdmin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        // On failure SetUp stops before any variable is saved, and TearDown then finds an empty
        // list and leaves the environment alone.
        ASSERT_TRUE(PolicesRenduPresentes());
        // The proxy page shows the machine's setting and the environment's: both fixed here.
        for (const char* nom : {"ORVENTA_REGISTRY_MACHINE", "http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY",
                                "HTTPS_PROXY", "NO_PROXY"}) {
            // The value is saved before the variable is removed. qgetenv gives an empty array for
            // an unset variable as well as for an empty one.
            FEnvironnement.emplace_back(nom, qgetenv(nom));
            qunsetenv(nom);
        }
        // The path lies in this test's own temporary directory, so the real machine setting is not
        // consulted and nothing passes from one test to the next.
        qputenv("ORVENTA_REGISTRY_MACHINE", FRuche.filePath(u"machine.ini"_s).toUtf8());
        Magasin = CreerRef<TMagasinConfigFactice>();
        // The helper is given the store so that its orders can show up there: after a reservation
        // is typed, the list is expected to hold one row more.
        Execution = CreerRef<TExecutionFactice>(Magasin.get());
        // In the store's order: HTTPS first.
        Magasin->AjouterReservation(u"https://+:8443/orventa/admin/"_s);
        // back() is the HTTPS reservation just added, so this has to come before the next one. The
        // line break in the rights is what makes its row two lines tall.
        Magasin->Reservations.back().Droits = u"Utilisateurs : Écouter\nSystème : Droits illimités"_s;
        Magasin->AjouterReservation(u"http://+:80/orventa/"_s);
        // The only one of the three prefixes without "/orventa/", so the filter has something to
        // leave out.
        Magasin->AjouterReservation(u"http://+:8080/autre/"_s);
        // Bound to port 8443, like the HTTPS prefix. The forty A's and the store name MY come back
        // in the message about a certificate not found.
        Magasin->Liaisons.push_back(
            {u"0.0.0.0:8443"_s, u"IP v4"_s, u"CN=controleur.essai"_s, QString(40, u'A'), u"MY"_s});
    }
    void TearDown() override
    {
        // An empty saved value is taken as unset and the variable is removed; any other is put
        // back as it was.
        for (const auto& [nom, valeur] : FEnvironnement)
            if (valeur.isEmpty())
                qunsetenv(nom);
            else
                qputenv(nom, valeur);
    }
    // Returns the form initialised but not shown, since several tests check what happens before
    // the first show. Initialiser's answer goes to Resultat, as the return value is the form
    // itself.
    std::unique_ptr<TFicheConfigAdminWindows> Fiche(uint8_t AAffichages, bool AAdministrateur)
    {
        // Set before the form is built and initialised, so that it finds the rights already
        // settled.
        Execution->Presente = AAdministrateur;
        auto fiche = std::make_unique<TFicheConfigAdminWindows>(Ref<IMagasinConfigSysteme>(Magasin.get()),
                                                                Ref<IExecutionPrivilegiee>(Execution.get()));
        TypeParamConfigAdminWindows param;
        param.Titre = u"Configuration du système"_s;
        param.Affichages = AAffichages;
        param.FiltreReservations = u"/orventa/"_s;
        Resultat = fiche->Initialiser(param);
        return fiche;
    }
    static QImage ImageConfig(QWidget& AWidget)
    {
        // A focused field would draw its caret or focus mark, and the capture would then depend on
        // where the focus happened to be.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return Capturer(AWidget);
    }

    QTemporaryDir FRuche;
    // Keeping bare pointers is sound because the names are string literals, which live as long as
    // the program.
    std::vector<std::pair<const char*, QByteArray>> FEnvironnement;
    TMessagesEnregistres Messages;
    Ref<TMagasinConfigFactice> Magasin;
    Ref<TExecutionFactice> Execution;
    bool Resultat = false;
};

TEST_F(FrameConfigAdmin, ThePagesRenderOverTheStore)
{
    auto fiche = Fiche(cawServeurHttp | cawProxyWinhttp, true);
    EXPECT_TRUE(Resultat);
    EXPECT_EQ(fiche->windowTitle(), u"Configuration du système"_s);
    auto* liste = fiche->findChild<TKXSkinListe*>(u"ListeReservations"_s);
    ASSERT_NE(liste, nullptr);
    // Three reservations under the titles and the creation line; the filtered ones in green.
    const TZubStringList& l = liste->Liste();
    // Two fixed rows, the titles and the creation line, and three reservations make the five rows
    // below; the creation line is therefore row 1 and the first reservation row 2.
    EXPECT_EQ(l.FixedRows(), 2);
    EXPECT_EQ(l.RowCount(), 5);
    EXPECT_TRUE(l.EstLigneCreation(1));
    EXPECT_EQ(l.LibelleCreationLong, u"Cliquez ici pour réserver un nouveau préfixe d'URL"_s);
    // Two lines of rights make a row twice as tall (the HTTPS one, first: grid row 2).
    EXPECT_EQ(l.GetRowHeights(2), 2 * l.DefaultRowHeight());
    // In the order of the tabs: the loop uses the same index for the page and for the name of its
    // reference image.
    const char* noms[] = {"reservations", "liaisons", "proxy"};
    for (int page = 0; page < 3; ++page) {
        fiche->Frame()->Pages()->setCurrentIndex(page);
        EXPECT_TRUE(ComparerReference(ImageConfig(*fiche), u"admin/widgets"_s,
                                      u"config-systeme-"_s + QString::fromLatin1(noms[page])))
            << noms[page];
    }
}

TEST_F(FrameConfigAdmin, WithoutRightsEverythingShowsAndNothingChanges)
{
    auto fiche = Fiche(cawServeurHttp | cawProxyWinhttp, false);
    auto* liste = fiche->findChild<TKXSkinListe*>(u"ListeReservations"_s);
    ASSERT_NE(liste, nullptr);
    // The rows alone: no creation line, nothing to delete in either list.
    EXPECT_EQ(liste->Liste().FixedRows(), 1);
    // One title row and three reservations: one row less than with rights, as the creation line is
    // gone while the reservations all stay.
    EXPECT_EQ(liste->Liste().RowCount(), 4);
    EXPECT_EQ(liste->Liste().ZubOptions(), 0);
    EXPECT_EQ(fiche->findChild<TKXSkinListe*>(u"ListeLiaisons"_s)->Liste().ZubOptions(), 0);
    // The names are spread over several pages; findChild reaches those on pages that are not
    // current, so no page has to be turned.
    for (const char* nom :
         {"EdNomFichier", "BtnParcourir", "EdMotDePasse", "BtnImporterCertificats", "EdPortTcp", "BtnCreerLiaisons",
          "cbWinHttpAccesDirect", "edWinHttpProxy", "edWinHttpProxyBypass", "btnModifierConfigWinHttp"}) {
        QWidget* w = fiche->findChild<QWidget*>(QString::fromLatin1(nom));
        ASSERT_NE(w, nullptr) << nom;
        EXPECT_FALSE(w->isEnabled()) << nom;
    }
    fiche->Frame()->Pages()->setCurrentIndex(1);
    EXPECT_TRUE(ComparerReference(ImageConfig(*fiche), u"admin/widgets"_s, u"config-systeme-consultation"_s));
    // The refusal is said once the form is on screen, not before.
    EXPECT_TRUE(Messages.Gestion->Messages.empty());
    fiche->show();
    QCoreApplication::processEvents();
    // Exactly one message: the refusal must not be repeated for each page or list it affects.
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_TRUE(Messages.Gestion->Messages[0].Texte.startsWith(u"Il faut être administrateur système"_s));
    fiche->hide();
}

// What a person does on the lists reaches the helper: a prefix typed on the creation line, the
// rights dialog opened by a click on the rights, a deletion after its question; a click on a
// binding's certificate the store lacks says so.
TEST_F(FrameConfigAdmin, TheListsActThroughTheHelper)
{
    auto fiche = Fiche(cawServeurHttp, true);
    fiche->show();
    QCoreApplication::processEvents();
    // Drops whatever showing the form may have said, so that the later checks see only what the
    // actions cause.
    Messages.Gestion->Messages.clear();
    auto* liste = fiche->findChild<TKXSkinListe*>(u"ListeReservations"_s);
    TZubStringList& l = liste->Liste();

    // The creation line's input, prefilled, completed and validated with Enter.
    QString prefixeVu;
    // Armed before the click, because the input exists only once the click has opened it and has
    // to be answered from within the event loop.
    QTimer::singleShot(50, [&] {
        for (QLineEdit* e : liste->Grille().viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) {
                prefixeVu = e->text();
                e->setText(u"http://+:80/orventa/neuf/"_s);
                QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(e, &entree);
                // Enter may close the input and destroy its editor, so the walk stops here rather
                // than go on through a list of pointers that may be stale.
                return;
            }
    });
    // The last fixed row is the creation line: with two fixed rows, row 1.
    const QPointF point = l.RectangleCellule(0, l.FixedRows() - 1).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On release the set of buttons held is empty, since the button named by the event is
        // already up; this is how Qt reports a real click.
        QMouseEvent clic(type, point, liste->Grille().viewport()->mapToGlobal(point), Qt::LeftButton,
                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(liste->Grille().viewport(), &clic);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(prefixeVu, u"http://+:80/"_s);
    ASSERT_EQ(Execution->Appels.size(), 1u);
    // The prefix goes as typed, with default rights the person never entered: generic execute (GX)
    // for the built-in Users group (BU).
    EXPECT_EQ(Execution->Appels[0],
              (QStringList{u"reserver-url"_s, u"http://+:80/orventa/neuf/"_s, u"D:(A;;GX;;;BU)"_s}));
    // The three reservations of the fixture and the new one: the list has been read again after
    // the order.
    EXPECT_EQ(l.RowCount(), l.FixedRows() + 4);

    // The rights: the dialog gets "GA" as its two parts and gives back the delegation added.
    Execution->Appels.clear();
    QString titreDialogue;
    // Stands in for running the dialog, which would otherwise wait for a person. Returning true
    // accepts the changes.
    TEditeurSddl::DefinirExecution([&](TDialogueSddl& ADialogue) {
        titreDialogue = ADialogue.windowTitle();
        ADialogue.SelectionnerEntree(0);
        ADialogue.CocherDroit(1, true);
        return true;
    });
    // The first row under the fixed ones is the HTTPS reservation, and column 1 holds the rights.
    const QRect droits = l.RectangleCellule(1, l.FixedRows());
    l.OnMouseUp(l, TMouseButton::mbLeft, 0, droits.center().x(), droits.center().y());
    QCoreApplication::processEvents();
    // The replacement captures locals of this test by reference, so it must be removed before they
    // go out of scope.
    TEditeurSddl::DefinirExecution({});
    EXPECT_TRUE(titreDialogue.contains(u"https://+:8443/orventa/admin/"_s)) << titreDialogue.toStdString();
    // Rights are changed by deleting the reservation and making it again with the new text. The
    // comparison is on the whole sequence, so the reverse order would fail.
    const std::vector<QStringList> droitsAttendus = {
        {u"supprimer-reservation"_s, u"https://+:8443/orventa/admin/"_s},
        {u"reserver-url"_s, u"https://+:8443/orventa/admin/"_s, u"D:(A;;GA;;;BU)"_s},
    };
    EXPECT_EQ(Execution->Appels, droitsAttendus);

    // The deletion, after its question.
    Execution->Appels.clear();
    // The answer that lets the question's action go ahead, as against the 7 used to refuse in the
    // closing test.
    Messages.Gestion->Reponse = 6;
    l.ToutDeselectionner();
    ASSERT_TRUE(l.SelectionnerLigne(1));
    // Copied before the deletion, which changes the list. It is read from the presenter because
    // the reservation made again above may have changed place. Row 1 of the selection goes with
    // index 0 here.
    const QString premier = fiche->Frame()->Presentateur().Reservations()[0].PrefixeUrl;
    l.Suppression();
    ASSERT_EQ(Execution->Appels.size(), 1u);
    EXPECT_EQ(Execution->Appels[0], (QStringList{u"supprimer-reservation"_s, premier}));

    // A certificate the store does not hold.
    Messages.Gestion->Messages.clear();
    TZubStringList& liaisons = fiche->findChild<TKXSkinListe*>(u"ListeLiaisons"_s)->Liste();
    const QRect certificat = liaisons.RectangleCellule(2, liaisons.FixedRows());
    liaisons.OnMouseUp(liaisons, TMouseButton::mbLeft, 0, certificat.center().x(), certificat.center().y());
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte,
              u"Certificat "_s + QString(40, u'A') +
                  u" introuvable dans le magasin de certificats MY de l'ordinateur local"_s);
    fiche->hide();
}

TEST_F(FrameConfigAdmin, TheRequestChoosesThePages)
{
    struct Cas
    {
        uint8_t Affichages;
        bool Http;
        bool Proxy;
    } const cas[] = {{cawProxyWinhttp, false, true}, {cawServeurHttp, true, false}, {7, true, true}};
    // The value 7 sets the three lowest bits, and both named requests must be found in it. Each
    // case gets a new form, so no tab state carries over.
    for (const Cas& c : cas) {
        auto fiche = Fiche(c.Affichages, true);
        TKXbsSkinPageControl* pages = fiche->Frame()->Pages();
        EXPECT_EQ(pages->isTabVisible(0), c.Http);
        EXPECT_EQ(pages->isTabVisible(1), c.Http);
        EXPECT_EQ(pages->isTabVisible(2), c.Proxy);
        // With the proxy alone, pages 0 and 1 are hidden, so the current page must have moved to
        // 2; staying on 0 would leave the form on a hidden tab.
        EXPECT_TRUE(pages->isTabVisible(pages->currentIndex()));
    }
}

// The controller's form is the screens' rounded skinned dialog, captioned with the request's title.
TEST_F(FrameConfigAdmin, TheControllersFormIsTheRoundedDialog)
{
    // Set by hand, as Fiche() builds the plain form and this test needs the skinned one.
    Execution->Presente = true;
    TFicheConfigAdminWindowsSkinnee fiche(Ref<IMagasinConfigSysteme>(Magasin.get()),
                                          Ref<IExecutionPrivilegiee>(Execution.get()), nullptr);
    TypeParamConfigAdminWindows param;
    param.Titre = u"Configuration du système"_s;
    param.Affichages = cawProxyWinhttp;
    ASSERT_TRUE(fiche.Initialiser(param));
    auto* forme = fiche.findChild<TKXSkinFormArrondie*>(u"FormeArrondie"_s);
    ASSERT_NE(forme, nullptr);
    EXPECT_EQ(forme->BarreDeTitreSkin()->Caption(), u"Configuration du système"_s);
    EXPECT_EQ(ClientDialogue(fiche)->size(), QSize(900, 560));
    // The frame must sit in the rounded form's client area and not directly in the dialog, or it
    // would not be laid out under the skin's title bar.
    EXPECT_EQ(fiche.Frame()->parentWidget(), forme->Client());
    EXPECT_TRUE(fiche.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ComparerReference(ImageConfig(fiche), u"admin/widgets"_s, u"config-systeme-fiche-arrondie"_s));
}

TEST_F(FrameConfigAdmin, ClosingWithAnUnboundHttpsPrefixCanBeRefused)
{
    // Without the binding, the HTTPS prefix on 8443 is reserved but has no certificate behind it,
    // which is what the closing check looks for.
    Magasin->Liaisons.clear();
    Execution->Presente = true;
    TFicheConfigAdminWindowsSkinnee fiche(Ref<IMagasinConfigSysteme>(Magasin.get()),
                                          Ref<IExecutionPrivilegiee>(Execution.get()), nullptr);
    TypeParamConfigAdminWindows param;
    param.Affichages = cawServeurHttp;
    param.UrlAReserver = u"https://+:8443/orventa/admin/"_s;
    ASSERT_TRUE(fiche.Initialiser(param));
    Messages.Gestion->Reponse = 7; // no: stay
    fiche.show();
    QCoreApplication::processEvents();
    Messages.Gestion->Messages.clear();
    // close() returns false when the form turns the close event down, so the form must still be
    // visible.
    EXPECT_FALSE(fiche.close());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.Frame()->Pages()->currentIndex(), 1);
    EXPECT_EQ(fiche.findChild<TKXbsSkinEdit*>(u"EdPortTcp"_s)->text(), u"8443"_s);
    Messages.Gestion->Reponse = 6;
    // Nothing was repaired in between: only the answer changed, so the check warns but does not
    // forbid closing.
    EXPECT_TRUE(fiche.close());
}

TEST_F(FrameConfigAdmin, TheControllersEntryShowsMessagesOfARequestWithoutPages)
{
    const Ref<IConfigAdminWindowsEcrans> ecrans = GetConfigAdminWindowsEcrans();
    ASSERT_TRUE(ecrans);
    // Without the machine's side linked in, the tool says it is missing.
    ecrans->AfficherConfigAdminWindowsSkinnee(nullptr, {});
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte,
              u"L'outil de configuration du système n'est pas disponible dans ce programme."_s);
    Messages.Gestion->Messages.clear();
    // The entry takes no store or helper as argument; it finds them in this dictionary, which is
    // shared by the whole program.
    TSingletonDictionnaireExtensions::AjouterExtension(IMagasinConfigSysteme::IID,
                                                       Ref<IMagasinConfigSysteme>(Magasin.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(IExecutionPrivilegiee::IID,
                                                       Ref<IExecutionPrivilegiee>(Execution.get()));
    TypeParamConfigAdminWindows param;
    // No page is asked for, only the stop of a service, so the result comes as a message.
    param.ServiceWindows.Action = TypeGenreActionServiceWindows::GASW_Arret;
    param.ServiceWindows.NomApplication = u"ORVENTA"_s;
    ecrans->AfficherConfigAdminWindowsSkinnee(nullptr, param);
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would let
    // the fakes remain registered for later tests.
    TSingletonDictionnaireExtensions::SupprimerExtension(IMagasinConfigSysteme::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IExecutionPrivilegiee::IID);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte, u"Le service système ORVENTA est arrêté."_s);
    ASSERT_EQ(Execution->Appels.size(), 1u);
    // The request set no more than the action and the application's name, and the last argument is
    // expected empty; QString treats null and empty as equal here.
    EXPECT_EQ(Execution->Appels[0], (QStringList{u"service"_s, u"arreter"_s, QString()}));
}

} // namespace
