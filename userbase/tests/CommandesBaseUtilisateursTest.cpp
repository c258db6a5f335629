// The commands that hand out the user base or its file, and those that report a loaded base:
// who may send them (connection state, kind and user, as a table), what they answer, their
// bytes on the wire, and the classes a connection may have made from its frames.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"
#include "userbase/CommandeFichierProfils.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/CommandeSignalerDechargementBase.h"
#include "userbase/FabriqueOrdresBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/OrdresBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

using essai_uti::Login;
using essai_uti::TGestionUtilisateurConnecteEssai;

// Stands in for the server while the commands run. A test records a connection in Clients, usually
// through the fixture's Client(), which points the context at the same number; a command's Traiter
// then finds its sender through GetClientConnecte and answers, refuses or reports. Loading and
// unloading reports come back through GestionGenreBaseDemandee and pile up as text in Chargements,
// where a test compares them with what it expects. The context and the record have to be set
// before Traiter is called, since the right to an answer is judged from them.
class TServeurEssai : public essai_uti::TServeurNulEssai
{
public:
    bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) override
    {
        // Looked up without inserting: a connection absent from the map stays absent, the caller
        // gets false and AClient is left as it came in.
        const auto client = Clients.constFind(ANumero);
        if (client == Clients.constEnd())
            return false;
        // The idents come from the map's key because the recorded articles do not fill them; a
        // connection is given as its own parent.
        AClient.IdentConnexion = ANumero;
        AClient.IdentConnexionParent = ANumero;
        AClient.GenreClient = client->GenreClient;
        AClient.EtapeAuthentification = client->EtapeAuthentification;
        AClient.Statut = client->Statut;
        AClient.GenreUtilisateur = client->GenreUtilisateur;
        AClient.IdentUtilisateur = client->IdentUtilisateur;
        return true;
    }
    void GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre,
                                  const QString& ANomBase) override
    {
        // One line per report: connection, kind as a number, base name. Connection 7 reporting
        // kind 3 for "2024" gives "7 3 2024"; an unloading has no name, so its line "7 0 " keeps
        // the trailing space.
        Chargements << QStringLiteral("%1 %2 %3").arg(AIdentConnexion).arg(int(AGenre)).arg(ANomBase);
    }

    // Keyed by connection number and open to the tests, which remove an entry to play a connection
    // the server has no record of.
    QMap<int32_t, TypeClientIP> Clients;
    // Grows in call order and is never emptied by the class itself, so a test that loops over
    // cases clears it before each one.
    QStringList Chargements;
};

// Answers every message with a fixed value and shows nothing, so a message raised during a test
// cannot wait for a user.
class TMessagesEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    int32_t Afficher(bool, const QString&, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t, const QString&) override
    {
        return 1;
    }
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return 0;
    }
    bool GetOptionGestion() override { return false; }
};

// The number shared by the context and the server's record. Commands that carry a connection of
// their own are given another one, 99 for instance, so that a mix-up shows.
constexpr int32_t Connexion = 7;

// Gives each test a real user base on a file in its own folder, with three users of different
// rights, and registers the services the commands look up. No connection is recorded at the start:
// a test that wants an answer calls Client() first, and one that does not is refused.
class CommandesBaseUtilisateurs : public ::testing::Test
{
protected:
    // The order matters: the base must exist before its tables are used, and the context is built
    // over the user table. A failed ASSERT here makes the test framework skip the test's body but
    // still run TearDown.
    void SetUp() override
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                           CreerRef<TPileGestionMessageSimple>(Messages.get()));
        Gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr,
                                                     Dossier.filePath(QStringLiteral("base.profils")));
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(true));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID,
                                                           Ref<IGestionNetBaseUtilisateurs>(Gestion));
        TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, Ref<IServeur>(Serveur));
        Contexte = CreerRef<TGestionUtilisateurConnecteEssai>(Base().XiUtilisateur());
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Contexte));

        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = QStringLiteral("{0A}");
        serveur.NomSysteme = QStringLiteral("Planning");
        // CreerArticle returns the article's number in its table. Links between tables are stored
        // as such numbers, which is why this one is kept for the assignments below.
        const uint32_t nServeur = Base().XiServeurDonnees()->CreerArticle(serveur);
        TypeGroupeUtilisateurs admins;
        InitialiserArticle(admins);
        admins.Nom = QStringLiteral("Admins");
        admins.Autorisations = TypeGenreAutorisation::GA_Admin;
        const uint32_t nAdmins = Base().XiGroupeUtilisateurs()->CreerArticle(admins);
        // The three users share the password "secret" and differ only by what follows: "admin"
        // joins the administrators' group, "simple" joins none, and "invite" joins it too but is
        // declared the guest.
        for (const char* login : {"admin", "simple", "invite"}) {
            TypeUtilisateur u;
            InitialiserArticle(u);
            u.LoginUtilisateur = Login(QString::fromLatin1(login));
            u.Nom = QString::fromLatin1(login);
            u.MotDePasse.SetEnClair(QStringLiteral("secret"));
            Base().XiUtilisateur()->CreerArticle(u);
            // Idents are kept rather than numbers because a connection's record names its user by
            // ident; NumeroParIdent turns one back into a number where a table link is needed. The
            // ident is read only once the article has been created.
            Idents[QString::fromLatin1(login)] = u.Ident;
        }
        // The guest is designated by number, so the user has to be in the table already.
        Base().XiUtilisateur()->SetNumeroInvite(
            Base().XiUtilisateur()->NumeroParIdent(Idents[QStringLiteral("invite")]));
        // The guest in the administrators' group as well: he still administers nothing.
        for (const char* login : {"admin", "invite"}) {
            TypeAffectationUtilisateur a;
            InitialiserArticle(a);
            a.NumeroServeurDonnees = nServeur;
            a.NumeroGroupeUtilisateurs = nAdmins;
            // The assignment ties three tables together by number: this user, in the
            // administrators' group, on the one data server.
            a.NumeroUtilisateur = Base().XiUtilisateur()->NumeroParIdent(Idents[QString::fromLatin1(login)]);
            Base().XiAffectationUtilisateur()->CreerArticle(a);
        }
    }
    void TearDown() override
    {
        // The extensions live in a singleton that outlasts the fixture, so they are removed here,
        // in the reverse order of their registration, lest the next test find this one's objects.
        // A test may already have removed the server's, so this loop also runs with one entry
        // absent.
        for (const TGUID& iid : {IGestionUtilisateurConnecte::IID, IServeur::IID, IGestionNetBaseUtilisateurs::IID,
                                 IGestionBaseUtilisateurs::IID, IPileGestionMessageSimple::IID})
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    }

    TBaseXiUTI& Base() { return *Gestion->GetBaseXiUTI(); }

    // An online account linked to the administrator and a publication server of the data
    // server in service: every table of the base holds an article to copy.
    void ComplerBase()
    {
        // The account is created before the user is changed, because the user's link holds the
        // account's number.
        TypeOrpheal compte;
        InitialiserArticle(compte);
        compte.Email = QStringLiteral("admin@exemple.fr");
        compte.MotDePasse.SetEnClair(QStringLiteral("compte-secret"));
        const uint32_t nCompte = Base().XiOrpheal()->CreerArticle(compte);
        TXiUtilisateur* utilisateurs = Base().XiUtilisateur();
        const uint32_t nAdmin = utilisateurs->NumeroParIdent(Idents[QStringLiteral("admin")]);
        TypeUtilisateur admin;
        // The article is read whole, changed in one field and written back, so the login, name and
        // password set by SetUp are kept.
        utilisateurs->GetArticle(nAdmin, admin);
        admin.NumeroOrpheal = nCompte;
        utilisateurs->ModifierArticle(nAdmin, admin);
        // SetUp created a data server, so the list is not empty when its first number is taken.
        const uint32_t nServeur = Base().XiServeurDonnees()->ListeNumeros()[0];
        TypeServeurDonnees donnees;
        Base().XiServeurDonnees()->GetArticle(nServeur, donnees);
        // Gives the data server a state that a comparison can check, for the copies that carry the
        // states.
        donnees.Etat = TypeEtatServeur::ES_EnService;
        Base().XiServeurDonnees()->ModifierArticle(nServeur, donnees);
        TypeServeurSecondaire secondaire;
        InitialiserArticle(secondaire);
        secondaire.GUID = QStringLiteral("{0B}");
        secondaire.NomPublie = QStringLiteral("Publication");
        secondaire.NumeroServeurDonnees = nServeur;
        Base().XiServeurSecondaire()->CreerArticle(secondaire);
    }

    // The connection of the context, recorded as the server would.
    void Client(TypeGenreProcess AGenre, TypeEtapeAuthentification AEtape, TypeStatutConnection AStatut,
                const QString& AUtilisateur = QString())
    {
        TypeClientIP client;
        client.GenreClient = AGenre;
        client.EtapeAuthentification = AEtape;
        client.Statut = AStatut;
        // An empty name gives ident 0, as for a server, which has no user. The map's operator[]
        // also gives 0 for a login it does not hold, so a misspelt name in a test would pass
        // silently for no user.
        client.IdentUtilisateur = AUtilisateur.isEmpty() ? 0 : Idents[AUtilisateur];
        // Replaces any earlier record of the same connection, so the cases of a table can follow
        // one another without a reset.
        Serveur->Clients[Connexion] = client;
        // The context receives the same connection, status and user as the record. A test that
        // wants the two to disagree changes one of them after this call.
        Contexte->DefinirContexte(Connexion, 0, 0, AStatut, 0, client.IdentUtilisateur, 0);
    }

    // Declared first, hence destroyed last: the folder is deleted only after the members below,
    // among them the base whose file lies in it.
    QTemporaryDir Dossier;
    Ref<TMessagesEssai> Messages = CreerRef<TMessagesEssai>();
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TServeurEssai> Serveur = CreerRef<TServeurEssai>();
    Ref<TGestionUtilisateurConnecteEssai> Contexte;
    // Ident of each user by login, filled by SetUp.
    QMap<QString, uint32_t> Idents;
};

// What a copy must keep of a base, table by table, with references as idents: every article
// but the passwords, which are listed apart.
struct TypeContenuBase
{
    // One line of text per article, opening with the name of its table, such as "groupe", then its
    // ident and its compared fields.
    QStringList Articles;
    QStringList MotsDePasse; // the clear passwords of users and accounts, in ident order
};

// AAvecEtats: the servers' states, which a file does not keep (the stream's state blocks carry
// them).
TypeContenuBase ContenuBase(TBaseXiUTI& ABase, bool AAvecServeurs, bool AAvecEtats = true)
{
    // When states are left out, each is written as -1 on both sides, so the lines keep their shape
    // and still compare equal.
    auto etat = [AAvecEtats](TypeEtatServeur AEtat) { return AAvecEtats ? int(AEtat) : -1; };
    TypeContenuBase contenu;
    // A link of 0 means no linked article and is written "0" without a lookup. Others are turned
    // into idents, so two bases that number the same articles differently still give the same
    // text.
    auto ident = [](auto* ATable, uint32_t ANumero) {
        return QString::number(ANumero ? ATable->IdentParNumero(ANumero) : 0);
    };
    // Accounts come before users in the list of passwords, so their places in it are the same for
    // a base and its copy.
    for (const uint32_t n : ABase.XiOrpheal()->ListeNumeros()) {
        TypeOrpheal compte;
        ABase.XiOrpheal()->GetArticle(n, compte);
        contenu.Articles << QStringLiteral("compte %1 %2").arg(compte.Ident).arg(compte.Email);
        contenu.MotsDePasse << compte.MotDePasse.GetEnClair();
    }
    for (const uint32_t n : ABase.XiGroupeUtilisateurs()->ListeNumeros()) {
        TypeGroupeUtilisateurs groupe;
        ABase.XiGroupeUtilisateurs()->GetArticle(n, groupe);
        contenu.Articles
            << QStringLiteral("groupe %1 %2 %3").arg(groupe.Ident).arg(groupe.Nom).arg(int(groupe.Autorisations));
    }
    for (const uint32_t n : ABase.XiUtilisateur()->ListeNumeros()) {
        TypeUtilisateur u;
        ABase.XiUtilisateur()->GetArticle(n, u);
        // The texts go into a single arg call, which replaces its markers all at once. Chained
        // calls would look for markers again inside a name already put in, and a name holding "%3"
        // would upset the line.
        contenu.Articles << QStringLiteral("utilisateur %1 %2 %3 %4 %5")
                                .arg(u.Ident)
                                .arg(u.Nom, u.LoginUtilisateur.GetEnClair(), u.Email,
                                     ident(ABase.XiOrpheal(), u.NumeroOrpheal));
        contenu.MotsDePasse << u.MotDePasse.GetEnClair();
    }
    // The assignments are left out along with the servers, since each of them names one. This
    // return comes before the sort, so the lines compared in this mode are in table order.
    if (!AAvecServeurs)
        return contenu;
    for (const uint32_t n : ABase.XiServeurDonnees()->ListeNumeros()) {
        TypeServeurDonnees serveur;
        ABase.XiServeurDonnees()->GetArticle(n, serveur);
        contenu.Articles
            << QStringLiteral("donnees %1 %2 %3").arg(serveur.Ident).arg(serveur.NomSysteme).arg(etat(serveur.Etat));
    }
    for (const uint32_t n : ABase.XiServeurSecondaire()->ListeNumeros()) {
        TypeServeurSecondaire serveur;
        ABase.XiServeurSecondaire()->GetArticle(n, serveur);
        contenu.Articles << QStringLiteral("secondaire %1 %2 %3 %4")
                                .arg(serveur.Ident)
                                .arg(serveur.NomPublie, ident(ABase.XiServeurDonnees(), serveur.NumeroServeurDonnees))
                                .arg(etat(serveur.Etat));
    }
    for (const uint32_t n : ABase.XiAffectationUtilisateur()->ListeNumeros()) {
        TypeAffectationUtilisateur a;
        ABase.XiAffectationUtilisateur()->GetArticle(n, a);
        contenu.Articles << QStringLiteral("affectation %1 %2 %3 %4")
                                .arg(a.Ident)
                                .arg(ident(ABase.XiServeurDonnees(), a.NumeroServeurDonnees),
                                     ident(ABase.XiGroupeUtilisateurs(), a.NumeroGroupeUtilisateurs),
                                     ident(ABase.XiUtilisateur(), a.NumeroUtilisateur));
    }
    // Sorted so that the comparison does not depend on the order in which a copy stored its
    // articles.
    contenu.Articles.sort();
    return contenu;
}

std::string Texte(const QStringList& AListe)
{
    // Joined into one text so that a failed comparison prints the articles line by line.
    return AListe.join(u'\n').toStdString();
}

// The ciphered bytes of each password of the base, as its file stores them.
QList<QByteArray> MotsDePasseChiffres(TBaseXiUTI& ABase)
{
    // The last 8 hexadecimal digits, 4 bytes, are dropped: a text of 24 digits gives the 8 bytes
    // of its first 16. The tests look for these bytes in streams and files. An empty entry would
    // be found in any of them, so each user and account must hold a password, as the fixture's do.
    QList<QByteArray> octets;
    auto ajouter = [&](const TypeMotDePasseChiffre& AMotDePasse) {
        const QString hexa = AMotDePasse.ToStringHexa();
        octets << QByteArray::fromHex(hexa.left(hexa.size() - 8).toLatin1());
    };
    for (const uint32_t n : ABase.XiOrpheal()->ListeNumeros()) {
        TypeOrpheal compte;
        ABase.XiOrpheal()->GetArticle(n, compte);
        ajouter(compte.MotDePasse);
    }
    for (const uint32_t n : ABase.XiUtilisateur()->ListeNumeros()) {
        TypeUtilisateur u;
        ABase.XiUtilisateur()->GetArticle(n, u);
        ajouter(u.MotDePasse);
    }
    return octets;
}

QByteArray ContenuFichier(const QString& ANom)
{
    QFile fichier(ANom);
    // A file that cannot be opened reads as empty, so a comparison of before and after would also
    // notice that it has gone.
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

QStringList Entrees(const QString& ADossier)
{
    // Hidden and system entries are listed too, so a leftover temporary file cannot go unnoticed;
    // "." and ".." are not, so an empty list means an empty folder.
    return QDir(ADossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The system's temporary folder moved to a folder of the test for its lifetime.
class TDossierTemporaireEssai
{
public:
    // Both the value and its presence are saved, because qgetenv returns the same empty bytes for
    // a variable that is unset and one that is set to nothing.
    TDossierTemporaireEssai() : FAvant(qgetenv("TMPDIR")), FAvait(qEnvironmentVariableIsSet("TMPDIR"))
    {
        // The folder is already created when the variable changes, so it lies in the former
        // temporary folder and not in itself. From here on, a QTemporaryDir that a test creates
        // without a path also lands inside it and counts among its entries.
        qputenv("TMPDIR", QFile::encodeName(Dossier.path()));
    }
    ~TDossierTemporaireEssai()
    {
        // The destructor's body runs before the members are destroyed, so the variable stops
        // naming the folder before the folder is deleted.
        if (FAvait)
            qputenv("TMPDIR", FAvant);
        else
            qunsetenv("TMPDIR");
    }
    QTemporaryDir Dossier;

private:
    QByteArray FAvant;
    bool FAvait;
};

using E = TypeEtapeAuthentification;
using G = TypeGenreProcess;
using S = TypeStatutConnection;

// Each row sets one connection and runs the four commands on it. The first two follow the Remis
// column and the last two the Chargement column. Besides the answer, the test checks what the
// command did, so a refusal that still filled a stream would fail.
TEST_F(CommandesBaseUtilisateurs, OnlyCipheredLoggedInServerKindsAreAnswered)
{
    struct Cas
    {
        const char* Nom;
        bool Connu; // the server has a record of the context's connection
        G Genre;
        E Etape;
        S Statut;
        const char* Utilisateur;
        bool Remis;      // the base and its file are handed out
        bool Chargement; // the loading reports are taken
    };
    // The refused server rows each depart from the accepted "data server" row in one respect, the
    // step, the status or the missing record, so a failure points at the rule concerned. The two
    // columns differ only for the administrator's client.
    const Cas cas[] = {
        {"data server", true, G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif, "", true, true},
        {"http server", true, G::GP_ServeurHttp, E::EA_Authentifie, S::AutoriseConsult, "", true, true},
        {"relay", true, G::GP_Relais, E::EA_Authentifie, S::AutoriseModifRestreinte, "", true, true},
        {"server not ciphered yet", true, G::GP_Serveur, E::EA_Identifie, S::AutoriseModif, "", false, false},
        {"server only connected", true, G::GP_Serveur, E::EA_Connecte, S::AutoriseModif, "", false, false},
        {"server not logged in", true, G::GP_Serveur, E::EA_Authentifie, S::NonAutorise, "", false, false},
        {"server asking", true, G::GP_Serveur, E::EA_Authentifie, S::DemandeModif, "", false, false},
        // Without passwords (see below); a client has no schedule base to report.
        {"administrator's client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "admin", true, false},
        {"administrator's client not ciphered", true, G::GP_Client, E::EA_Identifie, S::AutoriseModif, "admin", false,
         false},
        {"administrator's client not logged in", true, G::GP_Client, E::EA_Authentifie, S::NonAutorise, "admin", false,
         false},
        {"plain client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "simple", false, false},
        {"guest client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "invite", false, false},
        {"web service", true, G::GP_ServiceWeb, E::EA_Authentifie, S::AutoriseModif, "", false, false},
        {"unknown kind", true, G::GP_Inconnu, E::EA_Authentifie, S::AutoriseModif, "", false, false},
        {"connection the server does not have", false, G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif, "", false,
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Client(c.Genre, c.Etape, c.Statut, QString::fromLatin1(c.Utilisateur));
        // Only the server's record goes; the context still names the connection, so the refusal
        // can only come from the failed lookup.
        if (!c.Connu)
            Serveur->Clients.remove(Connexion);
        Serveur->Chargements.clear();

        // New commands for each row: one that was answered keeps its stream or content, which
        // would make a later refusal look like an answer.
        TCommandeRecupererBaseUtilisateurs recuperer(nullptr, true);
        TCommandeFichierProfils fichier(nullptr);
        TCommandeModificationChargementBase chargement(nullptr, 99, TypeGenreBaseDemandee::GBD_BaseArchive,
                                                       QStringLiteral("2024"));
        TCommandeSignalerDechargementBase dechargement(nullptr);
        for (TOrdreReseau* ordre :
             std::initializer_list<TOrdreReseau*>{&recuperer, &fichier, &chargement, &dechargement}) {
            SCOPED_TRACE(ordre->ClassName().toStdString());
            Ref<IResultat> reponse;
            ordre->Traiter(reponse);
            // The commands are told apart by address: fetching the base and its file depends on
            // Remis, the two reports on Chargement.
            const bool admis = ordre == &recuperer || ordre == &fichier ? c.Remis : c.Chargement;
            if (admis) {
                // A command that succeeds leaves the answer null; only a refusal or an error fills
                // it. The message after << is evaluated only when the check fails, that is when
                // there is an answer to read.
                EXPECT_FALSE(reponse) << reponse->GetMessage().toStdString();
            } else {
                ASSERT_TRUE(reponse);
                EXPECT_TRUE(reponse->EstErreur());
                EXPECT_EQ(
                    reponse->GetMessage(),
                    QStringLiteral("La commande %1 n'est pas autorisée pour cette connexion").arg(ordre->ClassName()));
            }
        }
        // A refused fetch must leave nothing behind: an empty stream here, and no content at all
        // for the file below.
        EXPECT_EQ(recuperer.Flux()->GetSize() > 0, c.Remis);
        EXPECT_EQ(fichier.Contenu() != nullptr, c.Remis);
        // The connection is the context's, never the one the command names.
        const QStringList attendus =
            c.Chargement ? QStringList{QStringLiteral("7 3 2024"), QStringLiteral("7 0 ")} : QStringList{};
        // The loading was sent with connection 99 and must be recorded under 7. The order is that
        // of the commands in the loop, loading then unloading, and a refused connection leaves no
        // line.
        EXPECT_EQ(Serveur->Chargements, attendus);
    }
}

TEST_F(CommandesBaseUtilisateurs, AnOrderRunOutsideAConnectionIsRefused)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    // The server still has a valid record of the connection, so the refusal comes from the emptied
    // context alone.
    Contexte->Reinitialiser();
    TCommandeFichierProfils fichier(nullptr);
    Ref<IResultat> reponse;
    fichier.Traiter(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    // Without the server's record either.
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    // The reverse case: the context is whole again, but no server is registered to vouch for the
    // connection.
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    fichier.Traiter(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
}

// Calls the access rule directly on a record filled by hand, without context or server. The four
// records are all ciphered and logged in, so only the user decides the result.
TEST_F(CommandesBaseUtilisateurs, AnAdministratorsClientIsToldApartFromOtherClients)
{
    struct Cas
    {
        const char* Utilisateur;
        uint8_t GenreUtilisateur;
        TypeAccesBaseUtilisateurs Acces;
    };
    // The first and last rows carry the same ident and differ only by the user's kind, 0 then 2,
    // which is enough to turn access into a refusal.
    const Cas cas[] = {
        {"admin", 0, TypeAccesBaseUtilisateurs::ABU_ClientAdministrateur},
        {"simple", 0, TypeAccesBaseUtilisateurs::ABU_Refuse},
        {"invite", 0, TypeAccesBaseUtilisateurs::ABU_Refuse},
        // A user of another kind than the base's: its ident names no user of the base.
        {"admin", 2, TypeAccesBaseUtilisateurs::ABU_Refuse},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Utilisateur);
        TypeClientIP client;
        client.GenreClient = G::GP_Client;
        client.EtapeAuthentification = E::EA_Authentifie;
        client.Statut = S::AutoriseModif;
        client.GenreUtilisateur = c.GenreUtilisateur;
        client.IdentUtilisateur = Idents[QString::fromLatin1(c.Utilisateur)];
        EXPECT_EQ(AccesBaseUtilisateurs(client), c.Acces);
    }
}

// Plays both ends of an exchange: "demande" writes the request, "recue" reads it, runs it and
// writes the answer, and "demande" reads that back. A second base in its own folder then loads the
// result.
TEST_F(CommandesBaseUtilisateurs, TheFetchedBaseTravelsAndReadsBackIntoAnotherBase)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    // The requesting program.
    QTemporaryDir autreDossier;
    Ref<TGestionBaseUtilisateurs> autre = CreerRef<TGestionBaseUtilisateurs>(
        Instanciateur.get(), nullptr, nullptr, autreDossier.filePath(QStringLiteral("copie.profils")));
    autre->CreerBases();
    ASSERT_TRUE(autre->Charger(true));
    for (bool partiel : {false, true}) {
        SCOPED_TRACE(partiel);
        TCommandeRecupererBaseUtilisateurs demande(nullptr, partiel);
        TMemoryStream requete;
        {
            // The formatter lives only within this block, so it is gone before the stream is
            // rewound and another one is put on it.
            TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &requete, false));
            demande.EcrireModeRequete(f.get(), TFSModeRequete::Classe());
        }
        // Two bytes, of which the second is the partial flag: 0000 asks for the whole base, 0001
        // for the users part.
        EXPECT_EQ(requete.Octets().toHex(), QByteArray(partiel ? "0001" : "0000"));

        TCommandeRecupererBaseUtilisateurs recue;
        // Writing left the position at the end, so without this the reader would find nothing.
        requete.SetPosition(0);
        {
            TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &requete, false));
            recue.LireModeRequete(f.get(), TFSModeRequete::Classe());
        }
        EXPECT_EQ(recue.Partiel(), partiel);
        Ref<IResultat> reponse;
        recue.Traiter(reponse);
        ASSERT_FALSE(reponse);
        TMemoryStream retour;
        {
            TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
            recue.EcrireModeReponse(f.get(), TFSModeReponse::Classe());
        }
        retour.SetPosition(0);
        {
            TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
            demande.LireModeReponse(f.get(), TFSModeReponse::Classe());
        }
        // The answer must be read to its last byte; anything left over would mean that writer and
        // reader disagree on the layout.
        EXPECT_EQ(retour.GetPosition(), retour.GetSize());
        EXPECT_EQ(demande.Flux()->Octets(), recue.Flux()->Octets());

        // The users part needs the servers: the whole base, read first, brings them.
        autre->LireDepuisFlux(demande.Flux(), partiel);
        EXPECT_EQ(autre->GetBaseXiUTI()->XiUtilisateur()->NombreArticles(), Base().XiUtilisateur()->NombreArticles());
        // Equal counts would not show that the users are the same ones. Finding the administrator
        // by his original ident shows that idents survive the transfer, since NumeroParIdent gives
        // 0 when it finds none.
        EXPECT_NE(autre->GetBaseXiUTI()->XiUtilisateur()->NumeroParIdent(Idents[QStringLiteral("admin")]), 0u);
    }
}

// No connection is recorded, so the command is refused; its error then takes the place of the base
// in the answer and must reach the asking side as an error.
TEST_F(CommandesBaseUtilisateurs, AnErrorAnswerIsKeptAndNothingIsRead)
{
    TCommandeRecupererBaseUtilisateurs demande(nullptr, true);
    TMemoryStream retour;
    {
        TCommandeRecupererBaseUtilisateurs refusee;
        Ref<IResultat> reponse;
        refusee.Traiter(reponse);
        ASSERT_TRUE(reponse);
        // Hands the refusal to the command, so that the answer written next carries the error.
        refusee.ExecuterLocalement(reponse);
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
        refusee.EcrireModeReponse(f.get(), TFSModeReponse::Classe());
    }
    retour.SetPosition(0);
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
    demande.LireModeReponse(f.get(), TFSModeReponse::Classe());
    // Counted once the answer has been read, so the check at the end watches what
    // GetReponseParDefaut does to the base.
    const int avant = Base().XiUtilisateur()->NombreArticles();
    Ref<IResultat> reponse;
    demande.GetReponseParDefaut(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    EXPECT_EQ(Base().XiUtilisateur()->NombreArticles(), avant);
}

// Follows the file from the served base through the answer's bytes to the asking command, then
// checks the layout of those bytes and the refusal of a truncated answer.
TEST_F(CommandesBaseUtilisateurs, TheProfilesFileTravelsWhole)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    TCommandeFichierProfils recue;
    Ref<IResultat> reponse;
    recue.Traiter(reponse);
    ASSERT_FALSE(reponse);
    // Only the file's name is sent, without the folder it lies in on the serving side.
    EXPECT_EQ(recue.NomFichier(), QStringLiteral("base.profils"));
    QFile disque(Gestion->GetNomFichier());
    ASSERT_TRUE(disque.open(QIODevice::ReadOnly));
    // Compacted before it goes: the file is its full image, which the copy holds byte for byte.
    EXPECT_EQ(recue.Contenu()->Octets(), disque.readAll());
    // No appended change is left behind the image, which is why the comparison with the disk
    // covers the whole file.
    EXPECT_EQ(Gestion->GetNetBase()->TailleQueue(), 0);

    TMemoryStream retour;
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
        recue.EcrireModeReponse(f.get(), TFSModeReponse::Classe());
    }
    const QByteArray octets = retour.Octets();
    TCommandeFichierProfils demande(nullptr);
    retour.SetPosition(0);
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
        demande.LireModeReponse(f.get(), TFSModeReponse::Classe());
    }
    EXPECT_EQ(demande.NomFichier(), QStringLiteral("base.profils"));
    EXPECT_EQ(demande.Contenu()->Octets(), recue.Contenu()->Octets());
    // The content is handed over at its start, so a caller can read it without rewinding.
    EXPECT_EQ(demande.Contenu()->GetPosition(), 0);
    // The name then the content, each behind its 4-byte count.
    const QByteArray nom = QByteArrayLiteral("\x0c\x00\x00\x00") + "base.profils";
    // The name has 12 characters, hence the count 0c 00 00 00, low byte first. QByteArrayLiteral
    // keeps the three zero bytes, where an ordinary C string would end at the first.
    EXPECT_TRUE(octets.contains(nom));
    EXPECT_TRUE(octets.endsWith(recue.Contenu()->Octets()));

    // A cut answer is refused.
    TMemoryStream coupe(octets.left(octets.size() - 1));
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &coupe, false));
    f->SetAvecException(true);
    TCommandeFichierProfils autre(nullptr);
    EXPECT_ANY_THROW(autre.LireModeReponse(f.get(), TFSModeReponse::Classe()));
}

// Fetches the base as an administrator's client, whole then users only, and compares each result
// with the running base. The ciphered passwords must be absent from the bytes, and everything else
// must be there with the same idents.
TEST_F(CommandesBaseUtilisateurs, AnAdministratorsClientGetsTheBaseWithEveryPasswordEmpty)
{
    ComplerBase();
    const TypeContenuBase original = ContenuBase(Base(), true);
    const QList<QByteArray> chiffres = MotsDePasseChiffres(Base());
    // Had these passwords been missing from the start, finding none in the client's copy would
    // prove nothing.
    ASSERT_TRUE(original.MotsDePasse.contains(QStringLiteral("secret")));
    ASSERT_TRUE(original.MotsDePasse.contains(QStringLiteral("compte-secret")));
    TDossierTemporaireEssai temporaire;

    // The reference: what a server gets, with every password.
    QByteArray serveur;
    {
        Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
        TCommandeRecupererBaseUtilisateurs recue(nullptr, false);
        Ref<IResultat> reponse;
        recue.Traiter(reponse);
        ASSERT_FALSE(reponse);
        serveur = recue.Flux()->Octets();
        // Shows that the bytes searched for do appear in a stream with passwords, which gives
        // their absence from the client's stream its meaning.
        EXPECT_TRUE(serveur.contains(chiffres.first()));
    }
    // Compacted for the server: only the client's fetches are watched below.
    const QByteArray fichierServi = ContenuFichier(Gestion->GetNomFichier());

    Client(G::GP_Client, E::EA_Authentifie, S::AutoriseModif, QStringLiteral("admin"));
    for (bool partiel : {false, true}) {
        SCOPED_TRACE(partiel);
        TCommandeRecupererBaseUtilisateurs recue(nullptr, partiel);
        Ref<IResultat> reponse;
        recue.Traiter(reponse);
        ASSERT_FALSE(reponse) << reponse->GetMessage().toStdString();
        const QByteArray octets = recue.Flux()->Octets();
        for (const QByteArray& chiffre : chiffres) {
            EXPECT_FALSE(octets.contains(chiffre)) << "a stored password went to a client";
        }

        // Read back by a fresh base: everything but the passwords, with the same idents.
        if (!partiel) {
            // This folder is created inside the moved temporary folder, so it must be gone before
            // the loop's last check that nothing is left there. The block ends its life in time,
            // and releases the base before the folder that holds its file.
            QTemporaryDir autreDossier;
            Ref<TGestionBaseUtilisateurs> autre = CreerRef<TGestionBaseUtilisateurs>(
                Instanciateur.get(), nullptr, nullptr, autreDossier.filePath(QStringLiteral("copie.profils")));
            autre->CreerBases();
            ASSERT_TRUE(autre->Charger(false));
            autre->LireDepuisFlux(recue.Flux(), false);
            const TypeContenuBase copie = ContenuBase(*autre->GetBaseXiUTI(), true);
            EXPECT_EQ(Texte(copie.Articles), Texte(original.Articles));
            // As many empty passwords as there were real ones: a user or account lost on the way
            // would shorten the text and fail.
            EXPECT_EQ(Texte(copie.MotsDePasse), Texte(QStringList(original.MotsDePasse.size(), QString())));
            // Same layout as the server's stream: the state blocks close both, at the same length.
            EXPECT_EQ(octets.size(), serveur.size());
            // The last 24 bytes must match the server's stream exactly, not only in length.
            EXPECT_EQ(octets.right(24), serveur.right(24));
        } else {
            // The users part is read directly into an empty pair of bases, without the whole base
            // first, so that what is counted below came from this stream alone.
            PaireUTI lecteur;
            TObjetPossede<TBinaryFormatterWithSize> f(
                Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), recue.Flux(), false));
            recue.Flux()->SetPosition(0);
            Ref<IErreur> erreur;
            lecteur.Base->LireBaseDepuisStream(f.get(), nullptr, erreur, nullptr);
            // The users part carries no server (its assignments name servers the reader lacks).
            EXPECT_EQ(lecteur.BaseXi->XiServeurDonnees()->NombreArticles(), 0);
            const TypeContenuBase copie = ContenuBase(*lecteur.BaseXi, false);
            // Servers and assignments are left out on both sides, so only accounts, groups and
            // users are compared.
            EXPECT_EQ(Texte(copie.Articles), Texte(ContenuBase(Base(), false).Articles));
            EXPECT_EQ(Texte(copie.MotsDePasse), Texte(QStringList(original.MotsDePasse.size(), QString())));
        }
        // The running base and its file are as they were, appended changes and all.
        EXPECT_EQ(Texte(ContenuBase(Base(), true).MotsDePasse), Texte(original.MotsDePasse));
        // The server's fetch had already compacted the file, so a difference here could only come
        // from the client's.
        EXPECT_EQ(ContenuFichier(Gestion->GetNomFichier()), fichierServi);
        EXPECT_TRUE(Entrees(temporaire.Dossier.path()).isEmpty());
    }
}

// Here the file is not fetched by a server first, so it still has its appended changes when the
// client asks. The test checks that the client gets a usable file without passwords and that the
// original does not move by a byte.
TEST_F(CommandesBaseUtilisateurs, AnAdministratorsClientGetsAProfilesFileWithEveryPasswordEmpty)
{
    ComplerBase();
    const TypeContenuBase original = ContenuBase(Base(), true);
    const QList<QByteArray> chiffres = MotsDePasseChiffres(Base());
    const QByteArray fichierAvant = ContenuFichier(Gestion->GetNomFichier());
    for (const QByteArray& chiffre : chiffres) {
        // The stored form of each password must be found in the original file, or the search in
        // the client's copy would pass for the wrong reason.
        ASSERT_TRUE(fichierAvant.contains(chiffre));
    }
    const int64_t queueAvant = Gestion->GetNetBase()->TailleQueue();
    TDossierTemporaireEssai temporaire;

    Client(G::GP_Client, E::EA_Authentifie, S::AutoriseModif, QStringLiteral("admin"));
    TCommandeFichierProfils recue(nullptr);
    Ref<IResultat> reponse;
    recue.Traiter(reponse);
    ASSERT_FALSE(reponse) << reponse->GetMessage().toStdString();
    EXPECT_EQ(recue.NomFichier(), QStringLiteral("base.profils"));
    const QByteArray contenu = recue.Contenu()->Octets();
    for (const QByteArray& chiffre : chiffres) {
        EXPECT_FALSE(contenu.contains(chiffre)) << "a stored password went to a client";
    }
    // Neither compacted nor written.
    EXPECT_EQ(ContenuFichier(Gestion->GetNomFichier()), fichierAvant);
    EXPECT_EQ(Gestion->GetNetBase()->TailleQueue(), queueAvant);
    // Checked before the next temporary folder is made, because that one is created inside this
    // folder and would be listed.
    EXPECT_TRUE(Entrees(temporaire.Dossier.path()).isEmpty());

    // The client opens it as a profiles file.
    QTemporaryDir ailleurs;
    const QString copie = ailleurs.filePath(QStringLiteral("base.profils"));
    {
        // The block closes the file, and so flushes it, before a base opens the same path.
        QFile fichier(copie);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        ASSERT_EQ(fichier.write(contenu), contenu.size());
    }
    Ref<TGestionBaseUtilisateurs> lecteur =
        CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, copie);
    lecteur->CreerBases();
    ASSERT_TRUE(lecteur->Charger(false));
    // The states are left out on both sides, since a profiles file does not keep them and the
    // running data server is in service.
    const TypeContenuBase lu = ContenuBase(*lecteur->GetBaseXiUTI(), true, false);
    EXPECT_EQ(Texte(lu.Articles), Texte(ContenuBase(Base(), true, false).Articles));
    EXPECT_EQ(Texte(lu.MotsDePasse), Texte(QStringList(original.MotsDePasse.size(), QString())));
}

TEST_F(CommandesBaseUtilisateurs, AFailedCopyForAClientLeavesNoTemporaryFileAndNoStream)
{
    ComplerBase();
    Client(G::GP_Client, E::EA_Authentifie, S::AutoriseModif, QStringLiteral("admin"));
    const QByteArray fichierAvant = ContenuFichier(Gestion->GetNomFichier());
    TDossierTemporaireEssai temporaire;
    // The users part goes through a file of its own: the disk fails while it is written.
    const int64_t taille = fichierAvant.size();
    struct Cas
    {
        const char* Panne;
        TypePanneDisque Disque;
    };
    const std::vector<Cas> cas = {
        {"no byte written", {.OctetsAvantEchec = 0, .Code = ENOSPC}},
        {"cut half-way", {.OctetsAvantEchec = taille / 2, .Code = ENOSPC}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Panne);
        // A new command for each failure, so its stream is known to be empty before the attempt.
        TCommandeRecupererBaseUtilisateurs recue(nullptr, true);
        bool leve = false;
        {
            // The failure lasts only as long as this block: it covers Traiter and ends before the
            // checks, which read the disk themselves.
            TPanneDisque panne(c.Disque);
            try {
                Ref<IResultat> reponse;
                // The failure must leave Traiter as an exception; a normal return, whatever the
                // answer, leaves "leve" false and fails the test.
                recue.Traiter(reponse);
            } catch (const Exception&) {
                leve = true;
            }
        }
        EXPECT_TRUE(leve) << "a failed copy answered success";
        // What was copied before the failure must not stay in the stream, where it could be taken
        // for a complete base.
        EXPECT_EQ(recue.Flux()->GetSize(), 0);
        EXPECT_TRUE(Entrees(temporaire.Dossier.path()).isEmpty())
            << Entrees(temporaire.Dossier.path()).join(u' ').toStdString();
        EXPECT_EQ(ContenuFichier(Gestion->GetNomFichier()), fichierAvant);
    }
    // The disk back, the same command goes through.
    TCommandeRecupererBaseUtilisateurs recue(nullptr, true);
    Ref<IResultat> reponse;
    recue.Traiter(reponse);
    EXPECT_FALSE(reponse);
    EXPECT_GT(recue.Flux()->GetSize(), 0);
    EXPECT_TRUE(Entrees(temporaire.Dossier.path()).isEmpty());
}

TEST_F(CommandesBaseUtilisateurs, NoOpenFileAnswersProfilPasDispo)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    // The connection is one that would be answered, so the error can only come from the file,
    // closed here beneath a base that stays loaded in memory.
    Gestion->GetNetBase()->FermerFichier();
    TCommandeFichierProfils commande(nullptr);
    Ref<IResultat> reponse;
    commande.Traiter(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    EXPECT_EQ(reponse->GetMessage(), QStringLiteral("Profil pas dispo"));
}

TEST_F(CommandesBaseUtilisateurs, LoadingCommandBytesAndTheLowByteOfItsKind)
{
    // Four different bytes in the number and a name with an accented letter make the byte order
    // and the text encoding visible in the result.
    TCommandeModificationChargementBase commande(nullptr, 0x01020304, TypeGenreBaseDemandee::GBD_BaseSauvegarde,
                                                 QStringLiteral("é"));
    TMemoryStream flux;
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        commande.EcrireModeRequete(f.get(), TFSModeRequete::Classe());
    }
    // After a 00 byte comes 0x01020304, low byte first, then the name: its count is 2 because it
    // counts UTF-8 bytes, and "é" is the two bytes c3 a9. The kind closes the request as 4 on four
    // bytes.
    EXPECT_EQ(flux.Octets().toHex(), QByteArray("00"
                                                "04030201"
                                                "02000000c3a9"
                                                "04000000"));

    struct Cas
    {
        QByteArray Genre;
        bool Lisible;
        TypeGenreBaseDemandee Attendu;
    };
    // Only the low byte of the kind counts: 01ffffff is read as 1, whatever the other three hold.
    // A low byte of 5 is no known kind and stops the reading, so the expected value of that row is
    // not used.
    const Cas cas[] = {
        {QByteArray::fromHex("02000000"), true, TypeGenreBaseDemandee::GBD_BaseAnneePrecedente},
        {QByteArray::fromHex("01ffffff"), true, TypeGenreBaseDemandee::GBD_BasePubliee},
        {QByteArray::fromHex("05000000"), false, TypeGenreBaseDemandee::GBD_Nul},
    };
    for (const Cas& c : cas) {
        // A request built by hand: the leading 00, connection 7, a name of zero bytes, then the
        // kind under test.
        TMemoryStream lu(QByteArray::fromHex("00"
                                             "07000000"
                                             "00000000") +
                         c.Genre);
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &lu, false));
        f->SetAvecException(true);
        TCommandeModificationChargementBase recue;
        if (!c.Lisible) {
            EXPECT_ANY_THROW(recue.LireModeRequete(f.get(), TFSModeRequete::Classe()));
            continue;
        }
        recue.LireModeRequete(f.get(), TFSModeRequete::Classe());
        EXPECT_EQ(recue.IdentConnexion(), 7u);
        EXPECT_EQ(recue.Genre(), c.Attendu);
    }
}

// Checks two lists of classes filled by two different functions: each must admit its own orders
// for the right kinds and refuse those of the other.
TEST_F(CommandesBaseUtilisateurs, ConnectionsMakeOnlyTheClassesListedForThem)
{
    // A mask with one bit per step: bit 2 admits step 2, the value passed to ClasseAutorisee
    // below, and not step 1, which is tried as well.
    constexpr uint32_t Authentifie = 1u << 2;
    TFabriqueOrdresReseau controleur;
    AutoriserCommandesBaseUtilisateurs(controleur, Authentifie);
    TFabriqueOrdresReseau copie;
    AutoriserOrdresModificationBaseUtilisateurs(copie, Authentifie);

    for (const char* nom : {"TCommandeRecupererBaseUtilisateurs", "TCommandeFichierProfils",
                            "TCommandeModificationChargementBase", "TCommandeSignalerDechargementBase"}) {
        SCOPED_TRACE(nom);
        for (G genre : {G::GP_Serveur, G::GP_ServeurHttp, G::GP_Relais}) {
            EXPECT_TRUE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(genre)));
        }
        for (G genre : {G::GP_ServiceWeb, G::GP_Inconnu, G::GP_Controleur}) {
            EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(genre)));
        }
        // Clients may ask for the base and its file (the commands answer administrators only),
        // never report a loaded base.
        const bool remise =
            QByteArray(nom) == "TCommandeRecupererBaseUtilisateurs" || QByteArray(nom) == "TCommandeFichierProfils";
        // Both sides must agree, so a client is admitted to the two fetches and refused the two
        // reports. The names are compared through QByteArray because comparing two char pointers
        // would compare addresses, not text.
        EXPECT_EQ(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Client)) != nullptr, remise);
        // The same class and kind as an admitted case, one step earlier: the mask alone refuses
        // it.
        EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 1, int(G::GP_Serveur)));
        EXPECT_FALSE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Controleur)));
    }
    for (const char* nom :
         {"TOrdreModificationServeurDonnees", "TOrdreModificationServeurSecondaire", "TOrdreModificationUtilisateur",
          "TOrdreModificationGroupeUtilisateurs", "TOrdreModificationAffectationUtilisateur"}) {
        SCOPED_TRACE(nom);
        // The modification orders go one way only: the first list refuses them to a server, and
        // the second admits them from the GP_Controleur kind but not from a server.
        EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Serveur)));
        EXPECT_TRUE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Controleur)));
        EXPECT_FALSE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Serveur)));
    }
}

} // namespace
} // namespace orv
