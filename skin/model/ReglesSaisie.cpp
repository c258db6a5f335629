/*
 * Works out the sizes of captioned controls and decides what keys, focus changes and pasted text
 * do to edits and memos. In-place input shares two variables, the state bits and the registered
 * control, which are read and written without a lock and so belong to one thread. Ending an input
 * here only writes bits: the code that owns the control has to read them, close it and unregister
 * it. Actions put off meanwhile wait in a list until PrendreActionsApresSaisie hands them over to
 * be run. The integer and memo rules keep out of that state and only judge the text they are
 * given.
 */
#include "skin/model/ReglesSaisie.h"

#include <algorithm>
#include <utility>

namespace orv {

// ---- Check boxes and radio buttons ---------------------------------------------------------

TCheckBoxState EtatApresClicCase(TCheckBoxState AEtat, bool AAllowGrayed)
{
    // With the grayed state allowed the cycle is unchecked, grayed, checked, unchecked. Without it
    // a box that is already grayed still leaves for checked.
    switch (AEtat) {
    case TCheckBoxState::cbUnchecked: return AAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked;
    case TCheckBoxState::cbChecked: return TCheckBoxState::cbUnchecked;
    case TCheckBoxState::cbGrayed: return TCheckBoxState::cbChecked;
    }
    return AEtat;
}

// The exact inverse of the width in TailleAutoCaseACocher, so both must use the same 12 and 14. A
// width of 100 with a box of 13 leaves 73 for the caption, and 73 + 13 + 14 gives 100 back;
// wrapping therefore never changes the control's width.
int LargeurRetourCaseACocher(int AWidth, bool ALegendeVide, int ALargeurCase)
{
    return AWidth + (ALegendeVide ? 12 : 0) - ALargeurCase - 14;
}

TTailleControle TailleAutoCaseACocher(const TMesuresLegende& ALegende, bool AWordWrap, int AWidth, int AHauteurCase,
                                      int ALargeurCase)
{
    const int e = ALegende.Vide ? 12 : 0;
    int w = ALegende.LargeurLigne;
    int h = ALegende.HauteurW;
    if (AWordWrap) {
        w = LargeurRetourCaseACocher(AWidth, ALegende.Vide, ALargeurCase);
        h = std::max(ALegende.HauteurMesuree, ALegende.HauteurW);
    }
    // The caption's 2 pixels count before the comparison with the box and the 4 after it: a
    // HauteurW of 16 and a box of 13 give max(13, 18) + 4 = 22.
    return {w + ALargeurCase - e + 14, std::max(AHauteurCase, h + 2) + 4};
}

int LargeurRetourRadio(int AWidth, int ADiametre)
{
    return AWidth - ADiametre - 12;
}

TTailleControle TailleAutoRadio(const TMesuresLegende& ALegende, bool AWordWrap, int AWidth, int ADiametre)
{
    int w = ALegende.LargeurLigne;
    int h = ALegende.HauteurW;
    if (AWordWrap) {
        // Wrapping keeps AWidth here too, since LargeurRetourRadio takes off the same diameter and
        // 12 that the result adds again. An empty caption has no case of its own.
        w = LargeurRetourRadio(AWidth, ADiametre);
        h = std::max(ALegende.HauteurMesuree, ALegende.HauteurW);
    }
    return {w + ADiametre + 12, std::max(ADiametre, h + 2) + 4};
}

int HautCase(int AHauteurW, int AHauteurCase)
{
    // A HauteurW of 16 and a box of 13 put the box at (22 - 13) / 2 = 4.
    return (AHauteurW + 6 - AHauteurCase) / 2;
}

int HautLegende(int AHauteurClient, int AHauteurLegende)
{
    // A caption as high as the client or higher starts at 1, so its top stays visible where
    // centring could give a negative position.
    return AHauteurLegende < AHauteurClient ? (AHauteurClient - AHauteurLegende) / 2 : 1;
}

// ---- Group boxes ---------------------------------------------------------------------------

int HauteurBandeGroupe(int AHauteurW, bool AAvecCase, int AHauteurCase)
{
    return AAvecCase ? std::max(AHauteurW, AHauteurCase) : AHauteurW;
}

// ---- In-place input ------------------------------------------------------------------------

namespace {

uint8_t GEtatSaisie = 0;
// Not owned. SaisieEnCours calls through this pointer, so null must be registered before the
// control is destroyed.
IControleDynamiqueSaisie* GControleSaisie = nullptr;

} // namespace

uint8_t GetEtatSaisie()
{
    return GEtatSaisie;
}

void SetEtatSaisie(uint8_t AValeur, bool ARemplacer)
{
    // Without ARemplacer bits only accumulate; replacing is the one way to clear any.
    GEtatSaisie = ARemplacer ? AValeur : uint8_t(GEtatSaisie | AValeur);
}

void EnregistrerControleSaisie(IControleDynamiqueSaisie* AControle)
{
    GControleSaisie = AControle;
}

IControleDynamiqueSaisie* ControleSaisieCourant()
{
    return GControleSaisie;
}

bool SaisieEnCours()
{
    // A control that is registered but hidden is not an input in progress, though it still makes
    // ApresFinSaisie wait.
    return GControleSaisie != nullptr && GControleSaisie->EstVisible();
}

bool TerminerSaisieEnCours(bool AAnnuler)
{
    if (!SaisieEnCours())
        return false;
    // Replaces the whole state, dropping what was noted before. True means that an end was
    // requested: the control is still registered when this returns.
    SetEtatSaisie(AAnnuler ? EtatSaisie::AnnuleDehors : EtatSaisie::ValideFocusOuDehors, true);
    return true;
}

namespace {
std::vector<std::function<void()>>& ActionsApresSaisie()
{
    // Built at the first call, so it can be used whatever the order in which static objects are
    // initialised.
    static std::vector<std::function<void()>> actions;
    return actions;
}
} // namespace

void ApresFinSaisie(std::function<void()> AAction)
{
    // Tests the registration, not the visibility: an action asked for while a hidden control is
    // still registered waits. With none registered it runs before this returns.
    if (GControleSaisie == nullptr) {
        AAction();
        return;
    }
    ActionsApresSaisie().push_back(std::move(AAction));
}

std::vector<std::function<void()>> PrendreActionsApresSaisie()
{
    // The list is empty before the caller runs anything, so an action that queues another puts it
    // in the next batch.
    return std::exchange(ActionsApresSaisie(), {});
}

bool PeutEnchainerSaisie()
{
    return (GEtatSaisie & (EtatSaisie::Annule | EtatSaisie::PerteFocus)) == 0;
}

bool SaisieNonAnnulee()
{
    // Does not ask for an end, unlike SaisieValidee, which also needs a Termine bit.
    return (GEtatSaisie & EtatSaisie::Annule) == 0;
}

bool SaisieValidee(uint8_t AEtat)
{
    // Cancelling wins: a state that carries both kinds of bits is not validated. This is what lets
    // a later rule cancel an input just by adding Annule.
    return (AEtat & EtatSaisie::Annule) == 0 && (AEtat & EtatSaisie::Termine) != 0;
}

TypeToucheDeValidation ToucheVersValidation(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin)
{
    const bool shift = AShift & Qt::ShiftModifier;
    const bool ctrl = AShift & Qt::ControlModifier;
    switch (AKey) {
    case Qt::Key_Tab:
        return shift ? TypeToucheDeValidation::tvTabulationArriere : TypeToucheDeValidation::tvTabulationAvant;
    case Qt::Key_Backtab: return TypeToucheDeValidation::tvTabulationArriere;
    case Qt::Key_Return:
    // Shift with Return gives tvAucune, so the filters refuse it and the key is left to the edit.
    case Qt::Key_Enter: return shift ? TypeToucheDeValidation::tvAucune : TypeToucheDeValidation::tvRetour;
    case Qt::Key_PageUp: return TypeToucheDeValidation::tvPageHaut;
    case Qt::Key_PageDown: return TypeToucheDeValidation::tvPageBas;
    case Qt::Key_End: return ctrl ? TypeToucheDeValidation::tvFin : TypeToucheDeValidation::tvAucune;
    case Qt::Key_Home: return ctrl ? TypeToucheDeValidation::tvDebut : TypeToucheDeValidation::tvAucune;
    // Left leaves the edit only with Ctrl or when ADebut is true, and Right only with Ctrl or when
    // AFin is; otherwise they validate nothing. Shift is not looked at for these two, unlike Up
    // and Down.
    case Qt::Key_Left:
        return ctrl || ADebut ? TypeToucheDeValidation::tvFlecheGauche : TypeToucheDeValidation::tvAucune;
    case Qt::Key_Right: return ctrl || AFin ? TypeToucheDeValidation::tvFlecheDroite : TypeToucheDeValidation::tvAucune;
    case Qt::Key_Up: return shift ? TypeToucheDeValidation::tvAucune : TypeToucheDeValidation::tvFlecheHaut;
    case Qt::Key_Down: return shift ? TypeToucheDeValidation::tvAucune : TypeToucheDeValidation::tvFlecheBas;
    default: return TypeToucheDeValidation::tvAucune;
    }
}

namespace {

bool FiltreParmi(std::initializer_list<int> ATouches, int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                 TypeToucheDeValidation& ASortie)
{
    // Shift+Tab comes as Backtab: it is Tab's.
    const int touche = AKey == Qt::Key_Backtab ? int(Qt::Key_Tab) : AKey == Qt::Key_Enter ? int(Qt::Key_Return) : AKey;
    // ASortie is left untouched for a key outside the list.
    if (std::find(ATouches.begin(), ATouches.end(), touche) == ATouches.end())
        return false;
    // The key is translated as received, not in its normalised form: Backtab goes backwards even
    // when AShift lacks Shift, while Tab would then go forwards.
    ASortie = ToucheVersValidation(AKey, AShift, ADebut, AFin);
    // A listed key can still be refused by its modifiers, as Shift+Return is; ASortie is then
    // tvAucune.
    return ASortie != TypeToucheDeValidation::tvAucune;
}

} // namespace

bool FiltreToucheRetour(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin, TypeToucheDeValidation& ASortie)
{
    return FiltreParmi({Qt::Key_Return}, AKey, AShift, ADebut, AFin, ASortie);
}

bool FiltreToucheRetourTabulation(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                                  TypeToucheDeValidation& ASortie)
{
    return FiltreParmi({Qt::Key_Return, Qt::Key_Tab}, AKey, AShift, ADebut, AFin, ASortie);
}

bool FiltreToucheRetourTabulationDroite(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin,
                                        TypeToucheDeValidation& ASortie)
{
    if (!FiltreParmi({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Right}, AKey, AShift, ADebut, AFin, ASortie))
        return false;
    // Tab, Backtab and Right end up as tvRetour, so the caller cannot tell which key validated.
    // Right has already been refused by then if neither Ctrl nor AFin was there.
    ASortie = TypeToucheDeValidation::tvRetour;
    return true;
}

bool ToucheEditeurSaisie(int AKey, Qt::KeyboardModifiers AShift, bool ADebut, bool AFin, bool AObligatoire, bool AVide,
                         const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation)
{
    // Handled before the filter, so no filter can take Escape over. AToucheValidation keeps its
    // value.
    if (AKey == Qt::Key_Escape) {
        SetEtatSaisie(EtatSaisie::Annule, false);
        return true;
    }
    // An empty filter means that Return alone validates.
    const TFiltreToucheValidation& filtre = AFiltre ? AFiltre : TFiltreToucheValidation(FiltreToucheRetour);
    TypeToucheDeValidation sortie = TypeToucheDeValidation::tvAucune;
    if (!filtre(AKey, AShift, ADebut, AFin, sortie))
        return false;
    // A required edit left empty does not validate: false is returned before anything is written,
    // so the input goes on and the key is not consumed.
    if (AObligatoire && AVide)
        return false;
    AToucheValidation = sortie;
    SetEtatSaisie(EtatSaisie::ValideTouche, false);
    return true;
}

void PerteFocusEditeurSaisie(bool AObligatoire, bool AVide)
{
    // An equality and not a bit test: it holds only while nothing else has marked the state. Once
    // a key or an outside request has decided the end, losing the focus must not add a second
    // reason, and only the rule for required edits still applies.
    if (GEtatSaisie == EtatSaisie::EnCours) {
        if (AObligatoire && AVide)
            SetEtatSaisie(EtatSaisie::Annule, true);
        else
            SetEtatSaisie(EtatSaisie::ValideFocusOuDehors, false);
        return;
    }
    RegleFinSaisieObligatoire(AObligatoire, AVide);
}

void TerminerEditeurSaisie(bool AValider, bool AObligatoire, bool AVide)
{
    // The bit is added to what is there, so validating an input already cancelled leaves it
    // cancelled for SaisieValidee.
    if (!AValider || (AObligatoire && AVide))
        SetEtatSaisie(EtatSaisie::Annule, false);
    else
        SetEtatSaisie(EtatSaisie::ValideFocusOuDehors, false);
}

void RegleFinSaisieObligatoire(bool AObligatoire, bool AVide)
{
    // Turns an end by loss of focus into a cancel when a required edit is empty. PerteFocus stays
    // set; SaisieValidee gives way to the added Annule.
    if ((GEtatSaisie & EtatSaisie::PerteFocus) != 0 && AObligatoire && AVide)
        SetEtatSaisie(EtatSaisie::Annule, false);
}

// ---- Integer edits -------------------------------------------------------------------------

void TRegleEditEntier::SetBornes(bool ASigneAutorise, int AMin, int AMax)
{
    FMin = AMin;
    FMax = AMax;
    // Bounds that differ and hold no negative value rule the minus sign out even when asked for: 0
    // to 100 refuses it, -5 to 100 takes it. Equal bounds leave ASigneAutorise to decide.
    FSigneAutorise = ASigneAutorise && (AMin < 0 || AMin == AMax);
}

bool TRegleEditEntier::EstIndefini(const QString& ATexte) const
{
    return ATexte.compare(TexteIndefini, Qt::CaseInsensitive) == 0;
}

bool TRegleEditEntier::CaractereAutorise(QChar AChar, const QString& ATexteHorsSelection) const
{
    if (AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9'))
        return true;
    // The minus is looked for outside the selection only, so typing one over a selected minus is
    // accepted.
    return AChar == QLatin1Char('-') && FSigneAutorise && !ATexteHorsSelection.contains(QLatin1Char('-'));
}

bool TRegleEditEntier::SigneBienPlace(const QString& ATexte)
{
    const qsizetype i = ATexte.indexOf(QLatin1Char('-'));
    // Accepts "12" and "-12"; refuses "1-2" and "--12".
    return i < 0 || (i == 0 && ATexte.indexOf(QLatin1Char('-'), 1) < 0);
}

bool TRegleEditEntier::TexteValide(const QString& ATexte)
{
    if (ATexte.isEmpty())
        return false;
    // Compares with the ASCII digits, where QChar::isDigit would also take those of other scripts.
    // A lone "-" is valid, so that a negative number can be started.
    for (QChar c : ATexte)
        if (!(c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return SigneBienPlace(ATexte);
}

bool TRegleEditEntier::LongueurValide(const QString& ATexte) const
{
    bool ok = false;
    const int valeur = ATexte.toInt(&ok);
    // A lone "-" cannot be read as a number and passes here.
    if (!AvecBornes() || !ok)
        return true;
    int borne = FMax;
    // Lengths are compared, not values, and the bound is picked by the sign typed. With -5 to 100,
    // "999" passes as it is no longer than "100", "1000" does not, and "-12" is refused for being
    // longer than "-5".
    if (FMin < 0)
        borne = (FMax > 0 && valeur >= 0) ? FMax : FMin;
    return ATexte.size() <= QString::number(borne).size();
}

bool TRegleEditEntier::FrappeAutorisee(QChar AChar, const QString& ATexteHorsSelection,
                                       const QString& ATexteResultat) const
{
    return CaractereAutorise(AChar, ATexteHorsSelection) && SigneBienPlace(ATexteResultat) &&
           LongueurValide(ATexteResultat);
}

std::optional<QString> TRegleEditEntier::Changement(const QString& ATexte)
{
    // An accepted empty text counts as 0 but is not rewritten. A null result tells the caller to
    // leave the text alone, a string is the text to put in its place.
    if (ATexte.isEmpty() && VideAutorise) {
        Valeur = 0;
        return std::nullopt;
    }
    if (TexteValide(ATexte) && LongueurValide(ATexte)) {
        bool ok = false;
        const int valeur = ATexte.toInt(&ok);
        // A lone "-" being typed stays, the value with it.
        if (ok)
            Valeur = valeur;
        return std::nullopt;
    }
    // Goes back to the last value read: after 12, the text "12a" is replaced by "12".
    return QString::number(Valeur);
}

// ---- Memo limits ---------------------------------------------------------------------------

QString MessageMaxLignes(int AMax)
{
    return QString::number(AMax) + QLatin1Char(' ') + KXSkinMemoScrollBars_RS_MsgMaxLignes();
}

QString MessageMaxCaracteres(int AMax)
{
    return QString::number(AMax) + QLatin1Char(' ') + KXSkinMemoScrollBars_RS_MsgMaxCaracParLigne();
}

TActionMemo ToucheMemo(const TLimitesMemo& ALimites, const QStringList& ALignes, int ALigne, int AColonne, int AKey,
                       QChar AChar)
{
    // An empty memo may give an empty list but still has one line, the one the caret is on.
    const int nbLignes = std::max<int>(int(ALignes.size()), 1);
    // A line outside the list has length 0, so the neighbouring lines can be asked for without a
    // test.
    const auto longueur = [&](int ALigneN) {
        return ALigneN >= 0 && ALigneN < ALignes.size() ? int(ALignes[ALigneN].size()) : 0;
    };
    const int maxLignes = ALimites.NombreMaxLignes;
    const int maxCar = ALimites.NombreMaxCaracteresParLigne;
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        // At the limit Return adds nothing: with 3 lines allowed and present it is refused with
        // the message on line index 2, and moves to the next line from index 0 or 1.
        if (maxLignes > 0 && nbLignes >= maxLignes)
            return ALigne == maxLignes - 1 ? TActionMemo::amRefuserMaxLignes : TActionMemo::amLigneSuivante;
        return TActionMemo::amAccepter;
    }
    if (AKey == Qt::Key_Backspace) {
        // At column 0 Backspace joins the line to the one before: with 10 characters allowed, 6 +
        // 5 is refused and 6 + 4 accepted.
        if (maxCar > 0 && AColonne == 0 && ALigne > 0 && longueur(ALigne - 1) + longueur(ALigne) > maxCar)
            return TActionMemo::amRefuser;
        return TActionMemo::amAccepter;
    }
    if (AKey == Qt::Key_Delete) {
        // Delete at the end of a line joins the next one to it, under the same length limit. From
        // the last allowed line on, no following line is counted and the key is accepted.
        const bool suivante = ALigne + 1 < nbLignes && (maxLignes <= 0 || ALigne < maxLignes - 1);
        if (maxCar > 0 && AColonne >= longueur(ALigne) && suivante && longueur(ALigne) + longueur(ALigne + 1) > maxCar)
            return TActionMemo::amRefuserMaxCaracteres;
        return TActionMemo::amAccepter;
    }
    // Control characters and keys without a character pass even on a full line, as they add
    // nothing to its length.
    if (!AChar.isNull() && AChar.unicode() >= 32 && maxCar > 0 && longueur(ALigne) >= maxCar)
        return TActionMemo::amRefuser;
    return TActionMemo::amAccepter;
}

QString LimiterLignesMemo(const QString& ATexte, int ANombreMaxLignes)
{
    // Zero or less means no limit, as for the other memo limits.
    if (ANombreMaxLignes <= 0)
        return ATexte;
    QStringList lignes = ATexte.split(QLatin1Char('\n'));
    if (lignes.size() <= ANombreMaxLignes)
        return ATexte;
    // Lines past the last allowed one go; an empty one there is only a break after it, removed
    // alone.
    while (lignes.size() > ANombreMaxLignes)
        lignes.removeLast();
    return lignes.join(QLatin1Char('\n'));
}

TCollageMemo CollageMemo(const TLimitesMemo& ALimites, const QString& ATexte, int ASelDebut, int ASelFin,
                         int ALongueurLigneCaret, const QString& APressePapiers)
{
    TCollageMemo r;
    QString t = APressePapiers;
    // Done first, so that a line break counts as one character in all the measures below.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int maxCar = ALimites.NombreMaxCaracteresParLigne;
    // The whole pasted text, breaks included, has to fit in what is left of the caret's line: with
    // 10 allowed and 7 present, 3 characters pass and 4 are refused outright.
    if (maxCar > 0 && maxCar - ALongueurLigneCaret < t.size()) {
        r.Message = KXSkinMemoScrollBars_RS_MsgCollageImpossible();
        return r;
    }
    // The selection may come with its ends in either order or past the text; both are brought back
    // inside it.
    const int debut = std::clamp(std::min(ASelDebut, ASelFin), 0, int(ATexte.size()));
    const int fin = std::clamp(std::max(ASelDebut, ASelFin), 0, int(ATexte.size()));
    if (ALimites.NombreMaxLignes > 0) {
        // Lines are counted in the text as it would become, so those the selection removes make
        // room for pasted ones.
        const QString resultat = ATexte.left(debut) + t + ATexte.mid(fin);
        if (resultat.count(QLatin1Char('\n')) + 1 > ALimites.NombreMaxLignes) {
            r.Message = MessageMaxLignes(ALimites.NombreMaxLignes);
            return r;
        }
    }
    if (ALimites.MaxLength > 0) {
        // The room counts the selection as gone: a limit of 20 with 18 characters, 3 of them
        // selected, leaves 5. Here the paste is cut rather than refused, and only after the line
        // check, which judged it whole.
        const int place = ALimites.MaxLength - (int(ATexte.size()) - (fin - debut));
        t = t.left(std::max(place, 0));
    }
    r.Insere = t;
    return r;
}

} // namespace orv
