#pragma once
// A button whose press does what one stray key must never do (stop a service) takes the keys
// only when the person moves them there: a click, its accelerator, or Tab typed from a control
// still shown. Anything else that would hand it the focus (the window active again after a box
// or another window, a hidden input passing the focus along its chain, a program's setFocus)
// sends the keys to where the window's own work is instead. Once the person chose it, it keeps
// them across a window switch like any control.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace orv {

class TGardeClavierBouton : public QObject
{
public:
    // ARetour: where the keys go instead (nil: the button's window itself, which takes no key).
    TGardeClavierBouton(QWidget* ABouton, std::function<QWidget*()> ARetour);
    ~TGardeClavierBouton() override;

    // Whether the button holds the keys by the person's choice.
    bool Choisi() const { return FChoisi; }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

private:
    bool Voulu(int ARaison) const;
    void Rendre();

    QWidget* FBouton;
    std::function<QWidget*()> FRetour;
    bool FChoisi = false;
    // The control that received the Tab being delivered, while it is.
    QPointer<QWidget> FTabulationDepuis;
    bool FEnRenvoi = false;
};

} // namespace orv
