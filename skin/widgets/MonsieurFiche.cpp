/*
 * Shows a help page in a modal dialog, reads a page's title, and registers the object that does
 * both in the extension dictionary.
 */
#include "skin/widgets/MonsieurFiche.h"

#include "foundation/DictionnaireExtensions.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/widgets/KXSkinCadreEditeur.h"

#include <exception>

namespace orv {

int32_t TMonsieurFiche::AfficherAide(const QString& AIdentifiant)
{
    // An empty identifier, a page that does not load and a standard exception all give 0, so
    // callers need no handler for these.
    if (AIdentifiant.isEmpty())
        return 0;
    try {
        // Stays null without a skin manager.
        TKXbsSkinData* skin = nullptr;
        if (Ref<IGestionSkin> gestion = GestionSkin())
            skin = gestion->GetSkinDataCourant();
        TKXTraductionEditeur editeur(nullptr, skin, true);
        if (!editeur.ChargerDepuisFichier(AIdentifiant) || editeur.Dialogue() == nullptr)
            return 0;
        return editeur.Dialogue()->ShowModal();
    } catch (const std::exception&) {
        return 0;
    }
}

void TMonsieurFiche::GetTitre(const QString& AIdentifiant, QString& ATitre)
{
    // Cleared first, so that a missing file or header leaves an empty title, not the caller's old
    // text.
    ATitre.clear();
    const std::optional<QString> html = LireFichierAide(AIdentifiant);
    if (!html)
        return;
    if (const std::optional<TEnteteAide> entete = LireEnteteAide(*html))
        ATitre = entete->Titre;
}

void RecenserMonsieurFiche()
{
    // An earlier registration is removed first, so a second call replaces it.
    if (TSingletonDictionnaireExtensions::GetExtension(IMonsieurFiche::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IMonsieurFiche::IID);
    Ref<IMonsieurFiche> fiche = CreerRef<TMonsieurFiche>();
    TSingletonDictionnaireExtensions::AjouterExtension(IMonsieurFiche::IID, fiche.get());
}

} // namespace orv
