// Page "ecrans-developpement": the developer's tools, the table viewer on a small sample base
// (a table with a reference column and a joined column, the table's information page, invalid
// references found) and the runner of the built-in tests with a failure and a test not written.

#include "Galerie.h"

#include "admin/model/ApercuBaseXiExemple.h"
#include "admin/widgets/FenetreTestsServices.h"
#include "admin/widgets/FicheBaseXiOverview.h"

#include <QTabWidget>

using namespace orv;

namespace galerie {

std::vector<TypeVignette> RendrePageEcransDeveloppement()
{
    std::vector<TypeVignette> vignettes;
    const auto base = CreerBaseApercuExemple();
    {
        TFicheBaseXiOverview fiche(base.get());
        fiche.setAttribute(Qt::WA_DeleteOnClose, false);
        fiche.resize(900, 260);
        fiche.show();
        fiche.ChargerTable(base->Stagiaires);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("table"), Capture(fiche)});
        TApercuBaseXi& apercu = fiche.Apercu();
        apercu.Joindre(3, base->Ateliers, {QStringLiteral("Nom"), QStringLiteral("Ville")});
        fiche.Actualiser();
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("jointure"), Capture(fiche)});
        apercu.RechercherReferencesInvalides(int32_t(apercu.Colonnes().size()) - 2);
        fiche.Actualiser();
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("references-invalides"), Capture(fiche)});
        if (auto* pages = fiche.findChild<QTabWidget*>())
            pages->setCurrentIndex(1);
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("informations"), Capture(fiche)});
    }
    {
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
        fenetre.Lancer();
        vignettes.push_back({QStringLiteral("tests"), QStringLiteral("echec-et-non-implemente"), Capture(fenetre)});
        fenetre.SelectionnerEchecs();
        vignettes.push_back({QStringLiteral("tests"), QStringLiteral("echecs-selectionnes"), Capture(fenetre)});
    }
    return vignettes;
}

} // namespace galerie
