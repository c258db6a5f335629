#pragma once
// An edit that holds an integer, optionally bounded, optionally signed: keys that would make the
// text no integer, or one longer than the widest bound, are refused with a beep; the text is
// normalised when the edit is left.

#include "skin/model/ReglesSaisie.h"

#include <QLineEdit>

namespace orv {

class TKXEditEntier : public QLineEdit
{
public:
    explicit TKXEditEntier(QWidget* AParent = nullptr);

    int Valeur() const { return FRegle.Valeur; }
    void SetValeur(int AValeur);
    void SetBornes(bool ASigneAutorise, int AMin, int AMax) { FRegle.SetBornes(ASigneAutorise, AMin, AMax); }
    bool AvecBornes() const { return FRegle.AvecBornes(); }
    bool DansBornes() const { return FRegle.DansBornes(); }
    bool EstVide() const { return text().isEmpty(); }
    bool EstIndefini() const { return FRegle.EstIndefini(text()); }
    // Shows the undefined text (ATexte replaces it when given); the value is 0.
    void AfficherIndefini(const QString& ATexte);
    void SetVideAutorise(bool AValue) { FRegle.VideAutorise = AValue; }
    const TRegleEditEntier& Regle() const { return FRegle; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void Changement(const QString& ATexte);
    void EcrireTexte(const QString& ATexte);

    TRegleEditEntier FRegle;
    bool FMiseAJourInterne = false;
};

} // namespace orv
