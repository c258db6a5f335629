/*
 * Parses a PDF held in memory with qpdf and writes it again, encrypted, to a second memory buffer
 * that is copied into the result.
 */
#include "printing/ChiffrementQpdf.h"

#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace orv {

std::string ChiffrerPdfAes256(const char* APdf, std::size_t ATaille, const std::string& AUtilisateur,
                              const std::string& AProprietaire, bool AImprimable)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from the caller's buffer, which must therefore outlive write().
    pdf.processMemoryFile("rapport.pdf", APdf, ATaille);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(false);
    // Accessibility is the one flag granted; metadata is encrypted too.
    writer.setR6EncryptionParameters(AUtilisateur.c_str(), AProprietaire.c_str(), true, false, false, false, false,
                                     false, AImprimable ? qpdf_r3p_full : qpdf_r3p_none, true);
    writer.write();
    const std::shared_ptr<Buffer> sortie = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(sortie->getBuffer()), sortie->getSize());
}

} // namespace orv
