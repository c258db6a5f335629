#pragma once
// Whole texts in streams: the byte-order mark chooses the encoding on reading and is written
// in front of every non-empty text; plus the small text routines that prepare texts for HTML
// and XML.

#include "foundation/EntiteSgml.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(FluxTexte_RS_TexteTropGrand_D, u"Le texte de %d octets est trop grand pour être lu en une fois")

enum class TypeStyleRetourLigne { LF, CRLF };

// The whole stream from its start. AEncodageEffectif: an encoding it already holds is freed
// first (LibererEncodage); the one it receives belongs to the caller. Answers the size in
// bytes, mark included. A stream of more than 2^31-1 bytes raises EReadError before anything
// is read.
int32_t LireTexteDepuisFluxAvecEncodage(TStream& AFlux, QString& ATexte, const TEncoding* AEncodageParDefaut,
                                        const TEncoding*& AEncodageEffectif);
int32_t LireTexteDepuisFlux(TStream& AFlux, QString& ATexte, const TEncoding* AEncodageParDefaut);
// Empties the stream, then writes the mark and the text (nothing at all for an empty text).
int32_t EcrireTexteDansFlux(TStream& AFlux, const QString& ATexte, const TEncoding* AEncodage);

// Each character the encoding cannot hold becomes its entity (named when the table has one).
QString RemplacerCaracteresNonEncodables(const QString& ATexte, const TEncoding* AEncodage,
                                         const TEntitesSgml& AEntites);
QString EchapperCaracteresXml(const QString& ATexte, bool AGuillemets);
// Every "&" must begin a reference; raises EConvertError otherwise. With AConserverAscii the
// references to characters below 128 stay references, so that markup is not rebuilt.
QString DecoderEntites(const QString& AChaine, const TEntitesSgml& AEntites, bool AConserverAscii);
QString RetoursLigneEnBr(const QString& ATexte);
QString NormaliserRetoursLigne(const QString& ATexte, TypeStyleRetourLigne AStyle = TypeStyleRetourLigne::CRLF);
// Cuts after the last space that keeps a line within AMaximum characters (exactly at AMaximum
// without one); line breaks already there are kept. AMaximum below 1 leaves the text as it is.
QString CouperLignes(const QString& ATexte, int AMaximum, TypeStyleRetourLigne AStyle = TypeStyleRetourLigne::CRLF);
// The same over CR LF lines, the rule mail bodies follow for their 998-octet limit.
inline QString LimiterLongueurLignes(const QString& ATexte, int AMaximum)
{
    return CouperLignes(ATexte, AMaximum, TypeStyleRetourLigne::CRLF);
}

class TFichierTexte : public TFileStream
{
public:
    using TFileStream::TFileStream;

    int32_t LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut);
    int32_t LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut, const TEncoding*& AEncodageEffectif);
    int32_t EcrireContenu(const QString& AContenu, const TEncoding* AEncodage);
};

class TFluxMemoireTexte : public TMemoryStream
{
    ORV_CLASSE(TFluxMemoireTexte, TMemoryStream)
public:
    using TMemoryStream::TMemoryStream;

    int32_t LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut);
    int32_t LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut, const TEncoding*& AEncodageEffectif);
    int32_t EcrireContenu(const QString& AContenu, const TEncoding* AEncodage);
};

} // namespace orv
