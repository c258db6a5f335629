#pragma once
// The run-time library's short string: a length byte, then up to 255 bytes of 8-bit text in
// the ANSI code page (Windows-1252), laid out as records carry it.

#include "platform/rtti/TypeInfo.h"
#include "platform/text/Encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orv {

struct ShortString
{
    uint8_t Longueur = 0;
    char Caracteres[255] = {};

    // The first 255 bytes.
    static ShortString DepuisOctets(QByteArrayView AOctets)
    {
        ShortString s;
        s.Longueur = uint8_t(std::min<qsizetype>(AOctets.size(), 255));
        if (s.Longueur)
            std::memcpy(s.Caracteres, AOctets.data(), s.Longueur);
        return s;
    }
    // The text in the ANSI code page, cut to 255 bytes.
    static ShortString DepuisTexte(QStringView ATexte) { return DepuisOctets(VersWindows1252(ATexte)); }

    QByteArrayView Octets() const { return QByteArrayView(Caracteres, Longueur); }
    QString Texte() const { return DepuisWindows1252(Octets()); }
};
static_assert(sizeof(ShortString) == 256);

template <>
struct DescriptionType<ShortString>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        AInfo.Kind = TTypeKind::tkString;
        AInfo.Nom = QStringLiteral("ShortString");
    }
};

} // namespace orv
