#include "admin/import/ImportsUtilisateurs.h"

#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/widgets/KXDialogueFichiersQt.h"

namespace orv {

namespace {
TImportsUtilisateurs GImportsUtilisateurs;
// The windows choose their files through the facade: without an executor every choice would
// answer cancelled, and the text import would never open.
bool GExecuteurInstalleParImports = false;
} // namespace

void TImportsUtilisateurs::ImporterLDAP(QWidget* AParent, std::function<void()> AActualiser)
{
    OuvrirImportLDAPUtilisateur(AParent, std::move(AActualiser));
}

void TImportsUtilisateurs::ImporterTexte(QWidget* AParent, std::function<void()> AActualiser)
{
    OuvrirImportAsciiUtilisateur(AParent, std::move(AActualiser));
}

void InitialiserImportsUtilisateurs()
{
    DefinirImportsUtilisateurs(&GImportsUtilisateurs);
    if (!TKXDialogueFichiers::Executeur()) {
        InstallerDialoguesFichiersQt();
        GExecuteurInstalleParImports = true;
    }
}

void FinaliserImportsUtilisateurs()
{
    DefinirImportsUtilisateurs(nullptr);
    if (GExecuteurInstalleParImports)
        TKXDialogueFichiers::DefinirExecuteur(nullptr);
    GExecuteurInstalleParImports = false;
}

} // namespace orv
