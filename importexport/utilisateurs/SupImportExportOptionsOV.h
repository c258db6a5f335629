#pragma once
// The format options of the users' text import, as its format files keep them in "GENERAL".

#include "importexport/ImportExportGenerique.h"

namespace orv {

enum TypeModeCreationImport : uint8_t { mciAjout, mciRemplacementPartiel, mciRemplacementTotal };

class TOptionsFormatImportOV : public TOptionsFormatImportExport
{
public:
    TOptionsFormatImportOV();

    TypeModeCreationImport FModeCreationImport = mciAjout;
    bool FDetruireAffectationEtudiant = false;

    // An enumeration stored out of its range reads as its default.
    void LireOptions(TProprietes& AProps) override;
    void EcrireOptions(TProprietes& AProps) override;
};

} // namespace orv
