/*
 * Runs the list's own cell painting over the grid, row by row, and turns the texts it records into
 * delimited lines. ExporterCSV lends the list a recording canvas, empties it before each cell and
 * reads it after DrawCell, so one canvas serves the whole pass. A data cell that drew a picture
 * but no text gets a replacement text when one can be found. FormaterLigneCSV then joins and
 * quotes the row, and TexteCopieListe builds the clipboard text from the resulting lines.
 */
#include "lists/model/ExportCSV.h"

#include "lists/model/ZubCustomAbstractList.h"

#include <algorithm>

namespace orv {

TCanvasExportCSV::TCanvasExportCSV(TMesureurTexte AMesure) : FMesure(std::move(AMesure)) {}

void TCanvasExportCSV::ViderInfos()
{
    FTextes.clear();
    FGraphic = QImage();
    FAvecGraphic = false;
}

void TCanvasExportCSV::AjouterTexte(const QString& ATexte)
{
    // A cell painted in several calls comes out as one text: "ab" then "cd" gives "ab cd".
    if (!FTextes.isEmpty())
        FTextes += u' ';
    FTextes += ATexte;
}

void TCanvasExportCSV::TextOut(int, int, const QString& ATexte)
{
    AjouterTexte(ATexte);
}

void TCanvasExportCSV::TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat)
{
    // A measuring call only sizes the rectangle. Recording it too would put the text twice in the
    // cell when the painter measures first and draws next.
    if ((AFormat & DT_CALCRECT) != 0) {
        ARect.setWidth(LargeurTexte(ATexte));
        ARect.setHeight(HauteurTexte(ATexte));
        return;
    }
    AjouterTexte(ATexte);
}

void TCanvasExportCSV::Draw(int, int, const QImage& AImage)
{
    // The flag is kept apart from the image, so a drawn picture counts even if the image itself is
    // null.
    FGraphic = AImage;
    FAvecGraphic = true;
}

int TCanvasExportCSV::LargeurTexte(const QString& ATexte)
{
    return FMesure ? FMesure(ATexte) : int(ATexte.size()) * 6;
}

int TCanvasExportCSV::HauteurTexte(const QString&)
{
    return 13;
}

QString FormaterLigneCSV(const QStringList& ATextes, QChar ASeparateur)
{
    // Without this case a row of one empty cell would be a blank line. Two empty cells need
    // nothing special, as the separator already shows them.
    if (ATextes.size() == 1 && ATextes.front().isEmpty())
        return QStringLiteral("\"\"");
    QString ligne;
    for (qsizetype i = 0; i < ATextes.size(); ++i) {
        if (i > 0)
            ligne += ASeparateur;
        const QString& texte = ATextes[i];
        // The text stays the user's own: only what would cut the line is quoted.
        const bool aCiter = std::any_of(texte.begin(), texte.end(), [&](QChar c) {
            // 32 is the space, so a text of two words is quoted even when the separator is a Tab.
            return (c.unicode() >= 1 && c.unicode() <= 32) || c == u'"' || c == ASeparateur;
        });
        if (!aCiter) {
            ligne += texte;
            continue;
        }
        ligne += u'"';
        for (QChar c : texte) {
            // With a comma as separator, the text a"b,c comes out as "a""b,c".
            if (c == u'"')
                ligne += u'"';
            ligne += c;
        }
        ligne += u'"';
    }
    return ligne;
}

void ExporterCSV(TZubCustomAbstractList& AListe, QChar ASeparateur, void* AEmetteur, QStringList& ALignes,
                 QStringList* AImages, int32_t& ANbColonnes, const TSurAccederHintEvent& ASurAccederHint,
                 const TFournisseurTexteRemplacementImage& AFournisseur)
{
    ALignes.clear();
    ANbColonnes = AListe.ColCount();
    TCanvasExportCSV canvas;
    const TListCoord hautGauche{AListe.LeftCol(), AListe.TopRow()};
    // Given back whatever happens, so that nothing moves on screen.
    struct TRestauration
    {
        // Declared after the canvas, this guard is destroyed before it, so the list has let go of
        // the canvas by the time it disappears.
        TZubCustomAbstractList& Liste;
        TListCoord HautGauche;
        ~TRestauration()
        {
            Liste.SetCanvasExport(nullptr);
            Liste.ForcerHautGauche(HautGauche);
        }
    } restauration{AListe, hautGauche};
    AListe.SetCanvasExport(&canvas);
    AListe.ForcerHautGauche(TListCoord{AListe.FixedCols(), AListe.FixedRows()});

    // A client size far beyond a real window, so that the limit which ends the row loop does not
    // come from what fits on screen.
    constexpr int32_t Immense = 0x3FFFFFFF;
    const TypeInfosDessin infos = AListe.CalculerInfosDessin(Immense, Immense);
    const int32_t fixedRows = AListe.FixedRows();
    bool parcours = false;
    int32_t haut = 0;
    QStringList textes;
    for (int32_t ligne = 0; ligne < AListe.RowCount() && haut < infos.Vert.LimiteGrille; ++ligne) {
        const int32_t hauteur = AListe.GetRowHeights(ligne);
        const bool donnee = ligne >= fixedRows || fixedRows == 0;
        if (donnee) {
            // The data pointers are saved before the first data row moves them; each later data
            // row advances by one step, so rows must be visited in order.
            if (!parcours) {
                if (AListe.SurSauverPointeurs)
                    AListe.SurSauverPointeurs(AListe);
                if (AListe.SurAccederAuPremier)
                    AListe.SurAccederAuPremier(AListe, TListCoord{0, ligne});
                parcours = true;
            } else if (AListe.SurAvancer)
                AListe.SurAvancer(AListe, TListCoord{0, ligne});
        }
        int32_t x = 0;
        textes.clear();
        for (int32_t colonne = 0; colonne < AListe.ColCount(); ++colonne) {
            const int32_t largeur = AListe.GetColWidths(colonne);
            QRect cellule(x, haut, largeur, hauteur);
            // The next cell starts after the width and the line: widths 50 and 30 with a line of 1
            // put the cells at 0, 51 and 82.
            x += largeur + infos.Horz.LargeurLigne;
            canvas.ViderInfos();
            const TListZubDrawState etat = ligne < fixedRows || colonne < AListe.FixedCols() ? gdFixed : 0;
            AListe.DrawCell(colonne, ligne, cellule, etat);
            QString texte = canvas.GetTexte();
            // The hint event is asked first, the provider only if the text is still empty. Title
            // rows get no replacement.
            if (texte.isEmpty() && canvas.AvecGraphic() && ligne >= fixedRows) {
                QString nomImage;
                int32_t largeurSup = 0;
                // Both numbers count from 1, and rows skip the fixed ones: with 2 fixed rows, grid
                // row 2 is passed as data row 1.
                if (ASurAccederHint)
                    texte = ASurAccederHint(AEmetteur, colonne + 1, ligne - fixedRows + 1, nomImage, largeurSup);
                if (texte.isEmpty() && AFournisseur)
                    AFournisseur(canvas.Graphic(), texte);
                if (nomImage.isEmpty())
                    nomImage = canvas.Graphic().text(QStringLiteral("Nom"));
                // Pictures left without any text are reported by name, once each; names already in
                // the caller's list are kept.
                if (texte.isEmpty() && AImages != nullptr && !AImages->contains(nomImage))
                    AImages->append(nomImage);
            }
            textes.append(texte);
        }
        if (!AListe.EstLigneCreation(ligne))
            ALignes.append(FormaterLigneCSV(textes, ASeparateur));
        // The creation line is left out of the output but still takes its height here, which keeps
        // the following rows at their place.
        haut += hauteur + infos.Vert.LargeurLigne;
    }
    // Paired with the save above, hence skipped when no data row was reached.
    if (parcours && AListe.SurRestaurerPointeurs)
        AListe.SurRestaurerPointeurs(AListe);
}

QString TexteCopieListe(TZubCustomAbstractList& AListe, void* AEmetteur, QStringList* AImages,
                        const TSurAccederHintEvent& ASurAccederHint,
                        const TFournisseurTexteRemplacementImage& AFournisseur)
{
    QStringList lignes;
    int32_t colonnes = 0;
    ExporterCSV(AListe, u'\t', AEmetteur, lignes, AImages, colonnes, ASurAccederHint, AFournisseur);
    QString texte;
    for (const QString& ligne : lignes)
        texte += ligne + QStringLiteral("\r\n");
    return texte;
}

} // namespace orv
