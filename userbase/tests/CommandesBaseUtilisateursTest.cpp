// The commands that hand out the user base or its file, and those that report a loaded base:
// who may send them (connection state, kind and user, as a table), what they answer, their
// bytes on the wire, and the classes a connection may have made from its frames.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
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

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

using essai_uti::Login;
using essai_uti::TGestionUtilisateurConnecteEssai;

class TServeurEssai : public essai_uti::TServeurNulEssai
{
public:
    bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) override
    {
        const auto client = Clients.constFind(ANumero);
        if (client == Clients.constEnd())
            return false;
        AClient.IdentConnexion = ANumero;
        AClient.IdentConnexionParent = ANumero;
        AClient.GenreClient = client->GenreClient;
        AClient.EtapeAuthentification = client->EtapeAuthentification;
        AClient.Statut = client->Statut;
        AClient.GenreUtilisateur = client->GenreUtilisateur;
        AClient.IdentUtilisateur = client->IdentUtilisateur;
        return true;
    }
    void GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre, const QString& ANomBase) override
    {
        Chargements << QStringLiteral("%1 %2 %3").arg(AIdentConnexion).arg(int(AGenre)).arg(ANomBase);
    }

    QMap<int32_t, TypeClientIP> Clients;
    QStringList Chargements;
};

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

constexpr int32_t Connexion = 7;

class CommandesBaseUtilisateurs : public ::testing::Test
{
protected:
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
        const uint32_t nServeur = Base().XiServeurDonnees()->CreerArticle(serveur);
        TypeGroupeUtilisateurs admins;
        InitialiserArticle(admins);
        admins.Nom = QStringLiteral("Admins");
        admins.Autorisations = TypeGenreAutorisation::GA_Admin;
        const uint32_t nAdmins = Base().XiGroupeUtilisateurs()->CreerArticle(admins);
        for (const char* login : {"admin", "simple", "invite"}) {
            TypeUtilisateur u;
            InitialiserArticle(u);
            u.LoginUtilisateur = Login(QString::fromLatin1(login));
            u.Nom = QString::fromLatin1(login);
            u.MotDePasse.SetEnClair(QStringLiteral("secret"));
            Base().XiUtilisateur()->CreerArticle(u);
            Idents[QString::fromLatin1(login)] = u.Ident;
        }
        Base().XiUtilisateur()->SetNumeroInvite(Base().XiUtilisateur()->NumeroParIdent(Idents[QStringLiteral("invite")]));
        // The guest in the administrators' group as well: he still administers nothing.
        for (const char* login : {"admin", "invite"}) {
            TypeAffectationUtilisateur a;
            InitialiserArticle(a);
            a.NumeroServeurDonnees = nServeur;
            a.NumeroGroupeUtilisateurs = nAdmins;
            a.NumeroUtilisateur = Base().XiUtilisateur()->NumeroParIdent(Idents[QString::fromLatin1(login)]);
            Base().XiAffectationUtilisateur()->CreerArticle(a);
        }
    }
    void TearDown() override
    {
        for (const TGUID& iid : {IGestionUtilisateurConnecte::IID, IServeur::IID, IGestionNetBaseUtilisateurs::IID,
                                 IGestionBaseUtilisateurs::IID, IPileGestionMessageSimple::IID})
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    }

    TBaseXiUTI& Base() { return *Gestion->GetBaseXiUTI(); }

    // The connection of the context, recorded as the server would.
    void Client(TypeGenreProcess AGenre, TypeEtapeAuthentification AEtape, TypeStatutConnection AStatut,
                const QString& AUtilisateur = QString())
    {
        TypeClientIP client;
        client.GenreClient = AGenre;
        client.EtapeAuthentification = AEtape;
        client.Statut = AStatut;
        client.IdentUtilisateur = AUtilisateur.isEmpty() ? 0 : Idents[AUtilisateur];
        Serveur->Clients[Connexion] = client;
        Contexte->DefinirContexte(Connexion, 0, 0, AStatut, 0, client.IdentUtilisateur, 0);
    }

    QTemporaryDir Dossier;
    Ref<TMessagesEssai> Messages = CreerRef<TMessagesEssai>();
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TServeurEssai> Serveur = CreerRef<TServeurEssai>();
    Ref<TGestionUtilisateurConnecteEssai> Contexte;
    QMap<QString, uint32_t> Idents;
};

using E = TypeEtapeAuthentification;
using G = TypeGenreProcess;
using S = TypeStatutConnection;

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
        bool Admis;
    };
    const Cas cas[] = {
        {"data server", true, G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif, "", true},
        {"http server", true, G::GP_ServeurHttp, E::EA_Authentifie, S::AutoriseConsult, "", true},
        {"relay", true, G::GP_Relais, E::EA_Authentifie, S::AutoriseModifRestreinte, "", true},
        {"server not ciphered yet", true, G::GP_Serveur, E::EA_Identifie, S::AutoriseModif, "", false},
        {"server only connected", true, G::GP_Serveur, E::EA_Connecte, S::AutoriseModif, "", false},
        {"server not logged in", true, G::GP_Serveur, E::EA_Authentifie, S::NonAutorise, "", false},
        {"server asking", true, G::GP_Serveur, E::EA_Authentifie, S::DemandeModif, "", false},
        {"administrator's client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "admin", false},
        {"plain client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "simple", false},
        {"guest client", true, G::GP_Client, E::EA_Authentifie, S::AutoriseModif, "invite", false},
        {"web service", true, G::GP_ServiceWeb, E::EA_Authentifie, S::AutoriseModif, "", false},
        {"unknown kind", true, G::GP_Inconnu, E::EA_Authentifie, S::AutoriseModif, "", false},
        {"connection the server does not have", false, G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif, "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Client(c.Genre, c.Etape, c.Statut, QString::fromLatin1(c.Utilisateur));
        if (!c.Connu)
            Serveur->Clients.remove(Connexion);
        Serveur->Chargements.clear();

        TCommandeRecupererBaseUtilisateurs recuperer(nullptr, true);
        TCommandeFichierProfils fichier(nullptr);
        TCommandeModificationChargementBase chargement(nullptr, 99, TypeGenreBaseDemandee::GBD_BaseArchive,
                                                       QStringLiteral("2024"));
        TCommandeSignalerDechargementBase dechargement(nullptr);
        for (TOrdreReseau* ordre : std::initializer_list<TOrdreReseau*>{&recuperer, &fichier, &chargement, &dechargement}) {
            SCOPED_TRACE(ordre->ClassName().toStdString());
            Ref<IResultat> reponse;
            ordre->Traiter(reponse);
            if (c.Admis) {
                EXPECT_FALSE(reponse) << reponse->GetMessage().toStdString();
            } else {
                ASSERT_TRUE(reponse);
                EXPECT_TRUE(reponse->EstErreur());
                EXPECT_EQ(reponse->GetMessage(),
                          QStringLiteral("La commande %1 n'est pas autorisée pour cette connexion").arg(ordre->ClassName()));
            }
        }
        EXPECT_EQ(recuperer.Flux()->GetSize() > 0, c.Admis);
        EXPECT_EQ(fichier.Contenu() != nullptr, c.Admis);
        // The connection is the context's, never the one the command names.
        const QStringList attendus =
            c.Admis ? QStringList{QStringLiteral("7 3 2024"), QStringLiteral("7 0 ")} : QStringList{};
        EXPECT_EQ(Serveur->Chargements, attendus);
    }
}

TEST_F(CommandesBaseUtilisateurs, AnOrderRunOutsideAConnectionIsRefused)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    Contexte->Reinitialiser();
    TCommandeFichierProfils fichier(nullptr);
    Ref<IResultat> reponse;
    fichier.Traiter(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    // Without the server's record either.
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    fichier.Traiter(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
}

TEST_F(CommandesBaseUtilisateurs, AnAdministratorsClientIsToldApartFromOtherClients)
{
    struct Cas
    {
        const char* Utilisateur;
        uint8_t GenreUtilisateur;
        TypeAccesBaseUtilisateurs Acces;
    };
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

TEST_F(CommandesBaseUtilisateurs, TheFetchedBaseTravelsAndReadsBackIntoAnotherBase)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    // The requesting program.
    QTemporaryDir autreDossier;
    Ref<TGestionBaseUtilisateurs> autre = CreerRef<TGestionBaseUtilisateurs>(
        Instanciateur.get(), nullptr, nullptr, autreDossier.filePath(QStringLiteral("copie.profils")));
    autre->CreerBases();
    ASSERT_TRUE(autre->Charger(true));
    for (bool partiel : {true, false}) {
        SCOPED_TRACE(partiel);
        TCommandeRecupererBaseUtilisateurs demande(nullptr, partiel);
        TMemoryStream requete;
        {
            TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &requete, false));
            demande.EcrireModeRequete(f.get(), TFSModeRequete::Classe());
        }
        EXPECT_EQ(requete.Octets().toHex(), QByteArray(partiel ? "0001" : "0000"));

        TCommandeRecupererBaseUtilisateurs recue;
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
        EXPECT_EQ(retour.GetPosition(), retour.GetSize());
        EXPECT_EQ(demande.Flux()->Octets(), recue.Flux()->Octets());

        // The users part is read by the manager through a whole-base read that leaves no
        // servers for the state blocks behind it; only the whole base is read back here.
        if (partiel)
            continue;
        autre->LireDepuisFlux(demande.Flux(), partiel);
        EXPECT_EQ(autre->GetBaseXiUTI()->XiUtilisateur()->NombreArticles(), Base().XiUtilisateur()->NombreArticles());
        EXPECT_NE(autre->GetBaseXiUTI()->XiUtilisateur()->NumeroParIdent(Idents[QStringLiteral("admin")]), 0u);
    }
}

TEST_F(CommandesBaseUtilisateurs, AnErrorAnswerIsKeptAndNothingIsRead)
{
    TCommandeRecupererBaseUtilisateurs demande(nullptr, true);
    TMemoryStream retour;
    {
        TCommandeRecupererBaseUtilisateurs refusee;
        Ref<IResultat> reponse;
        refusee.Traiter(reponse);
        ASSERT_TRUE(reponse);
        refusee.ExecuterLocalement(reponse);
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
        refusee.EcrireModeReponse(f.get(), TFSModeReponse::Classe());
    }
    retour.SetPosition(0);
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &retour, false));
    demande.LireModeReponse(f.get(), TFSModeReponse::Classe());
    const int avant = Base().XiUtilisateur()->NombreArticles();
    Ref<IResultat> reponse;
    demande.GetReponseParDefaut(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    EXPECT_EQ(Base().XiUtilisateur()->NombreArticles(), avant);
}

TEST_F(CommandesBaseUtilisateurs, TheProfilesFileTravelsWhole)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
    TCommandeFichierProfils recue;
    Ref<IResultat> reponse;
    recue.Traiter(reponse);
    ASSERT_FALSE(reponse);
    EXPECT_EQ(recue.NomFichier(), QStringLiteral("base.profils"));
    QFile disque(Gestion->GetNomFichier());
    ASSERT_TRUE(disque.open(QIODevice::ReadOnly));
    // Compacted before it goes: the file is its full image, which the copy holds byte for byte.
    EXPECT_EQ(recue.Contenu()->Octets(), disque.readAll());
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
    EXPECT_EQ(demande.Contenu()->GetPosition(), 0);
    // The name then the content, each behind its 4-byte count.
    const QByteArray nom = QByteArrayLiteral("\x0c\x00\x00\x00") + "base.profils";
    EXPECT_TRUE(octets.contains(nom));
    EXPECT_TRUE(octets.endsWith(recue.Contenu()->Octets()));

    // A cut answer is refused.
    TMemoryStream coupe(octets.left(octets.size() - 1));
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &coupe, false));
    f->SetAvecException(true);
    TCommandeFichierProfils autre(nullptr);
    EXPECT_ANY_THROW(autre.LireModeReponse(f.get(), TFSModeReponse::Classe()));
}

TEST_F(CommandesBaseUtilisateurs, NoOpenFileAnswersProfilPasDispo)
{
    Client(G::GP_Serveur, E::EA_Authentifie, S::AutoriseModif);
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
    TCommandeModificationChargementBase commande(nullptr, 0x01020304, TypeGenreBaseDemandee::GBD_BaseSauvegarde,
                                                 QStringLiteral("é"));
    TMemoryStream flux;
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        commande.EcrireModeRequete(f.get(), TFSModeRequete::Classe());
    }
    EXPECT_EQ(flux.Octets().toHex(), QByteArray("00" "04030201" "02000000c3a9" "04000000"));

    struct Cas
    {
        QByteArray Genre;
        bool Lisible;
        TypeGenreBaseDemandee Attendu;
    };
    const Cas cas[] = {
        {QByteArray::fromHex("02000000"), true, TypeGenreBaseDemandee::GBD_BaseAnneePrecedente},
        {QByteArray::fromHex("01ffffff"), true, TypeGenreBaseDemandee::GBD_BasePubliee},
        {QByteArray::fromHex("05000000"), false, TypeGenreBaseDemandee::GBD_Nul},
    };
    for (const Cas& c : cas) {
        TMemoryStream lu(QByteArray::fromHex("00" "07000000" "00000000") + c.Genre);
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

TEST_F(CommandesBaseUtilisateurs, ConnectionsMakeOnlyTheClassesListedForThem)
{
    constexpr uint32_t Authentifie = 1u << 2;
    TFabriqueOrdresReseau controleur;
    AutoriserCommandesBaseUtilisateurs(controleur, Authentifie);
    TFabriqueOrdresReseau copie;
    AutoriserOrdresModificationBaseUtilisateurs(copie, Authentifie);

    for (const char* nom : {"TCommandeRecupererBaseUtilisateurs", "TCommandeFichierProfils",
                            "TCommandeModificationChargementBase", "TCommandeSignalerDechargementBase"}) {
        SCOPED_TRACE(nom);
        for (G genre : {G::GP_Serveur, G::GP_ServeurHttp, G::GP_Relais})
            EXPECT_TRUE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(genre)));
        for (G genre : {G::GP_Client, G::GP_ServiceWeb, G::GP_Inconnu, G::GP_Controleur})
            EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(genre)));
        EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 1, int(G::GP_Serveur)));
        EXPECT_FALSE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Controleur)));
    }
    for (const char* nom : {"TOrdreModificationServeurDonnees", "TOrdreModificationServeurSecondaire",
                            "TOrdreModificationUtilisateur", "TOrdreModificationGroupeUtilisateurs",
                            "TOrdreModificationAffectationUtilisateur"}) {
        SCOPED_TRACE(nom);
        EXPECT_FALSE(controleur.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Serveur)));
        EXPECT_TRUE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Controleur)));
        EXPECT_FALSE(copie.ClasseAutorisee(QString::fromLatin1(nom), 2, int(G::GP_Serveur)));
    }
}

} // namespace
} // namespace orv
