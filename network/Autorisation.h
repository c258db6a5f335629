#pragma once
// A connection's status and the caption that screens and journals show for it.

#include "platform/rtl/ResourceString.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(Autorisation_RS_ConnecteEnModification, u"Connecté en modification")
ORV_RESOURCESTRING(Autorisation_RS_ConnecteEnConsultation, u"Connecté en consultation")
ORV_RESOURCESTRING(Autorisation_RS_ConnexionEncours, u"Connexion en cours")

// The first three mean logged in.
enum class TypeStatutConnection : uint8_t {
    AutoriseModif,
    AutoriseModifRestreinte,
    AutoriseConsult,
    DemandeModif,
    DemandeModifRestreinte,
    DemandeConsult,
    NonAutorise,
    DemandeInvite,
    DemandeAdmin,
    DemandeAutomatique
};
BOOST_DESCRIBE_ENUM(TypeStatutConnection, AutoriseModif, AutoriseModifRestreinte, AutoriseConsult, DemandeModif,
                    DemandeModifRestreinte, DemandeConsult, NonAutorise, DemandeInvite, DemandeAdmin,
                    DemandeAutomatique)

QString LibelleStatutConnexion(TypeStatutConnection AStatut);

} // namespace orv
