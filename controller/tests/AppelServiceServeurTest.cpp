// Service calls on the real server, sent by the independent test peer over loopback: the user
// base as the controller's launch sets it up (its manager over a file, the applicative
// interlocutor 8 with the published-base service, the base's list published to it, the acting
// user taken from each connection), the peer on a thread of its own while this thread turns the
// server's socket loop.

#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "controller/KxServeur.h"
#include "controller/tests/ServeurPairEssai.h"

#include "foundation/DictionnaireExtensions.h"
#include "network/BlackListageClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/I_Serveur.h"
#include "network/Interlocuteur.h"
#include "network/OrdreInvocationService.h"
#include "network/ProxyServiceInvocable.h"
#include "network/VclCommTcp.h"
#include "platform/net/BoucleSockets.h"
#include "platform/stream/FileStream.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/FluxSerialisable.h"
#include "tables/file/EcrivainCommits.h"
#include "tables/file/NetBase.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "tests/peer/PairProtocole.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/ServiceBasePubliee.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;
namespace p = pair;
using namespace essai_serveur;

namespace {

class TAccesTableUtilisateursEssai : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableUtilisateursEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    explicit TAccesTableUtilisateursEssai(TGestionBaseUtilisateurs* AGestion) : FGestion(AGestion) {}
    TXiUtilisateur* GetXiUtilisateur() override
    {
        TBaseXiUTI* base = FGestion->GetBaseXiUTI();
        return base ? base->XiUtilisateur() : nullptr;
    }

private:
    TGestionBaseUtilisateurs* FGestion;
};

p::GuidPair EnGuidPair(const TGUID& AGuid)
{
    static_assert(sizeof(TGUID) == 16);
    p::GuidPair g{};
    std::memcpy(g.data(), &AGuid, 16);
    return g;
}

bool Contient(const p::Octets& AOctets, const std::string& ATexte)
{
    const p::Octets texte(ATexte.begin(), ATexte.end());
    return std::search(AOctets.begin(), AOctets.end(), texte.begin(), texte.end()) != AOctets.end();
}

constexpr int32_t Interlocuteur8 = 8;
constexpr int32_t TousLogues = 64;

// The disk's syncs made on the writer's thread held until let go (at the latest when this goes,
// so that a failure half-way still lets the writer go before what it waits on goes); those made
// on the loop's thread are counted and let through.
class TRetenueSynchronisations
{
public:
    TRetenueSynchronisations()
        : FPanne(TypePanneDisque{.Observateur = [this](const TypeOperationDisque& AOperation) {
              if (AOperation.Genre != TypeOperationDisque::TypeGenre::Synchronisation)
                  return;
              if (std::this_thread::get_id() == FBoucle) {
                  ++FSurBoucle;
                  return;
              }
              std::unique_lock attente(FVerrou);
              FRetenue = true;
              FChangement.wait(attente, [&] { return FLachee; });
          }})
    {}
    ~TRetenueSynchronisations() { Lacher(); }
    TRetenueSynchronisations(const TRetenueSynchronisations&) = delete;
    TRetenueSynchronisations& operator=(const TRetenueSynchronisations&) = delete;

    bool Retenue()
    {
        std::lock_guard attente(FVerrou);
        return FRetenue;
    }
    void Lacher()
    {
        {
            std::lock_guard attente(FVerrou);
            FLachee = true;
        }
        FChangement.notify_all();
    }
    int SurBoucle() const { return FSurBoucle; }
    // The syncs that come next held again, as before Lacher.
    void Reprendre()
    {
        std::lock_guard attente(FVerrou);
        FLachee = false;
        FRetenue = false;
    }

private:
    const std::thread::id FBoucle = std::this_thread::get_id();
    std::mutex FVerrou;
    std::condition_variable FChangement;
    bool FRetenue = false;
    bool FLachee = false;
    std::atomic<int> FSurBoucle{0};
    // Last: gone first, before what its observer uses.
    TPanneDisque FPanne;
};

class AppelServiceServeur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        FinaliserNotificationsBaseUtilisateurs();
        ASSERT_TRUE(Dossier.isValid());
        // Made once the change lists are empty: it registers in them to broadcast the changes.
        Serveur.reset(Creer<TKxServeur>(BlackList.get(), nullptr));

        BlackList->DeclarerEvenement(u"Identification"_s, true, true, 100, 0);
        BlackList->DeclarerEvenement(u"Authentification"_s, true, true, 100, 20);
        BlackList->DeclarerEvenement(u"EchangeDonnées"_s, true, true, 500, 0);
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1000000);
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 1000000);

        // The launch's order: the manager, the acting-user context over its users, the
        // applicative interlocutor the base publishes to, then the base itself.
        Gestion =
            CreerRef<TGestionBaseUtilisateurs>(CreerRef<TInstanciateurBaseUTIOVControleur>(nullptr, u"Racine1"_s).get(),
                                               nullptr, nullptr, Dossier.filePath(u"essai.profils"_s));
        TSingletonDictionnaireExtensions::AjouterExtensions(
            {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID}, Gestion);
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionUtilisateurConnecte::IID,
            Ref<IGestionUtilisateurConnecte>(CreerRef<TGestionUtilisateurConnecte>(
                Ref<IAccesTableUtilisateurs>(CreerRef<TAccesTableUtilisateursEssai>(Gestion.get())))));
        auto* applicatifs = Creer<TListeProxiesServicesApplicatifServeur>();
        Ref<IInterlocuteur> diffusion =
            CreerInterlocuteurDiffusionTCP(Interlocuteur8, static_cast<TKxClientServeur*>(Serveur.get()), applicatifs);
        ServiceBasePubliee = CreerRef<TServiceBasePublieeBaseUtilisateurs>(
            applicatifs, static_cast<IGestionNetBaseUtilisateurs*>(Gestion.get()));
        GetGestionnaireInterlocuteurs()->Ajouter({Interlocuteur8}, diffusion.get());
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(false));

        TBaseXiUTI* base = Gestion->GetBaseXiUTI();
        {
            TPorteeTravailSysteme systeme;
            TypeLoginChiffre login;
            login.SetEnClair(u"alice"_s);
            login.FModeComparaison = ModeComparaisonSansCasse;
            GetServiceUtilisateurDeBase(base)->Creer(QString(), u"Durand"_s, u"Alice"_s, login,
                                                     TypeGenreUtilisateur::GU_Standard, Alice);
        }
        ASSERT_NE(Alice, 0u);
        {
            TPorteeTravailSysteme systeme;
            GetServiceServeurDonneesDeBase(base)->Creer(u"S1"_s, ServeurS1);
        }
        ASSERT_NE(ServeurS1, 0u);
        IdentServeurS1 = base->XiServeurDonnees()->IdentParNumero(ServeurS1);
        TypeUtilisateur alice;
        base->XiUtilisateur()->GetArticle(Alice, alice);
        alice.MotDePasse.SetEnClair(u"alice-essai"_s);
        base->XiUtilisateur()->ModifierArticle(Alice, alice);
        IdentAlice = alice.Ident;

        Port = ActiverTcpBoucleLocale(*Serveur);
        ASSERT_NE(Port, 0);
    }

    void TearDown() override
    {
        TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
        Serveur->Desactiver(&arret, true);
        GetGestionnaireInterlocuteurs()->Vider();
        ServiceBasePubliee = nullptr;
        Gestion->LibererBases();
        for (const TGUID& iid :
             {IGestionUtilisateurConnecte::IID, IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID})
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
        Gestion = nullptr;
        Serveur.reset();
        FinaliserNotificationsBaseUtilisateurs();
        DefinirHorlogeReseau(nullptr);
    }

    // Connection, description, identification, authentication and, unless told otherwise,
    // login for modification with no data server.
    void Loguer(p::PairProtocole& APair, const std::string& ALogin, const std::string& AMotDePasse, bool ALogin_ = true)
    {
        ASSERT_TRUE(
            Pendant([&] { return APair.Ouvrir("127.0.0.1", Port, p::DonneesLogin::Client(ALogin, AMotDePasse)); }));
        if (!ALogin_)
            return;
        const auto login = Pendant([&] { return APair.Login(0, p::StatutDemandeModif); });
        ASSERT_TRUE(login.has_value());
        ASSERT_EQ(login->Resultat, p::ResultatLoginOk);
    }

    // The supervisor, who may write the base, and alice, a standard user.
    void LoguerSprEtAlice(p::PairProtocole& ASpr, p::PairProtocole& AAlice)
    {
        Loguer(ASpr, "SPR", "Racine1");
        Loguer(AAlice, "alice", "alice-essai");
    }

    // Alice's CAS identifier, set first to AValeur unless it is null.
    QString CasAlice(const QString& AValeur)
    {
        TXiUtilisateur* table = Gestion->GetBaseXiUTI()->XiUtilisateur();
        TypeUtilisateur u;
        table->GetArticle(Alice, u);
        if (!AValeur.isNull()) {
            u.IdentifiantCAS = AValeur;
            table->ModifierArticle(Alice, u);
        }
        return u.IdentifiantCAS;
    }

    QString NomAlice()
    {
        TypeUtilisateur u;
        Gestion->GetBaseXiUTI()->XiUtilisateur()->GetArticle(Alice, u);
        return u.Nom;
    }

    std::vector<QString> AdressesS1()
    {
        TypeServeurDonnees s;
        Gestion->GetBaseXiUTI()->XiServeurDonnees()->GetArticle(ServeurS1, s);
        return s.ParametresPublication.AdressesIPLocale;
    }

    // IServiceServeurDonnees.ModifierAdressesIpLocales on the server of ident AIdent: a call whose
    // values may be as large as a frame while each of its texts stays within its bound. AEnTrop
    // bytes past the parameters, or, negative, that many missing from the last address.
    static p::Octets ParametresAdresses(uint32_t AIdent, const std::vector<std::string>& AAdresses, int AEnTrop)
    {
        p::Octets o;
        p::AjouterU32(o, AIdent);
        p::AjouterI32(o, int32_t(AAdresses.size()) - 1);
        for (const std::string& a : AAdresses)
            p::AjouterTexte(o, a);
        o.resize(size_t(std::ptrdiff_t(o.size()) + AEnTrop), 0);
        return o;
    }
    // Above the size from which a call's reading leaves the loop, in addresses of 1,000
    // characters.
    static std::vector<std::string> GrandesAdresses()
    {
        // Two bytes a character, so that the call passes the size read off the loop while the
        // list keeps within the bound of its characters together.
        std::string accents;
        for (int i = 0; i < 496; ++i)
            accents += "\xc3\xa9";
        std::vector<std::string> adresses;
        for (size_t octets = 0; octets <= size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) + 4096;
             octets += 1004)
            adresses.push_back(std::to_string(adresses.size()) + accents + "-fin-ip");
        return adresses;
    }
    static std::vector<QString> EnTextes(const std::vector<std::string>& AAdresses)
    {
        std::vector<QString> textes;
        for (const std::string& a : AAdresses)
            textes.push_back(QString::fromStdString(a));
        return textes;
    }
    static const p::GuidPair& GuidServiceServeurDonnees()
    {
        static const p::GuidPair guid = p::GuidDepuisTexte("{BDA51CA6-C2B0-4474-AC85-D051EC15A47E}");
        return guid;
    }
    // ModifierAdressesIpLocales, its ninth method, after the three every invokable interface has.
    static constexpr int32_t MethodeModifierAdressesIpLocales = 3 + 8;

    // IServiceUtilisateur.EffacerIdentifiantCASTableau, its users' idents given.
    static constexpr int32_t MethodeEffacerIdentifiantCASTableau = 16;

    p::GuidPair ListeBase() { return EnGuidPair(Gestion->GetBaseXiUTI()->ListeProxies()->GetIdentifiantReseau()); }

    QTemporaryDir Dossier;
    TObjetPossede<TClassBlackListageClientServeur> BlackList{Creer<TClassBlackListageClientServeur>()};
    TObjetPossede<TKxServeur> Serveur;
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TServiceBasePublieeBaseUtilisateurs> ServiceBasePubliee;
    uint32_t ServeurS1 = 0;
    uint32_t IdentServeurS1 = 0;
    uint16_t Port = 0;
    uint32_t Alice = 0;
    uint32_t IdentAlice = 0;
};

TEST_F(AppelServiceServeur, TheSupervisorRenamesAUserAndAnotherLoggedInClientIsTold)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);

    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    EXPECT_EQ(liste, ListeBase());
    EXPECT_NE(liste, p::GuidNul);

    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Zoé Martin"); }));
    EXPECT_EQ(NomAlice(), u"Zoé Martin"_s);
    // The caller is logged in too: its copy of the change came while it waited for the answer,
    // and was kept.
    EXPECT_TRUE(std::any_of(spr.Notifications.begin(), spr.Notifications.end(), [&](const p::Notification& n) {
        const auto ordre = p::LireOrdreModification(n.Ordre);
        return ordre && ordre->Ident == IdentAlice;
    }));

    // The change went out before the call's answer, so before the answer to alice's own request.
    ASSERT_TRUE(Pendant([&] { return alice.Synchroniser().has_value(); }));
    std::optional<p::OrdreModification> change;
    for (const p::Notification& n : alice.Notifications) {
        if (n.NomOrdre != "TOrdreModificationUtilisateur")
            continue;
        EXPECT_EQ(n.AutorisationsSpeciales, TousLogues);
        EXPECT_EQ(n.Interlocuteur, Interlocuteur8);
        EXPECT_TRUE(Contient(n.Ordre, "Zoé Martin"));
        change = p::LireOrdreModification(n.Ordre);
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->Classe, "TORDREMODIFICATIONUTILISATEUR");
    EXPECT_EQ(change->Genre, p::GenreModification);
    EXPECT_EQ(change->Ident, IdentAlice);
}

// The rename's push to the disk held on the writer's thread: meanwhile the loop logs another
// connection in, while the caller's answer and the change told to alice wait; once the push is
// done the caller has its answer, and alice the change before the answer to her next request.
TEST_F(AppelServiceServeur, ARenameIsAnsweredAndToldOnlyOnceOnTheDiskWhileTheLoopServesOthers)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });

    TRetenueSynchronisations retenue;

    std::atomic<bool> fini{false};
    bool renomme = false;
    std::thread appel([&] {
        renomme = spr.ModifierNom(liste, IdentAlice, "Zoé Martin");
        fini = true;
    });
    while (!retenue.Retenue())
        TBoucleSockets::Instance().Traiter(5);
    // In memory already, on the disk not yet: the answer and alice's copy wait.
    EXPECT_EQ(NomAlice(), u"Zoé Martin"_s);
    p::PairProtocole autre;
    Loguer(autre, "alice", "alice-essai");
    EXPECT_FALSE(fini);
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreConnexionsRetenues(), 2u);

    retenue.Lacher();
    while (!fini)
        TBoucleSockets::Instance().Traiter(5);
    appel.join();
    EXPECT_TRUE(renomme) << spr.DerniereException();
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreConnexionsRetenues(), 0u);
    ASSERT_TRUE(Pendant([&] { return alice.Synchroniser().has_value(); }));
    EXPECT_TRUE(std::any_of(alice.Notifications.begin(), alice.Notifications.end(), [&](const p::Notification& n) {
        const auto ordre = p::LireOrdreModification(n.Ordre);
        return n.NomOrdre == "TOrdreModificationUtilisateur" && ordre && ordre->Ident == IdentAlice;
    }));
}

// A pass sending the frames held until their change is on the disk times, for the pause of the
// calls in turns, only the frames of the commits those follow: another connection's change sent
// in the same passes adds nothing to it.
TEST_F(AppelServiceServeur, APassSendingHeldFramesCountsOnlyThoseOfTheFollowedCommitsIntoThePause)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    const auto sansMesure = qScopeGuard([&] {
        tcp->TicketSuivi = nullptr;
        tcp->CompterLiberationTrames = nullptr;
    });
    for (const bool suivi : {false, true}) {
        SCOPED_TRACE(suivi ? "the change's commit followed" : "another connection's change");
        std::chrono::nanoseconds compte{0};
        int passes = 0;
        tcp->TicketSuivi = [suivi](uint64_t) { return suivi; };
        tcp->CompterLiberationTrames = [&](std::chrono::nanoseconds ADuree, uint64_t) {
            compte += ADuree;
            ++passes;
        };
        TRetenueSynchronisations retenue;
        std::atomic<bool> fini{false};
        bool renomme = false;
        std::thread appel([&] {
            renomme = spr.ModifierNom(liste, IdentAlice, suivi ? "Zoé Martin" : "Zoé Durand");
            fini = true;
        });
        while (!retenue.Retenue())
            TBoucleSockets::Instance().Traiter(5);
        retenue.Lacher();
        while (!fini)
            TBoucleSockets::Instance().Traiter(5);
        appel.join();
        EXPECT_TRUE(renomme) << spr.DerniereException();
        EXPECT_GT(passes, 0) << "no held frame was sent";
        if (suivi) {
            EXPECT_GT(compte, std::chrono::nanoseconds(0));
        } else {
            EXPECT_EQ(compte, std::chrono::nanoseconds(0));
        }
    }
}

// Enough logged-in peers for the change's sends to be shared between threads: those that left
// without a word just before it cost nothing to the others, each of which reads the change once
// with its own key, ahead of the answer to its next request.
TEST_F(AppelServiceServeur, AChangeToldToManyPeersReachesEveryOneStillThereWhoeverLeftJustBefore)
{
    constexpr size_t Pairs = 80;
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    for (size_t i = 0; i < Pairs; ++i) {
        pairs.push_back(std::make_unique<p::PairProtocole>());
        Loguer(*pairs.back(), "alice", "alice-essai");
    }
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    for (size_t i = 0; i < Pairs; i += 9)
        pairs[i]->Fermer();

    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Zoé Martin"); }));
    for (size_t i = 0; i < Pairs; ++i) {
        if (i % 9 == 0)
            continue;
        p::PairProtocole& pair = *pairs[i];
        ASSERT_TRUE(Pendant([&] { return pair.Synchroniser().has_value(); })) << i;
        const auto changes =
            std::count_if(pair.Notifications.begin(), pair.Notifications.end(), [&](const p::Notification& n) {
                const auto ordre = p::LireOrdreModification(n.Ordre);
                return n.NomOrdre == "TOrdreModificationUtilisateur" && ordre && ordre->Ident == IdentAlice &&
                       Contient(n.Ordre, "Zoé Martin");
            });
        EXPECT_EQ(changes, 1) << i;
    }
}

TEST_F(AppelServiceServeur, ACallInSimulationAnswersButChangesNothing)
{
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    p::Octets parametres;
    p::AjouterU32(parametres, IdentAlice);
    p::AjouterTexte(parametres, "Simulé");
    const p::ResultatAppel r = Pendant([&] {
        return spr.AppelerService(Interlocuteur8, ListeBase(), p::GuidServiceUtilisateur(), p::MethodeModifierNom,
                                  parametres, p::Octets{'S', 'I', 'M', 'U', 'L', 'A', 'T', 'I', 'O', 'N'});
    });
    EXPECT_FALSE(r.Exception) << r.MessageException;
    EXPECT_TRUE(r.Resultat.empty());
    EXPECT_EQ(NomAlice(), u"Durand"_s);
}

TEST_F(AppelServiceServeur, CallsTheServerCannotServeAnswerTheExceptionOrder)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = ListeBase();
    p::Octets renommer;
    p::AjouterU32(renommer, IdentAlice);
    p::AjouterTexte(renommer, "Autre");
    p::Octets inconnu;
    p::AjouterU32(inconnu, IdentAlice + 1000);
    p::AjouterTexte(inconnu, "Autre");
    p::Octets coupe;
    p::AjouterU32(coupe, IdentAlice);
    p::GuidPair absente{};
    absente[0] = 1;

    const struct
    {
        const char* Cas;
        p::PairProtocole* Pair;
        p::GuidPair Liste;
        p::GuidPair Service;
        int32_t Methode;
        p::Octets Parametres;
        p::Octets Annexes;
        std::string Message; // the start of the answered message; empty: any message
    } cas[] = {
        {"a list nobody registered",
         &spr,
         absente,
         p::GuidServiceUtilisateur(),
         p::MethodeModifierNom,
         renommer,
         {},
         "Liste proxies non recensée {00000001-0000-0000-0000-000000000000}"},
        {"a service the applicative list does not hold",
         &spr,
         p::GuidNul,
         p::GuidServiceUtilisateur(),
         p::MethodeModifierNom,
         renommer,
         {},
         "Service non recensé {962FC43B-DBEB-4C81-901F-C9CC16B65FCD}"},
        {"a method past the service's last", &spr, liste, p::GuidServiceUtilisateur(), 99, renommer, {}, ""},
        {"a negative method", &spr, liste, p::GuidServiceUtilisateur(), -1, renommer, {}, ""},
        {"a method of the root interface", &spr, liste, p::GuidServiceUtilisateur(), 1, {}, {}, ""},
        {"parameters cut short", &spr, liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom, coupe, {}, ""},
        {"a user that does not exist",
         &spr,
         liste,
         p::GuidServiceUtilisateur(),
         p::MethodeModifierNom,
         inconnu,
         {},
         ""},
        {"annex data of an unknown kind", &spr, liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom, renommer,
         p::Octets{'A', 'U', 'T', 'R', 'E'}, "Le serveur a reçu des données dans un format inconnu"},
        {"a user who administers no server",
         &alice,
         liste,
         p::GuidServiceUtilisateur(),
         p::MethodeModifierNom,
         renommer,
         {},
         "Modification de la base utilisateurs refusée : droits insuffisants"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const p::ResultatAppel r = Pendant([&] {
            return c.Pair->AppelerService(Interlocuteur8, c.Liste, c.Service, c.Methode, c.Parametres, c.Annexes);
        });
        EXPECT_TRUE(r.Exception);
        EXPECT_FALSE(r.MessageException.empty());
        EXPECT_EQ(r.MessageException.substr(0, c.Message.size()), c.Message) << r.MessageException;
        EXPECT_TRUE(r.Resultat.empty());
    }
    EXPECT_EQ(NomAlice(), u"Durand"_s);
    // Refused calls leave the connections as they were: the next call is served.
    EXPECT_EQ(Pendant([&] { return spr.IdentifiantBasePubliee(); }), liste);
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Martin"); }));
    EXPECT_EQ(NomAlice(), u"Martin"_s);
}

TEST_F(AppelServiceServeur, ALargeCallIsReadOffTheLoopAndAnsweredAsTheSameCallReadOnIt)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const std::vector<std::string> grandes = GrandesAdresses();
    const std::vector<std::string> petites{"10.0.0.1"};
    const struct
    {
        const char* Cas;
        p::PairProtocole* Pair;
        uint32_t Ident;
        int EnTrop;
        // The start of the answered message, the same for both sizes; empty: any message.
        std::string Message;
        // Whether the call's values are read at all: a call its caller may not make is refused
        // before they are, and before they are even copied out of its frame.
        bool Lues = true;
    } cas[] = {
        {"a server that does not exist", &spr, IdentServeurS1 + 1000, 0, ""},
        {"bytes left over after the parameters", &spr, IdentServeurS1, 3, "Les paramètres reçus pour la méthode"},
        {"an address cut short", &spr, IdentServeurS1, -2, ""},
        {"a server that does not exist and an address cut short", &spr, IdentServeurS1 + 1000, -2, ""},
        {"a user who administers no server", &alice, IdentServeurS1, 0,
         "Modification de la base utilisateurs refusée : droits insuffisants", false},
        {"a user who administers no server, with an address cut short", &alice, IdentServeurS1 + 1000, -2,
         "Modification de la base utilisateurs refusée : droits insuffisants", false},
    };
    const size_t avant = Serveur->OrdresLusHorsBoucle();
    const size_t valeursAvant = Serveur->ValeursLuesHorsBoucle();
    size_t grands = 0;
    size_t lues = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        // The same call small, read on the loop, then large, read by a worker, its values too.
        std::vector<p::ResultatAppel> resultats;
        const uint64_t copiesAvant = TPreparationOrdreInvocation::OctetsCopies();
        for (const std::vector<std::string>* adresses : {&petites, &grandes}) {
            resultats.push_back(Pendant([&] {
                return c.Pair->AppelerService(Interlocuteur8, liste, GuidServiceServeurDonnees(),
                                              MethodeModifierAdressesIpLocales,
                                              ParametresAdresses(c.Ident, *adresses, c.EnTrop), {}, 30000);
            }));
        }
        const uint64_t copies = TPreparationOrdreInvocation::OctetsCopies() - copiesAvant;
        if (c.Lues) {
            EXPECT_GT(copies, uint64_t(TCommunicationTrames::SeuilDonneesHorsBoucle));
        } else {
            EXPECT_EQ(copies, 0u) << "a refused call's values were copied";
        }
        ++grands;
        lues += c.Lues ? 1 : 0;
        EXPECT_EQ(Serveur->OrdresLusHorsBoucle() - avant, grands);
        EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - valeursAvant, lues);
        for (const p::ResultatAppel& r : resultats) {
            EXPECT_TRUE(r.Exception);
            EXPECT_EQ(r.MessageException.substr(0, c.Message.size()), c.Message) << r.MessageException;
        }
        EXPECT_EQ(resultats[0].MessageException, resultats[1].MessageException);
        EXPECT_TRUE(AdressesS1().empty());
    }
    // Granted, the large call runs: its answer comes after it ran, and the connection's next
    // call after that answer.
    const p::ResultatAppel change = Pendant([&] {
        return spr.AppelerService(Interlocuteur8, liste, GuidServiceServeurDonnees(), MethodeModifierAdressesIpLocales,
                                  ParametresAdresses(IdentServeurS1, grandes, 0), {}, 30000);
    });
    EXPECT_EQ(Serveur->OrdresLusHorsBoucle() - avant, grands + 1);
    EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - valeursAvant, lues + 1);
    EXPECT_FALSE(change.Exception) << change.MessageException;
    EXPECT_EQ(AdressesS1(), EnTextes(grandes));
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Martin"); }));
    EXPECT_EQ(NomAlice(), u"Martin"_s);
}

// A large call that its list, its service or its method's number refuse, whoever sends it, is
// answered as the same call read on the loop, and nothing of its values is copied out of its
// frame: the call raises before it reads any. Copied, a user without any right had a worker copy
// 190 MiB for each such call.
TEST_F(AppelServiceServeur, ALargeCallRefusedBeforeItReadsItsValuesIsAnsweredWithoutCopyingThem)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    p::GuidPair absente{};
    absente[0] = 1;
    const struct
    {
        const char* Cas;
        p::GuidPair Liste;
        p::GuidPair Service;
        int32_t Methode;
        std::string Message;
    } cas[] = {
        {"a list nobody registered", absente, GuidServiceServeurDonnees(), MethodeModifierAdressesIpLocales,
         "Liste proxies non recensée"},
        {"a service the list does not hold", liste, absente, MethodeModifierAdressesIpLocales, "Service non recensé"},
        {"a method past the service's last", liste, GuidServiceServeurDonnees(), 999, ""},
        {"a negative method", liste, GuidServiceServeurDonnees(), -1, ""},
        {"a method of the root interface", liste, GuidServiceServeurDonnees(), 1, ""},
    };
    const size_t avant = Serveur->OrdresLusHorsBoucle();
    size_t grands = 0;
    for (p::PairProtocole* pair : {&spr, &alice})
        for (const auto& c : cas) {
            SCOPED_TRACE(c.Cas);
            std::vector<p::ResultatAppel> resultats;
            uint64_t copies = 0;
            for (const std::vector<std::string>& adresses : {std::vector<std::string>{"10.0.0.1"}, GrandesAdresses()}) {
                const uint64_t copiesAvant = TPreparationOrdreInvocation::OctetsCopies();
                resultats.push_back(Pendant([&] {
                    return pair->AppelerService(Interlocuteur8, c.Liste, c.Service, c.Methode,
                                                ParametresAdresses(IdentServeurS1, adresses, 0), {}, 30000);
                }));
                copies = TPreparationOrdreInvocation::OctetsCopies() - copiesAvant;
            }
            EXPECT_EQ(Serveur->OrdresLusHorsBoucle() - avant, ++grands);
            EXPECT_EQ(copies, 0u) << "the values were copied";
            for (const p::ResultatAppel& r : resultats) {
                EXPECT_TRUE(r.Exception);
                EXPECT_FALSE(r.MessageException.empty());
                EXPECT_EQ(r.MessageException.substr(0, c.Message.size()), c.Message) << r.MessageException;
            }
            EXPECT_EQ(resultats[0].MessageException, resultats[1].MessageException);
        }
    EXPECT_TRUE(AdressesS1().empty());
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Martin"); }));
    EXPECT_EQ(NomAlice(), u"Martin"_s);
}

// Annex data of any length but none or the simulation marker's is refused by its length alone,
// before the call's rights and before any of its values are read: a large call carrying megabytes
// of it, granted or not, its method checking its rights before reading or by its own rules, is
// answered as the same call with five bytes of it, and nothing of it is copied out of its frame.
// Copied, a user without any right had a worker copy 190 MiB a call.
TEST_F(AppelServiceServeur, ALargeCallsAnnexDataOfAnUnknownKindIsRefusedWithoutCopyingIt)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const p::Octets grandesAnnexes(size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) * 2, 'A');
    const p::Octets petitesAnnexes{'A', 'U', 'T', 'R', 'E'};
    // IServiceUtilisateur.ModifierMotDePasse: a user may change his own, its body decides.
    constexpr int32_t MethodeModifierMotDePasse = 8;
    p::Octets motDePasse;
    p::AjouterU32(motDePasse, IdentAlice);
    p::AjouterTexte(motDePasse, "secret");
    const struct
    {
        const char* Cas;
        p::PairProtocole* Pair;
        p::GuidPair Service;
        int32_t Methode;
        p::Octets Parametres;
    } cas[] = {
        {"a user who administers no server", &alice, GuidServiceServeurDonnees(), MethodeModifierAdressesIpLocales,
         ParametresAdresses(IdentServeurS1, {"10.0.0.1"}, 0)},
        {"a user who administers no server, large values", &alice, GuidServiceServeurDonnees(),
         MethodeModifierAdressesIpLocales, ParametresAdresses(IdentServeurS1, GrandesAdresses(), 0)},
        {"the supervisor, large values", &spr, GuidServiceServeurDonnees(), MethodeModifierAdressesIpLocales,
         ParametresAdresses(IdentServeurS1, GrandesAdresses(), 0)},
        {"a method of its own rules", &alice, p::GuidServiceUtilisateur(), MethodeModifierMotDePasse, motDePasse},
    };
    const size_t avant = Serveur->OrdresLusHorsBoucle();
    size_t grands = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        std::vector<p::ResultatAppel> resultats;
        uint64_t copies = 0;
        for (const p::Octets* annexes : {&petitesAnnexes, &grandesAnnexes}) {
            const uint64_t copiesAvant = TPreparationOrdreInvocation::OctetsCopies();
            resultats.push_back(Pendant([&] {
                return c.Pair->AppelerService(Interlocuteur8, liste, c.Service, c.Methode, c.Parametres, *annexes,
                                              30000);
            }));
            copies = TPreparationOrdreInvocation::OctetsCopies() - copiesAvant;
        }
        // Read by a worker: the call with the large annex data, and the other when its values are large.
        grands += c.Parametres.size() > size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) ? 2 : 1;
        EXPECT_EQ(Serveur->OrdresLusHorsBoucle() - avant, grands);
        EXPECT_EQ(copies, 0u) << "the annex data or the values were copied";
        for (const p::ResultatAppel& r : resultats) {
            EXPECT_TRUE(r.Exception);
            const std::string attendu = "Le serveur a reçu des données dans un format inconnu";
            EXPECT_EQ(r.MessageException.substr(0, attendu.size()), attendu) << r.MessageException;
        }
        EXPECT_TRUE(AdressesS1().empty());
    }
    // The connections serve their next call.
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Martin"); }));
    EXPECT_EQ(NomAlice(), u"Martin"_s);
}

// A granted call whose values hold millions of article numbers is read off the loop like any
// large call: the loop looks up each distinct ident once, in turns (the table holds so many
// users, the first unknown ident ends the lookups), and the call answers as read on the loop.
// So is one whose numbers are more than a turn's lookups though its bytes are below the size from
// which other calls' values leave the loop: read there, each of its 262,143 numbers was looked up
// by the loop in one piece.
TEST_F(AppelServiceServeur, AGrantedCallOfManyUserNumbersIsReadOffTheLoopAndLooksUpEachUserOnce)
{
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    TXiUtilisateur* table = Gestion->GetBaseXiUTI()->XiUtilisateur();
    const auto tableau = [&](size_t nombre, uint32_t AInconnu) {
        p::Octets o;
        p::AjouterI32(o, int32_t(nombre) - 1);
        for (size_t i = 0; i < nombre; ++i)
            p::AjouterU32(o, i == nombre / 2 && AInconnu != 0 ? AInconnu : (i % 3 == 0 ? 0 : IdentAlice));
        return o;
    };
    const size_t utilisateurs = size_t(table->ListeNumerosParIdent().Length());
    const struct
    {
        const char* Cas;
        uint32_t Inconnu;
        std::string Message; // empty: the call succeeds
    } cas[] = {
        {"every element alice or nobody", 0, ""},
        {"a number of no user half-way", 0x7FFFFF00u, "Article inexistant"},
    };
    // Past the size from which any call's values leave the loop, then just below it, then a few
    // turns' lookups.
    const size_t nombres[] = {size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) / 4 + 1024,
                              size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) / 4 - 1,
                              4 * TLectureAnticipee::ResolutionsParTour};
    for (const size_t nombre : nombres)
        for (const auto& c : cas) {
            SCOPED_TRACE(c.Cas);
            SCOPED_TRACE(nombre);
            CasAlice(u"cas-alice"_s);
            const size_t valeursAvant = Serveur->ValeursLuesHorsBoucle();
            const uint64_t recherchesAvant = TSerialisateurNumeroArticle::NombreResolutions();
            const p::ResultatAppel r = Pendant([&] {
                return spr.AppelerService(Interlocuteur8, liste, p::GuidServiceUtilisateur(),
                                          MethodeEffacerIdentifiantCASTableau, tableau(nombre, c.Inconnu), {}, 30000);
            });
            EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - valeursAvant, 1u);
            EXPECT_LE(TSerialisateurNumeroArticle::NombreResolutions() - recherchesAvant, utilisateurs + 1);
            EXPECT_EQ(r.Exception, !c.Message.empty()) << r.MessageException;
            EXPECT_EQ(r.MessageException.substr(0, c.Message.size()), c.Message) << r.MessageException;
            EXPECT_EQ(CasAlice(QString()), c.Message.empty() ? QString() : u"cas-alice"_s);
        }
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Martin"); }));
    EXPECT_EQ(NomAlice(), u"Martin"_s);
}

// The same array of user numbers answers the same read on the loop or, one number past the size
// from which its idents are looked up in turns, read ahead: for its first number of no user, or
// refused before any is read to a user without the right to write, which nothing reads ahead
// whatever its size; the other user's calls after it are answered in turn.
TEST_F(AppelServiceServeur, AnArrayOfUserNumbersAnswersTheSameOnEitherSideOfTheSizeReadAhead)
{
    p::PairProtocole spr;
    p::PairProtocole alice;
    LoguerSprEtAlice(spr, alice);
    const auto tableau = [&](size_t ANombre, uint32_t AInconnu) {
        p::Octets o;
        p::AjouterI32(o, int32_t(ANombre) - 1);
        for (size_t i = 0; i < ANombre; ++i)
            p::AjouterU32(o, i == ANombre - 1 && AInconnu != 0 ? AInconnu : IdentAlice);
        return o;
    };
    // The count and the numbers: at the size read on the loop, then one number past it.
    const size_t auSeuil = (TLectureAnticipee::SeuilIdentsHorsBoucle - 4) / 4;
    const struct
    {
        const char* Cas;
        p::PairProtocole* Pair;
        uint32_t Inconnu;
        bool Efface;     // the call succeeds
        bool LuEnAvance; // past the size
    } cas[] = {
        {"granted", &spr, 0, true, true},
        {"granted, its last number of no user", &spr, 0x7FFFFF00u, false, true},
        {"refused", &alice, 0, false, false},
        {"refused, its last number of no user", &alice, 0x7FFFFF00u, false, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        std::vector<std::string> reponses;
        for (const size_t nombre : {auSeuil, auSeuil + 1}) {
            SCOPED_TRACE(nombre);
            CasAlice(u"cas-alice"_s);
            const size_t valeursAvant = Serveur->ValeursLuesHorsBoucle();
            const p::GuidPair liste = Pendant([&] { return c.Pair->IdentifiantBasePubliee(); });
            const p::ResultatAppel r = Pendant([&] {
                return c.Pair->AppelerService(Interlocuteur8, liste, p::GuidServiceUtilisateur(),
                                              MethodeEffacerIdentifiantCASTableau, tableau(nombre, c.Inconnu), {},
                                              30000);
            });
            EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - valeursAvant, nombre > auSeuil && c.LuEnAvance ? 1u : 0u);
            EXPECT_EQ(r.Exception, !c.Efface) << r.MessageException;
            reponses.push_back(r.MessageException);
            EXPECT_EQ(CasAlice(QString()), c.Efface ? QString() : u"cas-alice"_s);
            const p::GuidPair listeSpr = Pendant([&] { return spr.IdentifiantBasePubliee(); });
            EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(listeSpr, IdentAlice, "Martin"); }));
            EXPECT_EQ(NomAlice(), u"Martin"_s);
        }
        EXPECT_EQ(reponses[0], reponses[1]);
    }
}

// The users' changes the loop tells, in order: their idents.
struct TJournalUtilisateurs
{
    std::vector<uint32_t> Idents;
    void Utilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent, TXiUtilisateur*)
    {
        if (AGenre == TypeGenreModifBU::GM_Modification)
            Idents.push_back(AIdent);
    }
    TypeNotifierChangementUtilisateurs Methode()
    {
        return TypeNotifierChangementUtilisateurs::De<&TJournalUtilisateurs::Utilisateurs>(this);
    }
    // How many of the changes told are of AUtilisateurs.
    size_t Parmi(const std::vector<uint32_t>& AUtilisateurs) const
    {
        return size_t(std::count_if(Idents.begin(), Idents.end(), [&](uint32_t AIdent) {
            return std::find(AUtilisateurs.begin(), AUtilisateurs.end(), AIdent) != AUtilisateurs.end();
        }));
    }
};

class AppelServiceServeurEnTours : public AppelServiceServeur
{
protected:
    void SetUp() override
    {
        AppelServiceServeur::SetUp();
        if (HasFatalFailure())
            return;
        TBaseXiUTI* base = Gestion->GetBaseXiUTI();
        TPorteeTravailSysteme systeme;
        for (size_t i = 0; i < Nombre; ++i) {
            TypeLoginChiffre login;
            login.SetEnClair(QStringLiteral("cas%1").arg(i));
            uint32_t numero = 0;
            GetServiceUtilisateurDeBase(base)->Creer(QString(), QStringLiteral("Cas%1").arg(i), QString(), login,
                                                     TypeGenreUtilisateur::GU_Standard, numero);
            ASSERT_NE(numero, 0u);
            Numeros.push_back(numero);
            TypeUtilisateur u;
            base->XiUtilisateur()->GetArticle(numero, u);
            Idents.push_back(u.Ident);
        }
        Remplir();
        AjouterNotifierChangementUtilisateurs(Journal.Methode());
        // One user a turn: how many turns and what comes between them does not hang on the clock.
        Serveur->DureeToursSuites = std::chrono::nanoseconds(0);
    }
    void TearDown() override
    {
        SupprimerNotifierChangementUtilisateurs(Journal.Methode());
        AppelServiceServeur::TearDown();
    }

    // Every user of the call with an identifier of his own, set as another program would.
    void Remplir()
    {
        for (size_t i = 0; i < Nombre; ++i)
            DefinirCAS(i, QStringLiteral("cas-%1").arg(i));
    }
    void DefinirCAS(size_t AIndice, const QString& AValeur)
    {
        TXiUtilisateur* table = Gestion->GetBaseXiUTI()->XiUtilisateur();
        TypeUtilisateur u;
        table->GetArticle(Numeros[AIndice], u);
        u.IdentifiantCAS = AValeur;
        table->ModifierArticle(Numeros[AIndice], u);
    }
    QString CAS(size_t AIndice)
    {
        TypeUtilisateur u;
        Gestion->GetBaseXiUTI()->XiUtilisateur()->GetArticle(Numeros[AIndice], u);
        return u.IdentifiantCAS;
    }
    // Every user in order, then nobody and the first and last again.
    p::Octets Parametres() const { return Parametres(Idents); }
    static p::Octets Parametres(const std::vector<uint32_t>& AIdents)
    {
        std::vector<uint32_t> tableau = AIdents;
        tableau.insert(tableau.end(), {0, AIdents.front(), AIdents.back(), AIdents.front()});
        p::Octets o;
        p::AjouterI32(o, int32_t(tableau.size()) - 1);
        for (const uint32_t ident : tableau)
            p::AjouterU32(o, ident);
        return o;
    }

    // SPR logged in on APair: the server's connections that came with him (one).
    std::vector<int32_t> LoguerSpr(p::PairProtocole& APair)
    {
        TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
        const std::vector<int32_t> avant = tcp->TableClientConnecte()->Idents();
        Loguer(APair, "SPR", "Racine1");
        std::vector<int32_t> nouvelles;
        for (const int32_t ident : tcp->TableClientConnecte()->Idents()) {
            if (std::find(avant.begin(), avant.end(), ident) == avant.end())
                nouvelles.push_back(ident);
        }
        return nouvelles;
    }
    // The call clearing AParametres' users sent by APair, its answer left for the test to read, or not.
    void EnvoyerEffacement(p::PairProtocole& APair, const p::GuidPair& AListe, const p::Octets& AParametres)
    {
        Pendant([&] {
            APair.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                               p::DonneesEnvoiOrdreReseau(p::NomOrdreInvocationService, 0, Interlocuteur8,
                                                          p::OrdreInvocationService(AListe, p::GuidServiceUtilisateur(),
                                                                                    MethodeEffacerIdentifiantCASTableau,
                                                                                    AParametres, {}),
                                                          APair.IdentConnexion));
            return true;
        });
    }

    // The call clearing AParametres' users made by APair on a thread of its own, as a program
    // waiting for its answer makes it: Fini once Resultat holds the answer.
    struct TAppelEffacement
    {
        TAppelEffacement(p::PairProtocole& APair, const p::GuidPair& AListe, const p::Octets& AParametres)
            : Fil([this, &APair, AListe, AParametres] {
                  Resultat = APair.AppelerService(Interlocuteur8, AListe, p::GuidServiceUtilisateur(),
                                                  MethodeEffacerIdentifiantCASTableau, AParametres, {}, 120000);
                  Fini = true;
              })
        {}
        ~TAppelEffacement()
        {
            if (Fil.joinable())
                Fil.join();
        }
        std::atomic<bool> Fini{false};
        p::ResultatAppel Resultat;
        // Last, for the thread to start once what it writes is made.
        std::thread Fil;
    };

    static constexpr size_t Nombre = 300;
    std::vector<uint32_t> Numeros;
    std::vector<uint32_t> Idents;
    TJournalUtilisateurs Journal;
};

// A granted call naming many users is written a piece at a time, a turn of the loop each: another
// connection's call is answered between two pieces, a user set again by another writer after his
// turn keeps the new value while one set before it is emptied, each user is told once, and the
// caller's answer comes once the last is written.
TEST_F(AppelServiceServeurEnTours, AGrantedCallNamingManyUsersIsWrittenInTurnsWhileTheLoopServesOthers)
{
    p::PairProtocole spr;
    p::PairProtocole autre;
    Loguer(spr, "SPR", "Racine1");
    Loguer(autre, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const p::GuidPair listeAutre = Pendant([&] { return autre.IdentifiantBasePubliee(); });
    const p::Octets parametres = Parametres();

    TAppelEffacement appel(spr, liste, parametres);
    std::atomic<bool> autreFini{false};
    bool renomme = false;
    std::thread autreAppel;
    bool repris = false;
    size_t passesAvecEcritures = 0;
    size_t ecritesAuRetour = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((!appel.Fini || !autreFini) && std::chrono::steady_clock::now() < limite) {
        const size_t avant = Journal.Parmi(Idents);
        TBoucleSockets::Instance().Traiter(5);
        const size_t apres = Journal.Parmi(Idents);
        if (apres > avant)
            ++passesAvecEcritures;
        if (appel.Fini && ecritesAuRetour == 0)
            ecritesAuRetour = std::max<size_t>(apres, 1);
        // The other connection's call, sent once the first user is written.
        if (apres > 0 && !autreAppel.joinable())
            autreAppel = std::thread([&] {
                renomme = autre.ModifierNom(listeAutre, IdentAlice, "Martin");
                autreFini = true;
            });
        // Between two turns, as another writer would: the first user, written, and the last, not yet.
        if (!repris && apres > 0 && apres < Nombre) {
            repris = true;
            DefinirCAS(0, u"repris"_s);
            DefinirCAS(Nombre - 1, u"tardif"_s);
        }
    }
    appel.Fil.join();
    if (autreAppel.joinable())
        autreAppel.join();
    EXPECT_FALSE(appel.Resultat.Exception) << appel.Resultat.MessageException;
    EXPECT_TRUE(renomme) << autre.DerniereException();
    EXPECT_EQ(NomAlice(), u"Martin"_s);
    EXPECT_GT(passesAvecEcritures, 1u) << "every user written in one pass of the loop";
    EXPECT_TRUE(repris);
    EXPECT_EQ(ecritesAuRetour, Nombre);
    // Each user told once; the other connection's change between the first and the last.
    EXPECT_EQ(Journal.Parmi(Idents), Nombre);
    for (const uint32_t ident : Idents) {
        EXPECT_EQ(std::count(Journal.Idents.begin(), Journal.Idents.end(), ident), 1) << ident;
    }
    const auto alice = std::find(Journal.Idents.begin(), Journal.Idents.end(), IdentAlice);
    ASSERT_NE(alice, Journal.Idents.end());
    const std::vector<uint32_t> avantAlice(Journal.Idents.begin(), alice);
    EXPECT_GT(TJournalUtilisateurs{avantAlice}.Parmi(Idents), 0u);
    EXPECT_LT(TJournalUtilisateurs{avantAlice}.Parmi(Idents), Nombre);
    EXPECT_EQ(CAS(0), u"repris"_s);
    for (size_t i = 1; i < Nombre; ++i) {
        EXPECT_EQ(CAS(i), QString()) << i;
    }
}

// Two connections of one user, each with a call in turns, get one turn at a time between them,
// taken in turn: once both are under way the loop never writes two of their users in one pass,
// each call's first user comes before the other's last; and another user's call is answered
// while they go on. The pauses between turns hold no worker; what each rest held is freed on a
// worker once its call is answered.
TEST_F(AppelServiceServeurEnTours, TheCallsInTurnsOfOneUsersConnectionsShareOneTurnAtATime)
{
    p::PairProtocole premier;
    p::PairProtocole second;
    p::PairProtocole alice;
    Loguer(premier, "SPR", "Racine1");
    Loguer(second, "SPR", "Racine1");
    Loguer(alice, "alice", "alice-essai");
    const p::GuidPair liste = ListeBase();
    const std::vector<uint32_t> moities[] = {{Idents.begin(), Idents.begin() + Nombre / 2},
                                             {Idents.begin() + Nombre / 2, Idents.end()}};
    // The workers' pieces, and those run on the loop's thread.
    std::atomic<size_t> pieces{0};
    std::atomic<size_t> piecesSurBoucle{0};
    const std::thread::id boucle = std::this_thread::get_id();
    Serveur->CommunicationTcp()->ObserverDecodages([&](const TPartTravaux&, const TTravauxHorsBoucle::TMesure&) {
        ++pieces;
        if (std::this_thread::get_id() == boucle)
            ++piecesSurBoucle;
    });
    auto sansObservateur = qScopeGuard([&] { Serveur->CommunicationTcp()->ObserverDecodages(nullptr); });
    TAppelEffacement appels[] = {{premier, liste, Parametres(moities[0])}, {second, liste, Parametres(moities[1])}};
    std::atomic<bool> aliceFini{false};
    std::thread appelAlice;
    bool enCours = false;
    size_t plusParPasse = 0;
    size_t ecritsAuRetourAlice = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((!appels[0].Fini || !appels[1].Fini || !aliceFini) && std::chrono::steady_clock::now() < limite) {
        const size_t avant = Journal.Idents.size();
        TBoucleSockets::Instance().Traiter(5);
        const size_t apres = Journal.Idents.size();
        if (enCours)
            plusParPasse = std::max(plusParPasse, apres - avant);
        // Both under way: their first pieces, run as they were received, are behind.
        if (!enCours && Journal.Parmi(moities[0]) > 0 && Journal.Parmi(moities[1]) > 0) {
            enCours = true;
            appelAlice = std::thread([&] {
                alice.IdentifiantBasePubliee();
                aliceFini = true;
            });
        }
        if (aliceFini && ecritsAuRetourAlice == 0)
            ecritsAuRetourAlice = std::max<size_t>(Journal.Parmi(Idents), 1);
    }
    for (TAppelEffacement& a : appels)
        a.Fil.join();
    if (appelAlice.joinable())
        appelAlice.join();
    // Each rest let go on a worker after its answer: nothing else here goes to the workers.
    for (int i = 0; i < 200 && pieces < 2; ++i)
        TBoucleSockets::Instance().Traiter(5);
    sansObservateur.dismiss();
    Serveur->CommunicationTcp()->ObserverDecodages(nullptr);
    EXPECT_LT(pieces, Nombre / 4) << "the turns went through the workers";
    EXPECT_GE(pieces, 2u) << "a rest was freed on the loop";
    EXPECT_EQ(piecesSurBoucle, 0u);
    for (const TAppelEffacement& a : appels) {
        EXPECT_FALSE(a.Resultat.Exception) << a.Resultat.MessageException;
    }
    ASSERT_TRUE(enCours);
    EXPECT_EQ(plusParPasse, 1u) << "the user's calls had a turn each in one pass";
    EXPECT_EQ(Journal.Parmi(Idents), Nombre);
    EXPECT_LT(ecritsAuRetourAlice, Nombre) << "another user's call waited for the end of the turns";
    // Taken in turn: neither call ran whole while the other waited.
    const auto dernier = [&](const std::vector<uint32_t>& AMoitie) {
        return std::find(Journal.Idents.begin(), Journal.Idents.end(), AMoitie.back()) - Journal.Idents.begin();
    };
    const auto premierEcrit = [&](const std::vector<uint32_t>& AMoitie) {
        return std::find(Journal.Idents.begin(), Journal.Idents.end(), AMoitie.front()) - Journal.Idents.begin();
    };
    EXPECT_LT(premierEcrit(moities[1]), dernier(moities[0]));
    EXPECT_LT(premierEcrit(moities[0]), dernier(moities[1]));
    for (size_t i = 0; i < Nombre; ++i) {
        EXPECT_EQ(CAS(i), QString()) << i;
    }
}

// A call's first piece, run in its frame's handling, is followed by a pause as long as it cost
// the loop before its first turn, as each turn is: the loop's pass right after it runs no turn.
TEST_F(AppelServiceServeurEnTours, ACallsFirstPieceIsFollowedByAPauseAsATurnIs)
{
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = ListeBase();
    // The held frames' passes count nothing here: whatever pause comes is the piece's own.
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    tcp->CompterLiberationTrames = [](std::chrono::nanoseconds, uint64_t) {};
    const auto sansMesure = qScopeGuard([&] { tcp->CompterLiberationTrames = nullptr; });
    EnvoyerEffacement(spr, liste, Parametres());
    bool pauseAvantPremierTour = false;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Journal.Parmi(Idents) < Nombre && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        const TToursSuites* tours = Serveur->ToursSuites();
        if (tours != nullptr && tours->ToursServis() == 0 && tours->DernierePause() > std::chrono::nanoseconds(0))
            pauseAvantPremierTour = true;
    }
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_EQ(Journal.Parmi(Idents), Nombre);
    EXPECT_TRUE(pauseAvantPremierTour) << "the first turn came right after the first piece";
    // One user a turn, the first in the piece.
    ASSERT_NE(Serveur->ToursSuites(), nullptr);
    EXPECT_GE(Serveur->ToursSuites()->ToursServis(), uint64_t(Nombre) - 1);
}

// A turn's commit that the disk makes only during the next turn has its held frames sent after
// that turn, in a later pass: they are the turns' still, and count into the pause then.
TEST_F(AppelServiceServeurEnTours, FramesHeldByATurnWhoseCommitIsDoneDuringTheNextTurnCountIntoThePause)
{
    p::PairProtocole spr;
    p::PairProtocole autre;
    Loguer(spr, "SPR", "Racine1");
    Loguer(autre, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    TRetenueSynchronisations retenue;
    EnvoyerEffacement(spr, liste, Parametres());
    const auto servis = [&] { return Serveur->ToursSuites() ? Serveur->ToursSuites()->ToursServis() : 0; };
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((servis() < 3 || !retenue.Retenue()) && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    ASSERT_GE(servis(), 3u);
    ASSERT_TRUE(retenue.Retenue());
    // No commit of the call is on the disk yet: every frame it held is still to be sent. Frames
    // of no commit (a user already empty) go at once and are nobody's.
    const std::function<bool(uint64_t)> serveur = tcp->TicketSuivi;
    ASSERT_TRUE(serveur);
    const auto remettre = qScopeGuard([&] { tcp->TicketSuivi = serveur; });
    int suivies = 0;
    std::vector<uint64_t> oubliees;
    tcp->TicketSuivi = [&](uint64_t ATicket) {
        const bool suivi = serveur(ATicket);
        if (ATicket != 0 && suivi)
            ++suivies;
        else if (ATicket != 0)
            oubliees.push_back(ATicket);
        return suivi;
    };
    // The pause before the next turn ends while the disk holds the commits; then they are all
    // done at once, and the disk holds the next one: the next turn comes in the same pass as the
    // wake-up that sends the frames held, and before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    retenue.Lacher();
    {
        const QByteArray chemin = Dossier.filePath(u"marque"_s).toLocal8Bit();
        const int marque = ::open(chemin.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(marque, 0);
        TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
        ecrivain.Attendre(ecrivain.Demander(marque));
        retenue.Reprendre();
        ::close(marque);
    }
    const uint64_t avant = servis();
    for (int i = 0; i < 200 && (servis() == avant || suivies + int(oubliees.size()) == 0); ++i)
        TBoucleSockets::Instance().Traiter(5);
    retenue.Lacher();
    while (Journal.Parmi(Idents) < Nombre && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_EQ(Journal.Parmi(Idents), Nombre);
    EXPECT_GT(suivies, 0) << "no held frame of the call was sent";
    EXPECT_TRUE(oubliees.empty()) << oubliees.size() << " frames of the turns' commits not counted, the first of ticket "
                                  << (oubliees.empty() ? 0 : oubliees.front());
}

// A call whose connection goes between two of its turns: a peer that left by itself right after
// sending it has it run to its end, as any frame it sent before it went; a server that stops
// ends it between two users, each user emptied and told whole or left as he was. The server
// stops last.
TEST_F(AppelServiceServeurEnTours, ACallInTurnsRunsToItsEndForAPeerThatLeftAndStopsBetweenUsersWithTheServer)
{
    const struct
    {
        const char* Cas;
        bool ArretServeur;
    } cas[] = {
        {"the peer leaves right after sending it", false},
        {"the server stops after its first user", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        Remplir();
        Journal.Idents.clear();
        p::PairProtocole spr;
        Loguer(spr, "SPR", "Racine1");
        const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
        const p::Octets parametres = Parametres();
        Pendant([&] {
            spr.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                             p::DonneesEnvoiOrdreReseau(p::NomOrdreInvocationService, 0, Interlocuteur8,
                                                        p::OrdreInvocationService(liste, p::GuidServiceUtilisateur(),
                                                                                  MethodeEffacerIdentifiantCASTableau,
                                                                                  parametres, {}),
                                                        spr.IdentConnexion));
            if (!c.ArretServeur)
                spr.Fermer();
            return true;
        });
        const size_t attendu = c.ArretServeur ? 1 : Nombre;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Journal.Parmi(Idents) < attendu && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        size_t ecrits = Journal.Parmi(Idents);
        if (c.ArretServeur) {
            ASSERT_LT(ecrits, Nombre);
            TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
            Serveur->Desactiver(&arret, true);
            // What was under way ends; nothing more is written.
            for (int i = 0; i < 40; ++i)
                TBoucleSockets::Instance().Traiter(5);
            ecrits = Journal.Parmi(Idents);
            EXPECT_LT(ecrits, Nombre);
            EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
        }
        EXPECT_EQ(ecrits, attendu == Nombre ? Nombre : ecrits);
        // A prefix of the users, each told once, emptied; the others as they were.
        for (size_t i = 0; i < Nombre; ++i) {
            const bool ecrit = i < ecrits;
            EXPECT_EQ(std::count(Journal.Idents.begin(), Journal.Idents.end(), Idents[i]), ecrit ? 1 : 0) << i;
            EXPECT_EQ(CAS(i), ecrit ? QString() : QStringLiteral("cas-%1").arg(i)) << i;
        }
    }
}

// An administrator whose right is withdrawn while his call runs in turns writes nobody after:
// the rest is refused as any call of his would then be, the users written before it staying
// emptied and told once, the others as they were.
TEST_F(AppelServiceServeurEnTours, ACallInTurnsWritesNoMoreOnceItsCallerLostTheWriteRight)
{
    TBaseXiUTI* base = Gestion->GetBaseXiUTI();
    // Alice administers S1, as long as her assignment lasts.
    std::optional<TPorteeTravailSysteme> systeme(std::in_place);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = u"Administrateurs"_s;
    groupe.Autorisations = TypeGenreAutorisation::GA_Admin;
    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = ServeurS1;
    affectation.NumeroUtilisateur = Alice;
    affectation.NumeroGroupeUtilisateurs = base->XiGroupeUtilisateurs()->CreerArticle(groupe);
    const uint32_t droit = base->XiAffectationUtilisateur()->CreerArticle(affectation);
    systeme.reset();
    ASSERT_NE(droit, 0u);

    p::PairProtocole alice;
    Loguer(alice, "alice", "alice-essai");
    const p::GuidPair liste = ListeBase();
    const p::Octets parametres = Parametres();
    TAppelEffacement appel(alice, liste, parametres);
    size_t ecritsAuRetrait = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!appel.Fini && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        // Between two turns, once some users are written and not all.
        const size_t ecrits = Journal.Parmi(Idents);
        if (ecritsAuRetrait == 0 && ecrits > 0 && ecrits < Nombre) {
            ecritsAuRetrait = ecrits;
            TPorteeTravailSysteme systeme;
            base->XiAffectationUtilisateur()->SupprimerArticle(droit);
        }
    }
    appel.Fil.join();
    ASSERT_GT(ecritsAuRetrait, 0u);
    EXPECT_TRUE(appel.Resultat.Exception);
    const std::string refus = "Modification de la base utilisateurs refusée : droits insuffisants";
    EXPECT_EQ(appel.Resultat.MessageException.substr(0, refus.size()), refus) << appel.Resultat.MessageException;
    EXPECT_EQ(Journal.Parmi(Idents), ecritsAuRetrait);
    for (size_t i = 0; i < Nombre; ++i) {
        const bool ecrit = i < ecritsAuRetrait;
        EXPECT_EQ(std::count(Journal.Idents.begin(), Journal.Idents.end(), Idents[i]), ecrit ? 1 : 0) << i;
        EXPECT_EQ(CAS(i), ecrit ? QString() : QStringLiteral("cas-%1").arg(i)) << i;
    }
    // The connection goes on: its next call is answered, refused as well.
    const p::ResultatAppel ensuite = Pendant([&] {
        return alice.AppelerService(Interlocuteur8, liste, p::GuidServiceUtilisateur(),
                                    MethodeEffacerIdentifiantCASTableau, parametres, {}, 120000);
    });
    EXPECT_TRUE(ensuite.Exception);
    EXPECT_EQ(ensuite.MessageException.substr(0, refus.size()), refus) << ensuite.MessageException;
}

// A connection the server closes while a piece of its call is written (a notice to it failing,
// say), the first or a later turn's, has the rest end there, as a connection closed between two
// turns does: the rest is not written whole on the loop for a caller nobody can answer any more.
TEST_F(AppelServiceServeurEnTours, ACallWhoseConnectionTheServerClosesDuringAPieceWritesNoMore)
{
    const struct
    {
        const char* Cas;
        size_t Quantieme; // the user written as the server closes the connection (one a turn)
    } cas[] = {
        {"during the first piece, within the call", 1},
        {"during a later turn", 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        Remplir();
        Journal.Idents.clear();
        p::PairProtocole spr;
        Loguer(spr, "SPR", "Racine1");
        const p::GuidPair liste = ListeBase();
        const p::Octets parametres = Parametres();
        // At that user written, on the loop, as the caller.
        struct TFermeture
        {
            TCommunicationTcpServeur* Tcp;
            size_t Quantieme;
            size_t Vus = 0;
            bool Faite = false;
            void Utilisateurs(TypeGenreModifBU AGenre, uint32_t, TXiUtilisateur*)
            {
                if (AGenre != TypeGenreModifBU::GM_Modification || ++Vus != Quantieme)
                    return;
                Faite = true;
                const int32_t ident = GetGestionUtilisateurConnecte()->LireContexte().IdentConnexion;
                Tcp->DeconnecterClient(ident, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime{});
            }
            TypeNotifierChangementUtilisateurs Methode()
            {
                return TypeNotifierChangementUtilisateurs::De<&TFermeture::Utilisateurs>(this);
            }
        } fermeture{Serveur->CommunicationTcp(), c.Quantieme};
        AjouterNotifierChangementUtilisateurs(fermeture.Methode());
        auto retrait = qScopeGuard([&] { SupprimerNotifierChangementUtilisateurs(fermeture.Methode()); });
        EnvoyerEffacement(spr, liste, parametres);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fermeture.Faite && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        for (int i = 0; i < 40; ++i)
            TBoucleSockets::Instance().Traiter(5);
        EXPECT_TRUE(fermeture.Faite);
        // The users up to the one written as it closed, and nobody after.
        EXPECT_EQ(Journal.Parmi(Idents), c.Quantieme);
        for (size_t i = 0; i < Nombre; ++i) {
            EXPECT_EQ(CAS(i), i < c.Quantieme ? QString() : QStringLiteral("cas-%1").arg(i)) << i;
        }
        EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
    }
}

// A connection the server closes between two turns of its call (without a word, or with an
// administrator's notice) has the rest end there, as a server that stops does: waiting for its
// next turn is not a frame of a peer that left by itself, which would still run. The connection
// goes at once, nothing of it kept for the rest.
TEST_F(AppelServiceServeurEnTours, ACallWhoseConnectionTheServerClosesBetweenTwoTurnsWritesNoMore)
{
    const struct
    {
        const char* Cas;
        TypeModeDeconnexionApplicatif Signal;
    } cas[] = {
        {"closed without a word", TypeModeDeconnexionApplicatif::MDA_Aucun},
        {"disconnected by an administrator", TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur},
    };
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        Remplir();
        Journal.Idents.clear();
        p::PairProtocole spr;
        const std::vector<int32_t> nouvelles = LoguerSpr(spr);
        ASSERT_EQ(nouvelles.size(), 1u);
        const p::GuidPair liste = ListeBase();
        const p::Octets parametres = Parametres();
        EnvoyerEffacement(spr, liste, parametres);
        // Between two passes of the loop, no turn runs: the call waits for its next one.
        size_t ecritsALaFermeture = 0;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ecritsALaFermeture == 0 && std::chrono::steady_clock::now() < limite) {
            TBoucleSockets::Instance().Traiter(5);
            if (const size_t ecrits = Journal.Parmi(Idents); ecrits > 0 && ecrits < Nombre) {
                ecritsALaFermeture = ecrits;
                tcp->DeconnecterClient(nouvelles.front(), c.Signal, TDateTime{});
            }
        }
        for (int i = 0; i < 40; ++i)
            TBoucleSockets::Instance().Traiter(5);
        ASSERT_GT(ecritsALaFermeture, 0u);
        EXPECT_EQ(Journal.Parmi(Idents), ecritsALaFermeture) << "the rest ran for a connection the server closed";
        EXPECT_EQ(tcp->TableClientConnecte()->ParIdent(nouvelles.front()), nullptr);
        EXPECT_EQ(tcp->NombreReponsesDifferees(), 0u);
        for (size_t i = 0; i < Nombre; ++i) {
            EXPECT_EQ(CAS(i), i < ecritsALaFermeture ? QString() : QStringLiteral("cas-%1").arg(i)) << i;
        }
    }
}

// A turn whose change could not be pushed to the disk has its caller's connection closed by the
// server, as any whose frames were held for it: the rest ends there, not written whole for a
// connection nobody answers any more.
TEST_F(AppelServiceServeurEnTours, ACallWhoseChangeFailsToReachTheDiskBetweenTwoTurnsWritesNoMore)
{
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    p::PairProtocole spr;
    const std::vector<int32_t> nouvelles = LoguerSpr(spr);
    ASSERT_EQ(nouvelles.size(), 1u);
    const p::GuidPair liste = ListeBase();
    const p::Octets parametres = Parametres();
    EnvoyerEffacement(spr, liste, parametres);
    std::optional<TPanneDisque> panne;
    size_t ecritsALaPanne = 0;
    size_t ecritsALaFermeture = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ecritsALaFermeture == 0 && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        const size_t ecrits = Journal.Parmi(Idents);
        if (!panne && ecrits > 0 && ecrits < Nombre) {
            ecritsALaPanne = ecrits;
            panne.emplace(TypePanneDisque{.EchecSynchronisation = true, .Code = EIO});
        }
        // Closed: gone, or kept as though its peer had left.
        const TConnexionTcp* connexion = tcp->TableClientConnecte()->Connexion(nouvelles.front());
        if (panne && (connexion == nullptr || connexion->PairParti))
            ecritsALaFermeture = ecrits;
    }
    for (int i = 0; i < 40; ++i)
        TBoucleSockets::Instance().Traiter(5);
    const size_t ecrits = Journal.Parmi(Idents);
    panne.reset();
    ASSERT_GT(ecritsALaFermeture, 0u) << "never closed; written at the fault " << ecritsALaPanne;
    EXPECT_EQ(ecrits, ecritsALaFermeture) << "written at the fault " << ecritsALaPanne;
    EXPECT_EQ(tcp->TableClientConnecte()->ParIdent(nouvelles.front()), nullptr);
}

// IServiceImportBaseUtilisateurs.RecupererDonnees of a received base holding ANombre users named
// APrefixe0, APrefixe1... ("create" and "update" set), and its counts read back from its answer.
class ImportEnTours : public AppelServiceServeur
{
protected:
    void SetUp() override
    {
        AppelServiceServeur::SetUp();
        if (HasFatalFailure())
            return;
        AjouterNotifierChangementUtilisateurs(Journal.Methode());
        // One record a turn: how many turns there are does not hang on the clock.
        Serveur->DureeToursSuites = std::chrono::nanoseconds(0);
    }
    void TearDown() override
    {
        SupprimerNotifierChangementUtilisateurs(Journal.Methode());
        AppelServiceServeur::TearDown();
    }

    // AGardes: the stream's bytes sent, its first ones only (a stream cut short); all by default.
    p::Octets Parametres(uint32_t ANombre, const QString& APrefixe, qsizetype AGardes = -1)
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* netBase = nullptr;
        Gestion->CreerBasesTemporaires(baseXi, netBase);
        TObjetPossede<TBaseXi> possedeeXi(baseXi);
        TObjetPossede<TNetBase> possedee(netBase);
        Ref<IErreur> creation;
        netBase->NouvelleBase(true, creation);
        EXPECT_FALSE(creation);
        // A new base's own groups, there here too: each one but the administrators' is modified.
        TXiGroupeUtilisateurs* groupes = static_cast<TBaseXiUTI*>(baseXi)->XiGroupeUtilisateurs();
        GroupesModifies = 0;
        for (const uint32_t numero : groupes->ListeNumeros()) {
            TypeGroupeUtilisateurs g;
            groupes->GetArticle(numero, g);
            if (g.Autorisations != TypeGenreAutorisation::GA_Admin)
                ++GroupesModifies;
        }
        TXiUtilisateur* recus = static_cast<TBaseXiUTI*>(baseXi)->XiUtilisateur();
        for (uint32_t i = 0; i < ANombre; ++i) {
            TypeUtilisateur u;
            InitialiserArticle(u);
            u.LoginUtilisateur.SetEnClair(APrefixe + QString::number(i));
            u.Nom = APrefixe + QString::number(i);
            u.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
            recus->CreerArticle(u);
        }
        TObjetPossede<TFluxSerialisable> flux(Creer<TFluxSerialisable>());
        TObjetPossede<TBinaryFormatterWithSize> formateur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), flux.get(), false));
        Ref<IErreur> erreur;
        netBase->Ecrire(formateur.get(), nullptr, erreur);
        EXPECT_FALSE(erreur);
        QByteArray octets = flux->Octets();
        if (AGardes >= 0)
            octets.truncate(AGardes);
        // The stream as an object: its class, its size and bytes, its position; then "create"
        // and "update".
        p::Octets parametres;
        p::AjouterTexte(parametres, "TFLUXSERIALISABLE");
        p::AjouterU32(parametres, uint32_t(octets.size()));
        parametres.insert(parametres.end(), octets.begin(), octets.end());
        p::AjouterU32(parametres, 0);
        p::AjouterU32(parametres, 0);
        p::AjouterBooleen(parametres, true);
        p::AjouterBooleen(parametres, true);
        return parametres;
    }
    // The out-values as the answer carries them, the last first: users modified, users created,
    // groups modified, groups created.
    static std::array<uint32_t, 4> Compteurs(const p::Octets& AResultat)
    {
        std::array<uint32_t, 4> compteurs{};
        EXPECT_GE(AResultat.size(), sizeof compteurs);
        if (AResultat.size() >= sizeof compteurs)
            std::memcpy(compteurs.data(), AResultat.data(), sizeof compteurs);
        return compteurs;
    }
    int32_t NombreUtilisateurs() { return Gestion->GetBaseXiUTI()->XiUtilisateur()->NombreArticles(); }

    static inline const p::GuidPair ServiceImport = p::GuidDepuisTexte("{03638431-D4AB-4983-9913-2CD19A3CC7D0}");
    static constexpr int32_t MethodeRecupererDonnees = 3;
    static constexpr uint32_t Nombre = 300;
    // The groups of the last base made that an import modifies.
    uint32_t GroupesModifies = 0;
    // The users told written, each once.
    TJournalUtilisateurs Journal;
};

// A granted import of many users, the supervisor's, is written a piece at a time as any granted
// call naming many users is, so that the loop serves the other connections between two pieces,
// and the caller is answered once the last user is in, with the counts of every turn: created the
// first time, modified the second. Merged in one piece, the received base held every other
// connection's frames and logins for the whole of it: 50 microseconds a user, 1.5 s for 30,000
// users in 3.4 MB.
TEST_F(ImportEnTours, AGrantedImportOfManyUsersIsWrittenInTurnsWhileTheLoopServesOthers)
{
    const p::Octets parametres = Parametres(Nombre, u"importe"_s);
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const struct
    {
        const char* Cas;
        int32_t Ajoutes;
        std::array<uint32_t, 4> Compteurs;
    } cas[] = {
        {"every user new", int32_t(Nombre), {0, Nombre, GroupesModifies, 0}},
        {"every user there already", 0, {Nombre, 0, GroupesModifies, 0}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const int32_t avant = NombreUtilisateurs();
        std::atomic<bool> fini{false};
        p::ResultatAppel resultat;
        std::thread appel([&] {
            resultat =
                spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres, {}, 120000);
            fini = true;
        });
        Journal.Idents.clear();
        size_t passesAvecEcritures = 0;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fini && std::chrono::steady_clock::now() < limite) {
            const size_t ecritsAvant = Journal.Idents.size();
            TBoucleSockets::Instance().Traiter(5);
            if (Journal.Idents.size() > ecritsAvant)
                ++passesAvecEcritures;
        }
        appel.join();
        EXPECT_EQ(Journal.Idents.size(), size_t(Nombre));
        EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
        EXPECT_EQ(NombreUtilisateurs() - avant, c.Ajoutes);
        EXPECT_EQ(Compteurs(resultat.Resultat), c.Compteurs);
        EXPECT_GT(passesAvecEcritures, 1u) << "every imported user written in one pass of the loop";
    }
}

// The received base is read by a worker before the merge's first turn, never by the loop: with
// every decoding worker held, the loop takes the call and merges nothing of it, however long it
// turns; once they are let go, the import runs to its end and is answered with its counts.
TEST_F(ImportEnTours, TheReceivedBaseIsReadByAWorkerNeverByTheLoop)
{
    // Few users: the call's frame is small enough to be decoded on the loop.
    constexpr uint32_t nombre = 20;
    const p::Octets parametres = Parametres(nombre, u"lu"_s);
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    const std::vector<int32_t> connexionsAvant = tcp->TableClientConnecte()->Idents();
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    std::shared_ptr<TPartTravaux> partSpr;
    for (const int32_t ident : tcp->TableClientConnecte()->Idents()) {
        if (std::find(connexionsAvant.begin(), connexionsAvant.end(), ident) == connexionsAvant.end())
            partSpr = tcp->PartTravaux(ident);
    }
    ASSERT_TRUE(partSpr);
    std::mutex verrou;
    std::condition_variable lache;
    bool lacher = false;
    std::atomic<size_t> tenus{0};
    std::atomic<size_t> rendus{0};
    // More pieces than workers, in the common part and in the caller's (a part holds all the
    // workers but one): while some wait, every worker holds one, and the caller's next piece
    // waits behind his.
    constexpr size_t pieces = 16;
    for (size_t i = 0; i < pieces; ++i) {
        tcp->TravaillerHorsBoucle(
            0,
            [&] {
                ++tenus;
                std::unique_lock<std::mutex> verrouille(verrou);
                lache.wait(verrouille, [&] { return lacher; });
                ++rendus;
            },
            nullptr, i % 2 == 0 ? nullptr : partSpr);
    }
    const auto lacherTous = [&] {
        {
            const std::lock_guard<std::mutex> verrouille(verrou);
            lacher = true;
        }
        lache.notify_all();
        while (rendus < pieces)
            TBoucleSockets::Instance().Traiter(1);
    };
    const auto toujoursLacher = qScopeGuard(lacherTous);
    // Until the workers have each taken one and no more come.
    for (size_t vus = 0, garde = 0; garde < 100 && (tenus == 0 || tenus != vus); ++garde) {
        vus = tenus;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(tenus, 0u);
    ASSERT_LT(tenus, pieces);
    const int32_t avant = NombreUtilisateurs();
    Journal.Idents.clear();
    std::atomic<bool> fini{false};
    p::ResultatAppel resultat;
    std::thread appel([&] {
        resultat =
            spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres, {}, 120000);
        fini = true;
    });
    // Read by the loop, the base was merged well within this, a user a turn.
    const auto tenue = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Journal.Idents.empty() && !fini && std::chrono::steady_clock::now() < tenue)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_TRUE(Journal.Idents.empty()) << "merged while no worker could read the received base";
    EXPECT_EQ(NombreUtilisateurs(), avant);
    lacherTous();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fini && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    appel.join();
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_EQ(Journal.Idents.size(), size_t(nombre));
    EXPECT_EQ(NombreUtilisateurs() - avant, int32_t(nombre));
    EXPECT_EQ(Compteurs(resultat.Resultat), (std::array<uint32_t, 4>{0, nombre, GroupesModifies, 0}));
}

// A granted import of a stream cut short is answered with the read's error and merges nothing,
// its read done off the call as any import's is.
TEST_F(ImportEnTours, AGrantedImportOfACutStreamIsRefusedAndChangesNothing)
{
    const qsizetype entier = qsizetype(Parametres(Nombre, u"tronque"_s).size());
    const p::Octets coupe = Parametres(Nombre, u"tronque"_s, entier / 2);
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const int32_t avant = NombreUtilisateurs();
    Journal.Idents.clear();
    const p::ResultatAppel r = Pendant([&] {
        return spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees,
                                  coupe, {}, 30000);
    });
    EXPECT_TRUE(r.Exception);
    EXPECT_FALSE(r.MessageException.empty());
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_TRUE(Journal.Idents.empty());
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
}

// An import whose connection the server closes between two turns ends there, unanswered: each
// user written before is whole, none after, and nothing waits for it any more.
TEST_F(ImportEnTours, AnImportWhoseConnectionTheServerClosesBetweenTwoTurnsWritesNoMore)
{
    const p::Octets parametres = Parametres(Nombre, u"coupe"_s);
    TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
    const std::vector<int32_t> avant = tcp->TableClientConnecte()->Idents();
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    std::vector<int32_t> nouvelles;
    for (const int32_t ident : tcp->TableClientConnecte()->Idents()) {
        if (std::find(avant.begin(), avant.end(), ident) == avant.end())
            nouvelles.push_back(ident);
    }
    ASSERT_EQ(nouvelles.size(), 1u);
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const int32_t utilisateursAvant = NombreUtilisateurs();
    Pendant([&] {
        spr.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                         p::DonneesEnvoiOrdreReseau(
                             p::NomOrdreInvocationService, 0, Interlocuteur8,
                             p::OrdreInvocationService(liste, ServiceImport, MethodeRecupererDonnees, parametres, {}),
                             spr.IdentConnexion));
        return true;
    });
    Journal.Idents.clear();
    size_t ecritsALaFermeture = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ecritsALaFermeture == 0 && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        if (const size_t ecrits = Journal.Idents.size(); ecrits > 0 && ecrits < Nombre) {
            ecritsALaFermeture = ecrits;
            tcp->DeconnecterClient(nouvelles.front(), TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime{});
        }
    }
    for (int i = 0; i < 40; ++i)
        TBoucleSockets::Instance().Traiter(5);
    ASSERT_GT(ecritsALaFermeture, 0u);
    EXPECT_EQ(Journal.Idents.size(), ecritsALaFermeture) << "the rest ran for a connection the server closed";
    EXPECT_EQ(NombreUtilisateurs() - utilisateursAvant, int32_t(ecritsALaFermeture));
    EXPECT_EQ(tcp->TableClientConnecte()->ParIdent(nouvelles.front()), nullptr);
    EXPECT_EQ(tcp->NombreReponsesDifferees(), 0u);
}

// The answer of an import merged in turns is the one the same import merged in one piece gets,
// but for its counts: the stream sent, answered in place, comes back whole after them.
TEST_F(ImportEnTours, AnImportInTurnsIsAnsweredAsTheSameImportInOnePieceButForItsCounts)
{
    const p::Octets parametres = Parametres(Nombre, u"reponse"_s);
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const auto importer = [&](std::chrono::nanoseconds ABorne, size_t& APassesAvecEcritures) {
        Serveur->DureeToursSuites = ABorne;
        std::atomic<bool> fini{false};
        p::ResultatAppel resultat;
        std::thread appel([&] {
            resultat =
                spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres, {}, 120000);
            fini = true;
        });
        Journal.Idents.clear();
        APassesAvecEcritures = 0;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fini && std::chrono::steady_clock::now() < limite) {
            const size_t ecritsAvant = Journal.Idents.size();
            TBoucleSockets::Instance().Traiter(5);
            if (Journal.Idents.size() > ecritsAvant)
                ++APassesAvecEcritures;
        }
        appel.join();
        EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
        return resultat.Resultat;
    };
    // Created in one piece (a bound of an hour), then modified in turns (one user each).
    size_t passes = 0;
    const p::Octets entier = importer(std::chrono::hours(1), passes);
    EXPECT_EQ(passes, 1u);
    const p::Octets enTours = importer(std::chrono::nanoseconds(0), passes);
    EXPECT_GT(passes, 1u) << "every imported user written in one pass of the loop";
    EXPECT_EQ(Compteurs(entier), (std::array<uint32_t, 4>{0, Nombre, GroupesModifies, 0}));
    EXPECT_EQ(Compteurs(enTours), (std::array<uint32_t, 4>{Nombre, 0, GroupesModifies, 0}));
    // Past the counts, the stream as it was sent and the result.
    ASSERT_GT(entier.size(), parametres.size() / 2);
    ASSERT_EQ(enTours.size(), entier.size());
    EXPECT_TRUE(std::equal(entier.begin() + 16, entier.end(), enTours.begin() + 16));
}

// A dry run of an import merged in turns counts as the real one does and keeps nothing of any
// turn, nor tells anything.
TEST_F(ImportEnTours, ADryRunInTurnsCountsAsTheRealOneAndKeepsAndTellsNothing)
{
    const p::Octets parametres = Parametres(Nombre, u"essai"_s);
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const int32_t avant = NombreUtilisateurs();
    std::atomic<bool> fini{false};
    p::ResultatAppel resultat;
    std::thread appel([&] {
        resultat = spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres,
                                      p::Octets{'S', 'I', 'M', 'U', 'L', 'A', 'T', 'I', 'O', 'N'}, 120000);
        fini = true;
    });
    Journal.Idents.clear();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fini && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    appel.join();
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_EQ(Compteurs(resultat.Resultat), (std::array<uint32_t, 4>{0, Nombre, GroupesModifies, 0}));
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_TRUE(Journal.Idents.empty()) << Journal.Idents.size();
}

// Two imports at once, each from a connection of its own (one user's two, or two users'), take
// turns: each caller is answered with his own import's counts, and every user of both is in.
TEST_F(ImportEnTours, TwoImportsAtOnceAreEachAnsweredWithTheirOwnCounts)
{
    const p::Octets premiers = Parametres(Nombre, u"premier"_s);
    const p::Octets seconds = Parametres(Nombre / 2, u"second"_s);
    p::PairProtocole spr;
    p::PairProtocole autre;
    Loguer(spr, "SPR", "Racine1");
    Loguer(autre, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const p::GuidPair listeAutre = Pendant([&] { return autre.IdentifiantBasePubliee(); });
    const int32_t avant = NombreUtilisateurs();
    std::atomic<int> finis{0};
    p::ResultatAppel resultat;
    p::ResultatAppel resultatAutre;
    std::thread appel([&] {
        resultat =
            spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, premiers, {}, 120000);
        ++finis;
    });
    std::thread appelAutre([&] {
        resultatAutre =
            autre.AppelerService(Interlocuteur8, listeAutre, ServiceImport, MethodeRecupererDonnees, seconds, {}, 120000);
        ++finis;
    });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (finis < 2 && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    appel.join();
    appelAutre.join();
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_FALSE(resultatAutre.Exception) << resultatAutre.MessageException;
    EXPECT_EQ(Compteurs(resultat.Resultat), (std::array<uint32_t, 4>{0, Nombre, GroupesModifies, 0}));
    EXPECT_EQ(Compteurs(resultatAutre.Resultat), (std::array<uint32_t, 4>{0, Nombre / 2, GroupesModifies, 0}));
    EXPECT_EQ(NombreUtilisateurs() - avant, int32_t(Nombre + Nombre / 2));
}

// An import and another call in turns of the same user, each from a connection of its own, take
// turns: both are answered, the import with its own counts.
TEST_F(ImportEnTours, AnImportAndAnotherCallInTurnsOfTheSameUserAreBothAnswered)
{
    p::PairProtocole spr;
    p::PairProtocole autre;
    Loguer(spr, "SPR", "Racine1");
    Loguer(autre, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const p::GuidPair listeAutre = Pendant([&] { return autre.IdentifiantBasePubliee(); });
    const auto attendre = [&](const std::atomic<int>& AFinis, int ANombre) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (AFinis < ANombre && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
    };
    // Users of their own for the other call, imported first in one piece.
    Serveur->DureeToursSuites = std::chrono::hours(1);
    const p::Octets anciens = Parametres(Nombre, u"ancien"_s);
    Journal.Idents.clear();
    std::atomic<int> finis{0};
    p::ResultatAppel resultat;
    std::thread premier([&] {
        resultat = spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, anciens, {}, 120000);
        ++finis;
    });
    attendre(finis, 1);
    premier.join();
    ASSERT_FALSE(resultat.Exception) << resultat.MessageException;
    const std::vector<uint32_t> idents = Journal.Idents;
    ASSERT_EQ(idents.size(), size_t(Nombre));
    p::Octets effacement;
    p::AjouterI32(effacement, int32_t(idents.size()) - 1);
    for (const uint32_t ident : idents)
        p::AjouterU32(effacement, ident);

    Serveur->DureeToursSuites = std::chrono::nanoseconds(0);
    const p::Octets nouveaux = Parametres(Nombre, u"nouveau"_s);
    finis = 0;
    p::ResultatAppel resultatAutre;
    std::thread appel([&] {
        resultat =
            spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, nouveaux, {}, 120000);
        ++finis;
    });
    std::thread appelAutre([&] {
        resultatAutre = autre.AppelerService(Interlocuteur8, listeAutre, p::GuidServiceUtilisateur(),
                                             MethodeEffacerIdentifiantCASTableau, effacement, {}, 120000);
        ++finis;
    });
    attendre(finis, 2);
    appel.join();
    appelAutre.join();
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_FALSE(resultatAutre.Exception) << resultatAutre.MessageException;
    EXPECT_EQ(Compteurs(resultat.Resultat), (std::array<uint32_t, 4>{0, Nombre, GroupesModifies, 0}));
}

// An import whose peer leaves right after sending it runs to its end, as any frame it sent
// before it went, its answer going nowhere; one under way when the server stops writes no more.
// Either way nothing of it waits for an answer, and what its rest held is let go without harm.
TEST_F(ImportEnTours, AnImportRunsToItsEndForAPeerThatLeftAndStopsWithTheServer)
{
    const struct
    {
        const char* Cas;
        bool ArretServeur;
    } cas[] = {
        {"the peer leaves right after sending it", false},
        {"the server stops during its rest", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const p::Octets parametres = Parametres(Nombre, QString::fromLatin1(c.ArretServeur ? "arret" : "parti"));
        p::PairProtocole spr;
        Loguer(spr, "SPR", "Racine1");
        const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
        const int32_t utilisateursAvant = NombreUtilisateurs();
        Pendant([&] {
            spr.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                             p::DonneesEnvoiOrdreReseau(p::NomOrdreInvocationService, 0, Interlocuteur8,
                                                        p::OrdreInvocationService(liste, ServiceImport,
                                                                                  MethodeRecupererDonnees, parametres, {}),
                                                        spr.IdentConnexion));
            if (!c.ArretServeur)
                spr.Fermer();
            return true;
        });
        Journal.Idents.clear();
        const size_t attendu = c.ArretServeur ? 1 : Nombre;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Journal.Idents.size() < attendu && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        size_t ecrits = Journal.Idents.size();
        if (c.ArretServeur) {
            ASSERT_LT(ecrits, Nombre);
            TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
            Serveur->Desactiver(&arret, true);
        }
        for (int i = 0; i < 40; ++i)
            TBoucleSockets::Instance().Traiter(5);
        EXPECT_EQ(Journal.Idents.size(), ecrits) << "written after the rest ended";
        EXPECT_EQ(ecrits, c.ArretServeur ? ecrits : Nombre);
        EXPECT_EQ(NombreUtilisateurs() - utilisateursAvant, int32_t(ecrits));
        EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
    }
}

// An import whose connection the server closes, or whose service goes from its list, while a
// worker still reads its received base merges nothing: the read ends, its sequel finds the call
// gone, and the received pair is let go with nothing left waiting for it.
TEST_F(ImportEnTours, AnImportGoneWhileItsWorkerReadsMergesNothing)
{
    enum class TypeDepart { Connexion, Service };
    const struct
    {
        const char* Cas;
        TypeDepart Depart;
    } cas[] = {
        {"the server closes its connection", TypeDepart::Connexion},
        {"its service goes from its list", TypeDepart::Service},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        // Few users: the call's frame is small enough to be decoded on the loop.
        const p::Octets parametres = Parametres(20, u"lecture"_s);
        TCommunicationTcpServeur* tcp = Serveur->CommunicationTcp();
        const std::vector<int32_t> connexionsAvant = tcp->TableClientConnecte()->Idents();
        p::PairProtocole spr;
        Loguer(spr, "SPR", "Racine1");
        const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
        int32_t identSpr = 0;
        for (const int32_t ident : tcp->TableClientConnecte()->Idents()) {
            if (std::find(connexionsAvant.begin(), connexionsAvant.end(), ident) == connexionsAvant.end())
                identSpr = ident;
        }
        ASSERT_NE(identSpr, 0);
        const std::shared_ptr<TPartTravaux> partSpr = tcp->PartTravaux(identSpr);
        std::mutex verrou;
        std::condition_variable lache;
        bool lacher = false;
        std::atomic<size_t> tenus{0};
        std::atomic<size_t> rendus{0};
        // Every worker held, the caller's part's and the others: the read waits behind them.
        constexpr size_t pieces = 16;
        for (size_t i = 0; i < pieces; ++i) {
            tcp->TravaillerHorsBoucle(
                0,
                [&] {
                    ++tenus;
                    std::unique_lock<std::mutex> verrouille(verrou);
                    lache.wait(verrouille, [&] { return lacher; });
                    ++rendus;
                },
                nullptr, i % 2 == 0 ? nullptr : partSpr);
        }
        const auto lacherTous = [&] {
            {
                const std::lock_guard<std::mutex> verrouille(verrou);
                lacher = true;
            }
            lache.notify_all();
            while (rendus < pieces)
                TBoucleSockets::Instance().Traiter(1);
        };
        const auto toujoursLacher = qScopeGuard(lacherTous);
        for (size_t vus = 0, garde = 0; garde < 100 && (tenus == 0 || tenus != vus); ++garde) {
            vus = tenus;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_GT(tenus, 0u);
        const int32_t utilisateursAvant = NombreUtilisateurs();
        Journal.Idents.clear();
        Pendant([&] {
            spr.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                             p::DonneesEnvoiOrdreReseau(p::NomOrdreInvocationService, 0, Interlocuteur8,
                                                        p::OrdreInvocationService(liste, ServiceImport,
                                                                                  MethodeRecupererDonnees, parametres, {}),
                                                        spr.IdentConnexion));
            return true;
        });
        // Its first piece ran: the answer waits for the read, which waits for a worker.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tcp->NombreReponsesDifferees() == 0 && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        ASSERT_EQ(tcp->NombreReponsesDifferees(), 1u);
        Ref<IProxyServiceInvocable> proxyImport;
        if (c.Depart == TypeDepart::Connexion) {
            tcp->DeconnecterClient(identSpr, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime{});
        } else {
            Gestion->GetBaseXiUTI()->ListeProxies()->GetProxy(IServiceImportBaseUtilisateurs::IID, proxyImport);
            Gestion->GetBaseXiUTI()->ListeProxies()->SetProxy(IServiceImportBaseUtilisateurs::IID, nullptr);
        }
        lacherTous();
        for (int i = 0; i < 40; ++i)
            TBoucleSockets::Instance().Traiter(5);
        EXPECT_TRUE(Journal.Idents.empty()) << "merged after the call was gone";
        EXPECT_EQ(NombreUtilisateurs(), utilisateursAvant);
        EXPECT_EQ(tcp->NombreReponsesDifferees(), 0u);
        if (proxyImport) {
            Gestion->GetBaseXiUTI()->ListeProxies()->SetProxy(IServiceImportBaseUtilisateurs::IID,
                                                               proxyImport.get());
        }
    }
}

// An import whose service goes from its list between two turns writes no more: its caller is
// answered with the counts of what was merged, and what the answer's writing held (the
// out-values' places, the service's description they were made from) is let go in order, the
// description last, though the service was its only other holder.
TEST_F(ImportEnTours, AnImportWhoseServiceGoesBetweenTwoTurnsWritesNoMoreAndLetsGoInOrder)
{
    const p::Octets parametres = Parametres(Nombre, u"retire"_s);
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    std::atomic<bool> fini{false};
    p::ResultatAppel resultat;
    std::thread appel([&] {
        resultat =
            spr.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres, {}, 120000);
        fini = true;
    });
    Journal.Idents.clear();
    size_t ecritsAuRetrait = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fini && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        if (ecritsAuRetrait == 0 && !Journal.Idents.empty() && Journal.Idents.size() < Nombre) {
            ecritsAuRetrait = Journal.Idents.size();
            Gestion->GetBaseXiUTI()->ListeProxies()->SetProxy(IServiceImportBaseUtilisateurs::IID, nullptr);
        }
    }
    appel.join();
    ASSERT_GT(ecritsAuRetrait, 0u);
    EXPECT_EQ(Journal.Idents.size(), ecritsAuRetrait);
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_EQ(Compteurs(resultat.Resultat)[1], ecritsAuRetrait);
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
}

// An administrator whose right is withdrawn while his import is merged in turns has the rest
// refused as any call of his would then be: the users merged before stay, no other is written,
// and his answer is the refusal, not counts.
TEST_F(ImportEnTours, AnImportInTurnsWritesNoMoreOnceItsCallerLostTheWriteRight)
{
    TBaseXiUTI* base = Gestion->GetBaseXiUTI();
    std::optional<TPorteeTravailSysteme> systeme(std::in_place);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = u"Administrateurs"_s;
    groupe.Autorisations = TypeGenreAutorisation::GA_Admin;
    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = ServeurS1;
    affectation.NumeroUtilisateur = Alice;
    affectation.NumeroGroupeUtilisateurs = base->XiGroupeUtilisateurs()->CreerArticle(groupe);
    const uint32_t droit = base->XiAffectationUtilisateur()->CreerArticle(affectation);
    systeme.reset();
    ASSERT_NE(droit, 0u);

    const p::Octets parametres = Parametres(Nombre, u"retrait"_s);
    p::PairProtocole alice;
    Loguer(alice, "alice", "alice-essai");
    const p::GuidPair liste = ListeBase();
    const int32_t utilisateursAvant = NombreUtilisateurs();
    std::atomic<bool> fini{false};
    p::ResultatAppel resultat;
    std::thread appel([&] {
        resultat =
            alice.AppelerService(Interlocuteur8, liste, ServiceImport, MethodeRecupererDonnees, parametres, {}, 120000);
        fini = true;
    });
    Journal.Idents.clear();
    size_t ecritsAuRetrait = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fini && std::chrono::steady_clock::now() < limite) {
        TBoucleSockets::Instance().Traiter(5);
        if (ecritsAuRetrait == 0 && !Journal.Idents.empty() && Journal.Idents.size() < Nombre) {
            ecritsAuRetrait = Journal.Idents.size();
            TPorteeTravailSysteme retrait;
            base->XiAffectationUtilisateur()->SupprimerArticle(droit);
        }
    }
    appel.join();
    ASSERT_GT(ecritsAuRetrait, 0u);
    EXPECT_TRUE(resultat.Exception);
    const std::string refus = "Modification de la base utilisateurs refusée : droits insuffisants";
    EXPECT_EQ(resultat.MessageException.substr(0, refus.size()), refus) << resultat.MessageException;
    EXPECT_EQ(Journal.Idents.size(), ecritsAuRetrait);
    EXPECT_EQ(NombreUtilisateurs() - utilisateursAvant, int32_t(ecritsAuRetrait));
}

// A granted change to a text past its bound is refused before the user base does any work for
// it, small (read on the loop) or as large as a frame (read by a worker), with the same message
// naming the field and its bound; a text at its bound is taken.
TEST_F(AppelServiceServeur, AGrantedChangeToATextPastItsBoundIsRefusedWhateverItsSize)
{
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const auto renommer = [&](const std::string& ANom) {
        p::Octets o;
        p::AjouterU32(o, IdentAlice);
        p::AjouterTexte(o, ANom);
        return Pendant([&] {
            return spr.AppelerService(Interlocuteur8, liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom, o, {},
                                      30000);
        });
    };
    const std::string refus =
        "Modification de la base utilisateurs refusée : le champ « nom » prend 1024 caractères au plus";
    const size_t avant = Serveur->ValeursLuesHorsBoucle();
    for (const size_t taille : {size_t(LongueurMaxTexteCourt) + 1, size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) + 4096}) {
        SCOPED_TRACE(taille);
        const p::ResultatAppel r = renommer(std::string(taille, 'n'));
        EXPECT_TRUE(r.Exception);
        EXPECT_EQ(r.MessageException, refus);
        EXPECT_EQ(NomAlice(), u"Durand"_s);
    }
    EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - avant, 1u);
    // At the bound, in characters: 1,024 of them, written in 2,048 bytes.
    const QString borne(LongueurMaxTexteCourt, u'é');
    const p::ResultatAppel r = renommer(borne.toStdString());
    EXPECT_FALSE(r.Exception) << r.MessageException;
    EXPECT_EQ(NomAlice(), borne);
}

// A large call's change, its values read by a worker, is answered, as the same call read on the
// loop is, once it is on the disk: the push goes to the writer's thread, the loop logging another
// connection in meanwhile.
TEST_F(AppelServiceServeur, ALargeChangeIsAnsweredOnlyOnceOnTheDiskWhileTheLoopServesOthers)
{
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1");
    const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
    const std::vector<std::string> grandes = GrandesAdresses();
    const p::Octets parametres = ParametresAdresses(IdentServeurS1, grandes, 0);

    TRetenueSynchronisations retenue;

    std::atomic<bool> fini{false};
    p::ResultatAppel resultat;
    std::thread appel([&] {
        resultat = spr.AppelerService(Interlocuteur8, liste, GuidServiceServeurDonnees(),
                                      MethodeModifierAdressesIpLocales, parametres, {}, 30000);
        fini = true;
    });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!retenue.Retenue() && !fini && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_TRUE(retenue.Retenue());
    EXPECT_EQ(retenue.SurBoucle(), 0);
    EXPECT_EQ(AdressesS1(), EnTextes(grandes));
    if (retenue.Retenue()) {
        p::PairProtocole autre;
        Loguer(autre, "alice", "alice-essai");
        EXPECT_FALSE(fini);
    }

    retenue.Lacher();
    while (!fini)
        TBoucleSockets::Instance().Traiter(5);
    appel.join();
    EXPECT_FALSE(resultat.Exception) << resultat.MessageException;
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreConnexionsRetenues(), 0u);
}

// A peer that sends a large call and leaves at once has it run all the same, as the same call
// read on the loop has: what a peer sent before it went is handled.
TEST_F(AppelServiceServeur, ALargeCallWhosePeerLeftRightAfterSendingItStillRuns)
{
    const size_t avant = Serveur->ValeursLuesHorsBoucle();
    // The same call small, read on the loop, then large, its values read by a worker.
    for (const std::vector<std::string>& adresses : {std::vector<std::string>{"10.0.0.1"}, GrandesAdresses()}) {
        p::PairProtocole spr;
        Loguer(spr, "SPR", "Racine1");
        const p::GuidPair liste = Pendant([&] { return spr.IdentifiantBasePubliee(); });
        const p::Octets parametres = ParametresAdresses(IdentServeurS1, adresses, 0);
        Pendant([&] {
            spr.EnvoyerOrdre(
                p::OrdreEnvoyerOrdreReseau,
                p::DonneesEnvoiOrdreReseau(p::NomOrdreInvocationService, 0, Interlocuteur8,
                                           p::OrdreInvocationService(liste, GuidServiceServeurDonnees(),
                                                                     MethodeModifierAdressesIpLocales, parametres, {}),
                                           spr.IdentConnexion));
            spr.Fermer();
            return true;
        });
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (AdressesS1() != EnTextes(adresses) && std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        EXPECT_EQ(AdressesS1(), EnTextes(adresses)) << adresses.size();
    }
    EXPECT_EQ(Serveur->ValeursLuesHorsBoucle() - avant, 1u);
    EXPECT_EQ(Serveur->CommunicationTcp()->NombreReponsesDifferees(), 0u);
}

TEST_F(AppelServiceServeur, AClientsCallRunsOnlyOnceItsLoginIsGrantedAndAServersOnceItAuthenticated)
{
    const p::GuidPair liste = ListeBase();
    p::Octets renommer;
    p::AjouterU32(renommer, IdentAlice);
    p::AjouterTexte(renommer, "Intrus");
    const p::Octets ordre = p::DonneesEnvoiOrdreReseau(
        p::NomOrdreInvocationService, 0, Interlocuteur8,
        p::OrdreInvocationService(liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom, renommer, {}));

    // Described only: the order is refused with the forced answer before the host request's own
    // answer, and never run.
    p::PairProtocole decrit;
    ASSERT_TRUE(Pendant([&] {
        decrit.Connecter("127.0.0.1", Port);
        return decrit.DecrireHote(p::GenreClient).has_value();
    }));
    const auto codes = Pendant([&] {
        decrit.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, ordre);
        return decrit.Synchroniser();
    });
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(std::count(codes->begin(), codes->end(), p::OrdreRepondreOrdreReseau), 1);
    EXPECT_EQ(NomAlice(), u"Durand"_s);

    // A client whose login was refused (no group on that data server) calls nothing, not even
    // what its user's own rights allow, and neither does one that never asked for a login: the
    // forced answer comes back and nothing changes. Once a login is granted, the call runs.
    p::PairProtocole alice;
    Loguer(alice, "alice", "alice-essai", false);
    const auto refus = Pendant([&] { return alice.Login(0x7FFF0001, p::StatutDemandeModif); });
    ASSERT_TRUE(refus.has_value());
    EXPECT_EQ(refus->Resultat, p::ResultatGroupeInconnu);
    EXPECT_EQ(refus->Statut, p::StatutNonAutorise);
    const p::ResultatAppel lecture = Pendant([&] {
        return alice.AppelerService(Interlocuteur8, p::GuidNul, p::GuidServiceBasePubliee(),
                                    p::MethodeIdentifiantReseauBasePubliee, {});
    });
    EXPECT_TRUE(lecture.Exception);
    EXPECT_EQ(lecture.MessageException, " Réponse forcée sur requete non autorisée");
    p::PairProtocole spr;
    Loguer(spr, "SPR", "Racine1", false);
    const p::ResultatAppel ecriture = Pendant([&] {
        return spr.AppelerService(Interlocuteur8, liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom, renommer);
    });
    EXPECT_TRUE(ecriture.Exception);
    EXPECT_EQ(ecriture.MessageException, " Réponse forcée sur requete non autorisée");
    EXPECT_EQ(NomAlice(), u"Durand"_s);
    const auto accorde = Pendant([&] { return spr.Login(0, p::StatutDemandeModif); });
    ASSERT_TRUE(accorde.has_value());
    ASSERT_EQ(accorde->Resultat, p::ResultatLoginOk);
    EXPECT_TRUE(Pendant([&] { return spr.ModifierNom(liste, IdentAlice, "Intrus"); }));
    EXPECT_EQ(NomAlice(), u"Intrus"_s);

    // A program of a server kind keeps its rule: authenticated as an account that may
    // administer it, it calls with that account's rights without a login.
    p::PairProtocole serveur;
    ASSERT_TRUE(Pendant([&] {
        return serveur.Ouvrir("127.0.0.1", Port, p::DonneesLogin::Serveur("SPR", "Racine1"), p::GenreServeurDonnees);
    }));
    EXPECT_TRUE(Pendant([&] { return serveur.ModifierNom(liste, IdentAlice, "Serveur"); }));
    EXPECT_EQ(NomAlice(), u"Serveur"_s);
}

// A data server telling which base it loaded names it in a text that the controller reads on the
// loop (the command is no service call, which a worker would read) and keeps on the connection's
// record: a name past the user base's bound for a server's base is refused without being decoded
// or kept, small or as large as a frame; one at the bound is kept. Decoded, a name of 199 MiB held
// the loop, and every login, for seconds.
TEST_F(AppelServiceServeur, ABaseNamePastItsBoundIsRefusedWithoutBeingReadOrKeptWhateverItsSize)
{
    p::PairProtocole serveur;
    ASSERT_TRUE(Pendant([&] {
        return serveur.Ouvrir("127.0.0.1", Port, p::DonneesLogin::Serveur("SPR", "Racine1"), p::GenreServeurDonnees);
    }));
    // Its connection, the only one, its record marked logged in as a running data server's is.
    const std::vector<int32_t> connexions = Serveur->GetTableClientConnecte()->Idents();
    ASSERT_EQ(connexions.size(), 1u);
    const int32_t connexion = connexions[0];
    Serveur->GetTableClientConnecte()->ParIdent(connexion)->Statut = TypeStatutConnection::AutoriseModif;
    // The command finds the server as the launch registers it.
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID,
                                                       Ref<IServeur>(static_cast<IServeur*>(Serveur.get())));
    const auto retirer = qScopeGuard([] { TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID); });
    const auto signaler = [&](const std::string& ANom) {
        p::Octets ordre;
        p::AjouterTexte(ordre, p::MetaNom("TCommandeModificationChargementBase"));
        p::AjouterBooleen(ordre, true);
        p::AjouterU32(ordre, uint32_t(connexion));
        p::AjouterTexte(ordre, ANom);
        p::AjouterU32(ordre, uint32_t(TypeGenreBaseDemandee::GBD_BaseArchive));
        return Pendant([&] {
            serveur.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau,
                                 p::DonneesEnvoiOrdreReseau("TCommandeModificationChargementBase", 0, Interlocuteur8,
                                                            ordre, serveur.IdentConnexion));
            return serveur.Attendre(p::OrdreRepondreOrdreReseau, 30000);
        });
    };
    const auto nomGarde = [&] {
        TypeClientIP client;
        EXPECT_TRUE(Serveur->GetClientConnecte(connexion, client));
        return client.StrBaseDemandee;
    };
    const std::string refus = "Chargement de base refusé : le nom de la base prend " +
                              std::to_string(LongueurMaxNomBaseChargee) + " caractères au plus";
    for (const size_t taille :
         {size_t(LongueurMaxNomBaseChargee) + 1, size_t(TCommunicationTrames::SeuilDonneesHorsBoucle) * 8}) {
        SCOPED_TRACE(taille);
        const auto reponse = signaler(std::string(taille, 'b'));
        ASSERT_TRUE(reponse.has_value());
        EXPECT_TRUE(Contient(reponse->Donnees, refus));
        EXPECT_LE(reponse->Donnees.size(), 1024u);
        EXPECT_TRUE(nomGarde().isEmpty()) << nomGarde().size();
    }
    // At the bound in UTF-16 units, whatever the bytes each takes, kept; one past it refused,
    // the name kept before staying as it was. A name's bytes may be up to four times its units
    // and still be read: undecodable bytes come back one character each, past the bound.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString paires = pair.repeated(LongueurMaxNomBaseChargee / 2);
    const std::string invalides(size_t(LongueurMaxNomBaseChargee) * 4, '\xFF');
    const struct
    {
        const char* Cas;
        std::string Nom;
        bool Garde;
    } bornes[] = {
        {"two-byte characters at the bound", QString(LongueurMaxNomBaseChargee, u'é').toStdString(), true},
        {"three-byte characters at the bound", QString(LongueurMaxNomBaseChargee, u'€').toStdString(), true},
        {"surrogate pairs at the bound", paires.toStdString(), true},
        {"surrogate pairs one unit past the bound", (paires + u'a').toStdString(), false},
        {"surrogate pairs one pair past the bound", (paires + pair).toStdString(), false},
        {"undecodable bytes four to a unit", invalides, false},
    };
    QString garde;
    for (const auto& c : bornes) {
        SCOPED_TRACE(c.Cas);
        const auto reponse = signaler(c.Nom);
        ASSERT_TRUE(reponse.has_value());
        EXPECT_EQ(Contient(reponse->Donnees, refus), !c.Garde);
        if (c.Garde)
            garde = QString::fromStdString(c.Nom);
        EXPECT_EQ(nomGarde(), garde) << nomGarde().size();
    }
}

} // namespace
} // namespace orv
