#pragma once
// The skinned wait form with trace: a text, an optional gauge, an optional trace area and a
// button that interrupts the work, or closes the form once the work is done. While it shows,
// the program's other windows are disabled. Terminer waits for "Fermer" on the event loop.

#include "skin/model/ReglesPatience.h"
#include "skin/widgets/KXFormArrondie.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinGauge;
class TKXbsSkinScrollBar;
class TKXSkinMemo;

class TFichePatience : public TKXSkinFormArrondie
{
public:
    explicit TFichePatience(QWidget* AParent = nullptr);
    ~TFichePatience() override;

    QWidget* PanelPere() const { return FPanelPere; }
    QLabel* PanelTexte() const { return FPanelTexte; }
    QWidget* PanelBouton() const { return FPanelBouton; }
    TKXbsSkinButton* BtnInterrompre() const { return FBtnInterrompre; }
    QWidget* PanelGauge() const { return FPanelGauge; }
    QLabel* PanelPourcent() const { return FPanelPourcent; }
    TKXbsSkinGauge* ProgressBar() const { return FProgressBar; }
    QWidget* PanelTrace() const { return FPanelTrace; }
    TKXSkinMemo* Memo1() const { return FMemo1; }

    bool PrefixerTrace() const { return FPrefixerTrace; }
    void SetPrefixerTrace(bool AValue) { FPrefixerTrace = AValue; }
    bool Termine() const { return FTermine; }
    void SetTermine(bool AValue) { FTermine = AValue; }
    // The button was clicked or the form hidden: the work stops between its steps.
    bool Interrompu() const { return FInterrompu; }

    void AjouterTrace(const QString& ATexte);
    // The work is over: "&Fermer" on the button, "Fin de traitement" in the trace, and the event
    // loop runs until the button is clicked, the form hidden or the application quits.
    void Terminer();
    void InterrompreClick();
    // The client size the parts shown ask for.
    QSize TailleVoulue() const;
    // The form sized for it.
    void Redimensionner();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void FinAttente();

    QWidget* FPanelPere;
    QLabel* FPanelTexte;
    QWidget* FPanelBouton;
    TKXbsSkinButton* FBtnInterrompre;
    QWidget* FPanelGauge;
    QLabel* FPanelPourcent;
    TKXbsSkinGauge* FProgressBar;
    QWidget* FPanelTrace;
    TKXSkinMemo* FMemo1;
    TKXbsSkinScrollBar* FScrollBar;
    TListeFenetresDesactivees FFenetresDesactivees;
    bool FPrefixerTrace = false;
    bool FTermine = false;
    bool FInterrompu = false;
    QPointer<QEventLoop> FBoucle;
};

// The form for the application: the skin data (may be none), the title in the band, the text,
// and which parts show. Not interruptible, the button reads "&Fermer" from the start.
TFichePatience* CreerEcranPatience(TKXbsSkinData* ASkinData, const QString& ATitre, const QString& ATexte, bool AGauge,
                                   bool AInterruptible, bool ATrace, bool APrefixerTrace);

} // namespace orv
