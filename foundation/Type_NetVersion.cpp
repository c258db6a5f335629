#include "foundation/Type_NetVersion.h"

namespace orv {

TypeNetVersion::TypeNetVersion(const TypeVersion& AVersion) : NomApplication(AVersion.NomApplication)
{
    const TypeVersion quatre(AVersion, 4);
    NoVersion = quatre.Numeros[0];
    NoSousVersion = quatre.Numeros[1];
    NoRelease = quatre.Numeros[2];
    NoSousRelease = quatre.Numeros[3];
}

TypeNetVersion::operator TypeVersion() const
{
    return TypeVersion({NoVersion, NoSousVersion, NoRelease, NoSousRelease}, QString(NomApplication));
}

} // namespace orv
