// The wrappers on a user base as the controller runs it: made by the controller's instantiator,
// loaded from its profiles file, its services reached through the base's own local proxy list,
// its manager in the extension registry. Each wrapper family is driven by a table: the call
// answers True and changes what it names, or answers False and changes nothing, whether the
// wrapper's own check or the service refused.

#include "foundation/DictionnaireExtensions.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QTemporaryDir>
#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Builds one complete user base per test and connects it to the process-wide state the wrappers
// depend on: the extension registry, where they find the manager and the connected user, and the
// notifications, which Ecoute records in its Journal. Tests act through the wrappers, then read
// the tables directly through Base, so an answer is checked against what was really stored. The
// super user acts by default. A test changes the actor through Connecte, or takes the manager away
// with Decharger.
class EnveloppesBaseChargee : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The notification state belongs to the process, not to the fixture, so it is reset before
        // the new base is connected as well as in TearDown.
        FinaliserNotificationsBaseUtilisateurs();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(Dossier.isValid());
        Gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr,
                                                     Dossier.filePath(u"controleur.profils"_s));
        // The order counts: the bases are created, then loaded, and only then are Base and the
        // proxy list taken from the manager.
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(true));
        Base = Gestion->GetBaseXiUTI();
        // The base's services are those of its own list, made with it.
        ASSERT_NE(Gestion->GetNetBase()->GetProxiesLocaux(), nullptr);
        // The same list on both sides means that the services the tests call directly are those
        // the wrappers reach.
        ASSERT_EQ(Base->ListeProxies(), Gestion->GetNetBase()->GetProxiesLocaux());
        // The inner cast chooses the path by which the net base is seen as an IInterface; Supports
        // then asks that interface for IBaseTrans.
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
        Connecte = CreerRef<TGestionUtilisateurConnecteEssai>(Base->XiUtilisateur());
        Connecte->DefinirSuperUtilisateur();
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Connecte));
        Charger();
        // The built-in users and group exist as soon as the base is loaded, without any test
        // creating them. Their numbers are read from the tables instead of being assumed.
        Spr = Base->XiUtilisateur()->NumeroSuperUtilisateur();
        Inv = Base->XiUtilisateur()->NumeroInvite();
        Administrateurs = Base->XiGroupeUtilisateurs()->NumeroGroupeAdministrateurs();
        ASSERT_NE(Spr, 0u);
        ASSERT_NE(Inv, 0u);
        ASSERT_NE(Administrateurs, 0u);
        // Listening starts last, so the preparation above leaves no entry in the Journal.
        Ecoute.Ecouter();
    }
    void TearDown() override
    {
        // The registry outlives the fixture, so its references to the manager and the connected
        // user are removed before the members go. Some tests end with the manager already
        // unregistered, in which case this removes an entry that is no longer there.
        Decharger();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
        FinaliserNotificationsBaseUtilisateurs();
    }

    // Unlike Gestion->Charger, this reads no file: it registers the manager, which is what "a base
    // is loaded" means to the wrappers. After Decharger the tables stay in memory, and a test can
    // still read them through Base.
    void Charger()
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
    }
    void Decharger() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID); }

    // Creates the user through the service, with the login serving as the name too. The answer is
    // not checked: a refused creation shows as the number 0. The super user should be acting at
    // the time of the call.
    uint32_t Utilisateur(const QString& ALogin)
    {
        uint32_t numero = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(QString(), ALogin, QString(), Login(ALogin),
                                                 TypeGenreUtilisateur::GU_Standard, numero);
        return numero;
    }
    uint32_t Groupe(const QString& ANom, TypeGenreAutorisation ANiveau)
    {
        uint32_t numero = 0;
        // EXPECT is used because the fatal ASSERT forms return without a value and so do not
        // compile in a function that returns a number.
        EXPECT_TRUE(CreerGroupe(ANom, ANiveau, {}, {}, numero));
        return numero;
    }
    uint32_t ServeurDonnees(const QString& ANom)
    {
        uint32_t numero = 0;
        EXPECT_TRUE(CreerServeurDonnees(ANom, numero));
        return numero;
    }
    // Like Utilisateur, this calls the service and leaves the check of the number to the caller.
    // The texts "Web" and "ov" given here must differ from the values the wrapper tables write
    // later, or a change could not be told from the initial state.
    uint32_t ServeurSecondaire(uint32_t AServeurDonnees)
    {
        uint32_t numero = 0;
        GetServiceServeurSecondaireDeBase(Base)->Creer(AServeurDonnees, TypeGenreServeurSecondaire::GSS_ServeurHttp,
                                                       u"Web"_s, u"ov"_s, numero);
        return numero;
    }
    // A user with no right to write the user base acts.
    void AgirCommeUtilisateurOrdinaire()
    {
        // The user is created at the first call, while the previous actor still has the right to
        // do so, and is reused afterwards. 0 means not yet created. The actor stays in place until
        // the test calls DefinirSuperUtilisateur.
        if (Ordinaire == 0)
            Ordinaire = Utilisateur(u"ordinaire"_s);
        Connecte->Agir(Ordinaire);
    }

    // Returns a copy, so a record read before a call can be compared with the one read after it.
    template <class T, class X>
    static T Lire(X* AXi, uint32_t ANumero)
    {
        T article;
        AXi->GetArticle(ANumero, article);
        return article;
    }
    TypeGroupeUtilisateurs LireGroupe(uint32_t N)
    {
        return Lire<TypeGroupeUtilisateurs>(Base->XiGroupeUtilisateurs(), N);
    }
    TypeServeurDonnees LireServeurDonnees(uint32_t N) { return Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), N); }
    TypeServeurSecondaire LireServeurSecondaire(uint32_t N)
    {
        return Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), N);
    }
    // Taking the common base class lets one helper serve the tables of users, groups and servers
    // alike.
    static bool Existe(TCustomXi* AXi, uint32_t ANumero) { return AXi->Existe(ANumero); }

    // Members are destroyed in reverse order, so the folder holding the profiles file is removed
    // after the manager and the instantiator declared below it.
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseUTIOVControleur> Instanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TGestionUtilisateurConnecteEssai> Connecte;
    TEcouteChangements Ecoute;
    // Borrowed from Gestion, not owned: valid as long as the manager lives.
    TBaseXiUTI* Base = nullptr;
    uint32_t Spr = 0;
    uint32_t Inv = 0;
    uint32_t Administrateurs = 0;
    uint32_t Ordinaire = 0;
};

// One row of a wrapper table. Appel runs the wrapper on a server number and gives its answer; Fait
// tells from the record read back whether the value has arrived. Fait must be false before the
// call, otherwise the row proves nothing.
template <class T>
struct TypeCasEnveloppe
{
    const char* Nom;
    std::function<bool(uint32_t)> Appel;
    std::function<bool(const T&)> Fait;
};

// The rows run one after the other on the same server without a reset, so each writes a value no
// other row uses. With 49501 for the listening port and 49502 for the administration port, a
// wrapper that wrote into the neighbouring field would leave its own Fait false. A new row needs a
// value of its own too.
std::vector<TypeCasEnveloppe<TypeServeurDonnees>> CasServeurDonnees()
{
    return {
        {"ModifierNomSystemeServeurDonnees", [](uint32_t N) { return ModifierNomSystemeServeurDonnees(N, u"srv-2"_s); },
         [](const TypeServeurDonnees& S) { return S.NomSysteme == u"srv-2"_s; }},
        {"ModifierNomPublieServeurDonnees",
         [](uint32_t N) { return ModifierNomPublieServeurDonnees(N, u"Planning"_s); },
         [](const TypeServeurDonnees& S) { return S.NomPublie == u"Planning"_s; }},
        {"ModifierNomBaseAssocieeServeurDonnees",
         [](uint32_t N) { return ModifierNomBaseAssocieeServeurDonnees(N, u"base.ov"_s); },
         [](const TypeServeurDonnees& S) { return S.FichierBase == u"base.ov"_s; }},
        {"ModifierAdresseIpEcouteServeurDonnees",
         [](uint32_t N) { return ModifierAdresseIpEcouteServeurDonnees(N, u"10.0.0.5"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.AdresseIPEcoute == u"10.0.0.5"_s; }},
        {"ModifierPortTcpEcouteServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpEcouteServeurDonnees(N, u"49501"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.PortTcpEcoute == u"49501"_s; }},
        {"ModifierAdresseIpEcouteAdminServeurDonnees",
         [](uint32_t N) { return ModifierAdresseIpEcouteAdminServeurDonnees(N, u"10.0.0.6"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.AdresseIPEcouteAdmin == u"10.0.0.6"_s; }},
        {"ModifierPortTcpEcouteAdminServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpEcouteAdminServeurDonnees(N, u"49502"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.PortTcpAdmin == u"49502"_s; }},
        {"ModifierAdressesIpLocalesServeurDonnees",
         [](uint32_t N) {
             return ModifierAdressesIpLocalesServeurDonnees(N, {u"10.0.0.7"_s, u"10.0.0.8"_s});
         },
         [](const TypeServeurDonnees& S) {
             // Comparing whole vectors checks the order of the addresses and that the list holds
             // nothing else.
             return S.ParametresPublication.AdressesIPLocale == std::vector<QString>{u"10.0.0.7"_s, u"10.0.0.8"_s};
         }},
        {"ModifierNomMachineLocaleServeurDonnees",
         [](uint32_t N) { return ModifierNomMachineLocaleServeurDonnees(N, u"poste-7"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.NomMachineLocal == u"poste-7"_s; }},
        {"ModifierAdressePubliqueServeurDonnees",
         [](uint32_t N) { return ModifierAdressePubliqueServeurDonnees(N, u"planning.exemple.fr"_s); },
         [](const TypeServeurDonnees& S) {
             return S.ParametresPublication.AdressePublique == u"planning.exemple.fr"_s;
         }},
        {"ModifierPortTcpPublicServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpPublicServeurDonnees(N, u"443"_s); },
         [](const TypeServeurDonnees& S) { return S.ParametresPublication.PortTcpPublic == u"443"_s; }},
    };
}

// Follows the same rule as the data server table: distinct values, each different from what
// ServeurSecondaire gives at creation. The row for Chiffre writes true and so relies on a new
// server having it false.
std::vector<TypeCasEnveloppe<TypeServeurSecondaire>> CasServeurSecondaire()
{
    return {
        {"ModifierNomPublieServeurSecondaire",
         [](uint32_t N) { return ModifierNomPublieServeurSecondaire(N, u"Web 2"_s); },
         [](const TypeServeurSecondaire& S) { return S.NomPublie == u"Web 2"_s; }},
        {"ModifierAdresseIpEcouteDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdresseIpEcouteDonneesServeurSecondaire(N, u"10.0.1.5"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.AdresseIPEcoute == u"10.0.1.5"_s; }},
        {"ModifierPortTcpEcouteDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpEcouteDonneesServeurSecondaire(N, u"8080"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.PortTcpEcoute == u"8080"_s; }},
        {"ModifierAdresseIpEcouteAdminDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdresseIpEcouteAdminDonneesServeurSecondaire(N, u"10.0.1.6"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.AdresseIPEcouteAdmin == u"10.0.1.6"_s; }},
        {"ModifierPortTcpEcouteAdminDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpEcouteAdminDonneesServeurSecondaire(N, u"8081"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.PortTcpAdmin == u"8081"_s; }},
        {"ModifierChiffreServeurSecondaire", [](uint32_t N) { return ModifierChiffreServeurSecondaire(N, true); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.Chiffre; }},
        {"ModifierRacineServeurSecondaire",
         [](uint32_t N) { return ModifierRacineServeurSecondaire(N, u"planning"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.Racine == u"planning"_s; }},
        {"ModifierAdressesIpLocalesDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdressesIpLocalesDonneesServeurSecondaire(N, {u"10.0.1.7"_s}); },
         [](const TypeServeurSecondaire& S) {
             return S.ParametresPublication.AdressesIPLocale == std::vector<QString>{u"10.0.1.7"_s};
         }},
        {"ModifierNomMachineLocaleDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierNomMachineLocaleDonneesServeurSecondaire(N, u"poste-8"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.NomMachineLocal == u"poste-8"_s; }},
        {"ModifierUrlPubliqueDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierUrlPubliqueDonneesServeurSecondaire(N, u"https://Web.Exemple.fr/ov"_s); },
         [](const TypeServeurSecondaire& S) {
             // The address is given as "Web.Exemple.fr" and looked for in lower case.
             // QString::contains respects case by default, so the host must have been lowered on
             // the way. The rest of the stored form is left open.
             return S.ParametresPublication.AdressePublique.contains(u"web.exemple.fr"_s);
         }},
        {"ModifierPortTcpPublicDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpPublicDonneesServeurSecondaire(N, u"443"_s); },
         [](const TypeServeurSecondaire& S) { return S.ParametresPublication.PortTcpPublic == u"443"_s; }},
    };
}

// True with the change made and told; False for a missing server, for a user without the write
// right and with no base loaded, each time with nothing changed nor told.
TEST_F(EnveloppesBaseChargee, TheServerWrappersChangeWhatTheyNameOrAnswerFalseAndChangeNothing)
{
    const uint32_t donnees = ServeurDonnees(u"srv-1"_s);
    const uint32_t secondaire = ServeurSecondaire(donnees);
    ASSERT_NE(donnees, 0u);
    ASSERT_NE(secondaire, 0u);
    // A Journal entry is made of a letter for the table, a letter for the kind of change (M for a
    // modification) and the record's ident. The ident is not the number the wrappers take, hence
    // the conversion.
    const QString identDonnees = QStringLiteral("D M %1").arg(Base->XiServeurDonnees()->IdentParNumero(donnees));
    const QString identSecondaire =
        QStringLiteral("S M %1").arg(Base->XiServeurSecondaire()->IdentParNumero(secondaire));
    const TypeServeurDonnees donneesAvant = LireServeurDonnees(donnees);
    const TypeServeurSecondaire secondaireAvant = LireServeurSecondaire(secondaire);

    // Runs both wrapper tables in a situation where each call must be refused. AAvant sets up the
    // situation and AApres undoes it, so the next one starts from a loaded base with the super
    // user acting.
    const auto refuser = [&](const char* ASituation, const std::function<void()>& AAvant,
                             const std::function<void()>& AApres) {
        SCOPED_TRACE(ASituation);
        AAvant();
        for (const auto& c : CasServeurDonnees()) {
            SCOPED_TRACE(c.Nom);
            Ecoute.Journal.clear();
            EXPECT_FALSE(c.Appel(donnees));
            // 999 is a number no server has in this test; it must be refused in the same quiet way
            // as the existing one.
            EXPECT_FALSE(c.Appel(999));
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
        for (const auto& c : CasServeurSecondaire()) {
            SCOPED_TRACE(c.Nom);
            Ecoute.Journal.clear();
            EXPECT_FALSE(c.Appel(secondaire));
            EXPECT_FALSE(c.Appel(999));
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
        AApres();
        // The records are compared whole and once, after all the calls, so a change to a field
        // that no row names would show too.
        EXPECT_EQ(LireServeurDonnees(donnees), donneesAvant);
        EXPECT_EQ(LireServeurSecondaire(secondaire), secondaireAvant);
    };
    // The refusals come before the successful calls, while the servers still hold their creation
    // values. Run afterwards, a write that slipped through would put back the same value and go
    // unseen.
    refuser(
        "no base loaded", [&] { Decharger(); }, [&] { Charger(); });
    refuser(
        "no write right", [&] { AgirCommeUtilisateurOrdinaire(); }, [&] { Connecte->DefinirSuperUtilisateur(); });

    for (const auto& c : CasServeurDonnees()) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        // Checked before the call, so that the value found afterwards can only come from it.
        EXPECT_FALSE(c.Fait(LireServeurDonnees(donnees)));
        EXPECT_TRUE(c.Appel(donnees));
        EXPECT_TRUE(c.Fait(LireServeurDonnees(donnees)));
        // Comparing the whole list requires exactly one notification, for the right table and the
        // right record.
        EXPECT_EQ(Ecoute.Journal, QStringList{identDonnees});
        // Here the base is loaded and the super user acts, so the missing number alone explains
        // the refusal. In the situations above 999 had a second reason to fail.
        EXPECT_FALSE(c.Appel(999));
    }
    for (const auto& c : CasServeurSecondaire()) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        EXPECT_FALSE(c.Fait(LireServeurSecondaire(secondaire)));
        EXPECT_TRUE(c.Appel(secondaire));
        EXPECT_TRUE(c.Fait(LireServeurSecondaire(secondaire)));
        EXPECT_EQ(Ecoute.Journal, QStringList{identSecondaire});
    }
}

// The creation gives the new number; the deletion takes the server's secondary servers and
// assignments with it.
TEST_F(EnveloppesBaseChargee, ADataServerIsCreatedThenDeletedWithWhatBelongsToIt)
{
    // Starts at a value other than 0 to show that a refused creation resets the number instead of
    // leaving it as it was.
    uint32_t donnees = 77;
    AgirCommeUtilisateurOrdinaire();
    EXPECT_FALSE(CreerServeurDonnees(u"refuse"_s, donnees));
    EXPECT_EQ(donnees, 0u);
    // A newly loaded base has no data server, so a count of 0 means the refused call added none.
    EXPECT_EQ(Base->XiServeurDonnees()->NombreArticles(), 0);
    Connecte->DefinirSuperUtilisateur();

    ASSERT_TRUE(CreerServeurDonnees(u"srv-1"_s, donnees));
    ASSERT_NE(donnees, 0u);
    EXPECT_EQ(LireServeurDonnees(donnees).NomSysteme, u"srv-1"_s);
    const uint32_t secondaire = ServeurSecondaire(donnees);
    const uint32_t membre = Utilisateur(u"membre"_s);
    const uint32_t groupe = Groupe(u"Saisie"_s, TypeGenreAutorisation::GA_Modif);
    // The server now has one secondary server and one assignment, the two kinds of dependent
    // records that its deletion must remove.
    ASSERT_TRUE(AffecterUtilisateurGroupe(membre, groupe, donnees));

    EXPECT_FALSE(SupprimerServeurDonnees(999));
    AgirCommeUtilisateurOrdinaire();
    // The refusal concerns an existing server, so the missing right is its reason; the check after
    // it shows that the deletion did not begin.
    EXPECT_FALSE(SupprimerServeurDonnees(donnees));
    EXPECT_TRUE(Existe(Base->XiServeurDonnees(), donnees));
    Connecte->DefinirSuperUtilisateur();
    EXPECT_TRUE(SupprimerServeurDonnees(donnees));
    EXPECT_FALSE(Existe(Base->XiServeurDonnees(), donnees));
    EXPECT_FALSE(Existe(Base->XiServeurSecondaire(), secondaire));
    // The one assignment in the base was on this server, so the count falls from 1 to 0.
    EXPECT_EQ(Base->XiAffectationUtilisateur()->NombreArticles(), 0);
}

// The controller reports on a secondary server's behalf (a caller on no connection is the
// program itself): launched, then in service; a report the state machine or the caller's
// context refuses answers False and changes nothing.
TEST_F(EnveloppesBaseChargee, TheStateWrappersFollowTheStateMachine)
{
    const uint32_t secondaire = ServeurSecondaire(ServeurDonnees(u"srv-1"_s));
    // The rows share one server and depend on their order: Etat is both the state expected after a
    // row and the state the next one starts from. Three refusals leave it at ES_Arrete, the launch
    // takes it to ES_Lance, a second launch is refused there, and the last report takes it to
    // ES_EnService.
    const struct
    {
        const char* Nom;
        bool DepuisReseau; // the super user on a network connection
        std::function<bool()> Appel;
        bool Attendu;
        TypeEtatServeur Etat;
    } cas[] = {
        {"in service before launched", false,
         [&] { return SignalerServeurSecondaireEnService(secondaire, IdentConnexionControleur); }, false,
         TypeEtatServeur::ES_Arrete},
        {"the controller's number from a connection", true,
         [&] { return SignalerServeurSecondaireLance(secondaire, IdentConnexionControleur, QString()); }, false,
         TypeEtatServeur::ES_Arrete},
        {"missing server", false,
         [&] { return SignalerServeurSecondaireLance(999, IdentConnexionControleur, QString()); }, false,
         TypeEtatServeur::ES_Arrete},
        {"launched", false,
         [&] { return SignalerServeurSecondaireLance(secondaire, IdentConnexionControleur, QString()); }, true,
         TypeEtatServeur::ES_Lance},
        {"launched again", false,
         [&] { return SignalerServeurSecondaireLance(secondaire, IdentConnexionControleur, QString()); }, false,
         TypeEtatServeur::ES_Lance},
        {"in service", false, [&] { return SignalerServeurSecondaireEnService(secondaire, IdentConnexionControleur); },
         true, TypeEtatServeur::ES_EnService},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        // Acts as the super user on connection 7. The controller's number is then refused in spite
        // of the user's rights, because the caller is no longer the program itself.
        if (c.DepuisReseau)
            Connecte->Agir(Spr, 7);
        EXPECT_EQ(c.Appel(), c.Attendu);
        // Returns to a caller without connection before the next row, whatever this one used.
        Connecte->DefinirSuperUtilisateur();
        // For the missing number too, the state read is that of the real server, which must not
        // have moved.
        EXPECT_EQ(LireServeurSecondaire(secondaire).Etat, c.Etat);
        // An accepted report is told once, a refused one not at all.
        EXPECT_EQ(Ecoute.Journal.size(), c.Attendu ? 1 : 0);
    }
    // With no manager registered both wrappers answer False instead of raising an exception.
    Decharger();
    EXPECT_FALSE(SignalerServeurSecondaireLance(secondaire, IdentConnexionControleur, QString()));
    EXPECT_FALSE(SignalerServeurSecondaireEnService(secondaire, IdentConnexionControleur));
}

// A group's rights are kept by kind of client. The rows run in order on the same group, so "the
// same bytes, shorter" meets the 32 bytes written by the row before it. Two kinds of refusal are
// mixed here: nothing to change or a protected group, and rights the service does not accept.
TEST_F(EnveloppesBaseChargee, AGroupsRightsChangeOnlyWhenTheyDifferAndNeverForTheAdministratorsGroup)
{
    const uint32_t modif = Groupe(u"Saisie"_s, TypeGenreAutorisation::GA_Modif);
    // Read back instead of assumed, since the group was created with an empty set of rights and
    // what is stored for it is up to the creation.
    const std::vector<uint8_t> actuels = LireGroupe(modif).Droits[TypeGenreClientMetier::GCM_ZUB];
    // 32 bytes is the longest set accepted; the row with 33 bytes is refused. Byte 1 is set to
    // make these rights differ from the current ones.
    std::vector<uint8_t> autres(32, 0);
    autres[1] = 0x0F;
    const struct
    {
        const char* Nom;
        uint32_t Groupe;
        TypeGenreClientMetier Genre;
        std::vector<uint8_t> Droits;
        bool Attendu;
    } cas[] = {
        {"missing group", 999, TypeGenreClientMetier::GCM_ZUB, autres, false},
        {"the current rights", modif, TypeGenreClientMetier::GCM_ZUB, actuels, false},
        {"administrators group", Administrateurs, TypeGenreClientMetier::GCM_ZUB, autres, false},
        {"longer than a set of rights (the service refuses)", modif, TypeGenreClientMetier::GCM_ZUB,
         std::vector<uint8_t>(33, 1), false},
        {"other rights", modif, TypeGenreClientMetier::GCM_ZUB, autres, true},
        {"the same bytes, shorter", modif, TypeGenreClientMetier::GCM_ZUB, std::vector<uint8_t>{0, 0x0F}, true},
        {"another kind of client", modif, TypeGenreClientMetier::GCM_VIESCOLAIRE, autres, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        // No record can be read for the missing group, so an empty one takes its place and the
        // comparison below is skipped.
        const TypeGroupeUtilisateurs avant = c.Groupe == 999 ? TypeGroupeUtilisateurs() : LireGroupe(c.Groupe);
        EXPECT_EQ(ModifierDroitsGroupe(c.Groupe, c.Genre, c.Droits), c.Attendu);
        // The Journal must be empty exactly when the answer is False.
        EXPECT_EQ(Ecoute.Journal.isEmpty(), !c.Attendu);
        if (c.Groupe == 999)
            continue;
        const TypeGroupeUtilisateurs apres = LireGroupe(c.Groupe);
        if (c.Attendu) {
            // The bytes are stored as given, without padding. {0, 0x0F} has the same leading bytes
            // as the 32 stored before it, without the 30 zeros that follow, yet it counts as a
            // change and is kept with its length of 2.
            EXPECT_EQ(apres.Droits[c.Genre], c.Droits);
        } else {
            EXPECT_EQ(apres, avant);
        }
    }
    AgirCommeUtilisateurOrdinaire();
    EXPECT_FALSE(ModifierDroitsGroupe(modif, TypeGenreClientMetier::GCM_ZUB, actuels));
    // The rights of the other kind of client, written by the last row, are still there after the
    // refusal.
    EXPECT_EQ(LireGroupe(modif).Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE], autres);
}

// The members go with the group when asked, each once, the built-in users never; without the
// flag they stay.
TEST_F(EnveloppesBaseChargee, AGroupIsDeletedWithOrWithoutItsMembers)
{
    // A user has one group per server, so being twice in the same group takes two servers.
    const uint32_t s1 = ServeurDonnees(u"srv-1"_s);
    const uint32_t s2 = ServeurDonnees(u"srv-2"_s);
    // Both passes share one base. Names and logins differ between them, because the users of the
    // first pass are still there during the second.
    for (const bool avecUtilisateurs : {false, true}) {
        SCOPED_TRACE(avecUtilisateurs ? "with users" : "without users");
        const uint32_t groupe = Groupe(avecUtilisateurs ? u"Avec"_s : u"Sans"_s, TypeGenreAutorisation::GA_Modif);
        const uint32_t autre =
            Groupe(avecUtilisateurs ? u"Autre avec"_s : u"Autre sans"_s, TypeGenreAutorisation::GA_Consult);
        const uint32_t deuxFois = Utilisateur(avecUtilisateurs ? u"a1"_s : u"b1"_s);
        const uint32_t unSeul = Utilisateur(avecUtilisateurs ? u"a2"_s : u"b2"_s);
        const uint32_t ailleurs = Utilisateur(avecUtilisateurs ? u"a3"_s : u"b3"_s);
        // This user is in the group through two assignments. Deleting the members by going through
        // the assignments would meet the user twice, while the user can be deleted once only.
        ASSERT_TRUE(AffecterUtilisateurGroupe(deuxFois, groupe, s1));
        ASSERT_TRUE(AffecterUtilisateurGroupe(deuxFois, groupe, s2));
        ASSERT_TRUE(AffecterUtilisateurGroupe(unSeul, groupe, s1));
        // The built-in guest joins the group on the second server in both passes. It can do so
        // again because the deletion in the first pass removed its assignment but not the user.
        ASSERT_TRUE(AffecterUtilisateurGroupe(Inv, groupe, s2));
        ASSERT_TRUE(AffecterUtilisateurGroupe(ailleurs, autre, s1));

        EXPECT_TRUE(SupprimerGroupe(groupe, avecUtilisateurs));
        EXPECT_FALSE(Existe(Base->XiGroupeUtilisateurs(), groupe));
        EXPECT_EQ(Existe(Base->XiUtilisateur(), deuxFois), !avecUtilisateurs);
        EXPECT_EQ(Existe(Base->XiUtilisateur(), unSeul), !avecUtilisateurs);
        EXPECT_TRUE(Existe(Base->XiUtilisateur(), Inv));
        EXPECT_TRUE(Existe(Base->XiUtilisateur(), Spr));
        EXPECT_TRUE(Existe(Base->XiUtilisateur(), ailleurs));
        EXPECT_TRUE(Existe(Base->XiGroupeUtilisateurs(), autre));
        // Belonging to another group on the same server protects both the user and the assignment.
        EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(ailleurs, s1), autre);
        TCardinalDynArray restantes;
        // No assignment may still name the deleted group, whether or not its members were kept.
        Base->XiAffectationUtilisateur()->ListeParGroupe(groupe, restantes);
        EXPECT_EQ(restantes.Length(), 0);
    }
}

TEST_F(EnveloppesBaseChargee, AGroupDeletionThatIsRefusedAnswersFalseAndKeepsTheMembers)
{
    const uint32_t s1 = ServeurDonnees(u"srv-1"_s);
    const uint32_t groupe = Groupe(u"Saisie"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t membre = Utilisateur(u"membre"_s);
    ASSERT_TRUE(AffecterUtilisateurGroupe(membre, groupe, s1));
    // The row without the write right must stay last, since nothing gives the super user's rights
    // back after it.
    const struct
    {
        const char* Nom;
        uint32_t Groupe;
        bool Ordinaire;
    } cas[] = {
        {"missing group", 999, false},
        {"built-in administrators group", Administrateurs, false},
        {"no write right", groupe, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.Ordinaire)
            AgirCommeUtilisateurOrdinaire();
        Ecoute.Journal.clear();
        // Asks for the members to be deleted too. If the wrapper removed them before learning that
        // the group cannot go, the member or the assignment would be missing below.
        EXPECT_FALSE(SupprimerGroupe(c.Groupe, true));
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        EXPECT_TRUE(Existe(Base->XiUtilisateur(), membre));
        EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(membre, s1), groupe);
    }
}

// The pair of user and server decides what is written: a first group creates an assignment,
// another group modifies it, and the same group writes nothing. The rows run in order, and Nombre
// counts what the earlier ones left. Moving from Saisie to Lecture on the first server keeps the
// count at 1, and joining the second server brings it to 2.
TEST_F(EnveloppesBaseChargee, AUserIsAssignedOnceAndMovedBetweenGroupsOnAServer)
{
    const uint32_t s1 = ServeurDonnees(u"srv-1"_s);
    const uint32_t s2 = ServeurDonnees(u"srv-2"_s);
    const uint32_t saisie = Groupe(u"Saisie"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t lecture = Groupe(u"Lecture"_s, TypeGenreAutorisation::GA_Consult);
    const uint32_t membre = Utilisateur(u"membre"_s);
    TXiAffectationUtilisateur* affectations = Base->XiAffectationUtilisateur();
    const struct
    {
        const char* Nom;
        uint32_t Groupe;
        uint32_t Serveur;
        bool Attendu;
        const char* Ecrit; // what the handlers hear: "C", "M" or nothing
        int32_t Nombre;    // assignments afterwards
    } cas[] = {
        {"first assignment", saisie, s1, true, "C", 1},
        {"the same again", saisie, s1, true, "", 1},
        {"another group on that server", lecture, s1, true, "M", 1},
        {"another server", saisie, s2, true, "C", 2},
        {"missing group (the service refuses)", 999, s2, false, "", 2},
        {"missing server (the service refuses)", saisie, 999, false, "", 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        // Assigning the same group again answers True, because the user is where the caller wants.
        // ModifierDroitsGroupe differs: it answers False when there is nothing to change.
        EXPECT_EQ(AffecterUtilisateurGroupe(membre, c.Groupe, c.Serveur), c.Attendu);
        EXPECT_EQ(affectations->NombreArticles(), c.Nombre);
        const QString ecrit = QString::fromLatin1(c.Ecrit);
        // Fatal, because front() below needs an entry in the list.
        ASSERT_EQ(Ecoute.Journal.size(), ecrit.isEmpty() ? 0 : 1);
        if (!ecrit.isEmpty()) {
            // "A" stands for the assignment table in the Journal, followed by C for a creation or
            // M for a modification.
            EXPECT_TRUE(Ecoute.Journal.front().startsWith(u"A "_s + ecrit));
            EXPECT_EQ(affectations->NumeroGroupe(membre, c.Serveur), c.Groupe);
        }
    }
    // The later rows, accepted or refused, concerned other servers and have not undone the move on
    // the first one.
    EXPECT_EQ(affectations->NumeroGroupe(membre, s1), lecture);
    AgirCommeUtilisateurOrdinaire();
    // Saisie is not the current group here, so the call would have something to write, and False
    // can only come from the missing right.
    EXPECT_FALSE(AffecterUtilisateurGroupe(membre, saisie, s1));
    EXPECT_EQ(affectations->NumeroGroupe(membre, s1), lecture);
}

// The profile's flags go to the first kind of client's rights and come back through the level's
// reading mask.
TEST_F(EnveloppesBaseChargee, AProfilesRightsAreWrittenAndReadThroughTheLevelsMask)
{
    const uint32_t modif = Groupe(u"Saisie"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t consult = Groupe(u"Lecture"_s, TypeGenreAutorisation::GA_Consult);
    // Right 5 (position 4) lies outside the lower levels' mask; right 54 (position 56) marks a
    // set that needs no completion; right 50 (position 8) every level shows.
    TypeDroitsProfil profil;
    // The profile has its own order, so a position is not a right's number: positions 4, 56 and 8
    // stand for rights 5, 54 and 50.
    profil.Droits[4] = true;
    profil.Droits[56] = true;
    profil.Droits[8] = true;
    for (const uint32_t groupe : {modif, consult}) {
        SCOPED_TRACE(groupe == modif ? "GA_Modif" : "GA_Consult");
        ASSERT_TRUE(EnregistrerDroitsProfil(groupe, profil));
        // The stored set is the same for both levels, right 5 included, although GA_Consult will
        // not show it. The mask applies on reading, so a write loses nothing.
        EXPECT_EQ(TableauVersDroits(LireGroupe(groupe).Droits[TypeGenreClientMetier::GCM_ZUB]),
                  TypeEnsembleDroits::De({5, 54, 50}));
        // The profile is written as a full set of 32 bytes, whatever the number of flags raised.
        EXPECT_EQ(LireGroupe(groupe).Droits[TypeGenreClientMetier::GCM_ZUB].size(), 32u);
        // Nothing to write a second time.
        Ecoute.Journal.clear();
        // Unchanged rights answer False, as with ModifierDroitsGroupe, and no handler is told.
        EXPECT_FALSE(EnregistrerDroitsProfil(groupe, profil));
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
    TypeDroitsProfil lu = LireDroitsProfil(modif);
    // At GA_Modif the three flags come back as written. At GA_Consult, below, position 4 is masked
    // while 56 and 8 remain, although the stored bytes are the same.
    EXPECT_EQ(lu, profil);
    lu = LireDroitsProfil(consult);
    EXPECT_FALSE(lu.Droits[4]);
    EXPECT_TRUE(lu.Droits[56]);
    EXPECT_TRUE(lu.Droits[8]);

    EXPECT_FALSE(EnregistrerDroitsProfil(Administrateurs, TypeDroitsProfil()));
    EXPECT_FALSE(EnregistrerDroitsProfil(999, profil));
    // With a base loaded, reading a missing group raises an exception, whereas writing to it
    // answers False.
    EXPECT_THROW(LireDroitsProfil(999), EExceptionArticleInexistant);

    // With no base, every right the upper levels show, completion included.
    Decharger();
    EXPECT_FALSE(EnregistrerDroitsProfil(modif, TypeDroitsProfil()));
    // The expected profile is computed from rights 1 to 255 and the reading mask of GA_Admin, then
    // converted to profile positions, so it does not repeat a list of flags.
    EXPECT_EQ(LireDroitsProfil(modif), EnsembleVersDroitsProfil(TypeEnsembleDroits::Intervalles({{1, 255}}) &
                                                                MasqueLectureDroits(TypeGenreAutorisation::GA_Admin)));
    // Without a base the group number is not looked up: 999, which raised an exception above, now
    // gets the same kind of answer as an existing group.
    EXPECT_TRUE(LireDroitsProfil(999).Droits[0]);
}

// Each getter answers the service registered in the base's own list, and names the interface
// it misses in a list that lacks it.
TEST_F(EnveloppesBaseChargee, TheGettersAnswerTheServicesOfTheBasesOwnList)
{
    TListeProxiesServicesInvocables* liste = Base->ListeProxies();
    // Comparing pointers shows that the getter hands out the registered object itself, not another
    // one offering the same interface.
    EXPECT_EQ(GetServiceUtilisateurDeBase(Base).get(), liste->GetService<IServiceUtilisateur>().get());
    EXPECT_EQ(GetServiceGroupeUtilisateursDeBase(Base).get(), liste->GetService<IServiceGroupeUtilisateurs>().get());
    EXPECT_EQ(GetServiceAffectationUtilisateurDeBase(Base).get(),
              liste->GetService<IServiceAffectationUtilisateur>().get());
    EXPECT_EQ(GetServiceServeurDonneesDeBase(Base).get(), liste->GetService<IServiceServeurDonnees>().get());
    EXPECT_EQ(GetServiceServeurSecondaireDeBase(Base).get(), liste->GetService<IServiceServeurSecondaire>().get());
    EXPECT_EQ(GetServiceEtatServeurSecondaireDeBase(Base).get(),
              liste->GetService<IServiceEtatServeurSecondaire>().get());
    // These getters take the list instead of the base, and both routes must lead to the same
    // object.
    EXPECT_EQ(GetServiceServeurDonnees(liste).get(), GetServiceServeurDonneesDeBase(Base).get());
    EXPECT_EQ(GetServiceServeurSecondaire(liste).get(), GetServiceServeurSecondaireDeBase(Base).get());
    EXPECT_EQ(GetServiceEtatServeurSecondaire(liste).get(), GetServiceEtatServeurSecondaireDeBase(Base).get());

    // A list with nothing registered, owned by this test, so the base's own list is left intact.
    TObjetPossede<TListeProxiesServicesInvocables> vide{Creer<TListeProxiesServicesInvocables>()};
    // The last call passes a null base, which must be reported like a missing service, with the
    // same message.
    const std::function<void()> manquants[] = {
        [&] { GetServiceServeurDonnees(vide.get()); },
        [&] { GetServiceServeurSecondaire(vide.get()); },
        [&] { GetServiceEtatServeurSecondaire(vide.get()); },
        [&] { GetServiceServeurDonneesDeBase(nullptr); },
    };
    // Matched to manquants by index, so the two arrays must keep the same order and length. The
    // first and last entries are equal because both calls ask for IServiceServeurDonnees.
    const QString attendus[] = {GUIDToString(IServiceServeurDonnees::IID), GUIDToString(IServiceServeurSecondaire::IID),
                                GUIDToString(IServiceEtatServeurSecondaire::IID),
                                GUIDToString(IServiceServeurDonnees::IID)};
    for (size_t i = 0; i < std::size(manquants); ++i) {
        SCOPED_TRACE(i);
        const QString message = MessageLeve(manquants[i]);
        EXPECT_TRUE(message.startsWith(u"Service non recensé"_s)) << message.toStdString();
        // The identifier in the message tells which interface was missing; the opening words alone
        // would be the same for all four calls.
        EXPECT_TRUE(message.contains(attendus[i])) << message.toStdString();
    }
}

} // namespace

} // namespace orv
