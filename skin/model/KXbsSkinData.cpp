/*
 * Holds a skin's fonts, pictures and colours, and recolours the pictures when the colour set
 * changes. The first non-empty set becomes the reference and the pictures are copied as they
 * stand; a later set starts again from those copies. Recolouring from one set to another ends in
 * RecolorerListe, which pairs the colours of the two sets by role, while RemplacerCouleur handles
 * a single pair on its own. Named pictures and their originals are matched by position, so their
 * order must stay the same.
 */
#include "skin/model/KXbsSkinData.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "skin/model/BitmapChangeColor.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"

namespace orv {

namespace kxbsskindata_detail {

TPoliceSkin PoliceParDefaut(bool AGras, TColor ACouleur)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    police.setBold(AGras);
    return TPoliceSkin{police, ACouleur};
}

bool EstImageExclue(const QString& ANom)
{
    // The test ignores case and position: "Fond_Mask" is excluded by its "MASK".
    const QString nom = ANom.toUpper();
    return nom.contains(QLatin1String("MASK")) || nom.contains(QLatin1String("CI_"));
}

} // namespace kxbsskindata_detail

TKXbsSkinData::TKXbsSkinData()
{
    using kxbsskindata_detail::PoliceParDefaut;
    // Seven fonts, so GetPolice at first accepts indexes 0 to 6, and 7 by appending.
    FPolices = {PoliceParDefaut(false, clBlack),    PoliceParDefaut(false, clBlack), PoliceParDefaut(false, clBlack),
                PoliceParDefaut(true, clWhite),     PoliceParDefaut(false, clBlack), PoliceParDefaut(true, clBlack),
                PoliceParDefaut(true, clWindowText)};
}

void TKXbsSkinData::SetSkinJeuxCouleurs(const TJeuxCouleurs& AJeu)
{
    // No recolouring on the first set: the pictures are taken to be in its colours already.
    if (FSkinJeuxCouleurs.EstVide()) {
        FSkinJeuxCouleurs = AJeu;
        FJeuCouleursReference = AJeu;
        FBitmapsOrigine = FImagesSkin;
        FImagesNommeesOrigine = FImagesNommees;
        return;
    }
    // Going back to the originals keeps changes from piling up: from A to B to C, the pictures for
    // C are computed from A, not from B.
    FSkinJeuxCouleurs = FJeuCouleursReference;
    if (FBitmapsOrigine)
        for (size_t i = 0; i < FImagesSkin.size() && i < FBitmapsOrigine->size(); ++i)
            FImagesSkin[i] = (*FBitmapsOrigine)[i];
    if (FImagesNommeesOrigine)
        for (size_t i = 0; i < FImagesNommees.size() && i < FImagesNommeesOrigine->size(); ++i)
            FImagesNommees[i] = (*FImagesNommeesOrigine)[i];
    // These pointers lead into the two picture lists, which must not grow until the recolouring is
    // done.
    std::vector<std::pair<QImage*, bool>> images;
    // Past the end of the names, value gives an empty one, and such a picture is recoloured.
    for (size_t i = 0; i < FImagesSkin.size(); ++i)
        images.emplace_back(&FImagesSkin[i], kxbsskindata_detail::EstImageExclue(FNomsImagesSkin.value(qsizetype(i))));
    for (auto& [nom, image] : FImagesNommees)
        images.emplace_back(&image, false);
    RecolorerListe(images, FJeuCouleursReference, AJeu, false);
    FSkinJeuxCouleurs = AJeu;
}

TPoliceSkin& TKXbsSkinData::GetPolice(int AIndex)
{
    // An index one past the end adds a default font; a larger or negative one raises EListError.
    // With seven fonts, 7 appends and 8 raises.
    if (AIndex == int(FPolices.size()))
        FPolices.push_back(kxbsskindata_detail::PoliceParDefaut(false, clBlack));
    if (AIndex < 0 || AIndex >= int(FPolices.size()))
        throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {AIndex}));
    return FPolices[size_t(AIndex)];
}

bool TKXbsSkinData::RecolorerListe(const std::vector<std::pair<QImage*, bool>>& AImages, const TJeuxCouleurs& ASource,
                                   const TJeuxCouleurs& ACible, bool AChangeSeulement)
{
    // An empty target means no colours to apply: success, with the pictures untouched. This also
    // covers a call made before the skin has a set.
    if (ACible.EstVide())
        return true;
    TBitmapChangeColor recoloration;
    if (TUtilitairesCouleur::EstUnNiveauDeGris(ACible.CouleurSombre))
        recoloration.SetIgnoreNiveauxGris(false);
    recoloration.SetChangeSeulementCouleursDuJeuDeCouleur(AChangeSeulement);
    // Colours are paired by role, darkest first; CouleurLegere2 has no pair.
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurSombre, ACible.CouleurSombre);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurFoncee, ACible.CouleurFoncee);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurMoyen2, ACible.CouleurMoyen2);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurMoyen1, ACible.CouleurMoyen1);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurClaire, ACible.CouleurClaire);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurLegere, ACible.CouleurLegere);
    recoloration.AjouterCouleursEnCorrespondance(ASource.CouleurLight, ACible.CouleurLight);
    bool resultat = true;
    for (const auto& [image, exclue] : AImages) {
        if (exclue || image == nullptr)
            continue;
        if (!recoloration.ChangeImage(*image)) {
            // Stops at the first failure; pictures before it keep their new colours.
            resultat = false;
            break;
        }
    }
    return resultat;
}

bool TKXbsSkinData::RecolorerBitmaps(const std::vector<QImage*>& AImages, const TJeuxCouleurs& ASource,
                                     const TJeuxCouleurs* ACible, bool AChangeSeulement)
{
    std::vector<std::pair<QImage*, bool>> images;
    for (QImage* image : AImages)
        images.emplace_back(image, false);
    return RecolorerListe(images, ASource, ACible != nullptr ? *ACible : FSkinJeuxCouleurs, AChangeSeulement);
}

bool TKXbsSkinData::RecolorerBitmaps(QImage& AImage, const TJeuxCouleurs& ASource, const TJeuxCouleurs* ACible,
                                     bool AChangeSeulement)
{
    return RecolorerBitmaps(std::vector<QImage*>{&AImage}, ASource, ACible, AChangeSeulement);
}

bool TKXbsSkinData::RemplacerCouleur(const std::vector<QImage*>& AImages, TColor AColorSrc, TColor AColorDest,
                                     bool AChangeSeulement)
{
    TBitmapChangeColor recoloration;
    recoloration.AjouterCouleursEnCorrespondance(AColorSrc, AColorDest);
    recoloration.SetChangeSeulementCouleursDuJeuDeCouleur(AChangeSeulement);
    // Here a null picture is a failure, whereas RecolorerListe skips it; pictures already done
    // stay changed.
    for (QImage* image : AImages)
        if (image == nullptr || !recoloration.ChangeImage(*image))
            return false;
    return true;
}

void TKXbsSkinData::AjouterImage(const QImage& ABitmap, const QString& ANom, bool ARecolorer, const TJeuxCouleurs* AJeu,
                                 const QString& ANomRessource)
{
    FRessourcesImages.emplace_back(ANom, ANomRessource.isEmpty() ? ANom : ANomRessource);
    // The picture is already drawn on its transparent colour (fuchsia), which the recolouring
    // and the drawing both read as transparent.
    QImage image = ABitmap;
    // The original goes in before the recolouring and at the same position as in FImagesNommees,
    // because SetSkinJeuxCouleurs restores by index.
    if (FImagesNommeesOrigine)
        FImagesNommeesOrigine->emplace_back(ANom, image);
    if (ARecolorer) {
        const TJeuxCouleurs olive = JeuCouleursOlive();
        RecolorerBitmaps(image, AJeu != nullptr ? *AJeu : olive, nullptr, false);
    }
    FImagesNommees.emplace_back(ANom, image);
}

void TKXbsSkinData::RechargerImages()
{
    const TJeuxCouleurs olive = JeuCouleursOlive();
    const QStringList noms = NomsImages();
    for (const QString& nom : noms) {
        QString ressource = nom;
        for (const auto& [n, r] : FRessourcesImages)
            if (n == nom) {
                ressource = r;
                break;
            }
        // A name the program has no picture for loads as the 2 x 2 placeholder, which then
        // replaces the old picture.
        const QImage chargee = ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, ressource);
        if (FImagesNommeesOrigine)
            for (auto& [n, image] : *FImagesNommeesOrigine)
                if (n == nom) {
                    image = chargee;
                    break;
                }
        for (auto& [n, image] : FImagesNommees)
            if (n == nom) {
                image = chargee;
                // The original, when kept, stays as loaded; this copy alone is brought to the
                // current set.
                RecolorerBitmaps(image, olive, nullptr, false);
                break;
            }
    }
}

QImage TKXbsSkinData::GetPngParNom(const QString& ANom) const
{
    for (const auto& [nom, image] : FImagesNommees)
        if (nom == ANom)
            return image;
    return QImage();
}

QStringList TKXbsSkinData::NomsImages() const
{
    QStringList noms;
    for (const auto& [nom, image] : FImagesNommees)
        noms << nom;
    return noms;
}

void TKXbsSkinData::AjouterImageSkin(const QImage& AImage, const QString& ANom)
{
    // Picture and name go in together: SetSkinJeuxCouleurs finds the name by the picture's index
    // to decide on exclusion.
    FImagesSkin.push_back(AImage);
    FNomsImagesSkin << ANom;
}

} // namespace orv
