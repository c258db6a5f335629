#pragma once
// The frame of the message boxes shown to users: top to bottom a bold message title, the message,
// a bold question title, the question, named choices (check boxes, radio buttons or buttons,
// indented by level) and one check box at the bottom. It grows with its content up to its
// maximum height, then scrolls with its own bar.

#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/KXFrame.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QLabel>
#include <vector>

namespace orv {

class TKXCustomCBRB;
class TKXSkinCheckBox;
class TKXbsSkinScrollBar;

class TFrameNCheckBox : public TKXFrame
{
public:
    explicit TFrameNCheckBox(QWidget* AOwner = nullptr);
    ~TFrameNCheckBox() override;

    // The four texts, the bottom check box's text: an empty one hides its control.
    QString TitreMessage, TexteMessage, TitreQuestion, TexteQuestion, TexteCheckBoxBas;
    int Largeur = MesuresCadreNCheckBox::Largeur;
    int HauteurMin = MesuresCadreNCheckBox::HauteurMin;
    int HauteurMax = MesuresCadreNCheckBox::HauteurMax;

    // Texts, widths, choices and heights laid out again from the fields above.
    void Disposer();

    // ANom empty: named after its caption. APosition negative or past the end: appended.
    TKXCustomCBRB* AjouterCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                   bool AChecked, const TNotifyEventControle& AOnClick, bool ARadio);
    QWidget* AjouterBouton(const QString& ATitre, const QString& ANom, int APosition,
                           const TNotifyEventControle& AOnClick);
    // Whether a choice of that name was there.
    bool SupprimerChoix(const QString& ANom);
    QWidget* Choix(const QString& ANom) const;
    TKXCustomCBRB* GetChoixCBRB(const QString& ANom) const;
    // The name of the AIeme visible choice counting from 1, empty when there is none.
    QString GetNomIemeChoixVisible(int AIeme) const;
    int NbChoixVisibles() const;

    QLabel* LabelTitreMessage() const { return FLabels[0]; }
    QLabel* LabelMessage() const { return FLabels[1]; }
    QLabel* LabelTitreQuestion() const { return FLabels[2]; }
    QLabel* LabelMessageQuestion() const { return FLabels[3]; }
    QWidget* PanelMessages() const { return FPanelMessages; }
    QWidget* PanelCheckBox() const { return FPanelCheckBox; }
    TKXSkinCheckBox* CheckBoxBas() const { return FCheckBoxBas; }
    TKXbsSkinScrollBar* ScrollBar() const { return FScrollBar; }
    const TDispositionCadreNCheckBox& Disposition() const { return FDisposition; }

private:
    void Inserer(const QString& ANom, QWidget* AControle, int APosition);

    TKXbsSkinScrollBar* FScrollBar;
    QWidget* FPanelMessages;
    std::array<QLabel*, 4> FLabels{};
    QWidget* FPanelCheckBox;
    TKXSkinCheckBox* FCheckBoxBas;
    std::vector<std::pair<QString, QWidget*>> FChoix;
    TDispositionCadreNCheckBox FDisposition;
};

} // namespace orv
