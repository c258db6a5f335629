// The built-in tests of the user base's services, each registered as a GoogleTest of its own in
// declaration order and run on a fresh test base with a seeded generator. The waits for a data
// server's state are answered by a scripted data server: it sets the state the question asks
// for, as the server's own connection would, and answers OK.

#include "admin/model/TestsServicesBaseUtilisateurs.h"
#include "admin/model/RandomMot.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "endpoint/ClientServeur.h"
#include "endpoint/EvenementsClientServeur.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/vcl/BoiteMessage.h"
#include "userbase/CopieBaseUtilisateursMuette.h"

namespace orv::essai {
namespace {

// Plays the data servers of the base: the question names the server and what to do with it.
class TServeurDonneesScripte : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TServeurDonneesScripte, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    explicit TServeurDonneesScripte(TBaseXiUTI* ABase) : FBase(ABase) {}

    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t,
                     const QString&) override
    {
        Questions << ATexte;
        if (Annuler)
            return mrCancel;
        struct Action
        {
            const char16_t* Debut;
            TypeEtatServeur Etat;
        };
        // The longer beginning first: "Désactiver et arrêter" before "Désactiver".
        for (const Action& a : {Action{u"Désactiver et arrêter le Serveur ", TypeEtatServeur::ES_Arrete},
                                Action{u"Désactiver le Serveur ", TypeEtatServeur::ES_Lance},
                                Action{u"Arrêter le Serveur ", TypeEtatServeur::ES_Arrete},
                                Action{u"Lancer le Serveur ", TypeEtatServeur::ES_Lance},
                                Action{u"Activer le Serveur ", TypeEtatServeur::ES_EnService}}) {
            const QString debut = QString::fromUtf16(a.Debut);
            if (!ATexte.startsWith(debut))
                continue;
            const uint32_t numero = FBase->XiServeurDonnees()->NumeroParNomSysteme(ATexte.mid(debut.size()));
            if (numero == 0)
                return mrCancel;
            TypeServeurDonnees s;
            FBase->XiServeurDonnees()->GetArticle(numero, s);
            // A launched server announces its host, which it keeps until the host is unlinked.
            if (a.Etat == TypeEtatServeur::ES_Lance && s.ParametresPublication.NomMachineLocal.isEmpty()) {
                s.ParametresPublication.NomMachineLocal = QStringLiteral("PosteEssai");
                s.ParametresPublication.AdressesIPLocale = {QStringLiteral("127.0.0.1")};
            }
            s.Etat = a.Etat;
            return FBase->XiServeurDonnees()->Modifier(numero, s) ? mrOk : mrCancel;
        }
        return mrCancel;
    }
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return mrCancel;
    }
    bool GetOptionGestion() override { return false; }

    bool Annuler = false;
    QStringList Questions;

private:
    TBaseXiUTI* FBase;
};

class TestsServicesEssai : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        TRandomMot::Initialiser(20261214);
        Serveur = CreerRef<TServeurDonneesScripte>(Base);
        GetPileGestionMessageSimple()->Empiler(Serveur.get());
        Suite = std::make_unique<TTestServicesBaseUtilisateurs>(Base);
    }
    void TearDown() override
    {
        GetPileGestionMessageSimple()->Depiler();
        BaseAdminEssai::TearDown();
    }

    std::vector<int32_t> Comptes() const { return ComptesDe(Base); }
    static std::vector<int32_t> ComptesDe(TBaseXiUTI* ABase)
    {
        return {ABase->XiServeurDonnees()->NombreArticles(), ABase->XiServeurSecondaire()->NombreArticles(),
                ABase->XiUtilisateur()->NombreArticles(), ABase->XiGroupeUtilisateurs()->NombreArticles(),
                ABase->XiAffectationUtilisateur()->NombreArticles()};
    }

    static const TTestServicesBaseUtilisateurs::TypeTest& Test(const char* ANom)
    {
        for (const auto& t : TTestServicesBaseUtilisateurs::Tests())
            if (QLatin1StringView(t.Nom) == QLatin1StringView(ANom))
                return t;
        throw Exception(QString::fromLatin1(ANom));
    }

    Ref<TServeurDonneesScripte> Serveur;
    std::unique_ptr<TTestServicesBaseUtilisateurs> Suite;
};

// One built-in test: it passes, and leaves the five tables as it found them.
class TestServiceIntegre : public TestsServicesEssai
{
public:
    explicit TestServiceIntegre(size_t AIndex) : FIndex(AIndex) {}
    void TestBody() override
    {
        const auto& test = TTestServicesBaseUtilisateurs::Tests()[FIndex];
        const std::vector<int32_t> avant = Comptes();
        const TypeResultatTest r = Suite->Executer(test);
        EXPECT_EQ(r.Issue, TypeIssueTest::itReussi) << r.Message.toStdString();
        EXPECT_EQ(Comptes(), avant);
    }

private:
    size_t FIndex;
};

const bool TestsServicesIntegresEnregistres = [] {
    const auto& tests = TTestServicesBaseUtilisateurs::Tests();
    for (size_t i = 0; i < tests.size(); ++i)
        ::testing::RegisterTest("ServicesBaseUtilisateursIntegres", tests[i].Nom, nullptr, nullptr, __FILE__, __LINE__,
                                [i]() -> TestsServicesEssai* { return new TestServiceIntegre(i); });
    return true;
}();

TEST_F(TestsServicesEssai, TheSuiteHoldsItsTestsInDeclarationOrder)
{
    const auto& tests = TTestServicesBaseUtilisateurs::Tests();
    ASSERT_EQ(tests.size(), 46u);
    EXPECT_STREQ(tests.front().Nom, "TesterCreationServeurDonnees");
    EXPECT_STREQ(tests.back().Nom, "TesterSuppressionAffectationUtilisateur");
    EXPECT_TRUE(TestsServicesIntegresEnregistres);
}

// In single-server mode every test takes its single-server road and passes: nothing is created
// or deleted for good, and the protected data server stays as it was (its state untouched, so no
// wait for a state is ever asked).
TEST_F(TestsServicesEssai, InSingleServerModeEveryTestPassesAndTheProtectedServerStaysAsItWas)
{
    TypeServeurDonnees protege;
    Base->XiServeurDonnees()->GetArticle(ServeurArrete, protege);
    Base->XiServeurDonnees()->DefinirServeurProtege(protege.GUID);
    ASSERT_EQ(Base->XiServeurDonnees()->GetNumeroServeurProtege(), ServeurArrete);
    const std::vector<int32_t> avant = Comptes();
    for (const auto& t : TTestServicesBaseUtilisateurs::Tests()) {
        const TypeResultatTest r = Suite->Executer(t);
        EXPECT_EQ(r.Issue, TypeIssueTest::itReussi) << t.Nom << ": " << r.Message.toStdString();
        EXPECT_EQ(Comptes(), avant) << t.Nom;
    }
    TypeServeurDonnees apres;
    Base->XiServeurDonnees()->GetArticle(ServeurArrete, apres);
    EXPECT_EQ(apres, protege);
    EXPECT_TRUE(Serveur->Questions.isEmpty()) << Serveur->Questions.join(u'|').toStdString();
}

TEST_F(TestsServicesEssai, ACancelledWaitEndsTheStateTestAsCancelledAndTheHostTestQuietly)
{
    Serveur->Annuler = true;
    const TypeResultatTest etat = Suite->Executer(Test("TesterModificationEtatServeurDonnees"));
    EXPECT_EQ(etat.Issue, TypeIssueTest::itEchec);
    EXPECT_EQ(etat.Message, QStringLiteral("Test annulé"));
    ASSERT_FALSE(Serveur->Questions.isEmpty());
    EXPECT_TRUE(Serveur->Questions.front().startsWith(QStringLiteral("Lancer le Serveur ")))
        << Serveur->Questions.front().toStdString();

    const std::vector<int32_t> avant = Comptes();
    const TypeResultatTest hote = Suite->Executer(Test("TesterSuppressionAssociationPosteHoteServeurDonnees"));
    EXPECT_EQ(hote.Issue, TypeIssueTest::itReussi) << hote.Message.toStdString();
    EXPECT_EQ(Comptes(), avant);
}

TEST_F(TestsServicesEssai, AFailedCleanUpIsReportedAsSuch)
{
    // The administrators' profile is never deleted: its deletion at tear-down fails, and a test
    // that passed fails on it.
    const TypeResultatTest r =
        Suite->Executer([&] { Suite->FListeGroupeUtilisateursASupprimer.push_back(GroupeAdministration); });
    EXPECT_EQ(r.Issue, TypeIssueTest::itEchec);
    EXPECT_EQ(r.Message, QStringLiteral("Problème nettoyage au TearDown"));
    EXPECT_TRUE(Base->XiGroupeUtilisateurs()->Existe(GroupeAdministration));
}

TEST_F(TestsServicesEssai, AnUnwrittenTestIsToldApartFromErrorsAndFailures)
{
    struct Cas
    {
        std::function<void()> Corps;
        TypeIssueTest Issue;
        QString Message;
    };
    const std::vector<Cas> cas{
        {[] { throw ETestNonImplemente(QStringLiteral("à écrire")); }, TypeIssueTest::itNonImplemente,
         QStringLiteral("à écrire")},
        {[&] { Suite->Check(false, QStringLiteral("raté")); }, TypeIssueTest::itEchec, QStringLiteral("raté")},
        {[] { throw Exception(QStringLiteral("boum")); }, TypeIssueTest::itErreur, QStringLiteral("boum")},
        {[] {}, TypeIssueTest::itReussi, QString()},
    };
    for (const Cas& c : cas) {
        const TypeResultatTest r = Suite->Executer(c.Corps);
        EXPECT_EQ(r.Issue, c.Issue) << c.Message.toStdString();
        EXPECT_EQ(r.Message, c.Message);
    }
}

// What the endpoint would relay to the connected clients, as "table change ident".
struct TEcouteRelaisCopieMuette
{
    QStringList Vus;
    void Sur(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent)
    {
        Vus << QStringLiteral("%1 %2 %3").arg(int(ATable)).arg(int(AGenre)).arg(AIdent);
    }
};

// The program runs the suite on a muted copy of its base: every test passes there, the endpoint
// that relays the base's changes to the connected clients hears none of the copy's, the running
// base keeps its records, and a change of the running base still reaches the endpoint.
TEST_F(TestsServicesEssai, OnAMutedCopyTheSuiteReachesNoClientAndLeavesTheRunningBaseAlone)
{
    TEcouteRelaisCopieMuette ecoute;
    TKxClientServeur point;
    point.GetGestionnaireInvocateurs()
        ->GetInvocateur(TypeInfo<TEvenementChangementBaseUtilisateurs>())
        ->Ajouter(TEvenementChangementBaseUtilisateurs::De<&TEcouteRelaisCopieMuette::Sur>(&ecoute));
    const std::vector<int32_t> avant = Comptes();
    TypeServeurDonnees enService;
    Base->XiServeurDonnees()->GetArticle(ServeurEnService, enService);
    {
        TCopieBaseUtilisateursMuette copie(*Gestion, *Base);
        TBaseXiUTI* double_ = copie.Base();
        ASSERT_NE(double_, Base);
        EXPECT_TRUE(BaseUtilisateursMuette(*double_));
        EXPECT_FALSE(BaseUtilisateursMuette(*Base));
        EXPECT_EQ(ComptesDe(double_), avant);
        // Same idents: the connected user's rights, read in the running base, hold on the copy.
        TypeServeurDonnees copieEnService;
        ASSERT_TRUE(double_->XiServeurDonnees()->TryGetArticle(
            double_->XiServeurDonnees()->NumeroParIdent(enService.Ident), copieEnService));
        EXPECT_EQ(copieEnService.NomSysteme, enService.NomSysteme);
        EXPECT_EQ(copieEnService.Etat, enService.Etat);

        Ref<TServeurDonneesScripte> serveurCopie = CreerRef<TServeurDonneesScripte>(double_);
        GetPileGestionMessageSimple()->Empiler(serveurCopie.get());
        TTestServicesBaseUtilisateurs suite(double_);
        for (const auto& t : TTestServicesBaseUtilisateurs::Tests()) {
            const TypeResultatTest r = suite.Executer(t);
            EXPECT_EQ(r.Issue, TypeIssueTest::itReussi) << t.Nom << ": " << r.Message.toStdString();
        }
        GetPileGestionMessageSimple()->Depiler();
        // A creation that does not go away with its test proves the copy was written.
        TypeConnexionAutoriseeGenreClientMetier connexion;
        connexion[TypeGenreClientMetier::GCM_ZUB] = true;
        connexion[TypeGenreClientMetier::GCM_VIESCOLAIRE] = false;
        TypeDroitsGenreClientMetier droits;
        droits[TypeGenreClientMetier::GCM_ZUB] = std::vector<uint8_t>(10, 0);
        droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = std::vector<uint8_t>(10, 0);
        uint32_t reste = 0;
        GetServiceGroupeUtilisateursDeBase(double_)->Creer(TypeGenreAutorisation::GA_Consult, QStringLiteral("Reste"),
                                                           connexion, droits, reste);
        EXPECT_TRUE(double_->XiGroupeUtilisateurs()->Existe(reste));
    }
    EXPECT_TRUE(ecoute.Vus.isEmpty()) << ecoute.Vus.join(u',').toStdString();
    EXPECT_EQ(Comptes(), avant);
    EXPECT_EQ(Groupe(QStringLiteral("Reste")), 0u);

    GetServiceServeurDonneesDeBase(Base)->ModifierNomSysteme(ServeurArrete, QStringLiteral("Renomme"));
    EXPECT_EQ(ecoute.Vus, QStringList{QStringLiteral("%1 %2 %3")
                                          .arg(int(TypeGenreTableBU::GT_ServeurDonnees))
                                          .arg(int(TypeGenreModifBU::GM_Modification))
                                          .arg(Base->XiServeurDonnees()->IdentParNumero(ServeurArrete))});
}

TEST(MessageAttenteEtat, NamesTheStepFromTheCurrentStateToTheWantedOne)
{
    using E = TypeEtatServeur;
    struct Cas
    {
        E Voulu, Actuel;
        const char16_t* Attendu;
    };
    for (const Cas& c :
         {Cas{E::ES_Arrete, E::ES_Lance, u"Arrêter le Serveur X"},
          Cas{E::ES_Arrete, E::ES_EnService, u"Désactiver et arrêter le Serveur X"},
          Cas{E::ES_Lance, E::ES_Arrete, u"Lancer le Serveur X"},
          Cas{E::ES_Lance, E::ES_EnService, u"Désactiver le Serveur X"},
          Cas{E::ES_EnService, E::ES_Arrete, u"Lancer le Serveur X"},
          Cas{E::ES_EnService, E::ES_Lance, u"Activer le Serveur X"}, Cas{E::ES_Lance, E::ES_Lance, u""}}) {
        EXPECT_EQ(MessageAttenteEtat(c.Voulu, c.Actuel, QStringLiteral("X")), QString::fromUtf16(c.Attendu));
    }
}

} // namespace
} // namespace orv::essai
