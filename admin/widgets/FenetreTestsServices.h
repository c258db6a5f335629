#pragma once
// The runner window of the built-in tests: the tree of tests (the suite, then each test in
// declaration order, checked to run), the list of failures with their images, the mark of a
// test not written yet (a purple square), and the selection of the failed tests.

#include "admin/model/TestsServicesBaseUtilisateurs.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

ORV_RESOURCESTRING(FenetreTestsServices_RS_Titre, u"Tests des services de la base utilisateurs")
ORV_RESOURCESTRING(FenetreTestsServices_RS_Bilan_DDDD, u"%d tests : %d réussis, %d échecs, %d non implémentés")

struct TypeTestFenetre
{
    QString Nom;
    std::function<TypeResultatTest()> Executer;
};

class TGUITestRunnerTramontis : public QDialog
{
public:
    // The images of the list, by index: 0 not run, 1 passed, 2 failed, 3 error, 4 running,
    // 5 the suite, 6 not implemented.
    enum : int { ImageNonLance, ImageReussi, ImageEchec, ImageErreur, ImageEnCours, ImageSuite, ImageNonImplemente };
    static QIcon Image(int AIndex);

    TGUITestRunnerTramontis(const QString& ASuite, std::vector<TypeTestFenetre> ATests, QWidget* AParent = nullptr);

    // Runs the checked tests in order.
    void Lancer();
    // Checks again the failed tests, not those that are not implemented, and nothing else.
    void SelectionnerEchecs();

    QTreeWidget* Arbre() const { return FArbre; }
    QTreeWidget* Echecs() const { return FEchecs; }

private:
    QString FSuite;
    std::vector<TypeTestFenetre> FTests;
    std::vector<TypeIssueTest> FIssues;
    std::vector<bool> FLances;
    QTreeWidget* FArbre = nullptr;
    QTreeWidget* FEchecs = nullptr;
    QTreeWidgetItem* FRacine = nullptr;
    QLabel* FBilan = nullptr;
};

ORV_RESOURCESTRING(FenetreTestsServices_RS_DroitsInsuffisants, u"Droits insuffisants")

// Runs the suite in the runner window, modal, on a muted copy of the base made by the running
// base's manager: the base itself is never changed and the connected clients hear nothing. Only
// the supervisor runs it: the tests create and delete servers, users and profiles. False, with
// "Droits insuffisants" shown, for anyone else, or with the reason when the copy cannot be made.
bool LancerTestsServicesBaseUtilisateurs(TBaseXiUTI* ABase, QWidget* AParent);

// The suite's tests on a base, each through its own set-up and tear-down.
std::vector<TypeTestFenetre> TestsFenetreServices(TTestServicesBaseUtilisateurs& ASuite);

} // namespace orv
