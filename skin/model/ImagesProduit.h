#pragma once
// The product's own pictures: the small coloured marks of the timetable's screens (squares and
// cells of a course's sheet, absence reasons, brushes, locks, meetings, export states) and the
// letter pictures generated from them. Drawn by code on a transparent ground, at their own size
// (16 x 16, the "12" squares 12 x 12), simple enough to stay legible at that size.

#include "platform/rtl/Couleur.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace orv {

// The picture of that name, null when it is not one of the product's.
QImage DessinerImageProduit(const QString& ANom);
bool ExisteImageProduit(const QString& ANom);

// The pictures the product declares to the cache at its launch, in the order of declaration.
QStringList NomsImagesProduitDeclarees();

// A picture made at its first use: a letter in bold written on a base picture.
struct TypeImageLettre
{
    const char16_t* Nom;
    const char16_t* Lettre;
    TColor Couleur;
    uint32_t Taille;
    const char16_t* Base;
};
inline constexpr TColor CouleurLettreNoire{0x000000};
inline constexpr TColor CouleurLettreBlanche{0xFFFFFF};
inline constexpr TColor CouleurLettreRouge{0x0000FF};
extern const TypeImageLettre ImagesLettres[24];
inline constexpr const char16_t* PoliceImagesLettres = u"Arial";

} // namespace orv
