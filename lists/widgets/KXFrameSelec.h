#pragma once
// The selection list of the administration screens: the CSV export button, the extraction and
// selection captions given by functions of the screen, and, when asked at creation, columns the
// user moves and sizes, described by a column model the screen can store.

#include "lists/model/ChoixColonne.h"
#include "lists/widgets/CadreListeSelec.h"

#include <functional>
#include <memory>

namespace orv {

class TFrameSelec : public TCadreListeSelec
{
public:
    TFrameSelec(QWidget* AOwner, IContainerListeSelec* AContainer, bool AGestionColonnes);
    ~TFrameSelec() override;

    using TFonctionLibelle = std::function<QString()>;
    // The caption shows exactly when a function is given; a function whose text is the default
    // one leaves the caption automatic.
    void SetLibelleExtraction(TFonctionLibelle AFonction);
    void SetLibelleSelection(TFonctionLibelle AFonction);
    static QString LibelleParDefaut() { return QString(); }
    bool LibelleExtractionFourni() const { return bool(FLibelleExtraction); }
    bool LibelleSelectionFourni() const { return bool(FLibelleSelection); }

    bool GestionColonnes() const { return FGestionColonnes; }
    // The column model of the column-management mode; the frame owns it.
    TListeColonnes* ColonnesChoisies() const { return FColonnesChoisies.get(); }
    void SetColonnesChoisies(std::unique_ptr<TListeColonnes> AColonnes);

protected:
    void AppliquerOptions() override;

private:
    void ApresTailleColonnes();
    bool DessinerTitreColonne(int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas, const QRect& ARect);

    TFonctionLibelle FLibelleExtraction, FLibelleSelection;
    std::unique_ptr<TListeColonnes> FColonnesChoisies;
    bool FGestionColonnes = false;
};

} // namespace orv
