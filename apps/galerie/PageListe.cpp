// Page "liste": the skinned list of the screens with its furniture: both bar panels with the
// command buttons and counters, the bottom panel alone, the sort band with two cursors, the
// level buttons, the free caption over an empty list, and one row of each column painter.

#include "Galerie.h"

#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"

#include <QCoreApplication>

using namespace orv;

namespace galerie {

namespace {

// Shared last step of the pictures below. The caller finishes its settings first, since the list
// is captured as soon as its pending events have run.
QImage Montrer(TKXSkinListe& AListe)
{
    AListe.show();
    // Showing a widget posts layout and paint work; without this pass the capture could precede
    // it.
    QCoreApplication::processEvents();
    return Capture(AListe);
}

QImage DeuxPanneaux()
{
    auto l = CreerSkinListeUtilisateursExemple(424, 184, 12);
    l->SetAvecBouton(blCle, true);
    l->SetAvecBouton(blCrayon, true);
    l->SetAvecBouton(blPlus, true);
    l->SetAvecBouton(blPoubelle, true);
    l->Liste().SelectionnerLigne(2);
    l->Liste().SelectionnerLigne(3);
    // Called once after both selections, so that whatever follows the selection is told of rows 2
    // and 3 together.
    l->Liste().NotifierSelection();
    return Montrer(*l);
}

QImage PanneauDuBas()
{
    auto l = CreerSkinListeUtilisateursExemple(424, 184, 5);
    l->SetAvecBoutonExportCSV(false);
    l->SetScrollBars(TScrollStyle::ssHorizontal);
    return Montrer(*l);
}

// Sort numbers start at 1: each of the two gets its column by name, then the caption of its
// cursor.
QImage Tri(bool ADefilee)
{
    auto l = CreerSkinListeUtilisateursExemple(304, 164, 6);
    l->SetNombreTris(2);
    l->SetNomColParNumTri(1, QStringLiteral("Nom"));
    l->SetNomColParNumTri(2, QStringLiteral("Prénom"));
    l->SetLibelleParNumTri(1, QStringLiteral("1"));
    l->SetLibelleParNumTri(2, QStringLiteral("2"));
    l->show();
    // The list is shown and laid out before it is scrolled, so SetColGauche acts on real sizes.
    // Montrer then calls show() again, which does nothing on a visible widget, and processes the
    // events the scrolling posted.
    QCoreApplication::processEvents();
    if (ADefilee)
        l->Liste().SetColGauche(2);
    return Montrer(*l);
}

QImage Niveaux()
{
    auto l = CreerSkinListeUtilisateursExemple(304, 220, 6);
    l->SetAvecBouton(blDeploiement, true);
    l->SetAvecBouton(blStat, true);
    l->SetEstStatistique(true);
    l->SetNombreNiveaux(3);
    l->SetAvecBoutonSansCumul(true);
    return Montrer(*l);
}

QImage ZoneLibre()
{
    // The last argument is the number of rows: 0 leaves the list empty behind the caption.
    auto l = CreerSkinListeUtilisateursExemple(424, 164, 0);
    l->LibelleZoneLibre().SetCaption(QStringLiteral("Aucun utilisateur ne correspond à la recherche"));
    l->LibelleZoneLibre().SetVisible(true);
    return Montrer(*l);
}

QImage Peintres()
{
    // The temporary list lives until the end of the full expression, so the reference given to
    // Montrer stays valid during the capture.
    return Montrer(*CreerSkinListePeintresExemple());
}

} // namespace

std::vector<TypeVignette> RendrePageListe()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("liste"), QStringLiteral("deux panneaux"), DeuxPanneaux()});
    v.push_back({QStringLiteral("liste"), QStringLiteral("panneau du bas seul"), PanneauDuBas()});
    v.push_back({QStringLiteral("tri"), QStringLiteral("deux curseurs"), Tri(false)});
    v.push_back({QStringLiteral("tri"), QStringLiteral("defilee"), Tri(true)});
    v.push_back({QStringLiteral("niveaux"), QStringLiteral("trois et sans cumul"), Niveaux()});
    v.push_back({QStringLiteral("zone libre"), QStringLiteral("liste vide"), ZoneLibre()});
    v.push_back({QStringLiteral("peintres"), QStringLiteral("une ligne de chaque"), Peintres()});
    return v;
}

} // namespace galerie
