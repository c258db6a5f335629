/*
 * Says which pictures skins 0, 1 and 4 carry, fills them, and sets up the manager that the rest of
 * the program finds through GestionSkin. Two tables hold the picture names; ImagesSkinOV turns a
 * skin number into its list, deriving skin 4 from skin 0. InitialiserImages files each list in a
 * fresh common skin and hands it to SetSkinData, which adds the title-band pictures.
 * RecenserGestionSkinOV then colours skins 0 and 1 and registers the manager last, when it is
 * ready for use.
 */
#include "skin/model/ImplGestionSkinOV.h"

#include "foundation/DictionnaireExtensions.h"
#include "skin/model/KXConstantes.h"

namespace orv {

namespace implgestionskinov_detail {

// Skin 4 is drawn from this table too, so an entry added here reaches both skins unless
// ImagesSkinOV excludes it. One entry names its source: "DeployerPourLigne" is filed from the
// picture "DeployerPourListe".
const TypeImageSkinOV ImagesSkin0[] = {
    {"+AjoutItem", false, nullptr},
    {"+RetraitItem", false, nullptr},
    {"BtnVide", false, nullptr},
    {"Btn3Points", false, nullptr},
    {"Btn3PointsPetit", false, nullptr},
    {"ModifEnMultiSelection", false, nullptr},
    {"FlecheVersLeHautPourListe", false, nullptr},
    {"FlecheVersLeBasPourListe", false, nullptr},
    {"crayon", false, nullptr},
    {"DeployerDetailLigne", false, nullptr},
    {"choixFamille", false, nullptr},
    {"IntervertirColonne", false, nullptr},
    {"CumulSombre", false, nullptr},
    {"CumulFonce", false, nullptr},
    {"CumulMoyen", false, nullptr},
    {"CumulClair", false, nullptr},
    {"CumulLight", false, nullptr},
    {"CumulerListe", false, nullptr},
    {"BtnPeriodeSkine", false, nullptr},
    {"DeployerPourLigne", false, "DeployerPourListe"},
    {"DeployerDetailLigneFerme", false, nullptr},
    {"DeployerDetailLigneOuvert", false, nullptr},
    {"InsererImage", false, nullptr},
    {"CorrecteurOrthographe", false, nullptr},
    {"AfficherCoursPromo+TD", true, nullptr},
    {"AfficherCoursTD+Promo", true, nullptr},
    {"AfficherCoursTD+TD", true, nullptr},
    {"AfficherCoursGroupe+Promo+TD", true, nullptr},
    {"BtnCoursNonPlaces", true, nullptr},
    {"AfficherCours+PromoLiee", true, nullptr},
    {"AfficherCours+PromoLieePromo", true, nullptr},
    {"Corbeille", false, nullptr},
    {"Duplication", false, nullptr},
    {"AfficherCours+DemandeReservation", false, nullptr},
    {"OeilPourScrollInactif", false, nullptr},
    {"PortraitSilhouette", false, nullptr},
    {"CumulSombre1Etat", false, nullptr},
    {"CumulFonce1Etat", false, nullptr},
    {"CumulMoyen1Etat", false, nullptr},
    {"CumulClair1Etat", false, nullptr},
    {"MasquerCoursAnnules", false, nullptr},
    {"PassageAuPrecedent", false, nullptr},
    {"PassageAuSuivant", false, nullptr},
    {"AnciensEtudiantsPourBandeauTitre", false, nullptr},
    {"AfficherCoursPere", false, nullptr},
};

// A list of its own, not a subset of skin 0's: "TriCurseur" and "BtnListeVide" are here alone,
// while "CumulSombre" is missing. No entry is recoloured at once or takes its picture from another
// name.
const TypeImageSkinOV ImagesSkin1[] = {
    {"+AjoutItem", false, nullptr},
    {"+RetraitItem", false, nullptr},
    {"BtnVide", false, nullptr},
    {"BtnListeVide", false, nullptr},
    {"Btn3Points", false, nullptr},
    {"Btn3PointsPetit", false, nullptr},
    {"ModifEnMultiSelection", false, nullptr},
    {"TriCurseur", false, nullptr},
    {"FlecheVersLeHautPourListe", false, nullptr},
    {"FlecheVersLeBasPourListe", false, nullptr},
    {"AgrandissementFicheCours", false, nullptr},
    {"crayon", false, nullptr},
    {"DeployerDetailLigne", false, nullptr},
    {"CumulFonce", false, nullptr},
    {"CumulMoyen", false, nullptr},
    {"CumulClair", false, nullptr},
    {"CumulLight", false, nullptr},
    {"CumulerListe", false, nullptr},
    {"BtnPeriodeSkine", false, nullptr},
    {"choixFamille", false, nullptr},
    {"IntervertirColonne", false, nullptr},
    {"IntervertirLigneDerriere", false, nullptr},
    {"IntervertirLigneDevant", false, nullptr},
    {"DeployerDetailLigneFerme", false, nullptr},
    {"DeployerDetailLigneOuvert", false, nullptr},
    {"TriPourParametres", false, nullptr},
    {"TexteCentre", false, nullptr},
    {"TexteFerGauche", false, nullptr},
    {"TexteFerDroite", false, nullptr},
    {"OeilPourScrollInactif", false, nullptr},
    {"Rotation+90", false, nullptr},
    {"Rotation-90", false, nullptr},
    {"PortraitSilhouette", false, nullptr},
    {"AfficherCoursPere", false, nullptr},
};

} // namespace implgestionskinov_detail

std::vector<TypeImageSkinOV> ImagesSkinOV(int AIndex)
{
    using namespace implgestionskinov_detail;
    // The entries are copied, but their character pointers lead to string literals, which last as
    // long as the program.
    switch (AIndex) {
    case 0: return {std::begin(ImagesSkin0), std::end(ImagesSkin0)};
    case 1: return {std::begin(ImagesSkin1), std::end(ImagesSkin1)};
    case 4: {
        // Skin 0's list without the four pictures only the main screens use; two of its
        // recoloured-at-once pictures go with them.
        std::vector<TypeImageSkinOV> images;
        for (const TypeImageSkinOV& image : ImagesSkin0) {
            // Wrapped so that == compares the text; two bare char pointers would compare
            // addresses.
            const QLatin1String nom(image.Nom);
            if (nom == QLatin1String("AfficherCours+PromoLiee") ||
                nom == QLatin1String("AfficherCours+PromoLieePromo") ||
                nom == QLatin1String("AnciensEtudiantsPourBandeauTitre") || nom == QLatin1String("AfficherCoursPere"))
                continue;
            // Of the 45 entries 41 remain, in the table's order, and five of the seven marked for
            // recolouring at once.
            images.push_back(image);
        }
        return images;
    }
    // A number without a list gets an empty one, not an error.
    default: return {};
    }
}

void TGestionSkinOV::InitialiserImages()
{
    // These numbers must match the cases of ImagesSkinOV; another one would get a skin with the
    // title-band pictures alone. Going from 1 to 4 leaves 2 and 3 as empty slots, for which
    // GetSkinData returns nullptr.
    for (int index : {0, 1, 4}) {
        std::unique_ptr<TKXbsSkinData> skin = ChargerSkinCommun();
        for (const TypeImageSkinOV& image : ImagesSkinOV(index))
            AjouterImageRessource(*skin, QString::fromLatin1(image.Nom), image.RecolorerDeSuite,
                                  image.Ressource != nullptr ? QString::fromLatin1(image.Ressource) : QString());
        // Ownership passes to the manager here, so the list has to be filed before this call.
        SetSkinData(index, std::move(skin));
    }
}

Ref<IGestionSkin> RecenserGestionSkinOV()
{
    TGestionSkinOV* objet = Creer<TGestionSkinOV>();
    // The object is held as an interface from here on, and the same reference is both registered
    // and returned.
    Ref<IGestionSkin> gestion(static_cast<IGestionSkin*>(objet));
    TJeuxCouleurs banquise;
    // Searched by the resource string that also names the built-in set, so the search follows the
    // language. The result is not tested: without a match, banquise would stay as default-built.
    gestion->ChercherJeuxCouleurs(KXConstantes_RS_KXConstantesCouleurBanquise(), banquise);
    gestion->SetJeuxCouleurs(0, banquise);
    // Skin 4 is given no set here; it stays in the Olive set that SetSkinData gave it, and
    // GetJeuxCouleurs(4) answers with that.
    gestion->SetJeuxCouleurs(1, JeuCouleursGris());
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, gestion);
    return gestion;
}

} // namespace orv
