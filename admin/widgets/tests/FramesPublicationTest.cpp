// The plannings screen's right side over the test base: each field's click reaching its write
// (and nothing for a read-only field), the radio buttons' writes, showing a server writing
// nothing, the tabs of a planning and of a publication, the GUID form, and the pictures of the
// two publication frames.

#include "admin/widgets/FramesPublication.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FicheGUID.h"
#include "admin/widgets/FrameParametresServeurDonnees.h"
#include "foundation/OptionsCommunProduits.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "tests/support/Rendu.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QCoreApplication>
#include <QLabel>
#include <map>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Fixture for tests that drive a frame and then read the record back from the base, so that a
// value shown but not stored is caught. GoogleTest builds a new fixture for each test, so the
// notes and the counter below start afresh, while within one test they accumulate from one frame
// or table row to the next.
class FramesPublication : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        // A fatal failure here leaves SetUp before the base is prepared, and GoogleTest then does
        // not run the test body: without the fonts the picture comparisons would mean nothing.
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
    }

    // Reads the record again at each call and returns it by value, so a copy kept as "avant" does
    // not follow later writes and can be compared with the state after them.
    TypeServeurDonnees Donnees(uint32_t AServeur)
    {
        TypeServeurDonnees s;
        Base->XiServeurDonnees()->GetArticle(AServeur, s);
        return s;
    }
    TypeServeurSecondaire Secondaire(uint32_t AServeur)
    {
        TypeServeurSecondaire s;
        Base->XiServeurSecondaire()->GetArticle(AServeur, s);
        return s;
    }
    void EtatDonnees(uint32_t AServeur, TypeEtatServeur AEtat)
    {
        TypeServeurDonnees s = Donnees(AServeur);
        s.Etat = AEtat;
        ASSERT_TRUE(Base->XiServeurDonnees()->Modifier(AServeur, s));
    }
    // A publication of the stopped planning, listening on APort of "poste-web".
    uint32_t Publication(TypeGenreServeurSecondaire AGenre, const QString& APort, bool AChiffre = false)
    {
        uint32_t numero = 0;
        // Published names are unique.
        GetServiceServeurSecondaireDeBase(Base)->Creer(ServeurArrete, AGenre, u"Pub"_s + QString::number(++Publiees),
                                                       u"ov"_s, numero);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function returning a number.
        EXPECT_TRUE(ModifierPortTcpEcouteDonneesServeurSecondaire(numero, APort));
        EXPECT_TRUE(ModifierNomMachineLocaleDonneesServeurSecondaire(numero, u"poste-web"_s));
        EXPECT_TRUE(ModifierChiffreServeurSecondaire(numero, AChiffre));
        return numero;
    }
    // Looks the control up by object name and type, at any depth below the frame. The object names
    // are therefore part of what these tests rely on: renaming a control in the frame makes its
    // lookup fail here.
    template <class T>
    static T& Controle(QWidget& AFrame, const char* ANom)
    {
        auto* c = AFrame.findChild<T*>(QString::fromLatin1(ANom));
        EXPECT_NE(c, nullptr) << ANom;
        return *c;
    }
    // The frame's inputs answer from a script; each opened input is noted.
    void Scripter(TFramePublicationCommune& AFrame, QString AReponse)
    {
        // Takes the place of the user's typing: the answer goes into ATexte and true reports the
        // input as accepted. The answer is captured by value because the frame keeps the function
        // after Scripter has returned; the fixture is captured by pointer, which holds since the
        // frames are locals of the test bodies.
        AFrame.Saisir = [this, AReponse](TKXbsSkinEdit& AEdit, int, QString& ATexte) {
            Ouvertes << AEdit.objectName();
            ATexte = AReponse;
            return true;
        };
    }
    // The texts of the messages held so far, oldest first. Nothing here clears them, so an
    // expectation on this list also covers the earlier steps of the same test.
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Texte;
        return t;
    }

    // Object names of the edits whose input was opened, in order. A test that checks several rows
    // has to clear it between them.
    QStringList Ouvertes;
    // Incremented before use, so the first publication of a test is "Pub1", the name the URL label
    // is expected to quote.
    int Publiees = 0;
};

TEST_F(FramesPublication, EachFieldOfAPlanningWritesItsValue)
{
    TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), Spr);
    f.resize(620, 420);
    f.Initialiser(ServeurArrete, TypeEtatServeur::ES_Arrete);
    const struct
    {
        const char* Champ;
        const char* Saisi;
        const char* Affiche;
        // Reads the field concerned out of a fresh record. The stored value and the displayed text
        // are checked separately, since either could be right without the other: " 50000" must
        // become "50000" in both.
        std::function<QString(const TypeServeurDonnees&)> Stocke;
    } table[] = {
        {"EditTCPServeurExterne", " 50000", "50000", [](auto& s) { return s.ParametresPublication.PortTcpPublic; }},
        {"Edit1CRPort", "49310", "49310", [](auto& s) { return s.ParametresPublication.PortTcpEcoute; }},
        {"Edit1CRNom", "poste-plan", "poste-plan", [](auto& s) { return s.ParametresPublication.NomMachineLocal; }},
        // Spaces go before the text is read as an address; a host name is kept as typed.
        {"EditURLServeurExterne", "192.168. 1.20", "192.168.1.20",
         [](auto& s) { return s.ParametresPublication.AdressePublique; }},
        {"EditURLServeurExterne", "plan.exemple.fr", "plan.exemple.fr",
         [](auto& s) { return s.ParametresPublication.AdressePublique; }},
        {"Edit1CRAdresseIP", "10.0.0. 7", "10.0.0.7",
         [](auto& s) {
             // front() on an empty vector is undefined, so a missing address gives an empty string
             // and the row fails on its comparison instead.
             return s.ParametresPublication.AdressesIPLocale.empty() ? QString()
                                                                     : s.ParametresPublication.AdressesIPLocale.front();
         }},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.Champ);
        Scripter(f, QString::fromUtf8(c.Saisi));
        auto& edit = Controle<TKXbsSkinEdit>(f, c.Champ);
        f.CliquerChamp(edit);
        EXPECT_EQ(c.Stocke(Donnees(ServeurArrete)), QString::fromUtf8(c.Affiche));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.Affiche));
    }
    // Has to come before the refused value below, which adds the one message this test expects.
    EXPECT_TRUE(Messages().Messages.empty()) << Textes().join(u'\n').toStdString();

    // A refused value is told and the field shows what is stored.
    Scripter(f, u"10.0.0.x"_s);
    f.CliquerChamp(Controle<TKXbsSkinEdit>(f, "Edit1CRAdresseIP"));
    EXPECT_EQ(Textes(), QStringList{u"Cette adresse IP n'est pas valide !"_s});
    EXPECT_EQ(Controle<TKXbsSkinEdit>(f, "Edit1CRAdresseIP").text(), u"10.0.0.7"_s);
}

TEST_F(FramesPublication, ThePublicationNameIsWrittenWhenLeftAndRestoredWhenEmptied)
{
    TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), Spr);
    f.Initialiser(ServeurArrete, TypeEtatServeur::ES_Arrete);
    auto& nom = Controle<TKXbsSkinEdit>(f, "EditNomPublication");
    // Written straight to the base, behind the frame's back. The second Initialiser is what makes
    // the frame take up the new name.
    ASSERT_TRUE(ModifierNomPublieServeurDonnees(ServeurArrete, u"Lycée"_s));
    f.Initialiser(ServeurArrete, TypeEtatServeur::ES_Arrete);
    const QString avant = Donnees(ServeurArrete).NomPublie;
    nom.setText(u"   "_s);
    // Called directly in place of a real loss of focus, which would need a shown and active
    // window. Three spaces count as empty: the message appears and the stored name returns to the
    // field.
    f.QuitterNomPublication();
    EXPECT_EQ(Textes(), QStringList{u"Le nom de publication doit être renseigné"_s});
    EXPECT_EQ(nom.text(), avant);
    nom.setText(u"  Planning du lycée "_s);
    f.QuitterNomPublication();
    // Only the outer spaces go; those between the words stay, both in the base and in the field.
    EXPECT_EQ(Donnees(ServeurArrete).NomPublie, u"Planning du lycée"_s);
    EXPECT_EQ(nom.text(), u"Planning du lycée"_s);
}

TEST_F(FramesPublication, ControlsFollowTheStateAndTheUsersRights)
{
    // Which fields are enabled and read-only, and whether the list edits, for the planning's
    // states and for an administrator or not.
    const struct
    {
        TypeEtatServeur Etat;
        bool Administrateur;
        // Enabled and read-only are separate: the state decides read-only, the rights decide
        // enabled. Hence the last row, a stopped planning for a non-administrator, expects fields
        // that are disabled yet not read-only. In the ES_Lance row the name is already locked
        // while the two ports still accept input.
        bool NomActif, NomLectureSeule, PortLectureSeule, PublicLectureSeule, ListeEditable;
    } table[] = {
        {TypeEtatServeur::ES_Arrete, true, true, false, false, false, true},
        {TypeEtatServeur::ES_Lance, true, true, true, false, false, false},
        {TypeEtatServeur::ES_EnService, true, true, true, true, true, false},
        {TypeEtatServeur::ES_Arrete, false, false, false, false, false, false},
    };
    ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(ServeurArrete, {u"10.0.0.1"_s, u"10.0.0.2"_s}));
    for (const auto& c : table) {
        // The last digit of the trace is 1 for an administrator and 0 otherwise; the digits before
        // it are the state.
        SCOPED_TRACE(int(c.Etat) * 10 + c.Administrateur);
        TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), c.Administrateur ? Spr : Standard);
        f.Initialiser(ServeurArrete, c.Etat);
        // Two stored addresses: the several-cards fields are the ones in use.
        auto& nom = Controle<TKXbsSkinEdit>(f, "EditPCRNom");
        EXPECT_EQ(nom.isEnabled(), c.NomActif);
        EXPECT_EQ(nom.isReadOnly(), c.NomLectureSeule);
        EXPECT_EQ(Controle<TKXbsSkinEdit>(f, "EditPCRPortEcoute").isReadOnly(), c.PortLectureSeule);
        EXPECT_EQ(Controle<TKXbsSkinEdit>(f, "EditTCPServeurExterne").isReadOnly(), c.PublicLectureSeule);
        // Disabled in every row, even for the administrator of a stopped planning, because two
        // stored addresses put the one-card fields out of use.
        EXPECT_FALSE(Controle<TKXbsSkinEdit>(f, "Edit1CRNom").isEnabled());
        EXPECT_EQ(f.ListeAdressesIP().Modele().AvecOption(olsLigneCreation), c.ListeEditable);
        if (!c.Administrateur) {
            // Every field and radio button, whatever its panel.
            for (auto* w : f.findChildren<QWidget*>()) {
                // One walk over all the child widgets with two casts covers both kinds of control,
                // including those of the one-card panel that the checks above do not name.
                if (dynamic_cast<TKXbsSkinEdit*>(w) || dynamic_cast<TKXSkinRadioButton*>(w)) {
                    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
                }
            }
            EXPECT_FALSE(f.ListeAdressesIP().isEnabled());
        }
        // A read-only field opens no input.
        Ouvertes.clear();
        Scripter(f, u"x"_s);
        f.CliquerChamp(nom);
        // Of the four rows only the first, enabled and not read-only, opens an input.
        EXPECT_EQ(Ouvertes.isEmpty(), !c.NomActif || c.NomLectureSeule);
    }
}

TEST_F(FramesPublication, ShowingAServerWritesNothingUnlessAnAdministratorMayChangeIt)
{
    // A publication with one local address and a listen address: the frame shows "Toutes les
    // adresses", which only an administrator of a stopped publication may store.
    const struct
    {
        TypeEtatServeur Etat;
        bool Administrateur;
        bool Ecrit;
    } table[] = {
        {TypeEtatServeur::ES_Arrete, false, false},
        {TypeEtatServeur::ES_Lance, true, false},
        {TypeEtatServeur::ES_EnService, true, false},
        {TypeEtatServeur::ES_Arrete, true, true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(int(c.Etat) * 10 + c.Administrateur);
        // A new publication for each row, so what one row stores cannot reach the next.
        const uint32_t s = Publication(TypeGenreServeurSecondaire::GSS_ServeurHttp, u"80"_s);
        ASSERT_TRUE(ModifierAdressesIpLocalesDonneesServeurSecondaire(s, {u"10.0.0.1"_s}));
        ASSERT_TRUE(ModifierAdresseIpEcouteDonneesServeurSecondaire(s, u"10.0.0.1"_s));
        // Taken after the two addresses are set, so the comparison below sees only what the frame
        // itself does.
        const TypeServeurSecondaire avant = Secondaire(s);
        TFrameParametresPublicationServeurSecondaire f(nullptr, &SkinOliveExemple(), c.Administrateur ? Spr : Standard);
        f.Initialiser(s, c.Etat);
        // Shown a second time on purpose: refreshing a frame already filled must not write either.
        f.Initialiser(s, c.Etat);
        EXPECT_TRUE(Controle<TKXSkinRadioButton>(f, "RBPCRToutesLesAdresses").Checked());
        if (c.Ecrit) {
            EXPECT_TRUE(Secondaire(s).ParametresPublication.AdresseIPEcoute.isEmpty());
        } else {
            // Compares whole records, so a write to any compared field fails the row, not just one
            // to the listen address.
            EXPECT_EQ(Secondaire(s), avant);
        }
    }
    // The same for a planning shown to someone who does not administer it.
    ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(ServeurEnService, {u"10.0.0.1"_s, u"10.0.0.2"_s}));
    ASSERT_TRUE(ModifierAdresseIpEcouteServeurDonnees(ServeurEnService, u"10.0.0.2"_s));
    const TypeServeurDonnees avant = Donnees(ServeurEnService);
    TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), Standard);
    f.Initialiser(ServeurEnService, TypeEtatServeur::ES_EnService);
    EXPECT_EQ(Donnees(ServeurEnService), avant);
    // The second address is the stored one, so a combo box left on its first entry would be
    // noticed.
    EXPECT_EQ(Controle<TKXbsSkinComboBox>(f, "CBPCRUniquementAdresse").currentText(), u"10.0.0.2"_s);
}

TEST_F(FramesPublication, ThePlanningsRadioButtonsWrite)
{
    ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(ServeurArrete, {u"10.0.0.1"_s, u"10.0.0.2"_s}));
    TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), Spr);
    f.Initialiser(ServeurArrete, TypeEtatServeur::ES_Arrete);
    auto& uniquement = Controle<TKXSkinRadioButton>(f, "RBPCRUniquementAdresse");
    auto& combo = Controle<TKXbsSkinComboBox>(f, "CBPCRUniquementAdresse");
    EXPECT_FALSE(combo.isEnabled());
    uniquement.Click();
    // Choosing "only this address" immediately stores the first address of the list, before
    // anything is picked in the combo box.
    EXPECT_EQ(Donnees(ServeurArrete).ParametresPublication.AdresseIPEcoute, u"10.0.0.1"_s);
    EXPECT_TRUE(combo.isEnabled());
    // Stands for the user picking an entry. Indexes start at 0, so 1 is the second address,
    // 10.0.0.2.
    combo.activated(1);
    EXPECT_EQ(Donnees(ServeurArrete).ParametresPublication.AdresseIPEcoute, u"10.0.0.2"_s);
    // One card keeps the first address and listens on all of them.
    Controle<TKXSkinRadioButton>(f, "RBUneCarteReseau").Click();
    const TypeParametresPublication p = Donnees(ServeurArrete).ParametresPublication;
    EXPECT_EQ(p.AdressesIPLocale, std::vector<QString>{u"10.0.0.1"_s});
    EXPECT_TRUE(p.AdresseIPEcoute.isEmpty());
    EXPECT_EQ(Controle<TKXbsSkinEdit>(f, "Edit1CRAdresseIP").text(), u"10.0.0.1"_s);
    EXPECT_FALSE(Controle<TKXbsSkinEdit>(f, "EditPCRNom").isEnabled());
}

TEST_F(FramesPublication, APublicationSwitchesProtocolAndShowsItsUrl)
{
    const uint32_t s = Publication(TypeGenreServeurSecondaire::GSS_ServeurHttp, u"80"_s);
    TFrameParametresPublicationServeurSecondaire f(nullptr, &SkinOliveExemple(), Spr);
    f.Initialiser(s, TypeEtatServeur::ES_Arrete);
    EXPECT_EQ(Controle<QLabel>(f, "LabelTitreConfiguration").text(), u"Configuration du serveur HTTP"_s);
    EXPECT_EQ(Controle<QLabel>(f, "LabelURLPublique").text(), u"URL publique de \"Pub1\""_s);
    auto& url = Controle<TKXbsSkinEdit>(f, "EditURLServeurExterne");
    // Built from the scheme, the machine name "poste-web" and the root "ov" given by Publication.
    // Port 80 is the HTTP default and does not appear.
    EXPECT_EQ(url.text(), u"http://poste-web/ov/"_s);
    Controle<TKXSkinRadioButton>(f, "RB1CRHTTPS").Click();
    EXPECT_TRUE(Secondaire(s).ParametresPublication.Chiffre);
    // The click moves the port from 80 to 443 along with the scheme, so the URL still shows no
    // port.
    EXPECT_EQ(Controle<TKXbsSkinEdit>(f, "Edit1CRPort").text(), u"443"_s);
    EXPECT_EQ(url.text(), u"https://poste-web/ov/"_s);
    Scripter(f, u"planning"_s);
    f.CliquerChamp(Controle<TKXbsSkinEdit>(f, "Edit1CRPrefixe"));
    EXPECT_EQ(url.text(), u"https://poste-web/planning/"_s);
    // A public URL without its scheme is refused.
    Scripter(f, u"www.exemple.fr"_s);
    f.CliquerChamp(url);
    // Exactly one message for the whole test so far: the protocol switch and the prefix raised
    // none, and the refusal raised one.
    EXPECT_EQ(Textes().size(), 1);
    EXPECT_TRUE(Secondaire(s).ParametresPublication.AdressePublique.isEmpty());
    Controle<TKXSkinRadioButton>(f, "RB1CRHTTP").Click();
    EXPECT_EQ(Secondaire(s).ParametresPublication.PortTcpEcoute, u"80"_s);

    TFrameParametresPublicationServeurSecondaire w(nullptr, &SkinOliveExemple(), Spr);
    w.Initialiser(Web, TypeEtatServeur::ES_EnService);
    EXPECT_EQ(Controle<QLabel>(w, "LabelTitreConfiguration").text(), u"Configuration du Service Web"_s);
}

TEST_F(FramesPublication, APublicationHidesTheUsersTabAndAPlanningBringsItBack)
{
    TFrameParametresServeurDonnees f(nullptr, &SkinOliveExemple(), Spr);
    f.Initialiser(ServeurEnService, 0, 400, 640);
    EXPECT_TRUE(f.OngletUtilisateursVisible());
    // The frame is never shown in this test, so isVisible would be false everywhere. isVisibleTo
    // tells whether the child would appear if its parent did.
    EXPECT_TRUE(f.FramePublicationServeurDonnees().isVisibleTo(&f));
    EXPECT_GT(f.ListeUtilisateurs().Modele().NombreLignes(), 0);
    // Leaves the first tab beforehand, so that the index 0 expected after the switch proves the
    // frame moved back by itself.
    f.Onglets().setCurrentIndex(1);
    f.Initialiser(ServeurEnService, Http, 400, 640);
    EXPECT_FALSE(f.OngletUtilisateursVisible());
    EXPECT_EQ(f.Onglets().currentIndex(), 0);
    EXPECT_TRUE(f.FramePublicationServeurSecondaire().isVisibleTo(&f));
    EXPECT_FALSE(f.FramePublicationServeurDonnees().isVisibleTo(&f));
    f.Onglets().setCurrentIndex(0);
    f.Initialiser(ServeurArrete, 0, 400, 640);
    EXPECT_TRUE(f.OngletUtilisateursVisible());
    EXPECT_EQ(f.Onglets().currentIndex(), 0);
}

TEST_F(FramesPublication, TheGuidFormShowsTheServersGuid)
{
    // The debug option is global to the process. It is saved here and put back below, so that the
    // tests run afterwards find it unchanged.
    const bool debug = OptionsCommunProduits.debug;
    TFicheGUID fiche;
    fiche.NumeroServeurDonnees = ServeurArrete;
    OptionsCommunProduits.debug = false;
    EXPECT_EQ(fiche.TexteGUID(), Donnees(ServeurArrete).GUID);
    EXPECT_FALSE(Donnees(ServeurArrete).GUID.isEmpty());
    // With both numbers the publication wins.
    fiche.NumeroServeurSecondaire = Http;
    OptionsCommunProduits.debug = true;
    EXPECT_EQ(fiche.TexteGUID(), u"-Serveur "_s + Secondaire(Http).GUID);
    OptionsCommunProduits.debug = debug;
    // The publication's number takes precedence, so it must return to 0 before the unknown
    // planning number 9999 is looked at.
    fiche.NumeroServeurSecondaire = 0;
    fiche.NumeroServeurDonnees = 9999;
    EXPECT_THROW(fiche.Remplir(), Exception);
    EXPECT_TRUE(fiche.EditGUID().isReadOnly());
}

// Pictures: a stopped planning for its administrator, a planning in service for someone else,
// an HTTP and an HTTPS publication, and the GUID form.
TEST_F(FramesPublication, Pictures)
{
    // These values appear in the picture and are stored before the frame is created, since
    // Initialiser reads them.
    ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(ServeurEnService, {u"192.168.1.10"_s, u"10.0.0.2"_s}));
    ASSERT_TRUE(ModifierNomMachineLocaleServeurDonnees(ServeurEnService, u"serveur-plan"_s));
    ASSERT_TRUE(ModifierPortTcpPublicServeurDonnees(ServeurEnService, u"50000"_s));
    const struct
    {
        uint32_t Serveur;
        TypeEtatServeur Etat;
        uint32_t Utilisateur;
        const char* Reference;
    } donnees[] = {
        {ServeurArrete, TypeEtatServeur::ES_Arrete, Spr, "publication-planning-arrete"},
        {ServeurEnService, TypeEtatServeur::ES_EnService, Standard, "publication-planning-autre"},
    };
    for (const auto& c : donnees) {
        TFrameParametresPublicationServeurDonnees f(nullptr, &SkinOliveExemple(), c.Utilisateur);
        // The test machine's own cards must not change the picture.
        f.NombreAdressesMachine = [] { return size_t(2); };
        f.resize(640, 400);
        f.Initialiser(c.Serveur, c.Etat);
        f.show();
        // show only queues the painting; the pending events are run so that the layout and the
        // skin are in place before the capture.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ComparerReference(Capturer(f), u"admin/widgets"_s, QString::fromLatin1(c.Reference)));
    }
    const uint32_t http = Publication(TypeGenreServeurSecondaire::GSS_ServeurHttp, u"8080"_s);
    const uint32_t https = Publication(TypeGenreServeurSecondaire::GSS_ServeurHttp, u"443"_s, true);
    ASSERT_TRUE(ModifierRacineServeurSecondaire(https, u"planning"_s));
    // Both pairs must have the same type to form one list. Deduction turns the two literals, of
    // different lengths, into const char*, which makes that so.
    for (const auto& [serveur, reference] :
         {std::pair{http, "publication-http"}, std::pair{https, "publication-https"}}) {
        TFrameParametresPublicationServeurSecondaire f(nullptr, &SkinOliveExemple(), Spr);
        f.resize(640, 400);
        f.Initialiser(serveur, TypeEtatServeur::ES_Arrete);
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ComparerReference(Capturer(f), u"admin/widgets"_s, QString::fromLatin1(reference)));
    }
    TFicheGUID fiche;
    // Set directly, with neither server number given, so the picture does not depend on the
    // records of the base.
    fiche.GUID = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;
    fiche.Remplir();
    fiche.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"fiche-guid"_s));
}

} // namespace
