// The developer's tools as they show: the table viewer with a joined column next to a reference
// column, its CSV export written whole, and the runner of the built-in tests with one failure
// and one test not implemented.

#include "admin/model/ApercuBaseXiExemple.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FenetreTestsServices.h"
#include "admin/widgets/FicheBaseXiOverview.h"
#include "tests/support/Rendu.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The tests on this fixture make their own sample base or list of tests, so it only prepares the
// application and requires the fonts that the image comparisons depend on.
class OutilsDeveloppement : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Finds a column by its title and returns the index of the first match, or -1 when no column bears
// it.
int ColonneDeveloppement(TApercuBaseXi& AApercu, const QString& ATitre)
{
    for (size_t i = 0; i < AApercu.Colonnes().size(); ++i)
        if (AApercu.Colonnes()[i].Titre == ATitre)
            return int(i);
    return -1;
}

TEST_F(OutilsDeveloppement, TheViewerShowsAJoinedColumnBesideItsReferenceColumn)
{
    const auto base = CreerBaseApercuExemple();
    // The viewer gets a plain pointer to the base, so base is declared first and destroyed last.
    TFicheBaseXiOverview fiche(base.get());
    // The viewer lives on the stack, so closing it must not delete it as well.
    fiche.setAttribute(Qt::WA_DeleteOnClose, false);
    fiche.ChargerTable(base->Stagiaires);
    const int atelier = ColonneDeveloppement(fiche.Apercu(), u"Atelier"_s);
    // Above 0 rules out both -1, for a title not found, and the first column.
    ASSERT_GT(atelier, 0);
    // The column menu offers the join only through the reference column, as the window does.
    QMenu* menu = fiche.MenuColonne(atelier);
    ASSERT_NE(menu, nullptr);
    QAction* jointure = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == u"Faire une jointure"_s)
            jointure = a;
    ASSERT_TRUE(jointure && jointure->isEnabled());
    jointure->trigger();
    auto* champs = fiche.findChild<QTreeWidget*>(u"LVJoinFields"_s);
    ASSERT_NE(champs, nullptr);
    // Only "Nom" is ticked, so the join adds that column next to the reference column.
    for (int i = 0; i < champs->topLevelItemCount(); ++i)
        if (champs->topLevelItem(i)->text(0) == u"Nom"_s)
            champs->topLevelItem(i)->setCheckState(0, Qt::Checked);
    fiche.findChild<QPushButton*>(u"BtnJoin"_s)->click();
    // The joined column comes directly after its reference column, hence atelier + 1, and its
    // title names the joined field and the class of the table it comes from.
    ASSERT_EQ(fiche.Apercu().Colonnes()[size_t(atelier + 1)].Titre,
              u"#JOIN# Nom [%1]"_s.arg(base->Ateliers->ClassName()));
    // The colours tell the two columns apart: the reference column has a red header over a pink
    // ground, the joined one a grey ground.
    EXPECT_EQ(fiche.Modele().headerData(atelier, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_EQ(fiche.Modele().data(fiche.Modele().index(0, atelier + 1), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(221, 221, 221));
    EXPECT_EQ(fiche.Modele().data(fiche.Modele().index(0, atelier), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 204, 204));
    fiche.resize(760, 260);
    fiche.show();
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/widgets"_s, u"apercu-base-jointure"_s));
}

TEST_F(OutilsDeveloppement, TheExportIsWrittenWholeOrNotAtAll)
{
    const auto base = CreerBaseApercuExemple();
    TFicheBaseXiOverview fiche(base.get());
    fiche.setAttribute(Qt::WA_DeleteOnClose, false);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"TXiStagiaires.csv"_s);
    EXPECT_FALSE(fiche.ExporterCSV(chemin, {})); // an empty grid writes nothing
    EXPECT_FALSE(QFile::exists(chemin));
    fiche.ChargerTable(base->Stagiaires);
    ASSERT_TRUE(fiche.ExporterCSV(chemin, {}));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte with what the model exports, so a truncated or re-encoded file fails.
    EXPECT_EQ(f.readAll(), fiche.Apercu().ExporterCSV({}));
    // The directory "absent" doesn't exist, so the file can't be created and the export must
    // report it by returning False.
    EXPECT_FALSE(fiche.ExporterCSV(dossier.filePath(u"absent/x.csv"_s), {}));
}

TEST_F(OutilsDeveloppement, TheRunnerMarksAnUnwrittenTestApartAndReselectsOnlyTheFailures)
{
    // One test for each outcome. A default-made result counts as a success, so only the other two
    // state their issue and a message.
    std::vector<TypeTestFenetre> tests{
        {u"TesterCreation"_s, [] { return TypeResultatTest{}; }},
        {u"TesterModification"_s,
         [] {
             return TypeResultatTest{TypeIssueTest::itEchec, u"doublon non autorisé sur le nom"_s};
         }},
        {u"TesterSuppression"_s,
         [] {
             return TypeResultatTest{TypeIssueTest::itNonImplemente, u"à écrire"_s};
         }},
    };
    TGUITestRunnerTramontis fenetre(u"TTestServicesBaseUtilisateurs"_s, std::move(tests));
    // As a person sees it: the window is up before its run is asked for.
    fenetre.resize(460, 320);
    fenetre.show();
    fenetre.Lancer();
    QTreeWidget* echecs = fenetre.Echecs();
    // The success is left out; the failed test and the unwritten one are both listed, in the order
    // they were given.
    ASSERT_EQ(echecs->topLevelItemCount(), 2);
    EXPECT_EQ(echecs->topLevelItem(0)->text(0), u"TTestServicesBaseUtilisateurs.TesterModification"_s);
    EXPECT_EQ(echecs->topLevelItem(1)->text(0), u"TTestServicesBaseUtilisateurs.TesterSuppression"_s);
    // Icons have no equality of their own, so both are drawn at 16 pixels and their images
    // compared.
    EXPECT_EQ(echecs->topLevelItem(1)->icon(0).pixmap(16).toImage(),
              TGUITestRunnerTramontis::Image(TGUITestRunnerTramontis::ImageNonImplemente).pixmap(16).toImage());
    // The purple mark: a square inset by 4 pixels, nothing around it.
    const QImage marque =
        TGUITestRunnerTramontis::Image(TGUITestRunnerTramontis::ImageNonImplemente).pixmap(16).toImage();
    // Pixel (8, 8) falls inside the square and must be purple; (2, 2) lies in the 4-pixel margin
    // and must be fully transparent.
    EXPECT_EQ(marque.pixelColor(8, 8), QColor(128, 0, 128));
    EXPECT_EQ(marque.pixelColor(2, 2).alpha(), 0);

    EXPECT_TRUE(ComparerReference(Capturer(fenetre), u"admin/widgets"_s, u"tests-services-echecs"_s));

    // The list of failures holds two rows, but only the real failure is ticked again: rerunning a
    // test that isn't written would give nothing new.
    fenetre.SelectionnerEchecs();
    QTreeWidgetItem* racine = fenetre.Arbre()->topLevelItem(0);
    EXPECT_EQ(racine->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(racine->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(racine->child(2)->checkState(0), Qt::Unchecked);
}

TEST_F(OutilsDeveloppement, TheRowMenuOffersDeletionOnlyWithADeleter)
{
    const auto base = CreerBaseApercuExemple();
    TFicheBaseXiOverview fiche(base.get());
    fiche.setAttribute(Qt::WA_DeleteOnClose, false);
    fiche.ChargerTable(base->Stagiaires);
    // Asks for the row's menu again at each call, so the state read is the current one and not
    // that of an earlier menu. Gives null when the entry is absent.
    auto detruire = [&] {
        for (QAction* a : fiche.MenuLigne(0)->actions())
            if (a->text().startsWith(u"Détruire l'article"_s))
                return a;
        // The cast gives both returns the type QAction*, without which the lambda's return type
        // could not be deduced.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(detruire(), nullptr);
    EXPECT_FALSE(detruire()->isEnabled());
    // An empty deleter is enough, as its presence alone enables the entry; nothing is deleted
    // here.
    fiche.Apercu().SetSuppression([](TXiClientServeur_*, uint32_t) {});
    EXPECT_TRUE(detruire()->isEnabled());
}

// Built on the user base fixture, because the rights checked here depend on who is connected.
class LancementTestsServices : public essai::BaseAdminEssai
{};

TEST_F(LancementTestsServices, OnlyTheSupervisorRunsTheBuiltInTests)
{
    for (uint32_t utilisateur : {Standard, AdminPotentiel}) {
        Connecter(utilisateur);
        // Cleared at each turn, so the single message counted below belongs to this user's
        // attempt.
        Messages().Messages.clear();
        EXPECT_FALSE(LancerTestsServicesBaseUtilisateurs(Base, nullptr));
        ASSERT_EQ(Messages().Messages.size(), 1u);
        EXPECT_EQ(Messages().Messages.front().Texte, u"Droits insuffisants"_s);
    }
    // The viewer opened for anyone but the supervisor stays read-only.
    std::unique_ptr<TFicheBaseXiOverview> fiche(OuvrirApercuBaseUtilisateurs(Base, nullptr));
    ASSERT_NE(fiche, nullptr);
    // The unique_ptr owns the viewer, so a close must not delete it too.
    fiche->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(fiche->Apercu().LectureSeule());
    fiche.reset();
    Connecter(Spr);
    // The call is the same as before and only the connected user has changed, so the difference in
    // LectureSeule comes from the rights.
    fiche.reset(OuvrirApercuBaseUtilisateurs(Base, nullptr));
    fiche->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(fiche->Apercu().LectureSeule());
}

} // namespace
