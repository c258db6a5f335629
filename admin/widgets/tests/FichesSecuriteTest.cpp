// The connection and security frames as they show: the controller's ports editable only while
// the server is inactive, the security parameters at level 1 and 4 and read-only, and the
// control panel sorted by address (grouped) and by state. Rendered against references.

#include "admin/widgets/FicheParametresControleur.h"
#include "admin/widgets/FichesSecuriteClientServeur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/tests/MessagesFactices.h"
#include "controller/tests/ServeurFactice.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include <memory>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The monitoring text the panel's checks read.
class TAdminSecuriteEcran : public TObjetInterfacable, public IAdminParametresSecuriteClientServeur
{
    ORV_CLASSE(TAdminSecuriteEcran, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminParametresSecuriteClientServeur)
public:
    QString GetTousParametres() override { return {}; }
    // Returned just as the test set it, so one admin object can give the panel a sound text first
    // and a malformed one later.
    QString GetInfosSurveillance() override { return Surveillance; }
    void SetTousParametres(const QString&) override {}
    bool GetModePasDeBlacklistage() override { return false; }
    void SetModePasDeBlacklistage(bool) override {}
    bool GetModeBlacklistageMachine() override { return false; }
    void SetModeBlacklistageMachine(bool) override {}
    int32_t GetNiveauSecurite() override { return Niveau; }
    void SetNiveauSecurite(int32_t) override {}

    QString Surveillance;
    // Level 4 is what the panel's reminder label is expected to show as "Elevé", with its
    // threshold of 50 connections per second.
    int32_t Niveau = 4;
};

// Each test gets a new fixture, so a level moved by the slider or a server made active does not
// leak into the next test. Frames are built over FServeur and FParametres; the tests change those
// objects or the widgets, then read the other side.
class EcransSecurite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        // A fatal failure here keeps the test body from running: without the fonts the captures
        // could not match the reference images. TearDown still runs, on pointers that may be null.
        ASSERT_TRUE(PolicesRenduPresentes());
        FMessages = std::make_unique<TMessagesEnregistres>();
        FServeur->EcrirePortUdp(u"49300"_s);
        FServeur->EcrirePortTcp(u"49301"_s);
        // Starts at level 3, so that moving the slider to 1 and then to 4 is a real change both
        // times. It holds one privileged range, one forbidden range and two server entries, the
        // last one with both its bounds empty.
        FParametres->SetTousParametres(
            u"version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;"
            u"IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:ParametreSecuriteClientServeur_"
            u"Aucune;"
            u"IP:172.16.0.1:172.16.0.20:ParametreSecuriteClientServeur_AdresseInderdite:"
            u"ParametreSecuriteClientServeur_Aucune;"
            u"IP:192.168.1.1:192.168.1.1:ParametreSecuriteClientServeur_AdresseServeur:"
            u"ParametreSecuriteClientServeur_Aucune;"
            u"IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;"_s);
    }
    void TearDown() override
    {
        // The frame is destroyed before the message recorder, which therefore outlives any frame
        // built during the test.
        FFiche.reset();
        FMessages.reset();
    }
    template <class T>
    T& Montrer(std::unique_ptr<T> AFiche)
    {
        // The new frame is already built when it comes here, and the previous one is destroyed by
        // this assignment. A reference returned by an earlier call dangles from then on.
        FFiche = std::move(AFiche);
        FFiche->show();
        QCoreApplication::processEvents();
        // A second pass takes up events posted while the first one was being handled, so that
        // sizes and captures are read from a settled frame.
        QCoreApplication::processEvents();
        // The cast holds because FFiche has just received a T. The reference is good until the
        // next Montrer or TearDown.
        return static_cast<T&>(*FFiche);
    }
    TFicheParametreSecuriteClientServeur& MontrerSecurite()
    {
        // The frame works on the fixture's own parameters and not on a copy made here, which lets
        // a test move the slider and read the level back from FParametres.
        return Montrer(std::make_unique<TFicheParametreSecuriteClientServeur>(
            nullptr, Ref<orv::IServeur>(FServeur), Ref<IAdminParametresSecuriteClientServeur>(FParametres.get()),
            &SkinOliveExemple()));
    }
    template <class T>
    T* Enfant(const QString& ANom)
    {
        // The search goes down through all descendants and gives null unless both type and name
        // match, so a widget renamed in a frame has to be renamed in these tests too.
        return FFiche->findChild<T*>(ANom);
    }

    std::unique_ptr<TMessagesEnregistres> FMessages;
    Ref<TServeurFactice> FServeur = CreerRef<TServeurFactice>();
    TObjetPossede<TParametreSecuriteClientServeur> FParametres{
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), true)};
    // Held as a plain QWidget so that one member serves the three kinds of frame; Montrer gives
    // the real type back.
    std::unique_ptr<QWidget> FFiche;
};

TEST_F(EcransSecurite, ConnectionParametersActiveAndInactive)
{
    const QStringList adresses{u"192.168.1.10"_s, u"10.0.0.2"_s};
    for (const bool actif : {false, true}) {
        SCOPED_TRACE(actif);
        // Set before the frame is built: each turn makes a new frame, which has to find the state
        // by itself, without a refresh.
        FServeur->Actif = actif;
        Montrer(std::make_unique<TFicheParametresControleur>(
            nullptr, Ref<orv::IServeur>(FServeur),
            Ref<IGestionPublicationControleur>(CreerRef<TGestionPublicationControleur>(
                Ref<orv::IServeur>(FServeur), Ref<IStockageParametresConnexionServeur>())),
            [adresses] { return adresses; }, &SkinOliveExemple()));
        // The port panels and the default button follow the server's state in reverse: with actif
        // false they must be enabled, with actif true disabled.
        for (const char16_t* nom : {u"PanelSaisiePortUDP", u"PanelSaisiePortTCP", u"BtnDefaut"}) {
            EXPECT_EQ(Enfant<QWidget>(QString::fromUtf16(nom))->isEnabled(), !actif);
        }
        // From here to the port label, the expected values are the same in both turns: an active
        // server locks the entry but hides nothing. The count of 2 comes from the two addresses
        // the lambda gives.
        EXPECT_EQ(Enfant<QLabel>(u"LabelAdresseIp"_s)->text(), u"Adresses IP :"_s);
        EXPECT_EQ(Enfant<QListWidget>(u"ListAdressesIp"_s)->count(), 2);
        EXPECT_EQ(Enfant<QLabel>(u"LabelValeurPortTcp"_s)->text(), u"49301"_s);
        EXPECT_TRUE(ComparerReference(Capturer(*FFiche), u"admin/widgets"_s,
                                      actif ? u"connexion-active"_s : u"connexion-inactive"_s));
    }
}

// The steps build on each other: level 1, level 4, then the server made active over level 4.
// Moving one changes what the later captures show.
TEST_F(EcransSecurite, SecurityParametersAtLevelOneAndFourAndReadOnly)
{
    TFicheParametreSecuriteClientServeur& fiche = MontrerSecurite();
    // Read while the frame was not shown yet: the shown filtering box is checked all the same.
    EXPECT_TRUE(Enfant<TKXSkinCheckBoxGroupBox>(u"GroupBoxAdresseServeur"_s)->CBChecked());
    EXPECT_TRUE(Enfant<TKXSkinCheckBox>(u"CheckBoxorventaNetPourServeurClient"_s)->Checked());
    EXPECT_EQ(fiche.Liste(TypeListeSecurite::Privilegiees)->Liste().RowCount(), 3);

    // Goes through the slider and not the parameters, to check the whole path: the value changes,
    // the frame writes the level, and the title follows.
    fiche.Curseur()->setValue(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(FParametres->GetNiveauSecurite(), 1);
    EXPECT_EQ(Enfant<QLabel>(u"LabelTitreTexteNiveauSecurite"_s)->text(), u"Désactivé"_s);
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"securite-niveau1"_s));

    fiche.Curseur()->setValue(4);
    QCoreApplication::processEvents();
    // Looks for the level in the full text, with its closing semicolon, so that a value merely
    // starting with 4 would not pass.
    EXPECT_TRUE(FParametres->GetTousParametres().contains(u"NiveauSecurite:4;"_s));
    EXPECT_EQ(
        Enfant<QLabel>(u"LabelProtectionDesIdentifiants"_s)->text(),
        u"- Protection des identifiants et mots de passe des utilisateurs (5 minutes de blocage après 3 essais)"_s);
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"securite-niveau4"_s));
    EXPECT_FALSE(Enfant<QLabel>(u"LabelCommentaire"_s)->isVisible());
    // Taken while the server is still inactive, as the enabled look to compare with after the
    // switch.
    const QImage curseurActif = Capturer(*fiche.Curseur());

    FServeur->Actif = true;
    // The frame is already on screen when the state changes, so it is told to read the server
    // again.
    fiche.Actualiser();
    QCoreApplication::processEvents();
    // The slider looks disabled, and the screen says why, as the connection screen does.
    EXPECT_NE(Capturer(*fiche.Curseur()), curseurActif);
    EXPECT_TRUE(Enfant<QLabel>(u"LabelCommentaire"_s)->isVisible());
    EXPECT_EQ(Enfant<QLabel>(u"LabelCommentaire"_s)->text(),
              u"Pour toute modification, le contrôleur doit être désactivé."_s);
    for (const char16_t* nom : {u"TrackBarNiveauSecurite", u"RadioButtonadresseinterdiction", u"GroupBoxPrivilegiees",
                                u"GroupBoxAdresseServeur", u"CheckBoxorventaNetPourServeurClient"}) {
        EXPECT_FALSE(Enfant<QWidget>(QString::fromUtf16(nom))->isEnabled()) << QString::fromUtf16(nom).toStdString();
    }
    for (size_t i = 0; i < NombreListesSecurite; ++i) {
        // Only the creation and deletion bits are tested; a list may keep other options while
        // read-only. The cast from i relies on the list types being numbered from 0 without gaps.
        EXPECT_EQ(fiche.Liste(TypeListeSecurite(i))->Liste().ZubOptions() & (AvecCreation | AvecSuppression), 0);
    }
    const QString enVigueur = FParametres->GetTousParametres();
    // Qt lets code move a disabled slider, so this reaches the frame where a mouse could not. The
    // parameters must stay as they were, and the capture below is taken after this attempt.
    fiche.Curseur()->setValue(2);
    EXPECT_EQ(FParametres->GetTousParametres(), enVigueur);
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"securite-lecture-seule"_s));
}

TEST_F(EcransSecurite, ControlPanelSortedByAddressAndByState)
{
    auto admin = CreerRef<TAdminSecuriteEcran>();
    admin->Surveillance = u"IPPosteConnecte?"
                          u"No Black-Liste;10.0.0.5;poste-b;10:15;0;20;"
                          u"No Black-Liste;10.0.0.5;poste-a;10:20;1;20;"
                          u"En Black-Liste;192.168.1.7;;09:05;3;900;"
                          u"No Black-Liste;10.0.0.5;;10:01;0;5;"
                          u"No Black-Liste;172.16.0.1;seul;10:30;0;5;"
                          u"?PosteConnecteIdentifie??DateHeureSaturation?14/12/2026 10:00:05;14/12/2026 10:40:00;?"_s;
    auto& fiche = Montrer(std::make_unique<TFichePanneauControleSecuriteClientServeur>(
        nullptr, Ref<IAdminParametresSecuriteClientServeur>(admin), &SkinOliveExemple()));
    EXPECT_EQ(Enfant<QLabel>(u"LabelRappelNiveauSecurite"_s)->text(),
              u"Rappel du niveau de sécurité : Elevé (seuil de 50 connexions/seconde)"_s);
    // Checked before any call to TrierPar: sorting by time is the order the panel opens with.
    EXPECT_EQ(fiche.Panneau().ModeTri(), MTP_Heure);
    // The saturations' title, on two lines, is not covered by their list.
    EXPECT_LT(Enfant<QWidget>(u"Labeltitredernieresaturation"_s)->geometry().bottom(),
              Enfant<QWidget>(u"ZubStringListSaturation"_s)->y());

    fiche.TrierPar(u"ColPosteconnecteIP"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(fiche.Panneau().ModeTri(), MTP_Adresse);
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"panneau-securite-adresse"_s));
    fiche.TrierPar(u"ColPosteconnecteEtat"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"panneau-securite-etat"_s));

    // A malformed text shows what was read before it and says so.
    admin->Surveillance = u"IPPosteConnecte?No Black-Liste;10.0.0.1;;10:00;0;5;No Black-Liste;10.0.0.2;;99:99;0;5;?"_s;
    fiche.Rafraichir();
    // The first row, at 10:00, is kept; the second has 99:99 for its time, which stops the
    // reading, hence one row and not two or none.
    EXPECT_EQ(fiche.Panneau().Postes().size(), 1u);
    EXPECT_TRUE(Enfant<QLabel>(u"LabelErreurSurveillance"_s)->text().contains(u"99:99"_s));
}

} // namespace
