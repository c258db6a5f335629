/*
 * Keeps a list of numbered skins and answers for their pictures, menu colours and colour sets.
 * AfterConstruction calls the variant's InitialiserImages, which fills the numbers through
 * SetSkinData; SetJeuxCouleurs can then colour them, and throws when the list does not reach the
 * number. Colours live in two places: the set a skin holds now, and the set recorded for its
 * number, which GetJeuxCouleurs prefers. The built-in sets are copied and sorted once, in the
 * constructor, and are then looked up by index or by name.
 */
#include "skin/model/ImplGestionSkin.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"
#include "platform/text/Format.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/UtilitairesCouleur.h"

#include <algorithm>

namespace orv {

namespace implgestionskin_detail {

// Each name is both the key in the skin and the name of the program's picture, since
// AjouterImagesBandeauTitre gives no separate one. SetSkinData files them in every skin data it is
// given.
const char* const ImagesBandeauTitre[] = {
    "CroixPourFermetureFenetre",
    "CroixPourFicheCours",
    "MonsieurFiche",
    "OutilsPourBandeauTitre",
    "PhotoPourBandeauTitre",
    "ContactPourBandeauTitre",
    "PunaisePourBandeauTitre",
    "AssistantSaisieAppreciation",
    "PleinEcranPourBandeauTitre",
    "OrdreChronologiquePourBandeauTitre",
};

// A menu colour moved in saturation and luminance (0 to 100 scale), as the gradient menus take
// their two ends.
TColor DecalerHSL(TColor ACouleur, double ADecalage)
{
    double h, s, l;
    TUtilitairesCouleur::RGBtoHSL(ACouleur, h, s, l);
    // The hue stays as it is. With ADecalage at -1.0, saturation drops by 0.3 and luminance by
    // 0.07; at 1.0 both rise by as much.
    return TUtilitairesCouleur::HSLtoRGB(h, s + 0.3 * ADecalage, l + 0.07 * ADecalage);
}

} // namespace implgestionskin_detail

Ref<IGestionSkin> GestionSkin()
{
    return GetExtensionInterface<IGestionSkin>();
}

void AjouterImageRessource(TKXbsSkinData& ASkinData, const QString& ANom, bool ARecolorer, const QString& ANomRessource)
{
    // Without a separate name the picture is looked up under its key; "DeployerPourLigne", for
    // example, is filed under that key but comes from "DeployerPourListe".
    const QString ressource = ANomRessource.isEmpty() ? ANom : ANomRessource;
    ASkinData.AjouterImage(ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, ressource), ANom, ARecolorer, nullptr,
                           ressource);
}

TGestionSkin::TGestionSkin()
{
    const auto integres = JeuxCouleursIntegres();
    FJeuxCouleurs.assign(integres.begin(), integres.end());
    // The names as loaded decide the order: another language gives another.
    std::stable_sort(FJeuxCouleurs.begin(), FJeuxCouleurs.end(), [](const TJeuxCouleurs& a, const TJeuxCouleurs& b) {
        // Names that compare equal keep their built-in order, the sort being stable.
        return CompareStringLocale(a.Nom, b.Nom, 0) < 0;
    });
}

TGestionSkin::~TGestionSkin() = default;

void TGestionSkin::AfterConstruction()
{
    // A virtual call made in the constructor would not reach the variant's override, so the skins
    // are filled here, after the base has done its part.
    TObjetInterfacable::AfterConstruction();
    InitialiserImages();
}

std::unique_ptr<TKXbsSkinData> TGestionSkin::ChargerSkinCommun()
{
    // No skin pack: the common skin is a skin data without pack pictures.
    return std::make_unique<TKXbsSkinData>();
}

void TGestionSkin::RechargerImagesSkins()
{
    for (const auto& skin : FSkinDatas)
        if (skin)
            skin->RechargerImages();
}

TKXbsSkinData* TGestionSkin::GetSkinData(int AIndex)
{
    // Two absences differ: with skins 0, 1 and 4 filled, numbers 2 and 3 give nullptr while 5
    // throws. Callers therefore still test the pointer.
    if (AIndex < 0 || AIndex >= int(FSkinDatas.size()))
        throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {AIndex}));
    return FSkinDatas[size_t(AIndex)].get();
}

TKXbsSkinData* TGestionSkin::SkinDataSiPresente(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FSkinDatas.size()))
        return nullptr;
    return FSkinDatas[size_t(AIndex)].get();
}

void TGestionSkin::AppliquerCouleursMenu(TypeCouleursMenu& AMenu, int AIndex)
{
    TKXbsSkinData* skin = GetSkinData(AIndex);
    if (skin == nullptr)
        return;
    const TJeuxCouleurs& j = skin->SkinJeuxCouleurs();
    // EndGradientColor and BarWidth keep whatever AMenu held; the gradient variant below sets
    // them.
    AMenu.Degrade = false;
    AMenu.Color = j.CouleurMoyen1;
    AMenu.BarColor = j.CouleurMoyen1;
    AMenu.SelectedColor = j.CouleurFoncee;
    AMenu.SelectedBorderColor = j.CouleurMoyen1;
    AMenu.SeparatorColor = j.CouleurFoncee;
}

void TGestionSkin::AppliquerCouleursMenuDegrade(TypeCouleursMenu& AMenu, int AIndex)
{
    TKXbsSkinData* skin = GetSkinData(AIndex);
    if (skin == nullptr)
        return;
    const TJeuxCouleurs& j = skin->SkinJeuxCouleurs();
    AMenu.Degrade = true;
    // The light end is darkened and the medium end lightened, which brings the two ends of the
    // gradient closer together.
    AMenu.Color = implgestionskin_detail::DecalerHSL(j.CouleurLight, -1.0);
    AMenu.EndGradientColor = implgestionskin_detail::DecalerHSL(j.CouleurMoyen1, 1.0);
    AMenu.BarWidth = 10;
    AMenu.BarColor = j.CouleurMoyen1;
    AMenu.SelectedColor = j.CouleurFoncee;
    AMenu.SelectedBorderColor = j.CouleurMoyen1;
    AMenu.SeparatorColor = j.CouleurFoncee;
}

QImage TGestionSkin::GetImageSkin(const QString& ANom, int AIndex)
{
    TKXbsSkinData* skin = GetSkinData(AIndex);
    return skin != nullptr ? skin->GetPngParNom(ANom) : QImage();
}

void TGestionSkin::GetJeuxCouleursSkin(int AIndex, TJeuxCouleurs& AJeu)
{
    TKXbsSkinData* skin = SkinDataSiPresente(AIndex);
    AJeu = skin != nullptr ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
}

TJeuxCouleurs TGestionSkin::GetJeuxCouleurs(int AIndex)
{
    // Searched with find, since operator[] would record an empty set for the number and hide the
    // skin's own.
    const auto trouve = FJeuxCouleursParSkin.find(AIndex);
    if (trouve != FJeuxCouleursParSkin.end())
        return trouve->second;
    TJeuxCouleurs jeu;
    GetJeuxCouleursSkin(AIndex, jeu);
    return jeu;
}

void TGestionSkin::SetJeuxCouleurs(int AIndex, const TJeuxCouleurs& AJeu)
{
    // Recorded before the skin is looked up, so the set is kept even for a number whose slot is
    // empty.
    FJeuxCouleursParSkin[AIndex] = AJeu;
    if (TKXbsSkinData* skin = GetSkinData(AIndex))
        skin->SetSkinJeuxCouleurs(AJeu);
}

QImage TGestionSkin::ChargerBitmapRecolore(const QString& ANom, int AIndex, bool AChangeSeulement)
{
    QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, ANom);
    // The picture is drawn in the Olive set, hence that set as the starting point; an empty slot
    // gives it back as loaded.
    if (TKXbsSkinData* skin = GetSkinData(AIndex))
        skin->RecolorerBitmaps(image, JeuCouleursOlive(), nullptr, AChangeSeulement);
    return image;
}

void TGestionSkin::AjouterImagesBandeauTitre(TKXbsSkinData& ASkinData)
{
    for (const char* nom : implgestionskin_detail::ImagesBandeauTitre)
        AjouterImageRessource(ASkinData, QString::fromLatin1(nom), false);
}

QString TGestionSkin::GetNomJeuxCouleurs(int AIndice)
{
    // AIndice counts in the sorted list, so the same index may name another set once the language
    // differs.
    if (AIndice < 0 || AIndice >= int(FJeuxCouleurs.size()))
        return QString();
    return FJeuxCouleurs[size_t(AIndice)].Nom;
}

bool TGestionSkin::ChercherJeuxCouleurs(const QString& ANom, TJeuxCouleurs& AJeu)
{
    // AJeu is written on a match and left alone otherwise; a caller that ignores the result keeps
    // what it passed in.
    for (const TJeuxCouleurs& jeu : FJeuxCouleurs)
        if (CompareStringLocale(jeu.Nom, ANom, NORM_IGNORECASE) == 0) {
            AJeu = jeu;
            return true;
        }
    return false;
}

void TGestionSkin::GetJeuxCouleursParIndice(int AIndice, TJeuxCouleurs& AJeu)
{
    if (AIndice < 0 || AIndice >= int(FJeuxCouleurs.size()))
        AJeu = JeuCouleursGris();
    else
        AJeu = FJeuxCouleurs[size_t(AIndice)];
}

void TGestionSkin::SetSkinData(int AIndex, std::unique_ptr<TKXbsSkinData> ASkinData)
{
    if (AIndex < 0)
        throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {AIndex}));
    // The former skin goes before the new one is prepared. A null ASkinData is accepted and leaves
    // the slot empty.
    if (AIndex < int(FSkinDatas.size()))
        FSkinDatas[size_t(AIndex)].reset();
    if (ASkinData) {
        AjouterImagesBandeauTitre(*ASkinData);
        ASkinData->SetSkinJeuxCouleurs(JeuCouleursOlive());
    }
    // Filling 4 in a list of two grows it to five, with 2 and 3 empty.
    if (AIndex >= int(FSkinDatas.size()))
        FSkinDatas.resize(size_t(AIndex) + 1);
    FSkinDatas[size_t(AIndex)] = std::move(ASkinData);
}

void TGestionSkin::SurChangementJeuCouleurs(const TJeuxCouleurs& AJeu)
{
    // GetJeuxCouleursSkin(1) then answers with the new set, while GetJeuxCouleurs(1) still gives
    // the recorded one.
    if (TKXbsSkinData* skin = SkinDataSiPresente(1))
        skin->SetSkinJeuxCouleurs(AJeu);
}

void TGestionSkinOutils::InitialiserImages()
{
    // Both skins are placed first: SetJeuxCouleurs goes through GetSkinData, which throws on a
    // list still empty.
    SetSkinData(0, ChargerSkinCommun());
    SetSkinData(1, ChargerSkinCommun());
    TJeuxCouleurs jeu;
    ChercherJeuxCouleurs(KXConstantes_RS_KXConstantesCouleurCaramel(), jeu);
    SetJeuxCouleurs(0, jeu);
    SetJeuxCouleurs(1, JeuCouleursGris());
}

} // namespace orv
