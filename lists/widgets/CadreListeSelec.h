#pragma once
// The selection list on screen: the skinned list's grid shows the model's columns, title rows,
// creation line and check column, paints every cell through the model's painters and hands its
// clicks back to the model's rules. The model never sees a widget; this is the only place both
// meet, so that everything it decides stays testable without a display.

#include "lists/model/ListeSelec.h"
#include "lists/widgets/KXSkinListe.h"

#include <QImage>
#include <array>
#include <memory>

namespace orv {

// The check column's five pictures in the order the model's painter takes them: green, green
// framed, grey, grey framed, empty framed.
const std::array<QImage, 5>& IconesCocheListeSelec();

class TCadreListeSelec : public TKXSkinListe
{
public:
    explicit TCadreListeSelec(QWidget* AParent = nullptr, IContainerListeSelec* AContainer = nullptr);
    ~TCadreListeSelec() override;

    TListeSelec& Modele() const { return *FModele; }
    // The grid takes the model's row count and repaints; the model calls it through Repeindre.
    void Actualiser();
    // The grid's columns made again from the model's; the model asks through its hook when it
    // shares the widths out, a screen after it defined them.
    void ConstruireColonnes();
    // The model lays the list out with the grid's row height and line width and with the room
    // the skinned list's furniture takes around the grid, as they stand now.
    void ActualiserMetriques();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void AppliquerOptions();
    void SelectionnerGrille(const TypeLignesSelec& ALignes);

    std::unique_ptr<TListeSelec> FModele;
    bool FSynchronisation = false;
};

} // namespace orv
