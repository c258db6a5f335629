#pragma once
// A list's text, as the user sees it: every cell painted once more into a canvas that draws
// nothing and keeps the texts it is asked to draw, one delimited line per row. The copy of a
// list to the clipboard is this export with a Tab.

#include "lists/model/Canvas.h"
#include "skin/model/MesuresTexte.h"

#include <QStringList>
#include <functional>

namespace orv {

class TZubCustomAbstractList;

class TCanvasExportCSV : public TCanvas
{
public:
    // Texts are measured by AMesure, 6 pixels a character without one: the export has no device
    // and only the texts count.
    explicit TCanvasExportCSV(TMesureurTexte AMesure = {});

    void ViderInfos();
    void AjouterTexte(const QString& ATexte);
    const QString& GetTexte() const { return FTextes; }
    // The last picture drawn since ViderInfos; null when none.
    const QImage& Graphic() const { return FGraphic; }
    bool AvecGraphic() const { return FAvecGraphic; }

    void FillRect(const QRect&) override {}
    void Ligne(int, int, int, int) override {}
    void TextOut(int AX, int AY, const QString& ATexte) override;
    void TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat) override;
    void Draw(int AX, int AY, const QImage& AImage) override;
    int LargeurTexte(const QString& ATexte) override;
    int HauteurTexte(const QString& ATexte) override;

private:
    TMesureurTexte FMesure;
    QString FTextes;
    QImage FGraphic;
    bool FAvecGraphic = false;
};

// The text of a picture-only cell: from the hint event (emitter, column from 1, data row from
// 1, image name, extra width), else from a replacement-text provider.
using TSurAccederHintEvent =
    std::function<QString(void* AEmetteur, int32_t AColonne, int32_t ALigne, QString& ANomCol, int32_t& ALargeurSup)>;
using TFournisseurTexteRemplacementImage = std::function<bool(const QImage& AGraphic, QString& ATexte)>;

// One exported line: the texts joined by the delimiter; a text holding a character from 1 to 32,
// a double quote or the delimiter is quoted, its double quotes doubled; a lone empty cell is "".
QString FormaterLigneCSV(const QStringList& ATextes, QChar ASeparateur);

// The title rows (not the creation line) and every data row of every grid column, whether
// scrolled into view or not. The list's drawing canvas and top-left are given back, also when a
// painter raises.
void ExporterCSV(TZubCustomAbstractList& AListe, QChar ASeparateur, void* AEmetteur, QStringList& ALignes,
                 QStringList* AImages, int32_t& ANbColonnes, const TSurAccederHintEvent& ASurAccederHint,
                 const TFournisseurTexteRemplacementImage& AFournisseur);

// What the skinned list copies to the clipboard: the export with a Tab, each line followed by a
// carriage return and a line feed.
QString TexteCopieListe(TZubCustomAbstractList& AListe, void* AEmetteur, QStringList* AImages,
                        const TSurAccederHintEvent& ASurAccederHint,
                        const TFournisseurTexteRemplacementImage& AFournisseur);

} // namespace orv
