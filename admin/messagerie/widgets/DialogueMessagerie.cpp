#include "admin/messagerie/widgets/DialogueMessagerie.h"

#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QDialog>
#include <QResizeEvent>

namespace orv {

void RedimensionnerDialogueMessagerie(QDialog& ADialogue, QSize ATailleClient)
{
    auto* forme =
        ADialogue.findChild<TKXSkinFormArrondie*>(QStringLiteral("FormeArrondie"), Qt::FindDirectChildrenOnly);
    if (!forme) {
        ADialogue.setFixedSize(ATailleClient);
        return;
    }
    const QSize marge = forme->size() - forme->Client()->size();
    const QSize avant = forme->size();
    forme->setGeometry(QRect(QPoint(0, 0), ATailleClient + marge));
    // Hidden, the form hears of its size only when shown: it lays itself out now.
    QResizeEvent redimension(forme->size(), avant);
    QCoreApplication::sendEvent(forme, &redimension);
    ADialogue.setFixedSize(forme->size());
    ADialogue.setMask(QRegion(forme->Contour().toFillPolygon().toPolygon()));
}

} // namespace orv
