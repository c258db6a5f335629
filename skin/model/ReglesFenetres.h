#pragma once
// The rules of the windows' furniture as functions of plain values, so that they can be checked
// without a display: the title band's layout, the hint windows' class and the balloon's place
// and tail, the rounded form's geometry and its mouse zones, the ghost's placement and bubble
// outline, and the bullet title's layout.

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// Rectangles here are the way the forms' code counts them: Right and Bottom one past the last
// pixel, so that a width is Right - Left.
struct TRectE
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contient(QPoint P) const { return P.x() >= Left && P.x() < Right && P.y() >= Top && P.y() < Bottom; }
    QRect VersQRect() const { return {Left, Top, Right - Left, Bottom - Top}; }
    static TRectE De(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
    bool operator==(const TRectE&) const = default;
};

// ---- Title bands ---------------------------------------------------------------------------

enum class TAlignementVertical : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// The band's fixed measures.
namespace MesuresTitre {
inline constexpr int CoteBouton = 18;
inline constexpr int PasBouton = 26; // a button and the gap on its right
inline constexpr int HauteurMinimale = 22;
} // namespace MesuresTitre

struct TEntreeTitre
{
    int Largeur = 0;
    int Hauteur = 0;
    int NombreBoutons = 0; // the visible buttons, right to left (close first, custom ones last)
    bool AvecImage = false;
    bool AjusterLibelle = true;
    bool VertAutoSize = true;
    TAlignementVertical Alignement = TAlignementVertical::taAlignTop;
    int LargeurTexte = 0; // the caption on one line
    int HauteurLigne = 0; // one line of the caption's font
    // The caption's height wrapped at a width; one line when not given.
    std::function<int(int)> HauteurEnveloppee;
};

struct TDispositionTitre
{
    std::vector<TRectE> Boutons; // in the order of the entry
    std::optional<TRectE> Image;
    TRectE Libelle;
    bool RetourALaLigne = false;
    bool Debordement = false;
    int Hauteur = 0; // the band's height after the layout
};

// `Reorganiser`: buttons from the right edge with 8 pixels between them, picture at 8, caption
// fitted between them, height following the caption (at least 22), then vertical placement.
TDispositionTitre ReorganiserTitre(const TEntreeTitre& AEntree);

// ---- Hints ---------------------------------------------------------------------------------

enum class TClasseHint : uint8_t {
    THintWindow,
    TKXHint,
    TKXHintSansAnimation,
    TKXHintBulle,
    TKXHintArrondi,
    TKXHintArrondiBlanc
};

// Which hint window a control gets: the one tied to the control itself, else the one tied to
// its exact class, else the default.
class TAssociationsHint
{
public:
    void AjouterObjet(const void* AObjet, TClasseHint AClasse) { FObjets[AObjet] = AClasse; }
    void SupprimerObjet(const void* AObjet) { FObjets.erase(AObjet); }
    void AjouterClasse(const std::string& ANomClasse, TClasseHint AClasse) { FClasses[ANomClasse] = AClasse; }
    void SetDefaut(TClasseHint AClasse) { FDefaut = AClasse; }
    TClasseHint Defaut() const { return FDefaut; }
    TClasseHint Choisir(const void* AObjet, const std::string& ANomClasse) const;

private:
    std::map<const void*, TClasseHint> FObjets;
    std::map<std::string, TClasseHint> FClasses;
    TClasseHint FDefaut = TClasseHint::THintWindow;
};

// Whatever width is asked, a balloon wraps its text at 200.
inline constexpr int LargeurMaxBulle = 200;
// The radius of the hint windows: min(width div 2, height div 2, 8).
int RayonHint(QSize ATexte);
// The balloon's size from its text's: wider by twice the radius plus 10, higher by 10 (the tail).
QSize TailleBulle(QSize ATexte);
// The rounded hint: wider by twice the radius.
QSize TailleHintArrondi(QSize ATexte);

struct TPlacementBulle
{
    TRectE Rect;
    int Position = 0; // 0 below right, 1 below, 2 above right, 3 above
};
// The balloon next to its control (AControle, screen) inside the monitor (AMoniteur) that holds
// the top-left corner of the rectangle as it was given.
TPlacementBulle PlacerBulle(const TRectE& ARect, const TRectE& AControle, const TRectE& AMoniteur);
// The balloon's outline for its position: the rounded body and the tail's triangle.
QPainterPath ContourBulle(int APosition, QSize ATaille, int ARayon);
// Where the text goes in a balloon: 10 off on the tail's sides, then the radius and 1.
TRectE RectTexteBulle(int APosition, QSize ATaille, int ARayon);

// ---- Rounded forms -------------------------------------------------------------------------

namespace MesuresForme {
inline constexpr int Largeur = 424;
inline constexpr int Hauteur = 211;
inline constexpr int Rayon = 8;
inline constexpr int LargeurBordure = 2;
inline constexpr int BorderWidth = 4;
inline constexpr int MargeTitre = 4; // the band sits 4 pixels in from the window's edges
} // namespace MesuresForme

// The least border width: the border plus 0.3 of the radius rounded to the nearest, ties to even.
int BorderWidthMinimal(int ALargeurBordure, int ARayonCourbure);
inline int BorderWidthApplique(int AValeur, int ALargeurBordure, int ARayonCourbure)
{
    return std::max(AValeur, BorderWidthMinimal(ALargeurBordure, ARayonCourbure));
}

// The title band's rectangle in client coordinates (negative: it lies above the client area).
TRectE RectTitreForme(int ALargeurFenetre, int AHauteurTitre, int ABorderWidth);
// The client size of a window of that outer size.
QSize TailleClienteForme(QSize AFenetre, int ABorderWidth, bool AAvecTitre, int AHauteurTitre);
// The size grip, its bottom-right corner past the client area by twice the border width.
TRectE RectPoignee(QSize AClient, int ABorderWidth, QSize APoignee);

// Mouse zones, with the codes the forms' code tests.
enum class TZoneForme : uint8_t {
    Aucune = 0, // the area's own answer stands
    Gauche = 10,
    Droite = 11,
    Haut = 12,
    Bas = 15,
    BasDroite = 17,
    BoutonTitre = 18, // over a visible title button
    Titre = 19        // over the rest of the title
};
struct TEntreeZones
{
    QSize Fenetre;
    int HauteurTitre = 0;
    bool AvecTitre = true;
    bool TitreVisible = true;
    bool Redimensionnable = false;
    TRectE Titre;   // RectTitreForme
    TRectE Poignee; // RectPoignee
    // Whether a visible title button lies at this point of the band.
    std::function<bool(QPoint)> BoutonTitreEn;
};
// The zone of a point in client coordinates.
TZoneForme ZoneForme(const TEntreeZones& AEntree, QPoint AClient);

// The scale a form takes at show to fit its monitor's work area, in percent; nothing when it
// fits. A form or a work area without size is left as it is rather than divided by zero.
std::optional<int> AjustementMoniteur(QSize AForme, QSize AZoneTravail);

// ---- Ghost and bubble ----------------------------------------------------------------------

struct TEntreeFantome
{
    bool Bulle = false;
    bool AvecPointe = false;
    bool SansCadre = false;
    bool Ajuster = false;
    QPoint Point;
    QSize Taille;
    // The limits: a bubble's nearest monitor; otherwise the desktop's left and top with its width
    // and height as right and bottom.
    TRectE Limites;
    int LargeurTexte = 0; // the widest line for a bubble, the caption's width otherwise
};
struct TPlacementFantome
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    bool PointeADroite = false;
    bool operator==(const TPlacementFantome&) const = default;
};
TPlacementFantome PositionnerFantome(const TEntreeFantome& AEntree);
// The bubble's corner: 16, or the smaller side when one is below 16.
int CoinBulleFantome(QSize ATaille);
QPainterPath ContourBulleFantome(QSize ATaille, bool AAvecPointe, bool APointeADroite);
// Whether the ghost may drop there: the drop point inside the target.
inline bool FantomeSurCible(QPoint ADepot, QSize ACible)
{
    return ADepot.x() >= 0 && ADepot.y() >= 0 && ADepot.x() < ACible.width() && ADepot.y() < ACible.height();
}

// ---- Bullet title --------------------------------------------------------------------------

struct TEntreePuce
{
    QSize Taille;
    int HauteurTexte = 0; // of "W"
    int LargeurTexte = 0; // the caption
    QSize Puce{8, 8};
    bool VertAutoSize = true;
    int LargeurTrait = 1;
    bool DroiteAGauche = false;
};
struct TDispositionPuce
{
    int Hauteur = 0;
    TRectE Puce;
    TRectE Texte;
    TRectE Trait;
};
// Nothing when the control has no area.
std::optional<TDispositionPuce> DisposerPuceTitre(const TEntreePuce& AEntree);

} // namespace orv
