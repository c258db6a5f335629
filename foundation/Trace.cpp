/*
 * Writes trace lines in UTF-8 at the end of a file, or in memory when no file is named or it
 * cannot be opened. Attributes and paragraph starts go through TracerChaine, which adds the
 * number, date and indentation, writes the line, then tells OnTraceChangeEvent. The free functions
 * accept a null tracer and then answer an empty string.
 */
#include "foundation/Trace.h"

#include "platform/stream/FileStream.h"

#include <QFileInfo>

namespace orv {

TCustomTraceur::TCustomTraceur(const QString& ANomFichier)
{
    if (!ANomFichier.isEmpty()) {
        try {
            // fmCreate would empty an existing file, so it serves only when there is none;
            // otherwise the earlier lines stay.
            uint16_t mode = QFileInfo::exists(ANomFichier) ? uint16_t(fmOpenWrite | fmShareDenyWrite)
                                                           : uint16_t(fmCreate | fmShareDenyWrite);
            auto fichier = std::make_unique<TFileStream>(ANomFichier, mode);
            fichier->Seek(0, TSeekOrigin::soEnd);
            FStream = std::move(fichier);
        } catch (...) {
            // A trace must never stop the work it narrates: fall back on memory.
        }
    }
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
}

TCustomTraceur::~TCustomTraceur() = default;

QString TCustomTraceur::TracerChaine(const QString& AChaine)
{
    if (!FActif || AChaine.isEmpty())
        return QString();
    // An inactive tracer or an empty text uses up no number, but a line whose write fails does.
    ++FLigneCourante;
    QString ligne;
    if (FAvecNumerosDeLigne)
        ligne += Format(QStringLiteral("[ %5d ] "), {FLigneCourante});
    if (FAvecDateEtHeure)
        ligne += FormatDateTime(QStringLiteral("dd/mm/yy hh:nn:ss"), Now()) + QStringLiteral(" | ");
    // With FIndentation 2 and FTailleIndent 3, six spaces precede the text and follow each CR LF
    // inside it. The number and date appear on the first line only.
    if (FIndentation > 0) {
        QString retrait(FIndentation * FTailleIndent, u' ');
        QString texte = AChaine;
        texte.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n") + retrait);
        ligne += retrait + texte + QStringLiteral("\r\n");
    } else {
        ligne += AChaine + QStringLiteral("\r\n");
    }
    try {
        QByteArray octets = ligne.toUtf8();
        // At position 0 the byte order mark goes first, as in a new file or one emptied by
        // Effacer.
        if (FStream->GetPosition() == 0)
            FStream->WriteBuffer("\xEF\xBB\xBF", 3);
        FStream->WriteBuffer(octets);
    } catch (...) {
        // Write failures are swallowed: tracing never fails its caller.
    }
    // Called even when the write failed, with the prefix and final CR LF in the line.
    if (OnTraceChangeEvent)
        OnTraceChangeEvent(this, ligne);
    return ligne;
}

QString TCustomTraceur::TracerChaine(const QString& AFormat, std::initializer_list<TVarRec> AArgs)
{
    // Formatting comes before the FActif test, so it is done even when tracing is off.
    return TracerChaine(Format(AFormat, AArgs));
}

QString TCustomTraceur::TracerDebutParagraphe(const QString&, const QString& ANomParagraphe)
{
    return TracerChaine(ANomParagraphe);
}

QString TCustomTraceur::TracerFinParagraphe(const QString&)
{
    return QString();
}

QString TCustomTraceur::TracerAttribut(const QString& ANomAttribut, const QString& AValeur)
{
    return TracerChaine(ANomAttribut + QStringLiteral(" = ") + AValeur);
}

// Empties the stream only: FLigneCourante is kept, so numbering continues.
void TCustomTraceur::Effacer()
{
    try {
        if (auto memoire = dynamic_cast<TMemoryStream*>(FStream.get())) {
            memoire->Clear();
        } else {
            FStream->SetPosition(0);
            FStream->SetSize(0);
        }
    } catch (...) {
        // A trace that cannot be cleared keeps its old lines: tracing never fails its caller.
    }
}

QString TracerChaine(TCustomTraceur* ATraceur, const QString& AChaine)
{
    return ATraceur ? ATraceur->TracerChaine(AChaine) : QString();
}

QString TracerChaine(TCustomTraceur* ATraceur, const QString& AFormat, std::initializer_list<TVarRec> AArgs)
{
    return ATraceur ? ATraceur->TracerChaine(AFormat, AArgs) : QString();
}

QString TracerDebutParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe, const QString& ANomParagraphe)
{
    return ATraceur ? ATraceur->TracerDebutParagraphe(ATypeParagraphe, ANomParagraphe) : QString();
}

QString TracerFinParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe)
{
    return ATraceur ? ATraceur->TracerFinParagraphe(ATypeParagraphe) : QString();
}

QString TracerAttribut(TCustomTraceur* ATraceur, const QString& ANomAttribut, const QString& AValeur)
{
    return ATraceur ? ATraceur->TracerAttribut(ANomAttribut, AValeur) : QString();
}

} // namespace orv
