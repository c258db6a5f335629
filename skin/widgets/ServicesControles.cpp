/*
 * Changes check boxes, radio buttons and memos from code without telling their owners, reads a box
 * as a Boolean and places a control beside another. Check and radio changes run while a scope
 * guard holds OnClick; memo changes run with the inner editor's signals blocked.
 */
#include "skin/widgets/ServicesControles.h"

#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"

#include <QSignalBlocker>
#include <utility>

namespace orv {

namespace {

// Holds the control's OnClick back for its lifetime, however the scope is left.
class TClicSuspendu
{
public:
    // A handler assigned to OnClick during the suspension is lost, since the destructor puts the
    // earlier one back over it.
    explicit TClicSuspendu(TKXCustomCBRB& AControle) : FControle(AControle), FClic(std::exchange(AControle.OnClick, {}))
    {}
    ~TClicSuspendu() { FControle.OnClick = std::move(FClic); }
    TClicSuspendu(const TClicSuspendu&) = delete;
    TClicSuspendu& operator=(const TClicSuspendu&) = delete;

private:
    TKXCustomCBRB& FControle;
    TNotifyEventControle FClic;
};

} // namespace

void CocherCaseSansEvenement(TKXCustomCheckBox& ACase, bool ACochee)
{
    const TClicSuspendu suspendu(ACase);
    ACase.SetState(ACochee ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void CocherRadioSansEvenement(TKXCustomRadioButton& ARadio, bool ACoche)
{
    const TClicSuspendu suspendu(ARadio);
    ARadio.SetChecked(ACoche);
}

bool EstCochee(const TKXCustomCheckBox& ACase)
{
    // Any state other than cbChecked reads as false.
    return ACase.State() == TCheckBoxState::cbChecked;
}

void AffecterLignesMemoSansEvenement(TKXSkinMemoScrollBars& AMemo, const QStringList& ALignes)
{
    // On return the blocker restores the editor's earlier blocked state, so a caller already
    // blocking it stays blocked.
    const QSignalBlocker bloque(AMemo.Memo());
    AMemo.Effacer();
    for (const QString& ligne : ALignes)
        AMemo.Memo()->appendPlainText(ligne);
}

void AffecterTexteMemoSansEvenement(TKXSkinMemoScrollBars& AMemo, const QString& ATexte)
{
    AffecterLignesMemoSansEvenement(AMemo, QStringList{ATexte});
}

void PositionnerADroite(QWidget& AControle, const QWidget* AReference, int AEcart)
{
    // A reference at x 10, 80 wide, with a gap of 5 gives 95. x() is relative to the parent, so
    // both controls need the same one.
    const int gauche = AReference != nullptr ? AReference->x() + AReference->width() + AEcart : AEcart;
    AControle.move(gauche, AControle.y());
}

} // namespace orv
