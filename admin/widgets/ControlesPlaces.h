#pragma once
// The screens' small makers. Screens are laid out in fixed pixels and found by their controls'
// object names (tests, the gallery), so a control is made with its name and its rectangle at once.
//
// Main thread only.

#include <QLabel>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

namespace orv {

class TKXbsSkinEdit;
class TKXLabel;
class TZubStringList;

template <class T>
T* ControleNomme(QWidget* AParent, const QString& ANom)
{
    auto* c = new T(AParent);
    c->setObjectName(ANom);
    return c;
}

template <class T>
T* ControlePlace(T* AControle, const QString& ANom, const QRect& ARect)
{
    AControle->setObjectName(ANom);
    AControle->setGeometry(ARect);
    return AControle;
}

// The caption goes before the rectangle: an auto-sized skinned control would otherwise keep the
// size of its caption over the one asked for.
template <class T>
T* ControleTitrePlace(QWidget* AParent, const QString& ANom, const QString& ACaption, const QRect& ARect)
{
    T* c = ControleNomme<T>(AParent, ANom);
    c->SetCaption(ACaption);
    c->setGeometry(ARect);
    return c;
}

inline QLabel* LibellePlace(QWidget* AParent, const QString& ANom, const QString& ATexte, const QRect& ARect)
{
    return ControlePlace(new QLabel(ATexte, AParent), ANom, ARect);
}

TKXbsSkinEdit* EditPlace(QWidget* AParent, const QString& ANom, const QRect& ARect);

// A value of any length in a label of a fixed width (a file's name): cut with "…" where it does
// not fit, rather than running under its neighbour, the whole value then in its hint.
void TexteElide(QLabel& ALabel, const QString& ATexte);

// The administration screens' word-wrapped label in Arial 8. Without a rectangle it is placed
// later by its screen and its weight is its parent's (a value shown bold inside a bold control);
// with one, its weight is the one asked for.
TKXLabel* LibelleArial8(QWidget* AParent, const QString& ANom, const QString& ATexte);
TKXLabel* LibelleArial8(QWidget* AParent, const QString& ANom, const QString& ATexte, const QRect& ARect,
                        bool AGras = false);

// A grid's column title, bold and centred.
void DessinerTitreGrasListe(TZubStringList& L, QRect& ARect, const QString& ATitre);

// The click of a control that has none of its own (an edit opening an input over it, a label):
// the release over it while enabled. AAvalerAppuis also keeps the press and the double click from
// the control, so that an edit never takes the focus or selects its text.
class TClicControle : public QObject
{
public:
    TClicControle(QWidget* AControle, std::function<void()> AClic, bool AAvalerAppuis = false);

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    std::function<void()> FClic;
    bool FAvalerAppuis;
};

} // namespace orv
