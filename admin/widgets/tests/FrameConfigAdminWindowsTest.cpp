// The system configuration tool's frame and forms over a fixture store: its three pages as they
// render, the consultation-only look, the pages a request shows, the messages shown once the
// form is on screen, the close check keeping the form open, and the controller's entry.

#include "admin/widgets/FrameConfigAdminWindows.h"
#include "admin/model/tests/ConfigAdminSystemeFactices.h"
#include "controller/tests/MessagesFactices.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

class FrameConfigAdmin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        // The proxy page shows the machine's setting and the environment's: both fixed here.
        for (const char* nom : {"ORVENTA_REGISTRY_MACHINE", "http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY",
                                "HTTPS_PROXY", "NO_PROXY"}) {
            FEnvironnement.emplace_back(nom, qgetenv(nom));
            qunsetenv(nom);
        }
        qputenv("ORVENTA_REGISTRY_MACHINE", FRuche.filePath(u"machine.ini"_s).toUtf8());
        Magasin = CreerRef<TMagasinConfigFactice>();
        Execution = CreerRef<TExecutionFactice>(Magasin.get());
        Magasin->AjouterReservation(u"http://+:80/orventa/"_s);
        Magasin->AjouterReservation(u"https://+:8443/orventa/admin/"_s);
        Magasin->AjouterReservation(u"http://+:8080/autre/"_s);
        Magasin->Liaisons.push_back(
            {u"0.0.0.0:8443"_s, u"IP v4"_s, u"CN=controleur.essai"_s, QString(40, u'A'), u"MY"_s});
    }
    void TearDown() override
    {
        for (const auto& [nom, valeur] : FEnvironnement)
            if (valeur.isEmpty())
                qunsetenv(nom);
            else
                qputenv(nom, valeur);
    }
    std::unique_ptr<TFicheConfigAdminWindows> Fiche(uint8_t AAffichages, bool AAdministrateur)
    {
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
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return Capturer(AWidget);
    }

    QTemporaryDir FRuche;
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
    auto* liste = fiche->findChild<QTableWidget*>(u"ListeReservations"_s);
    ASSERT_NE(liste, nullptr);
    // Three reservations and the creation row; the filtered ones in green.
    ASSERT_EQ(liste->rowCount(), 4);
    EXPECT_EQ(liste->item(3, 0)->text(), u"Cliquez ici pour réserver un nouveau préfixe d'URL"_s);
    EXPECT_EQ(liste->item(0, 0)->background().color(), QColor(192, 220, 192));
    EXPECT_EQ(liste->item(1, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(liste->item(2, 0)->background().color(), QColor(192, 220, 192));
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
    auto* liste = fiche->findChild<QTableWidget*>(u"ListeReservations"_s);
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->rowCount(), 3);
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
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_TRUE(Messages.Gestion->Messages[0].Texte.startsWith(u"Il faut être administrateur système"_s));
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
    for (const Cas& c : cas) {
        auto fiche = Fiche(c.Affichages, true);
        TKXbsSkinPageControl* pages = fiche->Frame()->Pages();
        EXPECT_EQ(pages->isTabVisible(0), c.Http);
        EXPECT_EQ(pages->isTabVisible(1), c.Http);
        EXPECT_EQ(pages->isTabVisible(2), c.Proxy);
        EXPECT_TRUE(pages->isTabVisible(pages->currentIndex()));
    }
}

TEST_F(FrameConfigAdmin, ClosingWithAnUnboundHttpsPrefixCanBeRefused)
{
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
    EXPECT_FALSE(fiche.close());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.Frame()->Pages()->currentIndex(), 1);
    EXPECT_EQ(fiche.findChild<TKXbsSkinEdit*>(u"EdPortTcp"_s)->text(), u"8443"_s);
    Messages.Gestion->Reponse = 6;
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
    TSingletonDictionnaireExtensions::AjouterExtension(IMagasinConfigSysteme::IID,
                                                       Ref<IMagasinConfigSysteme>(Magasin.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(IExecutionPrivilegiee::IID,
                                                       Ref<IExecutionPrivilegiee>(Execution.get()));
    TypeParamConfigAdminWindows param;
    param.ServiceWindows.Action = TypeGenreActionServiceWindows::GASW_Arret;
    param.ServiceWindows.NomApplication = u"ORVENTA"_s;
    ecrans->AfficherConfigAdminWindowsSkinnee(nullptr, param);
    TSingletonDictionnaireExtensions::SupprimerExtension(IMagasinConfigSysteme::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IExecutionPrivilegiee::IID);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte, u"Le service système ORVENTA est arrêté."_s);
    ASSERT_EQ(Execution->Appels.size(), 1u);
    EXPECT_EQ(Execution->Appels[0], (QStringList{u"service"_s, u"arreter"_s, QString()}));
}

} // namespace
