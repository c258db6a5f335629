#pragma once
// The registered picture cache: pictures by class and resource name, each loaded once, or made
// by a treatment filed under its key; and the texts that stand for some pictures where a
// picture cannot be shown (a list exported as text). Pictures are values: what a caller holds
// stays valid when the cache is emptied.

#include "platform/com/Interface.h"
#include "skin/model/KXPNGImage.h"

#include <QImage>
#include <QString>
#include <memory>

namespace orv {

struct IGestionCacheImages : IInterface
{
    static constexpr TGUID IID = "{61D38BE1-8361-4210-A72C-F5B20F6DD396}"_guid;
    // ACopie: a picture of its own (a deep copy) instead of the cached one.
    virtual QImage GetImage(TypeClasseGraphique AClasse, const QString& ANom, bool ACopie) = 0;
    virtual void AjouterTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement) = 0;
    virtual void GetCle(const QString& ANom, TypeClasseGraphique AClasse, QString& ACle) = 0;
    virtual void ViderVariantesDaltonien() = 0;

protected:
    ~IGestionCacheImages() = default;
};

struct IFournisseurTexteRemplacementImage : IInterface
{
    static constexpr TGUID IID = "{3B1D5E0A-7C42-4F19-9A6E-2D8F41C07B53}"_guid;
    // Empty when the picture has none (or is not a cached one).
    virtual void GetTexteRemplacement(const QImage& AImage, QString& ATexte) = 0;
    virtual void AjouterTexteRemplacement(const QString& ATexte, const QString& ANom, TypeClasseGraphique AClasse) = 0;

protected:
    ~IFournisseurTexteRemplacementImage() = default;
};

// The registered cache; nil when none is.
Ref<IGestionCacheImages> GetGestionCacheImages();
// A picture of the registered cache (a PNG by default); a null image without a cache.
QImage ObtenirImageCache(const QString& ANom, TypeClasseGraphique AClasse = TypeClasseGraphique::Png,
                         bool ACopie = false);

} // namespace orv
