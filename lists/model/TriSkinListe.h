#pragma once
// The sort band of the skinned list without a widget: up to two keys, each a cursor standing on a
// column of the inner grid; band clicks, menu choices, drops and double clicks, and which of the
// list's sort events they fire. The list never sorts rows: the screen does on these events.

#include "lists/model/ZubStringList.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

// A set of sort keys (1 and 2) as bits.
using TypeTrisChanges = uint8_t;
inline constexpr TypeTrisChanges TriCle(int32_t ANumero)
{
    return TypeTrisChanges(1u << (ANumero - 1));
}

struct TypeItemMenuTri
{
    QString Libelle;
    int32_t Tag = 0;
};

class TModeleTriListe
{
public:
    explicit TModeleTriListe(TZubStringList& AListe);

    // The list's sort events; SurApresTri repaints the list and shows its selection.
    std::function<void(TypeTrisChanges)> SurTrierColonnes;
    std::function<void(TypeTrisChanges)> SurInverserTri;
    std::function<void()> SurApresTri;
    // The band's visibility changed: the list lays itself out again.
    std::function<void()> SurDisposer;

    int32_t NombreTris() const { return FNombreTris; }
    // Clamped to 0..2; the cursors up to it are made and shown, those above hidden.
    void SetNombreTris(int32_t AValeur);
    bool BandeauVisible() const { return FNombreTris > 0; }
    bool CurseurExiste(int32_t ANumero) const;
    bool CurseurVisible(int32_t ANumero) const { return CurseurExiste(ANumero) && ANumero <= FNombreTris; }
    // The column number of a cursor, 0 for none.
    int32_t Colonne(int32_t ANumero) const;

    QString GetNomColParNumTri(int32_t ANumero) const;
    void SetNomColParNumTri(int32_t ANumero, const QString& AValeur);
    QString GetLibelleParNumTri(int32_t ANumero) const;
    void SetLibelleParNumTri(int32_t ANumero, const QString& AValeur);

    // The sort menu exists once two keys were used; its items, one per key in use.
    bool MenuExiste() const { return FMenuExiste; }
    const std::vector<TypeItemMenuTri>& ItemsMenuTri() const { return FItemsMenu; }

    // A left-button release on the band over ANomColonne; whether the menu must pop up (two keys).
    bool ClicBandeau(const QString& ANomColonne);
    // A menu item chosen (its tag), 0 without an item: the key takes the clicked column.
    void ChoixMenuTri(int32_t ATag);
    // A cursor dropped over a column (the user's choice).
    void LacherCurseur(int32_t ANumero, const QString& ANomColonne);
    // A double click on a cursor's picture: its key alone, sorted again.
    void DoubleClicCurseur(int32_t ANumero);
    // After a layout or a column hidden: cursors leave hidden columns and never share one.
    void RepositionnerCurseursTri();

    void SetNomColonne(int32_t ANumero, const QString& ANom);
    void SetColonne(int32_t ANumero, int32_t AColonne);

    TypeTrisChanges TrisChanges() const { return FTrisChanges; }
    bool ChoixUtilisateurTri() const { return FChoixUtilisateurTri; }

private:
    struct TypeCurseur
    {
        bool Existe = false;
        int32_t Colonne = 0;
        int32_t ColonneExclue = 0;
        QString Libelle;
    };

    TypeCurseur& Curseur(int32_t ANumero) { return FCurseurs[size_t(ANumero - 1)]; }
    const TypeCurseur& Curseur(int32_t ANumero) const { return FCurseurs[size_t(ANumero - 1)]; }
    static bool NumeroValide(int32_t ANumero) { return ANumero == 1 || ANumero == 2; }
    void CreerCurseur(int32_t ANumero);
    void ActualiserMenuTri();
    void SignalerChangementTri(int32_t ANumero, bool AForce, int32_t ANouvelle, int32_t AAncienne);
    int32_t ColonneAccessible(const TypeCurseur& ACurseur, int32_t AColonne) const;

    TZubStringList& FListe;
    int32_t FNombreTris = 0;
    std::array<TypeCurseur, 2> FCurseurs;
    QString FNomColonneClic;
    TypeTrisChanges FTrisChanges = 0;
    bool FChoixUtilisateurTri = false;
    bool FMenuExiste = false;
    bool FEchangeEnCours = false;
    std::vector<TypeItemMenuTri> FItemsMenu;
};

// Band and grid abscissae: a point right of the fixed columns moves by the scrolled width.
inline int32_t XBandeauVersListe(int32_t AX, int32_t AFinColonnesFixes, int32_t ADecalage)
{
    return AX < AFinColonnesFixes ? AX : AX + ADecalage;
}
inline int32_t XListeVersBandeau(int32_t AX, int32_t AFinColonnesFixes, int32_t ADecalage)
{
    return AX < AFinColonnesFixes ? AX : AX - ADecalage;
}

// A cursor's left on the band, centred over its column (its left on the band and its width).
inline int32_t GaucheCurseur(int32_t AXColonne, int32_t ALargeurColonne, int32_t ALargeurImage)
{
    return AXColonne + (ALargeurColonne - ALargeurImage) / 2;
}

// A dragged cursor: the picture's centre on the band, kept on the band, and the scroll it asks
// of the grid at an edge (-1 one column left, +1 one column right).
struct TypeGlisserCurseur
{
    int32_t Centre = 0;
    int32_t Gauche = 0;
    int32_t Defilement = 0;
};
TypeGlisserCurseur BornerCurseur(int32_t ACentre, int32_t ALargeurImage, int32_t ALargeurBandeau,
                                 int32_t ALargeurCurseur);

} // namespace orv
