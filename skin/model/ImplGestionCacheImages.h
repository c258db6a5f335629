#pragma once
// The picture cache, emptied at every change of language (pictures may carry words).

#include "foundation/ChangementDeLangue.h"
#include "foundation/ObjetInterfacable.h"
#include "skin/model/I_GestionCacheImages.h"

#include <QHash>
#include <map>

namespace orv {

class TGestionCacheImages;

// Follows the language changes on the cache's behalf.
class TNotifiableGestionCacheImages : public TObjetInterfacable, public INotifiableChangementDeLangue
{
    ORV_CLASSE(TNotifiableGestionCacheImages, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, INotifiableChangementDeLangue)
public:
    explicit TNotifiableGestionCacheImages(TGestionCacheImages* ACache) : FCache(ACache) {}
    bool AccepterChangement(const HModuleLangue& AModule) override;
    void ChangementEffectue(const HModuleLangue& AModule) override;
    void Detacher() { FCache = nullptr; }

private:
    TGestionCacheImages* FCache; // not owned: the cache owns this object
};

class TGestionCacheImages : public TObjetInterfacable,
                            public IGestionCacheImages,
                            public IFournisseurTexteRemplacementImage
{
    ORV_CLASSE(TGestionCacheImages, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionCacheImages, IFournisseurTexteRemplacementImage)
public:
    TGestionCacheImages();
    ~TGestionCacheImages() override;

    QImage GetImage(TypeClasseGraphique AClasse, const QString& ANom, bool ACopie) override;
    void AjouterTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement) override;
    void GetCle(const QString& ANom, TypeClasseGraphique AClasse, QString& ACle) override;
    void ViderVariantesDaltonien() override;
    void GetTexteRemplacement(const QImage& AImage, QString& ATexte) override;
    void AjouterTexteRemplacement(const QString& ATexte, const QString& ANom, TypeClasseGraphique AClasse) override;

    // The cache and its picture keys emptied; texts and treatments stay.
    void Vider();
    INotifiableChangementDeLangue* Langue() { return FLangue.get(); }

private:
    QHash<QString, QImage> FCache;
    std::map<QString, std::unique_ptr<TTraitementImage>> FTraitements;
    QHash<QString, QString> FTextesRemplacement;
    QHash<qint64, QString> FClesParImage; // QImage::cacheKey of a cached picture
    Ref<TNotifiableGestionCacheImages> FLangue;
};

// The application's set-up: a cache registered in the extension registry.
Ref<IGestionCacheImages> RecenserGestionCacheImages();

} // namespace orv
