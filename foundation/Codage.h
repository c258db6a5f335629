#pragma once
// Random codes made of characters that cannot be confused when read or typed (no G, I, L, O,
// 0, 1 or 6). They may serve as passwords and codes: they are drawn from the system's
// cryptographic generator.

#include "platform/rtl/Object.h"

#include <QString>

namespace orv {

class TCustomCodage : public TObject
{
public:
    // ANombreCaracteres characters from "ABCDEFHJKMNPQRSTUVWXYZ", plus "2345789" with
    // AAvecChiffres and the lower-case letters with AMelangerMinEtMaj. With ASansRepetition,
    // no character comes twice while the alphabet is larger than the count asked.
    static QString GetRandomString(int ANombreCaracteres, bool ASansRepetition, bool AAvecChiffres,
                                   bool AMelangerMinEtMaj);
};

} // namespace orv
