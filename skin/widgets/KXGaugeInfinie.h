#pragma once
// The endless gauge: a small rounded bar in which a train of squares, or of copies of a motif,
// slides one pixel every 10 ms and starts again from the left, for work whose length cannot be
// foreseen.
//
// The sliding runs on a thread of its own (TAnimationThread), so that the train moves on while
// the GUI thread is busy. Qt lets no thread but the GUI's paint a widget, so the thread draws
// each frame of the inner strip into an image of its own and asks the GUI thread, once per
// frame at most, to show it; the gauge's painting copies the latest frame. A mutex is the gate:
// the thread takes it for each step, the GUI thread for every change the thread reads (colours,
// size, motif) and for reading the frame, and a stopped gauge keeps the thread waiting at it.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesPatience.h"
#include "skin/widgets/KXArrondi.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace orv {

class TKXGaugeInfinie;

// The gauge's painting thread: every period, one step and one frame while the gauge runs; it
// waits at the gate while the gauge is stopped and ends with the gauge.
class TAnimationThread
{
public:
    explicit TAnimationThread(TKXGaugeInfinie& AGauge);
    ~TAnimationThread();
    TAnimationThread(const TAnimationThread&) = delete;
    TAnimationThread& operator=(const TAnimationThread&) = delete;

    // Asks the thread to end and waits for it.
    void Terminer();
    bool Termine() const { return !FThread.joinable(); }

private:
    void Execute();

    TKXGaugeInfinie& FGauge;
    std::thread FThread;
};

class TKXGaugeInfinie : public QWidget, public TAvecArrondi
{
public:
    explicit TKXGaugeInfinie(QWidget* AParent = nullptr);
    ~TKXGaugeInfinie() override;

    // Starts and stops with its showing.
    bool StartAuto() const { return FStartAuto; }
    void SetStartAuto(bool AValue) { FStartAuto = AValue; }
    TColor Couleur() const { return FCouleur; }
    void SetCouleur(TColor AValue);
    TColor CouleurFond() const { return FCouleurFond; }
    void SetCouleurFond(TColor AValue);
    TColor CouleurTransparente() const { return FCouleurTransparente; }
    void SetCouleurTransparente(TColor AValue);
    int NbImage() const;
    // At least 1.
    void SetNbImage(int AValue);
    bool ChangeCouleurPicture() const { return FChangeCouleurPicture; }
    void SetChangeCouleurPicture(bool AValue);
    // The motif; an empty one draws squares in Couleur. Its height + 4 becomes the gauge's.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& AImage);
    const QImage& Bande() const { return FBande; }

    void Demarrer();
    void Arreter();
    bool EnMarche() const;
    int Position() const;
    // One step of the train and its frame, as the thread takes them; nothing while stopped.
    void Pas();
    // The time between two steps of the thread (10 ms); tests that step by hand give a long one.
    void SetPeriode(std::chrono::milliseconds APeriode);
    // The latest frame of the inner strip (gauge width - 4 by the squares' height), and how many
    // the gauge has drawn since its creation.
    QImage Trame() const;
    uint64_t NombreTrames() const;
    // Waits, at most ADelai, until the gauge has drawn ANombre frames since its creation; whether
    // it has. Any thread.
    bool AttendreTrames(uint64_t ANombre, std::chrono::milliseconds ADelai) const;
    const TAnimationThread& Thread() const { return *FThread; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    friend class TAnimationThread;

    void RecolorerImage();
    void ImageModifiee();
    void ConstruireBande();
    // Under the gate: one step and the frame it gives.
    void PasVerrouille();
    void DessinerTrame();
    // From the thread: the GUI thread shows the new frame when it next runs its loop; one
    // request waits at a time.
    void DemanderAffichage();

    bool FStartAuto = false;
    TColor FCouleur{0x0000FF};
    TColor FCouleurFond{0xFFFFFF};
    TColor FCouleurTransparente{0xFF00FF};
    bool FChangeCouleurPicture = false;
    // The motif as loaded: every recolouring starts from it, so that no tint drifts from one
    // colour to the next.
    QImage FImageChargee;
    QImage FImage;
    QImage FBande;
    QPainterPath FRegion;

    // What the thread reads, under the gate.
    mutable std::mutex FVerrou;
    mutable std::condition_variable FSignal;
    TAnimationJauge FAnimation;
    QImage FBandeTransparente;
    int FLargeur = MesuresJaugeInfinie::Largeur;
    std::chrono::milliseconds FPeriode{MesuresJaugeInfinie::PeriodeMs};
    bool FFin = false;
    QImage FTrame;
    uint64_t FNombreTrames = 0;
    std::atomic<bool> FAffichageDemande{false};

    // Last: the thread goes first.
    std::unique_ptr<TAnimationThread> FThread;
};

} // namespace orv
