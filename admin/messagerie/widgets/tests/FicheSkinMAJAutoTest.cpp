// The update dialog as it renders offering a build, and what only the window decides: the link
// opened on release at web addresses only, the download moving the controls and closing the
// dialog, and the up-to-date layout with its single button.

#include "admin/messagerie/widgets/FicheSkinMAJAuto.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Each test builds a model, hands it to a window and then drives that window with synthetic events
// and clicks, so no person or browser is needed. The model is declared before its window in each
// test, because the window is built on a reference to it and must be destroyed first. The link
// opener is shared by the whole process, which is why the fixture swaps it before each test and
// puts the earlier one back afterwards.
class FicheSkinMAJAutoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        // Text is part of the picture compared with the reference, so missing fonts stop the test
        // here instead of showing up later as a picture difference.
        ASSERT_TRUE(PolicesRenduPresentes());
        // Installing an opener returns the one it replaces. The recorder notes the address and
        // answers true, as if the page had opened.
        FAncienne = InstallerOuvertureLienMajAuto([this](const QUrl& AUrl) {
            Ouvertes << AUrl.toString();
            return true;
        });
    }
    // The recorder captures this fixture, so it has to be gone before the fixture is destroyed.
    void TearDown() override { InstallerOuvertureLienMajAuto(std::move(FAncienne)); }

    // The model as the session leaves it before showing the dialog.
    static void PreparerOffreMajAuto(TModeleFicheMajAuto& AModele, const QString& AUrl)
    {
        AModele.AfficherVersionDisponible(u"ORVENTA 2013"_s, TypeVersion({11, 0, 6, 2}));
        AModele.AfficherDateMaj(u"02/12/2026"_s, u"www.tramontis.fr"_s);
        AModele.SetUrlDetailMaj(AUrl);
        AModele.Afficher();
    }

    QStringList Ouvertes;

private:
    TypeOuvertureLienMajAuto FAncienne;
};

// Sends the release alone, with no press before it. The left button is given as the one that
// changed and none as still held, as in a real release. The event is delivered synchronously, so
// the caller can check the result at once.
void RelacherSurLienMajAuto(QLabel& ALien)
{
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(4, 4), ALien.mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&ALien, &relache);
}

} // namespace

TEST_F(FicheSkinMAJAutoTest, TheOfferRendersWithItsLinkAndDownloadButton)
{
    TModeleFicheMajAuto modele;
    PreparerOffreMajAuto(modele, u"https://www.tramontis.fr/notes/11.0.6.2"_s);
    TFicheSkinMAJAuto fiche(modele);
    fiche.show();
    // Runs the pending layout and paint events before visibility is checked and the picture is
    // taken.
    QApplication::processEvents();
    EXPECT_EQ(fiche.windowTitle(), u"Mise à jour automatique"_s);
    EXPECT_EQ(fiche.BtnFermer()->Caption(), u"Télécharger la mise à jour"_s);
    EXPECT_TRUE(fiche.LienHypertexte()->isVisible());
    EXPECT_FALSE(fiche.Jauge()->isVisible());
    EXPECT_FALSE(fiche.LbProgression()->isVisible());
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/messagerie/widgets"_s, u"fiche-majauto"_s));
}

TEST_F(FicheSkinMAJAutoTest, TheNotesOpenOnReleaseAtWebAddressesOnly)
{
    // The upper-case scheme must be accepted like the lower-case one, while an address without a
    // scheme is refused even though it looks like a web address.
    const struct
    {
        QString Url;
        bool Ouverte;
    } cas[] = {
        {u"HTTP://www.tramontis.fr/notes"_s, true},
        // Opened as well: the notes are as often served over TLS.
        {u"https://www.tramontis.fr/notes"_s, true},
        {u"www.tramontis.fr/notes"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Url.toStdString());
        Ouvertes.clear();
        TModeleFicheMajAuto modele;
        PreparerOffreMajAuto(modele, c.Url);
        TFicheSkinMAJAuto fiche(modele);
        fiche.show();
        // Hovering is simulated too. The underline must appear and vanish for all five addresses,
        // refused ones included: only the opening depends on the scheme.
        QEnterEvent entree(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(fiche.LienHypertexte(), &entree);
        EXPECT_TRUE(fiche.LienHypertexte()->font().underline());
        RelacherSurLienMajAuto(*fiche.LienHypertexte());
        EXPECT_EQ(Ouvertes.size(), c.Ouverte ? 1 : 0);
        QEvent sortie(QEvent::Leave);
        QApplication::sendEvent(fiche.LienHypertexte(), &sortie);
        EXPECT_FALSE(fiche.LienHypertexte()->font().underline());
    }
}

TEST_F(FicheSkinMAJAutoTest, TheDownloadMovesTheControlsAndItsEndDecidesTheClosing)
{
    // Each pass has its own model and window, so the failed download starts from a fresh offer.
    for (bool reussi : {true, false}) {
        SCOPED_TRACE(reussi ? "downloaded" : "failed");
        TModeleFicheMajAuto modele;
        PreparerOffreMajAuto(modele, QString());
        TFicheSkinMAJAuto fiche(modele);
        // The session's handler: the download runs within the click.
        modele.SurClicBoutonPrincipal = [&] {
            modele.AfficherTelechargement();
            // The test sets none of these download callbacks, it only calls them, in the order
            // start, progress, then end or failure, and checks the window's reaction after each
            // step.
            modele.SurDebutTelechargement();
            EXPECT_FALSE(fiche.BtnFermer()->isEnabled());
            EXPECT_FALSE(fiche.BtnAnnuler()->isEnabled());
            EXPECT_TRUE(fiche.Jauge()->isVisible());
            EXPECT_FALSE(fiche.CBAlerteMaj()->isVisible());
            // 50 out of 200 is a quarter, so the gauge must read 25: it shows a percentage, not
            // the raw amount received.
            modele.SurProgression(50, 200);
            EXPECT_EQ(fiche.Jauge()->Value(), 25);
            // Escape or the cross while it runs are refused like the disabled button.
            fiche.reject();
            EXPECT_TRUE(fiche.isVisible());
            if (!reussi) {
                modele.SurEchecTelechargement();
                return;
            }
            modele.SurFinTelechargement();
            modele.SurClicBoutonPrincipal = nullptr;
        };
        fiche.show();
        fiche.BtnFermer()->Click();
        if (!reussi) {
            // The failure callback ran inside the click, so the dialog is already closed when
            // Click returns. The object still exists, which lets its last text be read.
            EXPECT_FALSE(fiche.isVisible());
            EXPECT_EQ(fiche.result(), QDialog::Rejected);
            EXPECT_EQ(fiche.LbProgression()->text(), u"Accès au serveur de mise à jour impossible!"_s);
            continue;
        }
        ASSERT_TRUE(fiche.isVisible());
        EXPECT_EQ(fiche.BtnFermer()->Caption(), u"Installer la mise à jour"_s);
        EXPECT_TRUE(fiche.BtnFermer()->isEnabled());
        EXPECT_EQ(fiche.LbProgression()->text(), u"Téléchargement terminé."_s);
        // The same button now serves to install. The handler was removed at the end of the
        // download, so this click starts no second one and the dialog closes as accepted.
        fiche.BtnFermer()->Click();
        EXPECT_EQ(fiche.result(), QDialog::Accepted);
        EXPECT_EQ(modele.Resultat, TModeleFicheMajAuto::TypeResultat::Oui);
    }
}

TEST_F(FicheSkinMAJAutoTest, UpToDateShowsOneClosingButtonWhereTheMainOneEnded)
{
    TModeleFicheMajAuto offre;
    PreparerOffreMajAuto(offre, u"https://www.tramontis.fr/notes"_s);
    // Never shown: it only supplies the height of the offer layout, against which the shorter
    // window is measured.
    TFicheSkinMAJAuto ficheOffre(offre);

    TModeleFicheMajAuto modele;
    modele.SetModeAffichage(TModeleFicheMajAuto::ModeAJour);
    modele.AfficherVersionAJour(u"ORVENTA Réseau"_s, TypeVersion({11, 0, 5, 6}));
    // An address is given on purpose, so that the link stays hidden because of the mode and not
    // for want of an address.
    modele.SetUrlDetailMaj(u"https://www.tramontis.fr/notes"_s);
    modele.Afficher();
    TFicheSkinMAJAuto fiche(modele);
    fiche.show();
    QApplication::processEvents();
    EXPECT_EQ(fiche.height(), ficheOffre.height() - 70);
    EXPECT_FALSE(fiche.BtnFermer()->isVisible());
    EXPECT_FALSE(fiche.LabelDateMaj()->isVisible());
    EXPECT_FALSE(fiche.LienHypertexte()->isVisible());
    EXPECT_FALSE(fiche.LabelIndicationMenuAssistance()->isVisible());
    EXPECT_EQ(fiche.BtnAnnuler()->Caption(), u"Fermer"_s);
    // Geometry stays readable on a hidden widget, so the main button still marks the edge the
    // remaining one must line up with.
    EXPECT_EQ(fiche.BtnAnnuler()->geometry().right(), fiche.BtnFermer()->geometry().right());
    // The check box still stores at once.
    bool stockee = false;
    modele.SurAlerteMaj = [&] { stockee = true; };
    fiche.CBAlerteMaj()->Click();
    EXPECT_TRUE(stockee);
    EXPECT_EQ(modele.AlerteMaj, fiche.CBAlerteMaj()->Checked());
    fiche.BtnAnnuler()->Click();
    EXPECT_EQ(modele.Resultat, TModeleFicheMajAuto::TypeResultat::Annuler);
}
