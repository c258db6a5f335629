/*
 * Draws a new random owner password for each call, passes it with the user's password to the qpdf
 * unit as UTF-8, and returns the encrypted bytes in a new QByteArray.
 */
#include "printing/ChiffrementPdf.h"

#include "platform/text/Format.h"
#include "printing/BlocImpression.h"
#include "printing/ChiffrementQpdf.h"

#include <QRandomGenerator>
#include <array>

namespace orv {

QString GenererMotDePasseProprietairePdf()
{
    std::array<quint32, 4> alea{};
    QRandomGenerator::system()->fillRange(alea.data(), alea.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(alea.data()), int(alea.size() * sizeof(quint32))).toHex());
}

QByteArray ChiffrerPdf(const QByteArray& APdf, const TProtectionPdf& AProtection)
{
    const std::string utilisateur = AProtection.MotDePasseUtilisateur.toStdString();
    // The owner password is neither returned nor stored, so no caller can recover it once this
    // call ends.
    const std::string proprietaire = GenererMotDePasseProprietairePdf().toStdString();
    try {
        const std::string chiffre =
            ChiffrerPdfAes256(APdf.constData(), size_t(APdf.size()), utilisateur, proprietaire, AProtection.Imprimable);
        // The length is passed explicitly because PDF bytes may contain zeros.
        return QByteArray(chiffre.data(), qsizetype(chiffre.size()));
    } catch (const std::exception& E) {
        throw EExceptionImpression(Format(ChiffrementPdf_RS_ChiffrementImpossible_S(), {QString::fromUtf8(E.what())}));
    }
}

} // namespace orv
