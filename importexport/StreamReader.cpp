#include "importexport/StreamReader.h"

#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// What a pass over a text's bytes finds of UTF-8 in it.
struct TypeParcoursUtf8
{
    // Well-formed multi-byte sequences, and bytes that belong to none.
    int64_t Valides = 0;
    int64_t Fautifs = 0;
};

// Which lines a pass notes: none (it only counts), those holding bytes that are not UTF-8, those
// holding a well-formed sequence.
enum class TypeNote : uint8_t { Rien, Fautifs, Valides };

// The lines whose details a text keeps at most: past them, a refused line says why without them.
constexpr size_t KDetailsMax = 10000;

TypeParcoursUtf8 ParcourirUtf8(const QByteArray& AOctets, qsizetype ADebut, TypeNote ANote = TypeNote::Rien,
                               TypeLectureTexte* ALecture = nullptr)
{
    TypeParcoursUtf8 r;
    const auto* o = reinterpret_cast<const uint8_t*>(AOctets.constData());
    const qsizetype n = AOctets.size();
    int ligne = 0;
    // Where the line began, and the characters UTF-8 has read of it so far (a stray byte read as
    // one replacement character).
    qsizetype debutLigne = ADebut, caracteres = 0;
    // The first bytes noted on a line, where they stand as the line is read, and their count.
    const auto noter = [&](qsizetype AColonne, const uint8_t* AOctetsNotes, int ALongueur) {
        std::vector<int>& lignes = ALecture->LignesFautives;
        std::vector<TypeLigneFautive>& details = ALecture->Details;
        if (!lignes.empty() && lignes.back() == ligne) {
            if (!details.empty() && details.back().Ligne == ligne)
                ++details.back().Nombre;
            return;
        }
        lignes.push_back(ligne);
        if (details.size() >= KDetailsMax)
            return;
        TypeLigneFautive d;
        d.Ligne = ligne;
        d.Colonne = int(std::min<qsizetype>(AColonne, INT32_MAX));
        d.Longueur = uint8_t(ALongueur);
        std::memcpy(d.Octets, AOctetsNotes, size_t(ALongueur));
        details.push_back(d);
    };
    for (qsizetype i = ADebut; i < n;) {
        const uint8_t c = o[i];
        if (c < 0x80) {
            ++caracteres;
            if (c == '\n' || (c == '\r' && !(i + 1 < n && o[i + 1] == '\n'))) {
                ++ligne;
                debutLigne = i + 1;
                caracteres = 0;
            }
            ++i;
            continue;
        }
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
        const int longueur = bon ? suite + 1 : 1;
        if (bon)
            ++r.Valides;
        else
            ++r.Fautifs;
        // The code page reads each byte as one character, UTF-8 a stray byte as one.
        if (ANote == TypeNote::Fautifs && !bon)
            noter(caracteres + 1, o + i, longueur);
        else if (ANote == TypeNote::Valides && bon)
            noter(i - debutLigne + 1, o + i, longueur);
        caracteres += bon && point > 0xFFFF ? 2 : 1;
        i += longueur;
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
        ParcourirUtf8(AOctets, 3, TypeNote::Fautifs, &lecture);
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
    const TypeParcoursUtf8 parcours = ParcourirUtf8(AOctets, 0);
    if (parcours.Valides == 0) {
        texte = QString();
        return DepuisWindows1252(AOctets);
    }
    // Well-formed sequences beside bytes that are not UTF-8. A code-page file forms one only
    // where an accented capital meets a symbol of 0x80-0xBF, while most of its accented letters
    // stand before a plain letter; a UTF-8 file holds stray bytes only where something else was
    // pasted into it. So the side that overwhelms the other is the file's encoding, and only
    // the lines holding the other side are refused: read either way they would be garbled.
    // Where neither overwhelms, no line beyond ASCII is read by a guess; the text shown is the
    // likelier one. The lines are noted in a second pass, only those of the reading chosen.
    const auto accablant = [](int64_t AMajorite, int64_t AMinorite) {
        return AMajorite >= KMajoriteEncodage && AMajorite >= KMajoriteEncodage * AMinorite;
    };
    if (accablant(parcours.Valides, parcours.Fautifs)) {
        lecture.Lecture = TypeLectureSansBOM::Utf8Majoritaire;
        ParcourirUtf8(AOctets, 0, TypeNote::Fautifs, &lecture);
        return texte;
    }
    texte = QString();
    if (accablant(parcours.Fautifs, parcours.Valides)) {
        lecture.Lecture = TypeLectureSansBOM::AnsiMajoritaire;
        ParcourirUtf8(AOctets, 0, TypeNote::Valides, &lecture);
        return DepuisWindows1252(AOctets);
    }
    // Every line beyond ASCII is then refused: the text shows them by itself, a list of them
    // would weigh more than a text of short lines.
    lecture.Lecture = TypeLectureSansBOM::Ambigu;
    if (parcours.Valides >= parcours.Fautifs)
        return utf8.decode(AOctets);
    return DepuisWindows1252(AOctets);
}

TTextStreamReader::TTextStreamReader(TStream& AStream, TypeEncodageSansBOM AEncodingSiPasBOM, int64_t ATailleMax)
    : FStream(AStream), FDefaultEncoding(AEncodingSiPasBOM), FTailleMax(ATailleMax)
{
    Rembobiner();
}

void TTextStreamReader::Rembobiner()
{
    // The text stays as read (Liberer gives it back): read again, the text of a large file would
    // be decoded anew at each pass (the columns, then the rows), and the freed copy left to the
    // allocator beside the new one.
    FCurseur = 0;
    FEnregistrementDebut = FEnregistrementFin = -1;
    FSansFermeture = INT_MAX;
}

void TTextStreamReader::Liberer()
{
    FCharge = false;
    FTexte = QString();
    std::vector<qsizetype>().swap(FReperes);
    FNbLignes = 0;
    FLigneBornes = -1;
    std::vector<int>().swap(FLignesFautives);
    std::vector<TypeLigneFautive>().swap(FDetails);
    FLecture = TypeLectureSansBOM::Sure;
    Rembobiner();
}

qsizetype TTextStreamReader::FinDeLigne(qsizetype ADebut) const
{
    const char16_t* d = reinterpret_cast<const char16_t*>(FTexte.constData());
    const qsizetype n = FTexte.size();
    qsizetype i = ADebut;
    while (i < n && d[i] != u'\r' && d[i] != u'\n')
        ++i;
    return i;
}

qsizetype TTextStreamReader::LigneSuivante(qsizetype AFin) const
{
    if (AFin + 1 < FTexte.size() && FTexte[AFin] == u'\r' && FTexte[AFin + 1] == u'\n')
        return AFin + 2;
    return AFin + 1;
}

void TTextStreamReader::Charger()
{
    if (FCharge)
        return;
    FStream.SetPosition(0);
    const int64_t taille = FStream.GetSize();
    if (taille > FTailleMax)
        throw EReadError(Format(StreamReader_RS_TexteTropGrand(), {taille, FTailleMax}));
    TypeLectureTexte lecture;
    if (!DecoderUtf8ParMorceaux(taille)) {
        QByteArray octets(qsizetype(taille), Qt::Uninitialized);
        FStream.ReadBuffer(octets.data(), taille);
        FStream.SetPosition(0);
        FTexte = DecoderTexte(octets, FDefaultEncoding, &lecture);
    }
    FLignesFautives = std::move(lecture.LignesFautives);
    FDetails = std::move(lecture.Details);
    FLecture = lecture.Lecture;
    const qsizetype n = FTexte.size();
    // A line break at the very end adds no empty line.
    for (qsizetype debut = 0; debut < n; debut = LigneSuivante(FinDeLigne(debut))) {
        if (FNbLignes % KPasReperes == 0)
            FReperes.push_back(debut);
        ++FNbLignes;
    }
    FCharge = true;
}

bool TTextStreamReader::DecoderUtf8ParMorceaux(int64_t ATaille)
{
    if (FDefaultEncoding != TypeEncodageSansBOM::Automatique || ATaille == 0)
        return false;
    // UTF-8 never takes more 16-bit units than it has bytes.
    QString texte(qsizetype(ATaille), Qt::Uninitialized);
    QChar* fin = texte.data();
    // A decoder that keeps nothing between two pieces, each ending where a character does, and
    // keeps a mark at a piece's start as the character it is there.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    constexpr qsizetype KMorceau = qsizetype(1) << 20;
    // A piece, and the bytes of a character the last one cut (4 at most).
    QByteArray morceau(qsizetype(std::min<int64_t>(ATaille, KMorceau)) + 4, Qt::Uninitialized);
    char* o = morceau.data();
    int64_t lus = 0;
    qsizetype reportes = 0;
    while (lus < ATaille) {
        const qsizetype n = qsizetype(std::min<int64_t>(ATaille - lus, KMorceau));
        FStream.ReadBuffer(o + reportes, n);
        const qsizetype disponibles = reportes + n;
        qsizetype debut = 0;
        if (lus == 0) {
            const QByteArrayView tete(o, disponibles);
            // UTF-16 by its mark, or without it (its NULs, below), is for the whole decoding.
            if (tete.startsWith("\xFF\xFE") || tete.startsWith("\xFE\xFF")) {
                FStream.SetPosition(0);
                return false;
            }
            // The mark, and a second one right after it, which a whole decoding also leaves out.
            if (tete.startsWith("\xEF\xBB\xBF"))
                debut = tete.sliced(3).startsWith("\xEF\xBB\xBF") ? 6 : 3;
        }
        lus += n;
        qsizetype coupe = disponibles;
        if (lus < ATaille) {
            qsizetype k = disponibles;
            for (int r = 0; r < 3 && k > debut && (uint8_t(o[k - 1]) & 0xC0) == 0x80; ++r)
                --k;
            if (k > debut && uint8_t(o[k - 1]) >= 0xC0)
                coupe = k - 1;
        }
        // A NUL or a byte that is not UTF-8: the whole decoding says what the text is.
        if (std::memchr(o + debut, 0, size_t(disponibles - debut)) != nullptr) {
            FStream.SetPosition(0);
            return false;
        }
        fin = utf8.appendToBuffer(fin, QByteArrayView(o + debut, coupe - debut));
        if (utf8.hasError()) {
            FStream.SetPosition(0);
            return false;
        }
        reportes = disponibles - coupe;
        std::memmove(o, o + coupe, size_t(reportes));
    }
    FStream.SetPosition(0);
    texte.resize(fin - texte.constData());
    FTexte = std::move(texte);
    return true;
}

std::pair<qsizetype, qsizetype> TTextStreamReader::Bornes(int APosition)
{
    if (APosition != FLigneBornes) {
        int l;
        qsizetype debut;
        if (FLigneBornes >= 0 && APosition == FLigneBornes + 1) {
            l = APosition;
            debut = LigneSuivante(FFinBornes);
        } else {
            l = APosition / KPasReperes * KPasReperes;
            debut = FReperes[size_t(APosition / KPasReperes)];
        }
        qsizetype fin = FinDeLigne(debut);
        for (; l < APosition; ++l) {
            debut = LigneSuivante(fin);
            fin = FinDeLigne(debut);
        }
        FLigneBornes = APosition;
        FDebutBornes = debut;
        FFinBornes = fin;
    }
    return {FDebutBornes, FFinBornes};
}

QString TTextStreamReader::Ligne(int APosition)
{
    Charger();
    if (APosition < 0 || APosition >= FNbLignes)
        return QString();
    const auto [d, f] = Bornes(APosition);
    return FTexte.mid(d, f - d);
}

bool TTextStreamReader::LigneFautive(int APosition)
{
    Charger();
    if (FLecture == TypeLectureSansBOM::Ambigu) {
        // Either reading gives a character beyond ASCII for every byte beyond it, and only there.
        if (APosition < 0 || APosition >= FNbLignes)
            return false;
        const auto [d, f] = Bornes(APosition);
        const char16_t* t = reinterpret_cast<const char16_t*>(FTexte.constData());
        return std::any_of(t + d, t + f, [](char16_t c) { return c >= 0x80; });
    }
    return std::binary_search(FLignesFautives.begin(), FLignesFautives.end(), APosition);
}

const TypeLigneFautive* TTextStreamReader::DefautLigne(int APosition)
{
    Charger();
    const auto it = std::lower_bound(FDetails.begin(), FDetails.end(), APosition);
    return it != FDetails.end() && it->Ligne == APosition ? &*it : nullptr;
}

TypeLectureSansBOM TTextStreamReader::Lecture()
{
    Charger();
    return FLecture;
}

int TTextStreamReader::FinEnregistrement(int APosition, QChar ASeparateur)
{
    Charger();
    const int n = FNbLignes;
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
    const QChar* t = FTexte.constData();
    if (ASeparateur != FSansFermetureSeparateur) {
        FSansFermeture = INT_MAX;
        FSansFermetureSeparateur = ASeparateur;
    }
    for (int l = APosition; l < n; ++l) {
        // Open at the start of a line from which a quote is known to close nowhere: nor will
        // this one.
        if (l > APosition && l >= FSansFermeture)
            break;
        const auto [d, f] = Bornes(l);
        for (qsizetype i = d; i < f; ++i) {
            const QChar c = t[i];
            if (guillemets) {
                if (c == u'"') {
                    if (i + 1 < f && t[i + 1] == u'"')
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
    // Open to the end: every line after the first was entered with the quote open, and the
    // state at a line's start is all the reading depends on.
    if (fin == APosition && guillemets)
        FSansFermeture = std::min(FSansFermeture, APosition + 1);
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
    if (APosition < 0 || APosition >= FNbLignes)
        return false;
    const auto [d, f] = Bornes(APosition);
    return orv::LigneBlanche(QStringView(FTexte).mid(d, f - d), ASeparateur);
}

QStringView TTextStreamReader::VueLignes(int ADebut, int AFin)
{
    Charger();
    const int n = FNbLignes;
    if (ADebut < 0 || ADebut >= n || AFin < ADebut)
        return QStringView();
    const qsizetype d = Bornes(ADebut).first;
    const qsizetype f = Bornes(std::min(AFin, n - 1)).second;
    return QStringView(FTexte).mid(d, f - d);
}

QStringView TTextStreamReader::VueEnregistrement(QChar ASeparateur)
{
    Charger();
    if (FCurseur >= FNbLignes)
        return QStringView();
    const int fin = FinEnregistrement(FCurseur, ASeparateur);
    const QStringView texte = VueLignes(FCurseur, fin);
    FCurseur = fin + 1;
    return texte;
}

QString TTextStreamReader::ReadLine()
{
    Charger();
    if (FCurseur >= FNbLignes)
        return QString();
    return Ligne(FCurseur++);
}

bool TTextStreamReader::Eof()
{
    Charger();
    return FCurseur >= FNbLignes;
}

int TTextStreamReader::GetNbLignes()
{
    Charger();
    return FNbLignes;
}

namespace {

// Walks the cells of a line as DecouperLigne reads them, handing each to ACellule: where it
// starts and ends in ALigne (quotes included), and whether it opens with a quote. False when a
// quoted cell has no closing quote (the cell then runs to the line's end). Linear in the line.
template <typename TypeRappel>
bool ParcourirCellules(QStringView L, QChar S, TypeRappel&& ACellule)
{
    const qsizetype n = L.size();
    if (n == 0)
        return true;
    qsizetype i = 0;
    while (true) {
        const qsizetype debut = i;
        const bool guillemet = i < n && L[i] == u'"';
        bool ferme = true;
        if (guillemet) {
            ++i;
            ferme = false;
            while (i < n) {
                if (L[i] == u'"') {
                    if (i + 1 < n && L[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    ferme = true;
                    break;
                }
                ++i;
            }
            if (!ferme) {
                ACellule(debut, n, true);
                return false;
            }
        }
        // What follows the closing quote up to the separator stays in the cell.
        const qsizetype fin = L.indexOf(S, i);
        ACellule(debut, fin < 0 ? n : fin, guillemet);
        if (fin < 0)
            return true;
        i = fin + 1;
    }
}

} // namespace

qsizetype CompterCellules(QStringView L, QChar S, bool* AFermee, qsizetype* ALongueurMax)
{
    qsizetype n = 0, longueur = 0;
    // Without a quote, only the separators count: one tight pass.
    if (!L.isEmpty() && !L.contains(u'"')) {
        const char16_t* d = L.utf16();
        const char16_t s = S.unicode();
        qsizetype debut = 0;
        for (qsizetype i = 0; i < L.size(); ++i)
            if (d[i] == s) {
                longueur = std::max(longueur, i - debut);
                debut = i + 1;
                ++n;
            }
        if (AFermee)
            *AFermee = true;
        if (ALongueurMax)
            *ALongueurMax = std::max(longueur, L.size() - debut);
        return n + 1;
    }
    const bool fermee = ParcourirCellules(L, S, [&](qsizetype ADebut, qsizetype AFin, bool) {
        ++n;
        longueur = std::max(longueur, AFin - ADebut);
    });
    if (AFermee)
        *AFermee = fermee;
    if (ALongueurMax)
        *ALongueurMax = longueur;
    return n;
}

namespace {
// Hands ARun the runs of the quoted cell at ADebut..AFin of L, its quotes removed, "" read as one.
template <typename TypeRun>
void RunsCellule(QStringView L, qsizetype ADebut, qsizetype AFin, TypeRun&& ARun)
{
    qsizetype i = ADebut + 1;
    while (i < AFin) {
        const qsizetype q = L.indexOf(u'"', i);
        if (q < 0 || q >= AFin) {
            ARun(L.mid(i, AFin - i));
            return;
        }
        ARun(L.mid(i, q - i));
        if (q + 1 < AFin && L[q + 1] == u'"') {
            ARun(L.mid(q, 1));
            i = q + 2;
            continue;
        }
        ARun(L.mid(q + 1, AFin - q - 1));
        return;
    }
}

// The value of the cell at ADebut..AFin of L, as DecouperLigne makes it.
QString Cellule(QStringView L, qsizetype ADebut, qsizetype AFin, bool AGuillemet)
{
    if (!AGuillemet)
        return L.mid(ADebut, AFin - ADebut).toString();
    // Made at its own size at once: a cell of doubled quotes holds half its length as written,
    // and a value kept at the cell's length would weigh twice what it holds.
    qsizetype taille = 0;
    RunsCellule(L, ADebut, AFin, [&](QStringView ARun) { taille += ARun.size(); });
    QString cellule;
    cellule.reserve(taille);
    RunsCellule(L, ADebut, AFin, [&](QStringView ARun) { cellule += ARun; });
    return cellule;
}
} // namespace

bool DecouperLigne(QStringView L, QChar S, QStringList& C)
{
    C.clear();
    return ParcourirCellules(L, S, [&](qsizetype ADebut, qsizetype AFin, bool AGuillemet) {
        C << Cellule(L, ADebut, AFin, AGuillemet);
    });
}

bool BornesCellules(QStringView L, QChar S, std::vector<TypeBornesCellule>& B)
{
    B.clear();
    return ParcourirCellules(L, S, [&](qsizetype ADebut, qsizetype AFin, bool AGuillemet) {
        B.push_back({ADebut, AFin, AGuillemet});
    });
}

QString TCelluleTexte::Valeur() const
{
    if (FDebut == 0 && FFin == FTexte.size() && !FGuillemets)
        return FTexte;
    // Its quotes are looked for within the cell alone, not through the rest of the text.
    return Cellule(QStringView(FTexte).left(FFin), FDebut, FFin, FGuillemets);
}

namespace {
// The invisible characters a directory's matching maps to nothing: every format character (the
// soft hyphen, the zero-width space and joiners, the marks and isolates of writing direction,
// the word joiner, the zero-width no-break space, the tag characters among them), the combining
// grapheme joiner, the Mongolian soft hyphen and variation selectors, the variation selectors
// (the supplementary ones too) and the object replacement character; and the letters drawn as
// nothing that the standard marks ignorable as those: the Hangul fillers (of a blank name's usual
// tricks) and the Khmer inherent vowels.
bool EstInvisible(char32_t u)
{
    return QChar::category(u) == QChar::Other_Format || u == 0x034F || u == 0x1806 || (u >= 0x180B && u <= 0x180D) ||
           (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xE0000 && u <= 0xE007F) || (u >= 0xE0100 && u <= 0xE01EF) ||
           u == 0xFFFC || u == 0x115F || u == 0x1160 || u == 0x17B4 || u == 0x17B5 || u == 0x3164 || u == 0xFFA0;
}
} // namespace

bool BlancOuInvisible(char32_t ACaractere)
{
    return QChar::isSpace(ACaractere) || EstInvisible(ACaractere);
}

bool LigneBlanche(QStringView ALigne, QChar ASeparateur)
{
    // By code points: the tag characters and the supplementary variation selectors stand beyond
    // the basic plane, as two units each.
    bool guillemets = false;
    for (qsizetype i = 0; i < ALigne.size(); ++i) {
        const QChar c = ALigne[i];
        if (c == u'"') {
            guillemets = true;
            continue;
        }
        if (c == ASeparateur)
            continue;
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < ALigne.size() && ALigne[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(c, ALigne[++i]);
        if (!BlancOuInvisible(u))
            return false;
    }
    if (!guillemets)
        return true;
    // Empty quoted cells, as some spreadsheets write an empty row; a quote left open is a row.
    // Only quotes, separators and blanks are left: a cell holds a value when a separator or a
    // quote stands in it beyond its own opening and closing ones. Walked without making the
    // cells, which a line of ";" would give by the million.
    // A tab or a space as the separator is a blank in a quoted cell too.
    bool blanche = true;
    const bool separateurBlanc = BlancOuInvisible(ASeparateur.unicode());
    const bool fermee = ParcourirCellules(ALigne, ASeparateur, [&](qsizetype ADebut, qsizetype AFin, bool AGuillemet) {
        int fermantes = AGuillemet ? 1 : 0;
        for (qsizetype i = ADebut + (AGuillemet ? 1 : 0); i < AFin && blanche; ++i)
            if ((ALigne[i] == ASeparateur && !separateurBlanc) || (ALigne[i] == u'"' && fermantes-- == 0))
                blanche = false;
    });
    return fermee && blanche;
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
