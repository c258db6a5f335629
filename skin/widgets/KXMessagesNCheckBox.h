/*
 * Gives several dialog classes the same way to hold named choices, by placing one
 * TKXCustomNCheckBox helper in each. The helper stores only a guarded pointer to its dialog and no
 * copy of a text or state, so the frame is the one place where content lives. Code that knows just
 * INCheckBoxable can fill a box without knowing its dialog class. Choices are added first, and the
 * name given then is the key for later calls.
 */
#pragma once
// The message boxes with texts and choices: the skinned general dialog, the confirmation, the
// information and the help box, each hosting a TFrameNCheckBox reached through INCheckBoxable.
// Every change of content refits the dialog to its frame.

#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXMrFiche.h"
#include "skin/widgets/KXSkinBoiteDeDialogue.h"
#include "skin/widgets/KXSkinCadreNCheckBox.h"

#include <QPointer>

namespace orv {

class TKXCustomCBRB;

// Works on its dialog's frame when that frame is a TFrameNCheckBox, and does nothing otherwise
// (getters answer empty, False, 0 or none); names no choice bears are ignored.
class TKXCustomNCheckBox
{
public:
    // Called from the boxes' member initialisers, while the box is still being built, so it only
    // stores the pointer.
    explicit TKXCustomNCheckBox(TKXCustomBoiteDeDialogue* AParent) : FParent(AParent) {}

    // ANom is what the removal and state methods look a choice up by; give one to any choice that
    // must be read back.
    void AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom = {}, int APosition = -1,
                            bool AChecked = false, const TNotifyEventControle& AOnClick = {});
    void AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom = {}, int APosition = -1,
                              bool AChecked = false, const TNotifyEventControle& AOnClick = {});
    void AjouterUnBouton(const QString& ATitre, const QString& ANom = {}, int APosition = -1,
                         const TNotifyEventControle& AOnClick = {});
    void SupprimerUneCkeckBox(const QString& ANom);
    void SupprimerUnRadioButton(const QString& ANom);

    bool GetCheckBoxVisible(const QString& ANom) const;
    void SetCheckBoxVisible(const QString& ANom, bool AValue);
    bool GetCheckBoxEnabled(const QString& ANom) const;
    void SetCheckBoxEnabled(const QString& ANom, bool AValue);
    bool GetCheckBoxAllowGrayed(const QString& ANom) const;
    void SetCheckBoxAllowGrayed(const QString& ANom, bool AValue);
    TCheckBoxState GetCheckBoxState(const QString& ANom) const;
    void SetCheckBoxState(const QString& ANom, TCheckBoxState AValue);
    // False also stands for a name that is not found, so a misspelt ANom looks like an unchecked
    // choice.
    bool GetCheckBoxChecked(const QString& ANom) const;
    void SetCheckBoxChecked(const QString& ANom, bool AValue);
    // A radio button's group; 0 for any other choice.
    int GetCheckBoxGroupe(const QString& ANom) const;
    void SetCheckBoxGroupe(const QString& ANom, int AValue);
    TNotifyEventControle GetCheckBoxOnClick(const QString& ANom) const;
    void SetCheckBoxOnClick(const QString& ANom, const TNotifyEventControle& AValue);
    QString GetNomIemeCheckBoxVisible(int AIeme) const;
    int NbCheckBox() const;

    QString TitreMessage() const;
    // A new text is laid out and the dialog refitted at once, so four texts set in a row mean four
    // layouts.
    void SetTitreMessage(const QString& AValue);
    QString TexteMessage() const;
    void SetTexteMessage(const QString& AValue);
    QString TitreQuestion() const;
    void SetTitreQuestion(const QString& AValue);
    QString TexteQuestion() const;
    void SetTexteQuestion(const QString& AValue);
    QString TexteCheckBoxBas() const;
    void SetTexteCheckBoxBas(const QString& AValue);
    bool CheckBoxBasChecked() const;
    void SetCheckBoxBasChecked(bool AValue);
    int HauteurMin() const;
    void SetHauteurMin(int AValue);
    int HauteurMax() const;
    void SetHauteurMax(int AValue);
    int Largeur() const;
    void SetLargeur(int AValue);

    // Null once the dialog is gone or when it hosts another kind of frame. Ask again after a
    // change of frame instead of keeping the pointer.
    TFrameNCheckBox* Cadre() const;

private:
    // AChangement runs before this returns or not at all, so callers may capture their arguments
    // by reference.
    void Changer(const std::function<void(TFrameNCheckBox&)>& AChangement);

    QPointer<TKXCustomBoiteDeDialogue> FParent;
};

// What the four boxes answer: their texts and choices.
class INCheckBoxable
{
public:
    virtual ~INCheckBoxable() = default;
    // The helper is a member of the box, so the reference must not be kept after the box is
    // destroyed.
    virtual TKXCustomNCheckBox& NCheckBox() = 0;
};

// The dialog base comes first and the interface, which is not a QObject, second: Qt's meta-object
// compiler expects that order. From a plain dialog pointer, the interface is reached by
// dynamic_cast.
class TKXSkinBoiteDeDialogueNCheckBox : public TKXSkinBoiteDeDialogue, public INCheckBoxable
{
public:
    explicit TKXSkinBoiteDeDialogueNCheckBox(QWidget* AOwner = nullptr, TKXBDBoutons ABoutons = {},
                                             const QString& ACaption = {}, TKXbsSkinData* ASkinData = nullptr);
    TKXCustomNCheckBox& NCheckBox() override { return FNCheckBox; }

private:
    // Built after the dialog base and destroyed before it, so it must not be used from the base's
    // constructor or destructor.
    TKXCustomNCheckBox FNCheckBox{this};
};

class TKXConfirmationNCheckBox : public TKXcustomConfirmation, public INCheckBoxable
{
public:
    // There is no frame class parameter: with another frame the helper would find nothing to work
    // on.
    explicit TKXConfirmationNCheckBox(QWidget* AOwner = nullptr,
                                      TKXBDBoutons ABoutons = {TKXBDBouton::KXBYes, TKXBDBouton::KXBNo},
                                      TKXbsSkinData* ASkinData = nullptr);
    TKXCustomNCheckBox& NCheckBox() override { return FNCheckBox; }

private:
    TKXCustomNCheckBox FNCheckBox{this};
};

// No close button in its band.
class TKXInformationNCheckBox : public TKXCustomInformation, public INCheckBoxable
{
public:
    explicit TKXInformationNCheckBox(QWidget* AOwner = nullptr, TKXbsSkinData* ASkinData = nullptr);
    TKXCustomNCheckBox& NCheckBox() override { return FNCheckBox; }

private:
    TKXCustomNCheckBox FNCheckBox{this};
};

// No close button in its band.
class TKXErreurNCheckBox : public TKXCustomErreur, public INCheckBoxable
{
public:
    explicit TKXErreurNCheckBox(QWidget* AOwner = nullptr, TKXbsSkinData* ASkinData = nullptr);
    TKXCustomNCheckBox& NCheckBox() override { return FNCheckBox; }

private:
    TKXCustomNCheckBox FNCheckBox{this};
};

// Takes its caption from the caller, as the general dialog does; the confirmation, information and
// error boxes build theirs with LegendeMessage.
class TKXMrFicheNCheckBox : public TKXMrFiche, public INCheckBoxable
{
public:
    explicit TKXMrFicheNCheckBox(QWidget* AOwner = nullptr, const QString& ACaption = {},
                                 TKXbsSkinData* ASkinData = nullptr);
    TKXCustomNCheckBox& NCheckBox() override { return FNCheckBox; }

private:
    TKXCustomNCheckBox FNCheckBox{this};
};

} // namespace orv
