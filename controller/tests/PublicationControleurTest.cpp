/*
 * Checks how connection settings travel between a server object, an XML parameter file and the two
 * registry hives. The storage classes copy values into a server when loading and out of it when
 * saving, while the publication manager changes the server and has its storage save the result. To
 * prove that a value reached the disk, the tests open the file again with a new persistence object
 * and load it into a new server. Parameterised cases settle which texts in the file count and
 * which hive wins by its save date.
 */
#include "controller/GestionPublicationControleur.h"
#include "controller/StockageParametresConnexionServeur.h"
#include "controller/tests/ServeurFactice.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "serialisation/XMLUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// A parameter file and both registry hives in a folder of the test's own; a server whose
// values before loading are those the server module sets.
class ParametresConnexion : public ::testing::Test
{
protected:
    // The folder must be declared before the hives: members are built in this order, and FRuches
    // needs the path. They are destroyed in reverse, so the hives go before their folder is
    // removed.
    QTemporaryDir FDossier;
    TRuchesTemporaires FRuches{QDir(FDossier.path())};

    QString Fichier() const { return FDossier.filePath(u"controleur.xcfg"_s); }
    // Two objects from here share nothing but the path. A test that wants to see what was saved
    // must ask for a new one and not reuse the one that did the saving.
    Ref<IPersistanceParametresApplicatif> Persistance()
    {
        return CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
    }
    // The ports go through the Ecrire methods and not the fields, because those also record the
    // first port given. Without that record RestaurerPorts would have nothing to go back to.
    static Ref<TServeurFactice> Serveur()
    {
        Ref<TServeurFactice> serveur = CreerRef<TServeurFactice>();
        serveur->EcrirePortUdp(u"49300"_s);
        serveur->EcrirePortTcp(u"49300"_s);
        return serveur;
    }
    void EcrireSection(const QByteArray& AContenu)
    {
        // A fatal assertion returns from this helper only, which is why the helper returns void;
        // the calling test still goes on.
        ASSERT_TRUE(EcrireFichierTest(Fichier(), "<?xml version=\"1.0\"?>\n<ROOT>" + AContenu + "</ROOT>"));
    }
    // The sections of that name in the file as saved.
    int NombreSections()
    {
        // Opening the file again counts the sections on disk, not those in the tree held by the
        // object a test is saving through.
        Ref<IPersistanceParametresApplicatif> relue = Persistance();
        TNoeudXml racine;
        relue->GetRacine(racine);
        TypeListeNoeudsXml sections;
        SelectionnerNoeuds(racine, u"ParametresConnexionServeur"_s, sections);
        return int(sections.size());
    }
    // The key comes from the storage class itself, so the test writes where that class reads.
    // Flags are written as text too, such as "0" for UDP off.
    static void EcrireRegistre(TypeRuche ARuche, const QString& ANom, const QString& AValeur)
    {
        ASSERT_TRUE(TRucheRegistre::Ecrire(
            ARuche, QString::fromUtf16(TStockageParametresConnexionControleur::CleRegistre), ANom, AValeur));
    }
};

// Contenu is the XML placed under ROOT, and the four fields after it are what the server must hold
// once loaded. Nom ends up in the test's name, so it must be unique and made of letters and
// digits.
struct CasSection
{
    const char* Nom;
    const char* Contenu;
    bool DeconnecterClientsMorts;
    bool UdpActive;
    const char* PortUdp;
    const char* PortTcp;
};

// Joins the file fixture to the parameter interface; each case runs with a fixture, folder and
// hives of its own.
class ChargementSection : public ParametresConnexion, public ::testing::WithParamInterface<CasSection>
{};

// The server starts with the dead-client option on and UDP off, so that a value left alone is
// told from a value read.
TEST_P(ChargementSection, OnlyTheExactTextsChangeTheServer)
{
    const CasSection& c = GetParam();
    EcrireSection(c.Contenu);
    Ref<TServeurFactice> serveur = Serveur();
    serveur->DeconnecterClientsMorts = true;
    serveur->UdpActive = false;
    CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(serveur.get());
    EXPECT_EQ(serveur->DeconnecterClientsMorts, c.DeconnecterClientsMorts);
    EXPECT_EQ(serveur->UdpActive, c.UdpActive);
    EXPECT_EQ(serveur->PortUdp, QString::fromUtf8(c.PortUdp));
    EXPECT_EQ(serveur->PortTcp, QString::fromUtf8(c.PortTcp));
}

// The two flags treat an unexpected text in opposite ways. "False" for UDP takes the server from
// off to on, while "TRUE" for dead clients takes it from on to off. Both results differ from the
// starting value, which shows that the text was read and not skipped.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChargementSection,
    ::testing::Values(
        CasSection{"NoSection", "<Autre/>", true, false, "49300", "49300"},
        CasSection{
            "AllValues",
            "<ParametresConnexionServeur VERSION=\"1\"><DeconnexionClientsTcpMorts>false</DeconnexionClientsTcpMorts>"
            "<ActivationUDP>true</ActivationUDP><PortUDP>50001</PortUDP><PortTCP>50002</PortTCP>"
            "</ParametresConnexionServeur>",
            false, true, "50001", "50002"},
        // Only "false" switches UDP off: any other text switches it on.
        CasSection{"CapitalFalseSwitchesUdpOn",
                   "<ParametresConnexionServeur><ActivationUDP>False</ActivationUDP></ParametresConnexionServeur>",
                   true, true, "49300", "49300"},
        CasSection{"FalseSwitchesUdpOff",
                   "<ParametresConnexionServeur><ActivationUDP>false</ActivationUDP></ParametresConnexionServeur>",
                   true, false, "49300", "49300"},
        // Only "true" sets the dead-client option.
        CasSection{"CapitalTrueClearsDeadClients",
                   "<ParametresConnexionServeur><DeconnexionClientsTcpMorts>TRUE</DeconnexionClientsTcpMorts>"
                   "</ParametresConnexionServeur>",
                   false, false, "49300", "49300"},
        // Elements without a text leave the server's values, ports included.
        CasSection{"EmptyElementsKeepTheServersValues",
                   "<ParametresConnexionServeur><DeconnexionClientsTcpMorts/><ActivationUDP></ActivationUDP>"
                   "<PortUDP/><PortTCP></PortTCP></ParametresConnexionServeur>",
                   true, false, "49300", "49300"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// Saving twice through the same storage shows that a save replaces the section; appending would
// leave two.
TEST_F(ParametresConnexion, EachSaveLeavesOneSectionThatReadsBack)
{
    Ref<IPersistanceParametresApplicatif> persistance = Persistance();
    auto stockage = CreerRef<TStockageParametresConnexionServeur>(persistance);
    Ref<TServeurFactice> serveur = Serveur();
    serveur->DeconnecterClientsMorts = true;
    serveur->UdpActive = false;
    // Differs from the UDP port, which stays at 49300, so swapping the two ports when saving would
    // show.
    serveur->PortTcp = u"50002"_s;
    stockage->Enregistrer(serveur.get());
    stockage->Enregistrer(serveur.get());
    EXPECT_EQ(NombreSections(), 1);

    Ref<IPersistanceParametresApplicatif> relue = Persistance();
    TNoeudXml racine;
    relue->GetRacine(racine);
    TNoeudXml section;
    SelectionnerNoeud(racine, u"ParametresConnexionServeur"_s, section);
    ASSERT_TRUE(section);
    EXPECT_EQ(section.Attribut(u"VERSION"_s), u"1"_s);
    QStringList enfants;
    // Nodes other than elements, such as whitespace between tags, are skipped. Joining name and
    // text lets one list comparison check the names, the values and their order.
    for (TNoeudXml n = section.PremierEnfant(); n; n = n.Suivant())
        if (n.Type() == TypeNoeudXml::Element)
            enfants << n.Nom() + u'=' + n.Contenu();
    EXPECT_EQ(enfants, (QStringList{u"DeconnexionClientsTcpMorts=true"_s, u"ActivationUDP=false"_s, u"PortUDP=49300"_s,
                                    u"PortTCP=50002"_s}));

    // A new server starts with dead clients off, UDP on and TCP port 49300. All three differ from
    // what was saved, so the checks below pass only if the file was read.
    Ref<TServeurFactice> relu = Serveur();
    CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(relu.get());
    EXPECT_TRUE(relu->DeconnecterClientsMorts);
    EXPECT_FALSE(relu->UdpActive);
    EXPECT_EQ(relu->PortTcp, u"50002"_s);
}

TEST_F(ParametresConnexion, RegistryPortsMoveIntoTheFileAndTheFileWinsLater)
{
    // The UDP port is left out of the registry on purpose: after loading, the server must still
    // hold its own 49300.
    EcrireRegistre(TypeRuche::rMachine, u"Port TCP Serveur"_s, u"41000"_s);
    EcrireRegistre(TypeRuche::rMachine, u"Activation UDP"_s, u"0"_s);

    // First start: nothing in the file; the registry's values are taken and copied into it.
    {
        Ref<IPersistanceParametresApplicatif> persistance = Persistance();
        auto stockage = CreerRef<TStockageParametresConnexionControleur>(persistance);
        Ref<TServeurFactice> serveur = Serveur();
        stockage->Charger(serveur.get());
        EXPECT_EQ(serveur->PortTcp, u"41000"_s);
        EXPECT_EQ(serveur->PortUdp, u"49300"_s);
        EXPECT_FALSE(serveur->UdpActive);
        // The test never calls Enregistrer here, so this section was written by Charger itself.
        EXPECT_EQ(NombreSections(), 1);
        Ref<TServeurFactice> depuisFichier = Serveur();
        CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(depuisFichier.get());
        EXPECT_EQ(depuisFichier->PortTcp, u"41000"_s);
        EXPECT_FALSE(depuisFichier->UdpActive);

        // The administrator changes the port and switches UDP on through the manager.
        auto publication = CreerRef<TGestionPublicationControleur>(serveur, stockage);
        // 42000 differs from the registry's 41000 and from a new server's 49300, so the port read
        // at the later start tells which source it came from.
        publication->EcrirePortTcp(u"42000"_s);
        publication->SetUdpActive(true);
    }
    // Later start: the registry still holds its old values, the file's win.
    Ref<TServeurFactice> serveur = Serveur();
    CreerRef<TStockageParametresConnexionControleur>(Persistance())->Charger(serveur.get());
    EXPECT_EQ(serveur->PortTcp, u"42000"_s);
    EXPECT_TRUE(serveur->UdpActive);
    // Loading from a file that already has the section must not add another.
    EXPECT_EQ(NombreSections(), 1);
}

// A null date means that the hive gets no date value at all. The machine hive holds port 41001 and
// the user hive 41002, so the expected port names the winning hive.
struct CasRuches
{
    const char* Nom;
    const char* DateMachine;
    const char* DateUtilisateur;
    const char* PortAttendu;
};

class RuchesRegistre : public ParametresConnexion, public ::testing::WithParamInterface<CasRuches>
{};

TEST_P(RuchesRegistre, TheHiveSavedLastGivesThePort)
{
    const CasRuches& c = GetParam();
    EcrireRegistre(TypeRuche::rMachine, u"Port UDP Serveur"_s, u"41001"_s);
    EcrireRegistre(TypeRuche::rUtilisateur, u"Port UDP Serveur"_s, u"41002"_s);
    if (c.DateMachine)
        EcrireRegistre(TypeRuche::rMachine, u"Derniere Sauvegarde"_s, QString::fromUtf8(c.DateMachine));
    if (c.DateUtilisateur)
        EcrireRegistre(TypeRuche::rUtilisateur, u"Derniere Sauvegarde"_s, QString::fromUtf8(c.DateUtilisateur));
    Ref<TServeurFactice> serveur = Serveur();
    CreerRef<TStockageParametresConnexionControleur>(Persistance())->Charger(serveur.get());
    EXPECT_EQ(serveur->PortUdp, QString::fromUtf8(c.PortAttendu));
    // No UDP flag anywhere: the default switches it on.
    EXPECT_TRUE(serveur->UdpActive);
}

// The user hive wins only when its date is strictly later: one second more gives 41002, while
// equal dates give 41001. With no date in either hive the machine also wins. A user date of
// 06/02/2007 beats a machine hive without a date, so a missing date ranks before that day.
INSTANTIATE_TEST_SUITE_P(
    Cas, RuchesRegistre,
    ::testing::Values(CasRuches{"NoDatesMachineWins", nullptr, nullptr, "41001"},
                      CasRuches{"UserLater", "10/03/2024 12:00:00", "10/03/2024 12:00:01", "41002"},
                      CasRuches{"TieMachineWins", "10/03/2024 12:00:00", "10/03/2024 12:00:00", "41001"},
                      CasRuches{"UserAfterTheDefaultDate", nullptr, "06/02/2007 00:00:00", "41002"},
                      // A malformed date counts as the default date and stops nothing.
                      CasRuches{"MalformedUserDate", "10/03/2024 12:00:00", "pas une date", "41001"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// The manager is given the same server and storage that the test holds, so each change can be
// checked both on the server and in the file.
TEST_F(ParametresConnexion, TheManagerForwardsAndSavesEachChange)
{
    Ref<IPersistanceParametresApplicatif> persistance = Persistance();
    auto stockage = CreerRef<TStockageParametresConnexionServeur>(persistance);
    Ref<TServeurFactice> serveur = Serveur();
    auto publication = CreerRef<TGestionPublicationControleur>(serveur, stockage);

    publication->EcrirePortUdp(u"50001"_s);
    EXPECT_EQ(publication->LirePortUdp(), u"50001"_s);
    // The new server starts at 49300, so reading 50001 proves that the manager saved without being
    // asked to.
    Ref<TServeurFactice> relu = Serveur();
    CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(relu.get());
    EXPECT_EQ(relu->PortUdp, u"50001"_s);

    // Back to the first ports ever given, saved as well.
    publication->EcrirePortTcp(u"50002"_s);
    // Both ports go back to the 49300 recorded by Serveur(): UDP from 50001 and TCP from 50002.
    publication->RestaurerPorts();
    EXPECT_EQ(publication->LirePortTcp(), u"49300"_s);
    relu = Serveur();
    // Serveur() already sets 49300, the very value expected below; clearing the UDP port first
    // means that it can only come from the file.
    relu->PortUdp.clear();
    CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(relu.get());
    EXPECT_EQ(relu->PortUdp, u"49300"_s);
    EXPECT_EQ(relu->PortTcp, u"49300"_s);

    publication->SetUdpActive(false);
    EXPECT_FALSE(publication->GetUdpActive());
    // A new server has UDP on, so finding it off here requires the saved flag.
    relu = Serveur();
    CreerRef<TStockageParametresConnexionServeur>(Persistance())->Charger(relu.get());
    EXPECT_FALSE(relu->UdpActive);

    // Activation and deactivation go to the server with their contexts, unsaved.
    TContexteActivation activation({}, false, false);
    EXPECT_TRUE(publication->Activer(&activation));
    TContexteDesactivation desactivation({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true);
    EXPECT_TRUE(publication->Desactiver(&desactivation));
    // One call each shows that the manager passed the request on once; the true answers alone
    // would not show how often.
    EXPECT_EQ(serveur->Activations, 1);
    EXPECT_EQ(serveur->Desactivations, 1);
    EXPECT_EQ(NombreSections(), 1);
}

} // namespace

} // namespace orv
