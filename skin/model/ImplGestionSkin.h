#pragma once
// The skin manager's mechanism; which skin data exist is each variant's InitialiserImages.

#include "foundation/ObjetInterfacable.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/KXbsSkinData.h"

#include <map>
#include <memory>
#include <vector>

namespace orv {

class TGestionSkin : public TObjetInterfacable, public IGestionSkin
{
    ORV_CLASSE(TGestionSkin, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionSkin)
public:
    TGestionSkin();
    ~TGestionSkin() override;

    // Runs InitialiserImages, which needs the object whole.
    void AfterConstruction() override;

    std::unique_ptr<TKXbsSkinData> ChargerSkinCommun() override;
    void RechargerImagesSkins() override;
    TKXbsSkinData* GetSkinData(int AIndex) override;
    void AppliquerCouleursMenu(TypeCouleursMenu& AMenu, int AIndex) override;
    void AppliquerCouleursMenuDegrade(TypeCouleursMenu& AMenu, int AIndex) override;
    QImage GetImageSkin(const QString& ANom, int AIndex) override;
    // The grey set for a skin that does not exist.
    void GetJeuxCouleursSkin(int AIndex, TJeuxCouleurs& AJeu) override;
    TKXbsSkinData* GetSkinDataCourant() override { return GetSkinData(1); }
    // The set last given to that skin by SetJeuxCouleurs; for a skin never given one, its own
    // current set (a skin is filled without one: the controller's skin 4); the grey set for a
    // skin that does not exist.
    TJeuxCouleurs GetJeuxCouleurs(int AIndex) override;
    void SetJeuxCouleurs(int AIndex, const TJeuxCouleurs& AJeu) override;
    QImage ChargerBitmapRecolore(const QString& ANom, int AIndex, bool AChangeSeulement) override;
    void AjouterImagesBandeauTitre(TKXbsSkinData& ASkinData) override;
    int GetNbJeuxCouleurs() override { return int(FJeuxCouleurs.size()); }
    // '' outside 0 .. count - 1.
    QString GetNomJeuxCouleurs(int AIndice) override;
    bool ChercherJeuxCouleurs(const QString& ANom, TJeuxCouleurs& AJeu) override;
    // The grey set outside 0 .. count - 1.
    void GetJeuxCouleursParIndice(int AIndice, TJeuxCouleurs& AJeu) override;

    // Puts a skin data at a number (freeing the one there): files the title-band pictures, then
    // gives it the reference set, in which its pictures are drawn.
    void SetSkinData(int AIndex, std::unique_ptr<TKXbsSkinData> ASkinData);
    // A window's colour set changed: skin 1 takes it (the sets recorded per skin stay).
    void SurChangementJeuCouleurs(const TJeuxCouleurs& AJeu);

protected:
    virtual void InitialiserImages() = 0;
    // The skin at that number, nil when unfilled or beyond the list.
    TKXbsSkinData* SkinDataSiPresente(int AIndex) const;

private:
    std::vector<std::unique_ptr<TKXbsSkinData>> FSkinDatas;
    std::vector<TJeuxCouleurs> FJeuxCouleurs; // sorted by name
    std::map<int, TJeuxCouleurs> FJeuxCouleursParSkin;
};

// The variant of the tool modes: skins 0 ("Caramel") and 1 (grey).
class TGestionSkinOutils : public TGestionSkin
{
    ORV_CLASSE(TGestionSkinOutils, TGestionSkin)
protected:
    void InitialiserImages() override;
};

// Files the picture of that name from the program's pictures.
void AjouterImageRessource(TKXbsSkinData& ASkinData, const QString& ANom, bool ARecolorer,
                           const QString& ANomRessource = QString());

} // namespace orv
