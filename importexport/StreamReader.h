#pragma once
// Lines of a text stream, read on demand, and the delimited splitting of one line into cells.

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace orv {

class TStream;

ORV_RESOURCESTRING(StreamReader_RS_TexteTropGrand,
                   u"Le texte à importer est trop grand (%d octets pour %d octets au plus)")
ORV_RESOURCESTRING(StreamReader_RS_Utf16SansMarque,
                   u"Le fichier est en UTF-16 sans marque d'ordre des octets : enregistrez-le en UTF-8 (ou en "
                   u"UTF-16 avec sa marque) puis importez-le de nouveau")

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
    // True for a line that cannot be read safely (TypeLectureTexte::LignesFautives).
    bool LigneFautive(int APosition);
    // Whether the text's encoding is ambiguous (TypeLectureTexte::Ambigu).
    bool EncodageAmbigu();
    // The last line of the row that begins at line APosition: a quoted cell may hold line
    // breaks, the row then runs to the line where its quotes close. A quote that closes nowhere
    // before the end of the text leaves the row to its own line. APosition itself out of range.
    int FinEnregistrement(int APosition, QChar ASeparateur);
    // For the row that begins at line APosition, the line and the cell (from 1, counted from the
    // row's start) where the quote that ran over its last line break opened; {-1, 0} for a row
    // of one line.
    std::pair<int, int> GuillemetOuvert(int APosition, QChar ASeparateur);
    // Whether the line at APosition holds no value (LigneBlanche).
    bool LigneBlanche(int APosition, QChar ASeparateur);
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
    // The lines (from 0) that cannot be read safely, sorted.
    std::vector<int> FLignesFautives;
    bool FEncodageAmbigu = false;
    int FCurseur = 0;
    // The last row's bounds asked, asked again for each row (its place, then its reading).
    int FEnregistrementDebut = -1;
    int FEnregistrementFin = -1;
    int FEnregistrementCellule = 0;
    int FEnregistrementLigneOuverte = -1;
    QChar FEnregistrementSeparateur;
};

// What a text's decoding found beside its characters.
struct TypeLectureTexte
{
    // The lines (from 0, split as the reader splits them) that cannot be read safely: those
    // holding bytes that are not UTF-8 in a text marked UTF-8, or, when Ambigu, every line
    // holding a byte beyond ASCII.
    std::vector<int> LignesFautives;
    // Without a mark, the text holds both well-formed UTF-8 sequences and bytes that are not
    // UTF-8: it is neither safely UTF-8 nor safely the code page.
    bool Ambigu = false;
};

// Decodes a whole text: a byte-order mark chooses, else AEncodingSiPasBOM. Without a mark,
// wholly valid UTF-8 is UTF-8, a text without any well-formed multi-byte UTF-8 sequence is the
// code page, and one that holds both is ambiguous (ALecture). A text that looks like UTF-16
// without its mark (NULs at one side of the byte pairs) is refused (EReadError) unless
// AEncodingSiPasBOM says UTF-16.
QString DecoderTexte(const QByteArray& AOctets, TypeEncodageSansBOM AEncodingSiPasBOM,
                     TypeLectureTexte* ALecture = nullptr);
// Whether a line holds no value: nothing but blanks and separators, quoted cells holding
// nothing but blanks.
bool LigneBlanche(QStringView ALigne, QChar ASeparateur);

// Splits a line at ASeparateur; only the separator splits, a cell that begins with a double
// quote runs to its closing quote ("" stands for one) and may hold the separator. An empty
// line has no cell.
// Answers false when a quoted cell has no closing quote (the cell then runs to the line's end).
bool DecouperLigne(QStringView ALigne, QChar ASeparateur, QStringList& ACellules);
// The cells joined again in delimited form.
QString JoindreCellules(const QStringList& ACellules, QChar ASeparateur);

} // namespace orv
