/*
 * Describes the tables a screen can import or export and holds the working state of the one table
 * in use. A derived TViewImportExportBase fills FListeDescTable through its declarations, and the
 * table in use then lives in FViewTable, with its import/export object, its field labels and the
 * fields picked for export. TViewImportBase and TViewExportBase add the reading and writing of
 * options, the import side also taking a correspondence. TViewExportCible stands apart: it holds
 * the output settings and builds the target from a stream and a table view.
 */
#pragma once
// What an import or export screen knows of each table: the labels of its fields with their
// categories, the file last used, and its options kept in a property tree.

#include "importexport/ImportExport.h"

#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TProprietes;
class TStream;

struct TypeViewImportExportChamp
{
    QString NomRef;
    QString NomAffichage;
    int32_t TailleFixe = 0;
};

// Each entry carries a single category, whereas TypeViewImportExportChampComplet holds a list of
// them for one field.
struct TypeViewImportExportChampCategorie
{
    QString NomRef;
    QString Categorie;
};

struct TypeViewImportExportChampComplet
{
    QString NomRef; // the field's path
    QStringList Categories;
    QString NomAffichage;
    int32_t TailleFixe = 0;
};

using TypeFabriqueImportExport = std::function<std::unique_ptr<TImportExport>()>;

struct TypeDescriptionTable
{
    QString NomRef;
    QString Libelle;
    // Keeping a maker instead of the object leaves the description copyable in its vector; a
    // unique_ptr member would prevent that. Whoever calls it owns the object it returns.
    TypeFabriqueImportExport Classe;
    std::vector<TypeViewImportExportChamp> Champs;
    std::vector<TypeViewImportExportChampCategorie> Categories;
    QString NomFic;
};

class TViewImportExportTable
{
public:
    TViewImportExportTable(const QString& ALibelle, const TypeFabriqueImportExport& AClasse,
                           const std::vector<TypeViewImportExportChamp>& AChamps,
                           const std::vector<TypeViewImportExportChampCategorie>& ACategories);
    TViewImportExportTable(const TViewImportExportTable&) = delete;
    TViewImportExportTable& operator=(const TViewImportExportTable&) = delete;
    virtual ~TViewImportExportTable() = default;

    QString FNomFichier;
    // May be null: MemoriserOrdreDesChamps tests for it before reading the table.
    std::unique_ptr<TImportExport> FTable;
    QString FLibelle;
    std::vector<TypeViewImportExportChampComplet> FListeViewChamps;
    // Two numberings coexist. With A, B, C available and C, A to export, C is at 2 here but at 0
    // in FChampsAExporter, so a position from one list must not be used in the other.
    QStringList FChampsDisponibles;
    QStringList FChampsAExporter;

    virtual std::unique_ptr<TCorrespondanceExport> CreerCorrespondanceExport() const;
    void Exchange(int AOrig, int ADestin);
    void SetExportChampParPosition(int APosition);
    // The position is looked up in FChampsDisponibles, by exact, case-sensitive match. An unknown
    // name is passed on as -1, so SetExportChampParPosition has to cope with that value.
    void SetExportChampParNom(const QString& ANom) { SetExportChampParPosition(int(FChampsDisponibles.indexOf(ANom))); }
    void SetChoixTous(bool AEstAExporter);
    void SetChoixTousSauf(const QStringList& ASauf);
    int GetNombreChampsAExporter() const { return int(FChampsAExporter.size()); }
    // Gives -1 when the field is not among those to export.
    int GetPositionExportParNom(const QString& ANom) const { return int(FChampsAExporter.indexOf(ANom)); }
    // A position outside the list, -1 included, gives an empty name instead of failing, so the
    // result of GetPositionExportParNom can be passed straight in.
    QString GetNomChampParPositionExport(int APosition) const { return FChampsAExporter.value(APosition); }
    void ExchangeExport(int AOrig, int ADestin);
    void SetNotExportChampParPositionExport(int APosition);

    void AjouterChamps(const std::vector<TypeViewImportExportChamp>& AChamps);
    int GetNombreChamps() const { return int(FListeViewChamps.size()); }
    QString GetNomChampParPosition(int APosition) const;
    int GetPositionChampParNom(const QString& ANomChamp) const;
    QString GetLibelleChampParNom(const QString& ANomChamp, bool AAvecCategorie) const;
    QString GetLibelleChampParPosition(int APosition, bool AAvecCategorie) const;
    QStringList GetCategoriesChampParPosition(int APosition) const;
    // Without a table the answer is true; otherwise the table's own flag decides.
    bool MemoriserOrdreDesChamps() const { return !FTable || FTable->FAvecOrdreDesChampsIndifferent; }

private:
    void CategoriesDesComposites(TChampImportExport* AChamp, QStringList& AListe,
                                 const std::vector<TypeViewImportExportChamp>& AChamps);
};

class TViewImportExportBase
{
public:
    TViewImportExportBase() = default;
    TViewImportExportBase(const TViewImportExportBase&) = delete;
    TViewImportExportBase& operator=(const TViewImportExportBase&) = delete;
    virtual ~TViewImportExportBase() = default;

    // -1 until a table is chosen; valid positions index FListeDescTable from 0.
    int FPositionCourante = -1;
    std::vector<TypeDescriptionTable> FListeDescTable;
    // Owns the view and, through it, the table: replacing it invalidates any pointer obtained
    // earlier from GetTable.
    std::unique_ptr<TViewImportExportTable> FViewTable;

    // Called once the object is whole: declares the tables with AjouterTable.
    virtual void DeclarerTables() = 0;
    virtual void SetTableActive(int APosition);

    // Takes no categories, although TypeDescriptionTable has a list for them.
    void AjouterTable(const QString& ANomRef, const QString& ALibelle, const TypeFabriqueImportExport& AClasse,
                      const std::vector<TypeViewImportExportChamp>& AChamps, const QString& ANomFic);
    int GetNombreTables() const { return int(FListeDescTable.size()); }
    QString GetLibelleTableParPosition(int APosition) const;
    int GetPositionParNomRefTable(const QString& ALibelle) const;
    QString GetNomFichierTableCourante() const;
    QString GetNomRefTableCourante() const;
    // Null in two cases: no view yet, or a view whose FTable is empty. The pointer is only lent;
    // the view keeps ownership.
    TImportExport* GetTable() const { return FViewTable ? FViewTable->FTable.get() : nullptr; }
};

class TViewImportBase : public TViewImportExportBase
{
public:
    virtual void LireOptions(TProprietes& AProprietes, TCorrespondanceImport* ACorresp);
    // The correspondence is const here but not in LireOptions: reading options may alter it,
    // writing them may not.
    virtual void EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp);

protected:
    // The current table's own tree in the options, added when the options have none yet.
    TProprietes& ProprietesTableCourante(TProprietes& AProprietes) const;
};

// Values follow the order of declaration, from 0 to 5, so inserting an entry in the middle shifts
// those after it and changes the meaning of any number already saved.
enum TypeCibleExport : uint8_t {
    tceTexteLongueurFixe,
    tceTexteAvecSeparateur,
    tceDBASE,
    tceXML,
    tceClipboard,
    tceSimulation
};

enum TypeEncodageFichier : uint8_t { TEF_Utf8, TEF_Unicode, TEF_ANSI };

class TViewExportBase : public TViewImportExportBase
{
public:
    bool FFormatTableVide = false;

    virtual void SetNombreDeLignes(bool AToutes);
    // Not an override, since TViewImportExportBase has no such method; the one of the same name
    // belongs to TViewImportExportTable, reached through FViewTable.
    virtual std::unique_ptr<TCorrespondanceExport> CreerCorrespondanceExport() const;
    virtual void LireOptions(TProprietes& AProprietes);
    virtual void EcrireOptions(TProprietes& AProprietes);
};

class TViewExportCible
{
public:
    TViewExportCible() = default;
    TViewExportCible(const TViewExportCible&) = delete;
    TViewExportCible& operator=(const TViewExportCible&) = delete;
    virtual ~TViewExportCible() = default;

    QChar FSeparateur = u';';
    bool FAvecEntete = true;
    TypeCibleExport FTypeCible = tceTexteAvecSeparateur;
    TypeEncodageFichier FEncodage = TEF_Unicode;

    // Each concrete target must supply this; the caller owns the object returned, while the stream
    // and the view are only borrowed.
    virtual std::unique_ptr<TCibleExport> InitCibleExport(TStream& AStream, TViewImportExportTable& AViewTable,
                                                          bool APreview) = 0;
    virtual QString GetExtensionCible() const { return QString(); }
    virtual QString GetFiltreCible() const { return QString(); }
    virtual void LireOptions(TProprietes& AProprietes);
    virtual void EcrireOptions(TProprietes& AProprietes);
};

} // namespace orv
