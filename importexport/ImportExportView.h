#pragma once
// What an import or export screen knows of each table: the labels of its fields with their
// categories, the file last used, and its options kept in a property tree.

#include "importexport/ImportExport.h"

#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TProprietes;

struct TypeViewImportExportChamp
{
    QString NomRef;
    QString NomAffichage;
    int32_t TailleFixe = 0;
};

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
    std::unique_ptr<TImportExport> FTable;
    QString FLibelle;
    std::vector<TypeViewImportExportChampComplet> FListeViewChamps;
    QStringList FChampsDisponibles;

    void AjouterChamps(const std::vector<TypeViewImportExportChamp>& AChamps);
    int GetNombreChamps() const { return int(FListeViewChamps.size()); }
    QString GetNomChampParPosition(int APosition) const;
    int GetPositionChampParNom(const QString& ANomChamp) const;
    QString GetLibelleChampParNom(const QString& ANomChamp, bool AAvecCategorie) const;
    QString GetLibelleChampParPosition(int APosition, bool AAvecCategorie) const;
    QStringList GetCategoriesChampParPosition(int APosition) const;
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

    int FPositionCourante = -1;
    std::vector<TypeDescriptionTable> FListeDescTable;
    std::unique_ptr<TViewImportExportTable> FViewTable;

    // Called once the object is whole: declares the tables with AjouterTable.
    virtual void DeclarerTables() = 0;
    virtual void SetTableActive(int APosition);

    void AjouterTable(const QString& ANomRef, const QString& ALibelle, const TypeFabriqueImportExport& AClasse,
                      const std::vector<TypeViewImportExportChamp>& AChamps, const QString& ANomFic);
    int GetNombreTables() const { return int(FListeDescTable.size()); }
    QString GetLibelleTableParPosition(int APosition) const;
    int GetPositionParNomRefTable(const QString& ALibelle) const;
    QString GetNomFichierTableCourante() const;
    QString GetNomRefTableCourante() const;
    TImportExport* GetTable() const { return FViewTable ? FViewTable->FTable.get() : nullptr; }
};

class TViewImportBase : public TViewImportExportBase
{
public:
    virtual void LireOptions(TProprietes& AProprietes, TCorrespondanceImport* ACorresp);
    virtual void EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp);
};

} // namespace orv
