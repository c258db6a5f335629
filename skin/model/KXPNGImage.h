#pragma once
// Pictures by name: the loader of the program's pictures (our drawn artwork, then the
// program's Qt resources under ":/images/", else a 2 x 2 placeholder, never nothing), the
// registry of pictures that have a colour-blind variant, pictures made by a treatment (a
// picture with a text written on it), and the state slices of a flat button's strip.
// Pictures are QImage values: a holder keeps its picture whatever later happens to the cache
// or the skin it came from.

#include "platform/rtl/Couleur.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

namespace orv {

// The kinds of picture the program loads; their class names make the keys of the caches.
enum class TypeClasseGraphique : uint8_t { Bitmap, Icone, Png, Jpeg };
QString NomClasseGraphique(TypeClasseGraphique AClasse);

// The key of a picture: its class name, "-#", its resource name.
QString CleGraphique(TypeClasseGraphique AClasse, const QString& ANomRessource);

// The picture of that name; a 2 x 2 placeholder when the program has none. With the
// colour-blind option on, a name registered with a variant loads "Daltonien" + the name.
QImage ChargerGraphiqueRessource(TypeClasseGraphique AClasse, const QString& ANomRessource);

void EnregistrerVarianteDaltonien(TypeClasseGraphique AClasse, const QString& ANomRessource);
bool EstVarianteDaltonien(TypeClasseGraphique AClasse, const QString& ANomRessource);
bool EstCleVarianteDaltonien(const QString& ACle);
// The program-wide option (nothing in this system turns it on).
void DefinirOptionDaltonien(bool AActive);
bool OptionDaltonien();
// Empties the registry (the unit's finalisation, and tests).
void ViderRegistreDaltonien();

// A bitmap of the PNG's size filled with ATransparentColor, with the PNG drawn over it: what
// the recolouring and the flat buttons take, the colour standing for transparency.
QImage InitTransparentBitmap(const QImage& APng, TColor ATransparentColor);
// For drawing: the pixels of the transparent colour become fully transparent.
QImage AvecTransparence(const QImage& ABitmap, TColor ATransparentColor);

// A picture made on demand instead of loaded (the picture cache files treatments by key).
class TTraitementImage
{
public:
    virtual ~TTraitementImage() = default;
    virtual QImage Traitement() = 0;
};

// A resource picture with a text centred on it.
class TTraitementImageEcriture : public TTraitementImage
{
public:
    TTraitementImageEcriture(TypeClasseGraphique AClassGraphic, const QString& ANomRessource, const QString& ATexte,
                             const QString& AFontName, uint32_t AFontSize, TColor AFontColor, TFontStyles AFontStyle);
    QImage Traitement() override;

private:
    TypeClasseGraphique FClassGraphic;
    QString FTexte;
    QString FNomRessource;
    QString FFontName;
    uint32_t FFontSize;
    TColor FFontColor;
    TFontStyles FFontStyle;
};

QFont PoliceDepuisStyle(const QString& ANom, int ATaille, TFontStyles AStyle);

// How a flat button makes its state picture from its strip, per kind of strip: a bitmap keeps
// its transparent colour, a PNG its alpha.
class TGestionGraphic
{
public:
    virtual ~TGestionGraphic() = default;
    virtual QImage Instancier() = 0;
    virtual QImage InstancierGraphicEtat(int AWidth, int AHeight, bool ATransparent, TColor ATransparentColor) = 0;
    // Slice AIndexImage (x from AIndexImage * AWidth, full height) of the strip.
    virtual void CopierGraphicEtatDepuisGraphicComplet(QImage& AGraphicEtat, const QImage& AGraphicComplet, int AWidth,
                                                       int AHeight, int AIndexImage) = 0;
    virtual void EcrireTexte(QImage& AGraphicEtat, const QFont& AFont, TColor ACouleur, const QRect& ARect,
                             const QString& ATexte);
};

class TGestionBitmap : public TGestionGraphic
{
public:
    QImage Instancier() override;
    QImage InstancierGraphicEtat(int AWidth, int AHeight, bool ATransparent, TColor ATransparentColor) override;
    void CopierGraphicEtatDepuisGraphicComplet(QImage& AGraphicEtat, const QImage& AGraphicComplet, int AWidth,
                                               int AHeight, int AIndexImage) override;
};

class TGestionPngImage : public TGestionGraphic
{
public:
    QImage Instancier() override;
    QImage InstancierGraphicEtat(int AWidth, int AHeight, bool ATransparent, TColor ATransparentColor) override;
    void CopierGraphicEtatDepuisGraphicComplet(QImage& AGraphicEtat, const QImage& AGraphicComplet, int AWidth,
                                               int AHeight, int AIndexImage) override;
};

// The slice of a flat button's strip for its state: disabled 1; down 5 with the mouse over,
// else 3; pressed 2; mouse over 4; otherwise 0.
int IndiceTrancheBoutonPlat(bool AInactif, bool AEnfonce, bool APresse, bool ASurvole);

} // namespace orv
