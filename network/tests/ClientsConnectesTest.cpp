/*
 * Exercises the server's table of connections through fake sockets and a clock moved by hand:
 * numbering, parent links, removal, lookups, inactivity and address filtering. Tests on the
 * fixture send orders with Envoyer, then read the result in the table through Client, in the
 * answers returned by Recus, and in the Changements and Rapports lists. Connection numbers are
 * written as constants, so the order of Connecter and child requests in a test fixes what 1, 2 and
 * 3 mean. The two TableClientsConnectes tests drive TXiClientConnecte alone, without a server, and
 * compare its subtree index with a plain walk over the table.
 */
#include "network/BlackListageClientServeur.h"
#include "network/tests/ServeurTcpEssai.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv {

namespace {

using Changement = TypeGenreChangementClientsConnectes;

// Adds to the server fixture the two things the child tests need: a connection able to carry
// children, and the bytes of a child request.
class ClientsConnectes : public ServeurTcpEssai
{
protected:
    // A root that the handshake let through, declared as that kind.
    TSocketFactice& Intermediaire(TypeGenreProcess AGenre = TypeGenreProcess::GP_Relais)
    {
        TSocketFactice& socket = Connecter();
        const int32_t ident = Serveur.TableClientConnecte()->ParSocket(socket.Numero())->IdentConnexion;
        // The kind is declared through the real order, whereas the authentication step below is
        // written straight into the record, which spares these tests the whole handshake.
        Envoyer(socket, ident, CM_ENVOYER_HOST, Host(AGenre));
        Client(ident)->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
        // Drops the answer to the host description, so that a test reading this socket sees only
        // what its own orders produce.
        socket.Sortie.clear();
        return socket;
    }
    // Builds a child request: four bytes of local number, then a 16-byte sockaddr_in, 20 bytes in
    // all. Any other size leaves zeros after the number, which gives the short form (4) and a
    // malformed one (12). ATaille must be at least 4, since the number is always copied.
    static QByteArray DemandeEnfant(int32_t AIdentLocal, int ATaille = 20)
    {
        QByteArray octets(ATaille, '\0');
        std::memcpy(octets.data(), &AIdentLocal, 4);
        if (ATaille == 20) {
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            // Written as the raw value of s_addr, already in network order, so the test can
            // compare the stored field with the same constant without converting it.
            adresse.sin_addr.s_addr = 0x0501A8C0;
            std::memcpy(octets.data() + 4, &adresse, sizeof(adresse));
        }
        return octets;
    }
};

} // namespace

TEST_F(ClientsConnectes, LesNumerosCommencentAUnEtUnEnfantPrendLeSuivantSousSonIntermediaire)
{
    // The intermediary takes number 1 and the plain connection after it takes 2, so the child is
    // expected at 3: children and roots draw from one sequence.
    TSocketFactice& relais = Intermediaire();
    Connecter();
    std::vector<int32_t> pretes;
    Serveur.SurCommunicationPrete = [&](int32_t ALocal, int32_t ADirect, int32_t, int32_t) {
        pretes.push_back(ALocal);
        pretes.push_back(ADirect);
    };
    // Forgets the changes notified by the two openings; the single entry expected below is then
    // the child's creation alone.
    Changements.clear();
    Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(77));

    const TypeClientIP* enfant = Client(3);
    ASSERT_NE(enfant, nullptr);
    // A child differs from a root by its link and its socket: it names 1 as parent and holds
    // socket 0, since its traffic goes through the intermediary. A root names itself, which is why
    // the parent search below answers 2 for connection 2.
    EXPECT_EQ(enfant->IdentConnexionParent, 1);
    EXPECT_EQ(enfant->SocketClient, 0u);
    EXPECT_EQ(enfant->Adresse.sin_addr.s_addr, 0x0501A8C0u);
    EXPECT_EQ(enfant->Statut, TypeStatutConnection::NonAutorise);
    EXPECT_EQ(pretes, (std::vector<int32_t>{77, 3}));
    ASSERT_EQ(Changements.size(), 1u);
    EXPECT_EQ(Changements[0].first, Changement::GCCC_Creation);

    uint32_t numero = 0;
    TypeClientIP parent;
    ASSERT_TRUE(Serveur.TrouverParentClientConnecte(3, numero, parent));
    EXPECT_EQ(numero, 1u);
    ASSERT_TRUE(Serveur.TrouverParentClientConnecte(2, numero, parent));
    EXPECT_EQ(numero, 2u);
    EXPECT_FALSE(Serveur.TrouverParentClientConnecte(99, numero, parent));
}

// Walks the conditions for accepting a child one at a time. The kind must be a relay, server or
// HTTP server, the connection authenticated, and the request well sized. Only the wrong kind is
// reported; a 12-byte request and an early one are dropped without a report.
TEST_F(ClientsConnectes, UneDemandeDEnfantNEstPriseQueDUneRacineAuthentifieeQuiPorteDAutresProgrammes)
{
    struct TypeCas
    {
        const char* Nom;
        TypeGenreProcess Genre;
        bool Authentifiee;
        int Taille;
        bool Cree;
        bool Rapport;
    };
    const TypeCas cas[] = {
        {"relais", TypeGenreProcess::GP_Relais, true, 20, true, false},
        {"serveur", TypeGenreProcess::GP_Serveur, true, 4, true, false},
        {"serveur http", TypeGenreProcess::GP_ServeurHttp, true, 20, true, false},
        {"12 octets", TypeGenreProcess::GP_Relais, true, 12, false, false},
        {"client", TypeGenreProcess::GP_Client, true, 20, false, true},
        // Only early: not held against the address.
        {"relais non authentifie", TypeGenreProcess::GP_Relais, false, 20, false, false},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Connecter();
        // The number is looked up by socket because connections pile up from one case to the next:
        // the first case takes 1 and its child 2, so the second case starts at 3.
        const int32_t ident = Serveur.TableClientConnecte()->ParSocket(socket.Numero())->IdentConnexion;
        Envoyer(socket, ident, CM_ENVOYER_HOST, Host(c.Genre));
        if (c.Authentifiee)
            Client(ident)->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
        const int avant = Serveur.TableClientConnecte()->Count();
        Rapports.clear();
        Envoyer(socket, ident, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(5, c.Taille));
        EXPECT_EQ(Serveur.TableClientConnecte()->Count(), avant + (c.Cree ? 1 : 0));
        EXPECT_EQ(Rapports.size(), c.Rapport ? 1u : 0u);
    }
}

// Fills an intermediary exactly to its limit without any report, then asks once more: the extra
// child is not created and one report is made. The boundary value itself is therefore allowed.
TEST_F(ClientsConnectes, UnIntermediaireNePorteQuUnNombreBorneDEnfants)
{
    TSocketFactice& relais = Intermediaire();
    for (int i = 0; i < NombreMaxEnfantsParConnexion; ++i)
        Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(i, 4));
    EXPECT_EQ(Serveur.TableClientConnecte()->Enfants(1).size(), size_t(NombreMaxEnfantsParConnexion));
    EXPECT_TRUE(Rapports.empty());
    Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(0, 4));
    EXPECT_EQ(Serveur.TableClientConnecte()->Enfants(1).size(), size_t(NombreMaxEnfantsParConnexion));
    EXPECT_EQ(Rapports.size(), 1u);
}

// The relay is 1, the other connection 2, the children 3 and 4. Closing the relay must give one
// notification naming three connections, with 1 last, so a listener never sees a parent go before
// its children. Connection 2 must be left untouched.
TEST_F(ClientsConnectes, FermerUnIntermediaireRetireSesEnfantsDansUneSeuleListeEnfantsDAbord)
{
    TSocketFactice& relais = Intermediaire();
    TSocketFactice& autre = Connecter();
    Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(10));
    Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(11));
    std::vector<std::pair<int32_t, int32_t>> suppressions;
    Serveur.SurSuppressionInfosDistant = [&](int32_t AIdent, int32_t AServeur) {
        suppressions.emplace_back(AIdent, AServeur);
    };
    Changements.clear();
    relais.Fermer();

    ASSERT_EQ(Changements.size(), 1u);
    EXPECT_EQ(Changements[0].first, Changement::GCCC_Suppression);
    std::vector<int32_t> retires;
    for (const TypeInfosConnexion& infos : Changements[0].second)
        retires.push_back(infos.IdentConnexion);
    // Asserted rather than expected, because back() on an empty vector is undefined.
    ASSERT_EQ(retires.size(), 3u);
    EXPECT_EQ(retires.back(), 1);
    EXPECT_EQ(suppressions.size(), 3u);
    EXPECT_EQ(Serveur.TableClientConnecte()->Count(), 1);
    EXPECT_NE(Client(2), nullptr);
    EXPECT_TRUE(autre.Connecte());
}

// The answer every connection's walk over the whole table gave: removal must still take the same
// connections in the same order, whatever index it reads instead.
std::vector<int32_t> DescendanceParParcours(const TXiClientConnecte& ATable, int32_t AIdent)
{
    // Depth-first walk with an explicit stack. Each number is recorded before its children, and
    // the list is reversed at the end, so every child comes before its parent, the order removal
    // needs.
    std::vector<int32_t> ordre;
    std::vector<std::pair<int32_t, int>> pile{{AIdent, 0}};
    while (!pile.empty()) {
        const auto [ident, profondeur] = pile.back();
        pile.pop_back();
        ordre.push_back(ident);
        // A number at depth 16 is still recorded but its children are not pushed. This is what
        // ends a loop of parents: two connections naming each other give 17 entries, repeats
        // included.
        if (profondeur >= 16)
            continue;
        // A root is its own parent, hence the numero != ident test: without it each root would be
        // pushed as its own child until the depth bound.
        for (const int32_t numero : ATable.Idents())
            if (ATable.ParIdent(numero)->IdentConnexionParent == ident && numero != ident)
                pile.emplace_back(numero, profondeur + 1);
    }
    return {ordre.rbegin(), ordre.rend()};
}

TEST(TableClientsConnectes, UneDeconnexionEnMasseRetireChaqueSousArbreCommeLeParcoursCompletEtVideLaTable)
{
    TXiClientConnecte table;
    // Roots 1..30; every third root carries children, some of which carry their own, numbered
    // out of order so that number order and filing order differ.
    int32_t prochain = 1000;
    // ASSERT_NE returns from this lambda only, not from the test: after a refused insertion the
    // test is marked failed but goes on.
    auto ajouter = [&](int32_t AIdent, int32_t AParent) {
        TypeClientIP client;
        client.IdentConnexion = AIdent;
        client.IdentConnexionParent = AParent;
        ASSERT_NE(table.Ajouter(client), nullptr);
    };
    for (int32_t racine = 1; racine <= 30; ++racine) {
        ajouter(racine, racine);
        if (racine % 3 != 0)
            continue;
        for (int enfant = 0; enfant < 4; ++enfant) {
            // Children get falling numbers: root 9 gives 1360, 1353, 1346 and 1339 in that filing
            // order. Those at even positions, 1360 and 1346, also receive a child 5000 higher. An
            // index that returned children in filing order would be caught.
            const int32_t numero = prochain - enfant * 7 + racine * 40;
            ajouter(numero, racine);
            if (enfant % 2 == 0)
                ajouter(numero + 5000, numero);
        }
    }
    // A loop the depth bound stops, as the walk did.
    ajouter(900, 901);
    // 900 was added naming 901 before 901 existed, so the table has to accept a parent it does not
    // hold yet.
    ajouter(901, 900);

    for (const int32_t ident : table.Idents()) {
        ASSERT_EQ(table.Descendance(ident), DescendanceParParcours(table, ident)) << ident;
    }
    // Root 9 traced by hand, so the check does not rest on the reference walk alone. The stack
    // pops the highest number first: 9, 1360, 6360, 1353, 1346, 6346, 1339, and the reversal gives
    // this list. Enfants holds direct children only, in rising order.
    EXPECT_EQ(table.Descendance(9), (std::vector<int32_t>{1339, 6346, 1346, 1353, 6360, 1360, 9}));
    EXPECT_EQ(table.Enfants(9), (std::vector<int32_t>{1339, 1346, 1353, 1360}));

    // Everyone leaves, roots first in number order, each taking its subtree as the server does.
    std::vector<int32_t> retires;
    for (const int32_t ident : table.Idents()) {
        // Children and grandchildren have already left with their root when their own number comes
        // up.
        if (table.ParIdent(ident) == nullptr)
            continue;
        const std::vector<int32_t> attendu = DescendanceParParcours(table, ident);
        const std::vector<int32_t> sousArbre = table.Descendance(ident);
        ASSERT_EQ(sousArbre, attendu) << ident;
        for (const int32_t numero : sousArbre) {
            // The 900 and 901 loop yields its two numbers several times over: only the first
            // meeting with each removes it, and the repeats are skipped here.
            if (table.ParIdent(numero) == nullptr)
                continue;
            table.Supprimer(numero);
            retires.push_back(numero);
        }
    }
    EXPECT_EQ(table.Count(), 0);
    // 30 roots, then ten of them with four children and two grandchildren each, then the two
    // connections of the loop: 92 removals, none counted twice.
    EXPECT_EQ(retires.size(), 30u + 10u * 6u + 2u);
    // A number absent from the table still gives itself as its whole subtree, not an empty list.
    EXPECT_TRUE(table.Descendance(9) == std::vector<int32_t>{9});
}

// A child counts in a subtree only when the table's filing and the parent written in its record
// agree. Changing a parent therefore has to go through Rattacher, which updates both.
TEST(TableClientsConnectes, UnLienEcritDansLeRecordNEstPasSuiviEtRattacherDeplaceLaConnexion)
{
    TXiClientConnecte table;
    for (const auto& [ident, parent] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {3, 1}}) {
        TypeClientIP client;
        client.IdentConnexion = ident;
        client.IdentConnexionParent = parent;
        ASSERT_NE(table.Ajouter(client), nullptr);
    }
    // Written behind the table's back: 3 no longer claims 1, and 2 never filed it.
    table.ParIdent(3)->IdentConnexionParent = 2;
    EXPECT_EQ(table.Descendance(1), std::vector<int32_t>{1});
    EXPECT_EQ(table.Descendance(2), std::vector<int32_t>{2});

    // The record of 3 already names 2 at this point, so Rattacher must refile the connection even
    // when the parent field holds the requested value.
    EXPECT_TRUE(table.Rattacher(3, 2));
    EXPECT_EQ(table.Descendance(2), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(table.Enfants(1), std::vector<int32_t>{});
    // Attaching a connection to itself makes it a root again and takes it out of its former
    // parent's children. A number the table does not hold is refused with false.
    EXPECT_TRUE(table.Rattacher(3, 3));
    EXPECT_EQ(table.Descendance(2), std::vector<int32_t>{2});
    EXPECT_FALSE(table.Rattacher(42, 1));
}

// Connections are 1 for the relay, 2 for the silent client and 3 for the child. Ten full delays
// change nothing while the option is off; once it is on, the check closes 2 alone.
TEST_F(ClientsConnectes, LInactiviteNeFermeQueLesRacinesEtSeulementQuandOnLeDemande)
{
    TSocketFactice& relais = Intermediaire();
    TSocketFactice& muet = Connecter();
    // Past the handshake: a connection that never authenticates has its own delay.
    Client(2)->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
    Envoyer(relais, 1, CM_DEMANDER_IDENT_CONNEXION, DemandeEnfant(10));
    ASSERT_NE(Client(3), nullptr);
    // Not asked for: a silent client stays.
    Horloge.Avancer(10 * TCommunicationTcpServeur::DelaiInactiviteMs);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(muet.Connecte());

    Serveur.SetDeconnecterClientsMorts(true);
    Envoyer(relais, 1, CM_ORDRE_NUL, {});
    Horloge.Avancer(TCommunicationTcpServeur::DelaiInactiviteMs);
    // Sent after the clock has moved, so the relay has just been active when the check runs. The
    // child has sent nothing either, yet it stays.
    Envoyer(relais, 1, CM_ORDRE_NUL, {});
    Serveur.VerifierConnexions();
    EXPECT_FALSE(muet.Connecte());
    // The child has no socket of its own: it lives as long as its intermediary.
    EXPECT_TRUE(relais.Connecte());
    EXPECT_NE(Client(3), nullptr);
}

// A controller is recorded as GP_Inconnu, like a host that declares itself unknown, yet both get
// the same single answer of fixed size as an accepted kind. The host name and local addresses are
// checked only for recorded kinds.
TEST_F(ClientsConnectes, LaDescriptionDUnHoteEstEnregistreeSelonSonGenreEtToujoursRepondue)
{
    struct TypeCas
    {
        const char* Nom;
        TypeGenreProcess Genre;
        TypeGenreProcess Enregistre;
    };
    const TypeCas cas[] = {
        {"client", TypeGenreProcess::GP_Client, TypeGenreProcess::GP_Client},
        {"service web", TypeGenreProcess::GP_ServiceWeb, TypeGenreProcess::GP_ServiceWeb},
        {"controleur", TypeGenreProcess::GP_Controleur, TypeGenreProcess::GP_Inconnu},
        {"inconnu", TypeGenreProcess::GP_Inconnu, TypeGenreProcess::GP_Inconnu},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Connecter();
        const int32_t ident = Serveur.TableClientConnecte()->ParSocket(socket.Numero())->IdentConnexion;
        Envoyer(socket, ident, CM_ENVOYER_HOST, Host(c.Genre, QStringLiteral("machine-a")));
        EXPECT_EQ(Client(ident)->GenreClient, c.Enregistre);
        if (c.Enregistre != TypeGenreProcess::GP_Inconnu) {
            EXPECT_EQ(Client(ident)->Host, QStringLiteral("machine-a"));
            EXPECT_EQ(Client(ident)->AdressesIpLocales, QStringList{QStringLiteral("10.0.0.10")});
        }
        const auto messages = Recus(socket);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].OrdreID, CM_ENVOYER_HOST);
        EXPECT_EQ(messages[0].Donnees.size(), size_t(TypeEnvoiHostServeur::Taille));
    }
}

TEST_F(ClientsConnectes, LesRecherchesDonnentLeNumeroEtUneCopieEtRienQuandLeServeurEstInactif)
{
    Connecter(0x0200007F);
    Connecter(0x0300007F);
    // Record 2 is filled by hand with distinct values (42, 9, 5), so a search that compared the
    // wrong field would not find it.
    Client(2)->GenreUtilisateur = 0;
    Client(2)->IdentUtilisateur = 42;
    Client(2)->Statut = TypeStatutConnection::AutoriseConsult;
    Client(2)->IdentConnexionServeur = 9;
    Client(2)->GenreClient = TypeGenreProcess::GP_Serveur;
    Client(2)->IdentServeurDonnees = 5;

    uint32_t numero = 0;
    TypeClientIP copie;
    // Copied out now, because the same address is searched again after the server has been
    // deactivated.
    sockaddr_in adresse = Client(2)->Adresse;
    ASSERT_TRUE(Serveur.TrouverClientConnecteDAdresse(adresse, numero, copie));
    EXPECT_EQ(numero, 2u);
    ASSERT_TRUE(Serveur.TrouverClientConnecteAuRelais(9, numero, copie));
    EXPECT_EQ(numero, 2u);
    ASSERT_TRUE(
        Serveur.TrouverClientConnecteDeGenreProcessEtServeurDonnees(TypeGenreProcess::GP_Serveur, 5, numero, copie));
    EXPECT_EQ(copie.IdentConnexion, 2);
    ASSERT_TRUE(Serveur.TrouverClientConnecteDeSocket(Client(1)->SocketClient, numero, copie));
    EXPECT_EQ(numero, 1u);

    TypeStatutsConnexion statuts;
    // The set of statuses acts as a filter: an empty set matches nobody, and the set must contain
    // the status the connection really has, here AutoriseConsult.
    EXPECT_FALSE(Serveur.TrouverClientConnecteDUtilisateur(0, 42, statuts));
    statuts.Inclure(TypeStatutConnection::AutoriseModif);
    EXPECT_FALSE(Serveur.TrouverClientConnecteDUtilisateur(0, 42, statuts));
    statuts.Inclure(TypeStatutConnection::AutoriseConsult);
    EXPECT_TRUE(Serveur.TrouverClientConnecteDUtilisateur(0, 42, statuts));

    Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
    EXPECT_FALSE(Serveur.TrouverClientConnecteDIdent(1, numero, copie));
    EXPECT_FALSE(Serveur.TrouverClientConnecteDAdresse(adresse, numero, copie));
    EXPECT_FALSE(Serveur.TrouverClientConnecteDUtilisateur(0, 42, statuts));
}

// The caller hands back a whole record, but only some of its fields are taken. The user number
// passes; the kind, socket, parent and authentication step keep the server's values, so an
// outdated or altered copy cannot promote a connection or cut it from its socket.
TEST_F(ClientsConnectes, LeProprietaireEcritSesValeursMaisPasCeQueLeServeurSeulDecide)
{
    TSocketFactice& socket = Connecter();
    Envoyer(socket, 1, CM_ENVOYER_HOST, Host(TypeGenreProcess::GP_Client));
    TypeClientIP copie = *Client(1);
    copie.IdentUtilisateur = 42;
    copie.GenreClient = TypeGenreProcess::GP_Serveur;
    copie.SocketClient = 999;
    copie.IdentConnexionParent = 5;
    copie.EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
    Changements.clear();
    Serveur.ModifierClientConnecteAvecNotifications(1, copie, false);
    EXPECT_EQ(Client(1)->IdentUtilisateur, 42u);
    EXPECT_EQ(Client(1)->GenreClient, TypeGenreProcess::GP_Client);
    EXPECT_EQ(Client(1)->SocketClient, socket.Numero());
    EXPECT_EQ(Client(1)->IdentConnexionParent, 1);
    EXPECT_EQ(Client(1)->EtapeAuthentification, TypeEtapeAuthentification::EA_Connecte);
    ASSERT_EQ(Changements.size(), 1u);
    EXPECT_EQ(Changements[0].first, Changement::GCCC_Modification);

    Serveur.GestionGenreBaseDemandee(1, TypeGenreBaseDemandee::GBD_BasePubliee, QStringLiteral("Base 2026"));
    EXPECT_EQ(Client(1)->GenreBaseDemandee, TypeGenreBaseDemandee::GBD_BasePubliee);
    EXPECT_EQ(Client(1)->StrBaseDemandee, QStringLiteral("Base 2026"));
    EXPECT_EQ(Changements.size(), 2u);
}

TEST_F(ClientsConnectes, UneConnexionQueLaTableRefuseEstFermee)
{
    // The number the next accept would take is already held.
    TypeClientIP occupant;
    occupant.IdentConnexion = 1;
    occupant.IdentConnexionParent = 1;
    ASSERT_NE(Serveur.TableClientConnecte()->Ajouter(occupant), nullptr);
    // Counts the opening callback: a connection the table refused must be closed without ever
    // being announced, and the occupant stays the only record.
    int connexions = 0;
    Serveur.SurConnexion = [&](TObject*, int32_t, int32_t) { ++connexions; };
    TSocketFactice& socket = Connecter();
    EXPECT_FALSE(socket.Connecte());
    EXPECT_EQ(connexions, 0);
    EXPECT_EQ(Serveur.TableClientConnecte()->Count(), 1);
}

TEST_F(ClientsConnectes, LeNumeroDeConnexionEtLaReconnexionPartentVersLaConnexionNommee)
{
    TSocketFactice& socket = Connecter();
    // The first argument names the receiving connection; the other four, 0, 1, 7 and -1, form the
    // 16-byte payload.
    Serveur.EnvoyerIdentConnexion(1, 0, 1, 7, -1);
    Serveur.SignalerReconnexion(1);
    // No connection has number 99: the call must pass without effect, so that only two messages
    // are found below.
    Serveur.SignalerReconnexion(99);
    const auto messages = Recus(socket);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].OrdreID, CM_ENVOYER_IDENT_CONNEXION);
    // Four 32-bit integers, least significant byte first: 7 becomes 7, 0, 0, 0 and -1 becomes four
    // 0xFF bytes.
    const std::vector<uint8_t> attendu{0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(messages[0].Donnees, attendu);
    EXPECT_EQ(messages[1].OrdreID, CM_SIGNALER_RECONNEXION);
    EXPECT_TRUE(messages[1].Donnees.empty());
}

namespace {

// Relays and servers may connect only from the addresses granted to them.
class ClientsConnectesFiltres : public ServeurTcpEssai
{
protected:
    // The base class is built before Liste, so what it receives here is the address of an object
    // not yet constructed: its constructor may keep the pointer but not use it.
    ClientsConnectesFiltres() : ServeurTcpEssai(&Liste) {}
    void SetUp() override
    {
        // Switched on before the base SetUp, so the filter is already in force for whatever that
        // sets up.
        Liste.SetFiltrageDesApplications(true);
        ServeurTcpEssai::SetUp();
    }

    TClassBlackListageClientServeur Liste;
};

} // namespace

// Checks the state right after opening, before any order arrives: the kind is still unknown, the
// status unauthorised, and the points taken on opening are marked as still to be recovered.
TEST_F(ClientsConnectesFiltres, UneOuvertureCompteContreLAdresseJusquAuLoginEtSeNotifie)
{
    Connecter();
    EXPECT_TRUE(Client(1)->PointsBlackListageConnexionARecuperer);
    EXPECT_EQ(Client(1)->Statut, TypeStatutConnection::NonAutorise);
    EXPECT_EQ(Client(1)->HeureConnexion, Horloge.Maintenant());
    ASSERT_EQ(Changements.size(), 1u);
    EXPECT_EQ(Changements[0].first, TypeGenreChangementClientsConnectes::GCCC_Creation);
    EXPECT_EQ(Changements[0].second, (TypeTableauInfosConnexions{{1, TypeGenreProcess::GP_Inconnu, 0, 0}}));
}

// The disconnection order has to be the first message, ahead of any host answer, so the program
// learns the cause before its socket closes. The size is asserted first because Lire is given only
// a pointer.
TEST_F(ClientsConnectesFiltres, UnGenreRefusePourSonAdresseRecoitSaCauseDeDeconnexionPuisLaFermeture)
{
    TSocketFactice& socket = Connecter();
    Envoyer(socket, 1, CM_ENVOYER_HOST, Host(TypeGenreProcess::GP_Relais));
    const auto messages = Recus(socket);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].OrdreID, CM_DECONNEXION);
    ASSERT_EQ(messages[0].Donnees.size(), size_t(TypeDonneesDeconnexion::Taille));
    EXPECT_EQ(TypeDonneesDeconnexion::Lire(messages[0].Donnees.data()).Cause,
              TypeModeDeconnexionApplicatif::MDA_AdresseIpInterditeACeTypeDeClient);
    EXPECT_FALSE(socket.Connecte());
    EXPECT_EQ(Serveur.TableClientConnecte()->Count(), 0);
}

// The repeated description claims GP_Serveur, a kind this filter restricts by address. The socket
// staying open, with the kind and host name unchanged, shows that the second claim is answered
// without being acted upon.
TEST_F(ClientsConnectesFiltres, UnHoteQuiSeDecritDeNouveauEstReponduSansChangerDeGenreNiCompterContreSonAdresse)
{
    Liste.DeclarerEvenement(QStringLiteral("EchangeDonnées"), true, true, 500, 0);
    Liste.SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 300);
    Liste.SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 300);
    TSocketFactice& socket = Connecter();
    Envoyer(socket, 1, CM_ENVOYER_HOST, Host(TypeGenreProcess::GP_Client, QStringLiteral("poste")));
    ASSERT_EQ(Recus(socket).size(), 1u);
    // Before any identification, then after one: answered each time, stored the first time only.
    for (const bool identifie : {false, true}) {
        SCOPED_TRACE(identifie ? "identifiee" : "avant identification");
        if (identifie)
            Serveur.RepondreIdentification(1, 0, 0, 0, TypeResultatReponseLogin::LoginInconnu, false,
                                           TypeLoginChiffre(), TypeMotDePasseChiffre(), TypeLoginChiffre(),
                                           TypeMotDePasseChiffre());
        // Result dropped on purpose: this empties what the identification step sent, so the next
        // reading holds the host answer alone.
        Recus(socket);
        Envoyer(socket, 1, CM_ENVOYER_HOST, Host(TypeGenreProcess::GP_Serveur, QStringLiteral("autre")));
        const auto messages = Recus(socket);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].OrdreID, CM_ENVOYER_HOST);
        EXPECT_EQ(Client(1)->GenreClient, TypeGenreProcess::GP_Client);
        EXPECT_EQ(Client(1)->Host, QStringLiteral("poste"));
        EXPECT_TRUE(Rapports.empty());
        // No record at all is expected for the address, which is stricter than a record holding a
        // low count.
        EXPECT_EQ(Liste.Enregistrement(QStringLiteral("127.0.0.1")), nullptr);
        EXPECT_TRUE(socket.Connecte());
    }
}

} // namespace orv
