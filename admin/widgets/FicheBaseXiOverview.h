#pragma once
// The developer's window over the tables of an in-memory base ("Xi Overview"): the table list,
// the grid of the chosen table's articles with its column and row menus, the search, join and
// column panels, the table's information page and a status bar, over the viewer's rules
// (admin/model/ApercuBaseXi.h). Read-only unless given a deleter (SuppressionParServicesUTI, for
// the supervisor only).

#include "admin/model/ApercuBaseXi.h"
#include "foundation/I_GestionMessageSimple.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Titre, u"Xi Overview")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Confirmation, u"Faire un saut vers %s ? Les jointures seront perdues.")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Detruire_D, u"Souhaitez-vous supprimer l'article %d ?")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_ChercherDans_S, u"Chercher dans %s")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_JoindreADroite_S, u"Joindre les champs à droite de %s")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_LiaisonMultiple,
                   u"La liaison ne peut pas être déduite (multi-référencement). La jointure ne fonctionnera que sur "
                   u"les champs en correspondance avec le genre du numéro.")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_ChoisirChamps, u"Sélectionner les champs à afficher    >>")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_RetirerColonne, u"Retirer la colonne de la visualisation ?")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_NouvelleLargeur, u"Nouvelle largeur colonnes")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_ValeurEntiere, u"Une valeur entière est attendue")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_JointureEnCours, u"Jointure en cours")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_EcritureImpossible_S, u"Impossible d'écrire le fichier %s")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_FiltreCSV, u"CSV Files (*.csv)")

// How a column's cells are drawn besides their text, from its field's type.
enum class TypeDessinColonne : uint8_t { dcTexte, dcCouleur, dcDate, dcHeure, dcDateHeure };
TypeDessinColonne DessinColonne(const TColonneInfo& AColonne);
// A TColor value (0x00BBGGRR) as a colour; nothing for a system colour (negative) or a text that
// is not an integer.
std::optional<QColor> CouleurDepuisTexte(const QString& ATexte);
// A date/time cell's text in days since 30 December 1899: the text of the day count, or the
// regional date and/or time the debug texts give; nothing when it reads as neither.
std::optional<double> JoursDepuisTexte(const QString& ATexte);

// The displayed rows of the viewer as a grid: shown texts, the colours of reference, joined,
// invalid, selected and found cells, the column titles (reference columns in red), colour
// swatches and dates in the regional format while their detection is on.
class TModeleGrilleBaseXi : public QAbstractTableModel
{
public:
    explicit TModeleGrilleBaseXi(TApercuBaseXi* AApercu, QObject* AParent = nullptr);

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    // After any change of the viewer's rows or columns.
    void Actualiser();
    void SetDetecterCouleurs(bool ADetecter);
    void SetDetecterDates(bool ADetecter);
    // The text a cell shows, as drawn.
    QString TexteAffiche(int32_t APosition, int32_t AColonne) const;

private:
    TApercuBaseXi* FApercu;
    bool FDetecterCouleurs = true;
    bool FDetecterDates = true;
};

// The window's questions, replaceable so that a test answers them: a text asked in a box
// (nothing when cancelled), the CSV file to write (empty when cancelled), and the opening of the
// written file.
struct TDialoguesApercuBaseXi
{
    std::function<std::optional<QString>(const QString& ATitre, const QString& AInvite, const QString& ADefaut)>
        DemanderTexte;
    std::function<QString(const QString& ANomPropose)> ChoisirFichierCSV;
    std::function<void(const QString& AFichier)> OuvrirFichier;
};

class TFicheBaseXiOverview : public QWidget
{
public:
    // The base is not owned and must outlive the window.
    explicit TFicheBaseXiOverview(TBaseXi* ABase, QWidget* AParent = nullptr);
    ~TFicheBaseXiOverview() override;

    TApercuBaseXi& Apercu() { return FApercu; }
    TModeleGrilleBaseXi& Modele() { return *FModele; }
    QMenuBar* BarreMenus() const { return FMenus; }
    void SetDialogues(TDialoguesApercuBaseXi ADialogues);

    // The table list again, the shown table kept when it is still there.
    void Reinitialiser();
    void ChargerTable(TXiClientServeur_* ATable);
    void RetourArriere();
    // Writes the export whole, or leaves the file as it was.
    bool ExporterCSV(const QString& AFichier, const TypeOptionsExportCSV& AOptions);
    // "Exporter CSV": asks for the file, writes it with the menu's options, opens it when asked.
    void ExporterCSVAvecDialogue();
    // The column menu of a title, as a click on it opens it.
    QMenu* MenuColonne(int AColonne);
    // The row menu of a displayed row, as a right click on its number cell opens it.
    QMenu* MenuLigne(int APosition);
    // Asks, then deletes through the viewer's deleter; the failure's message is shown.
    void DetruireArticle(int32_t ALigne);
    // After the viewer's rules changed what is shown.
    void Actualiser();

    // The search panel over a column ("Rechercher"); stays hidden when the column has no value.
    void OuvrirRecherche(int AColonne);
    // The join panel of a reference column ("Faire une jointure").
    void OuvrirJointure(int AColonne);
    void AfficherChoixColonnes(bool AAfficher);
    // Widths from the displayed texts, with the titles too for the optimal ones.
    void CalculerLargeurs(bool AOptimales);
    void ForcerLargeurs();
    // The grid's note over the cell or title under the point of ASource (the grid's viewport or
    // its title bar), as resting the mouse there shows it.
    void MontrerBulle(QWidget* ASource, const QPoint& APosition);
    bool BulleActive() const;

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    void RemplirListeTables();
    void RemplirInformations();
    void RemplirChoixColonnes();
    void AgencerPage();
    void RemplirChampsJointure();
    void ChampJointureChange(QTreeWidgetItem* AItem);
    void Joindre();
    void Chercher();
    void FiltrerRecherche(bool AIsoler);
    void ActualiserBoutonsRecherche();
    void DoubleClicCellule(const QModelIndex& AIndex);
    void ClicCellule(const QModelIndex& AIndex);
    void Afficher(const QString& AMessage);
    void MontrerStatut(const QString& AStatut);
    // AGenre GMS_QuestionPerte where OK loses data.
    bool Confirmer(const QString& AMessage, const QString& ATitre, uint8_t AGenre = GMS_Question);
    bool TraiterTouche(QObject* AObjet, int ATouche, Qt::KeyboardModifiers AModificateurs);
    void ChargerTableChoisie();
    void ChercherTableSuivante();
    void MasquerPanneaux();
    void MasquerBulle();
    void SetPremierPlan(bool APremierPlan);
    int LargeurParDefaut() const;
    void AppliquerLargeurs();
    QAction* OptionCochee(QMenu* AMenu, const QString& ATexte, bool ACochee);

    TApercuBaseXi FApercu;
    TDialoguesApercuBaseXi FDialogues;
    TModeleGrilleBaseXi* FModele = nullptr;
    QMenuBar* FMenus = nullptr;
    QTreeWidget* FListeTables = nullptr;
    QLineEdit* FRechercheTable = nullptr;
    QTabWidget* FPages = nullptr;
    QTableView* FGrille = nullptr;
    QTreeWidget* FReferences = nullptr;
    QTreeWidget* FIndexes = nullptr;
    QTreeWidget* FReferencants = nullptr;
    QLabel* FNombreTables = nullptr;
    QLabel* FNombreColonnes = nullptr;
    QLabel* FTitre = nullptr;
    QLabel* FStatut = nullptr;
    QProgressBar* FProgression = nullptr;
    QAction* FRetour = nullptr;
    QAction* FParNombre = nullptr;
    QAction* FColonnesMasquees = nullptr;
    QAction* FLignesFiltrees = nullptr;
    QAction* FOuvrirApresExport = nullptr;
    QAction* FLignesEntieres = nullptr;
    QAction* FHint = nullptr;
    QAction* FPremierPlan = nullptr;
    QMenu* FMenuColonne = nullptr;
    QMenu* FMenuLigne = nullptr;
    int32_t FPositionRecherche = 0;

    QWidget* FPanneauRecherche = nullptr;
    QLabel* FLibelleRecherche = nullptr;
    QComboBox* FValeursRecherche = nullptr;
    QPushButton* FChercher = nullptr;
    QPushButton* FRetirer = nullptr;
    QPushButton* FIsoler = nullptr;

    QWidget* FPanneauJointure = nullptr;
    QComboBox* FTablesJointure = nullptr;
    QTreeWidget* FChampsJointure = nullptr;
    QLabel* FLibelleJointure = nullptr;
    QPushButton* FBoutonJoindre = nullptr;
    // The reference column the panel joins to, by its identifier: columns move as others come.
    int32_t FIdColonneJointure = -1;

    QWidget* FPanneauColonnes = nullptr;
    QListWidget* FChoixColonnes = nullptr;
    QPushButton* FBoutonColonnes = nullptr;

    // Widths by column identifier: the grid forgets them each time its model is reset.
    QHash<int32_t, int> FLargeurs;
    bool FAppliqueLargeurs = false;

    QScrollArea* FBulle = nullptr;
    QLabel* FTexteBulle = nullptr;
    QTimer* FAttenteBulle = nullptr;
    QTimer* FFinBulle = nullptr;
    QWidget* FSourceBulle = nullptr;
    Qt::KeyboardModifiers FModificateursClic;
    QPoint FPositionBulle;
};

// Opens the viewer over the user base, non-modal; it deletes articles only through the services
// and only while the supervisor is connected.
TFicheBaseXiOverview* OuvrirApercuBaseUtilisateurs(TBaseXiUTI* ABase, QWidget* AParent);

} // namespace orv
