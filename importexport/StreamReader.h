#pragma once
// Lines of a text stream, read on demand, and the delimited splitting of one line into cells.

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace orv {

class TStream;

ORV_RESOURCESTRING(StreamReader_RS_TexteTropGrand,
                   u"Le texte à importer est trop grand (%d octets pour %d octets au plus)")

// The encoding of a text that carries no byte-order mark.
enum class TypeEncodageSansBOM : uint8_t {
    // UTF-8 when the bytes are valid UTF-8, else the ANSI code page (Windows-1252).
    Automatique,
    Utf16LE,
    Ansi
};

class TTextStreamReader
{
public:
    // The largest text read whole, unless the caller gives another.
    static constexpr int64_t KTailleMaxParDefaut = int64_t(256) << 20;

    TTextStreamReader(TStream& AStream, TypeEncodageSansBOM AEncodingSiPasBOM = TypeEncodageSansBOM::Automatique,
                      int64_t ATailleMax = KTailleMaxParDefaut);
    TTextStreamReader(const TTextStreamReader&) = delete;
    TTextStreamReader& operator=(const TTextStreamReader&) = delete;

    void Rembobiner();
    QString ReadLine();
    bool Eof();
    int GetNbLignes();
    int Curseur() const { return FCurseur; }
    // The line at APosition (from 0); the empty string out of range.
    QString Ligne(int APosition);
    // True for a line of a text taken as UTF-8 whose bytes were not all UTF-8.
    bool LigneFautive(int APosition);

private:
    void Charger();

    TStream& FStream;
    TypeEncodageSansBOM FDefaultEncoding;
    int64_t FTailleMax;
    bool FCharge = false;
    QString FTexte;
    // Where each line starts and ends in FTexte.
    std::vector<std::pair<qsizetype, qsizetype>> FLignes;
    // The lines (from 0) whose bytes were not UTF-8, sorted.
    std::vector<int> FLignesFautives;
    int FCurseur = 0;
};

// Decodes a whole text: a byte-order mark chooses, else AEncodingSiPasBOM. Without a mark, a
// text that holds more well-formed UTF-8 sequences than bytes that are not is UTF-8; the lines
// (from 0, split as the reader splits them) holding those bytes go into ALignesFautives.
QString DecoderTexte(const QByteArray& AOctets, TypeEncodageSansBOM AEncodingSiPasBOM,
                     std::vector<int>* ALignesFautives = nullptr);

// Splits a line at ASeparateur; only the separator splits, a cell that begins with a double
// quote runs to its closing quote ("" stands for one) and may hold the separator. An empty
// line has no cell.
// Answers false when a quoted cell has no closing quote (the cell then runs to the line's end).
bool DecouperLigne(QStringView ALigne, QChar ASeparateur, QStringList& ACellules);
// The cells joined again in delimited form.
QString JoindreCellules(const QStringList& ACellules, QChar ASeparateur);

} // namespace orv
