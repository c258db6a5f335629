/*
 * Checks that the controller, run as a desktop program, refuses to serve while a unit of its
 * service is installed, and serves once the unit is gone. The fixture joins a fake server, a guard
 * built on that server's invoker manager and a publication; activation goes through the
 * publication, and its outcome is read from the fake server and the recorded messages. The guard
 * takes part only while a reference to it is held. Units are files in a temporary folder, so a
 * test installs a service by writing one.
 */
#include "controller/ControleurServiceNT.h"
#include "application/ServiceNTTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/tests/MessagesFactices.h"
#include "controller/tests/ServeurFactice.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/service/Systemd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The desktop program (no "-svc") with the service manager's units in a folder of the test.
class GardeServiceNT : public ::testing::Test
{
protected:
    GardeServiceNT()
    {
        DefinirArgumentsSysteme(QStringList{u"orventa-controleur"_s});
        // The parameters use the recorded messages, which exist already because members are built
        // before this body runs.
        TSingletonServiceNTTramontis::Demarrer(CreerParametresServicesNTControleur(*FMessages.Information));
        Serveur = CreerRef<TServeurFactice>();
        Garde = CreerRef<TControleurServiceNTServeurTCP>(Serveur->GetGestionnaireInvocateurs());
        Publication = CreerRef<TGestionPublicationControleur>(Serveur, Ref<IStockageParametresConnexionServeur>());
    }
    ~GardeServiceNT() override
    {
        // The guard goes first, while the service singleton is still there, then the process-wide
        // state is undone in the reverse order of the constructor.
        Garde = nullptr;
        TSingletonServiceNTTramontis::Finaliser();
        DefinirArgumentsSysteme(std::nullopt);
    }
    QString NomService() { return CreerParametresServicesNTControleur(*FMessages.Information)->GetNomService(); }

    QTemporaryDir FDossier;
    // Declared after FDossier because it reads its path, and so destroyed before the folder is.
    TVariableTemporaire FUnites{VarEnvDossierUnites, FDossier.path()};
    TMessagesEnregistres FMessages;
    Ref<TServeurFactice> Serveur;
    Ref<IControleurServiceNT> Garde;
    Ref<TGestionPublicationControleur> Publication;
};

TEST_F(GardeServiceNT, AnInstalledServiceKeepsTheDesktopProgramFromServing)
{
    ASSERT_TRUE(EcrireFichierTest(TSystemd::FichierUnite(NomService()),
                                  "[Unit]\nDescription=Tramontis - Ctrl OV 110\n[Service]\nExecStart=/x -svc\n"));
    EXPECT_FALSE(ActiverServeurAvecReprise(Publication.get()));
    EXPECT_FALSE(Serveur->Actif);
    // Fatal, as the next lines read the first message.
    ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(FMessages.Gestion->Messages[0].Texte,
              u"Un service NT est déclaré pour ce Serveur. Démarrer le Service NT !"_s);
    EXPECT_EQ(FMessages.Gestion->Messages[0].Titre, QString());
    EXPECT_EQ(FMessages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
    // Tried once: the error is not one to retry.
    EXPECT_EQ(Serveur->Activations, 1);

    // The unit gone, the program serves.
    ASSERT_TRUE(QFile::remove(TSystemd::FichierUnite(NomService())));
    // The same guard and publication are used again, so the presence of the unit is looked up at
    // each activation and not remembered from the refusal.
    EXPECT_TRUE(ActiverServeurAvecReprise(Publication.get()));
    EXPECT_TRUE(Serveur->Actif);
}

TEST_F(GardeServiceNT, TheGuardGoneNothingIsChecked)
{
    ASSERT_TRUE(EcrireFichierTest(TSystemd::FichierUnite(NomService()), "[Unit]\n"));
    // The unit is in place as in the test above; dropping the only reference held here is what
    // lets the server start.
    Garde = nullptr;
    EXPECT_TRUE(ActiverServeurAvecReprise(Publication.get()));
    EXPECT_TRUE(FMessages.Gestion->Messages.empty());
}

} // namespace

} // namespace orv
