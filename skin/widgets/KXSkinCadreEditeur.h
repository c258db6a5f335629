#pragma once
// Help texts and explanatory boxes: our own HTML files (title, kind and buttons in <meta>
// elements of their head) shown read-only in a frame with its own skinned bars, or edited in
// design mode. TKXTraductionEditeur holds one text and presents it in the box of its kind (plain
// frame, dialog, information, confirmation or help), with the buttons allowed for each kind.

#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/KXMrFiche.h"
#include "skin/widgets/KXSkinBoiteDeDialogue.h"

#include <QLineEdit>
#include <QTextBrowser>
#include <QUrl>

namespace orv {

class TKXbsSkinScrollBar;

// The folder of the help files; by default "aide" beside the program.
QString RepertoireAide();
void DefinirRepertoireAide(const QString& ARepertoire);
// The help file of an identifier, empty for an identifier that names no file of the folder.
QString CheminFichierAide(const QString& AIdentifiant);
// The file's text (UTF-8), none when it is missing, unreadable or bigger than help files are.
std::optional<QString> LireFichierAide(const QString& AIdentifiant);

class TKXSkinCadreEditeur : public TKXFrame
{
public:
    explicit TKXSkinCadreEditeur(QWidget* AOwner = nullptr);

    TKXModeEditeur Mode() const { return FMode; }
    void SetMode(TKXModeEditeur AMode);
    TKXTypeEditeur TypeEditeur() const { return FTypeEditeur; }
    void SetTypeEditeur(TKXTypeEditeur AType) { FTypeEditeur = AType; }
    QString TexteHtml() const;
    void SetTexteHtml(const QString& AHtml);
    QTextBrowser* Editeur() const { return FEditeur; }
    // A help file of the folder shown in the frame; a name that gives no file leaves the text as
    // it was and the name empty. Its page size, when it has one, becomes the frame's.
    QString FichierAide() const { return FFichierAide; }
    void SetFichierAide(const QString& AIdentifiant);
    // The page: the frame's size (the box it sits in fitted to it). An empty size changes nothing.
    QSize Page() const { return size(); }
    void SetPage(QSize APage);
    // The bars shown as the frame's rules decide.
    const TAscenseursEditeur& Ascenseurs() const { return FAscenseurs; }
    void MettreAJourAscenseurs();

    // Links open only for http and https; the opener is the desktop's unless a test sets one.
    std::function<void(const QUrl&)> OuvrirLien;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QTextBrowser* FEditeur;
    TKXModeEditeur FMode = TKXModeEditeur::KXMVisualisation;
    TKXTypeEditeur FTypeEditeur = TKXTypeEditeur::KXAucun;
    TAscenseursEditeur FAscenseurs;
    QString FFichierAide;
};

// The help box whose content is a rich-text frame. In design mode its title is edited in a
// plain edit box laid over the band.
class TKXMrFicheEditeur : public TKXCustomMrFiche
{
public:
    TKXMrFicheEditeur(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkinData,
                      TKXModeEditeur AMode = TKXModeEditeur::KXMVisualisation, const QString& AFichierAide = {});
    TKXSkinCadreEditeur* CadreEditeur() const;

    TKXModeEditeur ModeEdition() const;
    // Design mode lays the edit box over the band (made once); back to viewing, its text becomes
    // the title and it goes.
    void SetModeEdition(TKXModeEditeur AMode);
    // In design mode, what the edit box holds.
    QString Caption() const;
    void SetCaption(const QString& ACaption);
    QLineEdit* EditionTitre() const { return FEditionTitre; }
    QString FichierAide() const { return FFichierAide; }
    void SetFichierAide(const QString& AIdentifiant);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void PlacerEditionTitre();

    QLineEdit* FEditionTitre = nullptr;
    QString FFichierAide;
};

class TKXTraductionEditeur : public QWidget
{
public:
    TKXTraductionEditeur(QWidget* AOwner, TKXbsSkinData* ASkinData, bool AHorsParent);
    ~TKXTraductionEditeur() override;

    TKXTypeEditeur TypeCourant() const { return FTypeCourant; }
    // The kind kept is checked against the possible ones; a new one builds its presentation.
    void SetTypeCourant(TKXTypeEditeur AType);
    const TEditeurPossible& Possible(TKXTypeEditeur AType) const { return FPossibles[size_t(AType)]; }
    void SetPossible(TKXTypeEditeur AType, const TEditeurPossible& APossible);
    QString Titre() const { return FTitre; }
    void SetTitre(const QString& ATitre);
    QString TexteHtml() const { return FHtml; }
    void SetTexteHtml(const QString& AHtml);
    TKXModeEditeur ModeEdition() const { return FModeEdition; }
    void SetModeEdition(TKXModeEditeur AMode);
    bool HorsParent() const { return FHorsParent; }

    // The page in pixels: the frame's size (the box fitted around it, and, inside the component,
    // the component around the box). Empty: the frame is sized to its text.
    QSize Header() const { return FHeader; }
    void SetHeader(QSize AHeader);
    // The box's client area (the frame's size for a plain frame), the component's own without a
    // frame; written, the box takes it and the component its outer size.
    int LargeurEditeur() const;
    void SetLargeurEditeur(int ALargeur);
    int HauteurEditeur() const;
    void SetHauteurEditeur(int AHauteur);

    // The stored form of the box (our help files): the text as the frame has it, with the title,
    // kind, buttons and page in its header.
    QString TexteStocke();
    // A stored form read back: its text, title, kind, buttons and page.
    void ChargerDepuisTexte(const QString& AHtml);
    // The help file of the identifier. False when there is none (nothing changes then).
    bool ChargerDepuisFichier(const QString& AIdentifiant);
    // Writes the stored form as the identifier's help file, whole or not at all; false for an
    // identifier that names no file of the folder or a file that cannot be written.
    bool EnregistrerDansFichier(const QString& AIdentifiant);

    TKXSkinCadreEditeur* Cadre() const { return FCadre; }
    TKXCustomBoiteDeDialogue* Dialogue() const { return FDialogue; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreerPresentation();
    void LibererPresentation();
    // The text, title and page back from the frame and its box, as edited there.
    void Synchroniser();
    void AppliquerHeader();
    // The widget the component shows: the box, or the plain frame.
    QWidget* Presentation() const;
    // Inside the component, the component takes the presentation's size and the presentation
    // fills it.
    void Englober();

    TKXbsSkinData* FSkinData;
    bool FHorsParent;
    TPossiblesEditeur FPossibles = PossiblesParDefaut();
    TKXTypeEditeur FTypeCourant = TKXTypeEditeur::KXAucun;
    TKXModeEditeur FModeEdition = TKXModeEditeur::KXMVisualisation;
    QString FTitre;
    QString FHtml;
    QSize FHeader;
    // While the component lays out or copies back its presentation.
    bool FSynchronisation = false;
    TKXSkinCadreEditeur* FCadre = nullptr;
    TKXCustomBoiteDeDialogue* FDialogue = nullptr;
    bool FPresentationCreee = false;
};

} // namespace orv
