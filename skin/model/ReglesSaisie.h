#pragma once
// The rules of the check boxes, radio buttons, group boxes, in-place input, integer edits and
// memos, as functions of plain values so that they can be checked without a display: the state a
// click gives and the size a caption asks for, the group box's caption band, the input state
// byte with its key filters, an integer edit's keys and bounds, and the limits a memo puts on its
// lines.

#include "platform/rtl/ResourceString.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orv {

// ---- Check boxes and radio buttons ---------------------------------------------------------

enum class TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };

// A check box's click: unchecked goes grayed with AllowGrayed and checked otherwise; checked goes
// unchecked; grayed goes checked.
TCheckBoxState EtatApresClicCase(TCheckBoxState AEtat, bool AAllowGrayed);
// A radio button's click: it is checked, whatever it was.
inline TCheckBoxState EtatApresClicRadio(TCheckBoxState)
{
    return TCheckBoxState::cbChecked;
}

// What a caption asks for: the text height of "W", the caption's width on one line, or its
// height measured with word breaks in the width the control leaves it.
struct TMesuresLegende
{
    int HauteurW = 0;
    int LargeurLigne = 0;
    int HauteurMesuree = 0; // with word breaks
    bool Vide = false;
};
struct TTailleControle
{
    int Width = 0;
    int Height = 0;
    bool operator==(const TTailleControle&) const = default;
};

// The check box sized to its caption: height max(box, caption + 2) + 4; width the caption plus
// the box plus 14, 12 less for an empty caption. With word wrap the width stays AWidth.
TTailleControle TailleAutoCaseACocher(const TMesuresLegende& ALegende, bool AWordWrap, int AWidth,
                                      int AHauteurCase = 11, int ALargeurCase = 11);
// The width the caption is wrapped in (Width + E - box - 14, E = 12 for an empty caption).
int LargeurRetourCaseACocher(int AWidth, bool ALegendeVide, int ALargeurCase = 11);
// The radio button: height max(diameter, caption + 2) + 4, width the caption plus the diameter
// plus 12; wrapped in Width - diameter - 12.
TTailleControle TailleAutoRadio(const TMesuresLegende& ALegende, bool AWordWrap, int AWidth, int ADiametre = 11);
int LargeurRetourRadio(int AWidth, int ADiametre = 11);
// The top of the box: (h + 6 - box height) div 2, toward zero.
int HautCase(int AHauteurW, int AHauteurCase);
// The caption's top: centred when lower than the client area, 1 otherwise.
int HautLegende(int AHauteurClient, int AHauteurLegende);

// ---- Group boxes ---------------------------------------------------------------------------

// The caption band above a group box's border: the text height, at least the caption check
// box's height when the caption is a check box.
int HauteurBandeGroupe(int AHauteurW, bool AAvecCase, int AHauteurCase = 11);
// Where the border starts: half a text line below the top, plus 3, so the caption crosses it.
inline int HautBordureGroupe(int AHauteurW)
{
    return AHauteurW / 2 + 3;
}

// ---- In-place input ------------------------------------------------------------------------

// The input state byte: bit values.
namespace EtatSaisie {
inline constexpr uint8_t Termine = 1;
inline constexpr uint8_t Annule = 2;
inline constexpr uint8_t Exception = 4;
inline constexpr uint8_t Valide = 8;
inline constexpr uint8_t PerteFocus = 16;
// The values written.
inline constexpr uint8_t EnCours = 0;
inline constexpr uint8_t AnnuleDehors = 3;
inline constexpr uint8_t ValideTouche = 9;
inline constexpr uint8_t ValideFocusOuDehors = 25;
} // namespace EtatSaisie

// The editor an input runs with, as the program ends it from outside.
class IControleDynamiqueSaisie
{
public:
    virtual ~IControleDynamiqueSaisie() = default;
    virtual void TerminerSaisie(bool AValider) = 0;
    virtual bool EstVisible() const = 0;
};

// A control that offers an edit zone an in-place input is laid over (the panel-edit).
class IControleFacadeEdition
{
public:
    virtual ~IControleFacadeEdition() = default;
    virtual QRect GetRectEdition() const = 0;
};

// One input at a time for the whole program (main thread only).
uint8_t GetEtatSaisie();
// Replaces the byte, or ORs AValeur into it.
void SetEtatSaisie(uint8_t AValeur, bool ARemplacer);
void EnregistrerControleSaisie(IControleDynamiqueSaisie* AControle);
IControleDynamiqueSaisie* ControleSaisieCourant();
// Whether an input is running: the current editor exists and is visible.
bool SaisieEnCours();
// When an input runs, its state becomes 3 (cancelled) or 25 (validated from outside); whether
// one ran.
bool TerminerSaisieEnCours(bool AAnnuler);
// What a click that ended the running input still has to do (change a tab): the
// input runs its own loop under that click, and the screen that holds it may go only once that loop
// has returned. The actions run, in their order, from the loop that turns next after the input's
// (PrendreActionsApresSaisie, drained by the input's widget side); with no input running, at once.
void ApresFinSaisie(std::function<void()> AAction);
std::vector<std::function<void()>> PrendreActionsApresSaisie();
// Neither cancelled nor ended by a focus loss: the next cell may be edited.
bool PeutEnchainerSaisie();
bool SaisieNonAnnulee();
// Validated: ended and not cancelled.
bool SaisieValidee(uint8_t AEtat);

enum class TypeToucheDeValidation : uint8_t {
    tvAucune,
    tvRetour,
    tvTabulationAvant,
    tvTabulationArriere,
    tvFlecheHaut,
    tvFlecheBas,
    tvDebut,
    tvFin,
    tvPageHaut,
    tvPageBas,
    tvFlecheGauche,
    tvFlecheDroite
};

// The key as a validation key: Tab (Shift: backwards), Enter without Shift, Page Up and Down,
// Home and End with Ctrl, Left with Ctrl or the caret at the start, Right with Ctrl or the caret
// at the end, Up and Down without Shift; tvAucune otherwise.
TypeToucheDeValidation ToucheVersValidation(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin);

// Whether the key ends the input, and as which key.
using TFiltreToucheValidation = std::function<bool(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                                                   TypeToucheDeValidation& ASortie)>;
bool FiltreToucheRetour(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                        TypeToucheDeValidation& ASortie);
bool FiltreToucheRetourTabulation(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                                  TypeToucheDeValidation& ASortie);
// Enter, Tab and Right, each reported as tvRetour.
bool FiltreToucheRetourTabulationDroite(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                                        TypeToucheDeValidation& ASortie);

// An editor's key: Escape cancels (state |= 2); a key the filter accepts validates (|= 9) unless
// the input is required and the text empty, in which case the key goes on. Whether the key was
// taken.
bool ToucheEditeurSaisie(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin, bool AObligatoire, bool AVide,
                         const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation);
// The editor lost the focus.
void PerteFocusEditeurSaisie(bool AObligatoire, bool AVide);
// The editor ended from outside.
void TerminerEditeurSaisie(bool AValider, bool AObligatoire, bool AVide);
// After the loop: a required input left empty by a focus loss is cancelled.
void RegleFinSaisieObligatoire(bool AObligatoire, bool AVide);

// ---- Integer edits -------------------------------------------------------------------------

// The rules of an integer edit: a value within optional bounds, an optional leading sign.
class TRegleEditEntier
{
public:
    int Valeur = 0;
    bool VideAutorise = false;
    QString TexteIndefini = QStringLiteral("XXX");

    // The sign stays allowed only when the minimum is negative or the bounds are equal (none).
    void SetBornes(bool ASigneAutorise, int AMin, int AMax);
    bool SigneAutorise() const { return FSigneAutorise; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    bool AvecBornes() const { return FMin != FMax; }
    bool DansBornes() const { return !AvecBornes() || (FMin <= Valeur && Valeur <= FMax); }
    bool EstIndefini(const QString& ATexte) const;

    // A digit, or "-" when the sign is allowed and the text outside the selection holds none.
    bool CaractereAutorise(QChar AChar, const QString& ATexteHorsSelection) const;
    static bool SigneBienPlace(const QString& ATexte);
    static bool TexteValide(const QString& ATexte);
    // Not longer than the widest bound's text (when the text is an integer and there are
    // bounds).
    bool LongueurValide(const QString& ATexte) const;
    // A typed character, the text as it would become: taken or refused (with a beep).
    bool FrappeAutorisee(QChar AChar, const QString& ATexteHorsSelection, const QString& ATexteResultat) const;
    // The text changed by the user: the value it gives, and the text to show instead when it
    // is not acceptable (none: keep it).
    std::optional<QString> Changement(const QString& ATexte);

private:
    int FMin = 0;
    int FMax = 0;
    bool FSigneAutorise = false;
};

// ---- Memo limits ---------------------------------------------------------------------------

ORV_RESOURCESTRING(KXSkinMemoScrollBars_RS_MsgMaxLignes, u"lignes maximum.")
ORV_RESOURCESTRING(KXSkinMemoScrollBars_RS_MsgMaxCaracParLigne, u"caractères maximum par ligne.")
ORV_RESOURCESTRING(
    KXSkinMemoScrollBars_RS_MsgCollageImpossible,
    u"Collage impossible : le nombre de caractères du presse-papier excède celui autorisé sur une ligne.")
// "3 lignes maximum.", "10 caractères maximum par ligne.".
QString MessageMaxLignes(int AMax);
QString MessageMaxCaracteres(int AMax);

// What a key does to a memo with limits.
enum class TActionMemo : uint8_t {
    amAccepter,
    amRefuser,             // dropped silently
    amRefuserMaxLignes,    // dropped, the line-limit message, the caret to the end of its line
    amLigneSuivante,       // dropped, the caret to the start of the next line
    amRefuserMaxCaracteres // dropped, the per-line message
};

struct TLimitesMemo
{
    int NombreMaxLignes = 0;             // 0: none
    int NombreMaxCaracteresParLigne = 0; // 0: none
    int MaxLength = 0;                   // 0: none
};

// A key typed at (ALigne, AColonne) of ALignes: Enter, a printable character, Backspace or
// Delete (AKey a Qt key; AChar the character typed, if any).
TActionMemo ToucheMemo(const TLimitesMemo& ALimites, const QStringList& ALignes, int ALigne, int AColonne, int AKey,
                       QChar AChar);

// The memo's text after a change: at most NombreMaxLignes lines; a break left after the last
// allowed line is removed alone (never the characters before it).
QString LimiterLignesMemo(const QString& ATexte, int ANombreMaxLignes);

// A paste into the text: what is inserted (empty: refused) and the message to show, if any. Too
// long for the caret's line: refused with the paste message; more lines than allowed: refused
// with the line message; beyond MaxLength: cut to the room left.
struct TCollageMemo
{
    QString Insere;
    QString Message;
};
TCollageMemo CollageMemo(const TLimitesMemo& ALimites, const QString& ATexte, int ASelDebut, int ASelFin,
                         int ALongueurLigneCaret, const QString& APressePapiers);

} // namespace orv
