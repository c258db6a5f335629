// Page "grille": the grid under every list, in its states: fixed rows and columns, a selection,
// right fixed columns pinned while the others scroll, the creation line with its caption, a large
// list scrolled to its middle, a column being sized, and a single column scrolled by pixels.

#include "Galerie.h"

#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace orv;

namespace galerie {

namespace {

// A users list as a screen builds one: the row number, then four named columns.
std::unique_ptr<TZubWidgetListe> Liste(int ALargeur, int AHauteur, int32_t ALignes)
{
    auto widget = CreerListeUtilisateursExemple({});
    TZubStringList& l = widget->Liste();
    l.SetNombreLignes(ALignes, 0, 0);
    widget->resize(ALargeur, AHauteur);
    return widget;
}

QImage Montrer(TZubWidgetListe& AWidget)
{
    // The scroll area lays its bars out from a queued call.
    AWidget.show();
    QCoreApplication::processEvents();
    return Capture(AWidget);
}

QImage Fixes()
{
    auto w = Liste(424, 184, 8);
    return Montrer(*w);
}

QImage Selection()
{
    auto w = Liste(424, 184, 8);
    w->Liste().SelectionnerLigne(2);
    w->Liste().SelectionnerLigne(3);
    w->Liste().SelectionnerLigne(6);
    return Montrer(*w);
}

QImage DroitesFixes(bool ADefilee)
{
    auto w = Liste(304, 144, 5);
    w->Liste().SetRightFixedCols(1);
    if (ADefilee)
        w->Liste().SetColGauche(2);
    return Montrer(*w);
}

QImage Creation(bool ASkin)
{
    auto w = Liste(424, 144, 4);
    TZubStringList& l = w->Liste();
    l.SetFixedRows(2);
    l.SetZubOptions(AvecCreation);
    l.LibelleCreationCourt = QStringLiteral("Nouveau");
    l.LibelleCreationLong = QStringLiteral("Cliquer ici pour créer un utilisateur");
    if (ASkin) {
        AppliquerSkinExemple(l);
        l.SelectionnerLigne(2);
    }
    return Montrer(*w);
}

QImage Defilee()
{
    auto w = Liste(424, 184, 10000);
    w->Liste().SetLigneHaut(5000);
    w->Liste().SelectionnerLigne(5002);
    return Montrer(*w);
}

QImage Redimensionnement()
{
    auto w = Liste(424, 184, 8);
    TZubStringList& l = w->Liste();
    l.SetOptions(l.Options() | goColSizing);
    w->show();
    QCoreApplication::processEvents();
    // Pressed on the right edge of "Identifiant" (44 + 1 + 80), dragged 30 pixels right.
    const auto souris = [&](QEvent::Type AType, int AX) {
        QMouseEvent e(AType, QPointF(AX, 8), w->viewport()->mapToGlobal(QPointF(AX, 8)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &e);
    };
    souris(QEvent::MouseButtonPress, 124);
    souris(QEvent::MouseMove, 154);
    return Capture(*w);
}

QImage UneColonne()
{
    auto w = std::make_unique<TZubWidgetListe>();
    TZubStringList& l = w->Liste();
    l.AjouterColonne(QStringLiteral("Texte"), 700, QString(), {},
                     [](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
                         DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3,
                                            QStringLiteral("Ligne %1 : un texte plus large que la liste, qui défile "
                                                           "au pixel près sous sa barre horizontale")
                                                .arg(ARow + 1),
                                            DT_LEFT);
                     },
                     {}, {});
    l.SetFixedRows(0);
    l.SetNombreLignes(5, 0, 0);
    w->resize(304, 124);
    w->show();
    QCoreApplication::processEvents();
    l.ModifierDefilement(false, TypeActionDefilement::adPosition, 120);
    return Capture(*w);
}

} // namespace

std::vector<TypeVignette> RendrePageGrille()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("grille"), QStringLiteral("fixes"), Fixes()});
    v.push_back({QStringLiteral("grille"), QStringLiteral("selection"), Selection()});
    v.push_back({QStringLiteral("grille"), QStringLiteral("defilee"), Defilee()});
    v.push_back({QStringLiteral("droites fixes"), QStringLiteral("au debut"), DroitesFixes(false)});
    v.push_back({QStringLiteral("droites fixes"), QStringLiteral("defilee"), DroitesFixes(true)});
    v.push_back({QStringLiteral("creation"), QStringLiteral("sans skin"), Creation(false)});
    v.push_back({QStringLiteral("creation"), QStringLiteral("skin Olive"), Creation(true)});
    v.push_back({QStringLiteral("colonne"), QStringLiteral("redimensionnee"), Redimensionnement()});
    v.push_back({QStringLiteral("une colonne"), QStringLiteral("decalee"), UneColonne()});
    return v;
}

} // namespace galerie
