#include "skin/model/GestionLogo.h"

#include "skin/model/KXPNGImage.h"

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
    FGraphic = ChargerGraphiqueRessource(TypeClasseGraphique::Jpeg, NomGraphic(AGenreApplication));
    return FGraphic;
}

QImage TGestionLogo::GetGraphicAPropos(uint8_t AGenreApplication)
{
    FGraphic = ChargerGraphiqueRessource(TypeClasseGraphique::Jpeg, NomGraphicAPropos(AGenreApplication));
    return FGraphic;
}

} // namespace orv
