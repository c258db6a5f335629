// A data server's publication settings: which control each state and user may change, each
// write with its refusal, and that looking at a server changes nothing in it.

#include "admin/model/PresentateurPublicationServeurDonnees.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Checks the presenter of a data server's publication settings against the test base. A test
// stores a server through Etat, builds the presenter for a user, calls Initialiser with the server
// and its state, and compares what the presenter returns with what Serveur reads back. The state
// goes in twice, in the stored row and as an argument, and the two have to agree. The user also
// counts twice: the presenter keeps the number it was built with, while Connecter sets who is
// logged on, so changing only the second brings out the refusals of the base.
class PresentateurPublicationServeurDonnees : public BaseAdminEssai
{
protected:
    // Reads the row again at each call, so an expectation sees what is stored and not what the
    // presenter displays.
    TypeServeurDonnees Serveur()
    {
        TypeServeurDonnees s;
        Base->XiServeurDonnees()->GetArticle(ServeurArrete, s);
        return s;
    }
    // Writes the row directly, without the presenter, so a test can store a combination the
    // presenter would correct. The row is read first to keep its other settings. A failed
    // ASSERT_TRUE leaves this helper only; the calling test carries on, marked as failed.
    void Etat(TypeEtatServeur AEtat, std::vector<QString> AAdresses, const QString& AEcoute)
    {
        TypeServeurDonnees s = Serveur();
        s.Etat = AEtat;
        s.ParametresPublication.AdressesIPLocale = std::move(AAdresses);
        s.ParametresPublication.AdresseIPEcoute = AEcoute;
        ASSERT_TRUE(Base->XiServeurDonnees()->Modifier(ServeurArrete, s));
    }
    // "E" enabled, "R" enabled read-only, "-" disabled, in the rules' order.
    QString Etats(const TPresentateurPublicationServeurDonnees& AP)
    {
        QString t;
        // Disabled wins over read-only: a control that is both gives "-", so "R" means it is
        // enabled as well.
        for (const auto& e : AP.EtatsControles())
            t += !e.Active ? u'-' : e.LectureSeule ? u'R' : u'E';
        return t;
    }
    QStringList Textes()
    {
        // The title and the text are joined by "|", so a message without a title starts with "|".
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Titre + u"|"_s + m.Texte;
        return t;
    }
};

// A string is read position by position. For a running server with one card, "EERRE-----EEE-"
// means both card choices on, address and name read-only, port editable, the five several-card
// controls off, the three public settings editable and the list off. A new control or a changed
// rule order shifts the positions in every row.
TEST_F(PresentateurPublicationServeurDonnees, EnablingFollowsStateUserAndCardChoice)
{
    // Controls: RBUne RBPlusieurs 1CRAdresse 1CRNom 1CRPort PCRNom PCRPort Toutes Uniquement Combo
    // NomPublication URL PortPublic Liste.
    using E = TypeEtatServeur;
    const struct
    {
        E Etat;
        bool Administrateur;
        bool Plusieurs;
        QString Attendu;
    } table[] = {
        {E::ES_Arrete, true, false, u"EEEEE-----EEE-"_s},    {E::ES_Lance, true, false, u"EERRE-----EEE-"_s},
        {E::ES_EnService, true, false, u"EERRR-----RRR-"_s}, {E::ES_Arrete, true, true, u"EE---EEEEEEEEE"_s},
        {E::ES_Lance, true, true, u"EE---REEEEEEER"_s},      {E::ES_EnService, true, true, u"EE---RR---RRRR"_s},
        {E::ES_Arrete, false, false, u"--------------"_s},   {E::ES_Lance, false, true, u"--------------"_s},
        {E::ES_EnService, false, true, u"--------------"_s},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(
            u"%1 admin %2 plusieurs %3"_s.arg(int(c.Etat)).arg(c.Administrateur).arg(c.Plusieurs).toStdString());
        Connecter(c.Administrateur ? Spr : Standard);
        // Two local addresses and a chosen one, so that every listening control can be on.
        Etat(c.Etat,
             c.Plusieurs ? std::vector<QString>{u"10.0.0.1"_s, u"10.0.0.2"_s} : std::vector<QString>{u"10.0.0.1"_s},
             c.Plusieurs ? u"10.0.0.2"_s : QString());
        // The card choice is not passed to the presenter. It has to follow from the row stored
        // just before: one local address gives one card, two give several.
        TPresentateurPublicationServeurDonnees p(c.Administrateur ? Spr : Standard);
        p.Initialiser(ServeurArrete, c.Etat);
        EXPECT_EQ(p.UneCarte(), !c.Plusieurs);
        EXPECT_EQ(Etats(p), c.Attendu);
    }
}

TEST_F(PresentateurPublicationServeurDonnees, ShowingAServerWritesNothingUnlessAnAdministratorMayChangeIt)
{
    using E = TypeEtatServeur;
    // One local address stored with a listen address the display cannot offer.
    const struct
    {
        E Etat;
        uint32_t Utilisateur;
        bool Ecrit;
    } table[] = {
        {E::ES_Lance, 1, false},
        {E::ES_EnService, 1, false},
        {E::ES_Arrete, 3, false},
        {E::ES_Arrete, 1, true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(u"%1 %2"_s.arg(int(c.Etat)).arg(c.Utilisateur).toStdString());
        // The user numbers in the table are only keys: 1 selects Spr, any other value Standard.
        const uint32_t utilisateur = c.Utilisateur == 1 ? Spr : Standard;
        // Spr is logged on while the row is prepared, and the user under test only afterwards. The
        // row is stored again on each pass because a pass may have emptied the listen address.
        Connecter(Spr);
        Etat(c.Etat, {u"10.0.0.1"_s}, u"10.0.0.1"_s);
        Connecter(utilisateur);
        TPresentateurPublicationServeurDonnees p(utilisateur);
        p.Initialiser(ServeurArrete, c.Etat);
        // Choosing several cards and then showing the server again must not write either in the
        // cases that expect no write.
        p.ChoisirPlusieursCartes();
        p.Initialiser(ServeurArrete, c.Etat);
        EXPECT_TRUE(p.ToutesLesAdresses());
        EXPECT_EQ(Serveur().ParametresPublication.AdresseIPEcoute.isEmpty(), c.Ecrit);
    }
    // A consistent server is shown without any write either way.
    Connecter(Spr);
    Etat(E::ES_Arrete, {u"10.0.0.1"_s, u"10.0.0.2"_s}, u"10.0.0.2"_s);
    TPresentateurPublicationServeurDonnees p(Spr);
    p.Initialiser(ServeurArrete, E::ES_Arrete);
    int32_t selection = -1;
    EXPECT_EQ(p.AdressesEcoute(selection), (QStringList{u"10.0.0.1"_s, u"10.0.0.2"_s}));
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(Serveur().ParametresPublication.AdresseIPEcoute, u"10.0.0.2"_s);
    EXPECT_TRUE(Messages().Messages.empty());
}

// The steps build on one another: a refused write is expected to return what an earlier step
// stored, so moving a line changes the expected values below it.
TEST_F(PresentateurPublicationServeurDonnees, EachWriteShowsTheStoredValueAndItsRefusal)
{
    Etat(TypeEtatServeur::ES_Arrete, {u"10.0.0.1"_s, u"10.0.0.2"_s}, QString());
    TPresentateurPublicationServeurDonnees p(Spr);
    p.Initialiser(ServeurArrete, TypeEtatServeur::ES_Arrete);

    // Outer spaces are dropped and the inner one is kept. The next call holds nothing but spaces,
    // so it counts as empty, is refused and returns the name stored here.
    EXPECT_EQ(p.ModifierNomPublie(u"  Planning B "_s), u"Planning B"_s);
    EXPECT_EQ(p.ModifierNomPublie(u"   "_s), u"Planning B"_s);
    EXPECT_EQ(p.ModifierPortPublic(u"50 000"_s), u"50000"_s);
    // 70000 is above 65535, the highest TCP port, so the call must return the port still stored.
    EXPECT_EQ(p.ModifierPortEcoute(u"70000"_s), Serveur().ParametresPublication.PortTcpEcoute);
    // The space is removed when the result is an IP address; the next call shows that a host name
    // keeps its space.
    EXPECT_EQ(p.ModifierAdressePublique(u"192.168. 1.20"_s), u"192.168.1.20"_s);
    EXPECT_EQ(p.ModifierAdressePublique(u"poste externe"_s), u"poste externe"_s);
    EXPECT_EQ(p.ModifierNomMachine(u"poste-b"_s), u"poste-b"_s);
    EXPECT_EQ(p.ModifierAdresseUnique(u"poste-b"_s), u"10.0.0.1"_s);
    // Three refusals in call order: blank name, port 70000, address "poste-b". The accepted writes
    // add no message.
    EXPECT_EQ(Textes(), (QStringList{u"Modification impossible !|Le nom de publication doit être renseigné"_s,
                                     u"|70000 n'est pas un numéro de port valide."_s,
                                     u"|Cette adresse IP n'est pas valide !"_s}));

    // The second argument is a zero-based position among the local addresses, so 1 stores
    // 10.0.0.2.
    p.ChoisirEcoute(false, 1);
    EXPECT_EQ(Serveur().ParametresPublication.AdresseIPEcoute, u"10.0.0.2"_s);
    EXPECT_FALSE(p.ToutesLesAdresses());
    // One card: the first address alone, listening on all.
    p.ChoisirUneCarte();
    EXPECT_EQ(Serveur().ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.0.0.1"_s});
    EXPECT_TRUE(Serveur().ParametresPublication.AdresseIPEcoute.isEmpty());

    // Refused by the user base: the message, and the stored value shown.
    Messages().Messages.clear();
    // The presenter still works for Spr; only the logged-on user changes.
    Connecter(Standard);
    EXPECT_EQ(p.ModifierNomMachine(u"autre"_s), u"poste-b"_s);
    EXPECT_EQ(p.ModifierPortPublic(u"50001"_s), u"50000"_s);
    p.ChoisirEcoute(false, 0);
    // The refused choice must not stay on display: the stored listen address is still empty, hence
    // all addresses.
    EXPECT_TRUE(p.ToutesLesAdresses());
    EXPECT_EQ(Textes(), (QStringList{u"Modification impossible !|Impossible de modifier le nom du poste"_s,
                                     u"Modification impossible !|Impossible de modifier le port d'écoute TCP du "
                                     u"serveur."_s,
                                     u"Modification impossible !|Impossible de modifier l'adresse du serveur."_s}));
}

} // namespace
