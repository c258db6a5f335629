// Identification, authentication and login on the real server, driven over loopback by the
// independent test peer: the peer runs on a thread of its own while this thread turns the
// server's socket loop, so every byte crosses both codecs.

#include "controller/KxServeur.h"
#include "controller/tests/ServeurPairEssai.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_JournalEvenements.h"
#include "network/BlackListageClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/VclCommTcp.h"
#include "platform/net/BoucleSockets.h"
#include "tests/peer/PairProtocole.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;
using namespace essai_serveur;
namespace p = pair;

namespace {

// One recorded call to EcrireEvenement: the priority as received, and the information and detail
// joined into a single text.
struct TEntreeJournal
{
    QString Priorite;
    QString Texte;
};

// Event journals reduced to what the tests need: EcrireEvenement appends to Entrees, while the
// rest of the interface does nothing or returns null or empty. The fixture registers it under
// IJournauxEvenements::IID, so code that looks that extension up writes here and a test can then
// ask what was reported.
class TJournauxEssai : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_CLASSE(TJournauxEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    std::vector<TEntreeJournal> Entrees;
    // Case-sensitive substring search over the recorded texts, whatever their priority or
    // position. It says that a report was made at least once, not how often nor when, so a test
    // that repeats a scenario has to clear Entrees first.
    bool Contient(const QString& ATexte) const
    {
        for (const TEntreeJournal& e : Entrees)
            if (e.Texte.contains(ATexte))
                return true;
        return false;
    }

    void CreerJournaux() override {}
    void EcrireEvenement(const QString&, const QString& APriorite, const QString& AInfos, const QString& ADetail,
                         int32_t) override
    {
        // The category and the trailing integer are dropped. Joining with " | " lets one search
        // reach either the information or the detail; a searched text that spans both would have
        // to contain the separator.
        Entrees.push_back({APriorite, AInfos + u" | "_s + ADetail});
    }
    void AjouterCategorie(const QString&, const QString&, const QString&, int32_t, bool, int32_t, int32_t) override {}
    void SetNiveauActivation(const QString&, int32_t) override {}
    void SetJournalActif(int32_t, bool) override {}
    Ref<IJournalEvenements> GetJournal(int32_t) override { return nullptr; }
    QString GetNomFichier(int32_t) override { return QString(); }
    TStream* GetFlux(int32_t) override { return nullptr; }
    void Afficher(int32_t) override {}
};

// A network clock that stands still until a test changes Instant, so delays of many minutes are
// crossed by an assignment instead of a wait.
class THorlogeEssai : public IHorlogeReseau
{
public:
    TDateTime Maintenant() override { return Instant; }
    // A TDateTime counts days, with the time of day as the fraction: 09:00 is 9/24 = 0.375, added
    // to the whole number of 2 March 2026.
    TDateTime Instant = TDateTime(double(EncodeDate(2026, 3, 2)) + double(EncodeTime(9, 0, 0, 0)));
};

constexpr uint8_t DemandeModif = p::StatutDemandeModif;
// The bytes of a login request for modification with no data server, sent by hand where no
// answer is awaited.
const p::Octets DemandeLogin = {0, 0, 0, 0, DemandeModif, 0, 0, 0};

class LoginServeur : public ::testing::Test
{
protected:
    // The order matters: the extensions are registered and the base is filled before the port
    // opens, so the first connection already finds its users, groups and assignments. A fatal
    // failure here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override
    {
        ApplicationGuiEssai();
        // Called here and again in TearDown, because this state belongs to no fixture object and
        // would otherwise pass from one test to the next.
        FinaliserNotificationsBaseUtilisateurs();
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionBaseUtilisateurs::IID, Ref<IGestionBaseUtilisateurs>(CreerRef<TGestionBaseEssai>(BaseXi.get())));
        TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                           Ref<IJournauxEvenements>(Journaux));
        TXiUtilisateur* u = BaseXi->XiUtilisateur();
        Spr = Utilisateur(u"SPR"_s, u"Superviseur"_s, u"Racine1"_s, TypeGenreUtilisateur::GU_SuperUtilisateur);
        Inv = Utilisateur(u"INV"_s, u"Invité"_s, QString(), TypeGenreUtilisateur::GU_Invite);
        // The supervisor and the guest are declared to the table by record number, and these
        // numbers exist only once CreerArticle has returned them, so both accounts have to be
        // created first.
        u->SetNumeroSuperUtilisateur(Spr);
        u->SetNumeroInvite(Inv);
        Alice = Utilisateur(u"alice"_s, u"Martin"_s, u"Mot2Passe"_s);
        Bob = Utilisateur(u"bob"_s, u"Durand"_s, u"b0b"_s);
        Carole = Utilisateur(u"carole"_s, u"Blanc"_s, u"c4role"_s);
        Dave = Utilisateur(u"dave"_s, u"Petit"_s, u"d4ve"_s);
        // A standard user with AdminPotentiel set. That flag is what sets it apart from alice when
        // a data server identifies: adm is accepted as the extended login, alice is not.
        Adm = Utilisateur(u"adm"_s, u"Admin"_s, u"Adm1n"_s, TypeGenreUtilisateur::GU_Standard, true);
        Vide = Utilisateur(u"vide"_s, u"Sans"_s, QString());

        TypeServeurDonnees s;
        InitialiserArticle(s);
        s.GUID = u"{S}"_s;
        s.NomSysteme = u"S"_s;
        const uint32_t serveur = BaseXi->XiServeurDonnees()->CreerArticle(s);
        // Two numbers designate the same data server: the record number, which the assignments
        // below use, and the ident, which a login request carries. Mixing them up would make the
        // group lookups miss.
        IdentS = BaseXi->XiServeurDonnees()->IdentParNumero(serveur);
        BaseXi->XiGroupeUtilisateurs()->SetNumeroGroupeAdministrateurs(
            Groupe(u"Administrateurs"_s, TypeGenreAutorisation::GA_Admin));
        // Bob, carole and dave each get one level of rights on server S. Alice gets none on
        // purpose: she logs in when no data server is named, and is answered ResultatGroupeInconnu
        // when S is.
        Affecter(serveur, Bob, Groupe(u"Consultation"_s, TypeGenreAutorisation::GA_Consult));
        Affecter(serveur, Carole, Groupe(u"Restreint"_s, TypeGenreAutorisation::GA_ModifRestreinte));
        Affecter(serveur, Dave, Groupe(u"Modification"_s, TypeGenreAutorisation::GA_Modif));

        BlackList->DeclarerEvenement(u"Identification"_s, true, true, 100, 0);
        BlackList->DeclarerEvenement(u"Authentification"_s, true, true, 100, 20);
        BlackList->DeclarerEvenement(u"EchangeDonnées"_s, true, true, 500, 0);
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1000000);
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 1000000);

        // Opened last, once the server has what it needs to answer. Port 0 means that no port was
        // obtained, and no peer could then connect.
        Port = ActiverTcpBoucleLocale(*Serveur);
        ASSERT_NE(Port, 0);
    }

    void TearDown() override
    {
        // The server goes first, while the extensions and the black list it works with still
        // exist. Removing the extensions before it would leave it to close its connections without
        // them.
        Serveur.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
        FinaliserNotificationsBaseUtilisateurs();
        DefinirHorlogeReseau(nullptr);
    }

    // Creates a user and returns its record number, not its ident. Numbers serve to modify a
    // record or to assign a group; IdentDe gives the ident that the protocol answers with.
    uint32_t Utilisateur(const QString& ALogin, const QString& ANom, const QString& AMotDePasse,
                         TypeGenreUtilisateur AGenre = TypeGenreUtilisateur::GU_Standard, bool AAdminPotentiel = false)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = essai_uti::Login(ALogin);
        u.Nom = ANom;
        u.GenreUtilisateur = AGenre;
        u.MotDePasse.SetEnClair(AMotDePasse);
        u.AdminPotentiel = AAdminPotentiel;
        return BaseXi->XiUtilisateur()->CreerArticle(u);
    }
    uint32_t Groupe(const QString& ANom, TypeGenreAutorisation ANiveau)
    {
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = ANom;
        g.Autorisations = ANiveau;
        return BaseXi->XiGroupeUtilisateurs()->CreerArticle(g);
    }
    void Affecter(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroUtilisateur = AUtilisateur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        BaseXi->XiAffectationUtilisateur()->CreerArticle(a);
    }
    uint32_t IdentDe(uint32_t ANumero) { return BaseXi->XiUtilisateur()->IdentParNumero(ANumero); }

    // The record of the newest connection.
    TypeClientIP DernierClient()
    {
        // The result is a copy of the record, fixed at the moment of the call: after another
        // exchange with the server it has to be fetched again. The newest connection is taken to
        // be the last ident of the table, so a test with several peers reads the one that
        // connected last.
        TXiClientConnecte* table = Serveur->CommunicationTcp()->TableClientConnecte();
        const auto idents = table->Idents();
        EXPECT_FALSE(idents.empty());
        // With an empty table the expectation above has already failed the test; a default record
        // is returned so that the caller's own checks run without dereferencing a missing one.
        return idents.empty() ? TypeClientIP() : *table->ParIdent(idents.back());
    }

    // Connection, description, identification and authentication of a client.
    bool Ouvrir(p::PairProtocole& APair, const std::string& ALogin, const std::string& AMotDePasse,
                uint8_t AGenre = p::GenreClient)
    {
        // A peer that is not a plain client presents its login in the server form, so a caller
        // that passes another AGenre changes both the described kind and the login data.
        const auto donnees = AGenre == p::GenreClient ? p::DonneesLogin::Client(ALogin, AMotDePasse)
                                                      : p::DonneesLogin::Serveur(ALogin, AMotDePasse);
        // The peer's calls block until the server answers, and the server answers only while this
        // thread turns its loop. Calling Ouvrir directly from here would wait for an answer that
        // nobody produces.
        return Pendant([&] { return APair.Ouvrir("127.0.0.1", Port, donnees, AGenre); });
    }
    // AServeur is an ident, with 0 for no data server. An empty result means that no answer came,
    // which is different from a refusal: a refusal is an answer with its own Statut and Resultat.
    std::optional<p::ReponseLogin> Login(p::PairProtocole& APair, uint32_t AServeur, uint8_t AStatut)
    {
        return Pendant([&] { return APair.Login(AServeur, AStatut); });
    }

    TObjetPossede<TBaseXiUTI> BaseXi{Creer<TBaseXiUTI>(0)};
    Ref<TJournauxEssai> Journaux{CreerRef<TJournauxEssai>()};
    TObjetPossede<TClassBlackListageClientServeur> BlackList{Creer<TClassBlackListageClientServeur>()};
    // Declared after BlackList, whose bare pointer it receives: members are destroyed in reverse
    // order, so the black list outlives the server even where TearDown has not freed it.
    TObjetPossede<TKxServeur> Serveur{Creer<TKxServeur>(BlackList.get(), nullptr)};
    uint16_t Port = 0;
    uint32_t Spr = 0, Inv = 0, Alice = 0, Bob = 0, Carole = 0, Dave = 0, Adm = 0, Vide = 0;
    uint32_t IdentS = 0;
};

// The complete path of one client, with the server's own record checked after each step, so that a
// right answer on the wire with a wrong state behind it is caught too.
TEST_F(LoginServeur, AClientIdentifiesAuthenticatesAndLogsIn)
{
    p::PairProtocole pair;
    ASSERT_TRUE(Pendant([&] {
        pair.Connecter("127.0.0.1", Port);
        return pair.DecrireHote(p::GenreClient).has_value();
    }));
    // Typed in capitals while the base holds "alice": the login is matched without regard to case,
    // and the identity kept in the record is the one from the base, not the one typed.
    const auto identification = Pendant([&] { return pair.Identifier("ALICE"); });
    ASSERT_TRUE(identification.has_value());
    EXPECT_EQ(identification->Resultat, p::ResultatLoginOk);
    EXPECT_EQ(identification->IdUtilisateur, IdentDe(Alice));
    EXPECT_EQ(DernierClient().StrIdentiteClient, u"Martin (alice)"_s);

    const auto authentification =
        Pendant([&] { return pair.Authentifier(p::DonneesLogin::Client("alice", "Mot2Passe")); });
    ASSERT_TRUE(authentification.has_value());
    EXPECT_EQ(authentification->Resultat, p::ResultatLoginOk);
    EXPECT_TRUE(authentification->PreuveServeur);
    EXPECT_EQ(authentification->CleSession.size(), 60u);
    // The key obtained in clear is not the one the session goes on with; finding them equal would
    // mean that the exchange had not changed the key.
    EXPECT_NE(authentification->CleEnClair, authentification->CleSession);
    EXPECT_EQ(DernierClient().InfosFluxDonnees.Format[SensReception].Genre, TypeGenreFormatDonnees::GFD_Cryptees);

    const auto login = Login(pair, 0, DemandeModif);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->Statut, p::StatutAutoriseModif);
    EXPECT_EQ(login->Resultat, p::ResultatLoginOk);
    EXPECT_EQ(DernierClient().Statut, TypeStatutConnection::AutoriseModif);

    // Cancelled: not logged in, flows zipped again, the login data forgotten.
    Pendant([&] {
        // The cancellation brings back no answer to wait for. The Synchroniser that follows makes
        // a round trip behind it, so the server has handled the cancellation by the time its
        // record is read.
        pair.AnnulerLogin();
        return pair.Synchroniser().has_value();
    });
    const TypeClientIP annule = DernierClient();
    EXPECT_EQ(annule.Statut, TypeStatutConnection::NonAutorise);
    EXPECT_EQ(annule.InfosFluxDonnees.Format[SensEmission].Genre, TypeGenreFormatDonnees::GFD_Zippees);
    EXPECT_TRUE(annule.Login.FValeurChiffree.isEmpty());
}

// Each row logs in on a connection of its own, and the answer is compared both with the table and
// with the state the server keeps. The rows vary three things: the user's group, whether server S
// is named, and the state asked for.
TEST_F(LoginServeur, LoginRequestsAsTheTableOfStatesSays)
{
    struct Cas
    {
        const char* Nom;
        std::string Login, MotDePasse;
        // True asks for server S by its ident, false sends 0. This is what separates alice's two
        // modification requests: granted with 0, refused on S, where she has no group.
        bool ServeurS;
        uint8_t Demande;
        uint8_t Statut, Resultat;
    };
    const Cas cas[] = {
        {"a granted state asked for", "alice", "Mot2Passe", false, p::StatutAutoriseConsult, p::StatutNonAutorise,
         p::ResultatUtilisateurDejaLogue},
        {"no data server", "alice", "Mot2Passe", false, DemandeModif, p::StatutAutoriseModif, p::ResultatLoginOk},
        {"restricted asked, no data server", "alice", "Mot2Passe", false, p::StatutDemandeModifRestreinte,
         p::StatutAutoriseModif, p::ResultatLoginOk},
        {"consultation group, automatic", "bob", "b0b", true, p::StatutDemandeAutomatique, p::StatutAutoriseConsult,
         p::ResultatLoginOk},
        {"consultation group, modification", "bob", "b0b", true, DemandeModif, p::StatutNonAutorise,
         p::ResultatMotDePasseIncorrect},
        {"restricted group without its hook", "carole", "c4role", true, DemandeModif, p::StatutNonAutorise,
         p::ResultatConnexionRefusee},
        {"modification group", "dave", "d4ve", true, DemandeModif, p::StatutAutoriseModif, p::ResultatLoginOk},
        {"administration asked", "dave", "d4ve", true, p::StatutDemandeAdmin, p::StatutDemandeAdmin,
         p::ResultatLoginOk},
        {"no group on the server", "alice", "Mot2Passe", true, DemandeModif, p::StatutNonAutorise,
         p::ResultatGroupeInconnu},
        {"the supervisor", "SPR", "Racine1", true, DemandeModif, p::StatutAutoriseModif, p::ResultatLoginOk},
        {"a state the protocol does not have", "alice", "Mot2Passe", false, 200, p::StatutNonAutorise,
         p::ResultatConnexionRefusee},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        p::PairProtocole pair;
        // The connection is opened anew for each row, since the state a login leaves belongs to
        // the connection: after a granted row, the next request would meet a user already logged
        // in.
        ASSERT_TRUE(Ouvrir(pair, c.Login, c.MotDePasse));
        const auto login = Login(pair, c.ServeurS ? IdentS : 0, c.Demande);
        ASSERT_TRUE(login.has_value());
        EXPECT_EQ(login->Statut, c.Statut);
        EXPECT_EQ(login->Resultat, c.Resultat);
        const TypeClientIP client = DernierClient();
        // The byte sent to the peer and the state in the record must be the same value. An
        // administration request shows why both are read: it is answered ResultatLoginOk while its
        // state is still the request, not a granted state.
        EXPECT_EQ(uint8_t(client.Statut), c.Statut);
        // Only a granted login keeps its login in the record.
        EXPECT_EQ(client.Login.FValeurChiffree.isEmpty(), c.Statut >= p::StatutDemandeModif);
    }
}

// Covers who may identify, by the kind the peer describes itself as and by the contents of its
// block. A refusal must leave the connection short of EA_Identifie and count exactly one failure;
// a success must count none.
TEST_F(LoginServeur, IdentificationsAsTheTableOfKindsAndBlocksSays)
{
    struct Cas
    {
        const char* Nom;
        uint8_t Genre;
        // For servers and relays the first login is the guest's and the extended one names the
        // actual user: "INV" with "adm" passes, while "adm" alone, in the manner of a client, does
        // not.
        std::string Login, LoginEtendu;
        uint8_t ModeDeLogin;
        bool MasqueRepete;
        uint8_t Resultat;
    };
    const Cas cas[] = {
        {"a client", p::GenreClient, "alice", "", 0, false, p::ResultatLoginOk},
        {"an unknown login", p::GenreClient, "zoe", "", 0, false, p::ResultatLoginInconnu},
        {"the guest is never searched", p::GenreClient, "INV", "", 0, false, p::ResultatLoginInconnu},
        {"a client's mode without its hook", p::GenreClient, "alice", "", 1, false, p::ResultatLoginInconnu},
        {"a mask whose positions meet", p::GenreClient, "alice", "", 0, true, p::ResultatConnexionRefusee},
        {"a web service", p::GenreServiceWeb, "alice", "", 0, false, p::ResultatLoginOk},
        {"a data server with a possible administrator", p::GenreServeurDonnees, "INV", "adm", 0, false,
         p::ResultatLoginOk},
        {"a data server with another user", p::GenreServeurDonnees, "INV", "alice", 0, false, p::ResultatLoginInconnu},
        {"a data server with a client's key", p::GenreServeurDonnees, "adm", "", 0, false, p::ResultatLoginInconnu},
        {"a relay with a mode", p::GenreRelais, "INV", "adm", 2, false, p::ResultatLoginInconnu},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        p::PairProtocole pair;
        std::optional<p::Challenge16> masque;
        if (c.MasqueRepete) {
            // Starting from a mask whose positions differ, byte 7 is made to share the position of
            // byte 3. Adding 32 leaves the low five bits alone: 5 becomes 37, and 37 mod 32 is 5
            // again. The cast keeps this true on overflow: 250 + 32 wraps to 26, and 250 mod 32 is
            // 26.
            masque = p::MasqueDistinct();
            (*masque)[7] = uint8_t((*masque)[3] + 32); // same position, other high bits
        }
        const auto reponse = Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            // The kind has to be described before the identification, because it decides which
            // rule the same login is judged by.
            pair.DecrireHote(c.Genre);
            return pair.Identifier(c.Login, c.LoginEtendu, c.ModeDeLogin, masque);
        });
        ASSERT_TRUE(reponse.has_value());
        EXPECT_EQ(reponse->Resultat, c.Resultat);
        const TypeClientIP client = DernierClient();
        EXPECT_EQ(client.EtapeAuthentification == TypeEtapeAuthentification::EA_Identifie,
                  c.Resultat == p::ResultatLoginOk);
        // The connection is new, so its counter starts at zero and a single refusal must bring it
        // to exactly 1, whatever the reason for the refusal.
        EXPECT_EQ(client.NbEchecsConnexionConsecutifs, c.Resultat == p::ResultatLoginOk ? 0u : 1u);
    }
}

TEST_F(LoginServeur, AServerIdentifiesWithTheGuestsKeyAndMayOnlyAskAsAGuest)
{
    p::PairProtocole pair;
    ASSERT_TRUE(Ouvrir(pair, "adm", "Adm1n", p::GenreServeurDonnees));
    // Lowered only after the handshake has passed, so that the one refused login crosses the limit
    // and its reason gets journaled, where the check below looks for it.
    BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1);
    const auto refuse = Login(pair, 0, DemandeModif);
    ASSERT_TRUE(refuse.has_value());
    EXPECT_EQ(refuse->Statut, p::StatutNonAutorise);
    EXPECT_EQ(refuse->Resultat, p::ResultatMotDePasseIncorrect);
    EXPECT_TRUE(Journaux->Contient(u"Login en tant qu'invité"_s));

    // The refusal above has put the address over its limit. Without this erasure and the higher
    // limit, the second peer, coming from the same address, could be turned away before it asks
    // anything.
    BlackList->EffacerBlacklist();
    BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1000000);
    p::PairProtocole invite;
    ASSERT_TRUE(Ouvrir(invite, "adm", "Adm1n", p::GenreServeurDonnees));
    // Same account and same kind of peer as the refused request; only the state asked for differs.
    // Asked as a guest, it is granted modification.
    const auto accepte = Login(invite, 0, p::StatutDemandeInvite);
    ASSERT_TRUE(accepte.has_value());
    EXPECT_EQ(accepte->Statut, p::StatutAutoriseModif);
    EXPECT_EQ(accepte->Resultat, p::ResultatLoginOk);
}

// Two failures with opposite outcomes: a wrong password gets an explicit refusal and leaves the
// connection usable, while data of the wrong size gets no answer and shows only in the journal.
TEST_F(LoginServeur, AuthenticationFailuresAnswerOrStaySilentAsTheyShould)
{
    // A wrong password: refused, the flows stay zipped, a failure counted.
    {
        p::PairProtocole pair;
        const auto r = Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            pair.Identifier("alice");
            return pair.Authentifier(p::DonneesLogin::Client("alice", "faux"));
        });
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->Resultat, p::ResultatMotDePasseIncorrect);
        EXPECT_FALSE(r->PreuveServeur);
        const TypeClientIP client = DernierClient();
        // The encrypted format is switched on by a successful authentication. Had the server
        // switched here, the peer, which has no session key, could not have exchanged the login
        // request that follows.
        EXPECT_EQ(client.InfosFluxDonnees.Format[SensReception].Genre, TypeGenreFormatDonnees::GFD_Zippees);
        EXPECT_EQ(client.NbEchecsConnexionConsecutifs, 1u);
        // Nor can it log in: the request is refused.
        const auto login = Login(pair, 0, DemandeModif);
        ASSERT_TRUE(login.has_value());
        EXPECT_EQ(login->Statut, p::StatutNonAutorise);
        EXPECT_EQ(login->Resultat, p::ResultatMotDePasseIncorrect);
        EXPECT_EQ(DernierClient().Statut, TypeStatutConnection::NonAutorise);
    }
    // A well-formed block of 47 clear bytes: no answer, only the black list hears of it.
    {
        BlackList->EffacerBlacklist();
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1);
        p::PairProtocole pair;
        const auto codes = Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            pair.Identifier("alice");
            // One byte short of the 48 that the test of connections leaving mid-handshake sends,
            // and encrypted like them, so that the size of the clear data is what is refused.
            const p::Octets court(47, 7);
            pair.EnvoyerOrdre(p::OrdreDemanderAuthentification, p::ChiffreBloc("n'importe").Chiffrer(court));
            // The black list at its limit may have closed the connection already.
            try {
                return pair.Synchroniser();
            } catch (const std::runtime_error&) {
                // An empty optional stands for a connection closed under the peer; an empty vector
                // stands for one that stayed open and received nothing. Both are acceptable, and
                // an answer to the malformed order is not, hence the check below only when there
                // is a vector.
                return std::optional<std::vector<uint32_t>>();
            }
        });
        if (codes.has_value()) {
            EXPECT_TRUE(codes->empty());
        }
        EXPECT_TRUE(Journaux->Contient(u"Taille erronée des paramètres d'authentification"_s));
        BlackList->EffacerBlacklist();
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1000000);
    }
}

TEST_F(LoginServeur, HandshakeOrdersOutOfTurnAreAnsweredWithTheirRefusalAndNeverBanTheAddress)
{
    // The limit of a security level: one report of a malformed exchange would ban the address.
    BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 300);
    BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 300);
    p::PairProtocole pair;
    // The answers are gathered on the peer's side and checked once the exchange is over.
    // GoogleTest's ASSERT macros return without a value, so they cannot stand in a lambda that
    // returns one.
    struct TypeReponses
    {
        std::optional<p::ReponseLogin> LoginAvantIdentification;
        std::optional<p::Message> AuthentificationAvantIdentification;
        std::optional<p::ReponseLogin> LoginAvantAuthentification;
        std::optional<p::ReponseIdentification> Identification;
    };
    const TypeReponses r = Pendant([&] {
        TypeReponses reponses;
        pair.Connecter("127.0.0.1", Port);
        pair.DecrireHote(p::GenreClient);
        reponses.LoginAvantIdentification = pair.Login(0, DemandeModif);
        const p::Challenge16 zero{};
        pair.EnvoyerOrdre(p::OrdreDemanderAuthentification, p::PairProtocole::DonneesAuthentification(
                                                                zero, zero, zero, p::TexteCleQuatre("", "", "", "")));
        reponses.AuthentificationAvantIdentification = pair.Attendre(p::OrdreRepondreAuthentification, 5000);
        pair.Identifier("alice");
        reponses.LoginAvantAuthentification = pair.Login(0, DemandeModif);
        // Logged in elsewhere or not, an identification is taken at any time.
        reponses.Identification = pair.Identifier("alice");
        return reponses;
    });
    ASSERT_TRUE(r.LoginAvantIdentification.has_value());
    EXPECT_EQ(r.LoginAvantIdentification->Statut, p::StatutNonAutorise);
    EXPECT_EQ(r.LoginAvantIdentification->Resultat, p::ResultatLoginInconnu);
    ASSERT_TRUE(r.AuthentificationAvantIdentification.has_value());
    // Checked before the first byte is read as the result code: an answer without data would
    // otherwise be indexed out of range.
    ASSERT_FALSE(r.AuthentificationAvantIdentification->Donnees.empty());
    EXPECT_EQ(r.AuthentificationAvantIdentification->Donnees[0], p::ResultatMotDePasseIncorrect);
    ASSERT_TRUE(r.LoginAvantAuthentification.has_value());
    EXPECT_EQ(r.LoginAvantAuthentification->Statut, p::StatutNonAutorise);
    EXPECT_EQ(r.LoginAvantAuthentification->Resultat, p::ResultatMotDePasseIncorrect);
    ASSERT_TRUE(r.Identification.has_value());
    EXPECT_EQ(r.Identification->Resultat, p::ResultatLoginOk);

    const TypeClientIP client = DernierClient();
    EXPECT_EQ(client.Statut, TypeStatutConnection::NonAutorise);
    EXPECT_NE(client.EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
    // No guess at a password among them: nothing counted, the address still welcome.
    EXPECT_EQ(client.NbEchecsConnexionConsecutifs, 0u);
    TDateTime delai;
    EXPECT_TRUE(BlackList->AutoriserEvenement(u"127.0.0.1"_s, QString(), delai));
    const auto* adresse = BlackList->Enregistrement(u"127.0.0.1"_s);
    // An address that was never reported may have no record at all, which is as good as a record
    // with no points.
    EXPECT_TRUE(adresse == nullptr || adresse->PointBlackList == 0);
}

// Two separate counts are at work. One belongs to the connection and is fed by unknown logins; the
// other belongs to a login seen from an address and is fed by wrong passwords. The test fills each
// in turn and checks that it shuts out nothing beyond its own scope.
TEST_F(LoginServeur, TenWrongPasswordsShutThatLoginOutOfThatAddressOnlyForAWhile)
{
    THorlogeEssai horloge;
    // With the clock held at 09:00 the failures below carry the same time, however slowly the test
    // runs, until Instant is moved.
    DefinirHorlogeReseau(&horloge);
    // Ten unknown logins on one connection: that connection finds nobody any more.
    {
        p::PairProtocole pair;
        const auto resultats = Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            std::vector<uint8_t> r;
            for (int i = 0; i < 10; ++i)
                r.push_back(pair.Identifier("zoe").value_or(p::ReponseIdentification{}).Resultat);
            r.push_back(pair.Identifier("alice").value_or(p::ReponseIdentification{}).Resultat);
            return r;
        });
        // Eleven refusals: ten for zoe, then alice, who exists but comes on a connection that has
        // used up its attempts.
        EXPECT_EQ(resultats, std::vector<uint8_t>(11, p::ResultatLoginInconnu));
        // Still 10 and not 11: the refusal of alice follows from the count and does not add to it.
        EXPECT_EQ(DernierClient().NbEchecsConnexionConsecutifs, 10u);
    }
    // They were no guesses at anyone's password: a new connection from the same address logs in.
    {
        p::PairProtocole pair;
        ASSERT_TRUE(Ouvrir(pair, "alice", "Mot2Passe"));
    }
    // Ten wrong passwords for alice from this address...
    const auto dixEchecs = [&](const std::string& ALogin) {
        p::PairProtocole pair;
        return Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            int refus = 0;
            for (int i = 0; i < 10; ++i) {
                pair.Identifier(ALogin);
                const auto a = pair.Authentifier(p::DonneesLogin::Client(ALogin, "faux"));
                // The comparison adds 1 or 0, and a missing answer adds 0. A total of 10 therefore
                // proves that each attempt was answered with a wrong password, the tenth included:
                // the shutting out starts after it, not during the series.
                refus += a.has_value() && a->Resultat == p::ResultatMotDePasseIncorrect;
            }
            return refus;
        });
    };
    EXPECT_EQ(dixEchecs("alice"), 10);
    // Uses a new connection each time, whose own count is zero, so a refusal can only come from
    // what is remembered about the login and the address.
    const auto identifier = [&](const std::string& ALogin) {
        p::PairProtocole pair;
        return Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            return pair.Identifier(ALogin).value_or(p::ReponseIdentification{}).Resultat;
        });
    };
    // ...shut alice out of it, on a new connection too, and no one else.
    EXPECT_EQ(identifier("alice"), p::ResultatLoginInconnu);
    {
        p::PairProtocole pair;
        ASSERT_TRUE(Ouvrir(pair, "SPR", "Racine1"));
    }
    // A privileged address collects nothing.
    BlackList->AutorisationIP(u"127.0.0.1"_s,
                              TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    // The same ten failures that shut alice out, this time from an address declared privileged:
    // bob is still refused for his wrong passwords, yet can identify afterwards.
    EXPECT_EQ(dixEchecs("bob"), 10);
    EXPECT_EQ(identifier("bob"), p::ResultatLoginOk);
    // The privilege has to go before alice is tried again; otherwise her login would succeed
    // because of the address and prove nothing about the delay.
    BlackList->EffacerIP();
    // After a quiet quarter of an hour alice may try again.
    horloge.Instant = TDateTime(double(horloge.Instant) + double(EncodeTime(0, 16, 0, 0)));
    {
        // The clock now reads 09:16, sixteen minutes after failures recorded at 09:00, which is
        // just past the quarter of an hour. The right password is needed all the same.
        p::PairProtocole pair;
        ASSERT_TRUE(Ouvrir(pair, "alice", "Mot2Passe"));
    }
}

TEST_F(LoginServeur, AnAccountWithoutPasswordLogsInOnlyFromThisMachine)
{
    {
        p::PairProtocole pair;
        ASSERT_TRUE(Ouvrir(pair, "vide", ""));
    }
    Serveur->FEstAdresseLocale = [](const sockaddr_in&) { return false; };
    p::PairProtocole pair;
    const auto r = Pendant([&] {
        pair.Connecter("127.0.0.1", Port);
        pair.DecrireHote(p::GenreClient);
        pair.Identifier("vide");
        return pair.Authentifier(p::DonneesLogin::Client("vide", ""));
    });
    ASSERT_TRUE(r.has_value());
    // Refused as a connection, not as a wrong password: the empty password is the right one, and
    // it is the place it comes from that is not accepted.
    EXPECT_EQ(r->Resultat, p::ResultatConnexionRefusee);
    EXPECT_NE(DernierClient().EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
    EXPECT_TRUE(Journaux->Contient(u"Sans (vide)"_s));
}

TEST_F(LoginServeur, FailureReasonsReachTheBlackListAsWritten)
{
    // Every failure crosses the limit at once, so that the black list journals its reason.
    BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1);
    struct Cas
    {
        // The event name as SetUp declared it to the black list, looked for in what the journals
        // received.
        const char* Raison;
        std::function<void(p::PairProtocole&)> Etapes;
    };
    const Cas cas[] = {
        {"Identification", [](p::PairProtocole& P) { P.Identifier("zoe"); }},
        {"Authentification",
         [](p::PairProtocole& P) {
             P.Identifier("alice");
             P.Authentifier(p::DonneesLogin::Client("alice", "faux"));
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Raison);
        // The limit of 1 means that the first case leaves the address banned, so the ban is lifted
        // before each peer connects.
        BlackList->EffacerBlacklist();
        // Emptied so that a reason journaled for the previous case cannot satisfy the check of
        // this one.
        Journaux->Entrees.clear();
        p::PairProtocole pair;
        Pendant([&] {
            pair.Connecter("127.0.0.1", Port);
            pair.DecrireHote(p::GenreClient);
            c.Etapes(pair);
            return true;
        });
        EXPECT_TRUE(Journaux->Contient(QString::fromUtf8(c.Raison)));
    }
}

} // namespace
} // namespace orv

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_serveur;
namespace p = pair;

namespace {

// An identification's data as the peer sends them, for a frame sent without waiting for its
// answer.
p::Octets DonneesIdentification(const std::string& ALogin)
{
    // The login is not among the data sent: it only makes the key under which the mask is
    // encrypted. The server therefore cannot look the user up directly and has to search its base
    // for one whose key fits, which is the scan the tests below defer.
    const p::Challenge16 masque = p::MasqueDistinct();
    p::Octets donnees{0};
    const p::Octets bloc = p::ChiffreBloc(p::TexteCleLogins(ALogin, "")).Chiffrer(masque.data(), masque.size());
    donnees.insert(donnees.end(), bloc.begin(), bloc.end());
    return donnees;
}

// Turns the loop one pass at a time until APret holds: the pass that reads an identification
// hands its scan off, and its answer needs a later pass, so a test may act in between.
template <class F>
bool PasserJusqua(F APret, std::chrono::seconds ABorne = std::chrono::seconds(5))
{
    // The bound is measured on the steady clock, so a change of the system time neither shortens
    // nor extends the wait.
    const auto limite = std::chrono::steady_clock::now() + ABorne;
    while (!APret() && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    // Evaluated once more instead of reporting a timeout, so that a condition met during the last
    // pass still counts. APret may run many times and should therefore have no side effects.
    return APret();
}

// The same server, set so that identifications are searched for off the loop thread. This takes
// two conditions: a base large enough for the threshold, here lowered to 0, and another connection
// that may want the loop meanwhile, which Temoin provides.
class IdentificationDifferee : public LoginServeur
{
protected:
    void SetUp() override
    {
        LoginServeur::SetUp();
        // Every scan leaves the loop thread, however small the base, with another connection
        // there to be served meanwhile.
        Serveur->SetUtilisateursMinIdentificationDifferee(0);
        ASSERT_TRUE(Pendant([&] {
            Temoin.Connecter("127.0.0.1", Port);
            return Temoin.DecrireHote(p::GenreClient).has_value();
        }));
    }

    // Connected and described but never identified, so the server counts it as being in its
    // handshake. Tests close it when they need the opposite situation, a connection that is alone.
    p::PairProtocole Temoin;

    // A described client that has sent its identification, whose scan is under way.
    int32_t IdentificationEnCours(p::PairProtocole& APair, const std::string& ALogin)
    {
        EXPECT_TRUE(Pendant([&] {
            APair.Connecter("127.0.0.1", Port);
            return APair.DecrireHote(p::GenreClient).has_value();
        }));
        // Read once the host description has been answered, when the record is known to exist, and
        // before any other peer connects and becomes the newest.
        const int32_t ident = DernierClient().IdentConnexion;
        APair.EnvoyerOrdre(p::OrdreDemanderIdentification, DonneesIdentification(ALogin));
        // Stops as soon as the server holds one answer back. The caller gets control between the
        // start of the scan and its answer, and can change the base or close the connection in
        // that interval. The comparison with 1 assumes that no other answer is pending.
        EXPECT_TRUE(PasserJusqua([&] { return Serveur->CommunicationTcp()->NombreReponsesDifferees() == 1; }));
        return ident;
    }
};

} // namespace

TEST_F(IdentificationDifferee, TheAnswerGoesBeforeWhatTheFramesSentAfterItBring)
{
    p::PairProtocole pair;
    const auto codes = Pendant([&] {
        pair.Connecter("127.0.0.1", Port);
        pair.DecrireHote(p::GenreClient);
        pair.EnvoyerOrdre(p::OrdreDemanderIdentification, DonneesIdentification("alice"));
        // Right behind it, in the same read: answered at once, it would overtake the scan.
        return pair.Synchroniser();
    });
    ASSERT_TRUE(codes.has_value());
    // Synchroniser returns the orders received before its own answer. Exactly one identification
    // answer among them means that it was neither overtaken by the synchronisation nor sent twice.
    EXPECT_EQ(std::count(codes->begin(), codes->end(), p::OrdreRepondreIdentification), 1);
    EXPECT_EQ(Serveur->IdentificationsDifferees(), 1u);
    EXPECT_EQ(DernierClient().EtapeAuthentification, TypeEtapeAuthentification::EA_Identifie);
    EXPECT_EQ(DernierClient().StrIdentiteClient, u"Martin (alice)"_s);

    // The whole handshake over deferred identifications, a wrong login among them.
    p::PairProtocole bob, zoe;
    ASSERT_TRUE(Ouvrir(bob, "bob", "b0b"));
    EXPECT_FALSE(Ouvrir(zoe, "zoe", "z"));
    // Alice, bob and zoe make three: a search that finds nobody is deferred and counted like the
    // others.
    EXPECT_EQ(Serveur->IdentificationsDifferees(), 3u);
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
}

TEST_F(IdentificationDifferee, AConnectionAloneIsAnsweredInItsOrdersHandler)
{
    Temoin.Fermer();
    // The server learns of the closing only when its loop runs. Opening the next peer before the
    // table is empty would let Temoin still count as a connection to be served.
    ASSERT_TRUE(PasserJusqua([&] { return Serveur->CommunicationTcp()->TableClientConnecte()->Count() == 0; }));
    p::PairProtocole pair;
    ASSERT_TRUE(Ouvrir(pair, "alice", "Mot2Passe"));
    EXPECT_EQ(Serveur->IdentificationsDifferees(), 0u);
}

// Only the connections still in their handshake may want the loop thread while a scan runs:
// a logged-in one waits for nothing, and a connection that goes or logs in stops counting.
TEST_F(IdentificationDifferee, OnlyConnectionsMidHandshakeSendTheScanOffTheLoopThread)
{
    // This one is Temoin, described and silent since SetUp.
    EXPECT_EQ(Serveur->ConnexionsEnPoignee(), 1u);
    Temoin.Fermer();
    ASSERT_TRUE(PasserJusqua([&] { return Serveur->ConnexionsEnPoignee() == 0; }));
    p::PairProtocole bob;
    ASSERT_TRUE(Ouvrir(bob, "bob", "b0b"));
    // Bob is authenticated but has not asked to log in, so he still counts as mid-handshake. The
    // count falls to zero only when his login is granted, a few lines below.
    EXPECT_EQ(Serveur->ConnexionsEnPoignee(), 1u);
    const auto accorde = Login(bob, 0, DemandeModif);
    ASSERT_TRUE(accorde.has_value());
    ASSERT_EQ(accorde->Resultat, p::ResultatLoginOk);
    EXPECT_EQ(Serveur->ConnexionsEnPoignee(), 0u);

    p::PairProtocole alice;
    ASSERT_TRUE(Ouvrir(alice, "alice", "Mot2Passe"));
    // Neither bob nor alice was deferred: bob was alone, and by the time alice came he was logged
    // in and no longer counted.
    EXPECT_EQ(Serveur->IdentificationsDifferees(), 0u);

    // One connection described and silent is one waiting: the next scan leaves (for a user the
    // recent slots do not hold).
    p::PairProtocole attente;
    ASSERT_TRUE(Pendant([&] {
        attente.Connecter("127.0.0.1", Port);
        return attente.DecrireHote(p::GenreClient).has_value();
    }));
    // Carole has not identified in this test, so the recent slots cannot answer for her and the
    // search really runs. With alice or bob the counter would have stayed at 0 whether or not the
    // rule held.
    p::PairProtocole carole;
    ASSERT_TRUE(Ouvrir(carole, "carole", "c4role"));
    EXPECT_EQ(Serveur->IdentificationsDifferees(), 1u);
}

// Whoever logged in lately is found among the recent slots where the order comes: nothing is
// handed off for them, and they are the same users the scan found.
TEST_F(IdentificationDifferee, AUserSeenLatelyIsAnsweredInItsOrdersHandlerAsTheScanFoundIt)
{
    struct Cas
    {
        const char* Login;
        const char* MotDePasse;
        bool Ouvert;
        // A running total, not a count for the row. Alice brings it to 1 and her return leaves it
        // there; dave makes 2, and DAVE still 2 since case does not matter; zoe adds one each
        // time, 3 then 4; bob makes 5, and alice, still remembered, leaves it at 5.
        uint64_t DiffereesApres;
    };
    // The first of each is scanned off the loop; the second is found among the recent slots,
    // except the login nobody has, which the recent slots never hold.
    const Cas cas[] = {
        {"alice", "Mot2Passe", true, 1}, {"alice", "Mot2Passe", true, 1}, {"dave", "d4ve", true, 2},
        {"DAVE", "d4ve", true, 2},       {"zoe", "z", false, 3},          {"zoe", "z", false, 4},
        {"bob", "b0b", true, 5},         {"alice", "Mot2Passe", true, 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Login);
        p::PairProtocole pair;
        EXPECT_EQ(Ouvrir(pair, c.Login, c.MotDePasse), c.Ouvert);
        EXPECT_EQ(Serveur->IdentificationsDifferees(), c.DiffereesApres);
        if (c.Ouvert) {
            const QString attendu = std::string(c.Login) == "alice" ? u"Martin (alice)"_s
                                    : std::string(c.Login) == "bob" ? u"Durand (bob)"_s
                                                                     : u"Petit (dave)"_s;
            // The identity must be the same whether it came from the search or from the recent
            // slots, so a slot that answered with the wrong user would show here.
            EXPECT_EQ(DernierClient().StrIdentiteClient, attendu);
        }
    }
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
}

TEST_F(IdentificationDifferee, AConnectionClosedOrToldToGoDuringItsScanHasItsAnswerDropped)
{
    for (const TypeModeDeconnexionApplicatif mode :
         {TypeModeDeconnexionApplicatif::MDA_Aucun, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur}) {
        SCOPED_TRACE(int(mode));
        // A user the recent slots do not hold, each time: the scan that ran for nobody still
        // noted the one it found.
        p::PairProtocole pair;
        const int32_t ident =
            IdentificationEnCours(pair, mode == TypeModeDeconnexionApplicatif::MDA_Aucun ? "alice" : "carole");
        TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
        // Called while the answer is still pending, as IdentificationEnCours guarantees. Later,
        // the answer would already have left and there would be nothing to drop.
        tcp->DeconnecterClient(ident, mode, TDateTime());
        // The search is not interrupted by the disconnection: it runs to its end, and its result
        // is discarded then. The checks below would prove little if made before that.
        ASSERT_TRUE(PasserJusqua([&] { return Serveur->IdentificationsEnCours() == 0; }));
        EXPECT_EQ(tcp->NombreReponsesDifferees(), 0u);
        const auto recus = Pendant([&] {
            std::vector<uint32_t> codes;
            // Empties what the peer received, until nothing more comes. Being told to go may bring
            // messages of its own, so the test counts identification answers instead of requiring
            // silence.
            while (const auto m = pair.Recevoir(1000))
                codes.push_back(m->Ordre);
            return codes;
        });
        EXPECT_EQ(std::count(recus.begin(), recus.end(), p::OrdreRepondreIdentification), 0);
        uint32_t numero = 0;
        TypeClientIP client;
        EXPECT_FALSE(tcp->TrouverClientConnecteDIdent(ident, numero, client));
    }
    // The server goes on.
    p::PairProtocole autre;
    EXPECT_TRUE(Ouvrir(autre, "bob", "b0b"));
}

// The base is modified between the search and its answer. The answer must agree with the base as
// it then stands: a user whose login no longer matches is unknown, and one changed in another
// field is accepted with the new values.
TEST_F(IdentificationDifferee, AUserChangedDuringTheScanIsCheckedAsTheBaseIsWhenTheAnswerGoes)
{
    struct Cas
    {
        const char* Nom;
        std::string Tape;
        // The login to give the user; left empty, the login is kept and only the name changes.
        QString Nouveau;
        uint8_t Resultat;
    };
    const Cas cas[] = {
        {"the login the scan found changed", "alice", u"alicia"_s, p::ResultatLoginInconnu},
        {"another field changed", "bob", QString(), p::ResultatLoginOk},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        p::PairProtocole pair;
        IdentificationEnCours(pair, c.Tape);
        const uint32_t numero = c.Tape == "alice" ? Alice : Bob;
        TypeUtilisateur u;
        // The whole record is read first, so that Modifier writes back the untouched fields, the
        // password among them, as they were.
        BaseXi->XiUtilisateur()->GetArticle(numero, u);
        if (!c.Nouveau.isEmpty())
            u.LoginUtilisateur = essai_uti::Login(c.Nouveau);
        u.Nom = u"Nouveau-"_s + QString::fromStdString(c.Tape);
        ASSERT_TRUE(BaseXi->XiUtilisateur()->Modifier(numero, u));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, u.Ident, BaseXi->XiUtilisateur());
        const auto reponse = Pendant([&] { return pair.Attendre(p::OrdreRepondreIdentification, 5000); });
        ASSERT_TRUE(reponse.has_value());
        // Guards the read of byte 28, where the result code stands in this answer.
        ASSERT_GT(reponse->Donnees.size(), 28u);
        EXPECT_EQ(reponse->Donnees[28], c.Resultat);
        if (c.Resultat == p::ResultatLoginOk) {
            // "Nouveau-bob" exists only since the modification. Finding it in the record shows
            // that the identity was read again from the base and not kept from the search.
            EXPECT_EQ(DernierClient().StrIdentiteClient, u"Nouveau-bob (bob)"_s);
        }
    }
}

// --- handshakes whose frames leave on the sender threads ---

// Peers on threads of their own log in at once while this thread turns the server's loop.
TEST_F(LoginServeur, EightConnectionsLogInAtOnceWithTheirFramesLeftToTheSenders)
{
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    // At 0, frames are left to the sender threads whatever the load, which makes the count checked
    // at the end predictable.
    tcp->SetSeuilEmissionsHorsBoucle(0);
    tcp->SetVoiesEmission(2);
    constexpr int Pairs = 8;
    constexpr int Tours = 12;
    // Written by the peers' threads and read by this one, hence the atomics.
    std::atomic<int> reussis{0}, refuses{0};
    std::atomic<int> enCours{Pairs};
    std::vector<std::thread> threads;
    for (int i = 0; i < Pairs; ++i)
        threads.emplace_back([&] {
            for (int t = 0; t < Tours; ++t) {
                p::PairProtocole pair(5000);
                const bool ouvert =
                    pair.Ouvrir("127.0.0.1", Port, p::DonneesLogin::Client("alice", "Mot2Passe"), p::GenreClient);
                const auto login = ouvert ? pair.Login(0, DemandeModif) : std::nullopt;
                (login && login->Resultat == p::ResultatLoginOk ? reussis : refuses)++;
            }
            --enCours;
        });
    // The loop has to turn until the last peer is done, and only then come the joins. Joining
    // first would block this thread while the peers wait for a server that nobody runs.
    PasserJusqua([&] { return enCours == 0; }, std::chrono::seconds(60));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(reussis, Pairs * Tours);
    EXPECT_EQ(refuses, 0);
    // Every answer of the handshake went to a sender: host, identification, authentication and
    // login, at least.
    EXPECT_GE(tcp->EnvoisHorsBoucle(), uint64_t(4 * Pairs * Tours));
    // The peers are gone, but the server still needs passes of its loop to notice the last
    // closings and free their records.
    ASSERT_TRUE(PasserJusqua([&] { return tcp->TableClientConnecte()->Count() == 0; }));
    EXPECT_EQ(tcp->ConnexionsEnPoigneeReseau(), 0u);
}

// With the server's own bound, the frames go out directly or through a sender as the loop
// thread's load and the senders' wake decide; whichever way, every connection gets its own
// answers in order: good passwords log in, wrong ones are refused, and connections that leave
// mid-handshake leave nothing behind.
TEST_F(LoginServeur, ConnectionsMixingGoodAndWrongPasswordsAndLeavingMidHandshakeEachGetTheirOwnAnswers)
{
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    // A threshold of 0 would send frames through the senders regardless of load, as in the test
    // above, and the choice between the two ways would not be exercised.
    ASSERT_GT(tcp->SeuilEmissionsHorsBoucle(), 0);
    constexpr int Pairs = 8;
    constexpr int Tours = 10;
    enum Genre { Bon, Mauvais, Partant };
    std::atomic<int> reussis{0}, refuses{0}, partis{0}, faux{0};
    std::atomic<int> enCours{Pairs};
    std::vector<std::thread> threads;
    for (int i = 0; i < Pairs; ++i)
        threads.emplace_back([&, genre = Genre(i % 3)] {
            for (int t = 0; t < Tours; ++t) {
                p::PairProtocole pair(5000);
                try {
                    pair.Connecter("127.0.0.1", Port);
                    if (!pair.DecrireHote(p::GenreClient)) {
                        ++faux;
                        continue;
                    }
                    if (genre == Partant) {
                        // Gone with its identification still to answer, or its challenge still
                        // to check.
                        // As bob: a challenge left unanswered counts against the address.
                        pair.Identifier("bob");
                        // Even rounds leave with a challenge sent and unread, odd ones just after
                        // the identification. With 10 rounds, each leaving peer does both five
                        // times.
                        if (t % 2 == 0)
                            pair.EnvoyerOrdre(p::OrdreDemanderAuthentification,
                                              p::ChiffreBloc("n'importe").Chiffrer(p::Octets(48, 1)));
                        pair.Fermer();
                        ++partis;
                        continue;
                    }
                    const bool bon = genre == Bon;
                    // The wrong guesses are at bob's password, so that alice's logins never meet
                    // the address's count of failures.
                    const auto identification = pair.Identifier(bon ? "alice" : "bob");
                    // Once bob's failures have added up, his identification itself is refused and
                    // there is nothing to authenticate. The three guessing peers make 30 attempts
                    // between them, well above the ten that shut a login out, so both kinds of
                    // refusal are expected and both count as refused.
                    const auto authentification =
                        identification && identification->Resultat == p::ResultatLoginOk
                            ? pair.Authentifier(bon ? p::DonneesLogin::Client("alice", "Mot2Passe")
                                                    : p::DonneesLogin::Client("bob", "faux"))
                            : std::nullopt;
                    if (bon) {
                        const auto login = authentification && authentification->Resultat == p::ResultatLoginOk
                                               ? pair.Login(0, DemandeModif)
                                               : std::nullopt;
                        (login && login->Resultat == p::ResultatLoginOk ? reussis : faux)++;
                    } else {
                        // Refused at the authentication, or at the identification once the
                        // address has guessed too often.
                        const bool refuse =
                            (authentification && authentification->Resultat == p::ResultatMotDePasseIncorrect &&
                             !authentification->PreuveServeur) ||
                            (identification && identification->Resultat == p::ResultatLoginInconnu);
                        (refuse ? refuses : faux)++;
                    }
                } catch (const std::exception&) {
                    // An exception in any role is counted as a wrong outcome, so a connection
                    // dropped by the server makes the test fail instead of passing unnoticed.
                    ++faux;
                }
            }
            --enCours;
        });
    PasserJusqua([&] { return enCours == 0; }, std::chrono::seconds(60));
    for (std::thread& t : threads)
        t.join();
    // With eight peers and i % 3, numbers 0, 3 and 6 are good, 1, 4 and 7 guess wrongly, 2 and 5
    // leave: 30, 30 and 20 rounds. They add up to the 80 rounds played, so each round has exactly
    // one outcome.
    const int bons = 3 * Tours, mauvais = 3 * Tours, partants = 2 * Tours;
    EXPECT_EQ(reussis, bons);
    EXPECT_EQ(refuses, mauvais);
    EXPECT_EQ(partis, partants);
    EXPECT_EQ(faux, 0);
    ASSERT_TRUE(PasserJusqua([&] { return tcp->TableClientConnecte()->Count() == 0; }));
    EXPECT_EQ(tcp->ConnexionsEnPoigneeReseau(), 0u);
}

// Destroys the server under load. Passing means that the peers' threads all end and that the loop
// can still be turned after the server is gone.
TEST_F(LoginServeur, AServerStoppedWithHandshakesUnderWayEndsEveryConnection)
{
    Serveur->CommunicationTcp()->SetSeuilEmissionsHorsBoucle(0);
    constexpr int Pairs = 8;
    std::atomic<int> reussis{0};
    std::atomic<int> enCours{Pairs};
    std::atomic<bool> arret{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < Pairs; ++i)
        threads.emplace_back([&] {
            while (!arret) {
                // A shorter wait than in the other tests: a peer caught by the stop gives up
                // sooner and goes back to look at arret.
                p::PairProtocole pair(2000);
                try {
                    if (pair.Ouvrir("127.0.0.1", Port, p::DonneesLogin::Client("alice", "Mot2Passe"), p::GenreClient))
                        if (const auto login = pair.Login(0, DemandeModif);
                            login && login->Resultat == p::ResultatLoginOk)
                            ++reussis;
                } catch (const std::exception&) {
                    // The server went mid-handshake: the peer only notes it.
                }
            }
            --enCours;
        });
    // Waits for 24 complete logins, three per peer on average, so that the stop falls on a server
    // in full activity and not on one still starting.
    PasserJusqua([&] { return reussis >= 3 * Pairs; }, std::chrono::seconds(30));
    EXPECT_GE(reussis, 3 * Pairs);
    // Stopped while the peers keep coming: whatever it was sending leaves or is dropped, and
    // nothing runs for it afterwards.
    Serveur.reset();
    // Raised only after the server is destroyed, so that the peers are still connecting and
    // sending while it goes down.
    arret = true;
    // The loop goes on turning without the server until the peers have left: anything still queued
    // for the destroyed server would run here, and this is where it would show.
    while (enCours > 0)
        TBoucleSockets::Instance().Traiter(5);
    for (std::thread& t : threads)
        t.join();
}

} // namespace orv
