/*
 * Swaps in a grey colour set while the owning collection is in grey mode, and gives each tab its
 * activation query and its own picture cache. The grey test is made at each read or write of the
 * colours, so no group has to be told of a mode change.
 */
#include "skin/model/KXGroupeDeTravail.h"

#include "platform/rtl/Exceptions.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"

namespace orv {

bool TKXGroupeDeTravail::EnGris() const
{
    const auto* groupes = dynamic_cast<const TGroupesDeTravail*>(Collection());
    return groupes && groupes->AffichageEnGris();
}

void TKXGroupeDeTravail::GetJeuxCouleurs(TJeuxCouleurs& AJeux) const
{
    if (EnGris()) {
        AJeux = JeuCouleursGris();
        AJeux.Nom = KXConstantes_RS_KXConstantesCouleurGris();
    } else
        AJeux = JeuxCouleurs;
}

void TKXGroupeDeTravail::SetJeuxCouleurs(const TJeuxCouleurs& AJeux)
{
    if (!EnGris())
        JeuxCouleurs = AJeux;
}

TNotifyQueryActivationObjetAffichage QueryActivationParDefaut(TGroupeDeTravail* AGroupe)
{
    if (!AGroupe)
        return {};
    // The function holds a bare pointer and asks the collection at each call, so the collection
    // must outlive it.
    if (auto* groupes = dynamic_cast<TGroupesDeTravail*>(AGroupe->Collection()))
        return [groupes](TObjetAffichage* AObjet, bool AFromUserInterface, bool& AActivate) {
            groupes->OnQueryActivation(AObjet, AFromUserInterface, AActivate);
        };
    return AGroupe->OnQueryActivation;
}

TKXOnglet::TKXOnglet(TOnglets* AOnglets, const QString& AID) : TOnglet(AOnglets, AID)
{
    TGroupeDeTravail* groupe = GetGroupeDeTravail();
    if (!groupe)
        throw EInvalidOperation(QStringLiteral("L'onglet \"%1\" n'appartient à aucun groupe de travail").arg(AID));
    OnQueryActivation = QueryActivationParDefaut(groupe);
}

const QImage& TKXOnglet::GetImage(const QString& ANom)
{
    // Map entries stay put when others are added, so references already returned remain valid; a
    // placeholder is kept too.
    auto it = FImages.find(ANom);
    if (it == FImages.end())
        it = FImages.emplace(ANom, ChargerGraphiqueRessource(TypeClasseGraphique::Png, ANom)).first;
    return it->second;
}

} // namespace orv
