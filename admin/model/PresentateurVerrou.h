#pragma once
// The lock button's rules without a display: its picture, hint and pressed state, the delay menu
// with the tick on the current delay, what a choice in it changes, and the countdown panel's
// text. The button, the menu and the panel (admin/widgets/BoutonVerrou.h) only show these.

#include "controller/VerrouillageAdmin.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orv {

// The control names the screens and the end-to-end program find them by.
inline constexpr char16_t NomBoutonVerrou[] = u"BoutonVerrou";
inline constexpr char16_t NomPanelDelaiAvantVerrouillage[] = u"PanelDelaiAvantVerrouillage";
inline constexpr char16_t NomMenuDelaiVerrouillage[] = u"MenuDelaiVerrouillage";
// The menu's tick.
inline constexpr char16_t ImageCocheDelaiVerrouillage[] = u"CocheVerte";
// The panel's outline ($B3B3B3) and its refresh.
inline constexpr uint32_t CouleurBordPanelDelai = 0xB3B3B3;
inline constexpr int RafraichissementPanelDelaiMs = 500;
inline constexpr int LargeurPanelDelai = 40;
inline constexpr int RayonPanelDelai = 8;

struct TypeEtatBoutonVerrou
{
    QString Image;
    QString Hint;
    bool Enfonce = false;
    bool operator==(const TypeEtatBoutonVerrou&) const = default;
};

struct TypeEntreeMenuDelai
{
    QString Legende;
    int32_t Delai = 0; // seconds: the entry's tag
    bool Coche = false;
    bool operator==(const TypeEntreeMenuDelai&) const = default;
};

class TPresentateurBoutonVerrou
{
public:
    explicit TPresentateurBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou) : FVerrou(AVerrou) {}

    static TypeEtatBoutonVerrou Etat(bool AVerrouille);
    TypeEtatBoutonVerrou Etat() const { return Etat(FVerrou->EstVerrouille()); }
    // "3 min" to "60 min", the current delay ticked.
    std::vector<TypeEntreeMenuDelai> EntreesMenu() const;
    // A right click opens the menu only while unlocked.
    bool MenuOuvrable() const { return !FVerrou->EstVerrouille(); }
    // True when the delay changed (the menu is then built again); the same delay changes nothing.
    bool ChoisirDelai(int32_t ADelai);
    QString TextePanneau(const QDateTime& AMaintenant) const;

private:
    IVerrouillageAdministrationAuthentification* FVerrou;
};

} // namespace orv
