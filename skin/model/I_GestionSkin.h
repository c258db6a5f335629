#pragma once
// The skin manager as screens and controls reach it through the extension registry: skin data
// by skin number (1 is the skin of every screen, dialog and message box), the 21 built-in
// colour sets, recoloured pictures and menu colours. The operations that apply a skin to a
// component live with the controls (skin/widgets), which know components.

#include "platform/com/Interface.h"
#include "skin/model/KXGraphicType.h"

#include <QImage>
#include <QString>
#include <memory>

namespace orv {

class TKXbsSkinData;

// The colours of a popup menu, as the manager chooses them from a skin's colour set; the menu
// applies them.
struct TypeCouleursMenu
{
    bool Degrade = false;
    TColor Color;
    TColor EndGradientColor;
    int BarWidth = 0;
    TColor BarColor;
    TColor SelectedColor;
    TColor SelectedBorderColor;
    TColor SeparatorColor;
    bool operator==(const TypeCouleursMenu&) const = default;
};

struct IGestionSkin : IInterface
{
    static constexpr TGUID IID = "{963E875E-9014-4F46-8E76-BC030FBE1F9A}"_guid;

    // A new skin data of the common skin; the caller owns it.
    virtual std::unique_ptr<TKXbsSkinData> ChargerSkinCommun() = 0;
    virtual void RechargerImagesSkins() = 0;
    // Nil for an unfilled number; a number beyond the list raises EListError.
    virtual TKXbsSkinData* GetSkinData(int AIndex) = 0;
    // Nothing when skin AIndex is nil.
    virtual void AppliquerCouleursMenu(TypeCouleursMenu& AMenu, int AIndex) = 0;
    virtual void AppliquerCouleursMenuDegrade(TypeCouleursMenu& AMenu, int AIndex) = 0;
    // A null image when the skin or the name is absent.
    virtual QImage GetImageSkin(const QString& ANom, int AIndex) = 0;
    virtual void GetJeuxCouleursSkin(int AIndex, TJeuxCouleurs& AJeu) = 0;
    virtual TKXbsSkinData* GetSkinDataCourant() = 0;
    virtual TJeuxCouleurs GetJeuxCouleurs(int AIndex) = 0;
    virtual void SetJeuxCouleurs(int AIndex, const TJeuxCouleurs& AJeu) = 0;
    virtual QImage ChargerBitmapRecolore(const QString& ANom, int AIndex, bool AChangeSeulement) = 0;
    virtual void AjouterImagesBandeauTitre(TKXbsSkinData& ASkinData) = 0;
    virtual int GetNbJeuxCouleurs() = 0;
    virtual QString GetNomJeuxCouleurs(int AIndice) = 0;
    virtual bool ChercherJeuxCouleurs(const QString& ANom, TJeuxCouleurs& AJeu) = 0;
    virtual void GetJeuxCouleursParIndice(int AIndice, TJeuxCouleurs& AJeu) = 0;

protected:
    ~IGestionSkin() = default;
};

// The registered manager; nil when none is (the controls then draw with the grey set).
Ref<IGestionSkin> GestionSkin();

} // namespace orv
