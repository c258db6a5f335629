/*
 * Runs a list of named tests from a window and shows how each one ended.
 * LancerTestsServicesBaseUtilisateurs checks the user's rights, copies the user base, builds a
 * suite on the copy and opens the window over closures that call that suite. Lancer runs the
 * ticked tests and SelectionnerEchecs turns their outcomes into the next set of ticks. The tests,
 * their outcomes, their run flags and the tree's children share one index, so none of them may be
 * reordered alone.
 */
#include "admin/widgets/FenetreTestsServices.h"

#include "foundation/GestionMessageSimple.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/text/Format.h"
#include "userbase/CopieBaseUtilisateursMuette.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/Type_GenreUtilisateur.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace orv {

namespace {
constexpr int TailleImageTests = 16;
} // namespace

QIcon TGUITestRunnerTramontis::Image(int AIndex)
{
    QPixmap image(TailleImageTests, TailleImageTests);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A disc outlined in a darker shade of its fill. At 16 pixels the ellipse is 11 wide; with the
    // pen it covers pixels 2 to 13, which leaves two clear on each side.
    auto rond = [&](const QColor& ACouleur) {
        p.setPen(ACouleur.darker(150));
        p.setBrush(ACouleur);
        p.drawEllipse(2, 2, TailleImageTests - 5, TailleImageTests - 5);
    };
    switch (AIndex) {
    case ImageReussi: rond(QColor(0, 160, 0)); break;
    case ImageEchec: rond(QColor(255, 200, 0)); break;
    case ImageErreur: rond(QColor(220, 0, 0)); break;
    case ImageEnCours: rond(QColor(0, 120, 255)); break;
    case ImageSuite:
        p.setPen(Qt::darkGray);
        p.setBrush(QColor(250, 230, 160));
        p.drawRect(1, 3, TailleImageTests - 3, TailleImageTests - 6);
        break;
    case ImageNonImplemente:
        // Fuchsia is the list's transparent colour: only the inset purple square shows.
        p.fillRect(4, 4, TailleImageTests - 8, TailleImageTests - 8, QColor(128, 0, 128));
        break;
    // Any index without a case of its own gets the grey disc; ImageNonLance relies on this.
    default: rond(QColor(200, 200, 200)); break;
    }
    return QIcon(image);
}

// The two vectors take their size from FTests, since ATests has been moved from by then; FTests
// must therefore be declared before them. Outcomes start as itReussi, which means nothing until
// the matching FLances entry is true.
TGUITestRunnerTramontis::TGUITestRunnerTramontis(const QString& ASuite, std::vector<TypeTestFenetre> ATests,
                                                 QWidget* AParent)
    : QDialog(AParent), FSuite(ASuite), FTests(std::move(ATests)), FIssues(FTests.size(), TypeIssueTest::itReussi),
      FLances(FTests.size(), false)
{
    setObjectName(QStringLiteral("GUITestRunnerTramontis"));
    setWindowTitle(FenetreTestsServices_RS_Titre());
    setModal(true);

    FArbre = new QTreeWidget(this);
    FArbre->setObjectName(QStringLiteral("TestTree"));
    FArbre->setHeaderHidden(true);
    FRacine = new QTreeWidgetItem(FArbre, {FSuite});
    FRacine->setIcon(0, Image(ImageSuite));
    // With auto-tristate, ticking the suite ticks or unticks all its tests, and the suite shows a
    // partial mark when they differ.
    FRacine->setFlags(FRacine->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // One child for each test, in the order of FTests: Lancer and SelectionnerEchecs find the item
    // again by index alone.
    for (const TypeTestFenetre& t : FTests) {
        auto* item = new QTreeWidgetItem(FRacine, {t.Nom});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setIcon(0, Image(ImageNonLance));
    }
    FArbre->expandAll();

    FEchecs = new QTreeWidget(this);
    FEchecs->setObjectName(QStringLiteral("FailureListView"));
    FEchecs->setHeaderLabels({QStringLiteral("Test"), QStringLiteral("Message")});
    FEchecs->setRootIsDecorated(false);
    FEchecs->header()->setStretchLastSection(true);

    auto* lancer = new QPushButton(QStringLiteral("Lancer"), this);
    lancer->setObjectName(QStringLiteral("RunAction"));
    connect(lancer, &QPushButton::clicked, this, [this] { Lancer(); });
    auto* echecs = new QPushButton(QStringLiteral("Sélectionner les échecs"), this);
    echecs->setObjectName(QStringLiteral("SelectFailedAction"));
    connect(echecs, &QPushButton::clicked, this, [this] { SelectionnerEchecs(); });
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    FBilan = new QLabel(this);

    auto* boutons = new QHBoxLayout;
    boutons->addWidget(lancer);
    boutons->addWidget(echecs);
    boutons->addStretch(1);
    boutons->addWidget(fermer);
    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(boutons);
    // Spare height is shared 3 to 2 between the tree and the list of failures.
    disposition->addWidget(FArbre, 3);
    disposition->addWidget(FEchecs, 2);
    disposition->addWidget(FBilan);
}

void TGUITestRunnerTramontis::Lancer()
{
    // Only the failure list starts afresh. A test left unticked keeps the icon, outcome and run
    // flag of its last run.
    FEchecs->clear();
    int reussis = 0, echecs = 0, nonImplementes = 0, lances = 0;
    for (size_t i = 0; i < FTests.size(); ++i) {
        QTreeWidgetItem* item = FRacine->child(int(i));
        if (item->checkState(0) != Qt::Checked)
            continue;
        ++lances;
        // Runs on the window's own thread, so the window does not respond until the test returns,
        // unless the test itself handles events.
        const TypeResultatTest r = FTests[i].Executer();
        FIssues[i] = r.Issue;
        FLances[i] = true;
        int image = ImageReussi;
        switch (r.Issue) {
        case TypeIssueTest::itReussi: ++reussis; break;
        case TypeIssueTest::itEchec:
            image = ImageEchec;
            ++echecs;
            break;
        case TypeIssueTest::itErreur:
            image = ImageErreur;
            // Errors are counted with failures and differ only by icon. If 10 tests run and 7
            // pass, 1 fails, 1 ends in error and 1 is not implemented, the summary receives 10, 7,
            // 2, 1.
            ++echecs;
            break;
        case TypeIssueTest::itNonImplemente:
            image = ImageNonImplemente;
            ++nonImplementes;
            break;
        }
        item->setIcon(0, Image(image));
        // Only successes stop here: a test not implemented is listed below with its message,
        // though it is not counted as a failure.
        if (r.Issue == TypeIssueTest::itReussi)
            continue;
        // The failure names the suites that hold the test, and the tree opens down to it.
        auto* echec = new QTreeWidgetItem(FEchecs, {FSuite + u'.' + FTests[i].Nom, r.Message});
        echec->setIcon(0, Image(image));
        for (QTreeWidgetItem* n = item; n; n = n->parent())
            n->setExpanded(true);
    }
    FEchecs->resizeColumnToContents(0);
    // Long names would push the message out of sight.
    const int largeurMax = FEchecs->viewport()->width() * 2 / 3;
    // A viewport 600 wide caps the first column at 400. A width of 0 gives no usable limit, so the
    // column is then left alone.
    if (largeurMax > 0 && FEchecs->columnWidth(0) > largeurMax)
        FEchecs->setColumnWidth(0, largeurMax);
    FBilan->setText(Format(FenetreTestsServices_RS_Bilan_DDDD(), {lances, reussis, echecs, nonImplementes}));
}

void TGUITestRunnerTramontis::SelectionnerEchecs()
{
    for (size_t i = 0; i < FTests.size(); ++i) {
        // The run flag keeps out tests that never ran. Since outcomes outlast a partial run, a
        // failure from an earlier run is ticked again too. With no failure at all everything is
        // unticked, and the next Lancer runs nothing.
        const bool echoue =
            FLances[i] && FIssues[i] != TypeIssueTest::itReussi && FIssues[i] != TypeIssueTest::itNonImplemente;
        FRacine->child(int(i))->setCheckState(0, echoue ? Qt::Checked : Qt::Unchecked);
    }
}

bool LancerTestsServicesBaseUtilisateurs(TBaseXiUTI* ABase, QWidget* AParent)
{
    const Ref<IGestionUtilisateurConnecte> connecte = GetGestionUtilisateurConnecte();
    // The null checks must come before the user's kind is read. A missing base, a missing
    // connection service and a user of another kind all get the same refusal.
    if (!ABase || !connecte || connecte->GetGenreUtilisateur() != uint8_t(TypeGenreUtilisateur::GU_SuperUtilisateur)) {
        TypeBoutonsMessage boutons;
        boutons.Inclure(TypeBoutonMessage::BMS_OK);
        AfficherMessageSimple(true, FenetreTestsServices_RS_DroitsInsuffisants(), FenetreTestsServices_RS_Titre(),
                              false, false, AParent, boutons, 0);
        return false;
    }
    // The tests create and delete servers, users and profiles: on the running base the connected
    // clients would hear of each, and a test stopped half-way would leave its records there.
    std::unique_ptr<TCopieBaseUtilisateursMuette> copie;
    // A missing manager is thrown so that it shares the message and the False of a copy that
    // fails. The copy is declared outside the block because it has to last until the window
    // closes.
    try {
        const Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
        if (!gestion)
            throw Exception(QStringLiteral("Aucune base des utilisateurs"));
        copie = std::make_unique<TCopieBaseUtilisateursMuette>(*gestion, *ABase);
    } catch (const Exception& e) {
        TypeBoutonsMessage boutons;
        boutons.Inclure(TypeBoutonMessage::BMS_OK);
        AfficherMessageSimple(true, e.Message(), FenetreTestsServices_RS_Titre(), false, false, AParent, boutons, 0);
        return false;
    }
    // Declaration order matters: window, suite and copy are destroyed in that order, so the
    // closures never outlive the suite, nor the suite its base.
    TTestServicesBaseUtilisateurs suite(copie->Base());
    TGUITestRunnerTramontis fenetre(QStringLiteral("TTestServicesBaseUtilisateurs"), TestsFenetreServices(suite),
                                    AParent);
    fenetre.exec();
    // True says that the window was opened and closed, not that the tests passed.
    return true;
}

std::vector<TypeTestFenetre> TestsFenetreServices(TTestServicesBaseUtilisateurs& ASuite)
{
    std::vector<TypeTestFenetre> tests;
    // Each closure keeps references to the suite and to its entry in the table, so both must
    // outlive the list returned here.
    for (const auto& t : TTestServicesBaseUtilisateurs::Tests())
        tests.push_back({QString::fromLatin1(t.Nom), [&ASuite, &t] { return ASuite.Executer(t); }});
    return tests;
}

} // namespace orv
