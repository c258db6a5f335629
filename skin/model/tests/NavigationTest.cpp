// The display tree, the navigation model of work groups, tabs and displays, and the strips'
// layout rules, without a display.

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXGroupeDeTravail.h"
#include "skin/model/ReglesNavigation.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orv;

namespace {

// A plain node of the generic tree, with children on demand.
class TNoeud : public TObjetAffichage
{
public:
    TNoeud(TCollectionAffichage* ACollection, const QString& AID, bool AAvecEnfants = false)
        : TObjetAffichage(ACollection, AID)
    {
        if (AAvecEnfants)
            SetEnfants(new TCollectionAffichage(this));
    }
    TColor GetCouleurSombre() const override { return TColor(0x123456); }
};

// What the handlers of a tree saw, in order.
struct TJournal
{
    QStringList Lignes;
    void Brancher(TObjetAffichage* ANoeud)
    {
        ANoeud->OnActivation = [this](TObjetAffichage* n, bool, bool ACible) {
            Lignes << QStringLiteral("act ") + n->ID + (ACible ? QStringLiteral("*") : QString());
        };
        ANoeud->OnDesactivation = [this](TObjetAffichage* n, bool) { Lignes << QStringLiteral("des ") + n->ID; };
    }
};

} // namespace

TEST(ArbreAffichage, IdentifiantsPositionsEtAdresses)
{
    TCollectionAffichage collection(nullptr);
    auto* liste = new TNoeud(&collection, QStringLiteral("LISTE"));
    EXPECT_EQ(liste->Collection(), &collection);

    // The same identifier in another case is refused, and the caller keeps the node.
    TNoeud refuse(nullptr, QStringLiteral("Liste"));
    EXPECT_EQ(collection.Ajouter(&refuse), -1);
    EXPECT_EQ(refuse.Collection(), nullptr);
    EXPECT_EQ(collection.GetItemFromID(QStringLiteral("liste")), liste);

    auto* autre = new TNoeud(nullptr, QStringLiteral("Autre"));
    EXPECT_EQ(collection.Inserer(autre, 0), 0);
    TNoeud loin(nullptr, QStringLiteral("Loin"));
    EXPECT_THROW(collection.Inserer(&loin, 5), EListError);
    EXPECT_EQ(loin.Collection(), nullptr);
    EXPECT_EQ(collection.GetItemFromIndex(-1), nullptr);
    EXPECT_EQ(collection.GetItemFromIndex(collection.Nombre()), nullptr);
    EXPECT_EQ(liste->IndexDansCollection(), 1);
    autre->Visible = false;
    EXPECT_EQ(liste->IndexParmiVisibles(), 0);
    EXPECT_EQ(collection.NombreVisibles(), 1);

    EXPECT_EQ(TCollectionAffichage::SplitAdresse(QStringLiteral("a..b.")), (QStringList{"a", "b"}));
    EXPECT_TRUE(TCollectionAffichage::SplitAdresse(QString()).isEmpty());
    EXPECT_EQ(TCollectionAffichage::FabriqueAdresse(QString(), QStringLiteral("x")), QStringLiteral(".x"));
    EXPECT_FALSE(TCollectionAffichage::IDValide(QStringLiteral("a.b")));
}

// A node taken out or freed while current leaves no pointer behind in its collection.
TEST(ArbreAffichage, SupprimerEtDetruireNeLaissentPasDeCourant)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeud(&collection, QStringLiteral("a"));
    auto* b = new TNoeud(&collection, QStringLiteral("b"));
    collection.SetObjetAffichageCourant(a);
    EXPECT_EQ(collection.Supprimer(a), 1);
    EXPECT_EQ(a->Collection(), nullptr);
    EXPECT_EQ(collection.ObjetAffichageCourant(), nullptr);
    TObject::Free(a);

    collection.SetObjetAffichageCourant(b);
    TObject::Free(b);
    EXPECT_EQ(collection.Nombre(), 0);
    EXPECT_EQ(collection.ObjetAffichageCourant(), nullptr);
}

TEST(ArbreAffichage, ParentsRacineEtBranche)
{
    TCollectionAffichage racines(nullptr);
    auto* r = new TNoeud(&racines, QStringLiteral("r"), true);
    auto* t = new TNoeud(r->Enfants(), QStringLiteral("t"), true);
    auto* d = new TNoeud(t->Enfants(), QStringLiteral("d"));
    EXPECT_EQ(d->GetParent(), t);
    EXPECT_EQ(d->GetRacine(), r);
    EXPECT_EQ(d->GetBrancheRacine(), t);
    EXPECT_EQ(t->GetBrancheRacine(), t);
    EXPECT_EQ(r->GetBrancheRacine(), nullptr);
    EXPECT_TRUE(d->EstAccessible());
    r->Actif = false;
    EXPECT_FALSE(d->EstAccessible());
}

TEST(ArbreAffichage, ActivationDemandeTousPuisNotifie)
{
    TCollectionAffichage racines(nullptr);
    auto* r = new TNoeud(&racines, QStringLiteral("r"), true);
    auto* t1 = new TNoeud(r->Enfants(), QStringLiteral("t1"), true);
    auto* t2 = new TNoeud(r->Enfants(), QStringLiteral("t2"), true);
    auto* d1 = new TNoeud(t1->Enfants(), QStringLiteral("d1"));
    auto* d2 = new TNoeud(t2->Enfants(), QStringLiteral("d2"));
    TJournal journal;
    for (TObjetAffichage* n :
         {static_cast<TObjetAffichage*>(r), static_cast<TObjetAffichage*>(t1), static_cast<TObjetAffichage*>(t2),
          static_cast<TObjetAffichage*>(d1), static_cast<TObjetAffichage*>(d2)})
        journal.Brancher(n);

    // With its parents, the path's nodes become current root first; the target is marked.
    EXPECT_TRUE(d1->Activer(true, true));
    EXPECT_EQ(journal.Lignes, (QStringList{"act r", "act t1", "act d1*"}));
    EXPECT_TRUE(d1->EstCourant() && t1->EstCourant() && r->EstCourant());

    // Activating an already current node tells of its own deactivation first.
    journal.Lignes.clear();
    EXPECT_TRUE(t1->Activer(false, false));
    EXPECT_EQ(journal.Lignes, (QStringList{"des t1", "des d1", "act t1*", "des d1", "act d1"}));

    // A refusal by an ancestor changes nothing and tells nobody; the queries run root first.
    journal.Lignes.clear();
    QStringList demandes;
    r->OnQueryActivation = [&](TObjetAffichage* n, bool, bool& AActiver) {
        demandes << n->ID;
        AActiver = false;
    };
    d2->OnQueryActivation = [&](TObjetAffichage* n, bool, bool&) { demandes << n->ID; };
    EXPECT_FALSE(d2->Activer(true, true));
    EXPECT_EQ(demandes, QStringList{"r"});
    EXPECT_TRUE(journal.Lignes.isEmpty());
    EXPECT_TRUE(t1->EstCourant() && d1->EstCourant());
    EXPECT_FALSE(t2->EstCourant());
}

TEST(ArbreAffichage, MiseAJourSignaleStructureEtLibelles)
{
    TCollectionAffichage collection(nullptr);
    auto* a = new TNoeud(&collection, QStringLiteral("a"));
    auto* b = new TNoeud(&collection, QStringLiteral("b"));
    auto* c = new TNoeud(&collection, QStringLiteral("c"));
    collection.SetObjetAffichageCourant(a);
    TypeChangementsUpdateCollectionAffichage changements;

    // A handler that changes a caption only: labels, no structure.
    b->OnUpdate = [](TObject*, TObjetAffichage* n, TypeEtatUpdateObjetAffichage&) { n->Libelle = QStringLiteral("B"); };
    collection.Update(nullptr, changements);
    EXPECT_EQ(changements,
              (TypeChangementsUpdateCollectionAffichage{TypeChangementUpdateCollectionAffichage::CUCA_Libelles}));

    // Hiding the current node moves the current object to the next active visible sibling.
    b->OnUpdate = nullptr;
    a->OnUpdate = [](TObject*, TObjetAffichage*, TypeEtatUpdateObjetAffichage& e) { e.Visible = false; };
    b->Actif = false;
    collection.Update(nullptr, changements);
    EXPECT_TRUE(changements.Contient(TypeChangementUpdateCollectionAffichage::CUCA_Structure));
    EXPECT_FALSE(a->Visible);
    EXPECT_EQ(collection.ObjetAffichageCourant(), c);

    // With no sibling left the current object stays on the hidden node.
    collection.SetObjetAffichageCourant(a);
    c->OnUpdate = [](TObject*, TObjetAffichage*, TypeEtatUpdateObjetAffichage& e) { e.Visible = false; };
    collection.Update(nullptr, changements);
    EXPECT_EQ(collection.ObjetAffichageCourant(), a);
}

TEST(ArbreAffichage, NoeudDontLesEnfantsSontCachesSeCache)
{
    TCollectionAffichage collection(nullptr);
    auto* parent = new TNoeud(&collection, QStringLiteral("p"), true);
    for (const char* id : {"x", "y"})
        new TNoeud(parent->Enfants(), QString::fromLatin1(id));
    for (int i = 0; i < 2; ++i)
        parent->Enfants()->GetItemFromIndex(i)->OnUpdate = [](TObject*, TObjetAffichage*,
                                                              TypeEtatUpdateObjetAffichage& e) { e.Visible = false; };
    TypeChangementsUpdateCollectionAffichage changements;
    collection.Update(nullptr, changements);
    EXPECT_FALSE(parent->Visible);
    EXPECT_TRUE(changements.Contient(TypeChangementUpdateCollectionAffichage::CUCA_Structure));
}

TEST(ArbreAffichage, RemplacantRemonteJusquAUnFrere)
{
    TCollectionAffichage racines(nullptr);
    auto* r = new TNoeud(&racines, QStringLiteral("r"), true);
    auto* t1 = new TNoeud(r->Enfants(), QStringLiteral("t1"), true);
    auto* t2 = new TNoeud(r->Enfants(), QStringLiteral("t2"), true);
    auto* d1 = new TNoeud(t1->Enfants(), QStringLiteral("d1"));
    EXPECT_EQ(d1->ChercherRemplacant(true), nullptr);
    // No sibling of d1: the climb finds t1's sibling.
    EXPECT_EQ(d1->ChercherRemplacant(false), t2);
    t2->Visible = false;
    EXPECT_EQ(d1->ChercherRemplacant(false), nullptr);
}

namespace {

// A work group "G" with tabs "T1" (displays "D1", "D2") and "T2", in a collection of groups.
struct TModele
{
    TGroupesDeTravail Groupes{nullptr};
    TKXGroupeDeTravail* G;
    TKXOnglet* T1;
    TKXOnglet* T2;
    TAffichage* D1;
    TAffichage* D2;

    TModele()
    {
        G = new TKXGroupeDeTravail(QStringLiteral("G"));
        Groupes.Ajouter(G);
        T1 = new TKXOnglet(G->GetOnglets(), QStringLiteral("T1"));
        T2 = new TKXOnglet(G->GetOnglets(), QStringLiteral("T2"));
        D1 = new TAffichage(T1->GetAffichages(), QStringLiteral("D1"));
        D2 = new TAffichage(T1->GetAffichages(), QStringLiteral("D2"));
    }
};

} // namespace

TEST(ModeleNavigation, Adresses)
{
    TModele m;
    EXPECT_EQ(TGroupesDeTravail::Adresse("G", "", "D1"), QStringLiteral("G"));
    EXPECT_EQ(TGroupesDeTravail::Adresse("G", "T1", "D1"), QStringLiteral("G.T1.D1"));

    m.G->GetOnglets()->SetOngletCourant(m.T1);
    m.T1->GetAffichages()->SetAffichageCourant(m.D2);
    EXPECT_EQ(m.Groupes.Affichage("g", "", ""), m.D2);
    EXPECT_EQ(m.Groupes.Affichage("H", "", ""), nullptr);
    EXPECT_EQ(m.Groupes.Affichage("G", "T1", "d1"), m.D1);
    EXPECT_EQ(m.Groupes.Affichage("G", "T2", ""), nullptr);

    EXPECT_EQ(m.Groupes.OngletFromAdresse("G"), nullptr);
    EXPECT_EQ(m.Groupes.OngletFromAdresse("G.T2.D1"), m.T2);
    EXPECT_EQ(m.Groupes.OngletFromAdresse("H.T2"), nullptr);

    // Every depth: only an address that reaches a display names one.
    struct Cas
    {
        const char* Adresse;
        TAffichage* Attendu;
    };
    for (const Cas& c : {Cas{"G.T1.D2", m.D2}, Cas{"G", nullptr}, Cas{"G.T1", nullptr}, Cas{"G.T1.D2.X", nullptr},
                         Cas{"", nullptr}, Cas{"H.T1.D2", nullptr}, Cas{"G..T1.D1", m.D1}}) {
        EXPECT_EQ(m.Groupes.AffichageFromAdresse(QString::fromLatin1(c.Adresse)), c.Attendu) << c.Adresse;
    }
}

TEST(ModeleNavigation, CouleursParNiveau)
{
    TModele m;
    TJeuxCouleurs olive = JeuCouleursOlive();
    m.G->SetJeuxCouleurs(olive);
    EXPECT_EQ(m.G->GetCouleurSombre(), olive.CouleurMoyen1);
    EXPECT_EQ(m.T1->GetCouleurSombre(), olive.CouleurSombre);
    EXPECT_EQ(m.T1->GetCouleurMoyen(), olive.CouleurMoyen1);
    EXPECT_EQ(m.T1->GetCouleurFoncee(), olive.CouleurFoncee);
    EXPECT_EQ(m.T1->GetCouleurLight(), olive.CouleurLight);
    // A display: its group's CouleurMoyen1, and the defaults for the rest, whatever the set.
    EXPECT_EQ(m.D1->GetCouleurSombre(), olive.CouleurMoyen1);
    EXPECT_EQ(m.D1->GetCouleurMoyen(), clBtnFace);
    EXPECT_EQ(m.D1->GetCouleurFoncee(), clHighlight);
    EXPECT_EQ(m.D1->GetCouleurLight(), TColor(0));

    // A tab outside any work group.
    TOnglet seul(nullptr, QStringLiteral("seul"));
    EXPECT_EQ(seul.GetCouleurLight(), TColor(0));
    EXPECT_EQ(seul.GetCouleurSombre(), TColor(0));
    EXPECT_EQ(seul.GetCouleurMoyen(), clBtnFace);
    EXPECT_EQ(seul.GetCouleurFoncee(), clHighlight);
}

TEST(ModeleNavigation, ModeGrisGardeLeJeuDuGroupe)
{
    TModele m;
    const TJeuxCouleurs olive = JeuCouleursOlive();
    m.G->SetJeuxCouleurs(olive);
    m.Groupes.SetAffichageEnGris(true);
    EXPECT_EQ(m.G->LireJeuxCouleurs().CouleurMoyen1, JeuCouleursGris().CouleurMoyen1);
    EXPECT_EQ(m.G->LireJeuxCouleurs().Nom, KXConstantes_RS_KXConstantesCouleurGris());
    m.G->SetJeuxCouleurs(JeuCouleursViolette());
    m.Groupes.SetAffichageEnGris(false);
    EXPECT_EQ(m.G->LireJeuxCouleurs(), olive);
}

TEST(ModeleNavigation, BitmapMenuEstLeCinquiemeIcone)
{
    // Six 16 x 16 icons, each a colour of its own; the fifth is half transparent.
    QImage bande(96, 16, QImage::Format_ARGB32);
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bande.setPixel(16 * i + x, y, qRgba(10 * i, 20, 30, i == 4 && x < 8 ? 0 : 255));
    TModele m;
    m.D1->Image = bande;
    const QImage menu = m.D1->GetBitmapMenu();
    ASSERT_EQ(menu.size(), QSize(16, 16));
    EXPECT_EQ(menu.pixel(12, 3), qRgb(40, 20, 30));
    EXPECT_EQ(menu.pixel(2, 3), qRgb(255, 0, 255));
    // Made once: a later change of the strip does not show.
    m.D1->Image = QImage();
    EXPECT_EQ(m.D1->GetBitmapMenu(), menu);
    // A strip of fewer than five icons has no menu picture (the first design read past its end).
    EXPECT_TRUE(ExtraireBitmapMenu(bande.copy(0, 0, 64, 16)).isNull());
    EXPECT_TRUE(ExtraireBitmapMenu(QImage()).isNull());
}

TEST(ModeleNavigation, OngletCacheSesImagesEtPrendLaRequeteDesGroupes)
{
    TModele m;
    const QImage& une = m.T1->GetImage(QStringLiteral("CroixPourFermetureFenetre"));
    const QImage& deux = m.T1->GetImage(QStringLiteral("CroixPourFermetureFenetre"));
    EXPECT_EQ(&une, &deux);
    EXPECT_EQ(une.cacheKey(), deux.cacheKey());
    EXPECT_EQ(m.T1->NombreImages(), 1);

    // The default query of the groups accepts; a tab outside a group has no place.
    bool activer = true;
    ASSERT_TRUE(bool(m.T1->OnQueryActivation));
    m.T1->OnQueryActivation(m.T1, true, activer);
    EXPECT_TRUE(activer);
    TOnglets orphelins(nullptr);
    EXPECT_THROW(TKXOnglet(&orphelins, QStringLiteral("x")), EInvalidOperation);
    EXPECT_EQ(orphelins.Nombre(), 0);
}

TEST(ReglesNavigation, LargeursEtModeTexte)
{
    EXPECT_EQ(LargeurOnglet(3, 10, 13), 40); // a very short caption still makes 40
    EXPECT_EQ(LargeurOnglet(50, 10, 13), 73);
    // Full captions as long as 8 + widths - overlaps stays below the width.
    const std::vector<int> pleines{100, 100, 100};
    EXPECT_EQ(LongueurOnglets(pleines, 5), 298);
    EXPECT_EQ(ChoisirModeTexte(pleines, 5, 299), 0);
    EXPECT_EQ(ChoisirModeTexte(pleines, 5, 298), 1);

    EXPECT_EQ(PositionsOnglets({50, 60, 40}, 5, 400, true), (std::vector<int>{8, 53, 108}));
    EXPECT_EQ(PositionsOnglets({50, 60, 40}, 5, 400, false), (std::vector<int>{252, 297, 352}));

    // Tabs-and-displays: three displays make the current tab 94 wider than its caption.
    EXPECT_EQ(LargeurOngletAffichages(60, 3, true, 6, 5), 60 + 94);
    EXPECT_EQ(LargeurOngletAffichages(60, 0, true, 6, 5), 60);
    EXPECT_EQ(LargeurOngletAffichages(10, 3, false, 6, 5), 5 + 12 + 21 - 2);
    EXPECT_EQ(LargeurOngletAffichages(60, 3, false, 6, 5), 60);

    EXPECT_EQ(MarquesAffichages(3, 6, 21),
              (std::vector<QRect>{QRect(8, 14, 5, 5), QRect(15, 14, 5, 5), QRect(22, 14, 5, 5)}));
    // No display: the caption centred.
    EXPECT_EQ(HautTexteOngletAffichages(21, 14, false, true), 10 - 7);
    EXPECT_EQ(HautTexteOngletAffichages(21, 14, true, true), 7 + 2 - 7);
    EXPECT_EQ(HautTexteOngletAffichages(21, 14, true, false), 7 + 1 - 7);

    struct Cas
    {
        int Index;
        bool PrecedentCourant;
        bool Separateur;
    };
    for (const Cas& c : {Cas{0, false, false}, Cas{1, false, true}, Cas{1, true, false}, Cas{3, false, true}}) {
        EXPECT_EQ(SeparateurOnglet(c.Index, c.PrecedentCourant), c.Separateur) << c.Index;
    }
}

TEST(ReglesNavigation, FormesEtPlacement)
{
    // The collection tab: rounded on the whole right side; the tabs-and-displays tab on its
    // top-right corner only.
    const QPainterPath onglet = RegionOnglet(60, 20, 13);
    EXPECT_TRUE(onglet.contains(QPointF(1.5, 19.5)));
    EXPECT_FALSE(onglet.contains(QPointF(59.5, 0.5)));
    const QPainterPath ongletAff = RegionOngletAffichages(60, 21, 5);
    EXPECT_FALSE(ongletAff.contains(QPointF(59.5, 0.5)));
    EXPECT_TRUE(ongletAff.contains(QPointF(59.5, 20.5)));
    const QPainterPath bande = FormeBande(QRect(8, 24, 300, 15));
    EXPECT_TRUE(bande.contains(QPointF(8.5, 38.5)));
    EXPECT_FALSE(bande.contains(QPointF(307.5, 24.5)));

    EXPECT_EQ(PositionsBoutonsAffichages(100, 60, {18, 18, 18}), (std::vector<int>{170, 198, 226}));
    EXPECT_EQ(HautBoutonAffichage(3, 21, 18), 3 + 13 - 9);

    // The steps come one by one, 10 ms apart with animation.
    TSequencePlacement sequence({170, 198}, false);
    EXPECT_EQ(sequence.Delai(), 10);
    int gauche = 0;
    EXPECT_EQ(sequence.Suivant(gauche), 0);
    EXPECT_EQ(gauche, 170);
    EXPECT_EQ(sequence.Suivant(gauche), 1);
    EXPECT_TRUE(sequence.Termine());
    EXPECT_EQ(sequence.Suivant(gauche), -1);
    EXPECT_EQ(TSequencePlacement({1}, true).Delai(), 0);

    EXPECT_EQ(CouleurFondOnglet(false, true, false, clSilver, TColor(1), TColor(2)), clSilver);
    EXPECT_EQ(CouleurFondOnglet(true, true, true, clSilver, TColor(1), TColor(2)), TColor(1));
    EXPECT_EQ(CouleurFondOnglet(true, false, true, clSilver, TColor(1), TColor(2)), TColor(2));
    EXPECT_EQ(CouleurFondOnglet(true, false, false, clSilver, TColor(1), TColor(2)), clSilver);

    EXPECT_EQ(LibelleElementMenu(QString(), QStringLiteral("Profils")),
              QStringLiteral("Profils Oubli de la description !"));
}
