#pragma once
// Small services over the skinned controls: values set without the control telling its owner,
// a check box read as a Boolean, and a control placed to the right of another.

#include <QStringList>

class QWidget;

namespace orv {

class TKXCustomCheckBox;
class TKXCustomRadioButton;
class TKXSkinMemoScrollBars;

// The state becomes checked or unchecked; OnClick is detached meanwhile and given back even when
// the change fails.
void CocherCaseSansEvenement(TKXCustomCheckBox& ACase, bool ACochee);
void CocherRadioSansEvenement(TKXCustomRadioButton& ARadio, bool ACoche);
bool EstCochee(const TKXCustomCheckBox& ACase);
// The memo's lines cleared and replaced by the list (or the one text as a single line), its
// change notification held back meanwhile.
void AffecterLignesMemoSansEvenement(TKXSkinMemoScrollBars& AMemo, const QStringList& ALignes);
void AffecterTexteMemoSansEvenement(TKXSkinMemoScrollBars& AMemo, const QString& ATexte);
// The control's left := the reference's left + width + the gap, or the gap alone without one.
void PositionnerADroite(QWidget& AControle, const QWidget* AReference, int AEcart);

} // namespace orv
