// The controller's user base on a first run: exactly the built-in users and groups, made once,
// found again at the next start, and never made twice when the base already holds them under
// its own names.

#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/ServiceCP_Orpheal.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/Type_DroitsFonctionnels.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace orv {
namespace {

// The temporary folder belongs to the fixture object, and gtest builds a new one for each test, so
// the first start in a test finds no profiles file. Later starts in the same test pass the same
// Nom() and so read what the earlier one left.
struct ArticlesInitiaux : ::testing::Test
{
    QTemporaryDir Dossier;
    QString Nom() const { return Dossier.filePath(QStringLiteral("controleur.profils")); }

    // The manager comes back with its bases created but not loaded. The caller must still call
    // Charger and check its result before reading a table. Two calls with one name stand for two
    // successive starts of the controller.
    static Ref<TGestionBaseUtilisateurs> Demarrer(const QString& ANom, const QString& AMotDePasse = QString())
    {
        Ref<TInstanciateurBaseUTIOVControleur> instanciateur =
            CreerRef<TInstanciateurBaseUTIOVControleur>(nullptr, AMotDePasse);
        Ref<TGestionBaseUtilisateurs> gestion =
            CreerRef<TGestionBaseUtilisateurs>(instanciateur.get(), nullptr, nullptr, ANom);
        gestion->CreerBases();
        return gestion;
    }
    static std::map<QString, TypeGenreUtilisateur> Utilisateurs(TBaseXiUTI* ABase)
    {
        std::map<QString, TypeGenreUtilisateur> resultat;
        TXiUtilisateur* xi = ABase->XiUtilisateur();
        // Numbers start at 1 and NumeroMaximum is included in the walk. A number without an
        // article makes TryGetArticle return false and is passed over, so gaps left by deletions
        // do no harm.
        for (uint32_t n = 1; n <= xi->NumeroMaximum(); ++n) {
            TypeUtilisateur u;
            if (xi->TryGetArticle(n, u))
                resultat[u.Nom] = u.GenreUtilisateur;
        }
        return resultat;
    }
    // Walks upwards and returns the first group with that exact name. The 0 returned when there is
    // none cannot be mistaken for a group, since the walk starts at 1.
    static uint32_t NumeroGroupe(TXiGroupeUtilisateurs* AXi, const QString& ANom)
    {
        for (uint32_t n = 1; n <= AXi->NumeroMaximum(); ++n) {
            TypeGroupeUtilisateurs g;
            if (AXi->TryGetArticle(n, g) && g.Nom == ANom)
                return n;
        }
        return 0;
    }
    // Whole records are copied into the map, so a test can look at a group's rights by name
    // without going back to the table.
    static std::map<QString, TypeGroupeUtilisateurs> Groupes(TBaseXiUTI* ABase)
    {
        std::map<QString, TypeGroupeUtilisateurs> resultat;
        TXiGroupeUtilisateurs* xi = ABase->XiGroupeUtilisateurs();
        for (uint32_t n = 1; n <= xi->NumeroMaximum(); ++n) {
            TypeGroupeUtilisateurs g;
            if (xi->TryGetArticle(n, g))
                resultat[g.Nom] = g;
        }
        return resultat;
    }
};

TEST_F(ArticlesInitiaux, AFirstRunMakesTwoUsersAndThreeGroupsThatTheNextStartFindsAgain)
{
    const std::map<QString, TypeGenreUtilisateur> utilisateursAttendus = {
        {QStringLiteral("Superviseur"), TypeGenreUtilisateur::GU_SuperUtilisateur},
        {QStringLiteral("Invité"), TypeGenreUtilisateur::GU_Invite},
    };
    {
        // The inner block drops this reference to the first manager before the second start opens
        // the same file.
        Ref<TGestionBaseUtilisateurs> g = Demarrer(Nom());
        ASSERT_TRUE(g->Charger(true));
        TBaseXiUTI* base = g->GetBaseXiUTI();
        EXPECT_EQ(Utilisateurs(base), utilisateursAttendus);
        const auto groupes = Groupes(base);
        ASSERT_EQ(groupes.size(), 3u);
        const TypeGroupeUtilisateurs& admin = groupes.at(QStringLiteral("Administration"));
        EXPECT_EQ(admin.Autorisations, TypeGenreAutorisation::GA_Admin);
        EXPECT_TRUE(admin.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
        // The stored table of rights is turned into a set to test its edges: right 0 stays out,
        // while 1 and 255 are in.
        const TypeEnsembleDroits droitsAdmin = TableauVersDroits(admin.Droits[TypeGenreClientMetier::GCM_ZUB]);
        EXPECT_FALSE(droitsAdmin.Contient(0));
        EXPECT_TRUE(droitsAdmin.Contient(1));
        EXPECT_TRUE(droitsAdmin.Contient(255));
        const TypeGroupeUtilisateurs& modif = groupes.at(QStringLiteral("Modification"));
        EXPECT_EQ(modif.Autorisations, TypeGenreAutorisation::GA_Modif);
        EXPECT_FALSE(modif.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
        // For a client kind it may use, the group holds exactly the mask derived from its level.
        // For GCM_VIESCOLAIRE, where connection is refused, the table of rights has no entry at
        // all.
        EXPECT_EQ(TableauVersDroits(modif.Droits[TypeGenreClientMetier::GCM_ZUB]),
                  MasqueDroitsAutorisation(TypeGenreAutorisation::GA_Modif));
        EXPECT_TRUE(modif.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE].empty());
        EXPECT_EQ(groupes.at(QStringLiteral("Consultation")).Autorisations, TypeGenreAutorisation::GA_Consult);
        EXPECT_NE(base->XiUtilisateur()->NumeroSuperUtilisateur(), 0u);
        EXPECT_NE(base->XiUtilisateur()->NumeroInvite(), 0u);
        EXPECT_NE(base->XiGroupeUtilisateurs()->NumeroGroupeAdministrateurs(), 0u);
        // Demarrer was called without a password here, so both built-in users are reported. The
        // test of the initial password setting expects the opposite, an empty list.
        EXPECT_EQ(UtilisateursIntegresSansMotDePasse(*base).size(), 2);
        // The services a client reaches on this base, the online accounts' among them.
        TListeProxiesServicesInvocables* locaux = g->GetNetBase()->GetProxiesLocaux();
        // An assertion that stops the test, because the loop below calls through this pointer.
        ASSERT_NE(locaux, nullptr);
        for (const TGUID& service : {IServiceUtilisateur::IID, IServiceGroupeUtilisateurs::IID, IServiceOrpheal::IID}) {
            EXPECT_TRUE(locaux->ProxyRecense(service)) << GUIDToString(service).toStdString();
        }
    }
    // The second start goes through the same loading path on a file that already has its articles.
    // Still finding two users and three groups shows that loading added none.
    Ref<TGestionBaseUtilisateurs> relu = Demarrer(Nom());
    ASSERT_TRUE(relu->Charger(true));
    EXPECT_EQ(Utilisateurs(relu->GetBaseXiUTI()), utilisateursAttendus);
    EXPECT_EQ(Groupes(relu->GetBaseXiUTI()).size(), 3u);
    EXPECT_NE(relu->GetBaseXiUTI()->XiUtilisateur()->NumeroSuperUtilisateur(), 0u);
}

// A renamed administrators group stays the administrators group; a base that has groups gets no
// "Modification" or "Consultation" again.
TEST_F(ArticlesInitiaux, ARenamedBuiltInGroupIsNotMadeAgain)
{
    {
        Ref<TGestionBaseUtilisateurs> g = Demarrer(Nom());
        ASSERT_TRUE(g->Charger(true));
        TXiGroupeUtilisateurs* groupes = g->GetBaseXiUTI()->XiGroupeUtilisateurs();
        // Two of the three groups are renamed and "Consultation" keeps its name, so the later
        // count of 3 is two renamed groups plus one untouched. Making both old names again would
        // give 5.
        for (const QString& nom : {QStringLiteral("Administration"), QStringLiteral("Modification")}) {
            const uint32_t numero = NumeroGroupe(groupes, nom);
            ASSERT_NE(numero, 0u);
            TypeGroupeUtilisateurs groupe;
            // The record is read whole before its name is changed, so that writing it back keeps
            // the group's level and rights.
            groupes->GetArticle(numero, groupe);
            groupe.Nom = nom + QStringLiteral(" du site");
            groupes->ModifierArticle(numero, groupe);
        }
        // The renaming has to be in the file before the block ends, because the second manager
        // learns of it from there.
        ASSERT_TRUE(g->Enregistrer());
    }
    Ref<TGestionBaseUtilisateurs> relu = Demarrer(Nom());
    ASSERT_TRUE(relu->Charger(true));
    const auto groupes = Groupes(relu->GetBaseXiUTI());
    EXPECT_EQ(groupes.size(), 3u);
    // The count alone would miss a group deleted and made again under its old name, so the old
    // names are checked too.
    EXPECT_EQ(groupes.count(QStringLiteral("Administration")), 0u);
    EXPECT_EQ(groupes.count(QStringLiteral("Modification")), 0u);
    TXiGroupeUtilisateurs* xi = relu->GetBaseXiUTI()->XiGroupeUtilisateurs();
    // The administrators group is found by its role and then by its new name, and both ways must
    // give one number.
    EXPECT_EQ(xi->NumeroGroupeAdministrateurs(), NumeroGroupe(xi, QStringLiteral("Administration du site")));
}

// The setting gives the built-in users their first password; the warning then has nothing to
// say.
TEST_F(ArticlesInitiaux, TheInitialPasswordSettingGivesTheBuiltInUsersAPassword)
{
    Ref<TGestionBaseUtilisateurs> g = Demarrer(Nom(), QStringLiteral("Premier-2026"));
    ASSERT_TRUE(g->Charger(true));
    TXiUtilisateur* xi = g->GetBaseXiUTI()->XiUtilisateur();
    // The two users are reached through their roles, not their names, so the check would hold for
    // renamed users as well.
    for (uint32_t numero : {xi->NumeroSuperUtilisateur(), xi->NumeroInvite()}) {
        TypeUtilisateur u;
        ASSERT_TRUE(xi->TryGetArticle(numero, u));
        EXPECT_TRUE(u.MotDePasse.MemeValeurQue(QStringLiteral("Premier-2026"))) << u.Nom.Texte().toStdString();
    }
    EXPECT_TRUE(UtilisateursIntegresSansMotDePasse(*g->GetBaseXiUTI()).isEmpty());
}

// One instantiator publishes one base: a second permanent base is refused, the first one stays
// published; a temporary pair is never published.
TEST_F(ArticlesInitiaux, OnlyOneBaseIsPublished)
{
    // This instantiator is shared by both managers below, whereas Demarrer makes a new one for
    // each start. Sharing it is what brings the two bases into competition for publication.
    Ref<TInstanciateurBaseUTIOVControleur> instanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
    Ref<TGestionBaseUtilisateurs> premier =
        CreerRef<TGestionBaseUtilisateurs>(instanciateur.get(), nullptr, nullptr, Nom());
    premier->CreerBases();
    ASSERT_TRUE(premier->Charger(false));
    EXPECT_EQ(instanciateur->GetBasePubliee(), premier->GetNetBase());
    EXPECT_NE(premier->GetNetBase()->GetProxiesLocaux(), nullptr);

    Ref<TGestionBaseUtilisateurs> second = CreerRef<TGestionBaseUtilisateurs>(
        instanciateur.get(), nullptr, nullptr, Dossier.filePath(QStringLiteral("second.profils")));
    second->CreerBases();
    // Creating the second manager's bases is accepted; the refusal shows when they are loaded, as
    // a false result rather than an exception.
    EXPECT_FALSE(second->Charger(false));
    EXPECT_EQ(instanciateur->GetBasePubliee(), premier->GetNetBase());

    TBaseXi* tempXi = nullptr;
    TNetBase* temp = nullptr;
    premier->CreerBasesTemporaires(tempXi, temp);
    // The temporary bases come back as raw pointers that the caller owns. The holders free them in
    // reverse order of declaration, the net base before the Xi base.
    TObjetPossede<TBaseXi> tempXiPossede(tempXi);
    TObjetPossede<TNetBase> tempPossede(temp);
    EXPECT_EQ(instanciateur->GetBasePubliee(), premier->GetNetBase());
}

} // namespace
} // namespace orv
