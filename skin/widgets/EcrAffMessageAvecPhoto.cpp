/*
 * Shows two texts over a picture in a borderless window and waits for the user to close it.
 * AfficherMessageAvecPhoto builds the form on the stack, fills it through SetMessage and pumps
 * events until it is hidden. The cross and the button both end in Fermer, which stores the result
 * that the waiting function then returns. A left press elsewhere on the picture hands the window
 * to the system to be moved.
 */
#include "skin/widgets/EcrAffMessageAvecPhoto.h"

#include "skin/model/I_GestionSkin.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace orv {

namespace {

// The picture under the texts: a press anywhere on it moves the window.
class TFondPhoto : public QWidget
{
public:
    TFondPhoto(QWidget* AParent, const QPixmap* AImage) : QWidget(AParent), FImage(AImage) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (FImage != nullptr && !FImage->isNull()) {
            QPainter p(this);
            p.drawPixmap(0, 0, *FImage);
        }
    }
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(AEvent);
        // The native handle is null until the window has been created, hence the test.
        if (QWindow* fenetre = window()->windowHandle(); fenetre != nullptr)
            fenetre->startSystemMove();
    }

private:
    // Points at the form's own FImageFond, so a picture replaced by SetMessage is painted here
    // without being passed again.
    const QPixmap* FImage;
};

// The cross: a press closes the form as cancelled rather than moving it.
class TCroix : public QLabel
{
public:
    TCroix(QWidget* AParent, TFicheAffichageMessageAvecPhoto* AFiche) : QLabel(AParent), FFiche(AFiche) {}

protected:
    // Any mouse button closes. The press is not passed to the base class, so it stays accepted and
    // does not reach TFondPhoto, which would start a move.
    void mousePressEvent(QMouseEvent*) override { FFiche->Fermer(2); }

private:
    TFicheAffichageMessageAvecPhoto* FFiche;
};

} // namespace

QPixmap DessinCroixFermeture()
{
    QPixmap image(12, 12);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.drawLine(QPointF(2, 2), QPointF(10, 10));
    p.drawLine(QPointF(10, 2), QPointF(2, 10));
    return image;
}

TFicheAffichageMessageAvecPhoto::TFicheAffichageMessageAvecPhoto(QWidget* AParent) : TKXSkinFormArrondie(AParent)
{
    setObjectName(QStringLiteral("FicheAffichagePhoto"));
    SetBordure(false);
    SetAvecTitre(false);
    SetCaption(QString());
    FFond = new TFondPhoto(Client(), &FImageFond);
    FLabel2 = new QLabel(FFond);
    FLabel1 = new QLabel(FFond);
    for (QLabel* l : {FLabel1, FLabel2}) {
        l->setWordWrap(true);
        // Presses fall through the texts to the picture below, so the window can be dragged by
        // them too.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* croix = new TCroix(FFond, this);
    croix->setPixmap(DessinCroixFermeture());
    croix->setCursor(Qt::PointingHandCursor);
    croix->setVisible(true);
    FCroix = croix;
    FBtnFermer = new TKXbsSkinButton(FFond);
    FBtnFermer->SetCaption(QStringLiteral("Fermer"));
    FBtnFermer->OnClick = [this](auto*) { Fermer(1); };
}

void TFicheAffichageMessageAvecPhoto::SetMessage(const QString& APremier, const QString& ASecond,
                                                 const QPixmap& AImageFond)
{
    FLabel2->setText(APremier);
    FLabel1->setText(ASecond);
    FImageFond = AImageFond;
    const QSize client = AImageFond.isNull() ? QSize(300, 160) : AImageFond.size();
    // The window is the client plus the border round it (no band: the picture is the whole face).
    resize(client.width() + 2 * BorderWidth(), client.height() + 2 * BorderWidth());
    FFond->setGeometry(0, 0, client.width(), client.height());
    // Without a picture W is 300 and H is 160: the cross starts at x 282, the upper text spans y
    // 12 to 65, the lower one 65 to 118, and the button sits at (208, 126). The max calls keep the
    // texts at least one pixel in size on a tiny picture.
    const int W = client.width();
    const int H = client.height();
    FCroix->setGeometry(W - 18, 6, 12, 12);
    FLabel2->setGeometry(12, 12, std::max(W - 36, 1), std::max(H / 3, 1));
    FLabel1->setGeometry(12, 12 + H / 3, std::max(W - 24, 1), std::max(H / 3, 1));
    FBtnFermer->setGeometry(W - 92, H - 34, 80, 24);
    update();
}

void TFicheAffichageMessageAvecPhoto::Fermer(int AModalResult)
{
    // Stored before close(), since hiding the window is what lets the waiting loop end and read
    // it.
    FModalResult = AModalResult;
    close();
}

int AfficherMessageAvecPhoto(const QString& APremier, const QString& ASecond, const QPixmap& AImage)
{
    TFicheAffichageMessageAvecPhoto fiche;
    if (Ref<IGestionSkin> gestion = GestionSkin())
        fiche.AppliquerSkin(gestion->GetSkinDataCourant());
    fiche.SetMessage(APremier, ASecond, AImage);
    fiche.setWindowModality(Qt::ApplicationModal);
    // The form is a local variable, so Qt must not delete it on close.
    fiche.setAttribute(Qt::WA_DeleteOnClose, false);
    QEventLoop boucle;
    QPointer<TFicheAffichageMessageAvecPhoto> garde(&fiche);
    fiche.show();
    // Sleeps until events arrive, handles them, then checks again whether the form is still shown.
    while (garde && fiche.isVisible())
        boucle.processEvents(QEventLoop::WaitForMoreEvents);
    return fiche.ModalResult();
}

} // namespace orv
