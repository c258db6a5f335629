/*
 * Keeps loaded pictures in memory under a key made from their class and name, and gives the
 * replacement text of some of them. RecenserGestionCacheImages registers the cache as an
 * extension, and ObtenirImageCache reaches it through that interface. A change of language empties
 * the images, which are loaded again on demand, while the texts and the registered treatments
 * remain.
 */
#include "skin/model/ImplGestionCacheImages.h"

#include "foundation/DictionnaireExtensions.h"

namespace orv {

Ref<IGestionCacheImages> GetGestionCacheImages()
{
    return GetExtensionInterface<IGestionCacheImages>();
}

// Gives a null image when no cache is registered.
QImage ObtenirImageCache(const QString& ANom, TypeClasseGraphique AClasse, bool ACopie)
{
    Ref<IGestionCacheImages> cache = GetGestionCacheImages();
    return cache ? cache->GetImage(AClasse, ANom, ACopie) : QImage();
}

bool TNotifiableGestionCacheImages::AccepterChangement(const HModuleLangue&)
{
    return true;
}

void TNotifiableGestionCacheImages::ChangementEffectue(const HModuleLangue&)
{
    if (FCache != nullptr)
        FCache->Vider();
}

TGestionCacheImages::TGestionCacheImages() : FLangue(CreerRef<TNotifiableGestionCacheImages>(this))
{
    // The subscription is given a bare pointer, so the destructor withdraws it before letting go
    // of the listener.
    AbonnerChangementDeLangue(FLangue.get());
    AjouterTexteRemplacement(QStringLiteral("X"), QStringLiteral("CocheVerte"), TypeClasseGraphique::Png);
    AjouterTexteRemplacement(QStringLiteral("(X)"), QStringLiteral("CocheGrise"), TypeClasseGraphique::Png);
    AjouterTexteRemplacement(QStringLiteral("X"), QStringLiteral("CocheCroixRouge"), TypeClasseGraphique::Png);
    AjouterTexteRemplacement(QStringLiteral("(X)"), QStringLiteral("CocheCroixGrise"), TypeClasseGraphique::Png);
}

TGestionCacheImages::~TGestionCacheImages()
{
    DesabonnerChangementDeLangue(FLangue.get());
    FLangue->Detacher();
}

QImage TGestionCacheImages::GetImage(TypeClasseGraphique AClasse, const QString& ANom, bool ACopie)
{
    QString cle;
    GetCle(ANom, AClasse, cle);
    auto trouve = FCache.find(cle);
    if (trouve == FCache.end()) {
        const auto traitement = FTraitements.find(cle);
        // A treatment registered under the key takes precedence over the resource. The result is
        // stored even when null, so a failed load is not tried again until the entry is removed.
        QImage image = traitement != FTraitements.end() ? traitement->second->Traitement()
                                                        : ChargerGraphiqueRessource(AClasse, ANom);
        trouve = FCache.insert(cle, image);
        // Checked only at loading: a text added later is not linked to a picture already cached.
        if (FTextesRemplacement.contains(cle))
            FClesParImage.insert(image.cacheKey(), cle);
    }
    // copy() detaches the pixels and gives them another cacheKey, so GetTexteRemplacement
    // recognises the shared image, not the copy.
    return ACopie ? trouve.value().copy() : trouve.value();
}

void TGestionCacheImages::AjouterTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement)
{
    FTraitements[ACle] = std::move(ATraitement);
}

void TGestionCacheImages::GetCle(const QString& ANom, TypeClasseGraphique AClasse, QString& ACle)
{
    ACle = CleGraphique(AClasse, ANom);
}

void TGestionCacheImages::ViderVariantesDaltonien()
{
    for (auto it = FCache.begin(); it != FCache.end();)
        if (EstCleVarianteDaltonien(it.key())) {
            // The link must go first, as its key is read from the entry about to be erased.
            FClesParImage.remove(it.value().cacheKey());
            it = FCache.erase(it);
        } else
            ++it;
}

void TGestionCacheImages::GetTexteRemplacement(const QImage& AImage, QString& ATexte)
{
    const QString cle = FClesParImage.value(AImage.cacheKey());
    ATexte = cle.isEmpty() ? QString() : FTextesRemplacement.value(cle);
}

void TGestionCacheImages::AjouterTexteRemplacement(const QString& ATexte, const QString& ANom,
                                                   TypeClasseGraphique AClasse)
{
    QString cle;
    GetCle(ANom, AClasse, cle);
    FTextesRemplacement.insert(cle, ATexte);
}

void TGestionCacheImages::Vider()
{
    FCache.clear();
    FClesParImage.clear();
}

Ref<IGestionCacheImages> RecenserGestionCacheImages()
{
    TGestionCacheImages* objet = Creer<TGestionCacheImages>();
    Ref<IGestionCacheImages> cache(static_cast<IGestionCacheImages*>(objet));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionCacheImages::IID, cache);
    return cache;
}

} // namespace orv
