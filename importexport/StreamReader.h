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
    // The last line of the row that begins at line APosition: a quoted cell may hold line
    // breaks, the row then runs to the line where its quotes close. A quote that closes nowhere
    // before the end of the text leaves the row to its own line. APosition itself out of range.
    int FinEnregistrement(int APosition, QChar ASeparateur);
    // The text of lines ADebut to AFin with the line breaks between them as the text has them.
    QString Lignes(int ADebut, int AFin);
    // The row at the cursor (FinEnregistrement), the cursor moving past it; the empty string
    // past the last line.
    QString LireEnregistrement(QChar ASeparateur);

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
    // The last row's bounds asked, asked again for each row (its place, then its reading).
    int FEnregistrementDebut = -1;
    int FEnregistrementFin = -1;
    QChar FEnregistrementSeparateur;
};

// Decodes a whole text: a byte-order mark chooses, else AEncodingSiPasBOM. Without a mark, a
// text that holds any well-formed multi-byte UTF-8 sequence is UTF-8. A text taken as UTF-8 (by
// its mark or so) gives in ALignesFautives the lines (from 0, split as the reader splits them)
// holding bytes that are not UTF-8.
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
