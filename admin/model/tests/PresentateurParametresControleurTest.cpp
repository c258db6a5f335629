// The controller's connection parameters: the refresh rule (editable only while the server is
// inactive), the addresses' label, the writes through the real publication manager over a fake
// server, and the refusal of an unknown service name for the controller's own ports.

#include "admin/model/PresentateurParametresControleur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/tests/MessagesFactices.h"
#include "controller/tests/ServeurFactice.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Counts the saves the publication manager asks for.
class TStockageConnexionCompte : public TObjetInterfacable, public IStockageParametresConnexionServeur
{
    ORV_CLASSE(TStockageConnexionCompte, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IStockageParametresConnexionServeur)
public:
    void Charger(IServeur*) override {}
    void Enregistrer(IServeur*) override { ++Sauvegardes; }
    int Sauvegardes = 0;
};

// Each test gets a new fixture, so the save counter and the recorded messages start empty. The
// server, the publication manager and the presenter all work on the same FServeur object.
class ParametresControleur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        // Both ports start at the value RestaurerDefauts comes back to; the refusal test also uses
        // 49300 as its proof that nothing was written.
        FServeur->EcrirePortUdp(u"49300"_s);
        FServeur->EcrirePortTcp(u"49300"_s);
    }

    // The addresses come through a lambda that reads FAdresses at call time, so a test can change
    // the list after creating the presenter. The lambda captures this, so the presenter must not
    // outlive the fixture.
    TPresentateurParametresControleur Presentateur()
    {
        return TPresentateurParametresControleur(
            Ref<IServeur>(FServeur), Ref<IGestionPublicationControleur>(FPublication), [this] { return FAdresses; });
    }

    TMessagesEnregistres FMessages;
    Ref<TServeurFactice> FServeur = CreerRef<TServeurFactice>();
    Ref<TStockageConnexionCompte> FStockage = CreerRef<TStockageConnexionCompte>();
    // Declared after FServeur and FStockage because its initialiser uses both, and members are
    // initialised in declaration order.
    Ref<TGestionPublicationControleur> FPublication = CreerRef<TGestionPublicationControleur>(
        Ref<IServeur>(FServeur), Ref<IStockageParametresConnexionServeur>(FStockage));
    QStringList FAdresses{u"192.168.1.10"_s};
};

TEST_F(ParametresControleur, PortsAreEditableOnlyWhileTheServerIsInactiveAndTheLabelFollowsTheCount)
{
    struct Cas
    {
        bool Actif;
        QStringList Adresses;
        QString Libelle;
    };
    // The label depends on the count alone: zero and one address give the singular, two and three
    // the plural. Actif varies independently to show that it has no effect on the label.
    const Cas cas[] = {
        {true, {}, u"Adresse IP :"_s},
        {false, {u"10.0.0.1"_s}, u"Adresse IP :"_s},
        {false, {u"10.0.0.1"_s, u"192.168.1.10"_s}, u"Adresses IP :"_s},
        {true, {u"10.0.0.1"_s, u"192.168.1.10"_s, u"172.16.0.2"_s}, u"Adresses IP :"_s},
    };
    // One presenter serves all four rows, so each Actualiser must also replace what the previous
    // row left.
    TPresentateurParametresControleur p = Presentateur();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Adresses.join(u',').toStdString());
        FServeur->Actif = c.Actif;
        FAdresses = c.Adresses;
        const TypeEtatParametresControleur& e = p.Actualiser();
        EXPECT_EQ(e.Modifiable, !c.Actif);
        EXPECT_EQ(e.LibelleAdresses, c.Libelle);
        // In the order the machine gives them.
        EXPECT_EQ(e.Adresses, c.Adresses);
    }
}

TEST_F(ParametresControleur, AnAcceptedPortIsWrittenSavedAndShownWhileAnActiveServerChangesNothing)
{
    TPresentateurParametresControleur p = Presentateur();
    // The space typed in "50 001" is dropped: the server and the state both hold "50001".
    EXPECT_TRUE(p.ModifierPort(ProtocoleTcpControleur, u"50 001"_s));
    EXPECT_EQ(FServeur->PortTcp, u"50001"_s);
    EXPECT_EQ(p.Etat().PortTcp, u"50001"_s);
    EXPECT_TRUE(p.ModifierPort(ProtocoleUdpControleur, u"50002"_s));
    EXPECT_EQ(p.Etat().PortUdp, u"50002"_s);
    EXPECT_EQ(FStockage->Sauvegardes, 2);
    EXPECT_TRUE(FMessages.Gestion->Messages.empty());

    // Only the server's flag changes and Actualiser is not called, so the refusals below cannot
    // depend on the caller having refreshed the state first.
    FServeur->Actif = true;
    EXPECT_FALSE(p.ModifierPort(ProtocoleTcpControleur, u"50003"_s));
    EXPECT_FALSE(p.RestaurerDefauts());
    EXPECT_EQ(FServeur->PortTcp, u"50001"_s);
    EXPECT_EQ(FStockage->Sauvegardes, 2);

    FServeur->Actif = false;
    EXPECT_TRUE(p.RestaurerDefauts());
    EXPECT_EQ(p.Etat().PortTcp, u"49300"_s);
    EXPECT_EQ(p.Etat().PortUdp, u"49300"_s);
    // Restoring both ports costs one save, so the count goes from 2 to 3.
    EXPECT_EQ(FStockage->Sauvegardes, 3);
}

TEST_F(ParametresControleur, RefusedPortsWriteNothingAndSayWhy)
{
    struct Cas
    {
        QString Saisi;
        QString Message;
    };
    // 70000 lies above the 65535 limit of a port and 0 below the first usable one. The third entry
    // is not a number, so it is looked up as a service name and gets another message.
    const Cas cas[] = {
        {u"70000"_s, u"70000 n'est pas un numéro de port valide."_s},
        {u"0"_s, u"0 n'est pas un numéro de port valide."_s},
        // The next activation would not resolve it.
        {u"pasdeservice"_s,
         u"Impossible de trouver le service pasdeservice. Vérifier l'orthographe ou définir le service."_s},
    };
    TPresentateurParametresControleur p = Presentateur();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Saisi.toStdString());
        // Cleared for each row so that the size check below counts the messages of this entry
        // alone.
        FMessages.Gestion->Messages.clear();
        EXPECT_FALSE(p.ModifierPort(ProtocoleTcpControleur, c.Saisi));
        EXPECT_EQ(FServeur->PortTcp, u"49300"_s);
        ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
        EXPECT_EQ(FMessages.Gestion->Messages[0].Texte, c.Message);
    }
    EXPECT_EQ(FStockage->Sauvegardes, 0);

    // A known name and a reserved number are kept after their warning.
    FMessages.Gestion->Messages.clear();
    // The port is stored as the typed name, not as the number it resolves to. The number 110
    // appears only in the warning, which informs without blocking the write.
    EXPECT_TRUE(p.ModifierPort(ProtocoleTcpControleur, u"pop3"_s));
    EXPECT_EQ(p.Etat().PortTcp, u"pop3"_s);
    ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
    EXPECT_TRUE(FMessages.Gestion->Messages[0].Texte.startsWith(u"110 est un numéro de port TCP réservé"_s));
}

} // namespace
