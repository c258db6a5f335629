#pragma once
// The shared skin object every skinned control draws from: a colour set, the pictures drawn in
// the reference set and recoloured into the current one, and seven fonts. Ours has no skin
// pack: its list of pack pictures stays empty unless code files some, and the controls draw
// their own way, tinted by the colour set. Setting a second colour set always recolours from
// the copies kept at the first, so tints never pile up.

#include "platform/rtl/Couleur.h"
#include "skin/model/KXGraphicType.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

// A font and its colour (a QFont has none).
struct TPoliceSkin
{
    QFont Police;
    TColor Couleur;
};

class TKXbsSkinData
{
public:
    TKXbsSkinData();
    TKXbsSkinData(const TKXbsSkinData&) = delete;
    TKXbsSkinData& operator=(const TKXbsSkinData&) = delete;

    const TJeuxCouleurs& SkinJeuxCouleurs() const { return FSkinJeuxCouleurs; }
    // The first set tells in which colours the pictures are drawn and recolours nothing; any
    // later one recolours from the copies taken then.
    void SetSkinJeuxCouleurs(const TJeuxCouleurs& AJeu);
    const TJeuxCouleurs& JeuCouleursReference() const { return FJeuCouleursReference; }

    // Fonts 0 to 6 exist from creation; the index equal to the count appends a default font.
    // A greater (or negative) index raises EListError.
    TPoliceSkin& GetPolice(int AIndex);
    int NombrePolices() const { return int(FPolices.size()); }

    // Recolours from ASource to *ACible (the current set when nil); once one recolouring
    // fails, the rest are left. Whether every one done succeeded. Towards an empty set (no set
    // applied yet) nothing changes: it has no colours to go to, and the curves through black
    // alone would turn every picture red.
    bool RecolorerBitmaps(const std::vector<QImage*>& AImages, const TJeuxCouleurs& ASource,
                          const TJeuxCouleurs* ACible, bool AChangeSeulement);
    bool RecolorerBitmaps(QImage& AImage, const TJeuxCouleurs& ASource, const TJeuxCouleurs* ACible,
                          bool AChangeSeulement);
    // Stops at the first failure; an empty list gives True.
    static bool RemplacerCouleur(const std::vector<QImage*>& AImages, TColor AColorSrc, TColor AColorDest,
                                 bool AChangeSeulement);

    // Files a picture drawn on fuchsia (its transparent colour) under a name; recoloured at once
    // from *AJeu (the reference "Olive" set when nil) to the current set when ARecolorer. A
    // name already filed keeps its first picture in front. ANomRessource: the picture it was
    // loaded from, when it is filed under another name.
    void AjouterImage(const QImage& ABitmap, const QString& ANom, bool ARecolorer, const TJeuxCouleurs* AJeu,
                      const QString& ANomRessource = QString());
    // Reloads each named picture from the picture it was filed from (not from its name, which
    // may be another: "DeployerPourLigne" comes from "DeployerPourListe") and recolours it from
    // the reference set to the current one.
    void RechargerImages();
    // The first picture filed under that exact name; a null image when none.
    QImage GetPngParNom(const QString& ANom) const;
    QStringList NomsImages() const;

    // The pack's pictures, which ours has none of: a picture whose name holds "MASK" or "CI_"
    // (in any case) is never recoloured.
    void AjouterImageSkin(const QImage& AImage, const QString& ANom);
    const std::vector<QImage>& ImagesSkin() const { return FImagesSkin; }

private:
    bool RecolorerListe(const std::vector<std::pair<QImage*, bool>>& AImages, const TJeuxCouleurs& ASource,
                        const TJeuxCouleurs& ACible, bool AChangeSeulement);

    TJeuxCouleurs FSkinJeuxCouleurs;
    TJeuxCouleurs FJeuCouleursReference;
    std::vector<QImage> FImagesSkin;
    QStringList FNomsImagesSkin;
    std::optional<std::vector<QImage>> FBitmapsOrigine;
    std::vector<TPoliceSkin> FPolices;
    std::vector<std::pair<QString, QImage>> FImagesNommees;
    std::optional<std::vector<std::pair<QString, QImage>>> FImagesNommeesOrigine;
    std::vector<std::pair<QString, QString>> FRessourcesImages; // name, the picture it came from
};

} // namespace orv
