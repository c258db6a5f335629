// The controller's user base as its manager runs it: the services its local list offers and in
// which order, an import that reads the received base into the manager's temporary bases, and
// the published-base service that follows the manager's database.

#include "foundation/DictionnaireExtensions.h"
#include "network/ProxyServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/FluxSerialisable.h"
#include "tables/file/I_NetBaseTrans.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/ImplServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/ServiceBasePubliee.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceCP_Orpheal.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ServeurDonnees.h"
#include "userbase/ServiceUTI_ServeurSecondaire.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include "tests/support/InformationApplicationEssai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

Ref<TGestionBaseUtilisateurs> NouvelleGestion(const QString& AChemin)
{
    Ref<TGestionBaseUtilisateurs> gestion = CreerRef<TGestionBaseUtilisateurs>(
        CreerRef<TInstanciateurBaseUTIOVControleur>().get(), nullptr, nullptr, AChemin);
    gestion->CreerBases();
    return gestion;
}

uint32_t GroupeNomme(TBaseXiUTI* ABase, const QString& ANom)
{
    TXiGroupeUtilisateurs* groupes = ABase->XiGroupeUtilisateurs();
    for (const uint32_t numero : groupes->ListeNumeros()) {
        TypeGroupeUtilisateurs groupe;
        if (groupes->TryGetArticle(numero, groupe) && groupe.Nom == ANom)
            return numero;
    }
    return 0;
}

// The controller's manager over a file of its own, registered as the launch registers it.
struct BaseUtilisateursGeree : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TGestionBaseUtilisateurs> Gestion;

    QString Chemin(const char* ANom) const { return Dossier.filePath(QString::fromLatin1(ANom)); }

    void SetUp() override
    {
        FinaliserNotificationsBaseUtilisateurs();
        Gestion = NouvelleGestion(Chemin("controleur.profils"));
        TSingletonDictionnaireExtensions::AjouterExtensions(
            {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID}, Gestion);
        ASSERT_TRUE(Gestion->Charger(false));
    }
    void TearDown() override
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        Gestion->LibererBases();
        FinaliserNotificationsBaseUtilisateurs();
    }
    TListeProxiesServicesInvocables* Locaux() const { return Gestion->GetNetBase()->GetProxiesLocaux(); }
};

TEST_F(BaseUtilisateursGeree, TheLocalListOffersTheProxyManagementThenTheServicesInTheirOrder)
{
    ASSERT_NE(Locaux(), nullptr);
    std::vector<QString> services;
    for (const Ref<IProxyServiceInvocable>& proxy : Locaux()->TableauProxies(UINT32_MAX)) {
        TGUID guid;
        proxy->GetGuidService(guid);
        services.push_back(GUIDToString(guid));
    }
    const std::vector<QString> attendus = {
        GUIDToString(IServiceGestionProxies::IID),        GUIDToString(IServiceAffectationUtilisateur::IID),
        GUIDToString(IServiceGroupeUtilisateurs::IID),    GUIDToString(IServiceImportBaseUtilisateurs::IID),
        GUIDToString(IServiceUtilisateur::IID),           GUIDToString(IServiceServeurDonnees::IID),
        GUIDToString(IServiceServeurSecondaire::IID),     GUIDToString(IServiceEtatServeurDonnees::IID),
        GUIDToString(IServiceEtatServeurSecondaire::IID), GUIDToString(IServiceOrpheal::IID),
    };
    EXPECT_EQ(services, attendus);
    // The published-base service is the controller's applicative one, not the base's.
    EXPECT_FALSE(Locaux()->ProxyRecense(IServiceBasePubliee::IID));
}

// The received base is another controller's whole stream: its built-in articles match ours by
// name and login, its own group and user are new here. The merge reaches the running base's
// file; without a registered manager there is nothing to read the base into.
TEST_F(BaseUtilisateursGeree, AnImportThroughTheListMergesIntoTheManagedBaseAndItsFile)
{
    QTemporaryDir autreDossier;
    TObjetPossede<TFluxSerialisable> flux(Creer<TFluxSerialisable>());
    {
        Ref<TGestionBaseUtilisateurs> autre = NouvelleGestion(autreDossier.filePath(u"autre.profils"_s));
        ASSERT_TRUE(autre->Charger(false));
        TPorteeTravailSysteme systeme;
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = u"Neuf"_s;
        groupe.Autorisations = TypeGenreAutorisation::GA_Consult;
        ASSERT_NE(autre->GetBaseXiUTI()->XiGroupeUtilisateurs()->CreerArticle(groupe), 0u);
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.LoginUtilisateur = essai_uti::Login(u"martin"_s);
        utilisateur.Nom = u"Martin"_s;
        ASSERT_NE(autre->GetBaseXiUTI()->XiUtilisateur()->CreerArticle(utilisateur), 0u);
        autre->EcrireDansFlux(flux.get(), false);
    }
    auto importer = [&](TypeCompteursImport& ACompteurs) {
        TPorteeTravailSysteme systeme;
        EXPECT_FALSE(Locaux()->GetService<IServiceImportBaseUtilisateurs>()->RecupererDonnees(
            flux.get(), true, false, ACompteurs.GroupesCrees, ACompteurs.GroupesModifies, ACompteurs.UtilisateursCrees,
            ACompteurs.UtilisateursModifies));
    };

    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
    TypeCompteursImport sansGestion;
    try {
        importer(sansGestion);
        ADD_FAILURE() << "imported with no manager";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ImplServiceUTI_ImportBaseUtilisateurs_RS_BaseTemporaireImpossible());
    }
    EXPECT_EQ(GroupeNomme(Gestion->GetBaseXiUTI(), u"Neuf"_s), 0u);
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID, Gestion);

    TypeCompteursImport compteurs;
    importer(compteurs);
    EXPECT_EQ(compteurs, (TypeCompteursImport{1, 0, 1, 0}));
    EXPECT_EQ(NombreArticles(Gestion->GetBaseXiUTI()->XiGroupeUtilisateurs()), 4);
    EXPECT_EQ(NombreArticles(Gestion->GetBaseXiUTI()->XiUtilisateur()), 3);

    // What the next start reads.
    const QString chemin = Gestion->GetNomFichier();
    Gestion->LibererBases();
    Ref<TGestionBaseUtilisateurs> relue = NouvelleGestion(chemin);
    ASSERT_TRUE(relue->Charger(false));
    EXPECT_NE(GroupeNomme(relue->GetBaseXiUTI(), u"Neuf"_s), 0u);
    EXPECT_NE(relue->GetBaseXiUTI()->XiUtilisateur()->NumeroParLogin(essai_uti::Login(u"martin"_s)), 0u);
}

// The identifier follows the manager's database: none before the base is read, the new list's
// after a replacement, none once the bases are freed.
TEST_F(BaseUtilisateursGeree, ThePublishedBaseServiceAnswersTheManagersCurrentList)
{
    TObjetPossede<TListeProxiesServicesInvocables> applicatifs(Creer<TListeProxiesServicesInvocables>());
    const Ref<TServiceBasePublieeBaseUtilisateurs> service =
        CreerRef<TServiceBasePublieeBaseUtilisateurs>(applicatifs.get(), Gestion.get());
    const Ref<IServiceBasePubliee> publie = applicatifs->GetService<IServiceBasePubliee>();
    ASSERT_TRUE(publie);
    auto identifiant = [&]() -> QString {
        try {
            return GUIDToString(publie->IdentifiantReseauBasePubliee());
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    const QString introuvable = ServiceBasePubliee_RS_BasePublieeIntrouvable();

    const QString premier = GUIDToString(Locaux()->GetIdentifiantReseau());
    EXPECT_EQ(identifiant(), premier);

    const QString autre = Chemin("autre.profils");
    {
        Ref<TGestionBaseUtilisateurs> g = NouvelleGestion(autre);
        ASSERT_TRUE(g->Charger(false));
    }
    ASSERT_TRUE(Gestion->RemplacerFichier(autre));
    const QString second = GUIDToString(Locaux()->GetIdentifiantReseau());
    EXPECT_NE(second, premier);
    EXPECT_EQ(identifiant(), second);

    Gestion->LibererBases();
    EXPECT_EQ(identifiant(), introuvable);
    Gestion->CreerBases();
    // Made, not yet read: no list is published.
    EXPECT_EQ(identifiant(), introuvable);
}

// What the handlers hear of user changes, as "U <kind> <ident>".
struct TEcouteUtilisateurs
{
    QStringList Journal;
    void Utilisateurs(TypeGenreModifBU ACommande, uint32_t AIdent, TXiUtilisateur*)
    {
        Journal << u"U %1 %2"_s.arg(int(ACommande)).arg(AIdent);
    }
};

// The services' changes wait on the manager's database transactions: a nested commit tells
// nothing, the outermost one tells the change and writes it; a cancelled one tells nothing and
// keeps nothing. The base read again after a replacement is the one whose transactions count.
TEST_F(BaseUtilisateursGeree, ChangesInsideATransactionOfTheManagedBaseAreToldAtItsOutermostCommit)
{
    const QString autre = Chemin("autre.profils");
    {
        Ref<TGestionBaseUtilisateurs> g = NouvelleGestion(autre);
        ASSERT_TRUE(g->Charger(false));
    }
    ASSERT_TRUE(Gestion->RemplacerFichier(autre));
    TEcouteUtilisateurs ecoute;
    AjouterNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TEcouteUtilisateurs::Utilisateurs>(&ecoute));
    // Held no longer than the base: a reference left would keep the freed base's file open.
    Ref<IBaseTrans> transactions = TransactionsNotificationsBaseUtilisateurs();
    ASSERT_TRUE(transactions);
    EXPECT_EQ(transactions,
              Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));

    TPorteeTravailSysteme systeme;
    const Ref<IServiceUtilisateur> service = Locaux()->GetService<IServiceUtilisateur>();
    auto creer = [&](const QString& ALogin) {
        uint32_t numero = 0;
        service->Creer(QString(), ALogin, QString(), essai_uti::Login(ALogin), TypeGenreUtilisateur::GU_Standard,
                       numero);
        return numero;
    };
    TXiUtilisateur* utilisateurs = Gestion->GetBaseXiUTI()->XiUtilisateur();
    {
        Ref<ITransactionBase> exterieure, interieure;
        transactions->CreerTransaction(false, exterieure);
        exterieure->CreerTransactionImbriquee(interieure);
        const uint32_t numero = creer(u"durand"_s);
        ASSERT_NE(numero, 0u);
        interieure->Valider();
        EXPECT_TRUE(ecoute.Journal.isEmpty());
        exterieure->Valider();
        EXPECT_EQ(ecoute.Journal,
                  QStringList{
                      u"U %1 %2"_s.arg(int(TypeGenreModifBU::GM_Creation)).arg(utilisateurs->IdentParNumero(numero))});
    }
    ecoute.Journal.clear();
    {
        Ref<ITransactionBase> annulee;
        transactions->CreerTransaction(false, annulee);
        ASSERT_NE(creer(u"dubois"_s), 0u);
        annulee->Annuler();
        EXPECT_TRUE(ecoute.Journal.isEmpty());
        EXPECT_EQ(utilisateurs->NumeroParLogin(essai_uti::Login(u"dubois"_s)), 0u);
    }
    SupprimerNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TEcouteUtilisateurs::Utilisateurs>(&ecoute));

    // The file holds the committed change only; freeing the bases takes the source away.
    transactions = nullptr;
    const QString chemin = Gestion->GetNomFichier();
    Gestion->LibererBases();
    EXPECT_FALSE(TransactionsNotificationsBaseUtilisateurs());
    Ref<TGestionBaseUtilisateurs> relue = NouvelleGestion(chemin);
    ASSERT_TRUE(relue->Charger(false));
    EXPECT_NE(relue->GetBaseXiUTI()->XiUtilisateur()->NumeroParLogin(essai_uti::Login(u"durand"_s)), 0u);
    EXPECT_EQ(relue->GetBaseXiUTI()->XiUtilisateur()->NumeroParLogin(essai_uti::Login(u"dubois"_s)), 0u);
}

// The launch's entry: a first run makes the profiles file in the data folder and a second reads
// it back; a file that cannot be loaded stops the launch with the launch's message; the stop
// frees the bases and leaves nothing registered.
TEST(BaseUtilisateursControleur, TheLaunchLoadsTheProfilesFileOrStopsWithItsMessage)
{
    FinaliserNotificationsBaseUtilisateurs();
    QTemporaryDir dossier;
    Ref<TInformationApplicationEssai> information = CreerRef<TInformationApplicationEssai>();
    information->RepertoireDonnees = dossier.path();
    const QString chemin = QDir(dossier.path()).filePath(u"SrvLicOV2013.profils"_s);
    EXPECT_EQ(NomFichierProfilsControleur(), u"SrvLicOV2013.profils"_s);

    for (const bool premier : {true, false}) {
        SCOPED_TRACE(premier);
        const Ref<IGestionNetBaseUtilisateurs> gestion =
            CreerGestionBaseUtilisateursControleur(information.get(), nullptr);
        EXPECT_EQ(gestion->GetNomFichier(), chemin);
        EXPECT_EQ(GetGestionNetBaseUtilisateurs(), gestion);
        EXPECT_TRUE(GetGestionBaseUtilisateurs());
        EXPECT_EQ(gestion->GetBaseXiUTI(), nullptr);
        ASSERT_NO_THROW(ChargerBaseUtilisateursControleur());
        EXPECT_TRUE(QFileInfo::exists(chemin));
        EXPECT_EQ(NombreArticles(gestion->GetBaseXiUTI()->XiUtilisateur()), 2);
        EXPECT_EQ(NombreArticles(gestion->GetBaseXiUTI()->XiGroupeUtilisateurs()), 3);
        LibererGestionBaseUtilisateursControleur();
        EXPECT_EQ(gestion->GetBaseXiUTI(), nullptr);
        EXPECT_FALSE(GetGestionNetBaseUtilisateurs());
        EXPECT_FALSE(GetGestionBaseUtilisateurs());
    }

    // A file that is not a base; no manager at all.
    {
        QFile fichier(chemin);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write("pas une base");
    }
    for (const bool enregistre : {true, false}) {
        SCOPED_TRACE(enregistre);
        if (enregistre)
            CreerGestionBaseUtilisateursControleur(information.get(), nullptr);
        try {
            ChargerBaseUtilisateursControleur();
            ADD_FAILURE() << "the launch went on";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"problème fichier profils"_s);
        }
        LibererGestionBaseUtilisateursControleur();
    }
    FinaliserNotificationsBaseUtilisateurs();
}

} // namespace
} // namespace orv
