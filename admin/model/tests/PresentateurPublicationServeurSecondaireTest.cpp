// A publication's settings: the protocol switch moving only the usual ports, the public URL
// following each change, the refusals with their messages, and a non-administrator seeing
// everything disabled.

#include "admin/model/PresentateurPublicationServeurSecondaire.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Checks the presenter of a publication's settings against the test base. The tests that change
// something create their own publication under the stopped planning, call Initialiser, then
// compare the value returned by each write with the stored parameters and with the URL from
// ActualiserUrl. That URL is built from the protocol, machine name, port and root, so it has to be
// asked for again after a change. The last test uses the existing Web publication and compares the
// controls of two users.
class PresentateurPublicationServeurSecondaire : public BaseAdminEssai
{
protected:
    // Returns a copy of the stored parameters, read again at each call, so it shows what the
    // presenter has written.
    TypeParametresPublication Parametres(uint32_t AServeur)
    {
        TypeServeurSecondaire s;
        Base->XiServeurSecondaire()->GetArticle(AServeur, s);
        return s.ParametresPublication;
    }
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Titre + u"|"_s + m.Texte;
        return t;
    }
    // A publication of the stopped planning, which the tests may change.
    uint32_t Publication(const QString& APort)
    {
        // Creer fills in the number that the following calls and the caller use. The root "ov" and
        // the machine "poste-web" are the parts found again in the expected URLs. The checks are
        // EXPECT and not ASSERT because a function that returns a value cannot use ASSERT.
        uint32_t numero = 0;
        GetServiceServeurSecondaireDeBase(Base)->Creer(ServeurArrete, TypeGenreServeurSecondaire::GSS_ServeurHttp,
                                                       u"Pub"_s, u"ov"_s, numero);
        EXPECT_TRUE(ModifierPortTcpEcouteDonneesServeurSecondaire(numero, APort));
        EXPECT_TRUE(ModifierNomMachineLocaleDonneesServeurSecondaire(numero, u"poste-web"_s));
        return numero;
    }
};

// 80 and 443 are the usual ports of HTTP and HTTPS. Switching on turns 80 into 443 and switching
// off turns 443 into 80, while 8080 stays both ways. It is no undo: a publication that starts on
// 443 ends on 80. The URL leaves out 443, the default for https, and shows 8080.
TEST_F(PresentateurPublicationServeurSecondaire, TheProtocolSwitchMovesOnlyTheUsualPorts)
{
    const struct
    {
        const char* Port;
        const char* PortHttps;
        const char* UrlHttps;
        const char* PortRetour;
    } table[] = {
        {"80", "443", "https://poste-web/ov/", "80"},
        {"8080", "8080", "https://poste-web:8080/ov/", "8080"},
        {"443", "443", "https://poste-web/ov/", "80"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.Port);
        // Each pass has its own publication, deleted at the end, so no port or protocol carries
        // over to the next row.
        const uint32_t s = Publication(QString::fromLatin1(c.Port));
        TPresentateurPublicationServeurSecondaire p(Spr);
        p.Initialiser(s, TypeEtatServeur::ES_Arrete);
        p.ChoisirChiffre(true);
        EXPECT_EQ(Parametres(s).PortTcpEcoute, QString::fromLatin1(c.PortHttps));
        EXPECT_TRUE(Parametres(s).Chiffre);
        EXPECT_EQ(p.ActualiserUrl(), QString::fromLatin1(c.UrlHttps));
        p.ChoisirChiffre(false);
        EXPECT_EQ(Parametres(s).PortTcpEcoute, QString::fromLatin1(c.PortRetour));
        EXPECT_FALSE(Parametres(s).Chiffre);
        // ASSERT leaves the test here if there is no service, before the next line would use a
        // null pointer.
        ASSERT_TRUE(GetServiceServeurSecondaireDeBase(Base) != nullptr);
        GetServiceServeurSecondaireDeBase(Base)->Supprimer(s);
    }
}

TEST_F(PresentateurPublicationServeurSecondaire, WritesShowTheStoredValueTheUrlFollows)
{
    const uint32_t s = Publication(u"50000"_s);
    TPresentateurPublicationServeurSecondaire p(Spr);
    p.Initialiser(s, TypeEtatServeur::ES_Arrete);
    EXPECT_EQ(p.TitreConfiguration(), u"Configuration du serveur HTTP"_s);
    // The root is stored without slashes; the URL adds them on both sides. Port 50000 appears in
    // it because it is not the default for http.
    EXPECT_EQ(p.ModifierRacine(u"planning"_s), u"planning"_s);
    EXPECT_EQ(p.ActualiserUrl(), u"http://poste-web:50000/planning/"_s);
    // The reserved-port warning is not shown here.
    EXPECT_EQ(p.ModifierPortEcoute(u"8 080"_s), u"8080"_s);
    // Port 0 is refused, and the 8080 of the line above comes back.
    EXPECT_EQ(p.ModifierPortEcoute(u"0"_s), u"8080"_s);
    const QString url = u"Modification impossible !|L'adresse saisie ne respecte pas la syntaxe d'une URL "
                        u"publique : elle doit impérativement commencer par «http://» ou «https://»."_s;
    EXPECT_EQ(p.ModifierUrlPublique(u"www.exemple.fr/planning"_s), u"http://poste-web:8080/planning/"_s);
    EXPECT_EQ(p.ModifierUrlPublique(u"https://www.exemple.fr/planning/"_s), u"https://www.exemple.fr/planning/"_s);
    EXPECT_EQ(p.ModifierAdresseUnique(u"10.0.0. 7"_s), u"10.0.0.7"_s);
    // Two refusals only, port before URL. The spaces in "8 080" and "10.0.0. 7" are removed
    // without a message.
    EXPECT_EQ(Textes(), (QStringList{u"|0 n'est pas un numéro de port valide."_s, url}));

    Messages().Messages.clear();
    // The presenter was built for Spr and keeps that user; logging on Standard makes the base
    // refuse, and both calls return the values stored above.
    Connecter(Standard);
    EXPECT_EQ(p.ModifierAdresseUnique(u"10.0.0.8"_s), u"10.0.0.7"_s);
    EXPECT_EQ(p.ModifierRacine(u"autre"_s), u"planning"_s);
    EXPECT_EQ(Textes(), (QStringList{u"Modification impossible !|Impossible de modifier l'adresse du serveur."_s,
                                     u"Modification impossible !|Impossible de modifier la racine."_s}));
}

TEST_F(PresentateurPublicationServeurSecondaire, ANonAdministratorSeesEveryControlDisabled)
{
    Connecter(Standard);
    for (TypeEtatServeur etat : {TypeEtatServeur::ES_Arrete, TypeEtatServeur::ES_EnService}) {
        TPresentateurPublicationServeurSecondaire p(Standard);
        p.Initialiser(Web, etat);
        EXPECT_EQ(p.TitreConfiguration(), u"Configuration du Service Web"_s);
        for (const auto& e : p.EtatsControles()) {
            // The control's name is printed on failure, as the loop alone would not tell which one
            // was enabled.
            EXPECT_FALSE(e.Active) << e.Controle.toStdString();
        }
    }
    // The same publication in the same state, now for the administrator: what was disabled above
    // therefore depends on the user.
    Connecter(Spr);
    TPresentateurPublicationServeurSecondaire p(Spr);
    p.Initialiser(Web, TypeEtatServeur::ES_EnService);
    QStringList actifs;
    for (const auto& e : p.EtatsControles())
        if (e.Active)
            actifs << e.Controle + (e.LectureSeule ? u" R"_s : QString());
    // In service, the two card choices remain usable, while the one-card fields and the external
    // URL are enabled but read-only. Controls missing from this list are disabled, and the list
    // also fixes their order.
    EXPECT_EQ(actifs, (QStringList{u"RBUneCarteReseau"_s, u"RBPlusieursCartesReseau"_s, u"Edit1CRAdresseIP R"_s,
                                   u"Edit1CRNom R"_s, u"Edit1CRPort R"_s, u"Edit1CRPrefixe R"_s,
                                   u"EditURLServeurExterne R"_s}));
    EXPECT_TRUE(Messages().Messages.empty());
}

} // namespace
