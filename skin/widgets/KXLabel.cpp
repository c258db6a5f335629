#include "skin/widgets/KXLabel.h"

namespace orv {

void TKXMarges::Ecrire(int AIndex, int AValeur)
{
    FMarges[AIndex] = AValeur;
    // The label draws its text in its contents rectangle: the margins limit it on each side,
    // and measuring the text (the size hint) is not limited by them beyond their sum.
    if (FOwner != nullptr) {
        FOwner->setContentsMargins(Left(), Top(), Right(), Bottom());
        FOwner->update();
    }
}

TKXCustomLabel::TKXCustomLabel(QWidget* AParent) : QLabel(AParent), FMarges(this)
{
    // No automatic size: the label keeps the size it is given.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace orv
