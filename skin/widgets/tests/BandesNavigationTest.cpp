// The navigation strips: the display-collection strip (binding, text mode, clicks, menus,
// disabling, the hover timer) and the tabs-and-displays strip (widths, display buttons, their
// placement), then their look.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXGroupeDeTravail.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/Saisies.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

using namespace orv;

namespace {

class BandesNavigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// A node of the generic tree, coloured like a tab.
class TNoeudBande : public TObjetAffichage
{
public:
    TNoeudBande(TCollectionAffichage* ACollection, const QString& AID, const QString& ALibelle,
                const QString& ALibelleCourt = QString())
        : TObjetAffichage(ACollection, AID)
    {
        Libelle = ALibelle;
        LibelleCourt = ALibelleCourt;
        SetEnfants(new TCollectionAffichage(this));
    }
    TColor GetCouleurSombre() const override { return TColor(0x804020); }
};

void CliquerBande(QWidget& AWidget, QPoint APoint = QPoint(4, 4))
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&AWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&AWidget, &release);
}

void EntrerBande(QWidget& AWidget)
{
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), AWidget.mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(&AWidget, &e);
}

// Six states of 18 x 18 with alpha, as a display's strip of icons.
QImage IconesAffichageBande(const char* ANom)
{
    return AvecTransparence(DessinerImageRessource(QString::fromLatin1(ANom)), clFuchsia);
}

// A work group "G" in Olive with tabs "Serveurs" (three displays), "Utilisateurs" (one) and
// "Securite" (none).
struct TGroupeEssai
{
    TGroupesDeTravail Groupes{nullptr};
    TKXGroupeDeTravail* G;
    TKXOnglet* Serveurs;
    TKXOnglet* Utilisateurs;
    TKXOnglet* Securite;
    std::vector<TAffichage*> Affichages;

    TGroupeEssai()
    {
        G = new TKXGroupeDeTravail(QStringLiteral("G"));
        Groupes.Ajouter(G);
        G->SetJeuxCouleurs(JeuCouleursOlive());
        Serveurs = Onglet("Serveurs", "Serveurs");
        Utilisateurs = Onglet("Utilisateurs", "Utilisateurs");
        Securite = Onglet("Securite", "Sécurité");
        const char* icones[] = {"OutilsPourBandeauTitre", "ContactPourBandeauTitre", "PhotoPourBandeauTitre"};
        for (int i = 0; i < 3; ++i)
            Affichages.push_back(Affichage(Serveurs, QStringLiteral("A%1").arg(i), icones[i]));
        Affichages.push_back(Affichage(Utilisateurs, QStringLiteral("U"), "ContactPourBandeauTitre"));
    }
    TKXOnglet* Onglet(const char* AID, const char* ALibelle)
    {
        auto* o = new TKXOnglet(G->GetOnglets(), QString::fromLatin1(AID));
        o->Libelle = QString::fromUtf8(ALibelle);
        return o;
    }
    TAffichage* Affichage(TKXOnglet* AOnglet, const QString& AID, const char* AIcone)
    {
        auto* a = new TAffichage(AOnglet->GetAffichages(), AID, false);
        a->SetImage(IconesAffichageBande(AIcone));
        a->Description = AID;
        return a;
    }
};

void AttendreFinPlacement()
{
    QElapsedTimer chrono;
    chrono.start();
    while (TKXControleCollectionAffichage::Placement() && chrono.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST_F(BandesNavigation, LiaisonChoisitLeDernierVisibleSansDemander)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    new TNoeudBande(&collection, "b", "Bêta");
    auto* c = new TNoeudBande(&collection, "c", "Gamma");
    auto* d = new TNoeudBande(&collection, "d", "Delta");
    d->Visible = false;
    collection.SetObjetAffichageCourant(a);
    a->Visible = false;

    TKXControleCollectionAffichage bande;
    bande.resize(600, 23);
    int demandes = 0;
    QStringList activees;
    bande.OnQueryPageActivate = [&](QObject*, TObjetAffichage*, bool&) { ++demandes; };
    bande.OnPageActivate = [&](QObject*, TObjetAffichage* n) { activees << n->ID; };
    bande.SetCollectionAffichage(&collection);
    EXPECT_EQ(collection.ObjetAffichageCourant(), c);
    EXPECT_EQ(demandes, 0);
    EXPECT_EQ(activees, QStringList{"c"});
    // Two visible nodes, kept last node first, laid out left to right.
    ASSERT_EQ(bande.Onglets().size(), 2u);
    EXPECT_EQ(bande.Onglets()[0]->Objet(), c);
    EXPECT_LT(bande.Onglets()[1]->x(), bande.Onglets()[0]->x());
    EXPECT_EQ(bande.height(), 23);
}

TEST_F(BandesNavigation, LibellesCourtsQuandLesPleinsNeTiennentPas)
{
    TCollectionAffichage collection(nullptr);
    new TNoeudBande(&collection, "a", "Serveurs de données publiés", "Serveurs");
    new TNoeudBande(&collection, "b", "Utilisateurs et profils", "");
    new TNoeudBande(&collection, "c", "X");
    TKXControleCollectionAffichage bande;
    bande.resize(800, 23);
    bande.SetCollectionAffichage(&collection);
    // Shown, so that each resize reaches the strip at once.
    bande.show();
    EXPECT_EQ(bande.ModeTexte(), 0);
    bande.resize(250, 23);
    EXPECT_EQ(bande.ModeTexte(), 1);
    // Short captions, or the full one when there is none; a one-letter caption is still 40.
    EXPECT_EQ(bande.Onglets()[2]->Texte(), QStringLiteral("Serveurs"));
    EXPECT_EQ(bande.Onglets()[1]->Texte(), QStringLiteral("Utilisateurs et profils"));
    EXPECT_EQ(bande.Onglets()[0]->width(), LargeurMinimaleOnglet);
    bande.resize(800, 23);
    EXPECT_EQ(bande.ModeTexte(), 0);
    EXPECT_EQ(bande.Onglets()[2]->Texte(), QStringLiteral("Serveurs de données publiés"));
}

TEST_F(BandesNavigation, ClicsCourantEtRefuse)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    auto* b = new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    ASSERT_EQ(collection.ObjetAffichageCourant(), b);

    int demandes = 0;
    bool accepter = false;
    bande.OnQueryPageActivate = [&](QObject*, TObjetAffichage*, bool& AActiver) {
        ++demandes;
        AActiver = accepter;
    };
    // The current tab: nothing, not even the question.
    CliquerBande(*bande.GetGraphicsObjetAffichage(b));
    EXPECT_EQ(demandes, 0);
    // Refused: every current node stays.
    CliquerBande(*bande.GetGraphicsObjetAffichage(a));
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(collection.ObjetAffichageCourant(), b);
    accepter = true;
    CliquerBande(*bande.GetGraphicsObjetAffichage(a));
    EXPECT_EQ(collection.ObjetAffichageCourant(), a);
}

// A click on a tab while an in-place input is open ends it as any click elsewhere does, keeping
// what was typed, and changes the tab in the same click once the input's loop has returned.
TEST_F(BandesNavigation, ClicPendantUneSaisieLaValideEtChangeDOnglet)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    auto* b = new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    ASSERT_EQ(collection.ObjetAffichageCourant(), b);
    QWidget controle;
    controle.resize(200, 100);
    controle.show();
    QTimer::singleShot(0, &controle, [&] {
        const auto editeurs = controle.findChildren<QLineEdit*>();
        ASSERT_FALSE(editeurs.isEmpty());
        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(editeurs.last(), &x);
        CliquerBande(*bande.GetGraphicsObjetAffichage(a));
    });
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    QString texte = QStringLiteral("abc");
    EXPECT_TRUE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(texte, QStringLiteral("xabc"));
    EXPECT_EQ(GetEtatSaisie(), 25);
    QElapsedTimer chrono;
    chrono.start();
    while (!a->EstCourant() && chrono.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(a->EstCourant());
}

// A node's handler that binds the strip again frees the clicked tab: the click stops there.
TEST_F(BandesNavigation, ClicQuiReconstruitLaBande)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    int activations = 0;
    bande.OnPageActivate = [&](QObject*, TObjetAffichage*) { ++activations; };
    a->OnActivation = [&](TObjetAffichage*, bool, bool) { bande.SetCollectionAffichage(&collection); };
    CliquerBande(*bande.GetGraphicsObjetAffichage(a));
    EXPECT_TRUE(a->EstCourant());
    // Once by the new binding, not again by the freed tab.
    EXPECT_EQ(activations, 1);
}

TEST_F(BandesNavigation, MenuDesEnfants)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    auto* x = new TNoeudBande(a->Enfants(), "Profils", "");
    (new TNoeudBande(a->Enfants(), "cache", "Caché"))->Visible = false;
    auto* y = new TNoeudBande(a->Enfants(), "y", "Avec sous-menu");
    auto* z = new TNoeudBande(y->Enfants(), "z", "Feuille");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.CocheSurMenuObjetCourant = true;
    a->Enfants()->SetObjetAffichageCourant(x);
    bande.SetCollectionAffichage(&collection);

    std::unique_ptr<TKXPopupMenu> menu(bande.Onglets()[0]->CreerMenu());
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Profils Oubli de la description !"));
    EXPECT_TRUE(actions[0]->isChecked());
    ASSERT_TRUE(actions[1]->menu());
    EXPECT_EQ(actions[1]->menu()->actions().value(0)->text(), QStringLiteral("Feuille"));

    // An item activates its node with its parents, when the strip allows it.
    actions[1]->menu()->actions().value(0)->trigger();
    EXPECT_TRUE(z->EstCourant());
    EXPECT_TRUE(y->EstCourant());

    // A node without visible children has no menu.
    TNoeudBande seul(&collection, "seul", "Seul");
    bande.Actualiser(false);
    EXPECT_EQ(bande.GetGraphicsObjetAffichage(&seul)->CreerMenu(), nullptr);
    collection.Supprimer(&seul);
}

TEST_F(BandesNavigation, InactiveGriseEtOteLeCourant)
{
    TCollectionAffichage collection(nullptr);
    new TNoeudBande(&collection, "a", "Alpha");
    new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    ASSERT_NE(collection.ObjetAffichageCourant(), nullptr);
    bande.setEnabled(false);
    EXPECT_EQ(collection.ObjetAffichageCourant(), nullptr);
    for (TGraphicTab* t : bande.Onglets()) {
        EXPECT_FALSE(t->isEnabled());
    }
}

// A window disabled for a while (an import's wait window) disables the strip with it: its current
// tab stays, drawn as such once the window is enabled again.
TEST_F(BandesNavigation, UneFenetreDesactiveeLaisseLeCourant)
{
    TCollectionAffichage collection(nullptr);
    new TNoeudBande(&collection, "a", "Alpha");
    auto* b = new TNoeudBande(&collection, "b", "Bêta");
    QWidget fenetre;
    auto* bande = new TKXControleCollectionAffichage(&fenetre);
    bande->resize(400, 23);
    bande->SetCollectionAffichage(&collection);
    collection.SetObjetAffichageCourant(b);
    fenetre.setEnabled(false);
    EXPECT_FALSE(bande->isEnabled());
    EXPECT_EQ(collection.ObjetAffichageCourant(), b);
    fenetre.setEnabled(true);
    EXPECT_EQ(collection.ObjetAffichageCourant(), b);
    EXPECT_EQ(bande->GetGraphicsObjetAffichage(collection.ObjetAffichageCourant()),
              bande->GetGraphicsObjetAffichage(b));
    for (TGraphicTab* t : bande->Onglets()) {
        EXPECT_TRUE(t->isEnabled());
    }
}

// The shared timer holds its tab weakly: a tab freed by a refresh while watched is not read.
TEST_F(BandesNavigation, MinuterieSurvolSurOngletLibere)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    bande.show();
    EntrerBande(*bande.GetGraphicsObjetAffichage(a));
    EXPECT_TRUE(bande.GetGraphicsObjetAffichage(a)->Survole());
    ASSERT_EQ(TUTabTimer::Instance().Onglet(), bande.GetGraphicsObjetAffichage(a));
    a->Visible = false;
    bande.Actualiser(false);
    EXPECT_EQ(TUTabTimer::Instance().Onglet(), nullptr);
    TUTabTimer::Instance().Tic();
    EXPECT_FALSE(TUTabTimer::Instance().Actif());
}

// Hovering a tab opens its menu on the tick after 1500 ms counted; the cursor leaving both the
// tab and its menu closes it.
TEST_F(BandesNavigation, SurvolOuvreLeMenuApresLeDelai)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeudBande(&collection, "a", "Alpha");
    new TNoeudBande(a->Enfants(), "x", "Premier");
    new TNoeudBande(&collection, "b", "Bêta");
    TKXControleCollectionAffichage bande;
    bande.resize(400, 23);
    bande.SetCollectionAffichage(&collection);
    bande.show();
    bande.activateWindow();
    QCoreApplication::processEvents();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        GTEST_SKIP() << "la plateforme ne rend pas l'application active";
    }
    TGraphicTab* onglet = bande.GetGraphicsObjetAffichage(a);
    QCursor::setPos(onglet->mapToGlobal(QPoint(15, 10)));
    if (QCursor::pos() != onglet->mapToGlobal(QPoint(15, 10))) {
        GTEST_SKIP() << "la plateforme ne place pas le curseur";
    }
    EntrerBande(*onglet);
    for (int i = 0; i < 15; ++i)
        TUTabTimer::Instance().Tic();
    EXPECT_EQ(TUTabTimer::Instance().Ecoule(), 1500);
    EXPECT_FALSE(onglet->MenuOuvert());
    TUTabTimer::Instance().Tic();
    ASSERT_TRUE(onglet->MenuOuvert());
    EXPECT_EQ(onglet->MenuOuvert()->actions().value(0)->text(), QStringLiteral("Premier"));
    // Over the menu zone it stays; on another tab it closes.
    TUTabTimer::Instance().Tic();
    EXPECT_TRUE(onglet->MenuOuvert());
    QCursor::setPos(bande.Onglets()[0]->mapToGlobal(QPoint(20, 10)));
    TUTabTimer::Instance().Tic();
    QCoreApplication::processEvents();
    EXPECT_FALSE(onglet->MenuOuvert());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    TUTabTimer::Instance().Arreter();
}

TEST_F(BandesNavigation, OngletsEtAffichagesLargeursEtBoutons)
{
    TGroupeEssai g;
    TKXControleOngletsEtAffichages bande;
    EXPECT_EQ(bande.height(), 54);
    bande.resize(600, 54);
    QList<TObjetAffichage*> montrees;
    bande.OnAffichageActivate = [&](QObject*, TObjetAffichage* n) { montrees << n; };
    g.Serveurs->GetAffichages()->SetAffichageCourant(g.Affichages[1]);
    g.G->GetOnglets()->SetOngletCourant(g.Serveurs);
    bande.SetOnglets(g.G->GetOnglets());
    EXPECT_EQ(bande.Color(), JeuCouleursOlive().CouleurMoyen1);
    EXPECT_EQ(montrees, QList<TObjetAffichage*>{g.Affichages[1]});

    auto* serveurs = static_cast<TGraphicOnglet*>(bande.GetGraphicsObjetAffichage(g.Serveurs));
    // Three displays: the current tab is 94 wider than its caption alone.
    EXPECT_EQ(serveurs->width() - serveurs->LargeurLegende(), 94);
    ASSERT_EQ(bande.BoutonsAffichages().size(), 3u);
    EXPECT_EQ(bande.GetBoutonEnfonce(), bande.BoutonsAffichages()[1]);
    EXPECT_EQ(bande.BoutonsAffichages()[0]->x(), serveurs->x() + serveurs->LargeurLegende() + 10);
    EXPECT_EQ(bande.BoutonsAffichages()[1]->x(), bande.BoutonsAffichages()[0]->x() + 18 + 10);
    EXPECT_FALSE(bande.ReconstructionBoutons());
    EXPECT_FALSE(TKXControleCollectionAffichage::Placement());
    // A tab with no display has the caption alone.
    EXPECT_EQ(bande.GetGraphicsObjetAffichage(g.Securite)->width(),
              std::max(bande.GetGraphicsObjetAffichage(g.Securite)->TGraphicTab::GetLargeur(0), 5 + 12 - 2));

    // A refused display click leaves the former button down and shows nothing.
    montrees.clear();
    bande.OnQueryPageActivate = [](QObject*, TObjetAffichage*, bool& AActiver) { AActiver = false; };
    CliquerBande(*bande.BoutonsAffichages()[2]);
    EXPECT_TRUE(montrees.isEmpty());
    EXPECT_TRUE(g.Affichages[1]->EstCourant());
    EXPECT_EQ(bande.GetBoutonEnfonce(), bande.BoutonsAffichages()[1]);
    EXPECT_FALSE(bande.BoutonsAffichages()[2]->GetEnfonce());

    bande.OnQueryPageActivate = nullptr;
    CliquerBande(*bande.BoutonsAffichages()[2]);
    EXPECT_EQ(montrees, QList<TObjetAffichage*>{g.Affichages[2]});
    EXPECT_TRUE(g.Affichages[2]->EstCourant());
}

// A tab's caption keeps its width whatever the tab's state: the current tab's caption is bold,
// and the strip moved when the current tab changed.
TEST_F(BandesNavigation, UnOngletGardeLaLargeurDeSaLegendeQuandIlDevientCourant)
{
    TGroupeEssai g;
    TKXControleOngletsEtAffichages bande;
    bande.resize(600, 54);
    g.G->GetOnglets()->SetOngletCourant(g.Serveurs);
    bande.SetOnglets(g.G->GetOnglets());
    AttendreFinPlacement();
    const auto legende = [&](TKXOnglet* AOnglet) {
        return static_cast<TGraphicOnglet*>(bande.GetGraphicsObjetAffichage(AOnglet))->LargeurLegende();
    };
    const int serveurs = legende(g.Serveurs);
    const int securite = legende(g.Securite);
    const int xSecurite = bande.GetGraphicsObjetAffichage(g.Securite)->x();
    CliquerBande(*bande.GetGraphicsObjetAffichage(g.Securite));
    AttendreFinPlacement();
    ASSERT_TRUE(g.Securite->EstCourant());
    EXPECT_EQ(legende(g.Serveurs), serveurs);
    EXPECT_EQ(legende(g.Securite), securite);
    // Nothing before it changed width but the former current tab, which lost its display buttons.
    const auto* s = static_cast<TGraphicOnglet*>(bande.GetGraphicsObjetAffichage(g.Serveurs));
    EXPECT_EQ(s->width(), std::max(s->TGraphicTab::GetLargeur(0), 5 + 12 - 2));
    EXPECT_LE(bande.GetGraphicsObjetAffichage(g.Securite)->x(), xSecurite);
}

// While the buttons of a tab appear one after the other, a click on another tab is refused;
// once they are all placed it is taken.
TEST_F(BandesNavigation, ClicPendantLePlacementRefuse)
{
    TGroupeEssai g;
    TKXControleOngletsEtAffichages bande;
    bande.resize(600, 54);
    g.G->GetOnglets()->SetOngletCourant(g.Utilisateurs);
    bande.SetOnglets(g.G->GetOnglets());
    bande.show();

    CliquerBande(*bande.GetGraphicsObjetAffichage(g.Serveurs));
    EXPECT_TRUE(g.Serveurs->EstCourant());
    EXPECT_TRUE(TKXControleCollectionAffichage::Placement());
    EXPECT_TRUE(bande.ReconstructionBoutons());
    CliquerBande(*bande.GetGraphicsObjetAffichage(g.Securite));
    EXPECT_TRUE(g.Serveurs->EstCourant());

    AttendreFinPlacement();
    EXPECT_FALSE(TKXControleCollectionAffichage::Placement());
    for (TKXFlatBoutonImageOptim* b : bande.BoutonsAffichages()) {
        EXPECT_TRUE(b->isVisible());
    }
    CliquerBande(*bande.GetGraphicsObjetAffichage(g.Securite));
    EXPECT_TRUE(g.Securite->EstCourant());
    EXPECT_TRUE(bande.BoutonsAffichages().empty());
}

// A strip freed in the middle of a placement leaves the other strips free to activate.
TEST_F(BandesNavigation, BandeLibereePendantLePlacement)
{
    TGroupeEssai g;
    {
        TKXControleOngletsEtAffichages bande;
        bande.resize(600, 54);
        g.G->GetOnglets()->SetOngletCourant(g.Utilisateurs);
        bande.SetOnglets(g.G->GetOnglets());
        CliquerBande(*bande.GetGraphicsObjetAffichage(g.Serveurs));
        ASSERT_TRUE(TKXControleCollectionAffichage::Placement());
    }
    EXPECT_FALSE(TKXControleCollectionAffichage::Placement());
    QCoreApplication::processEvents();
}

TEST_F(BandesNavigation, RenduBandeCollection)
{
    TCollectionAffichage collection(nullptr);
    new TNoeudBande(&collection, "a", "Courant");
    auto* b = new TNoeudBande(&collection, "b", "Survolé");
    auto* c = new TNoeudBande(&collection, "c", "Inactif");
    new TNoeudBande(&collection, "d", "Normal");
    c->Actif = false;
    TKXControleCollectionAffichage bande;
    bande.resize(330, 23);
    collection.SetObjetAffichageCourant(collection.GetItemFromIndex(0));
    bande.SetCollectionAffichage(&collection);
    EntrerBande(*bande.GetGraphicsObjetAffichage(b));
    TUTabTimer::Instance().Arreter();
    const QImage image = Capturer(bande);

    // Probes: the current tab in its node's dark colour, the hovered one in its hover colour
    // (the node's dark one), the others and the disabled one in silver, the ground clBtnFace.
    const TGraphicTab* courant = bande.GetGraphicsObjetAffichage(collection.GetItemFromIndex(0));
    const TGraphicTab* inactif = bande.GetGraphicsObjetAffichage(c);
    const TGraphicTab* normal = bande.GetGraphicsObjetAffichage(collection.GetItemFromIndex(3));
    EXPECT_EQ(Pixel(image, courant->x() + 2, 5), VersQColor(TColor(0x804020)));
    EXPECT_EQ(Pixel(image, bande.GetGraphicsObjetAffichage(b)->x() + 20, 5), VersQColor(TColor(0x804020)));
    EXPECT_EQ(Pixel(image, inactif->x() + 25, 5), VersQColor(clSilver));
    EXPECT_EQ(Pixel(image, normal->x() + normal->width() - 2, 5), VersQColor(clBtnFace));
    EXPECT_EQ(Pixel(image, 2, 2), VersQColor(clBtnFace));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("bande-collection")));
}

TEST_F(BandesNavigation, RenduBandeOngletsEtAffichages)
{
    TGroupeEssai g;
    TKXControleOngletsEtAffichages bande;
    bande.resize(420, 54);
    g.Serveurs->GetAffichages()->SetAffichageCourant(g.Affichages[0]);
    g.G->GetOnglets()->SetOngletCourant(g.Serveurs);
    g.Utilisateurs->Actif = false;
    bande.SetOnglets(g.G->GetOnglets());
    EntrerBande(*bande.BoutonsAffichages()[2]);
    const QImage image = Capturer(bande);
    const TJeuxCouleurs olive = JeuCouleursOlive();

    TKXFlatBoutonImageOptim* presse = bande.BoutonsAffichages()[0];
    TKXFlatBoutonImageOptim* survole = bande.BoutonsAffichages()[2];
    ASSERT_EQ(bande.BoutonSurvole(), survole);
    const int ch = bande.height();
    // The band: a dark line over a light band; the pointers under the pressed and hovered
    // buttons; the light box rising to the pressed button.
    EXPECT_EQ(Pixel(image, 200, ch - 13), VersQColor(olive.CouleurSombre));
    EXPECT_EQ(Pixel(image, 200, ch - 4), VersQColor(olive.CouleurLight));
    EXPECT_EQ(Pixel(image, presse->x() + presse->width() / 2, ch - 4), VersQColor(olive.CouleurFoncee));
    EXPECT_EQ(Pixel(image, survole->x() + survole->width() / 2, ch - 4), VersQColor(olive.CouleurFoncee));
    EXPECT_EQ(Pixel(image, presse->x() - 2, ch - 13), VersQColor(olive.CouleurLight));
    EXPECT_EQ(Pixel(image, presse->x() - 2, presse->y() + 3), VersQColor(olive.CouleurLight));
    // The current tab in the dark colour; the other tabs in the strip's colour, with the marks
    // of their displays (light for the inactive one) and a separator.
    const TGraphicTab* serveurs = bande.GetGraphicsObjetAffichage(g.Serveurs);
    EXPECT_EQ(Pixel(image, serveurs->x() + 3, serveurs->y() + 3), VersQColor(olive.CouleurSombre));
    const TGraphicTab* utilisateurs = bande.GetGraphicsObjetAffichage(g.Utilisateurs);
    EXPECT_EQ(Pixel(image, utilisateurs->x() + 8 + 2, utilisateurs->y() + 21 - 7 + 2), VersQColor(olive.CouleurLegere));
    const TGraphicTab* securite = bande.GetGraphicsObjetAffichage(g.Securite);
    EXPECT_EQ(Pixel(image, securite->x(), securite->y() + 10), VersQColor(olive.CouleurFoncee));
    EXPECT_EQ(Pixel(image, securite->x() + 4, securite->y() + 2), VersQColor(olive.CouleurMoyen1));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("bande-onglets-affichages")));
}
