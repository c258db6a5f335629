#pragma once
// Help texts and explanatory boxes: our own HTML files (title, kind and buttons in <meta>
// elements of their head) shown read-only in a frame with its own skinned bars, or edited in
// design mode. TKXTraductionEditeur holds one text and presents it in the box of its kind (plain
// frame, dialog, information, confirmation or help), with the buttons allowed for each kind.

#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/KXMrFiche.h"
#include "skin/widgets/KXSkinBoiteDeDialogue.h"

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
};

// The help box whose content is a rich-text frame.
class TKXMrFicheEditeur : public TKXCustomMrFiche
{
public:
    TKXMrFicheEditeur(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkinData);
    TKXSkinCadreEditeur* CadreEditeur() const;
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

    // The help file of the identifier: its text, title, kind and buttons. False when there is
    // none (nothing changes then).
    bool ChargerDepuisFichier(const QString& AIdentifiant);

    TKXSkinCadreEditeur* Cadre() const { return FCadre; }
    TKXCustomBoiteDeDialogue* Dialogue() const { return FDialogue; }

private:
    void CreerPresentation();
    void LibererPresentation();

    TKXbsSkinData* FSkinData;
    bool FHorsParent;
    TPossiblesEditeur FPossibles = PossiblesParDefaut();
    TKXTypeEditeur FTypeCourant = TKXTypeEditeur::KXAucun;
    TKXModeEditeur FModeEdition = TKXModeEditeur::KXMVisualisation;
    QString FTitre;
    QString FHtml;
    TKXSkinCadreEditeur* FCadre = nullptr;
    TKXCustomBoiteDeDialogue* FDialogue = nullptr;
    bool FPresentationCreee = false;
};

} // namespace orv
