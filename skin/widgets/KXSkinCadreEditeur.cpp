#include "skin/widgets/KXSkinCadreEditeur.h"

#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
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
    FEditeur->setOpenLinks(false);
    FEditeur->setOpenExternalLinks(false);
    // Nothing from outside the text: no file, no network.
    FEditeur->setSearchPaths({});
    FEditeur->setVerticalScrollBar(new TKXbsSkinScrollBar(Qt::Vertical));
    FEditeur->setHorizontalScrollBar(new TKXbsSkinScrollBar(Qt::Horizontal));
    OuvrirLien = [](const QUrl& AUrl) { QDesktopServices::openUrl(AUrl); };
    QObject::connect(FEditeur, &QTextBrowser::anchorClicked, this, [this](const QUrl& AUrl) {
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

void TKXSkinCadreEditeur::MettreAJourAscenseurs()
{
    FEditeur->setGeometry(0, 0, width(), height());
    QTextDocument* doc = FEditeur->document();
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

TKXMrFicheEditeur::TKXMrFicheEditeur(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkinData)
    : TKXCustomMrFiche(AOwner, ACaption, ClasseCadre<TKXSkinCadreEditeur>(), ASkinData)
{
    if (TKXSkinCadreEditeur* cadre = CadreEditeur())
        cadre->SetTypeEditeur(TKXTypeEditeur::KXAide);
}

TKXSkinCadreEditeur* TKXMrFicheEditeur::CadreEditeur() const
{
    return dynamic_cast<TKXSkinCadreEditeur*>(Cadre());
}

// ---- The component -------------------------------------------------------------------------

TKXTraductionEditeur::TKXTraductionEditeur(QWidget* AOwner, TKXbsSkinData* ASkinData, bool AHorsParent)
    : QWidget(AOwner), FSkinData(ASkinData), FHorsParent(AHorsParent)
{
    FTypeCourant = TKXTypeEditeur::KXAide;
}

TKXTraductionEditeur::~TKXTraductionEditeur()
{
    LibererPresentation();
}

void TKXTraductionEditeur::LibererPresentation()
{
    if (FDialogue != nullptr) {
        delete FDialogue;
        FDialogue = nullptr;
        FCadre = nullptr;
    } else if (FCadre != nullptr) {
        delete FCadre;
        FCadre = nullptr;
    }
    FPresentationCreee = false;
}

void TKXTraductionEditeur::SetTypeCourant(TKXTypeEditeur AType)
{
    const TKXTypeEditeur ancien = FTypeCourant;
    FTypeCourant = TypeVerifie(AType, FPossibles);
    const bool possible = FTypeCourant == TKXTypeEditeur::KXAucun || FPossibles[size_t(FTypeCourant)].Possible;
    if (!possible || (FTypeCourant == ancien && FPresentationCreee))
        return;
    // The text as the frame has it, in case it was edited there.
    if (FCadre != nullptr && FModeEdition == TKXModeEditeur::KXMConception)
        FHtml = FCadre->TexteHtml();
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
    case TKXTypeEditeur::KXAide: FDialogue = new TKXMrFicheEditeur(nullptr, FTitre, FSkinData); break;
    }
    if (FDialogue != nullptr) {
        FDialogue->setObjectName(QStringLiteral("BoiteDialogue"));
        FCadre = dynamic_cast<TKXSkinCadreEditeur*>(FDialogue->Cadre());
    }
    FPresentationCreee = true;
    if (FCadre == nullptr)
        return;
    FCadre->SetMode(FModeEdition);
    FCadre->SetTypeEditeur(FTypeCourant);
    FCadre->SetTexteHtml(FHtml);
    // As high as the text, within a message's bounds.
    QTextDocument* doc = FCadre->Editeur()->document();
    doc->setTextWidth(LargeurCadreAide - 8);
    const int hauteur = std::clamp(int(doc->size().height()) + 8, HauteurMinCadreAide, HauteurMaxCadreAide);
    doc->setTextWidth(-1);
    FCadre->resize(LargeurCadreAide, hauteur);
    if (FDialogue != nullptr)
        FDialogue->AjusterAuCadre();
    FCadre->MettreAJourAscenseurs();
}

void TKXTraductionEditeur::SetPossible(TKXTypeEditeur AType, const TEditeurPossible& APossible)
{
    const bool boutonsChanges = FPossibles[size_t(AType)].Boutons != APossible.Boutons;
    FPossibles[size_t(AType)] = APossible;
    if (AType == FTypeCourant && boutonsChanges && FDialogue != nullptr &&
        (AType == TKXTypeEditeur::KXBoite || AType == TKXTypeEditeur::KXConfirmation))
        FDialogue->SetBoutons(APossible.Boutons);
    SetTypeCourant(FTypeCourant);
}

void TKXTraductionEditeur::SetTitre(const QString& ATitre)
{
    FTitre = ATitre;
    if (FDialogue != nullptr && (FTypeCourant == TKXTypeEditeur::KXBoite || FTypeCourant == TKXTypeEditeur::KXAide))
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
    FModeEdition = AMode;
    if (FCadre != nullptr)
        FCadre->SetMode(AMode);
}

bool TKXTraductionEditeur::ChargerDepuisFichier(const QString& AIdentifiant)
{
    const std::optional<QString> html = LireFichierAide(AIdentifiant);
    if (!html)
        return false;
    const TEnteteAide entete = LireEnteteAide(*html).value_or(TEnteteAide{});
    FHtml = *html;
    FTitre = entete.Titre;
    if (entete.Genre != TKXTypeEditeur::KXAucun) {
        TEditeurPossible& p = FPossibles[size_t(entete.Genre)];
        p.Possible = true;
        if (entete.AvecBoutons)
            p.Boutons = entete.Boutons;
    }
    LibererPresentation();
    SetTypeCourant(entete.Genre);
    return true;
}

} // namespace orv
