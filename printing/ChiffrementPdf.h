#pragma once
// Protection of a finished PDF: AES-256 (revision 6) so that passwords are UTF-8 and any
// character the user types counts, with an owner password drawn fresh for each file so that
// nobody can lift the restrictions.

#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>

namespace orv {

ORV_RESOURCESTRING(ChiffrementPdf_RS_ChiffrementImpossible_S, u"Chiffrement du PDF impossible : %s")

struct TProtectionPdf
{
    // Empty: the document opens without a password but keeps its restrictions.
    QString MotDePasseUtilisateur;
    bool Imprimable = true;
};

// 128 bits from the system's random source, as 32 hexadecimal digits.
QString GenererMotDePasseProprietairePdf();

// The PDF in APdf encrypted; raises EExceptionImpression when APdf is not a readable PDF.
QByteArray ChiffrerPdf(const QByteArray& APdf, const TProtectionPdf& AProtection);

} // namespace orv
