/*
 * Checks how an instantiator publishes a database to a network party, and what a new database
 * receives from its customisation. Most cases run on a fixture whose instantiator hands out a fake
 * party, and the party's journal shows which calls reached it and in what order. Publishing goes
 * through the instantiator, which remembers the current base and passes its proxies list and
 * serialisation context on. The last test uses no party: it looks names up in the context of a
 * base that has been given a version.
 */
#include "tables/file/tests/NetBaseEssai.h"

#include "tables/file/SessionDeTravail.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

struct Publication : ::testing::Test
{
    // Declared before the instantiator, because the initialiser below reads it through this.
    Ref<TInterlocuteurEssai> Interlocuteur = CreerRef<TInterlocuteurEssai>();
    Ref<TInstanciateurBaseEssai> Instanciateur = [this] {
        Ref<TInstanciateurBaseEssai> instanciateur = CreerRef<TInstanciateurBaseEssai>();
        instanciateur->Interlocuteur = Ref<IInterlocuteurPublication>(Interlocuteur.get());
        return instanciateur;
    }();
};

} // namespace

TEST_F(Publication, OneBaseAtATimeWithItsProxiesAndContext)
{
    TPaireBasesEssai premiere(Instanciateur);
    TPaireBasesEssai seconde(Instanciateur);
    // Gives the base a list of its own, so that the comparison of Listes below has a real pointer
    // to find.
    premiere->SetProxiesLocaux(new TListeProxiesServicesInvocables());
    IInstanciateurBase* instanciateur = Instanciateur.get();

    instanciateur->Publier(premiere.Base.get());
    EXPECT_EQ(instanciateur->GetBasePubliee(), premiere.Base.get());
    EXPECT_EQ(Interlocuteur->Listes, (std::vector{premiere->GetProxiesLocaux()}));
    EXPECT_EQ(Interlocuteur->Contexte.get(), premiere->GetContexteSerialisation().get());

    // The same base again: nothing; another one: refused, the first stays published.
    instanciateur->Publier(premiere.Base.get());
    // Still two entries after two calls: publishing the same base again told the party nothing.
    EXPECT_EQ(Interlocuteur->Journal, (QStringList{"Ajouter", "Contexte"}));
    try {
        instanciateur->Publier(seconde.Base.get());
        ADD_FAILURE() << "a second base was published";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible de publier deux bases"));
    }
    EXPECT_EQ(instanciateur->GetBasePubliee(), premiere.Base.get());

    // Unpublishing another base leaves the published one; unpublishing it clears the party.
    Instanciateur->DePublier(seconde.Base.get());
    EXPECT_EQ(instanciateur->GetBasePubliee(), premiere.Base.get());
    Instanciateur->DePublier(premiere.Base.get());
    EXPECT_EQ(instanciateur->GetBasePubliee(), nullptr);
    EXPECT_TRUE(Interlocuteur->Listes.empty());
    EXPECT_FALSE(Interlocuteur->Contexte);
    // Withdrawal gives back the proxies first, then the context, the same order as publication.
    EXPECT_EQ(Interlocuteur->Journal, (QStringList{"Ajouter", "Contexte", "Supprimer", "SansContexte"}));
}

TEST_F(Publication, TemporaryBasesAreNeverPublishedAndProxiesFollowTheFlag)
{
    TPaireBasesEssai temporaire(Instanciateur, true);
    Instanciateur->PublierSiPermanente(temporaire.Base.get());
    EXPECT_EQ(Instanciateur->GetBasePubliee(), nullptr);
    EXPECT_TRUE(Interlocuteur->Journal.isEmpty());

    // Without the proxies flag only the context is handed over; without a party, the base is
    // published all the same.
    Ref<TInstanciateurBaseEssai> sansProxies = CreerRef<TInstanciateurBaseEssai>(false);
    // Shares the fixture's party, whose journal is still empty here, so what it notes next comes
    // from sansProxies.
    sansProxies->Interlocuteur = Ref<IInterlocuteurPublication>(Interlocuteur.get());
    TPaireBasesEssai permanente(sansProxies);
    sansProxies->PublierSiPermanente(permanente.Base.get());
    // Publishing null withdraws the current base, hence the "SansContexte" entry.
    sansProxies->Publier(nullptr);
    EXPECT_EQ(Interlocuteur->Journal, (QStringList{"Contexte", "SansContexte"}));
    sansProxies->Interlocuteur = nullptr;
    sansProxies->Publier(permanente.Base.get());
    EXPECT_EQ(sansProxies->GetBasePubliee(), permanente.Base.get());
    // Ends the publication while permanente still exists: locals go in reverse order, so it is
    // destroyed at the closing brace.
    sansProxies->Publier(nullptr);
}

TEST_F(Publication, TheDefaultsOfACustomisation)
{
    TPaireBasesEssai paire(Instanciateur);
    // The base was given this same object when CreerBases made it, which the last line of the test
    // confirms.
    IPersonnalisationNetBase* personnalisation = Instanciateur.get();
    TypeModesOuvertureFichier modes;
    personnalisation->GetModesOuverture(paire.Base.get(), modes);
    EXPECT_EQ(modes, (TypeModesOuvertureFichier{TypeModeOuvertureFichier::GOF_LectureEcriture}));
    EXPECT_TRUE(personnalisation->GetOptionPersonnalisation());
    // The base was built with its collaborators.
    EXPECT_TRUE(paire->GetFichier());
    EXPECT_EQ(paire->GetFichier()->GetExtension(), QStringLiteral(".profils"));
    EXPECT_EQ(paire->GetFichier()->GetBase(), paire.Base.get());
    ASSERT_TRUE(paire->GetSessionDeTravail());
    EXPECT_FALSE(paire->GetSessionDeTravail()->EstDemarree());
    auto* contexte = dynamic_cast<TContexteSerialisationNetBase*>(paire->GetContexteSerialisation().get());
    ASSERT_TRUE(contexte);
    EXPECT_EQ(contexte->GetBase(), paire.Base.get());
    EXPECT_EQ(paire->GetPersonnalisation().get(), personnalisation);
}

TEST(ContexteSerialisationNetBase, ResolvesTheBaseItsTablesAndItsItemsFirst)
{
    Ref<TInstanciateurBaseEssai> instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai paire(instanciateur);
    // The data items come with the version: 1.1 gives both GROUPES and UTILISATEURS, and the
    // lookups below need the first.
    paire->SetVersion({1, 1}, false);
    Ref<IContexteSerialisation> contexte = paire->GetContexteSerialisation();
    ASSERT_TRUE(contexte);
    EXPECT_EQ(contexte->GetObjetNomme(QStringLiteral("NetBase")), paire.Base.get());
    EXPECT_EQ(contexte->GetObjetNomme(QStringLiteral("BaseXi")), paire.BaseXi.get());

    // A data item wins over an object stored under its name.
    TObject autre;
    contexte->SetObjetNomme(QStringLiteral("GROUPES"), &autre);
    EXPECT_EQ(contexte->GetObjetNomme(QStringLiteral("GROUPES")), paire->GetNetDonneeParNom(QStringLiteral("GROUPES")));
    // Without this check the comparison above would also pass if both lookups returned null.
    EXPECT_NE(paire->GetNetDonneeParNom(QStringLiteral("GROUPES")), nullptr);
    EXPECT_THROW(contexte->GetObjetNomme(QStringLiteral("INCONNU")), EListError);
}

} // namespace orv
