#pragma once
// The rules of the wait screens without a display: the sizes of the wait form with trace and of
// the progress form, the progress values with their throttled refresh on an injected clock, the
// progress text and percentage, the endless gauge's stepping with its balanced start and stop,
// and the list of windows a wait disables and gives back.

#include "platform/rtl/ResourceString.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(KXEcranPatience_RS_Chargement, u"Chargement...")
ORV_RESOURCESTRING(KXEcranPatience_RS_FinTraitement, u"Fin de traitement")
ORV_RESOURCESTRING(Patience_RS_Patientez, u"Patientez")
ORV_RESOURCESTRING(KXPatience_RS_TraitementEnCours, u"Traitement en cours...")
ORV_RESOURCESTRING(KXPatience_RS_VeuillezPatienter, u"Veuillez patienter.")
ORV_RESOURCESTRING(ImplAttenteRetourAsynchrone_RS_Interrompue, u"Le traitement a été interrompu.")

// ---- The wait form with trace ----------------------------------------------------------------

namespace MesuresEcranPatience {
inline constexpr int HauteurBouton = 45;
inline constexpr int HauteurGauge = 44;
inline constexpr int HauteurTrace = 300;
inline constexpr int HauteurBase = 51;
inline constexpr int LargeurAvecTrace = 590;
inline constexpr int LargeurSansTrace = 250;
} // namespace MesuresEcranPatience

// Its client size at show: the parts shown stacked, as wide as the text needs (with the border of
// the panel that holds everything twice and 10 pixels) and at least 590 with the trace, 250
// without.
QSize TailleEcranPatience(bool ABoutonActif, bool AGaugeVisible, bool ATraceVisible, int ALargeurTexte,
                          int ABordurePanel);

// The trace with a new text: after the existing one, or before it with the prefix option.
QString AjouterTexteTrace(const QString& AExistant, const QString& ATexte, bool APrefixer);

// ---- The progress form -----------------------------------------------------------------------

namespace MesuresPatience {
inline constexpr int Ecart = 4;
inline constexpr int HauteurMin = 80;
inline constexpr int LargeurMin = 400;
inline constexpr int DelaiRafraichissementMs = 250;
inline constexpr int HauteurBarre = 16;
inline constexpr int HauteurJauge = 16;
inline constexpr int HauteurBouton = 25;
inline constexpr int Rayon = 8;
inline constexpr int LargeurBordure = 2;
} // namespace MesuresPatience

// What the form's size depends on: each part's size, and whether it is shown.
struct TypeMesuresPatience
{
    QSize Message;
    bool InfoVisible = false;
    QSize Info;
    bool JaugeVisible = false;
    int HauteurJauge = 0;
    bool BarreVisible = false;
    int HauteurBarre = 0;
    QSize Patientez;
    bool BoutonVisible = false;
    QSize Bouton;
};

// The client size: the lines stacked beside a square logo as high as the form, at least 400 x 80.
QSize TaillePatience(const TypeMesuresPatience& AMesures);

// Where each part goes in a client area of that size; a hidden gauge or bar goes to y = -100.
struct TypeDispositionPatience
{
    QRect Logo, Message, Info, Jauge, Barre, Patientez, Bouton;
};
TypeDispositionPatience DisposerPatience(const TypeMesuresPatience& AMesures, QSize AClient);

// The progress bar's text: the value, or what remains with OP_Restant (not when counting down).
QString TexteProgression(uint8_t AOptions, uint32_t AValeur, uint32_t AValeurMax);
// The percentage of the way from the minimum to the maximum; 0 when the bounds are equal (the
// bar is then empty) rather than a division by zero.
int PourcentageProgression(uint32_t AValeurMin, uint32_t AValeurMax, uint32_t AValeur);

// The bar counts in int: values past its range are scaled down together, so that their ratio
// holds.
struct TypeValeursBarre
{
    int Min = 0;
    int Max = 100;
    int Valeur = 0;
};
TypeValeursBarre ValeursBarre(uint32_t AValeurMin, uint32_t AValeurMax, uint32_t AValeur);

// The values of a progress display: the tick count comes from a clock the tests replace; the
// refresh and the processing of pending messages are the display's.
class TValeursProgression
{
public:
    using THorloge = std::function<uint32_t()>;
    // A clock in milliseconds of the process (wraps like a tick count).
    static uint32_t HorlogeSysteme();

    explicit TValeursProgression(uint8_t AOptions = 0, THorloge AHorloge = HorlogeSysteme);

    uint8_t Options() const { return FOptions; }
    void SetOptions(uint8_t AOptions) { FOptions = AOptions; }
    uint32_t Valeur() const { return FValeur; }
    uint32_t ValeurMin() const { return FValeurMin; }
    uint32_t ValeurMax() const { return FValeurMax; }
    uint32_t DernierRafraichissement() const { return FDernierRafraichissement; }

    void SetValeur(uint32_t AValeur);
    void SetValeurMin(uint32_t AValeur);
    void SetValeurMax(uint32_t AValeur);
    void Avancer(int32_t APas);

    // Refreshes when more than 250 ms passed since the last one (unsigned difference), then, with
    // OP_Interruption, lets the display process its pending messages.
    void RafraichissementLimite();

    std::function<void()> Rafraichir;
    std::function<void()> TraiterMessages;

private:
    void RafraichirMaintenant();

    THorloge FHorloge;
    uint8_t FOptions;
    uint32_t FValeurMin = 0;
    uint32_t FValeurMax = 100;
    uint32_t FValeur = 0;
    uint32_t FDernierRafraichissement = 0;
};

// ---- The endless gauge -----------------------------------------------------------------------

namespace MesuresJaugeInfinie {
inline constexpr int PeriodeMs = 10;
inline constexpr int Largeur = 100;
inline constexpr int Hauteur = 17;
inline constexpr int Marge = 2;
inline constexpr int Ecart = 2;
inline constexpr int NbImage = 3;
} // namespace MesuresJaugeInfinie

// The train's sliding: one pixel per step, back from the left, wholly hidden, once its left edge
// reaches the right edge. Started and stopped in turn only: a second start or stop changes
// nothing, so the stopped state the animation waits in stays balanced.
class TAnimationJauge
{
public:
    // At least one square or motif: a train of none had a negative width.
    int NbImage() const { return FNbImage; }
    void SetNbImage(int AValue);
    int LargeurCarre() const { return FLargeurCarre; }
    int HauteurCarre() const { return FHauteurCarre; }
    int Position() const { return FPosition; }
    bool EnMarche() const { return FEnMarche; }

    // Where the train enters: 2 - NbImage x (width of one + 2).
    int PositionDepart() const;
    // False when it was running already. The squares take the gauge's height less 4.
    bool Demarrer(int AHauteurJauge);
    // False when it was stopped already; the position goes back to 2.
    bool Arreter();
    // One step for a gauge of that width; nothing while stopped.
    void Pas(int ALargeurJauge);
    // The width of one motif when a motif is drawn instead of squares.
    void SetLargeurMotif(int ALargeur) { FLargeurMotif = ALargeur; }

    // Square g's rectangle in the strip (squares mode).
    QRect RectCarre(int AIndex) const;

private:
    int LargeurUn() const { return FLargeurMotif > 0 ? FLargeurMotif : FLargeurCarre; }

    int FNbImage = MesuresJaugeInfinie::NbImage;
    int FLargeurCarre = MesuresJaugeInfinie::Hauteur - 4;
    int FHauteurCarre = MesuresJaugeInfinie::Hauteur - 4;
    int FLargeurMotif = 0;
    int FPosition = MesuresJaugeInfinie::Marge;
    bool FEnMarche = false;
    bool FDejaParti = false;
};

// The strip of NbImage copies of the motif, 2 pixels apart; null for an empty motif.
QSize TailleBande(QSize AMotif, int ANbImage);

// The program's own pictures of the wait screens, drawn in the "Olive" reference colours on
// fuchsia: "ImageJaugeInfinie" (the gauge's motif, 12 x 12) and "LogoTramontisFairePatienter"
// (the wait form's logo, 64 x 64). Null for another name.
QImage ImageProgrammePatience(const QString& ANom);

// ---- Windows disabled while a wait shows ------------------------------------------------------

// One window as the list sees it: whether it still exists and is enabled, and how to enable it.
struct TypeFenetreTache
{
    std::function<bool()> Existe;
    std::function<bool()> Active;
    std::function<void(bool)> Activer;
};

// Disables the enabled windows it is given and gives back exactly those, once: a window that was
// already disabled stays so, one gone meanwhile is passed over, and a second Bloquer before
// Debloquer changes nothing.
class TListeFenetresDesactivees
{
public:
    bool Bloquee() const { return FBloquee; }
    void Bloquer(const std::vector<TypeFenetreTache>& AFenetres);
    void Debloquer();
    int Nombre() const { return int(FFenetres.size()); }

private:
    std::vector<TypeFenetreTache> FFenetres;
    bool FBloquee = false;
};

} // namespace orv
