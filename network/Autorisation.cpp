/*
 * Turns a status into its caption: restricted modification reads like full modification, and
 * whatever is not logged in, NonAutorise included, shows as in progress.
 */
#include "network/Autorisation.h"

namespace orv {

QString LibelleStatutConnexion(TypeStatutConnection AStatut)
{
    switch (AStatut) {
    case TypeStatutConnection::AutoriseModif:
    case TypeStatutConnection::AutoriseModifRestreinte: return Autorisation_RS_ConnecteEnModification();
    case TypeStatutConnection::AutoriseConsult: return Autorisation_RS_ConnecteEnConsultation();
    default: return Autorisation_RS_ConnexionEncours();
    }
}

} // namespace orv
