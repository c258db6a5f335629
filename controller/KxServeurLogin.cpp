#include "controller/KxServeur.h"

namespace orv {

// The handshake's handlers: each consumes its order and answers nothing yet.

bool TKxServeur::TraiterDemandeIdentification(const sockaddr_in& /*AAdresse*/,
                                              const TypeInfosEchange& /*AInfosEchange*/, uint32_t /*AOrdreId*/,
                                              const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    return true;
}

bool TKxServeur::TraiterDemandeAuthentification(const sockaddr_in& /*AAdresse*/,
                                                const TypeInfosEchange& /*AInfosEchange*/, uint32_t /*AOrdreId*/,
                                                const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    return true;
}

bool TKxServeur::TraiterDemandeLogin(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                     uint32_t /*AOrdreId*/, const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    return true;
}

bool TKxServeur::TraiterAnnulationLogin(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                        uint32_t /*AOrdreId*/, const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    return true;
}

} // namespace orv
