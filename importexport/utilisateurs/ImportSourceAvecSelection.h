#pragma once
// Sources that offer more fields than a user imports (an LDAP directory's attributes): every
// offered field with its group (the object class), the names chosen among them, and the ticks of
// the form that chooses them, kept apart from any window.
#include "importexport/ImportExport.h"
#include "importexport/ImportExportSimulation.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(FicheImportSelectionChamps_RS_Titre, u"Sélection des champs à importer")
ORV_RESOURCESTRING(FicheImportSelectionChamps_RS_Champs, u"Champs à importer")

struct TypeChampSelection
{
    QString Table;
    QString Champs;
};
using TTableChampSelection = std::vector<TypeChampSelection>;

class TSourceImportAvecSelection : public TSourceImport
{
public:
    // Every field offered, in offering order; FChampSource holds the names chosen.
    TTableChampSelection FTousChampsSource;

    void Reinitialiser();
    void AjouterChampDisponible(const QString& ATable, const QString& AChamps);
    virtual QStringList GetListeChamps() const { return FChampSource; }
    virtual void SetListeChamps(const QStringList& AListe) { FChampSource = AListe; }
    // One source column per chosen name, in order, each feeding nothing.
    void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance) override;
};

// The lines of the field-selection form and their ticks. The title's tick shows all, none or
// some; a group heading carries its fields along.
class TModeleSelectionChamps
{
public:
    struct TypeChampAffiche
    {
        bool Selectionne = false;
        bool EstImporte = false;
        bool EstGroupe = false;
        QString Nom;
        QString Groupe;
    };
    enum class TypeCocheTitre : uint8_t { Toutes, Aucune, Certaines };

    // ACorresp nil: every field counts as imported.
    void InitialiserSelection(TypeSourceImport ATypeSource, TSourceImportAvecSelection* ASource,
                              const TCorrespondanceImport* ACorresp);
    const std::vector<TypeChampAffiche>& Lignes() const { return FLignes; }
    TypeCocheTitre CocheTitre() const;
    void BasculerTout();
    void BasculerLigne(int ALigne);
    // The ticked fields (never the headings), in line order, become the source's chosen names.
    void Valider();

private:
    TypeSourceImport FTypeSource = tsiTexteAvecSeparateur;
    TSourceImportAvecSelection* FSource = nullptr;
    std::vector<TypeChampAffiche> FLignes;
    bool FToutCoche = false;
    bool FRienCoche = true;
};

} // namespace orv
