#pragma once
// Where an online account stands in its life with the online service.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeEtatOrpheal : uint8_t {
    ELE_DemandeCreation,
    ELE_EchecCreation,
    ELE_Normal,
    ELE_DemandeModification,
    ELE_EchecModification,
    ELE_Fantome,
    ELE_DemandeSuppression,
};
BOOST_DESCRIBE_ENUM(TypeEtatOrpheal, ELE_DemandeCreation, ELE_EchecCreation, ELE_Normal, ELE_DemandeModification,
                    ELE_EchecModification, ELE_Fantome, ELE_DemandeSuppression)

} // namespace orv
