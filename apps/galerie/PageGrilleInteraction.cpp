// Page "grille-interaction": a list as the mouse uses it, each picture captured in place: the
// drag ghost over and outside the list (deletion, move, the line ghost), the title hint held by
// the right button (plain and skinned), and the in-place input over a cell during a modification
// and over the creation line. The ghost and the hint are windows of their own: each is drawn
// over the list at the place it took on the screen.

#include "Galerie.h"

#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/Saisies.h"
#include "skin/widgets/VclFanto.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace orv;

namespace galerie {

namespace {

// Six users cycled, so that each row of the picture shows one of them once.
constexpr size_t KUtilisateursInteraction = 6;

std::unique_ptr<TZubWidgetListe> ListeInteraction(TZubOptions AOptions, int32_t AFixes = 1)
{
    TOptionsListeUtilisateursExemple options;
    options.LargeurNumero = 30;
    options.AvecProfil = false;
    options.AvecBulles = true;
    options.NombreUtilisateurs = KUtilisateursInteraction;
    auto widget = CreerListeUtilisateursExemple(options);
    TZubStringList& l = widget->Liste();
    l.SetZubOptions(AOptions);
    if (AFixes > 1)
        l.SetFixedRows(AFixes);
    l.SetNombreLignes(6, 0, 0);
    widget->resize(300, 150);
    widget->show();
    QCoreApplication::processEvents();
    return widget;
}

void Souris(TZubWidgetListe& AWidget, QEvent::Type AType, QPoint APoint, Qt::MouseButton ABouton)
{
    const Qt::MouseButtons boutons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(ABouton);
    QMouseEvent e(AType, QPointF(APoint), AWidget.viewport()->mapToGlobal(QPointF(APoint)),
                  AType == QEvent::MouseMove ? Qt::NoButton : ABouton, boutons, Qt::NoModifier);
    QCoreApplication::sendEvent(AWidget.viewport(), &e);
}

QPoint Centre(TZubWidgetListe& AWidget, int32_t ACol, int32_t ARow)
{
    return AWidget.Liste().RectangleCellule(ACol, ARow).center();
}

// The list with its ghost or hint drawn where it stands on the screen, within the bubble's
// outline; a margin keeps a window that lies beside the list.
QImage EnPlace(TZubWidgetListe& AListe)
{
    const QPoint origine = AListe.mapToGlobal(QPoint(0, 0));
    QRect zone(origine, AListe.size());
    TFantome* f = AListe.FenetreFantome();
    if (f != nullptr && f->isVisible())
        zone = zone.united(f->geometry());
    zone.adjust(-6, -6, 6, 6);
    QImage image(zone.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(origine - zone.topLeft(), Capture(AListe));
    if (f != nullptr && f->isVisible()) {
        const QPoint coin = f->geometry().topLeft() - zone.topLeft();
        p.setClipPath(f->Contour().translated(coin));
        p.drawImage(coin, Capture(*f));
    }
    return image;
}

// 0 deletion inside, 1 deletion outside, 2 move, 3 line ghost.
QImage Fantome(int AGenre)
{
    auto w = ListeInteraction(AGenre == 2 || AGenre == 3 ? TZubOptions(AvecMultiSelec | AvecDeplacement)
                                                         : TZubOptions(AvecMultiSelec | AvecSuppression));
    TZubStringList& l = w->Liste();
    // The dragged row's identifier; the line ghost tells where the row would go.
    l.SurAccederInfoFantome = [](TZubCustomAbstractList& L, int32_t, int32_t ARow) {
        const int32_t d = L.LigneDonnee(ARow);
        return d < 1 ? QString() : ChampUtilisateurExemple(d, 0, KUtilisateursInteraction);
    };
    if (AGenre == 3) {
        l.ShowZubLigne = true;
        l.SurAccederInfoFantome = [](TZubCustomAbstractList& L, int32_t, int32_t ARow) {
            const int32_t d = L.LigneDonnee(ARow);
            return d < 1 ? QString()
                         : QStringLiteral("Avant %1").arg(ChampUtilisateurExemple(d, 1, KUtilisateursInteraction));
        };
    }
    const QPoint depart = Centre(*w, 2, 2);
    Souris(*w, QEvent::MouseButtonPress, depart, Qt::LeftButton);
    const QPoint arrivee = AGenre == 1 ? QPoint(w->width() + 20, 20) : Centre(*w, 1, 4);
    Souris(*w, QEvent::MouseMove, depart + QPoint(8, 0), Qt::LeftButton);
    Souris(*w, QEvent::MouseMove, arrivee, Qt::LeftButton);
    QImage image = EnPlace(*w);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 1, 4), Qt::LeftButton);
    return image;
}

QImage Bulle(bool ASkin)
{
    auto w = ListeInteraction(AvecMultiSelec);
    TZubStringList& l = w->Liste();
    l.ShowZubHint = true;
    if (ASkin) {
        AppliquerSkinExemple(l);
    }
    const QPoint titre = Centre(*w, ASkin ? 2 : 1, 0);
    Souris(*w, QEvent::MouseMove, titre, Qt::NoButton);
    Souris(*w, QEvent::MouseButtonPress, titre, Qt::RightButton);
    QImage image = EnPlace(*w);
    Souris(*w, QEvent::MouseButtonRelease, titre, Qt::RightButton);
    return image;
}

// The input over the double-clicked cell, or over the creation line's first editable cell,
// captured while it waits for the user.
QImage EditionEnPlace(bool ACreation)
{
    auto w = ListeInteraction(ACreation ? TZubOptions(AvecCreation) : TZubOptions(AvecModification), ACreation ? 2 : 1);
    TZubStringList& l = w->Liste();
    if (ACreation) {
        l.LibelleCreationCourt = QStringLiteral("Nouveau");
        l.LibelleCreationLong = QStringLiteral("Cliquer ici pour créer un utilisateur");
    }
    QImage image;
    TZubWidgetListe* widget = w.get();
    const auto procedure = [&image, widget](TZubStringList&, int32_t ACol, int32_t ARow,
                                            TypeToucheDeValidation& ATouche, bool& AContinuer) {
        QTimer::singleShot(0, widget, [&image, widget] {
            QApplication::processEvents();
            image = EnPlace(*widget);
            TerminerSaisieEnCours(true);
        });
        QString texte = ACol == 2 ? QStringLiteral("Petit") : QString();
        SaisirDansCelluleListe(*widget, ACol, ARow, 30, true, false, nullptr, ATouche, texte);
        AContinuer = false;
    };
    for (int32_t numero : {2, 3})
        static_cast<TInfoColonneCallbacks*>(l.GetColParNum(numero))->ProcedureEdition = procedure;
    if (ACreation) {
        Souris(*w, QEvent::MouseButtonPress, Centre(*w, 1, 1), Qt::LeftButton);
        Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 1, 1), Qt::LeftButton);
    } else {
        const QPoint p = Centre(*w, 2, 3);
        Souris(*w, QEvent::MouseButtonPress, p, Qt::LeftButton);
        Souris(*w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        Souris(*w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Souris(*w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageGrilleInteraction()
{
    std::vector<TypeVignette> v;
    const char* fantomes[] = {"suppression dans la liste", "suppression hors de la liste", "deplacement", "ligne"};
    for (int f = 0; f < 4; ++f)
        v.push_back({QStringLiteral("fantome"), QString::fromUtf8(fantomes[f]), Fantome(f)});
    v.push_back({QStringLiteral("bulle de titre"), QStringLiteral("sans skin"), Bulle(false)});
    v.push_back({QStringLiteral("bulle de titre"), QStringLiteral("skin Olive"), Bulle(true)});
    v.push_back({QStringLiteral("edition en place"), QStringLiteral("modification"), EditionEnPlace(false)});
    v.push_back({QStringLiteral("edition en place"), QStringLiteral("creation"), EditionEnPlace(true)});
    return v;
}

} // namespace galerie
