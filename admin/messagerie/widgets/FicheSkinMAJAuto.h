#pragma once
// The automatic update's dialog "Mise à jour automatique": the new build offered with its date
// and its release notes, its download shown as it runs, then its installation offered; or, in
// the up-to-date mode, only the running build stated. Everything it shows comes from the
// session's model; the dialog draws it again whenever the download moves the model on.

#include "messaging/MajAuto.h"

#include <QDialog>
#include <functional>

class QLabel;
class QUrl;

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinGauge;
class TKXSkinCheckBox;

class TFicheSkinMAJAuto : public QDialog
{
public:
    explicit TFicheSkinMAJAuto(TModeleFicheMajAuto& AModele, QWidget* AParent = nullptr);
    ~TFicheSkinMAJAuto() override;

    // The controls follow the model again.
    void Rafraichir();
    // Releasing the mouse on the link: the notes open only at a web address.
    void OuvrirLien();

    void done(int AResultat) override;

    QLabel* LabelVersionDisponible() const { return FLabelVersionDisponible; }
    QLabel* LabelDateMaj() const { return FLabelDateMaj; }
    QLabel* LienHypertexte() const { return FLienHypertexte; }
    QLabel* LabelIndicationMenuAssistance() const { return FLabelIndication; }
    QLabel* LbProgression() const { return FLbProgression; }
    TKXbsSkinGauge* Jauge() const { return FJauge; }
    TKXSkinCheckBox* CBAlerteMaj() const { return FCBAlerteMaj; }
    TKXbsSkinButton* BtnFermer() const { return FBtnFermer; }
    TKXbsSkinButton* BtnAnnuler() const { return FBtnAnnuler; }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    void Conclure();

    TModeleFicheMajAuto& FModele;
    QLabel* FLabelVersionDisponible;
    QLabel* FLabelDateMaj;
    QLabel* FLienHypertexte;
    QLabel* FLabelIndication;
    QLabel* FLbProgression;
    TKXbsSkinGauge* FJauge;
    TKXSkinCheckBox* FCBAlerteMaj;
    TKXbsSkinButton* FBtnFermer;
    TKXbsSkinButton* FBtnAnnuler;
};

// Who opens the notes page (the desktop's browser unless a test says otherwise); gives back the
// one it replaces.
using TypeOuvertureLienMajAuto = std::function<bool(const QUrl&)>;
TypeOuvertureLienMajAuto InstallerOuvertureLienMajAuto(TypeOuvertureLienMajAuto AOuverture);

// The dialog shown modally over the model. In service mode or without a display nobody can
// answer it: the answer is then a cancel.
TModeleFicheMajAuto::TypeResultat AfficherFicheSkinMAJAuto(TModeleFicheMajAuto& AModele);

void InitialiserUniteFicheSkinMAJAuto();
void FinaliserUniteFicheSkinMAJAuto();

} // namespace orv
