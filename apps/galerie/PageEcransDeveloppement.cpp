// Page "ecrans-developpement": the developer's tools, the table viewer on a small sample base
// (a table with a reference column and a joined column, the join, search and column panels, the
// grid's note, the table's information page, invalid references found) and the runner of the
// built-in tests with a failure and a test not written.

#include "Galerie.h"

#include "admin/model/ApercuBaseXiExemple.h"
#include "admin/widgets/FenetreTestsServices.h"
#include "admin/widgets/FicheBaseXiOverview.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace orv;

namespace galerie {

// Drives two developer windows through a scripted session and captures each state. The table
// viewer is one window for all its pictures, so each step starts from what the previous one left,
// and the search and the hidden column are undone by hand before later pictures. Controls are
// found by object name and skipped when absent, in which case the picture is still taken without
// that step. The test runner then goes from not run, to run, to its failures selected.
std::vector<TypeVignette> RendrePageEcransDeveloppement()
{
    std::vector<TypeVignette> vignettes;
    const auto base = CreerBaseApercuExemple();
    {
        TFicheBaseXiOverview fiche(base.get());
        // The window lives on the stack; deletion on close would make Qt call delete on it, so the
        // attribute is cleared.
        fiche.setAttribute(Qt::WA_DeleteOnClose, false);
        fiche.resize(900, 340);
        fiche.show();
        fiche.ChargerTable(base->Stagiaires);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("table"), Capture(fiche)});
        TApercuBaseXi& apercu = fiche.Apercu();
        // The join panel as the developer fills it, then the joined columns.
        fiche.OuvrirJointure(3);
        // Ticks each top-level field except Ident. This has to precede the click on BtnJoin, or
        // the join would run without these choices.
        if (auto* champs = fiche.findChild<QTreeWidget*>(QStringLiteral("LVJoinFields")))
            for (int i = 0; i < champs->topLevelItemCount(); ++i)
                if (champs->topLevelItem(i)->text(0) != QStringLiteral("Ident"))
                    champs->topLevelItem(i)->setCheckState(0, Qt::Checked);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("panneau-jointure"), Capture(fiche)});
        if (auto* joindre = fiche.findChild<QPushButton*>(QStringLiteral("BtnJoin")))
            joindre->click();
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("jointure"), Capture(fiche)});
        fiche.OuvrirRecherche(2);
        if (auto* valeurs = fiche.findChild<QComboBox*>(QStringLiteral("CBSearch"))) {
            valeurs->setEditText(QStringLiteral("ar"));
            if (auto* chercher = fiche.findChild<QPushButton*>(QStringLiteral("BtnSearch")))
                chercher->click();
        }
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("recherche"), Capture(fiche)});
        if (auto* fermer = fiche.findChild<QPushButton*>(QStringLiteral("BtnCloseSearch")))
            fermer->click();
        // The found row and column 1 are changed through apercu, not through the window, so
        // Actualiser() comes before the capture.
        apercu.EffacerLigneTrouvee();
        apercu.CocherColonne(1, false);
        fiche.Actualiser();
        fiche.AfficherChoixColonnes(true);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("colonnes"), Capture(fiche)});
        fiche.AfficherChoixColonnes(false);
        apercu.CocherToutes(true);
        fiche.CalculerLargeurs(true);
        QAction* note = nullptr;
        // Looks the action up by the start of its caption, one menu level deep. Bar entries
        // without a menu yield an empty list, and note stays null if nothing matches.
        for (QAction* menu : fiche.BarreMenus()->actions())
            for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>())
                if (a->text().startsWith(QStringLiteral("Activer le hint de grille")))
                    note = a;
        if (note)
            note->trigger();
        // visualRect() gives viewport coordinates, hence the viewport as the reference widget;
        // index (1, 4) is the second row and fifth column, counted from zero.
        if (auto* grille = fiche.findChild<QTableView*>(QStringLiteral("StringGridContenu")))
            fiche.MontrerBulle(grille->viewport(), grille->visualRect(fiche.Modele().index(1, 4)).center());
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("largeurs-et-note"), Capture(fiche)});
        if (note)
            note->trigger();
        // Targets the last column but one: with 6 columns the index is 4. The cast to a signed
        // type comes before the subtraction, so a count below 2 would go negative instead of
        // wrapping.
        apercu.RechercherReferencesInvalides(int32_t(apercu.Colonnes().size()) - 2);
        fiche.Actualiser();
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("references-invalides"), Capture(fiche)});
        if (auto* pages = fiche.findChild<QTabWidget*>())
            pages->setCurrentIndex(1);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("informations"), Capture(fiche)});
    }
    {
        // Each entry is a canned result, so the run mixes default results, one failure and one
        // unwritten test without touching a server.
        std::vector<TypeTestFenetre> tests{
            {QStringLiteral("TesterCreationServeurDonnees"), [] { return TypeResultatTest{}; }},
            {QStringLiteral("TesterModificationNomSystemeServeurDonnees"),
             [] {
                 return TypeResultatTest{TypeIssueTest::itEchec,
                                         QStringLiteral("doublon non autorisé sur le nom système")};
             }},
            {QStringLiteral("TesterModificationEtatServeurSecondaire"),
             [] {
                 return TypeResultatTest{TypeIssueTest::itNonImplemente, QStringLiteral("à écrire")};
             }},
            {QStringLiteral("TesterSuppressionServeurDonnees"), [] { return TypeResultatTest{}; }},
        };
        TGUITestRunnerTramontis fenetre(QStringLiteral("TTestServicesBaseUtilisateurs"), std::move(tests));
        fenetre.resize(520, 340);
        fenetre.show();
        vignettes.push_back({QStringLiteral("tests"), QStringLiteral("avant"), Capture(fenetre)});
        // Lancer() has to come before SelectionnerEchecs(): the lambdas' results exist only once
        // the tests have run.
        fenetre.Lancer();
        vignettes.push_back({QStringLiteral("tests"), QStringLiteral("echec-et-non-implemente"), Capture(fenetre)});
        fenetre.SelectionnerEchecs();
        vignettes.push_back({QStringLiteral("tests"), QStringLiteral("echecs-selectionnes"), Capture(fenetre)});
    }
    return vignettes;
}

} // namespace galerie
