/*
 * Lets a user browse the tables of a base held in memory: a table list, a grid of rows, an
 * information page, and panels to join, search, filter, sort and export. What is shown (columns,
 * rows, selection, filters, history) is held by FApercu; the window changes it from menus, clicks
 * and keys, and the grid's model reads it back when the view asks. A change to the rows or columns
 * must be followed by Actualiser, or by a model reset plus AppliquerLargeurs when just the rows'
 * look has changed. The window keeps for itself the column widths, stored by column Id, and the
 * two ways of asking the user: replaceable dialogs and message boxes.
 */
#include "admin/widgets/FicheBaseXiOverview.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/LigneCommande.h"
#include "platform/rtl/Couleur.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Format.h"
#include "platform/vcl/BoiteMessage.h"
#include "serialisation/InfosChamps.h"
#include "tables/memory/XiCS.h"
#include "userbase/BaseXiUTI.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleHints>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// Backgrounds used by the model for a joined column and for a reference column, then the
// background of the grid's note.
const QColor CouleurJointeApercu(221, 221, 221);
const QColor CouleurReferenceApercu(255, 204, 204);
const QColor CouleurBulleApercu(255, 255, 225);
// Cap, in pixels, on the width measured from the texts. CalculerLargeurs applies it before the
// date minimum, the colour square and the margins, so a finished column can be a little wider than
// 400.
constexpr int LargeurMaxApercu = 400;
// Time in milliseconds the mouse must rest before the note appears.
constexpr int DelaiBulleApercu = 500;

// Makes a flat list: with the root decoration off, no room is lost to expand arrows that these
// lists have no use for. The parent owns the widget, so callers keep a plain pointer.
QTreeWidget* ListeApercu(const QString& ANom, const QStringList& ATitres, QWidget* AParent)
{
    auto* liste = new QTreeWidget(AParent);
    liste->setObjectName(ANom);
    liste->setHeaderLabels(ATitres);
    liste->setRootIsDecorated(false);
    return liste;
}

// Makes a button owned by its parent and findable by its object name.
QPushButton* BoutonApercu(const QString& ANom, const QString& ATexte, QWidget* AParent)
{
    auto* bouton = new QPushButton(ATexte, AParent);
    bouton->setObjectName(ANom);
    return bouton;
}

// The pattern a date column is drawn with, also the text its width must hold.
QString MotifDessinApercu(TypeDessinColonne ADessin)
{
    // Kinds other than the three date ones give an empty pattern. TexteAffiche returns before
    // asking for a pattern in those cases, so an empty one does not reach the formatting.
    switch (ADessin) {
    case TypeDessinColonne::dcDate: return QStringLiteral("ddddd");
    case TypeDessinColonne::dcHeure: return QStringLiteral("tt");
    case TypeDessinColonne::dcDateHeure: return QStringLiteral("ddddd tt");
    default: return {};
    }
}

// An editable combo box passes this test through its inner line edit, which is the object that
// receives the typing, while the combo box itself does not.
bool EstChampSaisieApercu(QObject* AObjet)
{
    return qobject_cast<QLineEdit*>(AObjet) != nullptr;
}

} // namespace

// Chooses how a column is drawn from the type of its field. The types are compared by the address
// of their description, so a date, a time and a date with time are told apart even though they may
// hold the same kind of number. A column with no field, or a field with no type description, is
// drawn as text.
TypeDessinColonne DessinColonne(const TColonneInfo& AColonne)
{
    const TTypeInfo* type = AColonne.Champ ? AColonne.Champ->FTypeInfo : nullptr;
    if (!type)
        return TypeDessinColonne::dcTexte;
    if (type == TypeInfo<TColor>())
        return TypeDessinColonne::dcCouleur;
    if (type == TypeInfo<TDate>())
        return TypeDessinColonne::dcDate;
    if (type == TypeInfo<TTime>())
        return TypeDessinColonne::dcHeure;
    if (type == TypeInfo<TDateTime>())
        return TypeDessinColonne::dcDateHeure;
    return TypeDessinColonne::dcTexte;
}

// Reads a colour stored as a decimal number with red in the lowest byte, then green, then blue.
// For example "255" gives pure red, "65280" pure green and "16711680" pure blue. Bits above the
// 24th are dropped. A negative number, or a text that is not a whole number, gives no colour, and
// the cell then gets no square.
std::optional<QColor> CouleurDepuisTexte(const QString& ATexte)
{
    bool ok = false;
    const int32_t valeur = ATexte.trimmed().toInt(&ok);
    if (!ok || valeur < 0)
        return std::nullopt;
    return QColor(valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF);
}

// Turns a cell's text into a count of days from 30/12/1899, the time of day being the fraction.
// Three readings are tried in turn: a number with a point, a number with the local decimal
// separator, then a date, a time or both. Empty or unreadable text gives nothing, and the caller
// shows the text as it stands.
std::optional<double> JoursDepuisTexte(const QString& ATexte)
{
    const QString texte = ATexte.trimmed();
    if (texte.isEmpty())
        return std::nullopt;
    bool ok = false;
    double jours = texte.toDouble(&ok);
    // The separator is replaced in a copy, since the untouched text is still needed below to be
    // read as a date. With a comma as the separator, "2,5" fails the first reading and gives 2.5
    // here.
    if (!ok)
        jours = QString(texte).replace(FormatSettings().DecimalSeparator, u'.').toDouble(&ok);
    if (ok)
        return jours;
    // The debug texts write dates "dd/mm/yyyy" and times "hh:nn:ss", each part optional.
    QDate date(1899, 12, 30);
    // A missing part keeps these defaults: a time alone falls on day 0, and a date alone is at
    // midnight. "01/01/1900 12:00:00" gives day 2 plus 0.5, that is 2.5.
    QTime heure(0, 0);
    const QStringList parties = texte.split(u' ', Qt::SkipEmptyParts);
    if (parties.size() > 2)
        return std::nullopt;
    for (const QString& partie : parties) {
        // The date separator is what tells a date from a time. A part that has it and is not a
        // real date makes the whole text unreadable, rather than being tried as a time.
        if (partie.contains(FormatSettings().DateSeparator)) {
            date = QDate::fromString(partie, QStringLiteral("d/M/yyyy"));
            if (!date.isValid())
                return std::nullopt;
        } else {
            heure =
                QTime::fromString(partie, partie.count(u':') == 2 ? QStringLiteral("H:m:s") : QStringLiteral("H:m"));
            if (!heure.isValid())
                return std::nullopt;
        }
    }
    // Before the origin the fraction still counts the time of day forward.
    const double jour = double(QDate(1899, 12, 30).daysTo(date));
    const double fraction = double(heure.msecsSinceStartOfDay()) / MSecsPerDay;
    // 31/12/1899 06:00:00 gives 1 + 0.25 = 1.25, while 29/12/1899 06:00:00 gives -1 - 0.25 =
    // -1.25. Adding the fraction there would give -0.75, which stands for another moment.
    return jour < 0 ? jour - fraction : jour + fraction;
}

// ---- the grid's model ----------------------------------------------------------------------

TModeleGrilleBaseXi::TModeleGrilleBaseXi(TApercuBaseXi* AApercu, QObject* AParent)
    : QAbstractTableModel(AParent), FApercu(AApercu)
{}

// A table has no child rows, so a valid parent gets 0. The count is read live from FApercu: once
// rows have been added, removed or filtered there, Actualiser must run before the view relies on
// its old indexes.
int TModeleGrilleBaseXi::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FApercu->NombreAffichees();
}

int TModeleGrilleBaseXi::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FApercu->Colonnes().size());
}

// The switch changes what data answers for cells already drawn, so the view is made to ask for
// everything again.
void TModeleGrilleBaseXi::SetDetecterCouleurs(bool ADetecter)
{
    FDetecterCouleurs = ADetecter;
    Actualiser();
}

void TModeleGrilleBaseXi::SetDetecterDates(bool ADetecter)
{
    FDetecterDates = ADetecter;
    Actualiser();
}

// Gives the text drawn in a cell, APosition being a position among the shown rows.
// CalculerLargeurs measures this same text, so a change of format here also changes the computed
// widths. A position or column out of range gives an empty text.
QString TModeleGrilleBaseXi::TexteAffiche(int32_t APosition, int32_t AColonne) const
{
    if (APosition < 0 || APosition >= FApercu->NombreAffichees() || AColonne < 0 ||
        AColonne >= int32_t(FApercu->Colonnes().size()))
        return {};
    const TypeLigneTable& ligne = FApercu->LigneAffichee(APosition);
    const QString vue = ligne.GetStrVue(AColonne);
    const TypeDessinColonne dessin = DessinColonne(FApercu->Colonnes()[size_t(AColonne)]);
    // This test leans on the order of the enumeration: the three date kinds must stay at dcDate or
    // after it, and text and colour before it.
    if (dessin < TypeDessinColonne::dcDate)
        return vue;
    const std::optional<double> jours = JoursDepuisTexte(vue);
    if (!jours)
        return vue;
    // Without the detection a date shows as what is stored: its count of days. An unset date
    // (0) is no date at all, so it keeps that form even with the detection.
    if (!FDetecterDates || *jours == 0)
        return FloatToStr(*jours);
    // The pattern follows the column's kind, not the value: 2.5 in a date column shows the day
    // alone, and its half day is visible just in a date and time column.
    return FormatDateTime(MotifDessinApercu(dessin), TDateTime(*jours));
}

QVariant TModeleGrilleBaseXi::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FApercu->NombreAffichees())
        return {};
    const int32_t ligne = FApercu->Affichees()[size_t(AIndex.row())];
    const TypeLigneTable& l = FApercu->Lignes()[size_t(ligne)];
    const TColonneInfo& c = FApercu->Colonnes()[size_t(AIndex.column())];
    switch (ARole) {
    case Qt::DisplayRole: return TexteAffiche(AIndex.row(), AIndex.column());
    case Qt::DecorationRole:
        // The square is taken from GetStrChamp, whereas the text beside it comes from GetStrVue,
        // so the two can differ when the view's text is not the field's own.
        if (FDetecterCouleurs && DessinColonne(c) == TypeDessinColonne::dcCouleur)
            if (const std::optional<QColor> couleur = CouleurDepuisTexte(l.GetStrChamp(AIndex.column())))
                return *couleur;
        return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    // The first rule that applies wins: found line, invalid reference, selected line, joined
    // column, reference column, then white. A selected line that has just been found is therefore
    // yellow and not gray. The text colour below must follow the same order.
    case Qt::BackgroundRole:
        if (ligne == FApercu->LigneTrouvee())
            return QBrush(QColor(Qt::yellow));
        if (l.GetRefInvalide(AIndex.column()))
            return QBrush(QColor(Qt::red));
        if (l.Selectionnee)
            return QBrush(QColor(Qt::gray));
        if (c.EstJointe())
            return QBrush(CouleurJointeApercu);
        if (c.EstReference())
            return QBrush(CouleurReferenceApercu);
        return QBrush(QColor(Qt::white));
    case Qt::ForegroundRole:
        // White text goes with the red and gray backgrounds. The found line is excluded first
        // because it is yellow, on which white could not be read.
        if (ligne != FApercu->LigneTrouvee() && (l.GetRefInvalide(AIndex.column()) || l.Selectionnee))
            return QBrush(QColor(Qt::white));
        return QBrush(QColor(Qt::black));
    default: return {};
    }
}

QVariant TModeleGrilleBaseXi::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // The row titles and sections out of range are left to the base class. The vertical header is
    // hidden by the window anyway.
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= int(FApercu->Colonnes().size()))
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    const TColonneInfo& c = FApercu->Colonnes()[size_t(ASection)];
    switch (ARole) {
    case Qt::DisplayRole: return c.Titre;
    case Qt::ForegroundRole: return c.EstReference() ? QBrush(QColor(Qt::red)) : QVariant();
    case Qt::FontRole:
        // The sorted column's title is bold, which makes it wider. That is why CalculerLargeurs
        // measures the titles in bold.
        if (ASection == FApercu->ColonneTri()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

// Nothing happens between the two calls because the data lives in FApercu and has already been
// changed when this is called. A reset drops the indexes the view held, so an index needed
// afterwards must be asked for again, as Chercher does.
void TModeleGrilleBaseXi::Actualiser()
{
    beginResetModel();
    endResetModel();
}

// ---- the window ----------------------------------------------------------------------------

QAction* TFicheBaseXiOverview::OptionCochee(QMenu* AMenu, const QString& ATexte, bool ACochee)
{
    // The initial state is set before the caller connects anything, so building the menus does not
    // run the options' handlers.
    QAction* action = AMenu->addAction(ATexte);
    action->setCheckable(true);
    action->setChecked(ACochee);
    return action;
}

// Builds the window by hand, then ends by filling the table list and loading no table. Most
// handlers capture the window and use members created further down; this works because they run
// once the user acts, when construction is over.
TFicheBaseXiOverview::TFicheBaseXiOverview(TBaseXi* ABase, QWidget* AParent) : QWidget(AParent), FApercu(ABase)
{
    setObjectName(QStringLiteral("FicheBaseXiOverview"));
    setWindowTitle(FicheBaseXiOverview_RS_Titre());
    // Closing the window deletes it. It must therefore be created with new, and a pointer to it is
    // dead once the user has closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    FModele = new TModeleGrilleBaseXi(&FApercu, this);
    // The questions to the user go through functions that SetDialogues can replace. A refusal is
    // nullopt, which is not the same as an empty answer: an empty text confirmed with OK is a
    // value the filters accept.
    FDialogues.DemanderTexte = [this](const QString& ATitre, const QString& AInvite,
                                      const QString& ADefaut) -> std::optional<QString> {
        bool ok = false;
        const QString reponse = QInputDialog::getText(this, ATitre, AInvite, QLineEdit::Normal, ADefaut, &ok);
        return ok ? std::optional<QString>(reponse) : std::nullopt;
    };
    FDialogues.ChoisirFichierCSV = [this](const QString& ANomPropose) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Exporter CSV"), ANomPropose,
                                            FicheBaseXiOverview_RS_FiltreCSV());
    };
    FDialogues.OuvrirFichier = [](const QString& AFichier) { OuvrirDansExplorateur(AFichier); };

    // The keys are the window's (see TraiterTouche): the captions carry them, as no shortcut
    // of an action must take a key from the fields that need it.
    FMenus = new QMenuBar(this);
    QMenu* fichier = FMenus->addMenu(QStringLiteral("Fichier"));
    fichier->addAction(QStringLiteral("Réinitialiser       Ctrl+F5"), this, [this] { Reinitialiser(); });
    FRetour = fichier->addAction(QStringLiteral("Retour arrière    BACK"), this, [this] { RetourArriere(); });
    // This state is more than looks: TraiterTouche reads it to decide whether Backspace goes back.
    // Actualiser keeps it in step with the history.
    FRetour->setEnabled(false);
    fichier->addAction(QStringLiteral("Exporter CSV"), this, [this] { ExporterCSVAvecDialogue(); });

    QMenu* options = FMenus->addMenu(QStringLiteral("Options"));
    QAction* parNom = OptionCochee(options, QStringLiteral("Trier les tables par nom"), true);
    FParNombre = OptionCochee(options, QStringLiteral("Trier les tables par nombre d'articles"), false);
    // The group makes the two sort choices exclusive, so reading FParNombre is enough to know the
    // order. The list is refilled on triggered, which comes for the chosen action alone; toggled
    // would come for both actions and fill the list twice.
    auto* groupe = new QActionGroup(this);
    for (QAction* a : {parNom, FParNombre}) {
        groupe->addAction(a);
        connect(a, &QAction::triggered, this, [this] { RemplirListeTables(); });
    }
    options->addSeparator();
    QAction* inverse = OptionCochee(options, QStringLiteral("Tri des colonnes inversé"), false);
    connect(inverse, &QAction::toggled, this, [this](bool AInverse) {
        FApercu.SetInverse(AInverse);
        Actualiser();
    });
    options->addSeparator();
    FColonnesMasquees = OptionCochee(options, QStringLiteral("Exporter aussi les colonnes masquées"), false);
    FLignesFiltrees = OptionCochee(options, QStringLiteral("Exporter aussi les lignes filtrées"), false);
    FOuvrirApresExport = OptionCochee(options, QStringLiteral("Ouvrir à la fin de l'export"), true);
    options->addSeparator();
    FLignesEntieres = OptionCochee(options, QStringLiteral("Copier lignes entières"), true);
    FHint = OptionCochee(options, QStringLiteral("Activer le hint de grille         F8"), false);
    // Switching the note on needs nothing here, since the mouse handling reads the option at each
    // move. Switching it off must take down a note already on screen.
    connect(FHint, &QAction::toggled, this, [this](bool AActif) {
        if (!AActif)
            MasquerBulle();
    });
    FPremierPlan = OptionCochee(options, QStringLiteral("Forcer au 1er plan         F12"), false);
    connect(FPremierPlan, &QAction::toggled, this, [this](bool AActif) { SetPremierPlan(AActif); });

    QMenu* visualiseurs = FMenus->addMenu(QStringLiteral("Visualiseurs"));
    QAction* couleurs = OptionCochee(visualiseurs, QStringLiteral("Détecter les TColor"), true);
    connect(couleurs, &QAction::toggled, this, [this](bool AActif) { FModele->SetDetecterCouleurs(AActif); });
    QAction* dates = OptionCochee(visualiseurs, QStringLiteral("Détecter les TDatetime"), true);
    connect(dates, &QAction::toggled, this, [this](bool AActif) { FModele->SetDetecterDates(AActif); });
    visualiseurs->addAction(QStringLiteral("Annuler tous les visualiseurs"), this, [this] {
        FApercu.AnnulerVisualiseurs();
        Actualiser();
    });

    QMenu* lignes = FMenus->addMenu(QStringLiteral("Lignes"));
    lignes->addAction(QStringLiteral("Tout sélectionner      Ctrl + A"), this, [this] {
        // Selecting changes how rows are drawn but not the columns, titles or tabs, so the model
        // is reset without a full Actualiser. AppliquerLargeurs follows so that hidden columns and
        // widths agree with the viewer again after the reset.
        FApercu.ToutSelectionner();
        FModele->Actualiser();
        AppliquerLargeurs();
    });

    QMenu* colonnes = FMenus->addMenu(QStringLiteral("Colonnes"));
    colonnes->addAction(QStringLiteral("Tout masquer"), this, [this] {
        FApercu.CocherToutes(false);
        Actualiser();
    });
    colonnes->addAction(QStringLiteral("Tout afficher"), this, [this] {
        FApercu.CocherToutes(true);
        Actualiser();
    });
    colonnes->addSeparator();
    colonnes->addAction(QStringLiteral("Calculer largeur minimales         F6"), this,
                        [this] { CalculerLargeurs(false); });
    colonnes->addAction(QStringLiteral("Calculer largeur optimales         F7"), this,
                        [this] { CalculerLargeurs(true); });
    colonnes->addAction(QStringLiteral("Forcer largeurs"), this, [this] { ForcerLargeurs(); });

    QMenu* filtres = FMenus->addMenu(QStringLiteral("Filtres"));
    filtres->addAction(QStringLiteral("Annuler tous les filtres         Ctrl+Z"), this, [this] {
        FApercu.AnnulerFiltres();
        Actualiser();
    });

    // ---- the table list
    auto* gauche = new QWidget(this);
    auto* colonneGauche = new QVBoxLayout(gauche);
    colonneGauche->setContentsMargins(0, 0, 0, 0);
    FRechercheTable = new QLineEdit(gauche);
    FRechercheTable->setObjectName(QStringLiteral("EdSearchTable"));
    FRechercheTable->setToolTip(QStringLiteral("Taper une portion du nom, F3 pour suivant, ENTER pour charger"));
    // Typing restarts the search at the first table and drops the current one. Enter then loads
    // nothing until F3 has found a table, which avoids loading one left over from the previous
    // text.
    connect(FRechercheTable, &QLineEdit::textChanged, this, [this] {
        FPositionRecherche = 0;
        FListeTables->setCurrentItem(nullptr);
    });
    FListeTables = ListeApercu(QStringLiteral("LVTables"), {QStringLiteral("Tables"), QStringLiteral("Total")}, gauche);
    // The load hangs on the click and not on the change of current item. RemplirListeTables,
    // ChargerTable and the F3 search set the current item themselves, and they would otherwise
    // load a table, or load it again.
    connect(FListeTables, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* AItem) { ChargerTable(FApercu.TableParNom(AItem->text(0))); });
    colonneGauche->addWidget(FRechercheTable);
    colonneGauche->addWidget(FListeTables);

    // ---- the content page: title, join and search panels, grid and column chooser
    FPages = new QTabWidget(this);
    auto* pageContenu = new QWidget(FPages);
    auto* colonneContenu = new QVBoxLayout(pageContenu);
    colonneContenu->setContentsMargins(2, 2, 2, 2);
    colonneContenu->setSpacing(2);
    auto* ligneTitre = new QHBoxLayout;
    FTitre = new QLabel(pageContenu);
    FBoutonColonnes = BoutonApercu(QStringLiteral("BtnColumns"), QStringLiteral("<<"), pageContenu);
    FBoutonColonnes->setFixedWidth(32);
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while the window is not on screen.
    connect(FBoutonColonnes, &QPushButton::clicked, this,
            [this] { AfficherChoixColonnes(FPanneauColonnes->isHidden()); });
    ligneTitre->addWidget(FTitre, 1);
    ligneTitre->addWidget(FBoutonColonnes);
    colonneContenu->addLayout(ligneTitre);

    FPanneauJointure = new QWidget(pageContenu);
    FPanneauJointure->setObjectName(QStringLiteral("PanelJoin"));
    auto* ligneJointure = new QHBoxLayout(FPanneauJointure);
    ligneJointure->setContentsMargins(0, 0, 0, 0);
    auto* colonneJointure = new QVBoxLayout;
    FTablesJointure = new QComboBox(FPanneauJointure);
    FTablesJointure->setObjectName(QStringLiteral("CBJoinTable"));
    connect(FTablesJointure, &QComboBox::currentIndexChanged, this, [this] { RemplirChampsJointure(); });
    FLibelleJointure = new QLabel(FPanneauJointure);
    FLibelleJointure->setObjectName(QStringLiteral("LblJoin"));
    FLibelleJointure->setWordWrap(true);
    FBoutonJoindre = BoutonApercu(QStringLiteral("BtnJoin"), QString(), FPanneauJointure);
    connect(FBoutonJoindre, &QPushButton::clicked, this, [this] { Joindre(); });
    colonneJointure->addWidget(FTablesJointure);
    colonneJointure->addWidget(FLibelleJointure, 1);
    colonneJointure->addWidget(FBoutonJoindre);
    FChampsJointure =
        ListeApercu(QStringLiteral("LVJoinFields"), {QStringLiteral("Nom"), QStringLiteral("Type")}, FPanneauJointure);
    FChampsJointure->setMaximumHeight(120);
    // This signal comes for changes made by code as well as by the user, which is why the methods
    // that fill or correct the list block it first.
    connect(FChampsJointure, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* AItem) { ChampJointureChange(AItem); });
    ligneJointure->addLayout(colonneJointure, 1);
    ligneJointure->addWidget(FChampsJointure, 1);
    colonneContenu->addWidget(FPanneauJointure);

    FPanneauRecherche = new QWidget(pageContenu);
    FPanneauRecherche->setObjectName(QStringLiteral("PanelSearch"));
    auto* ligneRecherche = new QHBoxLayout(FPanneauRecherche);
    ligneRecherche->setContentsMargins(0, 0, 0, 0);
    FLibelleRecherche = new QLabel(FPanneauRecherche);
    FValeursRecherche = new QComboBox(FPanneauRecherche);
    FValeursRecherche->setObjectName(QStringLiteral("CBSearch"));
    FValeursRecherche->setEditable(true);
    // Pressing Enter starts a search. Without this policy it would also add the typed text to the
    // list, which must hold just the values found in the column.
    FValeursRecherche->setInsertPolicy(QComboBox::NoInsert);
    FValeursRecherche->setMinimumWidth(140);
    connect(FValeursRecherche, &QComboBox::currentTextChanged, this, [this] { ActualiserBoutonsRecherche(); });
    FChercher = BoutonApercu(QStringLiteral("BtnSearch"), QStringLiteral("Chercher"), FPanneauRecherche);
    connect(FChercher, &QPushButton::clicked, this, [this] { Chercher(); });
    FRetirer = BoutonApercu(QStringLiteral("BtnRemove"), QStringLiteral("Retirer"), FPanneauRecherche);
    FRetirer->setToolTip(QStringLiteral("Soustraire les éléments"));
    connect(FRetirer, &QPushButton::clicked, this, [this] { FiltrerRecherche(false); });
    FIsoler = BoutonApercu(QStringLiteral("BtnExtract"), QStringLiteral("Isoler"), FPanneauRecherche);
    FIsoler->setToolTip(QStringLiteral("Ne garder que la recherche"));
    connect(FIsoler, &QPushButton::clicked, this, [this] { FiltrerRecherche(true); });
    QPushButton* fermer = BoutonApercu(QStringLiteral("BtnCloseSearch"), QStringLiteral("X"), FPanneauRecherche);
    fermer->setFixedWidth(24);
    connect(fermer, &QPushButton::clicked, this, [this] {
        FPanneauRecherche->hide();
        AgencerPage();
    });
    ligneRecherche->addWidget(FLibelleRecherche);
    ligneRecherche->addWidget(FValeursRecherche, 1);
    for (QPushButton* b : {FChercher, FRetirer, FIsoler, fermer})
        ligneRecherche->addWidget(b);
    colonneContenu->addWidget(FPanneauRecherche);

    auto* ligneGrille = new QHBoxLayout;
    FGrille = new QTableView(pageContenu);
    FGrille->setObjectName(QStringLiteral("StringGridContenu"));
    FGrille->setModel(FModele);
    FGrille->verticalHeader()->hide();
    FGrille->verticalHeader()->setDefaultSectionSize(16);
    FGrille->horizontalHeader()->setDefaultSectionSize(100);
    // Without this, the header would refuse widths below the style's minimum, and narrow columns
    // could not take the width computed or typed for them.
    FGrille->horizontalHeader()->setMinimumSectionSize(0);
    // The selection is kept line by line in FApercu and drawn through the model's colours, so the
    // view's own selection is switched off to avoid two competing ones.
    FGrille->setSelectionMode(QAbstractItemView::NoSelection);
    FGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrille->setIconSize(QSize(12, 12));
    FGrille->horizontalHeader()->setSectionsClickable(true);
    // Without tracking, mouse moves arrive only while a button is held, and the note would not
    // appear on a simple hover.
    FGrille->setMouseTracking(true);
    FGrille->horizontalHeader()->setMouseTracking(true);
    connect(FGrille->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int AColonne) {
        if (QMenu* menu = MenuColonne(AColonne))
            menu->popup(QCursor::pos());
    });
    // Keeps the width the user gives by dragging, under the column's Id because indexes shift when
    // joined columns come and go. Sizes set by AppliquerLargeurs are ignored through
    // FAppliqueLargeurs; otherwise a default width would be recorded as a choice and would no
    // longer follow a new default.
    connect(FGrille->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int AColonne, int, int ALargeur) {
        // Hiding a column sizes it to 0: its width is kept to come back with it.
        if (FAppliqueLargeurs || ALargeur <= 0 || AColonne >= int(FApercu.Colonnes().size()))
            return;
        FLargeurs.insert(FApercu.Colonnes()[size_t(AColonne)].Id, ALargeur);
    });
    connect(FGrille, &QTableView::doubleClicked, this,
            [this](const QModelIndex& AIndex) { DoubleClicCellule(AIndex); });
    connect(FGrille, &QTableView::clicked, this, [this](const QModelIndex& AIndex) { ClicCellule(AIndex); });

    FPanneauColonnes = new QWidget(pageContenu);
    FPanneauColonnes->setObjectName(QStringLiteral("PanelColumns"));
    FPanneauColonnes->setFixedWidth(170);
    auto* colonneChoix = new QVBoxLayout(FPanneauColonnes);
    colonneChoix->setContentsMargins(0, 0, 0, 0);
    FChoixColonnes = new QListWidget(FPanneauColonnes);
    FChoixColonnes->setObjectName(QStringLiteral("CLBColumns"));
    // An item's row is the column's index, as RemplirChoixColonnes adds one item per column in
    // order. Actualiser then clears and refills this very list, so AItem must not be used after
    // it.
    connect(FChoixColonnes, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
        FApercu.CocherColonne(FChoixColonnes->row(AItem), AItem->checkState() == Qt::Checked);
        Actualiser();
    });
    QPushButton* toutes =
        BoutonApercu(QStringLiteral("BtnCheckAll"), QStringLiteral("Tout afficher"), FPanneauColonnes);
    connect(toutes, &QPushButton::clicked, this, [this] {
        FApercu.CocherToutes(true);
        Actualiser();
    });
    QPushButton* aucune =
        BoutonApercu(QStringLiteral("BtnUnCheckAll"), QStringLiteral("Tout masquer"), FPanneauColonnes);
    connect(aucune, &QPushButton::clicked, this, [this] {
        FApercu.CocherToutes(false);
        Actualiser();
    });
    colonneChoix->addWidget(FChoixColonnes, 1);
    colonneChoix->addWidget(toutes);
    colonneChoix->addWidget(aucune);
    ligneGrille->addWidget(FGrille, 1);
    ligneGrille->addWidget(FPanneauColonnes);
    colonneContenu->addLayout(ligneGrille, 1);
    FPages->addTab(pageContenu, QStringLiteral("Visualizer table"));

    // ---- the information page
    auto* pageInfos = new QWidget(FPages);
    auto* colonneInfos = new QVBoxLayout(pageInfos);
    FReferences = ListeApercu(
        QStringLiteral("LVReference"),
        {QStringLiteral("Tables référencées ->"), QStringLiteral("Champs"), QStringLiteral("Infos")}, pageInfos);
    FIndexes = ListeApercu(QStringLiteral("LVIndexes"),
                           {QStringLiteral("Indexes"), QStringLiteral("Type"), QStringLiteral("Total")}, pageInfos);
    FReferencants =
        ListeApercu(QStringLiteral("LVReferencedBy"), {QStringLiteral("Tables référençantes <-")}, pageInfos);
    // A double click opens the named table as a new starting point, hence the history emptied
    // first. The list of indexes is not connected, since its first column names an index and not a
    // table.
    for (QTreeWidget* l : {FReferences, FReferencants}) {
        colonneInfos->addWidget(l);
        connect(l, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
            FApercu.ViderHistorique();
            ChargerTable(FApercu.TableParNom(AItem->text(0)));
        });
    }
    colonneInfos->addWidget(FIndexes);
    FPages->addTab(pageInfos, QStringLiteral("Informations table"));

    auto* separation = new QSplitter(this);
    separation->addWidget(gauche);
    separation->addWidget(FPages);
    separation->setStretchFactor(1, 1);
    separation->setSizes({170, 600});

    auto* barre = new QWidget(this);
    auto* ligneBarre = new QHBoxLayout(barre);
    ligneBarre->setContentsMargins(4, 0, 4, 0);
    FNombreTables = new QLabel(barre);
    FNombreTables->setObjectName(QStringLiteral("LblCntTables"));
    FNombreColonnes = new QLabel(barre);
    FNombreColonnes->setObjectName(QStringLiteral("LblColCount"));
    FProgression = new QProgressBar(barre);
    FProgression->setObjectName(QStringLiteral("ProgressBar"));
    FProgression->setTextVisible(false);
    // A range from 0 to 0 would turn the bar into a moving busy indicator, so an idle bar is at 0
    // out of 1.
    FProgression->setRange(0, 1);
    FProgression->setValue(0);
    FProgression->setFixedWidth(150);
    // No taller than the status line's texts.
    FProgression->setFixedHeight(FProgression->fontMetrics().height());
    FStatut = new QLabel(barre);
    FStatut->setObjectName(QStringLiteral("EdStatus"));
    ligneBarre->addWidget(FNombreTables);
    ligneBarre->addWidget(FNombreColonnes);
    ligneBarre->addWidget(FProgression);
    ligneBarre->addWidget(FStatut, 1);
    // A load holds this thread until it is over: the bar and the text are painted at once.
    FApercu.SetSuivi({[this](const QString& AStatut) { MontrerStatut(AStatut); },
                      [this](int32_t AValeur, int32_t AMax) {
                          // The maximum is kept at 1 or more for the same reason, and the value is
                          // held within it because the bar ignores values out of its range. A
                          // report of 12 out of 10 shows a full bar.
                          FProgression->setMaximum(std::max(AMax, 1));
                          // Painted only when it moves by a pixel, which a big table needs.
                          FProgression->setValue(std::min(AValeur, FProgression->maximum()));
                      }});

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(2);
    disposition->setMenuBar(FMenus);
    disposition->addWidget(separation, 1);
    disposition->addWidget(barre);

    // The two context menus are created once and refilled each time they open, by MenuColonne and
    // MenuLigne.
    FMenuColonne = new QMenu(this);
    FMenuLigne = new QMenu(this);
    FGrille->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrille, &QWidget::customContextMenuRequested, this, [this](const QPoint& APoint) {
        // The row menu opens from the first column alone, the one that carries the article's
        // number. The point comes in the viewport's coordinates, so both the lookup and the
        // conversion to the screen start from there.
        const QModelIndex index = FGrille->indexAt(APoint);
        if (!index.isValid() || index.column() != 0)
            return;
        if (QMenu* menu = MenuLigne(index.row()))
            menu->popup(FGrille->viewport()->mapToGlobal(APoint));
    });

    // The grid's note: a yellow frame over the window, scrolled when taller than the grid.
    FBulle = new QScrollArea(this);
    FBulle->setObjectName(QStringLiteral("HintGrille"));
    FBulle->setWidgetResizable(true);
    FBulle->setFrameShape(QFrame::Box);
    FTexteBulle = new QLabel(FBulle);
    FTexteBulle->setWordWrap(true);
    FTexteBulle->setMargin(3);
    FTexteBulle->setAutoFillBackground(true);
    QPalette palette = FTexteBulle->palette();
    palette.setColor(QPalette::Window, CouleurBulleApercu);
    palette.setColor(QPalette::WindowText, Qt::black);
    FTexteBulle->setPalette(palette);
    FBulle->setWidget(FTexteBulle);
    FBulle->hide();
    // Two single-shot timers drive the note. This one runs while the mouse rests and then shows
    // it; FFinBulle is started by MontrerBulle and takes it down. MasquerBulle stops both.
    FAttenteBulle = new QTimer(this);
    FAttenteBulle->setSingleShot(true);
    FAttenteBulle->setInterval(DelaiBulleApercu);
    connect(FAttenteBulle, &QTimer::timeout, this, [this] {
        if (FSourceBulle)
            MontrerBulle(FSourceBulle, FPositionBulle);
    });
    FFinBulle = new QTimer(this);
    FFinBulle->setSingleShot(true);
    connect(FFinBulle, &QTimer::timeout, this, [this] { MasquerBulle(); });

    // The window sees every key first, as the menus' keys work wherever the focus is.
    installEventFilter(this);
    // The filter reaches the widgets that exist at this point, so this loop must stay after the
    // last one is built: a widget added later would not pass on its keys. Menus are left out
    // because they have their own use for arrows, Enter and Escape.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(w) && !qobject_cast<QMenuBar*>(w))
            w->installEventFilter(this);

    FPanneauJointure->hide();
    FPanneauRecherche->hide();
    FPanneauColonnes->hide();
    RemplirListeTables();
    // Loading no table puts the titles, tabs and buttons in their empty state through the same
    // path as a real load.
    ChargerTable(nullptr);
}

TFicheBaseXiOverview::~TFicheBaseXiOverview()
{
    // The viewer goes before the widgets do, and closing the window still asks the grid's
    // titles and sends events: nothing may reach the viewer from here on.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
    removeEventFilter(this);
    // The model is a child of the window, so it is deleted after FApercu, which is a member.
    // Detaching it here keeps the view from following the model's pointer to FApercu in between.
    FGrille->setModel(nullptr);
}

// Replaces the functions that are given and keeps the others, so a caller can supply just one. The
// calls elsewhere do not test these functions before using them, and rely on none being left
// empty.
void TFicheBaseXiOverview::SetDialogues(TDialoguesApercuBaseXi ADialogues)
{
    if (ADialogues.DemanderTexte)
        FDialogues.DemanderTexte = std::move(ADialogues.DemanderTexte);
    if (ADialogues.ChoisirFichierCSV)
        FDialogues.ChoisirFichierCSV = std::move(ADialogues.ChoisirFichierCSV);
    if (ADialogues.OuvrirFichier)
        FDialogues.OuvrirFichier = std::move(ADialogues.OuvrirFichier);
}

// Rebuilds the list in the chosen order and puts the current item back on the table being shown.
// That table is recognised by name, because clearing the list destroys the items.
void TFicheBaseXiOverview::RemplirListeTables()
{
    const QString choisie = FApercu.NomTable();
    FListeTables->clear();
    for (const TypeLigneListeTables& t : FApercu.ListeTables(FParNombre->isChecked())) {
        auto* item = new QTreeWidgetItem(FListeTables, {t.Nom, QString::number(t.Total)});
        if (t.Nom == choisie)
            FListeTables->setCurrentItem(item);
    }
    FListeTables->resizeColumnToContents(0);
    FNombreTables->setText(FApercu.StatutListeTables());
    FListeTables->setEnabled(FListeTables->topLevelItemCount() > 0);
}

void TFicheBaseXiOverview::Reinitialiser()
{
    // The table is noted by name before the list is rebuilt, then looked up again and loaded anew.
    // Going through ChargerTable also closes the panels and forgets the widths.
    const QString choisie = FApercu.NomTable();
    RemplirListeTables();
    ChargerTable(FApercu.TableParNom(choisie));
}

// Rebuilds the three lists from the table now in FApercu. It must be called after a change of
// table, whether by a load, a jump, a return or the opening of referencing rows; filters and sorts
// do not need it.
void TFicheBaseXiOverview::RemplirInformations()
{
    FReferences->clear();
    FIndexes->clear();
    FReferencants->clear();
    for (const TypeInfoReference& r : FApercu.InfosReferences())
        new QTreeWidgetItem(FReferences, {r.Table, r.Champs, r.Infos});
    for (const TypeInfoIndex& i : FApercu.InfosIndex())
        new QTreeWidgetItem(FIndexes, {i.Nom, i.Type, QString::number(i.Total)});
    for (const QString& t : FApercu.TablesReferencantes())
        new QTreeWidgetItem(FReferencants, {t});
}

// Shows a table, or nothing when ATable is null. The panels close first because they speak of a
// column of the table being left, and the widths go because they are stored under its columns'
// Ids. The load then comes before RemplirInformations and Actualiser, which read its result.
void TFicheBaseXiOverview::ChargerTable(TXiClientServeur_* ATable)
{
    MasquerPanneaux();
    FLargeurs.clear();
    FApercu.ChargerTable(ATable);
    RemplirInformations();
    Actualiser();
    // Brings the list in line when the load came from elsewhere, such as the information page.
    // With a null table the loop does not start and the list keeps its current item.
    for (int i = 0; ATable && i < FListeTables->topLevelItemCount(); ++i)
        if (FListeTables->topLevelItem(i)->text(0) == ATable->ClassName())
            FListeTables->setCurrentItem(FListeTables->topLevelItem(i));
    if (FApercu.NombreAffichees() > 0)
        FPages->setCurrentIndex(0);
}

// Brings the widgets back in line with FApercu, and is the usual last step after a change to it.
// The model is reset first so that the grid has its new columns before widths are applied. The
// status text is left alone, which lets callers set it before this call.
void TFicheBaseXiOverview::Actualiser()
{
    FModele->Actualiser();
    const bool table = FApercu.Table() != nullptr;
    FTitre->setText(table ? FApercu.Titre() : QString());
    FNombreColonnes->setText(table ? FApercu.LibelleColonnes() : QString());
    // The grid page is open just when rows are shown, so a filter that hides the last row closes
    // it too. The information page needs just a table.
    FPages->setTabEnabled(0, FApercu.NombreAffichees() > 0);
    FPages->setTabEnabled(1, table);
    FGrille->setVisible(table);
    FBoutonColonnes->setEnabled(table);
    FRetour->setEnabled(FApercu.RetourPossible());
    AppliquerLargeurs();
    RemplirChoixColonnes();
    // The status texts change length: the bar is laid out again now, not at the next pass.
    if (QLayout* barre = FNombreColonnes->parentWidget()->layout()) {
        barre->invalidate();
        barre->activate();
    }
}

int TFicheBaseXiOverview::LargeurParDefaut() const
{
    return FGrille->horizontalHeader()->defaultSectionSize();
}

// Pushes to the grid which columns are shown and how wide they are: a kept width if the column's
// Id has one, the default otherwise. The flag tells the resize handler that these sizes do not
// come from the user. A hidden column keeps its stored width for its return.
void TFicheBaseXiOverview::AppliquerLargeurs()
{
    FAppliqueLargeurs = true;
    for (int c = 0; c < int(FApercu.Colonnes().size()); ++c) {
        const TColonneInfo& colonne = FApercu.Colonnes()[size_t(c)];
        FGrille->setColumnHidden(c, !colonne.Cochee);
        if (colonne.Cochee)
            FGrille->setColumnWidth(c, FLargeurs.value(colonne.Id, LargeurParDefaut()));
    }
    FAppliqueLargeurs = false;
}

void TFicheBaseXiOverview::RemplirChoixColonnes()
{
    // Clearing and checking items would emit itemChanged, whose handler calls Actualiser and so
    // comes back here.
    const QSignalBlocker blocage(FChoixColonnes);
    FChoixColonnes->clear();
    for (size_t c = 0; c < FApercu.Colonnes().size(); ++c) {
        const TColonneInfo& colonne = FApercu.Colonnes()[c];
        auto* item = new QListWidgetItem(colonne.Titre, FChoixColonnes);
        item->setData(Qt::UserRole, int(colonne.Genre));
        // The number column stays: every other rule reads the article from it.
        item->setFlags(c == 0 ? Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(colonne.Cochee ? Qt::Checked : Qt::Unchecked);
    }
}

void TFicheBaseXiOverview::AfficherChoixColonnes(bool AAfficher)
{
    // The panel does not open without a table, whatever is asked. The button's caption is
    // therefore read from the resulting state and not from the argument.
    FPanneauColonnes->setVisible(AAfficher && FApercu.Table());
    FBoutonColonnes->setText(FPanneauColonnes->isHidden() ? QStringLiteral("<<") : QStringLiteral(">>"));
    AgencerPage();
}

void TFicheBaseXiOverview::AgencerPage()
{
    // A panel shown or hidden gives its room to the grid now, not at the next pass: a capture or
    // a scroll to the found row right after must see the grid as it will be.
    if (QLayout* page = FGrille->parentWidget()->layout()) {
        page->invalidate();
        page->activate();
    }
}

void TFicheBaseXiOverview::MontrerStatut(const QString& AStatut)
{
    FStatut->setText(AStatut);
    // The repaint is immediate because the event loop does not run during a load. A label that is
    // not on screen has nothing to paint.
    if (FStatut->isVisible())
        FStatut->repaint();
}

// An empty message means there is nothing to say, which lets RetourArriere and DoubleClicCellule
// pass on the viewer's answer without testing it.
void TFicheBaseXiOverview::Afficher(const QString& AMessage)
{
    if (AMessage.isEmpty())
        return;
    TypeBoutonsMessage boutons;
    boutons.Inclure(TypeBoutonMessage::BMS_OK);
    AfficherMessageSimple(true, AMessage, FicheBaseXiOverview_RS_Titre(), false, false, this, boutons, 0);
}

// True for OK alone: another way of closing the box counts as a refusal.
bool TFicheBaseXiOverview::Confirmer(const QString& AMessage, const QString& ATitre, uint8_t AGenre)
{
    TypeBoutonsMessage boutons;
    boutons.Inclure(TypeBoutonMessage::BMS_OK);
    boutons.Inclure(TypeBoutonMessage::BMS_Annuler);
    return AfficherMessageSimple(true, AMessage, ATitre, false, false, this, boutons, AGenre) == mrOk;
}

// Goes back one step in the history. The message, if there is one, is shown last: its box holds
// the user, and the window behind it must already show the restored table.
void TFicheBaseXiOverview::RetourArriere()
{
    if (!FApercu.RetourPossible())
        return;
    MasquerPanneaux();
    FLargeurs.clear();
    const QString message = FApercu.ChargerDepuisHistorique();
    RemplirInformations();
    Actualiser();
    FPages->setCurrentIndex(0);
    Afficher(message);
}

// A double click follows a reference to the row it names, and does nothing in the other columns.
// When joined columns are present, the user is asked first and can stay on the table.
void TFicheBaseXiOverview::DoubleClicCellule(const QModelIndex& AIndex)
{
    if (!AIndex.isValid() || !FApercu.Colonnes()[size_t(AIndex.column())].EstReference())
        return;
    if (FApercu.AvecJointures() &&
        !Confirmer(Format(FicheBaseXiOverview_RS_Confirmation(), {FApercu.NomTable()}), QStringLiteral("Confirmation")))
        return;
    MasquerPanneaux();
    // Sauter takes an index in Lignes, hence the conversion from the view's row. An empty answer
    // is taken as a jump made, and the widths of the table left behind are dropped; with a message
    // they are kept.
    const QString message = FApercu.Sauter(FApercu.Affichees()[size_t(AIndex.row())], AIndex.column());
    if (message.isEmpty())
        FLargeurs.clear();
    RemplirInformations();
    Actualiser();
    Afficher(message);
}

// Ctrl toggles the row, and wins if Shift is held too; Shift extends to it; a plain click selects
// it alone. The exception is a plain click on the first cell of a row already selected: with rows
// 2 and 5 selected, clicking the number of row 5 keeps both, while clicking another of its cells
// leaves row 5 alone.
void TFicheBaseXiOverview::ClicCellule(const QModelIndex& AIndex)
{
    if (!AIndex.isValid())
        return;
    const Qt::KeyboardModifiers touches = FModificateursClic;
    if (touches & Qt::ControlModifier)
        FApercu.BasculerSelection(AIndex.row());
    else if (touches & Qt::ShiftModifier)
        FApercu.SelectionnerPlage(AIndex.row());
    else if (AIndex.column() != 0 || !FApercu.LigneAffichee(AIndex.row()).Selectionnee)
        FApercu.SelectionnerSeule(AIndex.row());
    // While there is a table to go back to, the found line keeps its yellow mark despite the
    // clicks.
    if (!FApercu.RetourPossible())
        FApercu.EffacerLigneTrouvee();
    FModele->Actualiser();
    AppliquerLargeurs();
}

// Refills and returns the menu of a column title, or returns null for an index out of range. The
// caller pops it up. Its actions hold the column's index, so the menu is good for the columns as
// they are when it is built.
QMenu* TFicheBaseXiOverview::MenuColonne(int AColonne)
{
    if (AColonne < 0 || AColonne >= int(FApercu.Colonnes().size()))
        return nullptr;
    // A copy, because the actions below keep it for their dialog titles and run later, when a
    // reference into Colonnes might no longer be valid.
    const TColonneInfo colonne = FApercu.Colonnes()[size_t(AColonne)];
    FMenuColonne->clear();
    FMenuColonne->addAction(QStringLiteral("Trier colonne"), this, [this, AColonne] {
        FApercu.TrierPar(AColonne);
        Actualiser();
    });
    // The program adds no visualizer: the sub-menu offers those a developer added.
    QMenu* visualiseurs = FMenuColonne->addMenu(QStringLiteral("Visualiseurs"));
    visualiseurs->setEnabled(FApercu.VisualiseursOfferts(AColonne));
    if (visualiseurs->isEnabled())
        for (size_t v = 0; v < FApercu.Visualiseurs().size(); ++v)
            visualiseurs->addAction(FApercu.Visualiseurs()[v].Caption, this, [this, v, AColonne] {
                FApercu.AppliquerVisualiseur(v, AColonne);
                Actualiser();
            });
    QAction* annulerVisualiseur =
        FMenuColonne->addAction(QStringLiteral("Annuler visualiseur"), this, [this, AColonne] {
            FApercu.AnnulerVisualiseur(AColonne);
            Actualiser();
        });
    annulerVisualiseur->setEnabled(FApercu.VisualiseurAnnulable(AColonne));
    QAction* jointure = FMenuColonne->addAction(QStringLiteral("Faire une jointure"), this,
                                                [this, AColonne] { OuvrirJointure(AColonne); });
    jointure->setEnabled(colonne.EstReference());
    QMenu* logiques = FMenuColonne->addMenu(QStringLiteral("Filtres logiques"));
    for (TypeOperateurFiltre op : FApercu.OperateursOfferts(AColonne))
        logiques->addAction(LibelleOperateur(op), this, [this, AColonne, op, colonne] {
            const std::optional<QString> reponse = FDialogues.DemanderTexte(
                QStringLiteral("Filtrer %1 par opérateur %2").arg(colonne.Titre, LibelleOperateur(op)),
                QStringLiteral("Valeur"), QString());
            // A cancelled question stops here. An empty answer goes on and is compared as a value.
            if (!reponse)
                return;
            try {
                FApercu.FiltrerLogique(AColonne, op, *reponse);
            } catch (const Exception& e) {
                // The rows hidden before the failure stay hidden, and the grid shows what it
                // showed: it is drawn again by the next change.
                Afficher(e.Message());
                return;
            }
            Actualiser();
        });
    for (bool isoler : {true, false})
        FMenuColonne->addAction(
            isoler ? QStringLiteral("Isoler des lignes par valeurs") : QStringLiteral("Retirer des lignes par valeurs"),
            this, [this, AColonne, isoler, colonne] {
                const std::optional<QString> reponse =
                    FDialogues.DemanderTexte(QStringLiteral("Filtrer colonne %1").arg(colonne.Titre),
                                             QStringLiteral("Valeurs séparées par des virgules"), QString());
                if (!reponse)
                    return;
                FApercu.FiltrerParValeurs(AColonne, *reponse, isoler);
                Actualiser();
            });
    FMenuColonne->addAction(QStringLiteral("Rechercher"), this, [this, AColonne] { OuvrirRecherche(AColonne); });
    QMenu* invalides = FMenuColonne->addMenu(QStringLiteral("Références invalides"));
    invalides->setEnabled(colonne.EstReference());
    // The count is written to the status line before Actualiser, which does not touch that text.
    // Cells whose reference is then reported as invalid are drawn red by the model.
    invalides->addAction(QStringLiteral("Rechercher les références invalides"), this, [this, AColonne] {
        FStatut->setText(
            Format(ApercuBaseXi_RS_ReferencesInvalides_D(), {FApercu.RechercherReferencesInvalides(AColonne)}));
        Actualiser();
    });
    for (bool isoler : {true, false})
        invalides->addAction(isoler ? QStringLiteral("Isoler les références invalides")
                                    : QStringLiteral("Retirer les références invalides"),
                             this, [this, AColonne, isoler] {
                                 FStatut->setText(Format(ApercuBaseXi_RS_ReferencesInvalides_D(),
                                                         {FApercu.FiltrerReferencesInvalides(AColonne, isoler)}));
                                 Actualiser();
                             });
    return FMenuColonne;
}

// Refills and returns the menu of a row, or returns null for a position out of range. A row
// outside the selection becomes the whole selection first, while one inside it leaves the group as
// it is, so the actions apply to what the user sees highlighted.
QMenu* TFicheBaseXiOverview::MenuLigne(int APosition)
{
    if (APosition < 0 || APosition >= FApercu.NombreAffichees())
        return nullptr;
    // From here on the row is known by its index in Lignes, the numbering that Referencants,
    // OuvrirReferencants and DetruireArticle take.
    const int32_t ligne = FApercu.Affichees()[size_t(APosition)];
    if (!FApercu.Lignes()[size_t(ligne)].Selectionnee)
        FApercu.SelectionnerSeule(APosition);
    FModele->Actualiser();
    AppliquerLargeurs();
    // Finding the referencing rows and destroying concern one article, so both are closed when
    // several rows are selected. The isolate and remove actions work on the whole group.
    const bool seule = FApercu.LignesSelectionnees().size() == 1;
    FMenuLigne->clear();
    QMenu* referencants = FMenuLigne->addMenu(QStringLiteral("Trouver référençants"));
    // With several rows selected the search for referencing tables is skipped and an empty list
    // used. The table is copied into the action because r lasts no longer than its turn of the
    // loop.
    for (const TypeReferencant& r : seule ? FApercu.Referencants(ligne) : std::vector<TypeReferencant>{})
        referencants->addAction(r.Libelle, this, [this, ligne, table = r.Table] {
            MasquerPanneaux();
            FLargeurs.clear();
            FApercu.OuvrirReferencants(ligne, table);
            RemplirInformations();
            Actualiser();
        });
    referencants->setEnabled(!referencants->isEmpty());
    FMenuLigne->addAction(QStringLiteral("Isoler la sélection       Ctrl + +"), this, [this] {
        FApercu.FiltrerSelection(true);
        Actualiser();
    });
    FMenuLigne->addAction(QStringLiteral("Retirer la sélection     Ctrl + -"), this, [this] {
        FApercu.FiltrerSelection(false);
        Actualiser();
    });
    QAction* detruire = FMenuLigne->addAction(
        QStringLiteral("Détruire l'article %1").arg(FApercu.Lignes()[size_t(ligne)].GetStrChamp(0)), this,
        [this, ligne] { DetruireArticle(ligne); });
    detruire->setEnabled(seule && !FApercu.LectureSeule());
    return FMenuLigne;
}

// Asks for the deletion rule before asking the user, so nobody confirms something that will then
// be refused. The menu already disables its entry in read-only mode, but an article may also be
// protected on its own account, hence the second message.
void TFicheBaseXiOverview::DetruireArticle(int32_t ALigne)
{
    if (!FApercu.SuppressionAutorisee(ALigne)) {
        Afficher(FApercu.LectureSeule() ? ApercuBaseXi_RS_LectureSeule() : ApercuBaseXi_RS_NonSupprimable());
        return;
    }
    if (!Confirmer(Format(FicheBaseXiOverview_RS_Detruire_D(), {int32_t(FApercu.NumeroArticle(ALigne, 0))}),
                   QStringLiteral("Destruction article"), GMS_QuestionPerte))
        return;
    // The deletion can be refused by an exception, whose message is shown; the lists are then left
    // as they were. On success the table list is refilled too, because its totals have changed.
    try {
        FApercu.DetruireArticle(ALigne);
    } catch (const Exception& e) {
        Afficher(e.Message());
        return;
    }
    RemplirListeTables();
    Actualiser();
}

// ---- the search panel ----------------------------------------------------------------------

void TFicheBaseXiOverview::OuvrirRecherche(int AColonne)
{
    // This call also records the column for the searches and filters that follow, so Chercher and
    // FiltrerRecherche do not need to name it. With no value to offer, the panel closes.
    const QStringList valeurs = FApercu.DefinirColonneRecherche(AColonne);
    if (valeurs.isEmpty()) {
        FPanneauRecherche->hide();
        return;
    }
    const QString titre = FApercu.Colonnes()[size_t(AColonne)].Titre;
    FLibelleRecherche->setText(Format(FicheBaseXiOverview_RS_ChercherDans_S(), {titre.left(35)}));
    {
        // Filling the list would emit a text change for each step, so the signals are held and the
        // buttons updated once afterwards. Adding items to an empty combo box selects the first
        // one; the index and text are cleared so that the panel opens with no value proposed.
        const QSignalBlocker blocage(FValeursRecherche);
        FValeursRecherche->clear();
        FValeursRecherche->addItems(valeurs);
        FValeursRecherche->setCurrentIndex(-1);
        FValeursRecherche->setEditText(QString());
    }
    ActualiserBoutonsRecherche();
    FPanneauRecherche->show();
    AgencerPage();
    FValeursRecherche->setFocus();
}

void TFicheBaseXiOverview::ActualiserBoutonsRecherche()
{
    // The text is not trimmed: a single space counts as a value to look for.
    const bool valeur = !FValeursRecherche->currentText().isEmpty();
    for (QPushButton* b : {FChercher, FRetirer, FIsoler})
        b->setEnabled(valeur);
}

// Looks for the next line holding the text, so repeated calls step through the matches.
void TFicheBaseXiOverview::Chercher()
{
    const QString texte = FValeursRecherche->currentText();
    if (texte.isEmpty())
        return;
    const int32_t trouvee = FApercu.ChercherSuivant(texte);
    FModele->Actualiser();
    AppliquerLargeurs();
    const auto& affichees = FApercu.Affichees();
    const auto it = std::find(affichees.begin(), affichees.end(), trouvee);
    if (trouvee >= 0 && it != affichees.end())
        FGrille->scrollTo(FModele->index(int(it - affichees.begin()), FApercu.ColonneRecherche()));
}

// Keeps the rows that match the text when AIsoler is true, and takes them out when it is false.
void TFicheBaseXiOverview::FiltrerRecherche(bool AIsoler)
{
    const QString texte = FValeursRecherche->currentText();
    if (texte.isEmpty())
        return;
    FApercu.FiltrerValeurRecherche(texte, AIsoler);
    Actualiser();
}

// ---- the join panel ------------------------------------------------------------------------

void TFicheBaseXiOverview::OuvrirJointure(int AColonne)
{
    const std::vector<TXiClientServeur_*> tables = FApercu.TablesJointure(AColonne);
    if (tables.empty())
        return;
    const TColonneInfo& colonne = FApercu.Colonnes()[size_t(AColonne)];
    // The Id is kept rather than the index, because the columns can change while the panel is
    // open. The other join methods look the index up again and give up if the column has gone.
    FIdColonneJointure = colonne.Id;
    FBoutonJoindre->setText(Format(FicheBaseXiOverview_RS_JoindreADroite_S(), {colonne.Titre}));
    {
        const QSignalBlocker blocage(FTablesJointure);
        FTablesJointure->clear();
        for (TXiClientServeur_* t : tables)
            FTablesJointure->addItem(t->ClassName());
        // One possible table is chosen at once. With several, the choice is emptied, so that
        // picking even the first one counts as a change and fills the fields through the signal.
        // The signals are blocked in this block, hence the direct call to RemplirChampsJointure
        // below for the single table.
        FTablesJointure->setCurrentIndex(tables.size() == 1 ? 0 : -1);
    }
    // Only a field that leads to several tables leaves the choice to the developer.
    FTablesJointure->setEnabled(tables.size() > 1);
    if (tables.size() > 1) {
        FChampsJointure->clear();
        FLibelleJointure->setText(FicheBaseXiOverview_RS_LiaisonMultiple());
        FLibelleJointure->setStyleSheet(QStringLiteral("color: red"));
    } else
        RemplirChampsJointure();
    FPanneauJointure->show();
    AgencerPage();
}

// Lists the fields of the chosen table, with those already joined to this column checked. Signals
// are held because each check state set here would look like a user's change to
// ChampJointureChange. With no column or no table, the list stays empty and the label keeps its
// text.
void TFicheBaseXiOverview::RemplirChampsJointure()
{
    const QSignalBlocker blocage(FChampsJointure);
    FChampsJointure->clear();
    const int32_t colonne = FApercu.IndexColonneParId(FIdColonneJointure);
    TXiClientServeur_* table = FApercu.TableParNom(FTablesJointure->currentText());
    if (colonne < 0 || !table)
        return;
    const QStringList joints = FApercu.ChampsJoints(colonne, table);
    for (const QString& nom : FApercu.ChampsTable(table)) {
        // The type shown is the name from the field's type description, failing that the name of
        // its kind, and the unknown kind when the field has no information at all.
        const TInfoChamp* champ = TInfosChamps::GetInfoChamp(table->GetInfosChamps(), nom);
        const QString type = champ && champ->FTypeInfo ? champ->FTypeInfo->Nom
                                                       : NomTypeKind(champ ? champ->FTypeKind : TTypeKind::tkUnknown);
        auto* item = new QTreeWidgetItem(FChampsJointure, {nom, type});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, joints.contains(nom) ? Qt::Checked : Qt::Unchecked);
    }
    FLibelleJointure->setText(FicheBaseXiOverview_RS_ChoisirChamps());
    FLibelleJointure->setStyleSheet(QStringLiteral("color: green"));
}

// Reacts to one case, a field already joined that is unchecked, which removes its column after
// confirmation. Checking a field has no effect until Joindre reads the boxes, and unchecking one
// that was not joined yet has nothing to undo.
void TFicheBaseXiOverview::ChampJointureChange(QTreeWidgetItem* AItem)
{
    if (!AItem || AItem->checkState(0) != Qt::Unchecked)
        return;
    const int32_t reference = FApercu.IndexColonneParId(FIdColonneJointure);
    TXiClientServeur_* table = FApercu.TableParNom(FTablesJointure->currentText());
    if (reference < 0 || !table || !FApercu.ChampsJoints(reference, table).contains(AItem->text(0)))
        return;
    if (!Confirmer(FicheBaseXiOverview_RS_RetirerColonne(), QStringLiteral("Suppression"))) {
        // The box is checked again with signals held, so that putting it back is not handled as a
        // new change.
        const QSignalBlocker blocage(FChampsJointure);
        AItem->setCheckState(0, Qt::Checked);
        return;
    }
    // A joined column is found by its title and its parent's Id. This text must match, letter for
    // letter, the title the viewer gives to joined columns, or the loop finds nothing to remove.
    // The parent's Id tells apart the same field joined from two reference columns.
    const QString titre =
        QStringLiteral("%1 %2 [%3]").arg(ApercuBaseXi_RS_Jointure(), AItem->text(0), table->ClassName());
    for (size_t c = 0; c < FApercu.Colonnes().size(); ++c)
        if (FApercu.Colonnes()[c].IdParent == FIdColonneJointure && FApercu.Colonnes()[c].Titre == titre) {
            FApercu.RetirerColonne(int32_t(c));
            // The search must stop here, as removing a column shifts the ones after it.
            break;
        }
    Actualiser();
}

// Adds the checked fields that are not joined yet: with "Nom" and "Code" checked and "Nom" already
// joined, "Code" alone is added. When nothing is new, the panel just closes.
void TFicheBaseXiOverview::Joindre()
{
    const int32_t colonne = FApercu.IndexColonneParId(FIdColonneJointure);
    TXiClientServeur_* table = FApercu.TableParNom(FTablesJointure->currentText());
    QStringList nouveaux;
    if (colonne >= 0 && table) {
        const QStringList joints = FApercu.ChampsJoints(colonne, table);
        for (int i = 0; i < FChampsJointure->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = FChampsJointure->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked && !joints.contains(item->text(0)))
                nouveaux << item->text(0);
        }
    }
    if (!nouveaux.isEmpty()) {
        // Shown before the join because it holds this thread, and cleared as soon as it ends.
        MontrerStatut(FicheBaseXiOverview_RS_JointureEnCours());
        FApercu.Joindre(colonne, table, nouveaux);
        MontrerStatut(QString());
    }
    FPanneauJointure->hide();
    AgencerPage();
    Actualiser();
}

// ---- widths --------------------------------------------------------------------------------

void TFicheBaseXiOverview::CalculerLargeurs(bool AOptimales)
{
    // Sets each shown column to its widest displayed text, and to its title as well when
    // AOptimales is true. Rows hidden by a filter do not count, and hidden columns keep the width
    // they had. The results go into FLargeurs, so they last like widths set by hand until the
    // table changes.
    const QFontMetrics cellules = FGrille->fontMetrics();
    QFont police = FGrille->horizontalHeader()->font();
    police.setBold(true);
    const QFontMetrics titres(police);
    // The cells' own margins come on top of the 4 pixels, or the widest text would be cut.
    const int marge = 4 + 2 * (FGrille->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FGrille) + 1);
    // Today's date and time, in the three patterns, serve as the least width of a date column, so
    // that one holding zeros or short numbers still has room for a real date.
    const QString maintenant[] = {FormatDateTime(QStringLiteral("ddddd"), Now()),
                                  FormatDateTime(QStringLiteral("tt"), Now()),
                                  FormatDateTime(QStringLiteral("ddddd tt"), Now())};
    for (size_t c = 0; c < FApercu.Colonnes().size(); ++c) {
        const TColonneInfo& colonne = FApercu.Colonnes()[c];
        if (!colonne.Cochee)
            continue;
        int largeur = 0;
        for (int32_t p = 0; p < FApercu.NombreAffichees(); ++p)
            largeur = std::max(largeur, cellules.horizontalAdvance(FModele->TexteAffiche(p, int32_t(c))));
        if (AOptimales)
            largeur = std::max(largeur, titres.horizontalAdvance(colonne.Titre));
        // The cap comes before the additions below. A text of 620 pixels is cut to 400; in a
        // colour column the 12-pixel square and 4 pixels of space make it 416, before the margins.
        largeur = std::min(largeur, LargeurMaxApercu);
        switch (DessinColonne(colonne)) {
        case TypeDessinColonne::dcDate: largeur = std::max(largeur, cellules.horizontalAdvance(maintenant[0])); break;
        case TypeDessinColonne::dcHeure: largeur = std::max(largeur, cellules.horizontalAdvance(maintenant[1])); break;
        case TypeDessinColonne::dcDateHeure:
            largeur = std::max(largeur, cellules.horizontalAdvance(maintenant[2]));
            break;
        case TypeDessinColonne::dcCouleur: largeur += FGrille->iconSize().width() + 4; break;
        default: break;
        }
        FLargeurs.insert(colonne.Id, largeur + marge);
    }
    AppliquerLargeurs();
}

void TFicheBaseXiOverview::ForcerLargeurs()
{
    // Replaces the default width and forgets the individual ones, so the shown columns all take
    // the new value. The default stays with the header, and tables loaded later use it too.
    // Something other than a whole number of 0 or more is refused with a message.
    const std::optional<QString> reponse = FDialogues.DemanderTexte(
        FicheBaseXiOverview_RS_NouvelleLargeur(), QStringLiteral("Largeur"), QString::number(LargeurParDefaut()));
    if (!reponse)
        return;
    bool ok = false;
    const int largeur = reponse->trimmed().toInt(&ok);
    if (!ok || largeur < 0) {
        Afficher(FicheBaseXiOverview_RS_ValeurEntiere());
        return;
    }
    FGrille->horizontalHeader()->setDefaultSectionSize(largeur);
    FLargeurs.clear();
    AppliquerLargeurs();
}

// ---- the grid's note -----------------------------------------------------------------------

bool TFicheBaseXiOverview::BulleActive() const
{
    return FHint->isChecked();
}

// Shows the note for the title or cell under APosition, which is in ASource's coordinates. A cell
// shows its GetStrChamp text, so the note can differ from the text drawn in the grid. An empty
// text, or a place with no cell, takes down the note already there.
void TFicheBaseXiOverview::MontrerBulle(QWidget* ASource, const QPoint& APosition)
{
    if (!FHint->isChecked() || !ASource)
        return;
    QString texte;
    QHeaderView* titres = FGrille->horizontalHeader();
    if (ASource == titres || ASource == titres->viewport()) {
        const int colonne = titres->logicalIndexAt(APosition);
        if (colonne >= 0 && colonne < int(FApercu.Colonnes().size()))
            texte = FApercu.Colonnes()[size_t(colonne)].Titre;
    } else if (ASource == FGrille->viewport()) {
        const QModelIndex index = FGrille->indexAt(APosition);
        if (index.isValid())
            texte = FApercu.LigneAffichee(index.row()).GetStrChamp(index.column());
    }
    if (texte.isEmpty()) {
        MasquerBulle();
        return;
    }
    // A cell's text is the base's data, never markup.
    FTexteBulle->setTextFormat(Qt::PlainText);
    FTexteBulle->setText(texte);
    const int cadre = 2 * FBulle->frameWidth();
    const int barre = FBulle->verticalScrollBar()->sizeHint().width();
    // Room is kept for the scroll bar: the note never gets wider than the grid.
    const int largeurMax = std::max(60, FGrille->width() - cadre - barre);
    // The text's width, the label's two margins and 8 pixels of ease, up to the cap. A text of 100
    // pixels gives 100 + 6 + 8 = 114. Beyond the cap, the label wraps and the height grows.
    const int largeur =
        std::min(FTexteBulle->fontMetrics().horizontalAdvance(texte) + 2 * FTexteBulle->margin() + 8, largeurMax);
    int hauteur = FTexteBulle->heightForWidth(largeur) + cadre;
    // If the label gives no usable height for this width, its natural height is used instead.
    if (hauteur <= cadre)
        hauteur = FTexteBulle->sizeHint().height() + cadre;
    const bool defilement = hauteur > FGrille->height();
    if (defilement)
        hauteur = std::max(40, FGrille->height());
    FBulle->setVerticalScrollBarPolicy(defilement ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FBulle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int largeurTotale = largeur + cadre + (defilement ? barre : 0);
    // The shift keeps the note from opening under the pointer. It is then pushed back inside the
    // window: in a window 800 wide, a note 300 wide that would start at 700 starts at 500. If it
    // is larger than the window, 0 wins and its top left corner stays visible.
    QPoint coin = ASource->mapTo(this, APosition) + QPoint(12, 12);
    coin.setX(std::max(0, std::min(coin.x(), width() - largeurTotale)));
    coin.setY(std::max(0, std::min(coin.y(), height() - hauteur)));
    FBulle->setGeometry(QRect(coin, QSize(largeurTotale, hauteur)));
    FBulle->raise();
    FBulle->show();
    // A note that must be scrolled stays ten seconds, the others five.
    FFinBulle->start(defilement ? 10000 : 5000);
}

void TFicheBaseXiOverview::MasquerBulle()
{
    // Stopping the wait matters as much as hiding: a pending note would otherwise appear over a
    // table just loaded.
    FAttenteBulle->stop();
    FFinBulle->stop();
    FBulle->hide();
}

// Called before a change of table and on Escape. The panels left open would act on a column that
// may no longer exist. The last call also lays the page out again, so hiding the other two needs
// no pass of its own.
void TFicheBaseXiOverview::MasquerPanneaux()
{
    MasquerBulle();
    FPanneauJointure->hide();
    FPanneauRecherche->hide();
    AfficherChoixColonnes(false);
}

void TFicheBaseXiOverview::SetPremierPlan(bool APremierPlan)
{
    QWidget* fenetre = window();
    // Read before the flag changes, since afterwards the window would be seen as hidden whatever
    // it was.
    const bool visible = fenetre->isVisible();
    fenetre->setWindowFlag(Qt::WindowStaysOnTopHint, APremierPlan);
    // Changing a window's flags hides it.
    if (visible)
        fenetre->show();
}

// ---- keys ----------------------------------------------------------------------------------

void TFicheBaseXiOverview::ChargerTableChoisie()
{
    // With no current item, as after typing in the search field, nothing is loaded.
    if (QTreeWidgetItem* item = FListeTables->currentItem())
        ChargerTable(FApercu.TableParNom(item->text(0)));
}

void TFicheBaseXiOverview::ChercherTableSuivante()
{
    // The search is given the place to resume from, which typing sets back to 0, and the list's
    // sort order, so that the matches come in the order seen on screen. When nothing is found, the
    // list is left with no current item.
    TXiClientServeur_* t = FApercu.ChercherTable(FRechercheTable->text(), FPositionRecherche, FParNombre->isChecked());
    FListeTables->setCurrentItem(nullptr);
    for (int i = 0; t && i < FListeTables->topLevelItemCount(); ++i)
        if (FListeTables->topLevelItem(i)->text(0) == t->ClassName())
            FListeTables->setCurrentItem(FListeTables->topLevelItem(i));
}

// Sees the events of the window's widgets before they do. Keys go to TraiterTouche, and a true
// answer from it keeps the key from the widget. Mouse events are just observed and go on their
// way.
bool TFicheBaseXiOverview::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    auto* widget = qobject_cast<QWidget*>(AObjet);
    // A dialog or popup opened over the window keeps its own keys.
    if (!widget || widget->window() != window())
        return QWidget::eventFilter(AObjet, AEvenement);
    switch (AEvenement->type()) {
    case QEvent::KeyPress: {
        const auto* touche = static_cast<QKeyEvent*>(AEvenement);
        return TraiterTouche(AObjet, touche->key(), touche->modifiers());
    }
    case QEvent::MouseMove:
        if (FHint->isChecked() &&
            (AObjet == FGrille->viewport() || AObjet == FGrille->horizontalHeader()->viewport())) {
            const QPoint position = static_cast<QMouseEvent*>(AEvenement)->position().toPoint();
            // Small trembles of the mouse do not count. With a distance of 5, going from (100, 50)
            // to (103, 51) adds up to 4 and leaves the note alone, while going to (104, 52) adds
            // up to 6, hides it and starts the wait again from the new place.
            const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
            if (FSourceBulle != widget || (position - FPositionBulle).manhattanLength() > distance) {
                FBulle->hide();
                FSourceBulle = widget;
                FPositionBulle = position;
                FAttenteBulle->start();
            }
        }
        break;
    case QEvent::MouseButtonPress:
        // The click's own keys, not the keyboard's state when the signal comes.
        if (AObjet == FGrille->viewport())
            FModificateursClic = static_cast<QMouseEvent*>(AEvenement)->modifiers();
        break;
    case QEvent::Leave:
        // Leaving cancels a note still waiting. One already shown is left to its own timer, so the
        // pointer can move onto it to scroll.
        if (AObjet == FGrille->viewport() || AObjet == FGrille->horizontalHeader()->viewport())
            FAttenteBulle->stop();
        break;
    default: break;
    }
    return QWidget::eventFilter(AObjet, AEvenement);
}

// Handles a key pressed in AObjet and returns true when it has been used up. False lets the widget
// treat it as usual, which is what keeps typing, copying and undoing alive in the text fields.
bool TFicheBaseXiOverview::TraiterTouche(QObject* AObjet, int ATouche, Qt::KeyboardModifiers AModificateurs)
{
    const bool ctrl = AModificateurs.testFlag(Qt::ControlModifier);
    // A text field keeps the keys that edit it.
    const bool saisie = EstChampSaisieApercu(AObjet);
    const bool dansListeTables = AObjet == FListeTables || AObjet == FListeTables->viewport();
    // The combo box and its inner line edit both count, as either can be the object that receives
    // the key.
    const bool dansRecherche = AObjet == FValeursRecherche || AObjet == FValeursRecherche->lineEdit();
    switch (ATouche) {
    case Qt::Key_Backspace:
        if (saisie || !FRetour->isEnabled())
            return false;
        RetourArriere();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter depends on where it is pressed: it loads from the table list or its search field,
        // searches from the value field, and elsewhere makes the join if that panel is open. The
        // join's own table list is left out, so Enter there still makes a choice in it.
        if (AObjet == FRechercheTable || dansListeTables) {
            ChargerTableChoisie();
            return true;
        }
        if (dansRecherche) {
            Chercher();
            return true;
        }
        if (FPanneauJointure->isVisible() && AObjet != FTablesJointure) {
            Joindre();
            return true;
        }
        return false;
    case Qt::Key_Escape: MasquerPanneaux(); return true;
    case Qt::Key_F3:
        // F3 works from the table list too, and moves the focus to the search field so that the
        // text can be corrected at once.
        if (AObjet != FRechercheTable && !dansListeTables)
            return false;
        FRechercheTable->setFocus();
        ChercherTableSuivante();
        return true;
    case Qt::Key_F5:
        if (!ctrl)
            return false;
        Reinitialiser();
        return true;
    case Qt::Key_F6: CalculerLargeurs(false); return true;
    case Qt::Key_F7: CalculerLargeurs(true); return true;
    case Qt::Key_F8: FHint->toggle(); return true;
    case Qt::Key_F12: FPremierPlan->toggle(); return true;
    case Qt::Key_C:
        // In a text field, Ctrl+C must copy the field's selected text and not the grid's rows. The
        // same test protects Ctrl+Z and Ctrl+A below.
        if (!ctrl || saisie)
            return false;
        QGuiApplication::clipboard()->setText(FApercu.TexteCopie(
            FLignesEntieres->isChecked(), FGrille->currentIndex().isValid() ? FGrille->currentIndex().column() : 0));
        return true;
    case Qt::Key_Z:
        if (!ctrl || saisie)
            return false;
        FApercu.AnnulerFiltres();
        Actualiser();
        return true;
    case Qt::Key_A:
        if (!ctrl || saisie)
            return false;
        FApercu.ToutSelectionner();
        FModele->Actualiser();
        AppliquerLargeurs();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!ctrl)
            return false;
        // Ctrl with plus keeps the selected rows and with minus removes them. There is no test for
        // a text field here, so these work while one has the focus.
        FApercu.FiltrerSelection(ATouche == Qt::Key_Plus);
        Actualiser();
        return true;
    default: return false;
    }
}

// ---- export --------------------------------------------------------------------------------

bool TFicheBaseXiOverview::ExporterCSV(const QString& AFichier, const TypeOptionsExportCSV& AOptions)
{
    // Without a file name or a table, nothing is created and the answer is false.
    if (AFichier.isEmpty() || !FApercu.Table())
        return false;
    // The text goes to a temporary file that commit puts in place of the target. A write that
    // fails halfway leaves an existing file as it was; the failure is remembered and makes commit
    // return false, which is why the result of write is not tested.
    QSaveFile fichier(AFichier);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.write(FApercu.ExporterCSV(AOptions));
    return fichier.commit();
}

void TFicheBaseXiOverview::ExporterCSVAvecDialogue()
{
    // With no row shown, nothing is exported, even when the option to include the filtered rows is
    // on.
    if (!FApercu.Table() || FApercu.NombreAffichees() == 0)
        return;
    const QString fichier = FDialogues.ChoisirFichierCSV(FApercu.NomTable() + QStringLiteral(".csv"));
    if (fichier.isEmpty())
        return;
    TypeOptionsExportCSV options;
    options.ColonnesMasquees = FColonnesMasquees->isChecked();
    options.LignesFiltrees = FLignesFiltrees->isChecked();
    if (!ExporterCSV(fichier, options)) {
        Afficher(Format(FicheBaseXiOverview_RS_EcritureImpossible_S(), {fichier}));
        return;
    }
    if (FOuvrirApresExport->isChecked())
        FDialogues.OuvrirFichier(fichier);
}

// Opens the viewer on a user base, in a window of its own even when a parent is given. The
// deletion rules are set before it is shown, so they are in place for the first menu. Returns null
// without a base. The window deletes itself when closed, so the returned pointer must not be kept
// beyond that.
TFicheBaseXiOverview* OuvrirApercuBaseUtilisateurs(TBaseXiUTI* ABase, QWidget* AParent)
{
    if (!ABase)
        return nullptr;
    auto* fiche = new TFicheBaseXiOverview(ABase, AParent);
    fiche->setWindowFlag(Qt::Window);
    fiche->Apercu().SetSuppression(SuppressionParServicesUTI(ABase));
    fiche->show();
    return fiche;
}

} // namespace orv
