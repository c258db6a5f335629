/*
 * Turns the letter table into cache treatments: each entry is filed under the PNG key of its name,
 * with its base, letter, size and colour.
 */
#include "skin/model/ImagesLettres.h"

#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/ImagesProduit.h"
#include "skin/model/KXPNGImage.h"

namespace orv {

void EnregistrerImagesProduit(IGestionCacheImages& ACache)
{
    TFontStyles gras;
    gras.Inclure(TFontStyle::fsBold);
    // CoursFixe, for example, is filed as a bold F of size 9 on CarreOrange16.
    for (const TypeImageLettre& l : ImagesLettres)
        ACache.AjouterTraitement(CleGraphique(TypeClasseGraphique::Png, QString::fromUtf16(l.Nom)),
                                 std::make_unique<TTraitementImageEcriture>(
                                     TypeClasseGraphique::Png, QString::fromUtf16(l.Base), QString::fromUtf16(l.Lettre),
                                     QString::fromUtf16(PoliceImagesLettres), l.Taille, l.Couleur, gras));
}

} // namespace orv
