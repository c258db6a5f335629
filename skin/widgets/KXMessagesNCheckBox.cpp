/*
 * Edits and reads the texts and choices held by a dialog's frame. Every call looks the frame up
 * again with a checked cast, so without a suitable frame setters do nothing and getters return a
 * neutral value. Additions and changes of text or size go through Changer, which alters the frame
 * and refits the dialog around it. Accessors for the state of a check box or radio button go
 * through SurChoix, which finds it by name and runs a small function on it. The constructors at
 * the end install the frame class that the cast expects.
 */
#include "skin/widgets/KXMessagesNCheckBox.h"

#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXRadioButton.h"

namespace orv {

// The result is not cached, so a frame replaced in the dialog is picked up at the next call. The
// cast gives null for a frame of another class.
TFrameNCheckBox* TKXCustomNCheckBox::Cadre() const
{
    return FParent ? dynamic_cast<TFrameNCheckBox*>(FParent->Cadre()) : nullptr;
}

// Without a frame AChangement is not called at all, which is why it can take a reference.
void TKXCustomNCheckBox::Changer(const std::function<void(TFrameNCheckBox&)>& AChangement)
{
    TFrameNCheckBox* cadre = Cadre();
    if (cadre == nullptr)
        return;
    AChangement(*cadre);
    // The frame is laid out before the dialog is fitted to it; in the other order the dialog would
    // take the size from before the change.
    cadre->Disposer();
    // The dialog always wraps its frame.
    FParent->AjusterAuCadre();
}

void TKXCustomNCheckBox::AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                            bool AChecked, const TNotifyEventControle& AOnClick)
{
    // The last argument selects the kind: false makes a check box, while AjouterUnRadioButton
    // passes true to the same frame method.
    Changer(
        [&](TFrameNCheckBox& c) { c.AjouterCheckBox(ATexte, ANiveau, ANom, APosition, AChecked, AOnClick, false); });
}

void TKXCustomNCheckBox::AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                              bool AChecked, const TNotifyEventControle& AOnClick)
{
    Changer([&](TFrameNCheckBox& c) { c.AjouterCheckBox(ATexte, ANiveau, ANom, APosition, AChecked, AOnClick, true); });
}

void TKXCustomNCheckBox::AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition,
                                         const TNotifyEventControle& AOnClick)
{
    // A button takes a name too, but has no level and no checked state.
    Changer([&](TFrameNCheckBox& c) { c.AjouterBouton(ATitre, ANom, APosition, AOnClick); });
}

void TKXCustomNCheckBox::SupprimerUneCkeckBox(const QString& ANom)
{
    // The remaining choices keep their places until the next layout.
    if (TFrameNCheckBox* c = Cadre())
        c->SupprimerChoix(ANom);
}

void TKXCustomNCheckBox::SupprimerUnRadioButton(const QString& ANom)
{
    // Check boxes and radio buttons are removed by name through the same frame method, so the kind
    // makes no difference.
    SupprimerUneCkeckBox(ANom);
}

namespace {
// ADefaut is returned both when there is no frame and when no check box or radio button has the
// name, so a caller cannot tell these cases apart. R is deduced from ADefaut, and what AF returns
// is converted to it.
template <class R, class F>
R SurChoix(TFrameNCheckBox* ACadre, const QString& ANom, R ADefaut, F AF)
{
    if (ACadre == nullptr)
        return ADefaut;
    if (TKXCustomCBRB* c = ACadre->GetChoixCBRB(ANom))
        return AF(*c);
    return ADefaut;
}
} // namespace

bool TKXCustomNCheckBox::GetCheckBoxVisible(const QString& ANom) const
{
    TFrameNCheckBox* c = Cadre();
    QWidget* w = c ? c->Choix(ANom) : nullptr;
    // isHidden reads the choice's own flag. isVisible would be false for every choice until the
    // dialog itself is on screen.
    return w != nullptr && !w->isHidden();
}

void TKXCustomNCheckBox::SetCheckBoxVisible(const QString& ANom, bool AValue)
{
    if (TFrameNCheckBox* c = Cadre())
        if (QWidget* w = c->Choix(ANom))
            w->setVisible(AValue);
}

bool TKXCustomNCheckBox::GetCheckBoxEnabled(const QString& ANom) const
{
    TFrameNCheckBox* c = Cadre();
    QWidget* w = c ? c->Choix(ANom) : nullptr;
    // Unlike isHidden above, isEnabled also depends on the parents: a choice set enabled still
    // answers false while its dialog is disabled.
    return w != nullptr && w->isEnabled();
}

void TKXCustomNCheckBox::SetCheckBoxEnabled(const QString& ANom, bool AValue)
{
    if (TFrameNCheckBox* c = Cadre())
        if (QWidget* w = c->Choix(ANom))
            w->setEnabled(AValue);
}

bool TKXCustomNCheckBox::GetCheckBoxAllowGrayed(const QString& ANom) const
{
    return SurChoix(Cadre(), ANom, false, [](TKXCustomCBRB& c) { return c.AllowGrayed(); });
}

void TKXCustomNCheckBox::SetCheckBoxAllowGrayed(const QString& ANom, bool AValue)
{
    // SurChoix must return something, so the setters pass 0 as the default, return 0 from the
    // lambda and drop the result.
    SurChoix(Cadre(), ANom, 0, [AValue](TKXCustomCBRB& c) {
        c.SetAllowGrayed(AValue);
        return 0;
    });
}

TCheckBoxState TKXCustomNCheckBox::GetCheckBoxState(const QString& ANom) const
{
    // A name that is not found reads as cbUnchecked, just like a choice that is really unchecked.
    return SurChoix(Cadre(), ANom, TCheckBoxState::cbUnchecked, [](TKXCustomCBRB& c) { return c.State(); });
}

void TKXCustomNCheckBox::SetCheckBoxState(const QString& ANom, TCheckBoxState AValue)
{
    SurChoix(Cadre(), ANom, 0, [AValue](TKXCustomCBRB& c) {
        c.SetState(AValue);
        return 0;
    });
}

bool TKXCustomNCheckBox::GetCheckBoxChecked(const QString& ANom) const
{
    return SurChoix(Cadre(), ANom, false, [](TKXCustomCBRB& c) { return c.Checked(); });
}

void TKXCustomNCheckBox::SetCheckBoxChecked(const QString& ANom, bool AValue)
{
    SurChoix(Cadre(), ANom, 0, [AValue](TKXCustomCBRB& c) {
        c.SetChecked(AValue);
        return 0;
    });
}

int TKXCustomNCheckBox::GetCheckBoxGroupe(const QString& ANom) const
{
    return SurChoix(Cadre(), ANom, 0, [](TKXCustomCBRB& c) {
        // Only TKXCustomRadioButton has a group index. A check box fails the cast and answers 0,
        // the same as a radio button whose index is 0.
        auto* r = dynamic_cast<TKXCustomRadioButton*>(&c);
        return r ? r->GroupeIndex() : 0;
    });
}

void TKXCustomNCheckBox::SetCheckBoxGroupe(const QString& ANom, int AValue)
{
    SurChoix(Cadre(), ANom, 0, [AValue](TKXCustomCBRB& c) {
        // A check box fails the cast and is left unchanged, with no sign to the caller.
        if (auto* r = dynamic_cast<TKXCustomRadioButton*>(&c))
            r->SetGroupeIndex(AValue);
        return 0;
    });
}

TNotifyEventControle TKXCustomNCheckBox::GetCheckBoxOnClick(const QString& ANom) const
{
    // The caller gets a copy of the handler; with no such choice it is a default-built one, so
    // test it before calling.
    return SurChoix(Cadre(), ANom, TNotifyEventControle(), [](TKXCustomCBRB& c) { return c.OnClick; });
}

void TKXCustomNCheckBox::SetCheckBoxOnClick(const QString& ANom, const TNotifyEventControle& AValue)
{
    SurChoix(Cadre(), ANom, 0, [&AValue](TKXCustomCBRB& c) {
        // Replaces the handler held in OnClick; it does not add a second one.
        c.OnClick = AValue;
        return 0;
    });
}

QString TKXCustomNCheckBox::GetNomIemeCheckBoxVisible(int AIeme) const
{
    TFrameNCheckBox* c = Cadre();
    // AIeme is passed on unchanged, so its first value and its limits are those of the frame's
    // method.
    return c ? c->GetNomIemeChoixVisible(AIeme) : QString();
}

int TKXCustomNCheckBox::NbCheckBox() const
{
    TFrameNCheckBox* c = Cadre();
    return c ? c->NbChoixVisibles() : 0;
}

// Writes a getter and a setter for one text. Nom serves both as the method name and as the frame's
// member name, so the two must match. The setter leaves early when the text is the same, which
// spares a layout and a resize.
#define ORV_TEXTE_NCHECKBOX(Nom)                                                                                       \
    QString TKXCustomNCheckBox::Nom() const                                                                            \
    {                                                                                                                  \
        TFrameNCheckBox* c = Cadre();                                                                                  \
        return c ? c->Nom : QString();                                                                                 \
    }                                                                                                                  \
    void TKXCustomNCheckBox::Set##Nom(const QString& AValue)                                                           \
    {                                                                                                                  \
        TFrameNCheckBox* c = Cadre();                                                                                  \
        if (c == nullptr || c->Nom == AValue)                                                                          \
            return;                                                                                                    \
        Changer([&](TFrameNCheckBox& f) { f.Nom = AValue; });                                                          \
    }
// Expands to TitreMessage() and SetTitreMessage(), both working on the frame's TitreMessage.
// Another text needs a QString member of that name in the frame and both declarations in the
// header.
ORV_TEXTE_NCHECKBOX(TitreMessage)
ORV_TEXTE_NCHECKBOX(TexteMessage)
ORV_TEXTE_NCHECKBOX(TitreQuestion)
ORV_TEXTE_NCHECKBOX(TexteQuestion)
#undef ORV_TEXTE_NCHECKBOX

QString TKXCustomNCheckBox::TexteCheckBoxBas() const
{
    TFrameNCheckBox* c = Cadre();
    return c ? c->TexteCheckBoxBas : QString();
}

void TKXCustomNCheckBox::SetTexteCheckBoxBas(const QString& AValue)
{
    TFrameNCheckBox* c = Cadre();
    if (c == nullptr || c->TexteCheckBoxBas == AValue)
        return;
    // Written out instead of using the macro because the font is set as well. Both changes are
    // made inside the lambda, so the layout that follows already measures the text at 9 points.
    Changer([&](TFrameNCheckBox& f) {
        f.TexteCheckBoxBas = AValue;
        QFont police = f.CheckBoxBas()->font();
        police.setPointSize(9);
        f.CheckBoxBas()->setFont(police);
    });
}

bool TKXCustomNCheckBox::CheckBoxBasChecked() const
{
    TFrameNCheckBox* c = Cadre();
    return c != nullptr && c->CheckBoxBas()->Checked();
}

// This check box is part of the frame and not one of the named choices, so no name is needed and
// SurChoix is not used.
void TKXCustomNCheckBox::SetCheckBoxBasChecked(bool AValue)
{
    if (TFrameNCheckBox* c = Cadre())
        c->CheckBoxBas()->SetChecked(AValue);
}

// The same pair for whole numbers, answering 0 without a frame. Calling SetLargeur(400) twice lays
// the frame out once, since the second call finds 400 already there.
#define ORV_TAILLE_NCHECKBOX(Nom)                                                                                      \
    int TKXCustomNCheckBox::Nom() const                                                                                \
    {                                                                                                                  \
        TFrameNCheckBox* c = Cadre();                                                                                  \
        return c ? c->Nom : 0;                                                                                         \
    }                                                                                                                  \
    void TKXCustomNCheckBox::Set##Nom(int AValue)                                                                      \
    {                                                                                                                  \
        TFrameNCheckBox* c = Cadre();                                                                                  \
        if (c == nullptr || c->Nom == AValue)                                                                          \
            return;                                                                                                    \
        Changer([&](TFrameNCheckBox& f) { f.Nom = AValue; });                                                          \
    }
ORV_TAILLE_NCHECKBOX(HauteurMin)
ORV_TAILLE_NCHECKBOX(HauteurMax)
ORV_TAILLE_NCHECKBOX(Largeur)
#undef ORV_TAILLE_NCHECKBOX

// ---- The five boxes ------------------------------------------------------------------------

TKXSkinBoiteDeDialogueNCheckBox::TKXSkinBoiteDeDialogueNCheckBox(QWidget* AOwner, TKXBDBoutons ABoutons,
                                                                 const QString& ACaption, TKXbsSkinData* ASkinData)
    : TKXSkinBoiteDeDialogue(AOwner, ABoutons, ACaption, ClasseCadre<TFrameNCheckBox>(), ASkinData)
{}

// Naming TFrameNCheckBox here is what makes the cast in Cadre() succeed. The true asks for the
// edition's name: if that is "Demo", the caption is "Confirmation - Demo".
TKXConfirmationNCheckBox::TKXConfirmationNCheckBox(QWidget* AOwner, TKXBDBoutons ABoutons, TKXbsSkinData* ASkinData)
    : TKXcustomConfirmation(AOwner, ABoutons, ClasseCadre<TFrameNCheckBox>(), ASkinData,
                            LegendeMessage(KXMessages_KXMessageConfiramtion(), true))
{}

// The caption passed is not null, so the base does not build its own with the software's name. The
// final false removes the band's close button, leaving the row's KXBFermer.
TKXInformationNCheckBox::TKXInformationNCheckBox(QWidget* AOwner, TKXbsSkinData* ASkinData)
    : TKXCustomInformation(AOwner, ClasseCadre<TFrameNCheckBox>(), ASkinData,
                           LegendeMessage(KXMessages_KXMessageInformation(), true), false)
{}

// The queue flag comes from TKXCustomErreur, so this box can wait its turn like a plain error box.
TKXErreurNCheckBox::TKXErreurNCheckBox(QWidget* AOwner, TKXbsSkinData* ASkinData)
    : TKXCustomErreur(AOwner, ClasseCadre<TFrameNCheckBox>(), ASkinData,
                      LegendeMessage(KXMessages_KXMessageErreur(), true), false)
{}

// The caption goes to the base as given, without LegendeMessage, so a null one is for TKXMrFiche
// to handle.
TKXMrFicheNCheckBox::TKXMrFicheNCheckBox(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkinData)
    : TKXMrFiche(AOwner, ACaption, ClasseCadre<TFrameNCheckBox>(), ASkinData)
{}

} // namespace orv
