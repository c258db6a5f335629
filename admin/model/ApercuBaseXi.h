#pragma once
// The developer's viewer over the tables of an in-memory base, without a window: it knows the
// tables only through their field descriptions, the debug texts of TDbgXi and the references
// declared between client/server tables. Rows are the articles' texts; sorting, searching,
// filters, joins, reference jumps with their history, invalid references and the CSV export are
// rules on those texts, so that the window (admin/widgets) only shows them.
//
// The viewer is read-only unless its owner gives it a deleter: deleting an article of a live
// base must go through the base's services and their rights, never straight into a table.

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/TypeInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TBaseXi;
class TBaseXiUTI;
class TInfoChamp;
class TXiClientServeur_;

ORV_RESOURCESTRING(ApercuBaseXi_RS_Numero, u"Numero")
ORV_RESOURCESTRING(ApercuBaseXi_RS_NombreTables_D, u"%d tables")
ORV_RESOURCESTRING(ApercuBaseXi_RS_AucuneTable, u"Aucune table n'a été trouvée !")
ORV_RESOURCESTRING(ApercuBaseXi_RS_TableIntrouvable, u"Erreur - La table correspondante n'a pas été trouvée !")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ArticleNonTrouve_S, u"Article %s non trouvé")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Titre_SD, u"%s - %d extraits")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Colonnes_D, u"%d colonnes dans la table")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ColonnesJointes_DD, u"%d colonnes dans la table (%d affichées)")
ORV_RESOURCESTRING(ApercuBaseXi_RS_AutoReferencement, u"Auto - référencement")
ORV_RESOURCESTRING(ApercuBaseXi_RS_MultiReferencement, u"Multi - référencement")
ORV_RESOURCESTRING(ApercuBaseXi_RS_IndexUnique, u"Uniformément unique")
ORV_RESOURCESTRING(ApercuBaseXi_RS_IndexNonUnique, u"Uniforme")
ORV_RESOURCESTRING(ApercuBaseXi_RS_NonIndexe, u"Non indexé")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ReferenceAmbigue, u"Référence ambigüe - impossible de continuer")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ReferencesInvalides_D, u"%d références invalides trouvées")
ORV_RESOURCESTRING(ApercuBaseXi_RS_NonSupprimable, u"Cet article est non supprimable !")
ORV_RESOURCESTRING(ApercuBaseXi_RS_LectureSeule, u"Suppression réservée au superviseur")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Referencants_SD, u"%s (%d références)")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Jointure, u"#JOIN#")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ValeurEntiere_S, u"'%s' n'est pas une valeur entière correcte")
ORV_RESOURCESTRING(ApercuBaseXi_RS_ValeurDecimale_S, u"'%s' n'est pas une valeur décimale correcte")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Serialisation, u"Sérialisation table...")
ORV_RESOURCESTRING(ApercuBaseXi_RS_Decoupage, u"Découpage des données...")

// How a column's values compare and which filters it offers, by its field's kind.
enum class TypeGroupeGenre : uint8_t { ggNombre, ggTexte, ggDecimal, ggAutre };
TypeGroupeGenre GroupeDuGenre(TTypeKind AKind);

// The operators of "Filtres logiques".
enum class TypeOperateurFiltre : uint8_t {
    ofSuperieur,
    ofSuperieurOuEgal,
    ofEgal,
    ofDifferent,
    ofInferieurOuEgal,
    ofInferieur,
    ofContient,
    ofNeContientPas,
    ofContientCasse,
    ofNeContientPasCasse
};
// ">", ">=", "=", "<>", "<=", "<", "Contains", "NOT Contains", "Contains (Case sensitive)",
// "NOT Contains (Case sensitive)".
QString LibelleOperateur(TypeOperateurFiltre AOperateur);

// One article as displayed: its raw texts (one per column) and what is shown of them.
struct TypeLigneTable
{
    int32_t ChampTri = 0;
    bool Visible = true;
    QStringList ChampsTable;
    QStringList ChampsVue;
    std::vector<bool> RefInvalide;
    bool Selectionnee = false;

    void Init(const QStringList& ATextes);
    QString GetStrChamp(int AColonne) const;
    QString GetStrVue(int AColonne) const;
    void SetStrChamp(int AColonne, const QString& ATexte);
    void SetStrVue(int AColonne, const QString& ATexte);
    // The shown texts as one ";"-delimited text, quoted where a text needs it.
    QString GetExportLine() const;
    bool GetRefInvalide(int AColonne) const;
    void SetRefInvalide(int AColonne, bool AValeur);
    // Appends when APosition is past the end.
    void AddChamp(const QString& ATexte, int APosition);
    void RemoveChamp(int AColonne);
    void ReleaseMemory();
};

// A column: the field it shows (nil for the number column), the table holding the reference when
// it is a reference column, and for a joined column the reference field and column it was
// joined through.
struct TColonneInfo
{
    QString Titre;
    TInfoChamp* Champ = nullptr;
    TXiClientServeur_* Table = nullptr;
    TInfoChamp* Parent = nullptr;
    // Never reused while a table is shown, so that a joined column finds its reference column
    // after columns were added or removed before it.
    int32_t Id = 0;
    int32_t IdParent = -1;
    TTypeKind Genre = TTypeKind::tkUnknown;
    bool Cochee = true;

    bool EstReference() const { return Table != nullptr; }
    bool EstJointe() const { return Parent != nullptr; }
};

struct TypeHistoryLine
{
    QString DefaultField;
    QString Table;
};

struct TypeLigneListeTables
{
    QString Nom;
    int32_t Total = 0;
    TXiClientServeur_* Table = nullptr;
};

struct TypeInfoReference
{
    QString Table;
    QString Champs;
    QString Infos;
};

struct TypeInfoIndex
{
    QString Nom;
    QString Type;
    int32_t Total = 0;
};

struct TypeReferencant
{
    TXiClientServeur_* Table = nullptr;
    int32_t Nombre = 0;
    QString Libelle;
};

struct TypeOptionsExportCSV
{
    bool ColonnesMasquees = false;
    bool LignesFiltrees = false;
};

// What a load or a join reports while it runs: the status text, and a bar over the rows (AMax 0
// and AValeur 0 once it is over). The window shows them at once: the work holds its thread.
struct TSuiviApercuBaseXi
{
    std::function<void(const QString& AStatut)> Statut;
    std::function<void(int32_t AValeur, int32_t AMax)> Progression;
};

// A value visualizer of the column menu, added by a developer (the program adds none): each raw
// text of the column it is applied to is read as TypeSimple says (0 text, 1 integer, 2 decimal)
// and CvtProc gives the text shown; a text that cannot be read, or a conversion that fails,
// shows the raw text.
struct TVizualizer
{
    std::function<QString(const QVariant& AValeur)> CvtProc;
    uint8_t TypeSimple = 0;
    QString Caption;
    // The column it was last applied to, -1 before.
    int32_t CurrentCol = -1;
};

// Deletes an article of a table, or raises with the reason.
using TSuppressionArticleXi = std::function<void(TXiClientServeur_* ATable, uint32_t ANumero)>;

class TApercuBaseXi
{
public:
    // The base is not owned and must outlive the viewer.
    explicit TApercuBaseXi(TBaseXi* ABase);

    // The table list, by name (locale, case-sensitive) or by article count, largest first.
    std::vector<TypeLigneListeTables> ListeTables(bool AParNombreArticles) const;
    // "%d tables", or "Aucune table n'a été trouvée !".
    QString StatutListeTables() const;
    TXiClientServeur_* TableParNom(const QString& ANom) const;
    // The next table from APosition whose name holds the text (case ignored); APosition moves
    // after it, or back to 0 with nil when none is left.
    TXiClientServeur_* ChercherTable(const QString& ATexte, int32_t& APosition, bool AParNombreArticles) const;

    // Shows the table's articles; nil clears the display.
    void ChargerTable(TXiClientServeur_* ATable);
    // Pops the history's top line and shows its table; answers the message to show, empty when
    // none. The line's text is looked for in the number column.
    QString ChargerDepuisHistorique();
    const std::vector<TypeHistoryLine>& Historique() const { return FHistorique; }
    void ViderHistorique() { FHistorique.clear(); }
    bool RetourPossible() const { return !FHistorique.empty(); }

    TXiClientServeur_* Table() const { return FTable; }
    QString NomTable() const;
    const std::vector<TColonneInfo>& Colonnes() const { return FColonnes; }
    const std::vector<TypeLigneTable>& Lignes() const { return FLignes; }
    const std::vector<TypeInfoReference>& InfosReferences() const { return FInfosReferences; }
    const std::vector<TypeInfoIndex>& InfosIndex() const { return FInfosIndex; }
    const QStringList& TablesReferencantes() const { return FTablesReferencantes; }
    // "%s - %d extraits" and the column count text.
    QString Titre() const;
    QString LibelleColonnes() const;
    bool AvecJointures() const;

    // The displayed rows (indexes into Lignes) in display order.
    const std::vector<int32_t>& Affichees() const { return FAffichees; }
    int32_t NombreAffichees() const { return int32_t(FAffichees.size()); }
    const TypeLigneTable& LigneAffichee(int32_t APosition) const
    {
        return FLignes[size_t(FAffichees[size_t(APosition)])];
    }

    // Sorting.
    void TrierPar(int32_t AColonne);
    void SetInverse(bool AInverse);
    int32_t ColonneTri() const { return FColonneTri; }
    bool Inverse() const { return FInverse; }

    // Searching rows in a column.
    QStringList DefinirColonneRecherche(int32_t AColonne);
    int32_t ColonneRecherche() const { return FColonneRecherche; }
    // The next displayed row after the found one holding the text (case-sensitive), as a row
    // index; -1 when none is left, which clears the found row.
    int32_t ChercherSuivant(const QString& ATexte);
    int32_t LigneTrouvee() const { return FLigneTrouvee; }
    void EffacerLigneTrouvee() { FLigneTrouvee = -1; }
    // Keeps (AIsoler) or hides the displayed rows whose text in the search column equals the value.
    void FiltrerValeurRecherche(const QString& AValeur, bool AIsoler);

    // Filters.
    std::vector<TypeOperateurFiltre> OperateursOfferts(int32_t AColonne) const;
    // An answer that cannot be read does nothing; a cell that cannot be read raises with the
    // conversion's message, the rows hidden until then staying hidden.
    void FiltrerLogique(int32_t AColonne, TypeOperateurFiltre AOperateur, const QString& AReponse);
    void FiltrerParValeurs(int32_t AColonne, const QString& AReponse, bool AIsoler);
    void FiltrerSelection(bool AGarderSelection);
    void AnnulerFiltres();

    // Selection over display positions.
    void SelectionnerSeule(int32_t APosition);
    void BasculerSelection(int32_t APosition);
    void SelectionnerPlage(int32_t APosition);
    void ToutSelectionner();
    std::vector<int32_t> LignesSelectionnees() const;
    // The selected rows in display order, CR LF between them.
    QString TexteCopie(bool ALignesEntieres, int32_t AColonne) const;

    // Columns.
    void CocherColonne(int32_t AColonne, bool ACochee);
    void CocherToutes(bool ACochee);
    void AnnulerVisualiseurs();
    // One column's shown texts take their raw texts again.
    void AnnulerVisualiseur(int32_t AColonne);
    // Visualizers: offered for a column other than the number column, not a reference column,
    // of the number, decimal or text group, once one exists.
    void AjouterVisualiseur(TVizualizer AVisualiseur) { FVisualiseurs.push_back(std::move(AVisualiseur)); }
    const std::vector<TVizualizer>& Visualiseurs() const { return FVisualiseurs; }
    bool VisualiseursOfferts(int32_t AColonne) const;
    void AppliquerVisualiseur(size_t AVisualiseur, int32_t AColonne);
    // Whether the first displayed row shows another text than its raw one in the column.
    bool VisualiseurAnnulable(int32_t AColonne) const;

    // The load's and the join's progress.
    void SetSuivi(TSuiviApercuBaseXi ASuivi) { FSuivi = std::move(ASuivi); }

    // References.
    // The article of the column's table a cell belongs to: the row's number, or for a joined
    // column the article its reference column leads to; 0 when none.
    uint32_t NumeroArticle(int32_t ALigne, int32_t AColonne) const;
    bool ResoudreReference(int32_t ALigne, int32_t AColonne, TXiClientServeur_*& ATable, uint32_t& ANumero) const;
    // Pushes the two history lines and shows the referenced article, or answers "Référence
    // ambigüe - impossible de continuer" leaving everything as it was.
    QString Sauter(int32_t ALigne, int32_t AColonne);
    int32_t RechercherReferencesInvalides(int32_t AColonne);
    // After the search: keeps (AIsoler) or hides the invalid cells' rows.
    int32_t FiltrerReferencesInvalides(int32_t AColonne, bool AIsoler);
    std::vector<TypeReferencant> Referencants(int32_t ALigne) const;
    void OuvrirReferencants(int32_t ALigne, TXiClientServeur_* ATableReferencante);

    // Joins.
    std::vector<TXiClientServeur_*> TablesJointure(int32_t AColonne) const;
    // The field names a joined table offers, in the order of its debug texts.
    QStringList ChampsTable(TXiClientServeur_* ATable) const;
    // The columns already joined through the reference column from that table.
    QStringList ChampsJoints(int32_t AColonne, TXiClientServeur_* ATable) const;
    // Inserts the fields' texts right after the reference column; fields already joined there
    // are skipped.
    void Joindre(int32_t AColonne, TXiClientServeur_* ATable, const QStringList& AChamps);
    void RetirerColonne(int32_t AColonne);

    // Deletion, through the deleter only.
    void SetSuppression(TSuppressionArticleXi ASuppression) { FSuppression = std::move(ASuppression); }
    bool LectureSeule() const { return !FSuppression; }
    bool SuppressionAutorisee(int32_t ALigne) const;
    // Raises with the reason; on success the row is gone.
    void DetruireArticle(int32_t ALigne);

    // The file's bytes: UTF-8 with a byte-order mark, CR LF lines.
    QByteArray ExporterCSV(const TypeOptionsExportCSV& AOptions) const;

    int32_t IndexColonneParId(int32_t AId) const;

private:
    struct TypeLectureTable
    {
        QStringList NomsChamps;
        std::vector<QStringList> Lignes;
    };
    // With AAvecStatut, the stream's reading and cutting are reported as the load's steps.
    TypeLectureTable LireTable(TXiClientServeur_* ATable, bool AAvecStatut) const;
    void Statut(const QString& AStatut) const;
    void Progression(int32_t AValeur, int32_t AMax) const;
    void ReconstruireAffichage();
    int32_t ComparerLignes(const TypeLigneTable& A, const TypeLigneTable& B) const;
    void AjouterColonne(const QString& ATitre, TInfoChamp* AChamp, TXiClientServeur_* ATable, TInfoChamp* AParent,
                        int32_t AIdParent, int32_t APosition);
    void ChercherDansNumeros(const QString& ATexte);
    void PousserHistorique(const QString& ADefaut, const QString& ATable);
    void Cacher(int32_t ALigne) { FLignes[size_t(ALigne)].Visible = false; }

    TBaseXi* FBase;
    TXiClientServeur_* FTable = nullptr;
    std::vector<TypeLigneTable> FLignes;
    std::vector<TColonneInfo> FColonnes;
    std::vector<TypeHistoryLine> FHistorique;
    std::vector<TypeInfoReference> FInfosReferences;
    std::vector<TypeInfoIndex> FInfosIndex;
    QStringList FTablesReferencantes;
    std::vector<int32_t> FAffichees;
    int32_t FColonneTri = 0;
    bool FInverse = false;
    int32_t FColonneRecherche = 0;
    int32_t FLigneTrouvee = -1;
    int32_t FAncreSelection = -1;
    int32_t FProchainId = 0;
    TSuppressionArticleXi FSuppression;
    std::vector<TVizualizer> FVisualiseurs;
    TSuiviApercuBaseXi FSuivi;
};

// The deleter of the user base: each of its five tables through its service's Supprimer, which
// checks the acting user's rights and the references; nothing for another table. Empty (the
// viewer stays read-only) unless the connected user is the supervisor.
TSuppressionArticleXi SuppressionParServicesUTI(TBaseXiUTI* ABase);

} // namespace orv
