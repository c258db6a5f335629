#pragma once
// Lines of a text stream, read on demand, and the delimited splitting of one line into cells.

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <climits>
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
    // UTF-8 when the bytes are valid UTF-8, the ANSI code page (Windows-1252) when they hold no
    // well-formed sequence, else the one that overwhelms the other (DecoderTexte).
    Automatique,
    Utf16LE,
    Ansi
};

// How a text without a mark was read.
enum class TypeLectureSansBOM : uint8_t {
    // Wholly one or the other, or read as the caller asked.
    Sure,
    // Overwhelmingly UTF-8: its lines holding bytes that are not are refused.
    Utf8Majoritaire,
    // Overwhelmingly the code page: its lines holding a well-formed UTF-8 sequence are refused.
    AnsiMajoritaire,
    // Both in like measure: every line beyond ASCII is refused.
    Ambigu
};

// What makes a line unsafe to read: the first of its stray bytes (UTF-8 read) or of its
// well-formed UTF-8 sequences (code page read), where it stands (its character from 1, as the
// line is read) and how many the line holds.
struct TypeLigneFautive
{
    int Ligne = 0;
    int Nombre = 1;
    int Colonne = 0;
    uint8_t Octets[4] = {};
    uint8_t Longueur = 0;
    bool operator<(int ALigne) const { return Ligne < ALigne; }
};

// What a text's decoding found beside its characters.
struct TypeLectureTexte
{
    // The lines (from 0, split as the reader splits them) that cannot be read safely, sorted:
    // those holding bytes that are not UTF-8 in a text read as UTF-8, those holding a
    // well-formed sequence in a text read as the code page. When ambiguous, every line holding
    // a byte beyond ASCII, which the text read shows by itself: none is listed.
    std::vector<int> LignesFautives;
    // What the first of them hold (not when ambiguous, where every line beyond ASCII is one).
    std::vector<TypeLigneFautive> Details;
    TypeLectureSansBOM Lecture = TypeLectureSansBOM::Sure;
    bool Ambigu() const { return Lecture == TypeLectureSansBOM::Ambigu; }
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
    // Gives the text back: it is read again from the stream when next asked. No view of it must
    // be held.
    void Liberer();
    QString ReadLine();
    bool Eof();
    int GetNbLignes();
    int Curseur() const { return FCurseur; }
    // The line at APosition (from 0); the empty string out of range.
    QString Ligne(int APosition);
    // True for a line that cannot be read safely (TypeLectureTexte::LignesFautives; when the
    // encoding is ambiguous, a line holding a character beyond ASCII).
    bool LigneFautive(int APosition);
    // What makes the line at APosition unsafe to read, when the text kept it; nullptr otherwise.
    const TypeLigneFautive* DefautLigne(int APosition);
    // How a text without a mark was read (TypeLectureTexte::Lecture).
    TypeLectureSansBOM Lecture();
    // Whether the text's encoding is ambiguous.
    bool EncodageAmbigu() { return Lecture() == TypeLectureSansBOM::Ambigu; }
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
    QString Lignes(int ADebut, int AFin) { return VueLignes(ADebut, AFin).toString(); }
    // The same without a copy, valid as long as the reader.
    QStringView VueLignes(int ADebut, int AFin);
    // The row at the cursor (FinEnregistrement), the cursor moving past it; the empty string
    // past the last line.
    QString LireEnregistrement(QChar ASeparateur) { return VueEnregistrement(ASeparateur).toString(); }
    // The same without a copy, valid as long as the reader.
    QStringView VueEnregistrement(QChar ASeparateur);
    // The whole text read, shared: what a value handed on keeps of it instead of a copy.
    const QString& Texte()
    {
        Charger();
        return FTexte;
    }

private:
    void Charger();
    // A text of well-formed UTF-8 without a NUL (its mark or not) decoded as it is read, by
    // pieces: its bytes held whole beside its text would weigh half as much again. False, the
    // stream at its start and nothing kept, for any other text, which DecoderTexte reads whole.
    bool DecoderUtf8ParMorceaux(int64_t ATaille);
    // Where the line at APosition (in range) starts and ends in FTexte.
    std::pair<qsizetype, qsizetype> Bornes(int APosition);
    // Where the line that starts at ADebut ends, and where the next one starts.
    qsizetype FinDeLigne(qsizetype ADebut) const;
    qsizetype LigneSuivante(qsizetype AFin) const;

    TStream& FStream;
    TypeEncodageSansBOM FDefaultEncoding;
    int64_t FTailleMax;
    bool FCharge = false;
    QString FTexte;
    // Where every KPasReperes-th line starts in FTexte, and the number of lines: an index of
    // every line would outweigh a text of short lines (16 bytes for "x\n").
    static constexpr int KPasReperes = 64;
    std::vector<qsizetype> FReperes;
    int FNbLignes = 0;
    // The last line whose bounds were asked: the rows are read one line after the other.
    int FLigneBornes = -1;
    qsizetype FDebutBornes = 0;
    qsizetype FFinBornes = 0;
    std::vector<int> FLignesFautives;
    std::vector<TypeLigneFautive> FDetails;
    TypeLectureSansBOM FLecture = TypeLectureSansBOM::Sure;
    int FCurseur = 0;
    // The last row's bounds asked, asked again for each row (its place, then its reading).
    int FEnregistrementDebut = -1;
    int FEnregistrementFin = -1;
    int FEnregistrementCellule = 0;
    int FEnregistrementLigneOuverte = -1;
    QChar FEnregistrementSeparateur;
    // The first line from whose start a quote open there closes nowhere before the end of the
    // text, with that separator, as the last row that ran to the end found it: a row reaching it
    // open is a row whose quote never closes, and is not read to the end again (lines of
    // x";"y each open a quote that the next line closes and opens again).
    int FSansFermeture = INT_MAX;
    QChar FSansFermetureSeparateur;
};

// Decodes a whole text: a byte-order mark chooses, else AEncodingSiPasBOM. Without a mark,
// wholly valid UTF-8 is UTF-8, a text without any well-formed multi-byte UTF-8 sequence is the
// code page; one that holds both is read as the one that overwhelms the other (its minority's
// lines refused), ambiguous when neither does (ALecture; KMajoriteEncodage). A text that looks like UTF-16
// without its mark (NULs at one side of the byte pairs) is refused (EReadError) unless
// AEncodingSiPasBOM says UTF-16.
// A text holding both well-formed UTF-8 sequences and stray bytes is read as the side that counts
// at least KMajoriteEncodage times the other and at least KMajoriteEncodage occurrences.
inline constexpr int KMajoriteEncodage = 20;
QString DecoderTexte(const QByteArray& AOctets, TypeEncodageSansBOM AEncodingSiPasBOM,
                     TypeLectureTexte* ALecture = nullptr);
// A blank of any kind: a space of any width (a no-break or an ideographic one among them) or a
// character drawn as nothing (a zero-width space among them), which a directory's own matching
// takes for a blank or for nothing too.
bool BlancOuInvisible(char32_t ACaractere);
// Whether a line holds no value: nothing but blanks of any kind (BlancOuInvisible) and
// separators, quoted cells holding nothing but blanks.
bool LigneBlanche(QStringView ALigne, QChar ASeparateur);

// The number of cells DecouperLigne would give, without making them; AFermee, when given, tells
// whether every quoted cell closes, ALongueurMax the length of the longest cell as the line
// writes it (its quotes included).
qsizetype CompterCellules(QStringView ALigne, QChar ASeparateur, bool* AFermee = nullptr,
                          qsizetype* ALongueurMax = nullptr);
// Splits a line at ASeparateur; only the separator splits, a cell that begins with a double
// quote runs to its closing quote ("" stands for one) and may hold the separator. An empty
// line has no cell.
// Answers false when a quoted cell has no closing quote (the cell then runs to the line's end).
bool DecouperLigne(QStringView ALigne, QChar ASeparateur, QStringList& ACellules);
// Where each cell DecouperLigne would make stands in ALigne (quotes included), and whether it
// opens with a quote; false when a quoted cell has no closing quote.
struct TypeBornesCellule
{
    qsizetype Debut = 0;
    qsizetype Fin = 0;
    bool Guillemets = false;
};
bool BornesCellules(QStringView ALigne, QChar ASeparateur, std::vector<TypeBornesCellule>& ABornes);

// One cell of a text, made only when its value is asked: the cells of a row of millions of
// characters are not all copied out of the text at once, and a row handed over to another thread
// holds a share of the text, not a copy of its cells. Or a value already made.
class TCelluleTexte
{
public:
    TCelluleTexte() = default;
    explicit TCelluleTexte(QString AValeur) : FTexte(std::move(AValeur)), FFin(FTexte.size()) {}
    // The cell at ABornes in ATexte (shared, never changed after).
    TCelluleTexte(QString ATexte, const TypeBornesCellule& ABornes)
        : FTexte(std::move(ATexte)), FDebut(ABornes.Debut), FFin(ABornes.Fin), FGuillemets(ABornes.Guillemets)
    {}
    // The value as DecouperLigne makes it: the quotes removed, "" read as one.
    QString Valeur() const;

private:
    QString FTexte;
    qsizetype FDebut = 0;
    qsizetype FFin = 0;
    bool FGuillemets = false;
};

// The cells joined again in delimited form.
QString JoindreCellules(const QStringList& ACellules, QChar ASeparateur);

} // namespace orv
