#pragma once
// What the users' import screens see of the user import: one table, "Users", whose format
// files keep the column associations only (never a last file), and the dry run of a delimited
// text with the users' format options.

#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportExportView.h"
#include "importexport/utilisateurs/SupImportExportOptionsOV.h"

namespace orv {

ORV_RESOURCESTRING(SupImportBaseUtilisateurs_RS_LibTableUtilisateurs, u"Utilisateurs")

class TViewImportBaseUtilisateurs : public TViewImportBase
{
public:
    void DeclarerTables() override;
    // The correspondence of the current table from the list named after it; emptied when the
    // list is missing.
    void LireOptions(TProprietes& AProprietes, TCorrespondanceImport* ACorresp) override;
    void EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp) override;
};

class TViewImportSimulationUtilisateurs : public TViewImportSimulation
{
public:
    TViewImportSimulationUtilisateurs();

    TOptionsFormatImportOV* Options() const { return static_cast<TOptionsFormatImportOV*>(FOptionsFormat.get()); }
    void LireOptions(TProprietes& AProprietes) override;
    void EcrireOptions(TProprietes& AProprietes) override;
};

// The base view with its tables declared and the first one active.
std::unique_ptr<TViewImportBaseUtilisateurs> CreerViewImportBaseUtilisateurs();

} // namespace orv
