#pragma once
// The developer's window over the tables of an in-memory base ("Xi Overview"): the table list,
// the grid of the chosen table's articles with its column and row menus, the table's
// information page and a status bar, over the viewer's rules (admin/model/ApercuBaseXi.h).
// Read-only unless given a deleter (SuppressionParServicesUTI, for the supervisor only).

#include "admin/model/ApercuBaseXi.h"

#include <QAbstractTableModel>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace orv {

ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Titre, u"Xi Overview")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Confirmation, u"Faire un saut vers %s ? Les jointures seront perdues.")
ORV_RESOURCESTRING(FicheBaseXiOverview_RS_Detruire_D, u"Souhaitez-vous supprimer l'article %d ?")

// The displayed rows of the viewer as a grid: shown texts, the colours of reference, joined,
// invalid, selected and found cells, the column titles (reference columns in red).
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

private:
    TApercuBaseXi* FApercu;
};

class TFicheBaseXiOverview : public QWidget
{
public:
    // The base is not owned and must outlive the window.
    explicit TFicheBaseXiOverview(TBaseXi* ABase, QWidget* AParent = nullptr);
    ~TFicheBaseXiOverview() override;

    TApercuBaseXi& Apercu() { return FApercu; }
    TModeleGrilleBaseXi& Modele() { return *FModele; }

    // The table list again, the shown table kept when it is still there.
    void Reinitialiser();
    void ChargerTable(TXiClientServeur_* ATable);
    void RetourArriere();
    // Writes the export whole, or leaves the file as it was.
    bool ExporterCSV(const QString& AFichier, const TypeOptionsExportCSV& AOptions);
    // The column menu of a title, as a click on it opens it.
    QMenu* MenuColonne(int AColonne);
    // The row menu of a displayed row, as a right click on its number cell opens it.
    QMenu* MenuLigne(int APosition);
    // Asks, then deletes through the viewer's deleter; the failure's message is shown.
    void DetruireArticle(int32_t ALigne);
    // After the viewer's rules changed what is shown.
    void Actualiser();

private:
    void RemplirListeTables();
    void RemplirInformations();
    void DoubleClicCellule(const QModelIndex& AIndex);
    void Afficher(const QString& AMessage);

    TApercuBaseXi FApercu;
    TModeleGrilleBaseXi* FModele = nullptr;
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
    QAction* FRetour = nullptr;
    QAction* FParNombre = nullptr;
    QMenu* FMenuColonne = nullptr;
    QMenu* FMenuLigne = nullptr;
    int32_t FPositionRecherche = 0;
};

// Opens the viewer over the user base, non-modal; it deletes articles only through the services
// and only while the supervisor is connected.
TFicheBaseXiOverview* OuvrirApercuBaseUtilisateurs(TBaseXiUTI* ABase, QWidget* AParent);

} // namespace orv
