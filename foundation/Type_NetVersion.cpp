#include "foundation/Type_NetVersion.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstring>

TypeNetVersion::TypeNetVersion(const TypeVersion& AVersion)
{
    const QByteArray nom = VersWindows1252(AVersion.NomApplication).left(255);
    NomApplication.FLongueur = uint8_t(nom.size());
    std::memcpy(NomApplication.FCaracteres, nom.constData(), size_t(nom.size()));
    const TypeVersion quatre(AVersion, 4);
    NoVersion = quatre.Numeros[0];
    NoSousVersion = quatre.Numeros[1];
    NoRelease = quatre.Numeros[2];
    NoSousRelease = quatre.Numeros[3];
}

TypeNetVersion::operator TypeVersion() const
{
    const auto* octets = reinterpret_cast<const char*>(NomApplication.FCaracteres);
    return TypeVersion({NoVersion, NoSousVersion, NoRelease, NoSousRelease},
                       DepuisWindows1252(QByteArrayView(octets, NomApplication.FLongueur)));
}
