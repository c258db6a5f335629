#pragma once
// The column descriptions of the administration screens and their cell painters. Every painter
// draws on the list's drawing canvas, which is the export's during a text export, so that what a
// painter writes also reaches the exports.

#include "lists/model/Canvas.h"
#include "lists/model/ZubStringList.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

class TKXbsSkinData;

struct TypeInfosCellule
{
    int32_t Col = 0;
    int32_t Row = 0;
    QRect Rect;
    TListZubDrawState State = 0;
};

struct TypeInfosEdition
{
    int32_t Col = 0;
    int32_t Row = 0;
    TypeToucheDeValidation ToucheFinale{};
    bool ContinuerEdition = false;
    bool Trier = false;
};

void InitialiserParametresCellule(TypeInfosCellule& AInfosCellule, int32_t ACol, int32_t ARow, const QRect& ARect,
                                  TListZubDrawState AState);
// The record's rectangle back to the grid: a painter that moved its left edge hands it on.
void RestituerParametresCellule(QRect& ARect, const TypeInfosCellule& AInfosCellule);
void InitialiserParametresEdition(TypeInfosEdition& AInfosEdition, int32_t ACol, int32_t ARow,
                                  TypeToucheDeValidation AToucheFinale, bool AContinuerEdition, bool ATrier);
void RestituerParametresEdition(TypeToucheDeValidation& AToucheFinale, bool& AContinuerEdition,
                                const TypeInfosEdition& AInfosEdition);

// The lines of ATexte that fit ALargeur on the canvas, broken at line breaks and at spaces; a word
// wider than the width keeps a line of its own.
QStringList DecomposerTexteEnLignes(TCanvas& ACanvas, const QString& ATexte, int32_t ALargeur);

// The colour of a non-editable cell of a grid: the skinned list's, through the grid's
// CouleurNonEditableSkin, for a grid in skin mode inside one; white for any other grid.
TColor CouleurNonEditableListe(const TZubStringList* AListe);

class TKXInfoColonneClientGraphique : public TInfoColonne
{
public:
    using TInfoColonne::TInfoColonne;

    virtual TColor GetCouleurNonEditable() const { return TColor(0x808080); }

    void AfficherChaine(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, const QString& ATexte,
                        uint32_t AFormat);
    void AfficherChaineEnCouleur(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, TColor ACouleurTexte,
                                 bool AConditionCouleurTxt, const QString& ATexte, uint32_t AFormat);
    void AfficherChaineEnGras(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, bool AConditionGras,
                              const QString& ATexte, uint32_t AFormat);
    void AfficherChaineSurFondDeCouleur(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                        TColor ACouleurFond, bool AConditionCouleurFond, const QString& ATexte,
                                        uint32_t AFormat, TFontStyles AStyleFont);
    void AfficherChainesEnCouleur(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, TColor ACouleurTexte,
                                  bool AConditionCouleurTxt, const QString& ATexteGauche, const QString& ATexteDroite);
    void AfficherChaineMultiLigne(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable,
                                  const QString& ATexte, uint32_t AFormat);
    void AfficherTitre(const QRect& ARect, const QString& AChaine);
    void AfficherTitreEnCouleurSurFondEnCouleur(const QRect& ARect, const QString& AChaine, TColor ACouleurTexte,
                                                TColor ACouleurFond);
    void AfficherCouleur(const TypeInfosCellule& AInfosCellule, TColor ACouleur);
    void RemplirCouleur(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable);
    void AfficherImage(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, const QImage& AImage);
    void AfficherImageGauche(TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, const QImage& AImage);
    void AfficherImageDroite(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, const QImage& AImage,
                             bool AAvecRemplissage);

protected:
    // Before anything is drawn: an unselected non-editable cell takes this column's colour.
    void RegleNonEditable(TCanvas& ACanvas, const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable) const;
};

class TKXInfoColonneSkinnee : public TKXInfoColonneClientGraphique
{
public:
    using TKXInfoColonneClientGraphique::TKXInfoColonneClientGraphique;

    TColor GetCouleurNonEditable() const override { return CouleurNonEditableListe(ZubStringList); }
};

class TInfoColonneOVCommun : public TKXInfoColonneSkinnee
{
public:
    using TKXInfoColonneSkinnee::TKXInfoColonneSkinnee;

    void AfficherChaineMarge(const TypeInfosCellule& AInfosCellule, bool ACouleurNonEditable, const QString& ATexte,
                             uint32_t AFormat);
    // The skin's "DeployerDetailLigneOuvert" or "DeployerDetailLigneFerme" picture at the left.
    void AfficherIconeDeploiement(TypeInfosCellule& AInfosCellule, bool AAvecIcone, bool AOuvert,
                                  const TKXbsSkinData* ASkinData);
};

} // namespace orv
