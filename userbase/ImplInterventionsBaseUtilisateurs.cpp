/*
 * Gives each intervention an empty body, so that a derived class overrides only the steps it
 * needs.
 */
#include "userbase/ImplInterventionsBaseUtilisateurs.h"

namespace orv {

void TInterventionsBaseUtilisateurs::AdapterGroupeAdministrateurs(IInfosNetBase&, TypeGroupeUtilisateurs&) {}
void TInterventionsBaseUtilisateurs::AdapterDroitsGroupe(IInfosNetBase&, TypeGroupeUtilisateurs&) {}
void TInterventionsBaseUtilisateurs::ApresLectureBase(const TypeVersion&) {}

} // namespace orv
