#pragma once
// The small form that ticks the fields a source offers, by field or by group. The ticks are the
// model's (TModeleSelectionChamps); the form paints them, opens near its caller's rectangle and
// stores the ticked names into the source on "Valider".
//
// Main thread only.

#include "importexport/utilisateurs/ImportSourceAvecSelection.h"

#include <QDialog>
#include <QImage>

namespace orv {

class TKXSkinListe;
class TKXbsSkinButton;

class TFicheImportSelectionChamps : public QDialog
{
public:
    explicit TFicheImportSelectionChamps(QWidget* AParent = nullptr);

    void InitialiserSelection(TypeSourceImport ATypeSource, TSourceImportAvecSelection* ASource,
                              const TCorrespondanceImport* ACorresp);
    // Where the form opens: near this screen rectangle, kept inside its monitor.
    void SetRectangle(const QRect& ARect) { FRectangle = ARect; }
    // The form as it shows (size, columns, place); exec() calls it.
    void Preparer();
    int exec() override;

    TModeleSelectionChamps& Modele() { return FModele; }
    TKXSkinListe& Liste() const { return *FListe; }
    // A click on the tick column: the title row (-1) or a line from 0.
    void CliquerCoche(int ALigne);
    void Valider();

private:
    void DefinirColonnes();

    TModeleSelectionChamps FModele;
    TKXSkinListe* FListe;
    TKXbsSkinButton* FAnnuler;
    TKXbsSkinButton* FOK;
    QRect FRectangle;
};

// Made, filled, shown modally near ARect and freed; whether the user validated (the source then
// holds the ticked names).
bool ChoisirChampsImport(QWidget* AParent, TypeSourceImport ATypeSource, TSourceImportAvecSelection& ASource,
                         const TCorrespondanceImport* ACorresp, const QRect& ARect);

} // namespace orv
