#include "controller/ApplicationControleur.h"
#include "application/ServiceNTTramontis.h"
#include "controller/ApplicationOV.h"
#include "controller/ControleurClientsConnectesAvantDesactivation.h"
#include "controller/ControleurServiceNT.h"
#include "controller/I_EcransControleur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "controller/StockageParametresConnexionServeur.h"
#include "controller/TraceurEvenementsTcp.h"
#include "controller/TraitementDiffere.h"
#include "controller/VerrouillageAdmin.h"
#include "controller/tests/EssaiLancement.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/I_ModeCommit.h"
#include "foundation/ObservateurExtensions.h"
#include "foundation/Registre.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/XMLUtils.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/ServiceBaseUtilisateurs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// An update that hands over an installation ends the launch before anything is opened over the
// user base, and the stop that follows still takes out everything set-up registered.
TEST(ApplicationControleurLancement, AnInstalledUpdateEndsTheLaunchBeforeTheBaseAndTheStopClearsTheRegistry)
{
    TApplication& gui = ApplicationGuiEssai();
    gui.Reinitialiser();
    RacineApplicationControleur racine;
    int appels = 0;
    TypeMiseAJourAuLancement precedente = DefinirMiseAJourAuLancement([&appels] {
        ++appels;
        return true;
    });
    // The mail profiles' place in the stop: after what stands over the registry's other entries,
    // before the server side and the parameter file they were read from. The extension stays
    // for the program's life, so it only records while this test runs.
    static std::vector<bool>* enregistresALArret = nullptr;
    static const TGUID ordreArret[] = {IGestionTraitementDiffere::IID,
                                       IAdminJournalEvenement::IID,
                                       IGestionParametresServiceWebAdmin::IID,
                                       ITraceurEvenementsTcp::IID,
                                       IServeur::IID,
                                       IPersistanceParametresApplicatif::IID};
    static const bool recense = [] {
        RecenserExtensionControleur({nullptr, nullptr, [] {
                                         if (enregistresALArret)
                                             for (const TGUID& iid : ordreArret)
                                                 enregistresALArret->push_back(
                                                     TSingletonDictionnaireExtensions::GetExtension(iid) != nullptr);
                                     }});
        return true;
    }();
    (void)recense;
    std::vector<bool> enregistres;
    enregistresALArret = &enregistres;
    {
        std::unique_ptr<TApplicationControleur> application(Creer<TApplicationControleur>());
        application->Initialiser();
        ASSERT_TRUE(GetExtensionInterface<IServeur>());
        application->Demarrer();
        EXPECT_EQ(appels, 1);
        // The end is posted, as a quit message would be: the loop reads it at its first pass.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(gui.Terminated());
        EXPECT_FALSE(GetExtensionInterface<IGestionBaseUtilisateurs>());
        EXPECT_FALSE(GetExtensionInterface<IGestionUtilisateurConnecte>());
        EXPECT_FALSE(QFile::exists(racine.Chemin(u"donnees"_s) + u'/' + TApplicationControleur::NomFichierProfils()));
        application->Finaliser();
    }
    enregistresALArret = nullptr;
    EXPECT_EQ(enregistres, (std::vector<bool>{false, false, false, true, true, true}));
    for (const TGUID& iid :
         {IGestionTraitementDiffere::IID, IAdminJournalEvenement::IID, IGestionParametresServiceWebAdmin::IID,
          ITraceurEvenementsTcp::IID, IControleurServiceNT::IID, IControleurClientsConnectesAvantDesactivation::IID,
          IGestionPublicationControleur::IID, IServeur::IID, IStockageParametresConnexionServeur::IID,
          IVerrouillageAdministrationAuthentification::IID, IUtilisateurConnecte::IID,
          IPersistanceParametresApplicatif::IID, IParametresServicesNT::IID}) {
        EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(iid));
    }
    DefinirMiseAJourAuLancement(std::move(precedente));
    DefinirCodeSortieProcessus(0);
    gui.Reinitialiser();
}

// ---- the order in which set-up, launch and stop publish and withdraw

// Stand-ins for what the layers above the controller register through it: the screens' skin
// manager (through their factory) and the mail profiles (through the program's extension).
constexpr TGUID GuidGestionSkinOrdre = "{0D5E1A70-6B2C-4F14-9A3E-5C7B20F1D001}"_guid;
constexpr TGUID GuidProfilsMessagerieOrdre = "{0D5E1A70-6B2C-4F14-9A3E-5C7B20F1D002}"_guid;

class TObjetOrdreEnregistrement : public TObjetInterfacable
{
    ORV_CLASSE(TObjetOrdreEnregistrement, TObjetInterfacable)
public:
    TObjetOrdreEnregistrement() : TObjetInterfacable(true) {}
};

// A window that does nothing: with it, the launch stops at the window's own start step, so
// nothing is activated on the network, and the stop goes through the desktop's path.
class TFenetreOrdreEnregistrement : public TObjetInterfacable, public IFenetrePrincipaleControleur
{
    ORV_CLASSE(TFenetreOrdreEnregistrement, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFenetrePrincipaleControleur)
public:
    void SetServeur(IServeur* AServeur) override { Serveur = AServeur; }
    void ApresDemarrage() override { ++Demarrages; }
    void MettreAJourCommandesMAJ(bool, const QString&) override {}
    void Afficher() override {}
    QWidget* Fenetre() override { return nullptr; }
    IServeur* Serveur = nullptr;
    int Demarrages = 0;
};

class TFabriqueEcransOrdreEnregistrement : public TFabriqueEcransEssai
{
    ORV_CLASSE(TFabriqueEcransOrdreEnregistrement, TFabriqueEcransEssai)
public:
    // As the screens' own: registered at set-up, withdrawn with the graphical layer at the end.
    void RecenserGestionSkin() override
    {
        TSingletonDictionnaireExtensions::AjouterExtension(GuidGestionSkinOrdre, CreerRef<TObjetOrdreEnregistrement>());
    }
    void FinaliserGraphique() override { TSingletonDictionnaireExtensions::SupprimerExtension(GuidGestionSkinOrdre); }
    Ref<IFenetrePrincipaleControleur> CreerFenetrePrincipale() override { return Fenetre; }
    Ref<TFenetreOrdreEnregistrement> Fenetre = CreerRef<TFenetreOrdreEnregistrement>();
};

std::string NomGuidOrdreEnregistrement(const TGUID& AGuid)
{
    static const std::pair<TGUID, const char*> noms[] = {
        {IParametresServicesNT::IID, "IParametresServicesNT"},
        {IPersistanceParametresApplicatif::IID, "IPersistanceParametresApplicatif"},
        {IStockageParametresConnexionServeur::IID, "IStockageParametresConnexionServeur"},
        {IAdminParametresSecuriteClientServeur::IID, "IAdminParametresSecuriteClientServeur"},
        {IServeur::IID, "IServeur"},
        {IModeCommit::IID, "IModeCommit"},
        {IGestionPublicationControleur::IID, "IGestionPublicationControleur"},
        {IControleurServiceNT::IID, "IControleurServiceNT"},
        {GuidGestionSkinOrdre, "IGestionSkin"},
        {ITraceurEvenementsTcp::IID, "ITraceurEvenementsTcp"},
        {IVerrouillageAdministrationAuthentification::IID, "IVerrouillageAdministrationAuthentification"},
        {IUtilisateurConnecte::IID, "IUtilisateurConnecte"},
        {GuidProfilsMessagerieOrdre, "IGestionProfilsMessagerie"},
        {IGestionParametresServiceWebAdmin::IID, "IGestionParametresServiceWebAdmin"},
        {IAdminJournalEvenement::IID, "IAdminJournalEvenement"},
        {IGestionTraitementDiffere::IID, "IGestionTraitementDiffere"},
        {IGestionBaseUtilisateurs::IID, "IGestionBaseUtilisateurs"},
        {IGestionNetBaseUtilisateurs::IID, "IGestionNetBaseUtilisateurs"},
        {IGestionUtilisateurConnecte::IID, "IGestionUtilisateurConnecte"},
        {IControleurClientsConnectesAvantDesactivation::IID, "IControleurClientsConnectesAvantDesactivation"},
        {IInformationApplication::IID, "IInformationApplication"},
        {IFabriqueEcransControleur::IID, "IFabriqueEcransControleur"},
    };
    for (const auto& [guid, nom] : noms)
        if (guid == AGuid)
            return nom;
    return GUIDToString(AGuid).toStdString();
}

// Every registration of the set-up and the launch and every removal of the stop, in order, against
// the order the components depend on one another: what stands over the server, the user base or
// the parameter file goes in after it and out before it. The stand-ins of the skins and the mail
// profiles show where the layers above are called. Two places differ from that order on purpose:
// the skin manager is withdrawn with the screens' graphical layer at the very end, since the boxes
// still held at the end of the stop are drawn with it; and the connected-clients check is
// registered at launch, which is why it is withdrawn among the server's components.
TEST(ApplicationControleurOrdre, SetUpLaunchAndStopPublishAndWithdrawInTheirOrder)
{
    TApplication& gui = ApplicationGuiEssai();
    gui.Reinitialiser();
    RacineApplicationControleur racine;
    // A desktop launch with the user's automatic update off: the plugged update is not asked.
    {
        QSettings session(racine.Chemin(u"utilisateur.ini"_s), QSettings::IniFormat);
        session.setValue(u"Software/Tramontis/ORVENTA/11.0/Session/"_s +
                             QString::fromUtf16(ValeurSessionMajAutomatiqueControleur),
                         u"0"_s);
    }
    int misesAJour = 0;
    TypeMiseAJourAuLancement precedente = DefinirMiseAJourAuLancement([&misesAJour] {
        ++misesAJour;
        return true;
    });
    // The extension stays for the program's life: it registers only while this test runs.
    static bool profilsActifs = false;
    static const bool recense = [] {
        RecenserExtensionControleur(
            {[] {
                 if (profilsActifs)
                     TSingletonDictionnaireExtensions::AjouterExtension(GuidProfilsMessagerieOrdre,
                                                                        CreerRef<TObjetOrdreEnregistrement>());
             },
             nullptr,
             [] {
                 if (TSingletonDictionnaireExtensions::GetExtension(GuidProfilsMessagerieOrdre))
                     TSingletonDictionnaireExtensions::SupprimerExtension(GuidProfilsMessagerieOrdre);
             }});
        return true;
    }();
    (void)recense;
    profilsActifs = true;
    Ref<TFabriqueEcransOrdreEnregistrement> ecrans = CreerRef<TFabriqueEcransOrdreEnregistrement>();
    TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID,
                                                       Ref<IFabriqueEcransControleur>(ecrans));

    std::vector<std::string> ajouts;
    std::vector<std::string> retraits;
    std::vector<std::string>* ajoutsPhase = &ajouts;
    TObservateurExtensions observateurPrecedent = DefinirObservateurExtensions(
        [&ajoutsPhase, &retraits](TypeChangementExtension AChangement, const TGUID& AGuid) {
            if (AChangement == TypeChangementExtension::CE_Ajout)
                ajoutsPhase->push_back(NomGuidOrdreEnregistrement(AGuid));
            else
                retraits.push_back(NomGuidOrdreEnregistrement(AGuid));
        });
    std::vector<std::string> ajoutsLancement;
    {
        std::unique_ptr<TApplicationControleur> application(Creer<TApplicationControleur>());
        application->Initialiser();
        ajoutsPhase = &ajoutsLancement;
        application->Demarrer();
        EXPECT_EQ(misesAJour, 0);
        EXPECT_EQ(ecrans->Fenetre->Demarrages, 1);
        EXPECT_EQ(ecrans->Fenetre->Serveur, GetExtensionInterface<IServeur>().get());
        application->Finaliser();
    }
    DefinirObservateurExtensions(std::move(observateurPrecedent));
    profilsActifs = false;
    TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    DefinirMiseAJourAuLancement(std::move(precedente));
    DefinirCodeSortieProcessus(0);
    gui.Reinitialiser();

    // The controller's own, from the service parameters on: the layers below register first.
    const std::vector<std::string> miseEnPlaceAttendue{
        "IParametresServicesNT",
        "IPersistanceParametresApplicatif",
        "IStockageParametresConnexionServeur",
        "IAdminParametresSecuriteClientServeur", // the module's own, as it is made
        "IServeur",
        "IGestionPublicationControleur",
        "IControleurServiceNT",
        "IGestionSkin",
        "ITraceurEvenementsTcp",
        "IVerrouillageAdministrationAuthentification",
        "IUtilisateurConnecte",
        "IGestionProfilsMessagerie",
        "IGestionParametresServiceWebAdmin",
        "IAdminJournalEvenement",
        "IGestionTraitementDiffere",
    };
    const std::vector<std::string> lancementAttendu{
        "IModeCommit", // the framework's, from the launch of the layers below
        "IGestionBaseUtilisateurs",
        "IGestionNetBaseUtilisateurs",
        "IGestionUtilisateurConnecte",
        "IControleurClientsConnectesAvantDesactivation",
    };
    // The stop's own, up to the service parameters; the layers below withdraw theirs after.
    const std::vector<std::string> arretAttendu{
        "IGestionTraitementDiffere",
        "IAdminJournalEvenement",
        "IGestionParametresServiceWebAdmin",
        "IGestionProfilsMessagerie",
        "ITraceurEvenementsTcp",
        "IControleurServiceNT",
        "IControleurClientsConnectesAvantDesactivation",
        "IGestionUtilisateurConnecte",
        "IGestionBaseUtilisateurs",
        "IGestionNetBaseUtilisateurs",
        "IGestionPublicationControleur",
        "IServeur",
        "IAdminParametresSecuriteClientServeur", // with the module
        "IStockageParametresConnexionServeur",
        "IVerrouillageAdministrationAuthentification",
        "IUtilisateurConnecte",
        "IPersistanceParametresApplicatif",
        "IParametresServicesNT",
    };
    const auto debut = std::find(ajouts.begin(), ajouts.end(), "IParametresServicesNT");
    EXPECT_EQ(std::vector<std::string>(debut, ajouts.end()), miseEnPlaceAttendue);
    EXPECT_EQ(ajoutsLancement, lancementAttendu);
    const auto fin = std::find(retraits.begin(), retraits.end(), "IParametresServicesNT");
    ASSERT_NE(fin, retraits.end());
    EXPECT_EQ(std::vector<std::string>(retraits.begin(), fin + 1), arretAttendu);
    EXPECT_NE(std::find(fin, retraits.end(), "IGestionSkin"), retraits.end());
}

// A controller whose parameter file names its one data server runs its user base in
// single-server mode: no data server can be created.
TEST(ApplicationControleurLancement, TheParameterFilesProtectedServerPutsTheBaseInSingleServerMode)
{
    TApplication& gui = ApplicationGuiEssai();
    gui.Reinitialiser();
    RacineApplicationControleur racine;
    TypeMiseAJourAuLancement precedente = DefinirMiseAJourAuLancement([] { return false; });
    Ref<TFabriqueEcransOrdreEnregistrement> ecrans = CreerRef<TFabriqueEcransOrdreEnregistrement>();
    TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID,
                                                       Ref<IFabriqueEcransControleur>(ecrans));
    const QString guid = u"{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}"_s;
    // The setting outlives the launch: the later tests' bases must not inherit it.
    struct TOubliServeurProtege
    {
        ~TOubliServeurProtege() { TInstanciateurBaseUTIOVControleur::GUIDServeurProtege().clear(); }
    } oubli;
    {
        std::unique_ptr<TApplicationControleur> application(Creer<TApplicationControleur>());
        application->Initialiser();
        TNoeudXml parametres;
        GetExtensionInterface<IPersistanceParametresApplicatif>()->GetRacine(parametres);
        ASSERT_TRUE(parametres);
        TNoeudXml noeud;
        AjouterNoeudValeur(parametres, QString::fromUtf16(NoeudServeurProtegeControleur), guid, noeud);
        application->Demarrer();
        TXiServeurDonnees* serveurs = GetXiServeurDonnees();
        ASSERT_NE(serveurs, nullptr);
        EXPECT_TRUE(serveurs->EstMonoServeur());
        uint32_t cree = 0;
        {
            TPorteeTravailSysteme systeme;
            const auto gestion = GetExtensionInterface<IGestionBaseUtilisateurs>();
            EXPECT_THROW(GetServiceServeurDonneesDeBase(gestion->GetBaseXiUTI())->Creer(u"S1"_s, cree), Exception);
        }
        EXPECT_EQ(cree, 0u);
        EXPECT_EQ(serveurs->NombreArticles(), 0);
        application->Finaliser();
    }
    EXPECT_EQ(TInstanciateurBaseUTIOVControleur::GUIDServeurProtege(), guid);
    TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    DefinirMiseAJourAuLancement(std::move(precedente));
    DefinirCodeSortieProcessus(0);
    gui.Reinitialiser();
}

} // namespace
} // namespace orv
