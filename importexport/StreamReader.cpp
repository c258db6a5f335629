#include "importexport/StreamReader.h"

#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// What one pass over a text's bytes finds of UTF-8 in it.
struct TypeParcoursUtf8
{
    // Well-formed multi-byte sequences, and bytes that belong to none.
    int64_t Valides = 0;
    int64_t Fautifs = 0;
    // The lines (from 0, split as the reader splits them) holding bytes that are not UTF-8, and
    // those holding any byte beyond ASCII.
    std::vector<int> LignesFautives;
    std::vector<int> LignesNonAscii;
};

void NoterLigne(std::vector<int>& ALignes, int ALigne)
{
    if (ALignes.empty() || ALignes.back() != ALigne)
        ALignes.push_back(ALigne);
}

TypeParcoursUtf8 ParcourirUtf8(const QByteArray& AOctets, qsizetype ADebut)
{
    TypeParcoursUtf8 r;
    const auto* o = reinterpret_cast<const uint8_t*>(AOctets.constData());
    const qsizetype n = AOctets.size();
    int ligne = 0;
    for (qsizetype i = ADebut; i < n;) {
        const uint8_t c = o[i];
        if (c < 0x80) {
            if (c == '\n' || (c == '\r' && !(i + 1 < n && o[i + 1] == '\n')))
                ++ligne;
            ++i;
            continue;
        }
        NoterLigne(r.LignesNonAscii, ligne);
        int suite = 0;
        uint32_t point = 0;
        if (c >= 0xC2 && c <= 0xDF)
            suite = 1, point = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            suite = 2, point = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            suite = 3, point = c & 0x07;
        bool bon = suite > 0 && i + suite < n;
        for (int k = 1; bon && k <= suite; ++k) {
            bon = (o[i + k] & 0xC0) == 0x80;
            point = (point << 6) | (o[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
        bon = bon && !(suite == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) &&
              !(suite == 3 && (point < 0x10000 || point > 0x10FFFF));
        if (bon) {
            ++r.Valides;
            i += suite + 1;
        } else {
            ++r.Fautifs;
            NoterLigne(r.LignesFautives, ligne);
            ++i;
        }
    }
    return r;
}

// A text of 8-bit characters holds no NUL; UTF-16 holds one in every unit of ASCII (its line
// breaks and separators at least), always at the same side of the pair. A stray NUL or two in an
// 8-bit text is left to the rows that hold it.
bool Utf16SansMarque(const QByteArray& AOctets)
{
    const qsizetype n = AOctets.size();
    const char* o = AOctets.constData();
    const void* premier = std::memchr(o, 0, size_t(n));
    if (premier == nullptr)
        return false;
    int64_t pairs = 0, impairs = 0;
    for (qsizetype i = static_cast<const char*>(premier) - o; i < n; ++i)
        if (o[i] == 0)
            ++((i % 2) == 0 ? pairs : impairs);
    const int64_t cote = std::max(pairs, impairs);
    return cote >= 3 * std::min(pairs, impairs) && cote >= std::max<int64_t>(2, n / 2 / 16);
}

} // namespace

QString DecoderTexte(const QByteArray& AOctets, TypeEncodageSansBOM AEncodingSiPasBOM, TypeLectureTexte* ALecture)
{
    TypeLectureTexte lecture;
    struct TRendre
    {
        TypeLectureTexte& L;
        TypeLectureTexte* Cible;
        ~TRendre()
        {
            if (Cible)
                *Cible = std::move(L);
        }
    } rendre{lecture, ALecture};
    if (AOctets.startsWith("\xEF\xBB\xBF")) {
        // The mark says UTF-8: a line that is not is told, not read as something else.
        lecture.LignesFautives = ParcourirUtf8(AOctets, 3).LignesFautives;
        return QString::fromUtf8(AOctets.constData() + 3, AOctets.size() - 3);
    }
    auto utf16 = [&](qsizetype ADebut, bool ALittle) {
        const qsizetype n = (AOctets.size() - ADebut) / 2;
        QString t(n, Qt::Uninitialized);
        const auto* o = reinterpret_cast<const uint8_t*>(AOctets.constData()) + ADebut;
        for (qsizetype i = 0; i < n; ++i)
            t[i] = QChar(ALittle ? char16_t(o[2 * i] | (o[2 * i + 1] << 8)) : char16_t((o[2 * i] << 8) | o[2 * i + 1]));
        return t;
    };
    if (AOctets.startsWith("\xFF\xFE"))
        return utf16(2, true);
    if (AOctets.startsWith("\xFE\xFF"))
        return utf16(2, false);
    if (AEncodingSiPasBOM == TypeEncodageSansBOM::Utf16LE)
        return utf16(0, true);
    // Read as 8-bit text, each of its NULs would cut a line in two and every row would be
    // refused twice for reasons that have nothing to do with it.
    if (Utf16SansMarque(AOctets))
        throw EReadError(StreamReader_RS_Utf16SansMarque());
    if (AEncodingSiPasBOM == TypeEncodageSansBOM::Ansi)
        return DepuisWindows1252(AOctets);
    // An export written in UTF-8 without a mark would otherwise turn every accented name into
    // two characters of the code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(AOctets);
    if (!utf8.hasError())
        return texte;
    TypeParcoursUtf8 parcours = ParcourirUtf8(AOctets, 0);
    if (parcours.Valides == 0)
        return DepuisWindows1252(AOctets);
    // Well-formed sequences beside bytes that are not UTF-8: a code-page file where an accented
    // capital meets a symbol of 0x80-0xBF reads as UTF-8 there, a UTF-8 file with a pasted
    // code-page line reads as the code page everywhere else. Neither reading is safe, so no line
    // beyond ASCII is read by a guess; the text shown is the likelier one.
    lecture.Ambigu = true;
    lecture.LignesFautives = std::move(parcours.LignesNonAscii);
    return parcours.Valides >= parcours.Fautifs ? texte : DepuisWindows1252(AOctets);
}

TTextStreamReader::TTextStreamReader(TStream& AStream, TypeEncodageSansBOM AEncodingSiPasBOM, int64_t ATailleMax)
    : FStream(AStream), FDefaultEncoding(AEncodingSiPasBOM), FTailleMax(ATailleMax)
{
    Rembobiner();
}

void TTextStreamReader::Rembobiner()
{
    FStream.SetPosition(0);
    FCharge = false;
    FTexte.clear();
    FLignes.clear();
    FLignesFautives.clear();
    FEncodageAmbigu = false;
    FCurseur = 0;
    FEnregistrementDebut = FEnregistrementFin = -1;
}

void TTextStreamReader::Charger()
{
    if (FCharge)
        return;
    FStream.SetPosition(0);
    const int64_t taille = FStream.GetSize();
    if (taille > FTailleMax)
        throw EReadError(Format(StreamReader_RS_TexteTropGrand(), {taille, FTailleMax}));
    QByteArray octets(qsizetype(taille), Qt::Uninitialized);
    FStream.ReadBuffer(octets.data(), taille);
    FStream.SetPosition(0);
    TypeLectureTexte lecture;
    FTexte = DecoderTexte(octets, FDefaultEncoding, &lecture);
    FLignesFautives = std::move(lecture.LignesFautives);
    FEncodageAmbigu = lecture.Ambigu;
    const QChar* d = FTexte.constData();
    const qsizetype n = FTexte.size();
    qsizetype debut = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u'\r' || c == u'\n') {
            FLignes.emplace_back(debut, i);
            if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n')
                ++i;
            debut = i + 1;
        }
    }
    if (debut < n)
        FLignes.emplace_back(debut, n);
    FCharge = true;
}

QString TTextStreamReader::Ligne(int APosition)
{
    Charger();
    if (APosition < 0 || APosition >= int(FLignes.size()))
        return QString();
    const auto [d, f] = FLignes[size_t(APosition)];
    return FTexte.mid(d, f - d);
}

bool TTextStreamReader::LigneFautive(int APosition)
{
    Charger();
    return std::binary_search(FLignesFautives.begin(), FLignesFautives.end(), APosition);
}

bool TTextStreamReader::EncodageAmbigu()
{
    Charger();
    return FEncodageAmbigu;
}

int TTextStreamReader::FinEnregistrement(int APosition, QChar ASeparateur)
{
    Charger();
    const int n = int(FLignes.size());
    if (APosition < 0 || APosition >= n)
        return APosition;
    if (APosition == FEnregistrementDebut && ASeparateur == FEnregistrementSeparateur)
        return FEnregistrementFin;
    // The quotes as DecouperLigne reads them: a cell opens a quote only at its start; inside,
    // "" stands for one and a lone quote closes it; what follows up to the separator is text.
    bool debutCellule = true, guillemets = false;
    int fin = APosition;
    // The quote open now, and the last one that ran over a line break.
    int cellule = 1, celluleCourante = 0, ligneCourante = APosition, ouverte = 0, ligneOuverte = APosition;
    for (int l = APosition; l < n; ++l) {
        const auto [d, f] = FLignes[size_t(l)];
        for (qsizetype i = d; i < f; ++i) {
            const QChar c = FTexte[i];
            if (guillemets) {
                if (c == u'"') {
                    if (i + 1 < f && FTexte[i + 1] == u'"')
                        ++i;
                    else
                        guillemets = false;
                }
            } else if (c == ASeparateur) {
                debutCellule = true;
                ++cellule;
            } else {
                guillemets = debutCellule && c == u'"';
                if (guillemets) {
                    celluleCourante = cellule;
                    ligneCourante = l;
                }
                debutCellule = false;
            }
        }
        if (!guillemets) {
            fin = l;
            break;
        }
        ouverte = celluleCourante;
        ligneOuverte = ligneCourante;
        debutCellule = false;
    }
    FEnregistrementDebut = APosition;
    FEnregistrementFin = fin;
    FEnregistrementCellule = fin > APosition ? ouverte : 0;
    FEnregistrementLigneOuverte = fin > APosition ? ligneOuverte : -1;
    FEnregistrementSeparateur = ASeparateur;
    return fin;
}

std::pair<int, int> TTextStreamReader::GuillemetOuvert(int APosition, QChar ASeparateur)
{
    if (FinEnregistrement(APosition, ASeparateur) <= APosition)
        return {-1, 0};
    return {FEnregistrementLigneOuverte, FEnregistrementCellule};
}

bool TTextStreamReader::LigneBlanche(int APosition, QChar ASeparateur)
{
    Charger();
    if (APosition < 0 || APosition >= int(FLignes.size()))
        return false;
    const auto [d, f] = FLignes[size_t(APosition)];
    return orv::LigneBlanche(QStringView(FTexte).mid(d, f - d), ASeparateur);
}

QString TTextStreamReader::Lignes(int ADebut, int AFin)
{
    Charger();
    const int n = int(FLignes.size());
    if (ADebut < 0 || ADebut >= n || AFin < ADebut)
        return QString();
    const qsizetype d = FLignes[size_t(ADebut)].first;
    const qsizetype f = FLignes[size_t(std::min(AFin, n - 1))].second;
    return FTexte.mid(d, f - d);
}

QString TTextStreamReader::LireEnregistrement(QChar ASeparateur)
{
    Charger();
    if (FCurseur >= int(FLignes.size()))
        return QString();
    const int fin = FinEnregistrement(FCurseur, ASeparateur);
    const QString texte = Lignes(FCurseur, fin);
    FCurseur = fin + 1;
    return texte;
}

QString TTextStreamReader::ReadLine()
{
    Charger();
    if (FCurseur >= int(FLignes.size()))
        return QString();
    return Ligne(FCurseur++);
}

bool TTextStreamReader::Eof()
{
    Charger();
    return FCurseur >= int(FLignes.size());
}

int TTextStreamReader::GetNbLignes()
{
    Charger();
    return int(FLignes.size());
}

bool DecouperLigne(QStringView L, QChar S, QStringList& C)
{
    C.clear();
    const qsizetype n = L.size();
    if (n == 0)
        return true;
    qsizetype i = 0;
    while (true) {
        if (i < n && L[i] == u'"') {
            QString cellule;
            ++i;
            bool ferme = false;
            while (i < n) {
                if (L[i] == u'"') {
                    if (i + 1 < n && L[i + 1] == u'"') {
                        cellule += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    ferme = true;
                    break;
                }
                cellule += L[i++];
            }
            if (!ferme) {
                C << cellule;
                return false;
            }
            // What follows the closing quote up to the separator stays in the cell.
            const qsizetype fin = L.indexOf(S, i);
            const qsizetype arret = fin < 0 ? n : fin;
            cellule += L.mid(i, arret - i);
            C << cellule;
            if (fin < 0)
                return true;
            i = fin + 1;
        } else {
            const qsizetype fin = L.indexOf(S, i);
            if (fin < 0) {
                C << L.mid(i).toString();
                return true;
            }
            C << L.mid(i, fin - i).toString();
            i = fin + 1;
        }
    }
}

namespace {
bool Blanc(QChar c)
{
    return c == u' ' || c == u'\t';
}
} // namespace

bool LigneBlanche(QStringView ALigne, QChar ASeparateur)
{
    bool guillemets = false;
    for (const QChar c : ALigne) {
        if (c == u'"')
            guillemets = true;
        else if (c != ASeparateur && !Blanc(c))
            return false;
    }
    if (!guillemets)
        return true;
    // Empty quoted cells, as some spreadsheets write an empty row; a quote left open is a row.
    QStringList cellules;
    if (!DecouperLigne(ALigne, ASeparateur, cellules))
        return false;
    return std::all_of(cellules.cbegin(), cellules.cend(),
                       [](const QString& C) { return std::all_of(C.cbegin(), C.cend(), Blanc); });
}

QString JoindreCellules(const QStringList& C, QChar S)
{
    // A lone empty cell written bare would read back as a line without cells.
    if (C.size() == 1 && C[0].isEmpty())
        return QStringLiteral("\"\"");
    QString r;
    for (qsizetype k = 0; k < C.size(); ++k) {
        if (k)
            r += S;
        const QString& c = C[k];
        if (c.contains(S) || c.contains(u'"') ||
            (!c.isEmpty() && (c.front().unicode() <= 32 || c.back().unicode() <= 32))) {
            QString q = c;
            q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            r += u'"' + q + u'"';
        } else
            r += c;
    }
    return r;
}

} // namespace orv
