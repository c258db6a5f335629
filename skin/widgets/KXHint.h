#pragma once
// Our hint windows in place of the platform's rectangular tooltip: a balloon whose tail points at
// the control, a plain rounded hint and a white rounded one for grids. The hint manager, an
// application event filter, picks the window per control or per control class when a tooltip is
// about to show.

#include "skin/model/ReglesFenetres.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace orv {

class TKXHintProprietes
{
public:
    // True: keys hide the hint as well as the mouse; False: only clicks and commands do.
    bool SensibleClavier = true;
};

// The rounded hint: text centred and word-wrapped, black one-pixel outline.
class TKXHintArrondi : public QWidget
{
public:
    explicit TKXHintArrondi(QWidget* AParent = nullptr);
    // Sizes the window to the text at that width and shows it at that place (screen).
    virtual void Activer(const QString& AHint, QPoint APosition, int ALargeurMax, const QWidget* AControle);
    const QString& Hint() const { return FHint; }
    int Rayon() const { return FRayon; }
    TKXHintProprietes Proprietes;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    virtual QPainterPath Contour() const;
    virtual TRectE RectTexte() const;
    QSize MesurerTexte(int ALargeurMax) const;

    QString FHint;
    int FRayon = 8;
    QColor FFond;
};

class TKXHintArrondiBlanc : public TKXHintArrondi
{
public:
    explicit TKXHintArrondiBlanc(QWidget* AParent = nullptr);
};

// The balloon: wraps at 200 whatever is asked, lies next to its control with its tail on the
// corner nearest it.
class TKXHintBulle : public TKXHintArrondi
{
public:
    explicit TKXHintBulle(QWidget* AParent = nullptr);
    void Activer(const QString& AHint, QPoint APosition, int ALargeurMax, const QWidget* AControle) override;
    // The same with the control's rectangle and monitor given (screen), for checks without a screen.
    void ActiverDans(const QString& AHint, QPoint APosition, const TRectE& AControle, const TRectE& AMoniteur);
    int Position() const { return FPosition; }

protected:
    QPainterPath Contour() const override;
    TRectE RectTexte() const override;

private:
    int FPosition = 0;
};

// The dynamic property through which a control names the class its hints follow. The rules name
// the classes of the first design, which our widgets do not carry: a list's grid says here that
// it is the grid the white hint is meant for.
inline constexpr char ProprieteClasseHint[] = "ClasseHint";

// Installed on the application: a tooltip about to show is shown in the window the control or
// its class is tied to; key and mouse events hide it as its properties say.
class THintManager : public QObject
{
public:
    THintManager();
    ~THintManager() override;
    // The manager installed last and still alive; nil when none is.
    static THintManager* Courant();
    void AjouterAssociationObjetHint(const QObject* AObjet, TClasseHint AClasse);
    void SupprimerAssociationObjetHint(const QObject* AObjet);
    void AjouterAssociationClasseHint(const char* ANomClasse, TClasseHint AClasse);
    void SetDefautTypeHint(TClasseHint AClasse) { FAssociations.SetDefaut(AClasse); }
    TKXHintProprietes& HintPropriete() { return FHintPropriete; }
    // The class the control's hints show in: its own association, else that of the class it
    // names through ProprieteClasseHint, else that of its own class, else the default.
    TClasseHint ClassePour(const QObject* AControle) const;
    // A hint a control shows itself (a list's hint over its cells) in the window of its class,
    // at a screen point; False when that class is the platform's tooltip, which the caller shows.
    bool Afficher(const QWidget* AControle, const QString& AHint, QPoint APosition);
    QWidget* HintAffiche() const { return FAffiche; }
    void Masquer();

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

private:
    TAssociationsHint FAssociations;
    TKXHintProprietes FHintPropriete;
    QPointer<QWidget> FAffiche;
};

} // namespace orv
