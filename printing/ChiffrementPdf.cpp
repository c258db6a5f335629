#include "printing/ChiffrementPdf.h"

#include "printing/BlocImpression.h"

#include <QRandomGenerator>
#include <array>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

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
    const std::string proprietaire = GenererMotDePasseProprietairePdf().toStdString();
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("rapport.pdf", APdf.constData(), size_t(APdf.size()));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.setR6EncryptionParameters(utilisateur.c_str(), proprietaire.c_str(), true, false, false, false, false,
                                         false, AProtection.Imprimable ? qpdf_r3p_full : qpdf_r3p_none, true);
        writer.write();
        const std::shared_ptr<Buffer> sortie = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(sortie->getBuffer()), qsizetype(sortie->getSize()));
    } catch (const std::exception& E) {
        throw EExceptionImpression(QStringLiteral("Chiffrement du PDF impossible : ") + QString::fromUtf8(E.what()));
    }
}

} // namespace orv
