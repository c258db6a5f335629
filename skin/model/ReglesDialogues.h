#pragma once
// The rules of the dialogs and message boxes as functions of plain values, so that they hold
// without a display: the row buttons with their captions, results and escape choice, the row's
// and the dialog's geometry, the queue of message boxes, the message frame's layout over a
// height measurer, the simple-message kinds and buttons, the width fitted to a text, the help
// files' header and the kinds of the rich-text boxes.

#include "foundation/I_GestionMessageSimple.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Ensemble.h"
#include "skin/model/MesuresTexte.h"
#include "skin/model/ReglesFenetres.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <boost/describe/enum.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ChainesStd_RS_Oui, u"&Oui")
ORV_RESOURCESTRING(ChainesStd_RS_OuiTous, u"Oui pour tous")
ORV_RESOURCESTRING(ChainesStd_RS_Non, u"&Non")
ORV_RESOURCESTRING(ChainesStd_RS_NonTous, u"Non pour tous")
ORV_RESOURCESTRING(ChainesStd_RS_Annuler, u"&Annuler")
ORV_RESOURCESTRING(ChainesStd_RS_Valider, u"&Valider")
ORV_RESOURCESTRING(ChainesStd_RS_Reessayer, u"&Réessayer")
ORV_RESOURCESTRING(ChainesStd_RS_Fermer, u"&Fermer")
ORV_RESOURCESTRING(ChainesStd_RS_Creer, u"&Créer")
ORV_RESOURCESTRING(ChainesStd_RS_Interrompre, u"&Interrompre")
ORV_RESOURCESTRING(ChainesStd_RS_Exporter, u"&Exporter")

// ---- Row buttons ---------------------------------------------------------------------------

enum class TKXBDBouton : uint8_t {
    KXBAucun,
    KXBYes,
    KXBYesToAll,
    KXBNo,
    KXBNoToAll,
    KXBCancel,
    KXBOK,
    KXBRetry,
    KXBFermer,
    KXBCreer,
    KXBInterrompre,
    KXBExporter
};
BOOST_DESCRIBE_ENUM(TKXBDBouton, KXBAucun, KXBYes, KXBYesToAll, KXBNo, KXBNoToAll, KXBCancel, KXBOK, KXBRetry,
                    KXBFermer, KXBCreer, KXBInterrompre, KXBExporter)
using TKXBDBoutons = TSet<TKXBDBouton>;
inline constexpr int NbKXBDBoutons = 12;

// The modal result a button gives (0 for none).
int ResultatModalBouton(TKXBDBouton ABouton);
// Its caption, from the resource strings.
QString LibelleBouton(TKXBDBouton ABouton);
// The row's buttons, KXBAucun left out.
TKXBDBoutons RangeeValide(TKXBDBoutons ABoutons);
// Escape and the title's close button answer as: Cancel when in the row, else No to all, else
// No, else Fermer (whether or not in the row, so that Escape reads as mrOk there).
TKXBDBouton BoutonEchappement(TKXBDBoutons ARangee);

// ---- The row's and the dialog's geometry ---------------------------------------------------

namespace MesuresDialogue {
inline constexpr int BorderWidth = 8;
inline constexpr int Largeur = 424;
inline constexpr int Hauteur = 211;
inline constexpr int Rayon = 8;
inline constexpr int LargeurBordure = 2;
inline constexpr int HauteurRangee = 30;
inline constexpr int LargeurSansCadre = 300;
inline constexpr int HauteurSansCadre = 100;
inline constexpr int Ecart = 4;
} // namespace MesuresDialogue

// The row panel's width before it takes the client's: 1, then each present button's width, and
// 2 more per button without skin data; 0 for an empty row.
int LargeurRangee(TKXBDBoutons ARangee, const std::array<int, NbKXBDBoutons>& ALargeurs, bool AAvecSkin);
inline int HauteurRangee(TKXBDBoutons ARangee)
{
    return RangeeValide(ARangee).Vide() ? 0 : MesuresDialogue::HauteurRangee;
}
// The buttons' Left in a row panel ALargeurPanneau wide: from Exporter down to Yes, each right
// against the previous one, 2 pixels apart without skin data; -1 for an absent button.
std::array<int, NbKXBDBoutons> PlacerRangee(TKXBDBoutons ARangee, const std::array<int, NbKXBDBoutons>& ALargeurs,
                                            int ALargeurPanneau, bool AAvecSkin);

struct TEntreeDialogue
{
    bool AvecBarreDeTitre = true;
    int HauteurTitre = 0;  // the band's height (its top is 0)
    int HauteurRangee = 0; // 0 without a row
    int BordureClient = 0; // the client panel's border width when its corners are rounded, else 0
};

// The form's client size (inside the 8-pixel border) that gives the frame's area that size, and
// back.
QSize TailleClienteDialogue(const TEntreeDialogue& AEntree, QSize ACadre);
QSize TailleCadreDialogue(const TEntreeDialogue& AEntree, QSize AClienteForme);

struct TDispositionDialogue
{
    TRectE Titre;
    TRectE PanneauClient;
    TRectE Rangee; // empty without a row
};
// In the form's client coordinates: the band across the top, the client panel below it (4 more
// pixels down with a row) down to the row's height from the bottom, the row 4 pixels lower than
// that, reaching 4 pixels past the client area (which clips it).
TDispositionDialogue DisposerDialogue(const TEntreeDialogue& AEntree, QSize AClienteForme);

// Where a dialog of ATaille opens: centred on its owner's frame, then moved inside the owner's
// screen area (its top-left corner first when it is larger than the area); centred on the area
// without an owner.
QPoint PlaceDialogueSurProprietaire(QSize ATaille, const std::optional<QRect>& AProprietaire, const QRect& AEcran);

// ---- The queue of message boxes ------------------------------------------------------------

// A message box as the queue sees it; the widgets wrap their dialog in one, which answers safely
// once the dialog is gone.
class IBoiteFile
{
public:
    virtual ~IBoiteFile() = default;
    virtual bool Existe() const = 0;
    virtual bool Visible() const = 0;
    virtual int ResultatModal() const = 0;
    virtual void Cacher() = 0;
    // Its modal loop, until it closes.
    virtual void AfficherModal() = 0;
    // Frees it (a queued box shown without waiting frees itself once closed).
    virtual void Liberer() = 0;
    // Its message's title and text, for a box that must be told another way when nobody can see
    // it.
    virtual std::pair<QString, QString> Textes() const { return {}; }
};

enum class TIssueExecution : uint8_t { Affichee, EnFile };

// FileMessages and MessagesAffiches: queued boxes wait until no message box is visible. A box
// left in the queue is always shown in the end: a queued call drains it once the boxes on screen
// have closed, so it never waits for another box to be executed. While the queue is held (the
// screens are not shown yet), queued boxes stay queued and the callers get their answer at once.
class TFileMessages
{
public:
    using TBoite = std::shared_ptr<IBoiteFile>;

    // AEnFile: the box goes through the queue. With AAttendre, the call returns once the box has
    // been shown and closed (Affichee), unless the queue is held (EnFile); without, it returns
    // at once (EnFile) and the box frees itself when closed.
    TIssueExecution Executer(const TBoite& ABoite, bool AEnFile, bool AAttendre);
    // Shows the queued boxes one after the other, when no message box is on screen.
    void Vider();

    void Suspendre() { FSuspendue = true; }
    // Lifts the hold and shows what waited.
    void Reprendre();
    // Takes every box still waiting out of the queue, oldest first, without showing any.
    std::vector<TBoite> Retirer();
    bool Suspendue() const { return FSuspendue; }

    size_t NombreEnFile() const { return FFile.size(); }
    size_t NombreAffiches() const { return FAffiches.size(); }
    bool BoiteVisibleAffichee() const;

    // One pass of the event loop waiting for an event; False once the program quits, which ends
    // every wait.
    std::function<bool()> AttendreEvenements;
    // Asks for Vider to be called from the event loop, soon.
    std::function<void()> DemanderVidage;

private:
    struct TEntree
    {
        TBoite Boite;
        bool Liberer = false;
    };
    void AfficherModal(const TBoite& ABoite);

    std::deque<TEntree> FFile;
    std::vector<TBoite> FAffiches;
    bool FSuspendue = false;
};

// ---- The message frame with choices -------------------------------------------------------

namespace MesuresCadreNCheckBox {
inline constexpr int Largeur = 418;
inline constexpr int HauteurMin = 118;
inline constexpr int HauteurMax = 418;
inline constexpr int LargeurBarre = 17;
inline constexpr int LeftLabels = 15;
inline constexpr int LeftCheckBoxBas = 7;
inline constexpr int LeftPanneauChoix = 30;
inline constexpr int RetraitNiveau = 8;
} // namespace MesuresCadreNCheckBox

struct TChoixCadre
{
    int Niveau = 0;
    // The height of the choice at a width (a check box's caption wraps).
    std::function<int(int ALargeur)> Hauteur;
};

struct TEntreeCadreNCheckBox
{
    int Largeur = MesuresCadreNCheckBox::Largeur;
    int HauteurMin = MesuresCadreNCheckBox::HauteurMin;
    int HauteurMax = MesuresCadreNCheckBox::HauteurMax;
    int LargeurBarre = MesuresCadreNCheckBox::LargeurBarre;
    // Title of the message, message, title of the question, question: the text's height wrapped
    // at a width, none for an empty text.
    std::array<std::function<int(int ALargeur)>, 4> Labels;
    std::vector<TChoixCadre> Choix;
    // The bottom check box's height at a width, none without its text.
    std::function<int(int ALargeur)> CheckBoxBas;
    bool BarreVisible = false; // as it was before this layout
};

struct TDispositionCadreNCheckBox
{
    bool BarreVisible = false;
    int LargeurPanneauMessages = 0;
    int LargeurLabels = 0;
    int LargeurPanneauChoix = 0;
    std::array<std::optional<int>, 4> TopLabels; // none for a hidden label
    std::array<int, 4> HauteurLabels{};
    std::vector<QRect> Choix; // in the choice panel
    int HauteurPanneauChoix = 0;
    std::optional<int> TopPanneauChoix; // none without choices
    std::optional<QRect> CheckBoxBas;
    int HauteurPanneauMessages = 0;
    int HauteurCadre = 0;
    QRect Barre;
    int BarreMax = 0;
};

// Widths, choice stacking and vertical layout; the scroll bar shows once the content is higher
// than HauteurMax, and the labels then narrow by its width + 2.
TDispositionCadreNCheckBox DisposerCadreNCheckBox(const TEntreeCadreNCheckBox& AEntree);

// ---- The skinned simple-message service ----------------------------------------------------

// The kind 0 is an error: it wears its own look, never the information's "Information" and green
// band.
enum class TGenreBoite : uint8_t { Information, Confirmation, Aide, Generale, Erreur };

TGenreBoite GenreBoiteMessage(uint8_t AGenre);
// What a message not shown answers: 1 for the kinds 3 and 4, 6 for the others.
int ResultatNonAffiche(uint8_t AGenre);
// Whether ATitre is the caption (help and general boxes) rather than the message title.
inline bool TitreEnLegende(TGenreBoite AGenre)
{
    return AGenre == TGenreBoite::Aide || AGenre == TGenreBoite::Generale;
}
// The row a button set asks for: OK shows as Fermer unless the set is exactly OK and Cancel.
TKXBDBoutons RangeeMessage(TypeBoutonsMessage ABoutons);
// The frame's width for a text: 300 at least, each line's width + 30 (any line break counts),
// the bold title's + 30.
int LargeurAjusteeMessage(const QString& ATexte, const QString& ATitre, const TMesureurTexte& AMesure,
                          const TMesureurTexte& AMesureGras);

// ---- Help files and rich-text boxes --------------------------------------------------------

enum class TKXTypeEditeur : uint8_t { KXAucun, KXBoite, KXInformation, KXConfirmation, KXAide };
enum class TKXModeEditeur : uint8_t { KXMVisualisation, KXMConception };

struct TEditeurPossible
{
    bool Possible = false;
    TKXBDBoutons Boutons;
    bool operator==(const TEditeurPossible&) const = default;
};
using TPossiblesEditeur = std::array<TEditeurPossible, 5>;

// Only the help kind is possible at first; each kind's buttons.
TPossiblesEditeur PossiblesParDefaut();
// The kind kept: one neither KXAucun nor possible gives way to the first possible kind, or to
// KXAucun when none is.
TKXTypeEditeur TypeVerifie(TKXTypeEditeur AType, const TPossiblesEditeur& APossibles);

// The header of one of our help files: "titre", "genre" and "boutons" in <meta> elements.
struct TEnteteAide
{
    QString Titre;
    TKXTypeEditeur Genre = TKXTypeEditeur::KXAide;
    TKXBDBoutons Boutons;
    bool AvecBoutons = false; // the file names its buttons
    // The page's size in pixels ("largeur", "hauteur"), 0 when the file gives none.
    int Largeur = 0;
    int Hauteur = 0;
};
inline constexpr int TaillePageAideMax = 10000;
// Reads the <meta> elements before the body; unknown names, kinds and buttons are ignored and
// entities decoded, a page size outside 1..TaillePageAideMax is none. None for a text without a
// <head>.
std::optional<TEnteteAide> LireEnteteAide(const QString& AHtml);
// The stored form of a box: the text with the header's <meta> elements in place of those it had
// (a head made when it has none), its buttons always named, the page size when both are known.
QString EcrireEnteteAide(const QString& AHtml, const TEnteteAide& AEntete);
// A help identifier names a file of the help folder: letters, digits, "_", "-" and ".", not
// starting with a dot, at most 100 characters.
bool IdentifiantAideValide(const QString& AIdentifiant);
// Help files are small: a bigger one is refused.
inline constexpr qint64 TailleMaxFichierAide = 1 << 20;
// Links a help text may open: http and https only.
bool LienAideOuvrable(const QString& AUrl);

// The rich-text frame's own bars: the vertical one shows exactly when the document is higher than
// the frame, the horizontal one with it; the control narrows and lowers by 18 for them.
struct TAscenseursEditeur
{
    bool Verticale = false;
    bool Horizontale = false;
    int LargeurControle = 0;
    int HauteurControle = 0;
    int PageVerticale = 0; // the thumb's size, 0 when the document has no height
    int MaxVerticale = 0;
    int PageHorizontale = 0;
};
TAscenseursEditeur AscenseursEditeur(QSize ACadre, int AHauteurDocument, int ALargeurDocument);

} // namespace orv
