// Page "navigation": the display-collection strip with its current, hovered and disabled tabs,
// in short captions and disabled whole; the tabs-and-displays strip of a work group with a
// pressed and a hovered display button, a disabled tab, in grey mode and in another colour set;
// and a tab's menu opened.

#include "Galerie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXGroupeDeTravail.h"
#include "skin/model/KXPNGImage.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QApplication>
#include <QEnterEvent>

using namespace orv;

namespace galerie {

namespace {

// Simulates the pointer entering a widget, so a hover picture doesn't depend on where the real
// cursor is. sendEvent delivers at once: the widget has handled the event when this returns, and
// the event can live on the stack.
void EntrerSourisNavigation(QWidget& AWidget)
{
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), AWidget.mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(&AWidget, &e);
}

// A node of the generic tree in a dark blue of its own.
class TNoeudGalerie : public TObjetAffichage
{
public:
    // The collection goes to the base constructor, and the callers count on that to register the
    // node: they create it with new, never add it themselves, and then find it by index.
    TNoeudGalerie(TCollectionAffichage* ACollection, const QString& AID, const QString& ALibelle,
                  const QString& ALibelleCourt = QString())
        : TObjetAffichage(ACollection, AID)
    {
        Libelle = ALibelle;
        LibelleCourt = ALibelleCourt;
        // Each node gets a child collection of its own, empty here, with the node as its parent.
        SetEnfants(new TCollectionAffichage(this));
    }
    // TColor keeps blue in the high byte and red in the low one: 0x804020 is red 0x20, green 0x40,
    // blue 0x80, hence the dark blue.
    TColor GetCouleurSombre() const override { return TColor(0x804020); }
    TColor GetCouleurMoyen() const override { return TColor(0xC08040); }
    TColor GetCouleurFoncee() const override { return TColor(0x602010); }
    TColor GetCouleurLight() const override { return TColor(0xF8E8D8); }
};

// One value per picture of the collection strip. Courts changes no setting of the strip, only the
// width it is given.
enum class EtatCollection { Normal, Survol, OngletInactif, Inactive, Courts };

QImage BandeCollection(EtatCollection AEtat)
{
    // Declared before the white ground that holds the strip, so it is destroyed after it: the
    // strip keeps a valid collection for its whole life.
    TCollectionAffichage collection(nullptr);
    new TNoeudGalerie(&collection, QStringLiteral("serveurs"), QStringLiteral("Serveurs de données"),
                      QStringLiteral("Serveurs"));
    auto* utilisateurs = new TNoeudGalerie(&collection, QStringLiteral("utilisateurs"),
                                           QStringLiteral("Utilisateurs et profils"), QStringLiteral("Utilisateurs"));
    auto* securite = new TNoeudGalerie(&collection, QStringLiteral("securite"), QStringLiteral("Sécurité"));
    new TNoeudGalerie(&collection, QStringLiteral("connexion"), QStringLiteral("Connexion"));
    // Index 0 is the first node created, "serveurs", so this has to come after the nodes are made.
    collection.SetObjetAffichageCourant(collection.GetItemFromIndex(0));
    if (AEtat == EtatCollection::OngletInactif)
        securite->Actif = false;

    // The strip takes the ground's width less 8: 422 pixels normally, 332 for Courts, where the
    // lack of room brings in the short captions. The last two nodes have no short caption.
    auto sol = SolBlanc(AEtat == EtatCollection::Courts ? 340 : 430, 31);
    auto* bande = new TKXControleCollectionAffichage(sol.get());
    bande->setGeometry(4, 4, sol->width() - 8, 23);
    bande->SetCollectionAffichage(&collection);
    // The tab is looked up from its node, which needs the strip to have received the collection
    // first.
    if (AEtat == EtatCollection::Survol)
        EntrerSourisNavigation(*bande->GetGraphicsObjetAffichage(utilisateurs));
    if (AEtat == EtatCollection::Inactive)
        bande->setEnabled(false);
    // The timer is a single instance shared by the strips. Stopping it here keeps a tick from
    // changing the picture or reaching a strip that is about to be destroyed.
    TUTabTimer::Instance().Arreter();
    return Capture(*sol);
}

// The work group of the main window: three tabs, the first with three displays.
struct TGroupeGalerie
{
    // The struct has no destructor of its own: G and Onglets are plain pointers kept so that the
    // pictures can reach the group and its tabs directly.
    TGroupesDeTravail Groupes{nullptr};
    TKXGroupeDeTravail* G;
    TKXOnglet* Onglets[3];

    // Builds from the top down: the group joins Groupes and takes its colours before any tab is
    // created in it.
    explicit TGroupeGalerie(const TJeuxCouleurs& AJeux)
    {
        G = new TKXGroupeDeTravail(QStringLiteral("Administration"));
        Groupes.Ajouter(G);
        G->SetJeuxCouleurs(AJeux);
        const char* libelles[] = {"Serveurs", "Utilisateurs", "Sécurité"};
        for (int i = 0; i < 3; ++i) {
            Onglets[i] = new TKXOnglet(G->GetOnglets(), QStringLiteral("O%1").arg(i));
            Onglets[i]->Libelle = QString::fromUtf8(libelles[i]);
        }
        const char* icones[] = {"OutilsPourBandeauTitre", "ContactPourBandeauTitre", "PhotoPourBandeauTitre"};
        const char* descriptions[] = {"Plannings", "Publications", "Photos"};
        // The first tab gets Plannings, Publications and Photos at indexes 0 to 2; the second gets
        // two displays, the third none.
        for (int i = 0; i < 3; ++i)
            Ajouter(Onglets[0], i, icones[i], descriptions[i]);
        Ajouter(Onglets[1], 0, "ContactPourBandeauTitre", "Profils");
        Ajouter(Onglets[1], 1, "OutilsPourBandeauTitre", "Affectations");
    }
    // Identifiers are built from the index alone, so A0 and A1 exist under both the first and the
    // second tab, each in its own tab's collection.
    void Ajouter(TKXOnglet* AOnglet, int AIndex, const char* AIcone, const char* ADescription)
    {
        auto* a = new TAffichage(AOnglet->GetAffichages(), QStringLiteral("A%1").arg(AIndex), false);
        // The icon is drawn from the resources with fuchsia as the colour that becomes
        // transparent, so the button's background shows around it.
        a->SetImage(AvecTransparence(DessinerImageRessource(QString::fromLatin1(AIcone)), clFuchsia));
        a->Libelle = QString::fromUtf8(ADescription);
        a->Description = a->Libelle;
    }
};

// Violette differs from Normal only by the colour set passed to the group; the others alter the
// group, a tab or the hover.
enum class EtatOnglets { Normal, SurvolBouton, OngletInactif, Gris, Violette };

QImage BandeOngletsEtAffichages(EtatOnglets AEtat)
{
    // Must outlive the strip built further down, which works on its tabs; being declared first, it
    // is destroyed last.
    TGroupeGalerie g(AEtat == EtatOnglets::Violette ? JeuCouleursViolette() : JeuCouleursOlive());
    if (AEtat == EtatOnglets::Gris)
        g.Groupes.SetAffichageEnGris(true);
    if (AEtat == EtatOnglets::OngletInactif)
        g.Onglets[1]->Actif = false;
    // Index 1, Publications, is the pressed button. The hover picture enters index 2, Photos, so
    // that both looks appear side by side on different buttons.
    g.Onglets[0]->GetAffichages()->SetAffichageCourant(g.Onglets[0]->GetAffichages()->GetItemFromIndex(1));
    g.G->GetOnglets()->SetOngletCourant(g.Onglets[0]);

    auto sol = SolBlanc(440, 62);
    auto* bande = new TKXControleOngletsEtAffichages(sol.get());
    bande->setGeometry(4, 4, 432, 54);
    bande->SetOnglets(g.G->GetOnglets());
    if (AEtat == EtatOnglets::SurvolBouton)
        EntrerSourisNavigation(*bande->BoutonsAffichages()[2]);
    TUTabTimer::Instance().Arreter();
    return Capture(*sol);
}

// A tab's menu of its displays, opened under the tab.
QImage MenuOnglet()
{
    TGroupeGalerie g(JeuCouleursOlive());
    // The current tab is the second while the menu is opened on the first, so the menu lists the
    // three displays of a tab that isn't the current one.
    g.G->GetOnglets()->SetOngletCourant(g.Onglets[1]);
    TKXControleOngletsEtAffichages bande;
    bande.resize(432, 54);
    bande.CocheSurMenuObjetCourant = true;
    // The display at index 0 is made current for the check mark, and the action at index 1 is
    // highlighted later: the two marks fall on separate lines of the menu.
    g.Onglets[0]->GetAffichages()->SetAffichageCourant(g.Onglets[0]->GetAffichages()->GetItemFromIndex(0));
    bande.SetOnglets(g.G->GetOnglets());
    TGraphicTab* onglet = bande.GetGraphicsObjetAffichage(g.Onglets[0]);
    // When the tab opens no menu there is nothing to grab, and MenuOuvert isn't consulted; the
    // picture is then a null image.
    if (!onglet->AfficherMenu())
        return QImage();
    TKXPopupMenu* menu = onglet->MenuOuvert();
    // value(1) gives a null pointer rather than failing if the menu has fewer than two actions,
    // and a null active action means no highlight.
    menu->setActiveAction(menu->actions().value(1));
    QApplication::processEvents();
    // Grabbed while the menu is still open. The image is a copy, so hiding the menu and destroying
    // the strip afterwards don't affect it.
    QImage image = menu->grab().toImage();
    menu->hide();
    TUTabTimer::Instance().Arreter();
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageNavigation()
{
    std::vector<TypeVignette> v;
    const std::pair<EtatCollection, const char*> collection[] = {
        {EtatCollection::Normal, "courant"},
        {EtatCollection::Survol, "survol"},
        {EtatCollection::OngletInactif, "onglet inactif"},
        {EtatCollection::Inactive, "inactive"},
        {EtatCollection::Courts, "libelles courts"},
    };
    // Each state builds its own collection and strip, so nothing set for one picture carries over
    // to the next.
    for (const auto& [etat, nom] : collection)
        v.push_back({QStringLiteral("bande collection"), QString::fromUtf8(nom), BandeCollection(etat)});
    const std::pair<EtatOnglets, const char*> onglets[] = {
        {EtatOnglets::Normal, "affichage enfonce"},
        {EtatOnglets::SurvolBouton, "survol bouton"},
        {EtatOnglets::OngletInactif, "onglet inactif"},
        {EtatOnglets::Gris, "gris"},
        {EtatOnglets::Violette, "Violette"},
    };
    for (const auto& [etat, nom] : onglets)
        v.push_back({QStringLiteral("onglets et affichages"), QString::fromUtf8(nom), BandeOngletsEtAffichages(etat)});
    v.push_back({QStringLiteral("menu onglet"), QStringLiteral("ouvert"), MenuOnglet()});
    return v;
}

} // namespace galerie
