/*
 * Builds the small named controls the screens share and adds two behaviours to them: text cut to a
 * label's width, and a click for controls that lack one. Both LibelleArial8 overloads go through
 * one helper, where an absent weight differs from an explicit false.
 */
#include "admin/widgets/ControlesPlaces.h"

#include "lists/model/Canvas.h"
#include "lists/model/ZubStringList.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"

#include <QEvent>

#include <optional>

namespace orv {

TKXbsSkinEdit* EditPlace(QWidget* AParent, const QString& ANom, const QRect& ARect)
{
    return ControlePlace(new TKXbsSkinEdit(AParent), ANom, ARect);
}

namespace {

// Without a weight the font leaves it to the parent.
TKXLabel* LibelleArial8Poids(QWidget* AParent, const QString& ANom, const QString& ATexte, std::optional<bool> AGras)
{
    auto* l = new TKXLabel(AParent);
    l->setObjectName(ANom);
    l->setText(ATexte);
    l->setWordWrap(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    if (AGras)
        f.setBold(*AGras);
    l->setFont(f);
    return l;
}

} // namespace

void TexteElide(QLabel& ALabel, const QString& ATexte)
{
    // The cut uses the label's present width and font, so both must be set before the call; a
    // later resize does not cut again.
    const QString elide = ALabel.fontMetrics().elidedText(ATexte, Qt::ElideRight, ALabel.width());
    ALabel.setText(elide);
    ALabel.setToolTip(elide == ATexte ? QString() : ATexte);
}

TKXLabel* LibelleArial8(QWidget* AParent, const QString& ANom, const QString& ATexte)
{
    return LibelleArial8Poids(AParent, ANom, ATexte, std::nullopt);
}

TKXLabel* LibelleArial8(QWidget* AParent, const QString& ANom, const QString& ATexte, const QRect& ARect, bool AGras)
{
    TKXLabel* l = LibelleArial8Poids(AParent, ANom, ATexte, AGras);
    l->setGeometry(ARect);
    return l;
}

void DessinerTitreGrasListe(TZubStringList& L, QRect& ARect, const QString& ATitre)
{
    TCanvas& c = *L.GetCanvasDessin();
    c.Font.setBold(true);
    DessinerTexte(c, ARect, ATitre, DT_CENTER | DT_VCENTER);
    // The canvas is shared with the list's drawing, so bold is switched off or it would carry over
    // to the next text.
    c.Font.setBold(false);
}

TClicControle::TClicControle(QWidget* AControle, std::function<void()> AClic, bool AAvalerAppuis)
    : QObject(AControle), FClic(std::move(AClic)), FAvalerAppuis(AAvalerAppuis)
{
    AControle->installEventFilter(this);
}

bool TClicControle::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    const QEvent::Type genre = AEvenement->type();
    if (FAvalerAppuis && (genre == QEvent::MouseButtonPress || genre == QEvent::MouseButtonDblClick))
        return true;
    // Disabled, the control runs no callback and the release goes on to it. A double click brings
    // two releases, hence two calls of FClic.
    if (genre == QEvent::MouseButtonRelease && static_cast<QWidget*>(AObjet)->isEnabled()) {
        FClic();
        return true;
    }
    return QObject::eventFilter(AObjet, AEvenement);
}

} // namespace orv
