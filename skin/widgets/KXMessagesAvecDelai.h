#pragma once
// The timed message boxes: each box with choices has a variant that closes by itself once its
// delay has passed, as if accepted but with no button pressed (its service answer is then 0).
// The countdown starts when the delay is set; setting it again restarts it, 0 stops it.

#include "skin/widgets/KXMessagesNCheckBox.h"

#include <QPointer>
#include <QTimer>

namespace orv {

class IDelai
{
public:
    virtual ~IDelai() = default;
    virtual int GetDelai() const = 0;
    virtual void SetDelai(int AValue) = 0;
    virtual void Expirer() = 0;
};

class TKXCustomDelai
{
public:
    explicit TKXCustomDelai(TKXCustomBoiteDeDialogue* AParent) : FParent(AParent) {}
    ~TKXCustomDelai();
    int Delai() const;
    void SetDelai(int AValue);
    // The parent asked to close as accepted; the timer keeps its interval and fires again while
    // the box stays open.
    void Expirer();

private:
    QPointer<TKXCustomBoiteDeDialogue> FParent;
    QPointer<QTimer> FTimer;
};

template <class TBoite>
class TAvecDelai : public TBoite, public IDelai
{
public:
    template <class... A>
    explicit TAvecDelai(A&&... AArguments) : TBoite(std::forward<A>(AArguments)...)
    {}
    int GetDelai() const override { return FDelai.Delai(); }
    void SetDelai(int AValue) override { FDelai.SetDelai(AValue); }
    void Expirer() override { FDelai.Expirer(); }

private:
    TKXCustomDelai FDelai{this};
};

using TKXSkinBoiteDeDialogueNCheckBoxAvecDelai = TAvecDelai<TKXSkinBoiteDeDialogueNCheckBox>;
using TKXConfirmationNCheckBoxAvecDelai = TAvecDelai<TKXConfirmationNCheckBox>;
using TKXInformationNCheckBoxAvecDelai = TAvecDelai<TKXInformationNCheckBox>;
using TKXErreurNCheckBoxAvecDelai = TAvecDelai<TKXErreurNCheckBox>;
using TKXMrFicheNCheckBoxAvecDelai = TAvecDelai<TKXMrFicheNCheckBox>;

} // namespace orv
