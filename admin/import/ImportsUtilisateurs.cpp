#include "admin/import/ImportsUtilisateurs.h"

#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"

namespace orv {

namespace {
TImportsUtilisateurs GImportsUtilisateurs;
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
}

void FinaliserImportsUtilisateurs()
{
    DefinirImportsUtilisateurs(nullptr);
}

} // namespace orv
