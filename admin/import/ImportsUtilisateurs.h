#pragma once
// The users list's imports: its two buttons open the LDAP and the text-file import windows. The
// unit table registers them when the program starts and withdraws them at its end.
//
// Main thread only.

#include "admin/widgets/FicheListeUtilisateurs.h"

namespace orv {

class TImportsUtilisateurs : public IImportsUtilisateurs
{
public:
    void ImporterLDAP(QWidget* AParent, std::function<void()> AActualiser) override;
    void ImporterTexte(QWidget* AParent, std::function<void()> AActualiser) override;
};

void InitialiserImportsUtilisateurs();
void FinaliserImportsUtilisateurs();

} // namespace orv
