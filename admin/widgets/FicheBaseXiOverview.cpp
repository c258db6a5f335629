#include "admin/widgets/FicheBaseXiOverview.h"

#include "foundation/GestionMessageSimple.h"
#include "platform/text/Format.h"
#include "platform/vcl/BoiteMessage.h"
#include "tables/memory/XiCS.h"
#include "userbase/BaseXiUTI.h"

#include <QAction>
#include <QActionGroup>
#include <QBrush>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

const QColor CouleurJointeApercu(221, 221, 221);
const QColor CouleurReferenceApercu(255, 204, 204);

QTreeWidget* ListeApercu(const QString& ANom, const QStringList& ATitres, QWidget* AParent)
{
    auto* liste = new QTreeWidget(AParent);
    liste->setObjectName(ANom);
    liste->setHeaderLabels(ATitres);
    liste->setRootIsDecorated(false);
    return liste;
}

} // namespace

// ---- the grid's model ----------------------------------------------------------------------

TModeleGrilleBaseXi::TModeleGrilleBaseXi(TApercuBaseXi* AApercu, QObject* AParent)
    : QAbstractTableModel(AParent), FApercu(AApercu)
{}

int TModeleGrilleBaseXi::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FApercu->NombreAffichees();
}

int TModeleGrilleBaseXi::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FApercu->Colonnes().size());
}

QVariant TModeleGrilleBaseXi::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FApercu->NombreAffichees())
        return {};
    const int32_t ligne = FApercu->Affichees()[size_t(AIndex.row())];
    const TypeLigneTable& l = FApercu->Lignes()[size_t(ligne)];
    const TColonneInfo& c = FApercu->Colonnes()[size_t(AIndex.column())];
    switch (ARole) {
    case Qt::DisplayRole: return l.GetStrVue(AIndex.column());
    case Qt::ToolTipRole: return l.GetStrChamp(AIndex.column());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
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
        if (ligne != FApercu->LigneTrouvee() && (l.GetRefInvalide(AIndex.column()) || l.Selectionnee))
            return QBrush(QColor(Qt::white));
        return QBrush(QColor(Qt::black));
    default: return {};
    }
}

QVariant TModeleGrilleBaseXi::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= int(FApercu->Colonnes().size()))
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    const TColonneInfo& c = FApercu->Colonnes()[size_t(ASection)];
    switch (ARole) {
    case Qt::DisplayRole: return c.Titre;
    case Qt::ForegroundRole: return c.EstReference() ? QBrush(QColor(Qt::red)) : QVariant();
    case Qt::FontRole:
        if (ASection == FApercu->ColonneTri()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

void TModeleGrilleBaseXi::Actualiser()
{
    beginResetModel();
    endResetModel();
}

// ---- the window ----------------------------------------------------------------------------

TFicheBaseXiOverview::TFicheBaseXiOverview(TBaseXi* ABase, QWidget* AParent) : QWidget(AParent), FApercu(ABase)
{
    setObjectName(QStringLiteral("FicheBaseXiOverview"));
    setWindowTitle(FicheBaseXiOverview_RS_Titre());
    setAttribute(Qt::WA_DeleteOnClose);
    FModele = new TModeleGrilleBaseXi(&FApercu, this);

    auto* menus = new QMenuBar(this);
    QMenu* fichier = menus->addMenu(QStringLiteral("Fichier"));
    QAction* reinit = fichier->addAction(QStringLiteral("Réinitialiser"), this, [this] { Reinitialiser(); });
    reinit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    FRetour = fichier->addAction(QStringLiteral("Retour arrière"), this, [this] { RetourArriere(); });
    FRetour->setShortcut(QKeySequence(Qt::Key_Backspace));
    FRetour->setEnabled(false);
    QMenu* options = menus->addMenu(QStringLiteral("Options"));
    QAction* parNom = options->addAction(QStringLiteral("Trier les tables par nom"));
    FParNombre = options->addAction(QStringLiteral("Trier les tables par nombre d'articles"));
    auto* groupe = new QActionGroup(this);
    for (QAction* a : {parNom, FParNombre}) {
        a->setCheckable(true);
        groupe->addAction(a);
        connect(a, &QAction::triggered, this, [this] { RemplirListeTables(); });
    }
    parNom->setChecked(true);
    QAction* inverse = options->addAction(QStringLiteral("Tri des colonnes inversé"));
    inverse->setCheckable(true);
    connect(inverse, &QAction::toggled, this, [this](bool AInverse) {
        FApercu.SetInverse(AInverse);
        Actualiser();
    });
    QMenu* filtres = menus->addMenu(QStringLiteral("Filtres"));
    QAction* annuler = filtres->addAction(QStringLiteral("Annuler tous les filtres"), this, [this] {
        FApercu.AnnulerFiltres();
        Actualiser();
    });
    annuler->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QMenu* lignes = menus->addMenu(QStringLiteral("Lignes"));
    QAction* tout = lignes->addAction(QStringLiteral("Tout sélectionner"), this, [this] {
        FApercu.ToutSelectionner();
        FModele->Actualiser();
    });
    tout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    auto* copier = new QAction(this);
    copier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copier, &QAction::triggered, this, [this] {
        const int colonne = FGrille->currentIndex().isValid() ? FGrille->currentIndex().column() : 0;
        QGuiApplication::clipboard()->setText(FApercu.TexteCopie(true, colonne));
    });
    addActions({reinit, FRetour, annuler, tout, copier});

    auto* gauche = new QWidget(this);
    auto* colonneGauche = new QVBoxLayout(gauche);
    colonneGauche->setContentsMargins(0, 0, 0, 0);
    FRechercheTable = new QLineEdit(gauche);
    FRechercheTable->setObjectName(QStringLiteral("EdSearchTable"));
    FRechercheTable->setToolTip(QStringLiteral("Taper une portion du nom, F3 pour suivant, ENTER pour charger"));
    connect(FRechercheTable, &QLineEdit::textChanged, this, [this] { FPositionRecherche = 0; });
    auto* suivante = new QAction(this);
    suivante->setShortcut(QKeySequence(Qt::Key_F3));
    connect(suivante, &QAction::triggered, this, [this] {
        TXiClientServeur_* t =
            FApercu.ChercherTable(FRechercheTable->text(), FPositionRecherche, FParNombre->isChecked());
        for (int i = 0; t && i < FListeTables->topLevelItemCount(); ++i)
            if (FListeTables->topLevelItem(i)->text(0) == t->ClassName())
                FListeTables->setCurrentItem(FListeTables->topLevelItem(i));
    });
    addAction(suivante);
    FListeTables = ListeApercu(QStringLiteral("LVTables"), {QStringLiteral("Tables"), QStringLiteral("Total")}, gauche);
    connect(FListeTables, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* AItem) { ChargerTable(FApercu.TableParNom(AItem->text(0))); });
    connect(FListeTables, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* AItem) { ChargerTable(FApercu.TableParNom(AItem->text(0))); });
    colonneGauche->addWidget(FRechercheTable);
    colonneGauche->addWidget(FListeTables);

    FPages = new QTabWidget(this);
    auto* pageContenu = new QWidget(FPages);
    auto* colonneContenu = new QVBoxLayout(pageContenu);
    colonneContenu->setContentsMargins(2, 2, 2, 2);
    FTitre = new QLabel(pageContenu);
    FGrille = new QTableView(pageContenu);
    FGrille->setObjectName(QStringLiteral("StringGridContenu"));
    FGrille->setModel(FModele);
    FGrille->verticalHeader()->hide();
    FGrille->verticalHeader()->setDefaultSectionSize(16);
    FGrille->horizontalHeader()->setDefaultSectionSize(100);
    FGrille->setSelectionMode(QAbstractItemView::NoSelection);
    FGrille->horizontalHeader()->setSectionsClickable(true);
    connect(FGrille->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int AColonne) {
        if (QMenu* menu = MenuColonne(AColonne))
            menu->popup(QCursor::pos());
    });
    connect(FGrille, &QTableView::doubleClicked, this,
            [this](const QModelIndex& AIndex) { DoubleClicCellule(AIndex); });
    connect(FGrille, &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        FApercu.SelectionnerSeule(AIndex.row());
        if (!FApercu.RetourPossible())
            FApercu.EffacerLigneTrouvee();
        FModele->Actualiser();
    });
    colonneContenu->addWidget(FTitre);
    colonneContenu->addWidget(FGrille);
    FPages->addTab(pageContenu, QStringLiteral("Visualizer table"));

    auto* pageInfos = new QWidget(FPages);
    auto* colonneInfos = new QVBoxLayout(pageInfos);
    FReferences = ListeApercu(
        QStringLiteral("LVReference"),
        {QStringLiteral("Tables référencées ->"), QStringLiteral("Champs"), QStringLiteral("Infos")}, pageInfos);
    FIndexes = ListeApercu(QStringLiteral("LVIndexes"),
                           {QStringLiteral("Indexes"), QStringLiteral("Type"), QStringLiteral("Total")}, pageInfos);
    FReferencants =
        ListeApercu(QStringLiteral("LVReferencedBy"), {QStringLiteral("Tables référençantes <-")}, pageInfos);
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
    FStatut = new QLabel(barre);
    FStatut->setObjectName(QStringLiteral("EdStatus"));
    ligneBarre->addWidget(FNombreTables);
    ligneBarre->addWidget(FNombreColonnes);
    ligneBarre->addWidget(FStatut, 1);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(2);
    disposition->setMenuBar(menus);
    disposition->addWidget(separation, 1);
    disposition->addWidget(barre);

    FMenuColonne = new QMenu(this);
    FMenuLigne = new QMenu(this);
    FGrille->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrille, &QWidget::customContextMenuRequested, this, [this](const QPoint& APoint) {
        const QModelIndex index = FGrille->indexAt(APoint);
        if (!index.isValid() || index.column() != 0)
            return;
        if (QMenu* menu = MenuLigne(index.row()))
            menu->popup(FGrille->viewport()->mapToGlobal(APoint));
    });
    RemplirListeTables();
    ChargerTable(nullptr);
}

TFicheBaseXiOverview::~TFicheBaseXiOverview() = default;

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
    const QString choisie = FApercu.NomTable();
    RemplirListeTables();
    ChargerTable(FApercu.TableParNom(choisie));
}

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

void TFicheBaseXiOverview::ChargerTable(TXiClientServeur_* ATable)
{
    FApercu.ChargerTable(ATable);
    RemplirInformations();
    Actualiser();
    for (int i = 0; ATable && i < FListeTables->topLevelItemCount(); ++i)
        if (FListeTables->topLevelItem(i)->text(0) == ATable->ClassName())
            FListeTables->setCurrentItem(FListeTables->topLevelItem(i));
    if (FApercu.NombreAffichees() > 0)
        FPages->setCurrentIndex(0);
}

void TFicheBaseXiOverview::Actualiser()
{
    FModele->Actualiser();
    const bool table = FApercu.Table() != nullptr;
    FTitre->setText(table ? FApercu.Titre() : QString());
    FNombreColonnes->setText(table ? FApercu.LibelleColonnes() : QString());
    FPages->setTabEnabled(0, FApercu.NombreAffichees() > 0);
    FPages->setTabEnabled(1, table);
    FGrille->setVisible(table);
    FRetour->setEnabled(FApercu.RetourPossible());
    for (int c = 0; c < int(FApercu.Colonnes().size()); ++c)
        FGrille->setColumnHidden(c, !FApercu.Colonnes()[size_t(c)].Cochee);
    // The status texts change length: the bar is laid out again now, not at the next pass.
    if (QLayout* barre = FNombreColonnes->parentWidget()->layout()) {
        barre->invalidate();
        barre->activate();
    }
}

void TFicheBaseXiOverview::Afficher(const QString& AMessage)
{
    if (AMessage.isEmpty())
        return;
    TypeBoutonsMessage boutons;
    boutons.Inclure(TypeBoutonMessage::BMS_OK);
    AfficherMessageSimple(true, AMessage, FicheBaseXiOverview_RS_Titre(), false, false, this, boutons, 0);
}

void TFicheBaseXiOverview::RetourArriere()
{
    if (!FApercu.RetourPossible())
        return;
    const QString message = FApercu.ChargerDepuisHistorique();
    RemplirInformations();
    Actualiser();
    FPages->setCurrentIndex(0);
    Afficher(message);
}

void TFicheBaseXiOverview::DoubleClicCellule(const QModelIndex& AIndex)
{
    if (!AIndex.isValid() || !FApercu.Colonnes()[size_t(AIndex.column())].EstReference())
        return;
    if (FApercu.AvecJointures()) {
        TypeBoutonsMessage boutons;
        boutons.Inclure(TypeBoutonMessage::BMS_OK);
        boutons.Inclure(TypeBoutonMessage::BMS_Annuler);
        if (AfficherMessageSimple(true, Format(FicheBaseXiOverview_RS_Confirmation(), {FApercu.NomTable()}),
                                  QStringLiteral("Confirmation"), false, false, this, boutons, 1) != mrOk)
            return;
    }
    const QString message = FApercu.Sauter(FApercu.Affichees()[size_t(AIndex.row())], AIndex.column());
    RemplirInformations();
    Actualiser();
    Afficher(message);
}

QMenu* TFicheBaseXiOverview::MenuColonne(int AColonne)
{
    if (AColonne < 0 || AColonne >= int(FApercu.Colonnes().size()))
        return nullptr;
    const TColonneInfo colonne = FApercu.Colonnes()[size_t(AColonne)];
    FMenuColonne->clear();
    FMenuColonne->addAction(QStringLiteral("Trier colonne"), this, [this, AColonne] {
        FApercu.TrierPar(AColonne);
        Actualiser();
    });
    QMenu* jointure = FMenuColonne->addMenu(QStringLiteral("Faire une jointure"));
    jointure->setEnabled(colonne.EstReference());
    for (TXiClientServeur_* table : FApercu.TablesJointure(AColonne)) {
        const QStringList dejaJoints = FApercu.ChampsJoints(AColonne, table);
        for (const QString& champ : FApercu.ChampsTable(table)) {
            QAction* a = jointure->addAction(QStringLiteral("%1 [%2]").arg(champ, table->ClassName()), this,
                                             [this, AColonne, table, champ] {
                                                 FApercu.Joindre(AColonne, table, {champ});
                                                 Actualiser();
                                             });
            a->setEnabled(!dejaJoints.contains(champ));
        }
    }
    QMenu* logiques = FMenuColonne->addMenu(QStringLiteral("Filtres logiques"));
    for (TypeOperateurFiltre op : FApercu.OperateursOfferts(AColonne))
        logiques->addAction(LibelleOperateur(op), this, [this, AColonne, op, colonne] {
            bool ok = false;
            const QString reponse = QInputDialog::getText(
                this, QStringLiteral("Filtrer %1 par opérateur %2").arg(colonne.Titre, LibelleOperateur(op)),
                QStringLiteral("Valeur"), QLineEdit::Normal, QString(), &ok);
            if (!ok)
                return;
            try {
                FApercu.FiltrerLogique(AColonne, op, reponse);
            } catch (const Exception& e) {
                Afficher(e.Message());
                return;
            }
            Actualiser();
        });
    for (bool isoler : {true, false})
        FMenuColonne->addAction(
            isoler ? QStringLiteral("Isoler des lignes par valeurs") : QStringLiteral("Retirer des lignes par valeurs"),
            this, [this, AColonne, isoler, colonne] {
                bool ok = false;
                const QString reponse = QInputDialog::getText(
                    this, QStringLiteral("Filtrer colonne %1").arg(colonne.Titre),
                    QStringLiteral("Valeurs séparées par des virgules"), QLineEdit::Normal, QString(), &ok);
                if (!ok)
                    return;
                FApercu.FiltrerParValeurs(AColonne, reponse, isoler);
                Actualiser();
            });
    QMenu* invalides = FMenuColonne->addMenu(QStringLiteral("Références invalides"));
    invalides->setEnabled(colonne.EstReference());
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

QMenu* TFicheBaseXiOverview::MenuLigne(int APosition)
{
    if (APosition < 0 || APosition >= FApercu.NombreAffichees())
        return nullptr;
    const int32_t ligne = FApercu.Affichees()[size_t(APosition)];
    if (!FApercu.Lignes()[size_t(ligne)].Selectionnee)
        FApercu.SelectionnerSeule(APosition);
    FModele->Actualiser();
    const bool seule = FApercu.LignesSelectionnees().size() == 1;
    FMenuLigne->clear();
    QMenu* referencants = FMenuLigne->addMenu(QStringLiteral("Trouver référençants"));
    for (const TypeReferencant& r : seule ? FApercu.Referencants(ligne) : std::vector<TypeReferencant>{})
        referencants->addAction(r.Libelle, this, [this, ligne, table = r.Table] {
            FApercu.OuvrirReferencants(ligne, table);
            RemplirInformations();
            Actualiser();
        });
    referencants->setEnabled(!referencants->isEmpty());
    FMenuLigne->addAction(QStringLiteral("Isoler la sélection"), this, [this] {
        FApercu.FiltrerSelection(true);
        Actualiser();
    });
    FMenuLigne->addAction(QStringLiteral("Retirer la sélection"), this, [this] {
        FApercu.FiltrerSelection(false);
        Actualiser();
    });
    QAction* detruire = FMenuLigne->addAction(
        QStringLiteral("Détruire l'article %1").arg(FApercu.Lignes()[size_t(ligne)].GetStrChamp(0)), this,
        [this, ligne] { DetruireArticle(ligne); });
    detruire->setEnabled(seule && !FApercu.LectureSeule());
    return FMenuLigne;
}

void TFicheBaseXiOverview::DetruireArticle(int32_t ALigne)
{
    if (!FApercu.SuppressionAutorisee(ALigne)) {
        Afficher(FApercu.LectureSeule() ? ApercuBaseXi_RS_LectureSeule() : ApercuBaseXi_RS_NonSupprimable());
        return;
    }
    TypeBoutonsMessage boutons;
    boutons.Inclure(TypeBoutonMessage::BMS_OK);
    boutons.Inclure(TypeBoutonMessage::BMS_Annuler);
    if (AfficherMessageSimple(true,
                              Format(FicheBaseXiOverview_RS_Detruire_D(), {int32_t(FApercu.NumeroArticle(ALigne, 0))}),
                              QStringLiteral("Destruction article"), false, false, this, boutons, 1) != mrOk)
        return;
    try {
        FApercu.DetruireArticle(ALigne);
    } catch (const Exception& e) {
        Afficher(e.Message());
        return;
    }
    RemplirListeTables();
    Actualiser();
}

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

bool TFicheBaseXiOverview::ExporterCSV(const QString& AFichier, const TypeOptionsExportCSV& AOptions)
{
    if (AFichier.isEmpty() || !FApercu.Table())
        return false;
    QSaveFile fichier(AFichier);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.write(FApercu.ExporterCSV(AOptions));
    return fichier.commit();
}

} // namespace orv
