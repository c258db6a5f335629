/*
 * Reads and writes help texts as HTML files, shows them in a frame, and wraps that frame in a
 * choice of dialogs. Identifiers become paths in one place, and the size limit holds for reading
 * and writing alike. TKXTraductionEditeur keeps the text, title, page and mode in its own fields
 * and builds the presentation for the current kind from them. Before the presentation is replaced
 * or the text stored, Synchroniser copies the user's edits back into those fields. Sizes travel
 * from frame to dialog to component, with FSynchronisation stopping the way back.
 */
#include "skin/widgets/KXSkinCadreEditeur.h"

#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScrollBar>

namespace orv {

namespace {

QString& GRepertoireAide()
{
    static QString repertoire;
    return repertoire;
}

// A help text's frame, when no page size is known: as wide as a message, as high as its text
// up to a screenful.
constexpr int LargeurCadreAide = 418;
constexpr int HauteurMinCadreAide = 118;
constexpr int HauteurMaxCadreAide = 418;

} // namespace

QString RepertoireAide()
{
    // The default, the "aide" folder beside the executable, is worked out at each call and not
    // stored, so a directory defined later takes over. Without an application object the result is
    // empty.
    if (GRepertoireAide().isEmpty() && QCoreApplication::instance() != nullptr)
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("aide"));
    return GRepertoireAide();
}

void DefinirRepertoireAide(const QString& ARepertoire)
{
    GRepertoireAide() = ARepertoire;
}

QString CheminFichierAide(const QString& AIdentifiant)
{
    // The identifier is checked before it becomes part of a path. An empty result means no file,
    // and callers must test for it.
    if (!IdentifiantAideValide(AIdentifiant) || RepertoireAide().isEmpty())
        return QString();
    return QDir(RepertoireAide()).filePath(AIdentifiant + QStringLiteral(".html"));
}

std::optional<QString> LireFichierAide(const QString& AIdentifiant)
{
    const QString chemin = CheminFichierAide(AIdentifiant);
    if (chemin.isEmpty())
        return std::nullopt;
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly) || fichier.size() > TailleMaxFichierAide)
        return std::nullopt;
    // Asks for one byte more than the limit, so a file that grew after the size test, or whose
    // size was not reported, is still refused instead of being cut short.
    const QByteArray octets = fichier.read(TailleMaxFichierAide + 1);
    if (octets.size() > TailleMaxFichierAide)
        return std::nullopt;
    return QString::fromUtf8(octets);
}

// ---- The frame -----------------------------------------------------------------------------

TKXSkinCadreEditeur::TKXSkinCadreEditeur(QWidget* AOwner) : TKXFrame(AOwner)
{
    FEditeur = new QTextBrowser(this);
    FEditeur->setFrameShape(QFrame::NoFrame);
    // With both openings off, a click merely emits anchorClicked, and the handler below decides
    // what may be opened.
    FEditeur->setOpenLinks(false);
    FEditeur->setOpenExternalLinks(false);
    // Nothing from outside the text: no file, no network.
    FEditeur->setSearchPaths({});
    FEditeur->setVerticalScrollBar(new TKXbsSkinScrollBar(Qt::Vertical));
    FEditeur->setHorizontalScrollBar(new TKXbsSkinScrollBar(Qt::Horizontal));
    OuvrirLien = [](const QUrl& AUrl) { QDesktopServices::openUrl(AUrl); };
    QObject::connect(FEditeur, &QTextBrowser::anchorClicked, this, [this](const QUrl& AUrl) {
        // OuvrirLien can be replaced or emptied; an empty one makes links do nothing.
        if (LienAideOuvrable(AUrl.toString()) && OuvrirLien)
            OuvrirLien(AUrl);
    });
    resize(LargeurCadreAide, HauteurMinCadreAide);
    SetMode(TKXModeEditeur::KXMVisualisation);
}

void TKXSkinCadreEditeur::SetMode(TKXModeEditeur AMode)
{
    FMode = AMode;
    const bool conception = AMode == TKXModeEditeur::KXMConception;
    FEditeur->setReadOnly(!conception);
    // Set after setReadOnly, which resets these flags itself; in the other order the links would
    // not answer in viewing mode. A viewed text can be followed by its links but not selected.
    FEditeur->setTextInteractionFlags(conception ? Qt::TextEditorInteraction
                                                 : Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    FEditeur->viewport()->setCursor(conception ? Qt::IBeamCursor : Qt::ArrowCursor);
}

QString TKXSkinCadreEditeur::TexteHtml() const
{
    return FEditeur->toHtml();
}

void TKXSkinCadreEditeur::SetTexteHtml(const QString& AHtml)
{
    FEditeur->setHtml(AHtml);
    MettreAJourAscenseurs();
}

void TKXSkinCadreEditeur::SetFichierAide(const QString& AIdentifiant)
{
    const std::optional<QString> html = AIdentifiant.isEmpty() ? std::nullopt : LireFichierAide(AIdentifiant);
    // An empty or unreadable identifier clears the stored name but leaves the text already shown.
    FFichierAide = html ? AIdentifiant : QString();
    if (html) {
        SetTexteHtml(*html);
        if (const std::optional<TEnteteAide> entete = LireEnteteAide(*html))
            SetPage({entete->Largeur, entete->Hauteur});
    }
    update();
}

void TKXSkinCadreEditeur::SetPage(QSize APage)
{
    // A page with either dimension at zero or less changes nothing, so a header without a size
    // keeps the present one.
    if (APage.isEmpty())
        return;
    resize(APage);
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* boite = dynamic_cast<TKXCustomBoiteDeDialogue*>(w)) {
            // The search stops at the nearest dialog, and that one is fitted only if this is its
            // own frame; a frame nested deeper does not resize it.
            if (boite->Cadre() == this)
                boite->AjusterAuCadre();
            break;
        }
    // Needed even after the resize above, since a resize to the same size sends no event.
    MettreAJourAscenseurs();
}

void TKXSkinCadreEditeur::MettreAJourAscenseurs()
{
    FEditeur->setGeometry(0, 0, width(), height());
    QTextDocument* doc = FEditeur->document();
    // Lays the text out at a trial width to measure it: a frame 418 wide measures at 400. The
    // height and ideal width found there decide which bars show; the trial width is removed at the
    // end.
    doc->setTextWidth(std::max(width() - 18, 1));
    FAscenseurs = AscenseursEditeur(size(), int(doc->size().height()), int(doc->idealWidth()));
    FEditeur->setVerticalScrollBarPolicy(FAscenseurs.Verticale ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FEditeur->setHorizontalScrollBarPolicy(FAscenseurs.Horizontale ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    doc->setTextWidth(-1);
}

void TKXSkinCadreEditeur::resizeEvent(QResizeEvent* AEvent)
{
    TKXFrame::resizeEvent(AEvent);
    MettreAJourAscenseurs();
}

// ---- The help box --------------------------------------------------------------------------

TKXMrFicheEditeur::TKXMrFicheEditeur(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkinData,
                                     TKXModeEditeur AMode, const QString& AFichierAide)
    : TKXCustomMrFiche(AOwner, ACaption, ClasseCadre<TKXSkinCadreEditeur>(), ASkinData)
{
    if (TKXSkinCadreEditeur* cadre = CadreEditeur())
        cadre->SetTypeEditeur(TKXTypeEditeur::KXAide);
    // The mode is set before the file is loaded, so the title box, if there is one, already
    // exists.
    SetModeEdition(AMode);
    if (!AFichierAide.isEmpty())
        SetFichierAide(AFichierAide);
}

TKXSkinCadreEditeur* TKXMrFicheEditeur::CadreEditeur() const
{
    return dynamic_cast<TKXSkinCadreEditeur*>(Cadre());
}

TKXModeEditeur TKXMrFicheEditeur::ModeEdition() const
{
    const TKXSkinCadreEditeur* cadre = CadreEditeur();
    return cadre != nullptr ? cadre->Mode() : TKXModeEditeur::KXMVisualisation;
}

void TKXMrFicheEditeur::SetModeEdition(TKXModeEditeur AMode)
{
    TKXSkinCadreEditeur* cadre = CadreEditeur();
    if (cadre != nullptr)
        cadre->SetMode(AMode);
    const bool conception = cadre != nullptr && AMode == TKXModeEditeur::KXMConception;
    if (conception && FEditionTitre == nullptr) {
        FEditionTitre = new QLineEdit(this);
        FEditionTitre->setObjectName(QStringLiteral("EditionTitre"));
        FEditionTitre->setFrame(false);
        if (BarreDeTitre() != nullptr)
            FEditionTitre->setFont(BarreDeTitre()->Libelle().font());
        // Asked of the base class on purpose: this class's Caption would read the new edit box,
        // which is still empty.
        FEditionTitre->setText(TKXCustomMrFiche::Caption());
        PlacerEditionTitre();
        FEditionTitre->show();
        FEditionTitre->raise();
    } else if (!conception && FEditionTitre != nullptr) {
        // The text is copied before the box is deleted, then handed to the base class, so leaving
        // design mode keeps the edited title.
        const QString titre = FEditionTitre->text();
        delete FEditionTitre;
        FEditionTitre = nullptr;
        TKXCustomMrFiche::SetCaption(titre);
    }
    update();
}

QString TKXMrFicheEditeur::Caption() const
{
    return FEditionTitre != nullptr ? FEditionTitre->text() : TKXCustomMrFiche::Caption();
}

void TKXMrFicheEditeur::SetCaption(const QString& ACaption)
{
    TKXCustomMrFiche::SetCaption(ACaption);
    // Both places are written because Caption reads the edit box while it exists.
    if (FEditionTitre != nullptr)
        FEditionTitre->setText(ACaption);
}

void TKXMrFicheEditeur::SetFichierAide(const QString& AIdentifiant)
{
    // Kept as asked even when the file cannot be read, whereas the frame then clears its own copy.
    FFichierAide = AIdentifiant;
    if (TKXSkinCadreEditeur* cadre = CadreEditeur())
        cadre->SetFichierAide(AIdentifiant);
    update();
}

void TKXMrFicheEditeur::PlacerEditionTitre()
{
    if (FEditionTitre == nullptr || BarreDeTitre() == nullptr)
        return;
    // The edit box is a child of the dialog, not of the band, so the band's position is converted
    // to the dialog's coordinates.
    const QRect bande(BarreDeTitre()->mapTo(this, QPoint(0, 0)), BarreDeTitre()->size());
    // Right of the band's picture, 8 pixels short of its end.
    const int largeur = std::max(bande.width() - 32, 0);
    FEditionTitre->setMaximumWidth(largeur);
    // For a band 300 wide starting at 0, the box is 268 wide and runs from 24 to 292.
    FEditionTitre->setGeometry(bande.left() + 24, bande.top() + 2, largeur, std::max(bande.height() - 2, 0));
}

void TKXMrFicheEditeur::resizeEvent(QResizeEvent* AEvent)
{
    TKXCustomMrFiche::resizeEvent(AEvent);
    PlacerEditionTitre();
}

// ---- The component -------------------------------------------------------------------------

TKXTraductionEditeur::TKXTraductionEditeur(QWidget* AOwner, TKXbsSkinData* ASkinData, bool AHorsParent)
    : QWidget(AOwner), FSkinData(ASkinData), FHorsParent(AHorsParent)
{
    // The help box exists from the start, through the kind's writer: a component nobody loads
    // still shows its box, and sizes and titles given before a load reach it.
    SetTypeCourant(TKXTypeEditeur::KXAide);
}

TKXTraductionEditeur::~TKXTraductionEditeur()
{
    // A presentation kept outside the component has no parent to delete it, so it must be released
    // here.
    LibererPresentation();
}

void TKXTraductionEditeur::LibererPresentation()
{
    if (FDialogue != nullptr) {
        // The frame belongs to the dialog and goes with it; both pointers are cleared and the
        // frame is not deleted a second time.
        delete FDialogue;
        FDialogue = nullptr;
        FCadre = nullptr;
    } else if (FCadre != nullptr) {
        delete FCadre;
        FCadre = nullptr;
    }
    FPresentationCreee = false;
}

QWidget* TKXTraductionEditeur::Presentation() const
{
    if (FDialogue != nullptr)
        return FDialogue;
    return FCadre;
}

void TKXTraductionEditeur::Synchroniser()
{
    // Without a frame the fields stay untouched, which ChargerDepuisTexte relies on.
    if (FCadre == nullptr)
        return;
    // Only design mode edits the text; a viewed one stays as it was read.
    if (FModeEdition == TKXModeEditeur::KXMConception)
        FHtml = FCadre->TexteHtml();
    // The title is read back from the kinds that were given it, the box and the help form; for the
    // others FTitre keeps its value.
    if (FTypeCourant == TKXTypeEditeur::KXBoite && FDialogue != nullptr)
        FTitre = FDialogue->Caption();
    else if (auto* aide = dynamic_cast<TKXMrFicheEditeur*>(FDialogue))
        FTitre = aide->Caption();
    FHeader = FCadre->Page();
}

void TKXTraductionEditeur::SetTypeCourant(TKXTypeEditeur AType)
{
    const TKXTypeEditeur ancien = FTypeCourant;
    FTypeCourant = TypeVerifie(AType, FPossibles);
    const bool possible = FTypeCourant == TKXTypeEditeur::KXAucun || FPossibles[size_t(FTypeCourant)].Possible;
    // The same kind is rebuilt when its presentation has been released, as FPresentationCreee is
    // then false.
    if (!possible || (FTypeCourant == ancien && FPresentationCreee))
        return;
    // The text, title and page as the former presentation has them, in case they were edited.
    const TKXTypeEditeur courant = FTypeCourant;
    // Synchroniser chooses where to read the title by FTypeCourant, so the former kind is put back
    // for the call. Going from KXBoite to KXInformation without this would lose a title changed in
    // the box.
    FTypeCourant = ancien;
    Synchroniser();
    FTypeCourant = courant;
    LibererPresentation();
    CreerPresentation();
}

void TKXTraductionEditeur::CreerPresentation()
{
    const TClasseCadre classe = ClasseCadre<TKXSkinCadreEditeur>();
    const TKXBDBoutons boutons = FPossibles[size_t(FTypeCourant)].Boutons;
    switch (FTypeCourant) {
    case TKXTypeEditeur::KXAucun: FCadre = new TKXSkinCadreEditeur(FHorsParent ? nullptr : this); break;
    case TKXTypeEditeur::KXBoite:
        FDialogue = new TKXSkinBoiteDeDialogue(nullptr, boutons, FTitre, classe, FSkinData);
        break;
    case TKXTypeEditeur::KXInformation: FDialogue = new TKXInformation(nullptr, classe, FSkinData); break;
    case TKXTypeEditeur::KXConfirmation: FDialogue = new TKXConfirmation(nullptr, boutons, classe, FSkinData); break;
    case TKXTypeEditeur::KXAide: FDialogue = new TKXMrFicheEditeur(nullptr, FTitre, FSkinData, FModeEdition); break;
    }
    if (FDialogue != nullptr) {
        FDialogue->setObjectName(QStringLiteral("BoiteDialogue"));
        // Inside the component the box is one of its children, not a window of its own.
        if (!FHorsParent)
            FDialogue->setParent(this, Qt::Widget);
        // Stays null if the dialog's frame is of another class; the filling below is then skipped.
        FCadre = dynamic_cast<TKXSkinCadreEditeur*>(FDialogue->Cadre());
    }
    FPresentationCreee = true;
    if (FCadre == nullptr)
        return;
    FCadre->SetMode(FModeEdition);
    FCadre->SetTypeEditeur(FTypeCourant);
    FCadre->SetTexteHtml(FHtml);
    if (FHeader.isEmpty()) {
        // As high as the text, within a message's bounds.
        QTextDocument* doc = FCadre->Editeur()->document();
        doc->setTextWidth(LargeurCadreAide - 8);
        // A text 200 high gives 208, one of 50 is raised to 118 and one of 900 is held at 418.
        const int hauteur = std::clamp(int(doc->size().height()) + 8, HauteurMinCadreAide, HauteurMaxCadreAide);
        doc->setTextWidth(-1);
        FCadre->resize(LargeurCadreAide, hauteur);
        if (FDialogue != nullptr)
            FDialogue->AjusterAuCadre();
        FCadre->MettreAJourAscenseurs();
    }
    // With an empty header SetPage does nothing, so the height just worked out from the text
    // stands.
    AppliquerHeader();
    Englober();
}

void TKXTraductionEditeur::AppliquerHeader()
{
    if (FCadre == nullptr || FSynchronisation)
        return;
    FCadre->SetPage(FHeader);
    Englober();
}

void TKXTraductionEditeur::Englober()
{
    QWidget* presentation = Presentation();
    if (FHorsParent || presentation == nullptr)
        return;
    FSynchronisation = true;
    // The component first takes the presentation's size, then the presentation is placed at its
    // origin. The flag keeps resizeEvent from answering this resize, and AppliquerHeader and the
    // size setters from acting meanwhile.
    resize(presentation->size());
    presentation->setGeometry(rect());
    presentation->show();
    FSynchronisation = false;
}

void TKXTraductionEditeur::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The box fills the component.
    if (QWidget* presentation = Presentation(); presentation != nullptr && !FHorsParent && !FSynchronisation)
        presentation->setGeometry(rect());
}

void TKXTraductionEditeur::SetHeader(QSize AHeader)
{
    FHeader = AHeader;
    AppliquerHeader();
}

int TKXTraductionEditeur::LargeurEditeur() const
{
    if (FDialogue != nullptr)
        return FDialogue->ClientWidth();
    return FCadre != nullptr ? FCadre->width() : width();
}

int TKXTraductionEditeur::HauteurEditeur() const
{
    if (FDialogue != nullptr)
        return FDialogue->ClientHeight();
    return FCadre != nullptr ? FCadre->height() : height();
}

void TKXTraductionEditeur::SetLargeurEditeur(int ALargeur)
{
    if (FCadre == nullptr || FSynchronisation || ALargeur <= 0)
        return;
    // The frame fills the box's client area: sized, it has the box fitted around it.
    FCadre->SetPage({ALargeur, FCadre->height()});
    // Read back from the frame rather than copied from the argument, so the stored page follows
    // the size obtained.
    FHeader = FCadre->Page();
    Englober();
}

void TKXTraductionEditeur::SetHauteurEditeur(int AHauteur)
{
    if (FCadre == nullptr || FSynchronisation || AHauteur <= 0)
        return;
    FCadre->SetPage({FCadre->width(), AHauteur});
    FHeader = FCadre->Page();
    Englober();
}

void TKXTraductionEditeur::SetPossible(TKXTypeEditeur AType, const TEditeurPossible& APossible)
{
    // Compared before the entry is overwritten, or the change would go unseen.
    const bool boutonsChanges = FPossibles[size_t(AType)].Boutons != APossible.Boutons;
    FPossibles[size_t(AType)] = APossible;
    // New buttons go straight to the open dialog, because SetTypeCourant below does not rebuild a
    // kind that stays the same.
    if (AType == FTypeCourant && boutonsChanges && FDialogue != nullptr &&
        (AType == TKXTypeEditeur::KXBoite || AType == TKXTypeEditeur::KXConfirmation))
        FDialogue->SetBoutons(APossible.Boutons);
    // Runs the check of the kind again, as this change may have altered which kinds are possible.
    SetTypeCourant(FTypeCourant);
}

void TKXTraductionEditeur::SetTitre(const QString& ATitre)
{
    FTitre = ATitre;
    // Information and confirmation boxes get no caption from here; the title is just kept in
    // FTitre for a later kind or for storing.
    if (auto* aide = dynamic_cast<TKXMrFicheEditeur*>(FDialogue))
        aide->SetCaption(ATitre);
    else if (FDialogue != nullptr && FTypeCourant == TKXTypeEditeur::KXBoite)
        FDialogue->SetCaption(ATitre);
}

void TKXTraductionEditeur::SetTexteHtml(const QString& AHtml)
{
    FHtml = AHtml;
    if (FCadre != nullptr)
        FCadre->SetTexteHtml(AHtml);
}

void TKXTraductionEditeur::SetModeEdition(TKXModeEditeur AMode)
{
    // Leaving design mode keeps what was edited: the help form's edit box gives the title back.
    Synchroniser();
    // Changed after the synchronising, which reads the edited text back while this still says
    // design mode.
    FModeEdition = AMode;
    if (auto* aide = dynamic_cast<TKXMrFicheEditeur*>(FDialogue))
        aide->SetModeEdition(AMode);
    else if (FCadre != nullptr)
        FCadre->SetMode(AMode);
}

QString TKXTraductionEditeur::TexteStocke()
{
    // Brings in edits still sitting in the presentation; this is why the method cannot be const.
    Synchroniser();
    TEnteteAide entete;
    entete.Titre = FTitre;
    entete.Genre = FTypeCourant;
    entete.Boutons = FPossibles[size_t(FTypeCourant)].Boutons;
    entete.AvecBoutons = true;
    entete.Largeur = FHeader.width();
    entete.Hauteur = FHeader.height();
    return EcrireEnteteAide(FHtml, entete);
}

void TKXTraductionEditeur::ChargerDepuisTexte(const QString& AHtml)
{
    const TEnteteAide entete = LireEnteteAide(AHtml).value_or(TEnteteAide{});
    FHtml = AHtml;
    FTitre = entete.Titre;
    // Both dimensions are needed: 400 by 0 gives an empty page, and the frame is then sized to its
    // text.
    FHeader = entete.Largeur > 0 && entete.Hauteur > 0 ? QSize(entete.Largeur, entete.Hauteur) : QSize();
    if (entete.Genre != TKXTypeEditeur::KXAucun) {
        TEditeurPossible& p = FPossibles[size_t(entete.Genre)];
        // The kind named by the text is made possible, so that the check in SetTypeCourant can
        // accept it.
        p.Possible = true;
        if (entete.AvecBoutons)
            p.Boutons = entete.Boutons;
    }
    // Released before the kind is set: with no frame left, Synchroniser cannot overwrite the
    // values just loaded with the old ones, and the same kind is built again with the new text.
    LibererPresentation();
    SetTypeCourant(entete.Genre);
}

bool TKXTraductionEditeur::ChargerDepuisFichier(const QString& AIdentifiant)
{
    const std::optional<QString> html = LireFichierAide(AIdentifiant);
    // A failed read returns before anything is changed, so the present content stays.
    if (!html)
        return false;
    ChargerDepuisTexte(*html);
    return true;
}

bool TKXTraductionEditeur::EnregistrerDansFichier(const QString& AIdentifiant)
{
    const QString chemin = CheminFichierAide(AIdentifiant);
    if (chemin.isEmpty())
        return false;
    const QByteArray octets = TexteStocke().toUtf8();
    // What could not be read back is not written.
    if (octets.size() > TailleMaxFichierAide)
        return false;
    QSaveFile fichier(chemin);
    // QSaveFile replaces the target at commit, so a failed opening or an incomplete write leaves
    // the former file as it was.
    return fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit();
}

} // namespace orv
