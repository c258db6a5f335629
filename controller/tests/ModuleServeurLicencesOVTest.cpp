#include "controller/ActivationDesactivationServeur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/ModuleServeurLicencesOV.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/JournalEvenements.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "network/VclCommTcp.h"
#include "network/VclCommUdp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "platform/net/BoucleSockets.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

bool Pomper(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 400 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(5);
    return ACondition();
}

// A controller's server module listening on one loopback address, with its publication manager.
struct TControleurEssai
{
    TControleurEssai(const QString& AAdresse, const QString& APortUdp)
    {
        Module.reset(Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
        IServeur* serveur = Module->Serveur();
        Module->Serveur()->CommunicationUdp()->SetAdresseLocal(AAdresse);
        serveur->SetAdresseLocale(AAdresse);
        serveur->SetPortUdp(APortUdp);
        serveur->SetPortTcp(u"0"_s);
        Publication = CreerRef<TGestionPublicationControleur>(Ref<IServeur>(serveur),
                                                              Ref<IStockageParametresConnexionServeur>());
    }
    ~TControleurEssai()
    {
        Publication = nullptr;
        Module.reset();
    }
    IServeur* Serveur() const { return Module->Serveur(); }

    TObjetPossede<TModuleServeurLicencesOV> Module;
    Ref<TGestionPublicationControleur> Publication;
};

// The event journals: what is written, as "category|priority|text".
class TJournauxFactices : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    void CreerJournaux() override {}
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos, const QString&,
                         int32_t) override
    {
        Evenements << ACategorie + u'|' + APriorite + u'|' + AInfos;
    }
    void AjouterCategorie(const QString&, const QString&, const QString&, int32_t, bool, int32_t, int32_t) override {}
    void SetNiveauActivation(const QString&, int32_t) override {}
    void SetJournalActif(int32_t, bool) override {}
    Ref<IJournalEvenements> GetJournal(int32_t) override { return {}; }
    QString GetNomFichier(int32_t) override { return QString(); }
    TStream* GetFlux(int32_t) override { return nullptr; }
    void Afficher(int32_t) override {}

    QStringList Evenements;
};

class ModuleServeur : public ::testing::Test
{
protected:
    ModuleServeur()
    {
        Journaux = CreerRef<TJournauxFactices>();
        TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID, Ref<IJournauxEvenements>(Journaux).get());
    }
    ~ModuleServeur() override { TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID); }

    THorlogeReseauFactice FHorloge;
    TMessagesEnregistres FMessages;
    Ref<TJournauxFactices> Journaux;
};

TEST_F(ModuleServeur, TheServerIsAssembledAndTheParametersRegisteredWhileTheModuleLives)
{
    {
        TObjetPossede<TModuleServeurLicencesOV> module(
            Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
        TKxServeurLicences* serveur = module->Serveur();
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortUdp(), u"49300"_s);
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortTcp(), u"49300"_s);
        EXPECT_EQ(serveur->NomApplication(), u"OV"_s);
        EXPECT_EQ(serveur->GenreApplication(), uint8_t(TypeGenreProcess::GP_Serveur));
        EXPECT_EQ(serveur->GenreProduit(), uint8_t(TypeProduitTramontis::PTM_OV));
        // The ports given at creation are those RestaurerPorts comes back to.
        static_cast<IServeur*>(serveur)->EcrirePortTcp(u"50000"_s);
        static_cast<IServeur*>(serveur)->RestaurerPorts();
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortTcp(), u"49300"_s);

        Ref<IAdminParametresSecuriteClientServeur> admin = GetExtensionInterface<IAdminParametresSecuriteClientServeur>();
        ASSERT_TRUE(admin);
        EXPECT_EQ(admin.get(), static_cast<IAdminParametresSecuriteClientServeur*>(module->ParametresSecurite()));
        EXPECT_TRUE(module->ParametresSecurite()->TimerJournalActif());

        TypeEnvoiHostServeur infos;
        serveur->RemplirInfosHostServeur(0, infos);
        EXPECT_EQ(QString(infos.NomFichier), QString());
        EXPECT_EQ(QString(infos.VersionBase.NomApplication), u"ORVENTA"_s);
        EXPECT_EQ(infos.VersionBase.NoVersion, 11u);
        EXPECT_EQ(infos.VersionBase.NoSousVersion, 0u);
        EXPECT_EQ(infos.VersionBase.NoRelease, 5u);
        EXPECT_EQ(infos.VersionBase.NoSousRelease, 6u);
        EXPECT_EQ(infos.IdentServeurDonnees, 0u);
    }
    EXPECT_FALSE(GetExtensionInterface<IAdminParametresSecuriteClientServeur>());
}

// Two controllers on one port: the second learns of the first when it activates, stops, and
// says where the first one is.
TEST_F(ModuleServeur, TheSecondControllerOnAPortIsToldOfTheFirstAndStandsDown)
{
    TControleurEssai premier(u"127.0.0.1"_s, u"0"_s);
    ASSERT_TRUE(ActiverServeurAvecReprise(premier.Publication.get())) << (FMessages.Gestion->Messages.empty() ? std::string() : FMessages.Gestion->Messages[0].Texte.toStdString());
    const uint16_t port = premier.Module->Serveur()->CommunicationUdp()->GetPortNum();
    ASSERT_NE(port, 0);

    TControleurEssai second(u"127.0.0.2"_s, QString::number(port));
    second.Module->Serveur()->CommunicationUdp()->SetAdresseDiffusion(u"127.0.0.1"_s);
    ActiverServeurAvecReprise(second.Publication.get());
    ASSERT_TRUE(Pomper([&] { return !second.Serveur()->GetActif(); }));
    EXPECT_FALSE(second.Serveur()->GetActifTcp());
    ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(FMessages.Gestion->Messages[0].Texte,
              Format(u"Impossible d'activer ce contrôleur : détection d'un autre Contrôleur ORVENTA à l'adresse %s avec "
                     u"le même port d'écoute (%s) !"_s,
                     {u"127.0.0.1"_s, QString::number(port)}));
    EXPECT_EQ(FMessages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
    // The sender is journaled.
    EXPECT_EQ(Journaux->Evenements, QStringList{u"Application|Anomalie|"_s + FMessages.Gestion->Messages[0].Texte});
    // The first one goes on serving.
    EXPECT_TRUE(premier.Serveur()->GetActif());
}

// The echo of its own request, bound where it sends it, is no other controller.
TEST_F(ModuleServeur, AControllerDoesNotStandDownOnItsOwnEcho)
{
    TControleurEssai seul(u"127.0.0.1"_s, u"0"_s);
    seul.Module->Serveur()->CommunicationUdp()->SetAdresseDiffusion(u"127.0.0.1"_s);
    ASSERT_TRUE(ActiverServeurAvecReprise(seul.Publication.get()));
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_TRUE(seul.Serveur()->GetActif());
    EXPECT_TRUE(FMessages.Gestion->Messages.empty());
    EXPECT_TRUE(Journaux->Evenements.isEmpty());
}

} // namespace

} // namespace orv
