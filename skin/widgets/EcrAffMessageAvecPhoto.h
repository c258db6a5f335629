#pragma once
// A message told over a picture: a borderless rounded window the picture's size, two texts on it,
// a close cross and a "Fermer" button; the whole picture drags the window.

#include "skin/widgets/KXFormArrondie.h"

#include <QLabel>
#include <QPixmap>

namespace orv {

class TKXbsSkinButton;

class TFicheAffichageMessageAvecPhoto : public TKXSkinFormArrondie
{
public:
    explicit TFicheAffichageMessageAvecPhoto(QWidget* AParent = nullptr);

    // The first text above the second, over the picture, the client area taking its size.
    void SetMessage(const QString& APremier, const QString& ASecond, const QPixmap& AImageFond);

    QLabel* Label1() const { return FLabel1; }
    QLabel* Label2() const { return FLabel2; }
    QWidget* ImagePetiteCroix() const { return FCroix; }
    TKXbsSkinButton* BtnFermer() const { return FBtnFermer; }
    const QPixmap& ImageFond() const { return FImageFond; }
    // 2 (cancel) through the cross, 1 through the button, 0 while open.
    int ModalResult() const { return FModalResult; }
    void Fermer(int AModalResult);

private:
    QWidget* FFond = nullptr;
    QLabel* FLabel1 = nullptr;
    QLabel* FLabel2 = nullptr;
    QWidget* FCroix = nullptr;
    TKXbsSkinButton* FBtnFermer = nullptr;
    QPixmap FImageFond;
    int FModalResult = 0;
};

// The small cross that closes the window, drawn here.
QPixmap DessinCroixFermeture();

// Shows the form modally until it is closed; answers its modal result.
int AfficherMessageAvecPhoto(const QString& APremier, const QString& ASecond, const QPixmap& AImage);

} // namespace orv
