#include "skin/model/GestionLogo.h"

#include "skin/model/KXPNGImage.h"
#include "skin/model/LogoProduit.h"

namespace orv {

namespace gestionlogo_detail {

QString SuffixeGenre(uint8_t AGenreApplication)
{
    switch (AGenreApplication) {
    case 0: return QStringLiteral("OVMonoposte");
    case 1: return QStringLiteral("OVClient");
    case 2: return QStringLiteral("OVServeur");
    case 4: return QStringLiteral("OVNet");
    case 5: return QStringLiteral("OVControleur");
    case 6: return QStringLiteral("OVServiceWeb");
    default: return QString();
    }
}

// A picture file of that name wins; without one (the loader then hands its 2 x 2 stand-in) a
// kind that has a picture gets the drawn one, so the locked panel and the about box show the
// product rather than a dot.
QImage GraphicOuDessin(uint8_t AGenreApplication, const QString& ANom, QSize ATaille)
{
    QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Jpeg, ANom);
    if (!ANom.isEmpty() && image.width() <= 2 && image.height() <= 2)
        image = DessinerLogoProduit(AGenreApplication, ATaille);
    return image;
}

} // namespace gestionlogo_detail

QString TGestionLogo::NomGraphic(uint8_t AGenreApplication)
{
    const QString suffixe = gestionlogo_detail::SuffixeGenre(AGenreApplication);
    return suffixe.isEmpty() ? QString() : QStringLiteral("Accueil") + suffixe;
}

QString TGestionLogo::NomGraphicAPropos(uint8_t AGenreApplication)
{
    const QString suffixe = gestionlogo_detail::SuffixeGenre(AGenreApplication);
    return suffixe.isEmpty() ? QString() : QStringLiteral("APropos_") + suffixe;
}

QImage TGestionLogo::GetGraphic(uint8_t AGenreApplication)
{
    FGraphic = gestionlogo_detail::GraphicOuDessin(AGenreApplication, NomGraphic(AGenreApplication), TailleLogoAccueil);
    return FGraphic;
}

QImage TGestionLogo::GetGraphicAPropos(uint8_t AGenreApplication)
{
    FGraphic =
        gestionlogo_detail::GraphicOuDessin(AGenreApplication, NomGraphicAPropos(AGenreApplication), TailleLogoAPropos);
    return FGraphic;
}

} // namespace orv
