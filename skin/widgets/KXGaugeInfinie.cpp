/*
 * Draws an endless progress train on a worker thread and shows it from the GUI thread. The worker
 * steps FAnimation and paints FTrame while holding FVerrou, then queues an update(); paintEvent
 * takes the latest frame under the same mutex. Setters change what the worker reads under FVerrou
 * and rebuild the motif strip after releasing it, because the mutex is not recursive and the
 * strip's builder locks it itself. FSignal serves both sides: it wakes the worker on start, stop
 * and end, and wakes AttendreTrames on each frame.
 */
#include "skin/widgets/KXGaugeInfinie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/BitmapChangeColor.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/UtilitairesCouleur.h"

#include <QPainter>

namespace orv {

// FGauge is declared before FThread, so the reference is bound before Execute can run. The thread
// starts at once, and what it reads in the gauge must be ready by then.
TAnimationThread::TAnimationThread(TKXGaugeInfinie& AGauge) : FGauge(AGauge), FThread([this] { Execute(); }) {}

TAnimationThread::~TAnimationThread()
{
    Terminer();
}

void TAnimationThread::Terminer()
{
    if (!FThread.joinable())
        return;
    {
        // FFin is set under the mutex so that the thread cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard verrou(FGauge.FVerrou);
        FGauge.FFin = true;
    }
    FGauge.FSignal.notify_all();
    // The mutex is released by now: the thread needs it to wake, see FFin and leave.
    FThread.join();
}

void TAnimationThread::Execute()
{
    TKXGaugeInfinie& g = FGauge;
    std::unique_lock verrou(g.FVerrou);
    while (!g.FFin) {
        // Stopped: at the gate until started or ended.
        if (!g.FAnimation.EnMarche()) {
            g.FSignal.wait(verrou, [&g] { return g.FFin || g.FAnimation.EnMarche(); });
            continue;
        }
        // One period, cut short by the end; a stop meanwhile leaves the step out.
        if (g.FSignal.wait_for(verrou, g.FPeriode, [&g] { return g.FFin || !g.FAnimation.EnMarche(); }))
            continue;
        g.PasVerrouille();
        verrou.unlock();
        g.DemanderAffichage();
        verrou.lock();
    }
}

TKXGaugeInfinie::TKXGaugeInfinie(QWidget* AParent) : QWidget(AParent), TAvecArrondi(this)
{
    TKXCustomArrondi& a = Arrondi();
    a.SetParentRayonCourbure(false);
    a.SetParentCoinsArrondis(false);
    a.SetRayonCourbure(2);
    a.SetCoinsArrondis(CoinsArrondisParDefaut);
    a.SetBordure(false);
    resize(MesuresJaugeInfinie::Largeur, MesuresJaugeInfinie::Hauteur);
    FImageChargee = ImageProgrammePatience(QStringLiteral("ImageJaugeInfinie"));
    FImage = FImageChargee;
    ImageModifiee();
    FThread = std::make_unique<TAnimationThread>(*this);
}

TKXGaugeInfinie::~TKXGaugeInfinie()
{
    // Joined before the widget goes, since the thread still uses the mutex, the frame and the
    // QObject it posts to.
    FThread.reset();
}

int TKXGaugeInfinie::NbImage() const
{
    std::lock_guard verrou(FVerrou);
    return FAnimation.NbImage();
}

bool TKXGaugeInfinie::EnMarche() const
{
    std::lock_guard verrou(FVerrou);
    return FAnimation.EnMarche();
}

int TKXGaugeInfinie::Position() const
{
    std::lock_guard verrou(FVerrou);
    return FAnimation.Position();
}

void TKXGaugeInfinie::SetCouleur(TColor AValue)
{
    if (AValue == FCouleur)
        return;
    {
        std::lock_guard verrou(FVerrou);
        FCouleur = AValue;
    }
    // Outside the lock above: the rebuild ends in ConstruireBande, which takes FVerrou itself.
    if (FChangeCouleurPicture && !FImage.isNull())
        RecolorerImage();
    update();
}

void TKXGaugeInfinie::SetCouleurFond(TColor AValue)
{
    {
        std::lock_guard verrou(FVerrou);
        FCouleurFond = AValue;
    }
    update();
}

void TKXGaugeInfinie::SetCouleurTransparente(TColor AValue)
{
    {
        std::lock_guard verrou(FVerrou);
        FCouleurTransparente = AValue;
    }
    ConstruireBande();
}

void TKXGaugeInfinie::SetNbImage(int AValue)
{
    {
        std::lock_guard verrou(FVerrou);
        if (std::max(AValue, 1) == FAnimation.NbImage())
            return;
        FAnimation.SetNbImage(AValue);
    }
    if (!FBande.isNull())
        ConstruireBande();
}

void TKXGaugeInfinie::SetChangeCouleurPicture(bool AValue)
{
    if (AValue == FChangeCouleurPicture)
        return;
    FChangeCouleurPicture = AValue;
    // Whichever the new value, as the gauge always did.
    if (!FImage.isNull())
        RecolorerImage();
}

void TKXGaugeInfinie::SetImage(const QImage& AImage)
{
    FImageChargee = AImage;
    FImage = AImage;
    ImageModifiee();
    if (FChangeCouleurPicture && !FImage.isNull())
        RecolorerImage();
}

void TKXGaugeInfinie::SetPeriode(std::chrono::milliseconds APeriode)
{
    {
        std::lock_guard verrou(FVerrou);
        FPeriode = APeriode;
    }
    FSignal.notify_all();
}

void TKXGaugeInfinie::ImageModifiee()
{
    if (FImage.isNull()) {
        FBande = QImage();
        std::lock_guard verrou(FVerrou);
        FBandeTransparente = QImage();
        FAnimation.SetLargeurMotif(0);
    } else {
        // Two pixels of margin above and below: a motif 12 high makes the gauge 16 high. Called
        // without the mutex, because resize can run resizeEvent at once and that locks it too.
        resize(width(), FImage.height() + 4);
        {
            std::lock_guard verrou(FVerrou);
            FAnimation.SetLargeurMotif(FImage.width());
        }
        ConstruireBande();
    }
    update();
}

void TKXGaugeInfinie::RecolorerImage()
{
    QImage image = FImageChargee.convertToFormat(QImage::Format_RGB32);
    const TColor dominante = TUtilitairesCouleur::CouleurDominante(image);
    if (dominante != FCouleur) {
        TBitmapChangeColor changeur;
        changeur.SetTransparentColor(FCouleurTransparente);
        changeur.AjouterCouleursEnCorrespondance(dominante, FCouleur);
        changeur.ChangeImage(image);
    }
    FImage = image;
    ConstruireBande();
    update();
}

void TKXGaugeInfinie::ConstruireBande()
{
    const int nombre = NbImage();
    const QSize taille = TailleBande(FImage.size(), nombre);
    QImage transparente;
    if (taille.isEmpty())
        FBande = QImage();
    else {
        FBande = QImage(taille, QImage::Format_RGB32);
        FBande.fill(VersQColor(FCouleurTransparente));
        {
            QPainter p(&FBande);
            for (int i = 0; i < nombre; ++i)
                p.drawImage(i * (FImage.width() + MesuresJaugeInfinie::Ecart), 0, FImage);
        }
        transparente = AvecTransparence(FBande, FCouleurTransparente);
    }
    // Only the hand-over is locked: until then the thread can go on drawing the previous strip. A
    // null image here makes DessinerTrame fall back to squares.
    std::lock_guard verrou(FVerrou);
    FBandeTransparente = std::move(transparente);
}

void TKXGaugeInfinie::Demarrer()
{
    {
        std::lock_guard verrou(FVerrou);
        FLargeur = width();
        if (!FAnimation.Demarrer(height()))
            return;
        // A first frame at once, so that paintEvent has one to show before the thread's first
        // period is over.
        DessinerTrame();
    }
    FSignal.notify_all();
    update();
}

void TKXGaugeInfinie::Arreter()
{
    {
        // Waits for the step under way.
        std::lock_guard verrou(FVerrou);
        if (!FAnimation.Arreter())
            return;
    }
    // Ends the thread's timed wait early, so that it returns to the gate without a step.
    FSignal.notify_all();
    update();
}

void TKXGaugeInfinie::Pas()
{
    {
        std::lock_guard verrou(FVerrou);
        FLargeur = width();
        PasVerrouille();
    }
    update();
}

void TKXGaugeInfinie::PasVerrouille()
{
    if (!FAnimation.EnMarche())
        return;
    FAnimation.Pas(FLargeur);
    DessinerTrame();
}

void TKXGaugeInfinie::DessinerTrame()
{
    // The strip inside the 2-pixel margin, as high as the squares.
    const QSize taille(std::max(FLargeur - 2 * MesuresJaugeInfinie::Marge, 1), std::max(FAnimation.HauteurCarre(), 1));
    if (FTrame.size() != taille)
        FTrame = QImage(taille, QImage::Format_RGB32);
    // Copies handed out by Trame or taken in paintEvent share these pixels; fill detaches from
    // them first, so a frame being shown is not drawn over.
    FTrame.fill(VersQColor(FCouleurFond));
    QPainter p(&FTrame);
    if (FBandeTransparente.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(FCouleur));
        for (int g = 0; g < FAnimation.NbImage(); ++g)
            p.drawRoundedRect(FAnimation.RectCarre(g), 2.5, 2.5);
    } else
        p.drawImage(FAnimation.Position(), 0, FBandeTransparente);
    p.end();
    ++FNombreTrames;
    FSignal.notify_all();
}

void TKXGaugeInfinie::DemanderAffichage()
{
    // exchange returns the earlier value: true means a request is still queued, and its paint will
    // pick up this frame as well.
    if (FAffichageDemande.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before update, so that a frame drawn from here on can ask again.
            FAffichageDemande = false;
            update();
        },
        Qt::QueuedConnection);
}

QImage TKXGaugeInfinie::Trame() const
{
    std::lock_guard verrou(FVerrou);
    return FTrame;
}

uint64_t TKXGaugeInfinie::NombreTrames() const
{
    std::lock_guard verrou(FVerrou);
    return FNombreTrames;
}

bool TKXGaugeInfinie::AttendreTrames(uint64_t ANombre, std::chrono::milliseconds ADelai) const
{
    // wait_for gives up the mutex while it sleeps, or no frame could be drawn. The count is
    // absolute: with 40 frames drawn, waiting for three more takes an ANombre of 43.
    std::unique_lock verrou(FVerrou);
    return FSignal.wait_for(verrou, ADelai, [&] { return FNombreTrames >= ANombre; });
}

void TKXGaugeInfinie::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // Shown through a parent too: the model starts only a stopped gauge.
    if (FStartAuto)
        Demarrer();
}

void TKXGaugeInfinie::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    if (FStartAuto)
        Arreter();
}

void TKXGaugeInfinie::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Arrondi().SetMAJRegion(true);
    std::lock_guard verrou(FVerrou);
    // The thread must not call width() on a widget, so it works from this copy.
    FLargeur = width();
}

void TKXGaugeInfinie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AppliquerArrondis(true, p, FRegion, rect(), true);
    p.setClipPath(FRegion);
    const QColor trait = VersQColor(JeuCouleursGris().CouleurMoyen2);
    p.setPen(trait);
    p.setBrush(VersQColor(FCouleurFond));
    // The pen adds a pixel to the right and bottom, hence the rectangle one short: 100 by 16 is
    // outlined on columns 0 to 99 and rows 0 to 15.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setClipping(false);
    // With the clip off, one pixel of the outline colour goes just inside each corner, where the
    // rounding may have cut the line.
    for (QPoint coin :
         {QPoint(1, 1), QPoint(1, height() - 2), QPoint(width() - 2, 1), QPoint(width() - 2, height() - 2)})
        p.drawPoint(coin);
    // Stopped, only the frame shows; running, the thread's latest frame.
    QImage trame;
    {
        std::lock_guard verrou(FVerrou);
        if (!FAnimation.EnMarche())
            return;
        // A shared copy, drawn once the mutex is free, so that painting does not hold the thread
        // up.
        trame = FTrame;
    }
    const int m = MesuresJaugeInfinie::Marge;
    p.drawImage(m, m, trame);
}

} // namespace orv
