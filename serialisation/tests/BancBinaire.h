#pragma once
// Test helpers: a binary formatter over a memory stream, and bytes written in hexadecimal.

#include "serialisation/BinaryFormatter.h"

#include <QByteArray>

namespace orv {

inline QByteArray Hexa(const char* ATexte)
{
    return QByteArray::fromHex(QByteArray(ATexte).replace(' ', ""));
}

// A formatter over a memory stream, with the bytes it holds.
struct TBanc
{
    explicit TBanc(const QByteArray& AOctets = {}, bool AAvecTaille = false)
        : Flux(AOctets), Formateur(AAvecTaille ? static_cast<TBinaryFormatter*>(
                                                     Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &Flux, false))
                                               : Creer<TBinaryFormatter>(TEncoding::UTF8(), &Flux, false))
    {}
    ~TBanc() { TObject::Free(Formateur); }
    TBanc(const TBanc&) = delete;
    TBanc& operator=(const TBanc&) = delete;
    IFormatter* F() { return Formateur; }

    TMemoryStream Flux;
    TBinaryFormatter* Formateur;
};

} // namespace orv
