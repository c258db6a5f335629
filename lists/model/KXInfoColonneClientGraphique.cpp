/*
 * Paints the cells of a list's columns on the canvas that GetCanvasDessin returns; without a
 * canvas nothing is drawn. A cell's position, rectangle and state are packed into a record,
 * painters work from that record, and its rectangle can then be copied back to the grid with a
 * left edge that some painters have moved. Painters set the brush and font first, because the fill
 * and the text use whatever the canvas holds at that moment. These settings stay on the canvas
 * afterwards, except that AfficherChaineSurFondDeCouleur puts the brush back.
 */
#include "lists/model/KXInfoColonneClientGraphique.h"

#include "skin/model/KXbsSkinData.h"

namespace orv {

// The record is filled by position, so the order here must follow the field order of
// TypeInfosCellule. Col and Row share a type, and swapping them would still compile.
void InitialiserParametresCellule(TypeInfosCellule& AInfosCellule, int32_t ACol, int32_t ARow, const QRect& ARect,
                                  TListZubDrawState AState)
{
    AInfosCellule = {ACol, ARow, ARect, AState};
}

void RestituerParametresCellule(QRect& ARect, const TypeInfosCellule& AInfosCellule)
{
    ARect = AInfosCellule.Rect;
}

void InitialiserParametresEdition(TypeInfosEdition& AInfosEdition, int32_t ACol, int32_t ARow,
                                  TypeToucheDeValidation AToucheFinale, bool AContinuerEdition, bool ATrier)
{
    AInfosEdition = {ACol, ARow, AToucheFinale, AContinuerEdition, ATrier};
}

// Only the final key and the continue flag go back to the caller; a change made to Col, Row or
// Trier stays in the record.
void RestituerParametresEdition(TypeToucheDeValidation& AToucheFinale, bool& AContinuerEdition,
                                const TypeInfosEdition& AInfosEdition)
{
    AToucheFinale = AInfosEdition.ToucheFinale;
    AContinuerEdition = AInfosEdition.ContinuerEdition;
}

// Greedy wrapping: each word joins the current line while the joined text still measures within
// ALargeur in the canvas's current font. With 10 units a character and a width of 50, "aa bb cc"
// gives "aa bb" (50, accepted) and then "cc", as the three words would take 80. Empty text gives
// no line at all.
QStringList DecomposerTexteEnLignes(TCanvas& ACanvas, const QString& ATexte, int32_t ALargeur)
{
    QStringList lignes;
    QString texte = ATexte;
    // CR LF pairs must be replaced before lone CRs, otherwise each pair would become two line
    // feeds and add an empty line.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texte.isEmpty())
        return lignes;
    for (const QString& paragraphe : texte.split(QLatin1Char('\n'))) {
        QString ligne;
        for (const QString& mot : paragraphe.split(QLatin1Char(' '))) {
            const QString essai = ligne.isEmpty() ? mot : ligne + QLatin1Char(' ') + mot;
            // An empty line takes the word without measuring it, so an overlong word is kept whole
            // and no empty line is emitted before it. This also drops the spaces that lead a
            // paragraph.
            if (ligne.isEmpty() || ACanvas.LargeurTexte(essai) <= ALargeur) {
                ligne = essai;
            } else {
                lignes << ligne;
                ligne = mot;
            }
        }
        // Flushes the last line of the paragraph. An empty paragraph adds an empty string here,
        // which keeps blank lines in the text.
        lignes << ligne;
    }
    return lignes;
}

TColor CouleurNonEditableListe(const TZubStringList* AListe)
{
    // CouleurNonEditableSkin is a callable that may be unset, so it is tested before the call
    // below.
    if (AListe == nullptr || !AListe->ModeSkin() || !AListe->CouleurNonEditableSkin)
        return TColor(0xFFFFFF);
    return AListe->CouleurNonEditableSkin();
}

// Changes only the brush, so it has to run before the fill. The colour comes from the virtual
// GetCouleurNonEditable, which lets a derived column replace the grey; a selected cell keeps the
// brush it came with.
void TKXInfoColonneClientGraphique::RegleNonEditable(TCanvas& ACanvas, const TypeInfosCellule& AInfosCellule,
                                                     bool ACouleurNonEditable) const
{
    if (ACouleurNonEditable && (AInfosCellule.State & gdSelected) == 0)
        ACanvas.CouleurPinceau = GetCouleurNonEditable();
}

void TKXInfoColonneClientGraphique::AfficherChaine(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                                   const QString& ATexte, uint32_t AFormat)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
    RemplirEtDessinerTexte(*canvas, AInfosCellule.Rect, 2, 2, ATexte, AFormat);
}

// The text colour is set before delegating and stays on the canvas afterwards. When the condition
// is false, the colour already there is used.
void TKXInfoColonneClientGraphique::AfficherChaineEnCouleur(const TypeInfosCellule& AInfosCellule,
                                                            bool ACouleurNonEditable, TColor ACouleurTexte,
                                                            bool AConditionCouleurTxt, const QString& ATexte,
                                                            uint32_t AFormat)
{
    if (TCanvas* canvas = GetCanvasDessin(); canvas != nullptr && AConditionCouleurTxt)
        canvas->CouleurPolice = ACouleurTexte;
    AfficherChaine(AInfosCellule, ACouleurNonEditable, ATexte, AFormat);
}

// A false condition leaves the font as the caller set it; it does not turn bold off.
void TKXInfoColonneClientGraphique::AfficherChaineEnGras(const TypeInfosCellule& AInfosCellule,
                                                         bool ACouleurNonEditable, bool AConditionGras,
                                                         const QString& ATexte, uint32_t AFormat)
{
    if (TCanvas* canvas = GetCanvasDessin(); canvas != nullptr && AConditionGras) {
        canvas->Font.setBold(true);
        canvas->Font.setItalic(false);
        canvas->Font.setUnderline(false);
        canvas->Font.setStrikeOut(false);
    }
    AfficherChaine(AInfosCellule, ACouleurNonEditable, ATexte, AFormat);
}

// The non-editable rule runs inside AfficherChaine, after ACouleurFond is set, so on an unselected
// non-editable cell it wins over the requested background. The font styles are applied whatever
// the condition says, and they remain set.
void TKXInfoColonneClientGraphique::AfficherChaineSurFondDeCouleur(const TypeInfosCellule& AInfosCellule,
                                                                   bool ACouleurNonEditable, TColor ACouleurFond,
                                                                   bool AConditionCouleurFond, const QString& ATexte,
                                                                   uint32_t AFormat, TFontStyles AStyleFont)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    const TColor pinceau = canvas->CouleurPinceau;
    if (AConditionCouleurFond)
        canvas->CouleurPinceau = ACouleurFond;
    canvas->Font.setBold(AStyleFont.Contient(TFontStyle::fsBold));
    canvas->Font.setItalic(AStyleFont.Contient(TFontStyle::fsItalic));
    canvas->Font.setUnderline(AStyleFont.Contient(TFontStyle::fsUnderline));
    canvas->Font.setStrikeOut(AStyleFont.Contient(TFontStyle::fsStrikeOut));
    AfficherChaine(AInfosCellule, ACouleurNonEditable, ATexte, AFormat);
    canvas->CouleurPinceau = pinceau;
}

// The left text goes first because its painter fills the whole cell; in the opposite order the
// fill would cover the right text.
void TKXInfoColonneClientGraphique::AfficherChainesEnCouleur(const TypeInfosCellule& AInfosCellule,
                                                             bool ACouleurNonEditable, TColor ACouleurTexte,
                                                             bool AConditionCouleurTxt, const QString& ATexteGauche,
                                                             const QString& ATexteDroite)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    if (AConditionCouleurTxt)
        canvas->CouleurPolice = ACouleurTexte;
    AfficherChaine(AInfosCellule, ACouleurNonEditable, ATexteGauche, DT_LEFT);
    DessinerTexteMarge(*canvas, AInfosCellule.Rect, 2, 2, ATexteDroite, DT_RIGHT);
}

void TKXInfoColonneClientGraphique::AfficherChaineMultiLigne(const TypeInfosCellule& AInfosCellule,
                                                             bool ACouleurNonEditable, const QString& ATexte,
                                                             uint32_t AFormat)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    // Wrapping uses the column's width, not the cell rectangle's: a Largeur of 100 leaves 96 for
    // the text.
    const QStringList lignes = DecomposerTexteEnLignes(*canvas, ATexte, Largeur - 4);
    canvas->Font.setBold(false);
    canvas->Font.setItalic(false);
    canvas->Font.setUnderline(false);
    canvas->Font.setStrikeOut(false);
    RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
    // Empty text has no line to trigger a fill, so the background is painted here.
    if (lignes.isEmpty()) {
        canvas->FillRect(AInfosCellule.Rect);
        return;
    }
    const int32_t hauteurLigne = ZubStringList != nullptr ? ZubStringList->DefaultRowHeight() : 0;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        // Each line fills from its own top to the cell's bottom: a later line covers the lower
        // part of the one before.
        QRect rect = AInfosCellule.Rect;
        // Only the top edge moves. With a cell top of 40 and a row height of 17, the third line (i
        // = 2) starts at 74.
        rect.setTop(rect.top() + int32_t(i) * hauteurLigne);
        RemplirEtDessinerTexte(*canvas, rect, 2, 2, lignes[i], AFormat);
    }
}

// Passes the canvas's own colours back in, so only the font style changes.
void TKXInfoColonneClientGraphique::AfficherTitre(const QRect& ARect, const QString& AChaine)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    AfficherTitreEnCouleurSurFondEnCouleur(ARect, AChaine, canvas->CouleurPolice, canvas->CouleurPinceau);
}

void TKXInfoColonneClientGraphique::AfficherTitreEnCouleurSurFondEnCouleur(const QRect& ARect, const QString& AChaine,
                                                                           TColor ACouleurTexte, TColor ACouleurFond)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    canvas->Font.setBold(true);
    canvas->Font.setItalic(false);
    canvas->Font.setUnderline(false);
    canvas->Font.setStrikeOut(false);
    canvas->CouleurPolice = ACouleurTexte;
    canvas->CouleurPinceau = ACouleurFond;
    // A column without a list draws its title as enabled.
    DessinerTexteCentre(*canvas, ARect, AChaine, ZubStringList == nullptr || ZubStringList->Enabled);
}

// Fills with the given colour whatever the cell's state; RemplirCouleur instead keeps the current
// brush unless the non-editable rule replaces it.
void TKXInfoColonneClientGraphique::AfficherCouleur(const TypeInfosCellule& AInfosCellule, TColor ACouleur)
{
    if (TCanvas* canvas = GetCanvasDessin()) {
        canvas->CouleurPinceau = ACouleur;
        canvas->FillRect(AInfosCellule.Rect);
    }
}

void TKXInfoColonneClientGraphique::RemplirCouleur(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable)
{
    if (TCanvas* canvas = GetCanvasDessin()) {
        RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
        canvas->FillRect(AInfosCellule.Rect);
    }
}

// Centres the picture: one 16 wide in a cell 40 wide starts 12 from the left. A picture larger
// than the cell gets a negative offset and starts outside it. A null picture still leaves the cell
// filled.
void TKXInfoColonneClientGraphique::AfficherImage(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                                  const QImage& AImage)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
    const QRect& r = AInfosCellule.Rect;
    canvas->FillRect(r);
    if (!AImage.isNull())
        canvas->Draw(r.left() + (r.width() - AImage.width()) / 2, r.top() + (r.height() - AImage.height()) / 2, AImage);
}

// Takes the record by non-const reference because it reserves the picture's room in it, so that a
// text painter called next with the same record starts to the right of the picture. A null picture
// reserves nothing.
void TKXInfoColonneClientGraphique::AfficherImageGauche(TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                                        const QImage& AImage)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
    QRect& r = AInfosCellule.Rect;
    canvas->FillRect(r);
    if (AImage.isNull())
        return;
    canvas->Draw(r.left() + 3, r.top() + (r.height() - AImage.height()) / 2, AImage);
    // With a left edge of 10 and a picture 16 wide, the picture covers 13 to 28 and the new left
    // edge is 31. This must follow the drawing, which uses the old edge.
    r.setLeft(r.left() + AImage.width() + 5);
}

// Without AAvecRemplissage, what is already painted in the cell stays under the picture, so it can
// be added after a text. The rectangle is not narrowed.
void TKXInfoColonneClientGraphique::AfficherImageDroite(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                                        const QImage& AImage, bool AAvecRemplissage)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    RegleNonEditable(*canvas, AInfosCellule, ACouleurNonEditable);
    const QRect& r = AInfosCellule.Rect;
    if (AAvecRemplissage)
        canvas->FillRect(r);
    if (!AImage.isNull())
        canvas->Draw(Droite(r) - AImage.width() - 2, r.top() + (r.height() - AImage.height()) / 2, AImage);
}

// Uses 3 where AfficherChaine passes 2, and reads the list's colour directly, so an override of
// GetCouleurNonEditable has no effect here.
void TInfoColonneOVCommun::AfficherChaineMarge(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                               const QString& ATexte, uint32_t AFormat)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    if (ACouleurNonEditable && (AInfosCellule.State & gdSelected) == 0)
        canvas->CouleurPinceau = CouleurNonEditableListe(ZubStringList);
    RemplirEtDessinerTexte(*canvas, AInfosCellule.Rect, 3, 2, ATexte, AFormat);
}

// Fills with the brush as it stands, without the non-editable rule. The cell is filled even when
// no icon follows, and the left edge then stays where it was, so text in rows without an icon is
// not indented.
void TInfoColonneOVCommun::AfficherIconeDeploiement(TypeInfosCellule& AInfosCellule, bool AAvecIcone, bool AOuvert,
                                                    const TKXbsSkinData* ASkinData)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr)
        return;
    QRect& r = AInfosCellule.Rect;
    canvas->FillRect(r);
    if (!AAvecIcone || ASkinData == nullptr)
        return;
    const QImage image = ASkinData->GetPngParNom(AOuvert ? QStringLiteral("DeployerDetailLigneOuvert")
                                                         : QStringLiteral("DeployerDetailLigneFerme"));
    if (image.isNull())
        return;
    canvas->Draw(r.left() + 3, r.top() + (r.height() - image.height()) / 2, image);
    // Same reservation as in AfficherImageGauche: 3 before the picture and 2 after it.
    r.setLeft(r.left() + image.width() + 5);
}

} // namespace orv
