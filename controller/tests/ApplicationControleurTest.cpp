#include "controller/ApplicationControleur.h"
#include "application/ServiceNTTramontis.h"
#include "controller/ApplicationOV.h"
#include "controller/ControleurClientsConnectesAvantDesactivation.h"
#include "controller/ControleurServiceNT.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "controller/StockageParametresConnexionServeur.h"
#include "controller/TraceurEvenementsTcp.h"
#include "controller/TraitementDiffere.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// Every folder, hive and lock a launch reaches, in a root of the test's own, restored after.
class RacineApplicationControleur
{
public:
    RacineApplicationControleur()
    {
        for (const char* dossier : {"donnees", "verrous", "tmp", "unites"})
            QDir(FRacine.path()).mkpath(QString::fromLatin1(dossier));
        Poser(VarEnvDonneesCommunes, u"donnees"_s);
        Poser("ORVENTA_LOCK_DIR", u"verrous"_s);
        Poser(VarEnvTemporaire, u"tmp"_s);
        Poser(VarEnvRucheMachine, u"machine.ini"_s);
        Poser(VarEnvRucheUtilisateur, u"utilisateur.ini"_s);
        Poser(VarEnvDossierUnites, u"unites"_s);
        Poser(VarEnvDestinationsUdp, u"destinations-udp.txt"_s);
    }
    ~RacineApplicationControleur()
    {
        for (const auto& [nom, valeur] : FAnciennes)
            if (valeur.isNull())
                qunsetenv(nom);
            else
                qputenv(nom, valeur);
    }
    QString Chemin(const QString& ANom) const { return FRacine.filePath(ANom); }

private:
    void Poser(const char* ANom, const QString& AChemin)
    {
        FAnciennes.emplace_back(ANom, qEnvironmentVariableIsSet(ANom) ? qgetenv(ANom) : QByteArray());
        qputenv(ANom, QFile::encodeName(Chemin(AChemin)));
    }
    QTemporaryDir FRacine;
    std::vector<std::pair<const char*, QByteArray>> FAnciennes;
};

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
          IPersistanceParametresApplicatif::IID, IParametresServicesNT::IID})
        EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(iid));
    DefinirMiseAJourAuLancement(std::move(precedente));
    DefinirCodeSortieProcessus(0);
    gui.Reinitialiser();
}

} // namespace
} // namespace orv
