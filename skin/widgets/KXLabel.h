/*
 * Keeps four text margins in a helper held by the label: each setter stores its value, passes all
 * four to the label's contents margins and repaints it.
 */
#pragma once
// A label whose text stays inside four margins.

#include <QLabel>
#include <QPointer>

namespace orv {

class TKXMarges
{
public:
    explicit TKXMarges(QLabel* AOwner) : FOwner(AOwner) {}
    int Top() const { return FMarges[0]; }
    int Left() const { return FMarges[1]; }
    int Bottom() const { return FMarges[2]; }
    int Right() const { return FMarges[3]; }
    void SetTop(int AValeur) { Ecrire(0, AValeur); }
    void SetLeft(int AValeur) { Ecrire(1, AValeur); }
    void SetBottom(int AValeur) { Ecrire(2, AValeur); }
    void SetRight(int AValeur) { Ecrire(3, AValeur); }

private:
    void Ecrire(int AIndex, int AValeur);
    QPointer<QLabel> FOwner;
    // Indexed top, left, bottom, right, unlike the left, top, right, bottom order of
    // setContentsMargins; go through the accessors.
    int FMarges[4] = {0, 0, 0, 0};
};

class TKXCustomLabel : public QLabel
{
public:
    explicit TKXCustomLabel(QWidget* AParent = nullptr);
    TKXMarges& Marges() { return FMarges; }

private:
    TKXMarges FMarges;
};

class TKXLabel : public TKXCustomLabel
{
public:
    using TKXCustomLabel::TKXCustomLabel;
};

} // namespace orv
