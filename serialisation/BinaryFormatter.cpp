#include "serialisation/BinaryFormatter.h"

#include "serialisation/BorneTextesLus.h"

#include "platform/rtl/Threads.h"
#include "platform/rtti/ValeurNative.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// Strings up to this many UTF-16 units are encoded on the stack (at most 3 bytes each when no
// surrogate is among them).
constexpr qsizetype TexteEncodeSurPile = 1024;

// The leading ASCII units of ATexte narrowed into AOctets, sixteen at a time where the processor
// allows: their count. Most strings are ASCII throughout.
qsizetype RetrecirAscii(const char16_t* ATexte, qsizetype ALongueur, uint8_t* AOctets)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i horsAscii = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= ALongueur; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ATexte + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ATexte + i + 8));
        const __m128i bits = _mm_and_si128(_mm_or_si128(a, b), horsAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(bits, zero)) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(AOctets + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < ALongueur && ATexte[i] < 0x80; ++i)
        AOctets[i] = uint8_t(ATexte[i]);
    return i;
}

// UTF-8 of ATexte into AOctets (room for 3 bytes a unit): the byte count, or -1 when a surrogate
// is met, whose handling (a pair, or a lone one replaced) is left to the library.
int32_t EncoderUtf8SansSubstitution(const QChar* ATexte, qsizetype ALongueur, char* AOctets)
{
    const auto* texte = reinterpret_cast<const char16_t*>(ATexte);
    auto* sortie = reinterpret_cast<uint8_t*>(AOctets);
    const qsizetype ascii = RetrecirAscii(texte, ALongueur, sortie);
    sortie += ascii;
    for (qsizetype i = ascii; i < ALongueur; ++i) {
        const char16_t c = texte[i];
        if (c < 0x80)
            *sortie++ = uint8_t(c);
        else if (c < 0x800) {
            *sortie++ = uint8_t(0xC0 | (c >> 6));
            *sortie++ = uint8_t(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF)
            return -1;
        else {
            *sortie++ = uint8_t(0xE0 | (c >> 12));
            *sortie++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
            *sortie++ = uint8_t(0x80 | (c & 0x3F));
        }
    }
    return int32_t(sortie - reinterpret_cast<uint8_t*>(AOctets));
}

// AOctets widened into ATexte's own block when they are all ASCII (ATexte then holds them);
// false, ATexte untouched, otherwise.
bool ElargirAscii(const char* AOctets, int32_t ATaille, QString& ATexte)
{
    uint8_t bits = 0;
    for (int32_t i = 0; i < ATaille; ++i)
        bits |= uint8_t(AOctets[i]);
    if (bits >= 0x80)
        return false;
    ATexte.resize(ATaille);
    char16_t* texte = reinterpret_cast<char16_t*>(ATexte.data());
    for (int32_t i = 0; i < ATaille; ++i)
        texte[i] = char16_t(uint8_t(AOctets[i]));
    return true;
}

// The ordinal of an enumeration value, by the width the type gives (any other width: 0).
uint32_t LireOrdinal(const void* AValeur, TOrdType AOrdType)
{
    switch (AOrdType) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: return *static_cast<const uint8_t*>(AValeur);
    case TOrdType::otSWord:
    case TOrdType::otUWord: return *static_cast<const uint16_t*>(AValeur);
    case TOrdType::otSLong:
    case TOrdType::otULong: return *static_cast<const uint32_t*>(AValeur);
    }
    return 0;
}

void EcrireOrdinal(void* AValeur, TOrdType AOrdType, uint32_t AOrdinal)
{
    switch (AOrdType) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: *static_cast<uint8_t*>(AValeur) = uint8_t(AOrdinal); break;
    case TOrdType::otSWord:
    case TOrdType::otUWord: *static_cast<uint16_t*>(AValeur) = uint16_t(AOrdinal); break;
    case TOrdType::otSLong:
    case TOrdType::otULong: *static_cast<uint32_t*>(AValeur) = AOrdinal; break;
    }
}

bool HorsBornes(uint32_t AOrdinal, const TTypeInfo* ATypeInfo)
{
    return AOrdinal < uint32_t(ATypeInfo->MinValue) || AOrdinal > uint32_t(ATypeInfo->MaxValue);
}

// The memory image of a set: its byte count and the bits that stand for no element.
struct TImageEnsemble
{
    int32_t Taille;
    uint8_t MasqueSousMin;
    uint8_t MasqueSurMax;

    explicit TImageEnsemble(const TTypeInfo* ATypeInfo)
    {
        int64_t min = ATypeInfo->TypeElement->MinValue;
        int64_t max = ATypeInfo->TypeElement->MaxValue;
        Taille = int32_t(((max & ~int64_t(7)) - (min & ~int64_t(7))) / 8 + 1);
        MasqueSousMin = uint8_t((1u << (min - 8 * (min / 8))) - 1);
        MasqueSurMax = uint8_t(~((2u << (max % 8)) - 1));
    }

    bool BitsHorsBornes(const uint8_t* AOctets) const
    {
        return (AOctets[0] & MasqueSousMin) != 0 || (AOctets[Taille - 1] & MasqueSurMax) != 0;
    }
};

// A part of a stream seen as a stream of its own, for reading: reads stop at its end, seeks stay
// inside it, and its position is the underlying stream's (moved by its reads).
class TFenetreFlux : public TStream
{
public:
    void Ouvrir(TStream* ABase, int64_t ADebut, int64_t AFin)
    {
        FBase = ABase;
        FDebut = ADebut;
        FFin = AFin;
    }
    TStream* Base() const { return FBase; }
    int64_t Fin() const { return FFin; }

    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        const int64_t reste = FFin - FBase->GetPosition();
        if (ACount <= 0 || reste <= 0)
            return 0;
        return FBase->Read(ABuffer, int32_t(std::min<int64_t>(ACount, reste)));
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override
    {
        const int64_t position = FBase->GetPosition() - FDebut;
        if (AOrigin == TSeekOrigin::soCurrent && AOffset == 0)
            return position;
        const int64_t cible = PositionApresSeek(position, FFin - FDebut, AOffset, AOrigin);
        return FBase->Seek(FDebut + cible, TSeekOrigin::soBeginning) - FDebut;
    }
    int64_t GetSize() override { return FFin - FDebut; }

private:
    TStream* FBase = nullptr;
    int64_t FDebut = 0;
    int64_t FFin = 0;
};

TMemoryStream* FluxMemoire(TStream* AFlux)
{
    // Asked for every string read: the stream's class is told apart without a cast when it is
    // exactly a memory stream.
    if (AFlux == nullptr)
        return nullptr;
    if (typeid(*AFlux) == typeid(TMemoryStream))
        return static_cast<TMemoryStream*>(AFlux);
    return dynamic_cast<TMemoryStream*>(AFlux);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBinaryFormatter

int32_t TBinaryFormatter::EcrireOctets(const void* ABuffer, int32_t ACount)
{
    if (GetFlux()->Write(ABuffer, ACount) != std::max(ACount, 0))
        return EchecEcriture();
    return ACount;
}

int32_t TBinaryFormatter::LireOctets(void* ABuffer, int32_t ACount)
{
    if (GetFlux()->Read(ABuffer, ACount) != std::max(ACount, 0))
        return EchecLecture();
    return ACount;
}

int32_t TBinaryFormatter::LireTaille(int32_t& ATaille)
{
    ATaille = 0;
    if (LireOctets(&ATaille, 4) < 0)
        return -1;
    if (ATaille <= 0) {
        ATaille = 0;
        return 4;
    }
    TStream* flux = GetFlux();
    if (ATaille > flux->Restant()) {
        // Nothing is allocated for bytes that are not there; what remains is consumed, as a
        // short read consumes it.
        flux->Seek(0, TSeekOrigin::soEnd);
        ATaille = 0;
        return EchecLecture();
    }
    return 4;
}

const char* TBinaryFormatter::OctetsEnPlace(int32_t ATaille)
{
    TStream* flux = GetFlux();
    if (flux && typeid(*flux) == typeid(TFenetreFlux))
        flux = static_cast<TFenetreFlux*>(flux)->Base();
    TMemoryStream* memoire = FluxMemoire(flux);
    if (memoire == nullptr)
        return nullptr;
    int64_t position = memoire->GetPosition();
    memoire->SetPosition(position + ATaille);
    // Read-only: a stream that adopted its bytes keeps reading them where they lie.
    return reinterpret_cast<const char*>(std::as_const(*memoire).Memory() + position);
}

int32_t TBinaryFormatter::TailleMinimaleLue(const TTypeInfo* AType) const
{
    // As Read takes them: scalars, enumerations, sets and counts are buffers; strings and class
    // names a byte count and their bytes.
    int32_t tampon = 0;
    switch (AType->Kind) {
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkDynArray: tampon = 4; break;
    case TTypeKind::tkSet: tampon = TImageEnsemble(AType).Taille; break;
    case TTypeKind::tkInteger:
        switch (AType->OrdType) {
        case TOrdType::otSByte:
        case TOrdType::otUByte: tampon = 1; break;
        case TOrdType::otSWord:
        case TOrdType::otUWord: tampon = 2; break;
        case TOrdType::otSLong:
        case TOrdType::otULong: tampon = 4; break;
        }
        break;
    case TTypeKind::tkInt64: tampon = 8; break;
    case TTypeKind::tkFloat:
        switch (AType->FloatType) {
        case TFloatType::ftSingle: tampon = 4; break;
        case TFloatType::ftDouble: tampon = 8; break;
        case TFloatType::ftExtended: tampon = 10; break;
        case TFloatType::ftComp:
        case TFloatType::ftCurr: return 1;
        }
        break;
    case TTypeKind::tkUString:
    case TTypeKind::tkClassRef: return 4;
    default: return 1;
    }
    return tampon == 0 ? 1 : TailleEnTeteTampon() + tampon;
}

int32_t TBinaryFormatter::WriteBuffer(const void* ABuffer, int32_t ACount)
{
    return EcrireOctets(ABuffer, ACount);
}

int32_t TBinaryFormatter::ReadBuffer(void* ABuffer, int32_t ACount)
{
    return LireOctets(ABuffer, ACount);
}

int32_t TBinaryFormatter::WriteBoolean(bool AValeur)
{
    uint8_t octet = AValeur ? 1 : 0;
    return EcrireScalaire(octet);
}

int32_t TBinaryFormatter::ReadBoolean(bool& AValeur)
{
    // Read as a byte: any value other than 0 is True.
    uint8_t octet = 0;
    int32_t resultat = LireScalaire(octet);
    if (resultat > 0)
        AValeur = octet != 0;
    return resultat;
}

// The scalars move as their raw bytes.
#define ORV_PAIRE_SCALAIRE(Nom, Type)                                                                                  \
    int32_t TBinaryFormatter::Write##Nom(Type AValeur)                                                                 \
    {                                                                                                                  \
        return EcrireScalaire(AValeur);                                                                                \
    }                                                                                                                  \
    int32_t TBinaryFormatter::Read##Nom(Type& AValeur)                                                                 \
    {                                                                                                                  \
        return LireScalaire(AValeur);                                                                                  \
    }

ORV_PAIRE_SCALAIRE(Char, char16_t)
ORV_PAIRE_SCALAIRE(ShortInt, int8_t)
ORV_PAIRE_SCALAIRE(SmallInt, int16_t)
ORV_PAIRE_SCALAIRE(Integer, int32_t)
ORV_PAIRE_SCALAIRE(Int64, int64_t)
ORV_PAIRE_SCALAIRE(Byte, uint8_t)
ORV_PAIRE_SCALAIRE(Word, uint16_t)
ORV_PAIRE_SCALAIRE(Cardinal, uint32_t)
ORV_PAIRE_SCALAIRE(Single, float)
ORV_PAIRE_SCALAIRE(Double, double)

#undef ORV_PAIRE_SCALAIRE

int32_t TBinaryFormatter::WriteDateTime(TDateTime AValeur)
{
    return WriteDouble(AValeur.Valeur);
}
int32_t TBinaryFormatter::ReadDateTime(TDateTime& AValeur)
{
    return ReadDouble(AValeur.Valeur);
}

int32_t TBinaryFormatter::WriteExtended(Extended AValeur)
{
    // The x87 value lies in the first 10 bytes, significand first.
    return WriteBuffer(&AValeur, 10);
}

int32_t TBinaryFormatter::ReadExtended(Extended& AValeur)
{
    return ReadBuffer(&AValeur, 10);
}

int32_t TBinaryFormatter::WriteGUID(const TGUID& AValeur)
{
    auto octets = GUIDVersOctets(AValeur);
    return WriteBuffer(octets.data(), 16);
}

int32_t TBinaryFormatter::ReadGUID(TGUID& AValeur)
{
    std::array<uint8_t, 16> octets = GUIDVersOctets(AValeur);
    int32_t resultat = ReadBuffer(octets.data(), 16);
    AValeur = GUIDDepuisOctets(octets.data());
    return resultat;
}

int32_t TBinaryFormatter::WriteString(const QString& AValeur)
{
    // Most strings are a few hundred characters at most: in UTF-8 they are written with their
    // length at once from the stack, without an intermediate array. A surrogate goes the
    // library's way, which settles what a lone one becomes.
    const qsizetype longueur = AValeur.size();
    if (longueur <= TexteEncodeSurPile && Encodage() == TEncoding::UTF8()) {
        char tampon[4 + 3 * TexteEncodeSurPile];
        if (const int32_t taille = EncoderUtf8SansSubstitution(AValeur.constData(), longueur, tampon + 4);
            taille >= 0) {
            std::memcpy(tampon, &taille, 4);
            return EcrireOctets(tampon, 4 + taille) < 0 ? -1 : 4 + taille;
        }
    }
    QByteArray octets = Encodage()->GetBytes(AValeur);
    if (octets.size() > std::numeric_limits<int32_t>::max())
        return EchecEcriture();
    int32_t taille = int32_t(octets.size());
    if (EcrireOctets(&taille, 4) < 0)
        return -1;
    if (taille > 0 && EcrireOctets(octets.constData(), taille) < 0)
        return -1;
    return 4 + taille;
}

namespace {

thread_local int32_t GBorneTextesLus = 0;
thread_local const TypeControleTableauTextes* GControleTableauTextes = nullptr;
thread_local TypeControleNombreElements GControleNombreElements = nullptr;

// No encoding takes more bytes than this for one UTF-16 code unit (UTF-8 three, UTF-32 four).
constexpr int64_t OctetsParUniteMax = 4;

} // namespace

TPorteeBorneTextesLus::TPorteeBorneTextesLus(int32_t ALongueurMax) : FPrecedente(GBorneTextesLus)
{
    GBorneTextesLus = ALongueurMax;
}

TPorteeBorneTextesLus::~TPorteeBorneTextesLus()
{
    GBorneTextesLus = FPrecedente;
}

int32_t TPorteeBorneTextesLus::Courante()
{
    return GBorneTextesLus;
}

TPorteeControleTableauTextes::TPorteeControleTableauTextes(const TypeControleTableauTextes* AControle)
    : FPrecedent(GControleTableauTextes)
{
    GControleTableauTextes = AControle;
}

TPorteeControleTableauTextes::~TPorteeControleTableauTextes()
{
    GControleTableauTextes = FPrecedent;
}

const TypeControleTableauTextes* TPorteeControleTableauTextes::Courant()
{
    return GControleTableauTextes;
}

TPorteeControleNombreElements::TPorteeControleNombreElements(TypeControleNombreElements AControle)
    : FPrecedent(GControleNombreElements)
{
    GControleNombreElements = AControle;
}

TPorteeControleNombreElements::~TPorteeControleNombreElements()
{
    GControleNombreElements = FPrecedent;
}

TypeControleNombreElements TPorteeControleNombreElements::Courant()
{
    return GControleNombreElements;
}

int32_t TBinaryFormatter::ReadString(QString& AValeur)
{
    int32_t taille = 0;
    // The string is emptied by a read that fails, as by one that raises; only one that succeeds
    // may keep its block.
    int32_t lu = -1;
    try {
        lu = LireTaille(taille);
    } catch (...) {
        AValeur.clear();
        throw;
    }
    if (lu < 0) {
        AValeur.clear();
        return -1;
    }
    if (taille == 0) {
        AValeur.clear();
        return 4;
    }
    if (const int32_t borne = GBorneTextesLus; borne > 0 && int64_t(taille) > OctetsParUniteMax * borne) {
        // Longer than the bound whatever its characters: passed over, a text just past the bound
        // in its stead (TPorteeBorneTextesLus).
        GetFlux()->Seek(taille, TSeekOrigin::soCurrent);
        AValeur = QString(qsizetype(borne) + 1, u'x');
        return 4 + taille;
    }
    if (const char* enPlace = OctetsEnPlace(taille)) {
        // ASCII bytes are their characters: a string of the caller's that owns room enough
        // takes them where it lies, as the names read one order after another do.
        if (Encodage() == TEncoding::UTF8() && AValeur.isDetached() && AValeur.capacity() >= taille &&
            ElargirAscii(enPlace, taille, AValeur))
            return 4 + taille;
        AValeur = Encodage()->GetString(QByteArrayView(enPlace, taille));
        return 4 + taille;
    }
    AValeur.clear();
    QByteArray octets(taille, Qt::Uninitialized);
    if (LireOctets(octets.data(), taille) < 0)
        return -1;
    AValeur = Encodage()->GetString(octets);
    return 4 + taille;
}

int32_t TBinaryFormatter::WriteFlux(TStream* AFlux)
{
    int64_t tailleFlux = AFlux->GetSize();
    if (tailleFlux > std::numeric_limits<int32_t>::max())
        return EchecEcriture();
    int32_t taille = int32_t(tailleFlux);
    int32_t resultat = EcrireOctets(&taille, 4);
    if (resultat < 0 || taille < 1)
        return resultat;
    AFlux->SetPosition(0);
    if (auto* memoire = dynamic_cast<TMemoryStream*>(AFlux)) {
        if (EcrireOctets(memoire->Memory(), taille) < 0)
            return -1;
        memoire->SetPosition(taille);
        return 4 + taille;
    }
    std::vector<uint8_t> tampon(size_t(std::min(taille, 64 * 1024)));
    for (int32_t reste = taille; reste > 0;) {
        int32_t morceau = std::min(reste, int32_t(tampon.size()));
        if (AFlux->Read(tampon.data(), morceau) != morceau)
            return EchecEcriture();
        if (EcrireOctets(tampon.data(), morceau) < 0)
            return -1;
        reste -= morceau;
    }
    return 4 + taille;
}

int32_t TBinaryFormatter::ReadFlux(TStream* AFlux)
{
    int32_t taille = 0;
    if (LireTaille(taille) < 0)
        return -1;
    if (taille == 0)
        return 4;
    if (const char* enPlace = OctetsEnPlace(taille)) {
        if (AFlux->Write(enPlace, taille) != taille)
            return EchecLecture();
        return 4 + taille;
    }
    std::vector<uint8_t> tampon(size_t(std::min(taille, 64 * 1024)));
    for (int32_t reste = taille; reste > 0;) {
        int32_t morceau = std::min(reste, int32_t(tampon.size()));
        if (LireOctets(tampon.data(), morceau) < 0 || AFlux->Write(tampon.data(), morceau) != morceau)
            return EchecLecture();
        reste -= morceau;
    }
    return 4 + taille;
}

int32_t TBinaryFormatter::EcrireDebutElement(const QString&)
{
    return 0;
}
int32_t TBinaryFormatter::LireDebutElement(const QString&)
{
    return 0;
}
int32_t TBinaryFormatter::EcrireFinElement()
{
    return 0;
}
int32_t TBinaryFormatter::LireFinElement()
{
    return 0;
}

int32_t TBinaryFormatter::Write(const void* AValeur, const TTypeInfo* ATypeInfo)
{
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkEnumeration: {
        uint32_t ordinal = LireOrdinal(AValeur, ATypeInfo->OrdType);
        if (GetAvecException() && HorsBornes(ordinal, ATypeInfo))
            throw ERangeError(SysUtils_RS_ErreurEcritureFlux());
        return WriteLongWord(ordinal);
    }
    case TTypeKind::tkSet: {
        TImageEnsemble image(ATypeInfo);
        if (GetAvecException() && image.BitsHorsBornes(static_cast<const uint8_t*>(AValeur)))
            throw ERangeError(SysUtils_RS_ErreurEcritureFlux());
        return WriteBuffer(AValeur, image.Taille);
    }
    case TTypeKind::tkDynArray: {
        const TTypeInfo* element = ATypeInfo->TypeElement;
        if (element == nullptr)
            throw Exception(BinaryFormatter_RS_TypeElementsInconnu_S().arg(ATypeInfo->Nom));
        const TOperationsTableauDynamique* tableau = ATypeInfo->OperationsTableau;
        int64_t longueur = tableau->Longueur(AValeur);
        if (longueur > std::numeric_limits<int32_t>::max())
            return EchecEcriture();
        int32_t total = WriteLongInt(int32_t(longueur));
        for (int64_t i = 0; i < longueur; ++i)
            total = Cumuler(total, Write(tableau->ElementConst(AValeur, i), element));
        return total;
    }
    default: return TCustomFormateur::Write(AValeur, ATypeInfo);
    }
}

int32_t TBinaryFormatter::Read(void* AValeur, const TTypeInfo* ATypeInfo)
{
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkEnumeration: {
        uint32_t ordinal = 0;
        int32_t resultat = ReadLongWord(ordinal);
        if (resultat > 0) {
            if (HorsBornes(ordinal, ATypeInfo))
                throw ERangeError(SysUtils_RS_ErreurLectureFlux());
            EcrireOrdinal(AValeur, ATypeInfo->OrdType, ordinal);
        }
        return resultat;
    }
    case TTypeKind::tkSet: {
        // Read aside and checked, so that the variable never holds bits outside its bounds.
        TImageEnsemble image(ATypeInfo);
        uint8_t octets[32] = {};
        int32_t resultat = ReadBuffer(octets, image.Taille);
        if (resultat > 0) {
            if (image.BitsHorsBornes(octets))
                throw ERangeError(SysUtils_RS_ErreurLectureFlux());
            std::memcpy(AValeur, octets, size_t(image.Taille));
        }
        return resultat;
    }
    case TTypeKind::tkDynArray: {
        const TTypeInfo* element = ATypeInfo->TypeElement;
        if (element == nullptr)
            throw Exception(BinaryFormatter_RS_TypeElementsInconnu_S().arg(ATypeInfo->Nom));
        int32_t longueur = 0;
        int32_t total = ReadLongInt(longueur);
        if (total < 0)
            return total; // the count is unknown: the array is left as it was
        // A count of more elements than the bytes left can hold is a short read, refused before
        // anything is allocated for it.
        if (longueur < 0 || int64_t(longueur) * TailleMinimaleLue(element) > GetFlux()->Restant())
            return EchecLecture();
        // Read aside: the array takes the elements once all are read, and is left as it was
        // when one cannot be.
        const TOperationsTableauDynamique* tableau = ATypeInfo->OperationsTableau;
        TValeurNative lu(ATypeInfo);
        tableau->Redimensionner(lu.Adresse(), longueur);
        for (int32_t i = 0; i < longueur; ++i)
            total = Cumuler(total, Read(tableau->Element(lu.Adresse(), i), element));
        if (total >= 0)
            tableau->Echanger(AValeur, lu.Adresse());
        return total;
    }
    default: return TCustomFormateur::Read(AValeur, ATypeInfo);
    }
}

// ---------------------------------------------------------------------------------------------
// TBinaryFormatterWithSize

TBinaryFormatterWithSize::TBinaryFormatterWithSize(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux)
    : TBinaryFormatter(AEncodage, AFlux, ALibererFlux)
{
    DesactiverElementsAutomatiques();
}

TBinaryFormatterWithSize::~TBinaryFormatterWithSize() = default;

Ref<IFormatter> TBinaryFormatterWithSize::CreerBinaryFormatterWithSize(const TEncoding* AEncodage, TStream* AFlux,
                                                                       bool ALibererFlux)
{
    auto* formateur = Creer<TBinaryFormatterWithSize>(AEncodage, AFlux, ALibererFlux);
    Ref<IFormatter> resultat(static_cast<IFormatter*>(formateur));
    formateur->LibererQuandInutilise();
    return resultat;
}

TStream* TBinaryFormatterWithSize::GetFlux()
{
    if (FProfondeur == 0)
        return TBinaryFormatter::GetFlux();
    const TypeNiveau& niveau = FNiveaux[size_t(FProfondeur - 1)];
    if (niveau.Lu)
        return niveau.Fenetre.get();
    return niveau.Tampon.get();
}

TMemoryStream* TBinaryFormatterWithSize::GetFluxElement()
{
    if (FNiveaux.size() == size_t(FProfondeur))
        FNiveaux.emplace_back();
    TypeNiveau& niveau = FNiveaux[size_t(FProfondeur)];
    if (!niveau.Tampon)
        niveau.Tampon.reset(Creer<TMemoryStream>());
    else
        // Emptied but kept: its memory serves the next element at this depth.
        niveau.Tampon->SetSize(0);
    niveau.Lu = false;
    return niveau.Tampon.get();
}

int32_t TBinaryFormatterWithSize::WriteBuffer(const void* ABuffer, int32_t ACount)
{
    if (EcrireOctets(&ACount, 4) < 0)
        return -1;
    if (EcrireOctets(ABuffer, ACount) < 0)
        return -1;
    return 4 + ACount;
}

int32_t TBinaryFormatterWithSize::ReadBuffer(void* ABuffer, int32_t ACount)
{
    int32_t stockee = 0;
    if (LireOctets(&stockee, 4) < 0)
        return -1;
    if (stockee == ACount) {
        if (LireOctets(ABuffer, ACount) < 0)
            return -1;
        return 4 + ACount;
    }
    if (GetAvecException())
        throw EReadError();
    // The stored value is skipped so that the next one can still be read.
    TStream* flux = GetFlux();
    flux->Seek(std::clamp<int64_t>(stockee, 0, flux->Restant()), TSeekOrigin::soCurrent);
    return -1;
}

int32_t TBinaryFormatterWithSize::EcrireDebutElement(const QString&)
{
    GetFluxElement();
    ++FProfondeur;
    return 0;
}

int32_t TBinaryFormatterWithSize::EcrireFinElement()
{
    if (FProfondeur == 0)
        return -1;
    TypeNiveau& niveau = FNiveaux[size_t(FProfondeur - 1)];
    // The innermost element open is one being read: there is none to end by writing.
    if (niveau.Lu)
        return -1;
    --FProfondeur;
    return WriteFlux(niveau.Tampon.get());
}

int32_t TBinaryFormatterWithSize::LireDebutElement(const QString&)
{
    if (FProfondeur >= ProfondeurElementsMaximale)
        return EchecLecture();
    int32_t taille = 0;
    if (LireTaille(taille) < 0)
        return -1;
    // The element's bytes are known to lie within the current stream (or element): they are
    // read there, through a window that ends where the element ends.
    TStream* flux = TBinaryFormatter::GetFlux();
    const int64_t debut = flux->GetPosition();
    if (FNiveaux.size() == size_t(FProfondeur))
        FNiveaux.emplace_back();
    TypeNiveau& niveau = FNiveaux[size_t(FProfondeur)];
    if (!niveau.Fenetre)
        niveau.Fenetre.reset(Creer<TFenetreFlux>());
    static_cast<TFenetreFlux*>(niveau.Fenetre.get())->Ouvrir(flux, debut, debut + taille);
    niveau.Lu = true;
    ++FProfondeur;
    return 4 + taille;
}

int32_t TBinaryFormatterWithSize::LireFinElement()
{
    if (FProfondeur == 0)
        return -1;
    const TypeNiveau& niveau = FNiveaux[size_t(FProfondeur - 1)];
    --FProfondeur;
    // What the reader left of an element read is passed over; a buffer written goes unwritten.
    if (niveau.Lu) {
        const auto* fenetre = static_cast<const TFenetreFlux*>(niveau.Fenetre.get());
        fenetre->Base()->SetPosition(fenetre->Fin());
    }
    return 0;
}

// --- lent formatters ---

namespace {

// Set once the reserves are gone (the program's end): transfers after it make their own.
bool GReservesPretsFermees = false;

// The main thread's formatters or streams between two transfers; freed at the program's end,
// so that a leak check finds them gone.
template <class T>
class TReservePrets
{
public:
    // Enough for the transfers nested in one another when an order is received and answered.
    static constexpr size_t TailleMax = 8;

    ~TReservePrets()
    {
        GReservesPretsFermees = true;
        for (T* objet : FLibres)
            TObject::Free(objet);
    }
    static TReservePrets& Instance()
    {
        static TReservePrets reserve;
        return reserve;
    }
    // One kept, or nil (none kept, another thread than the main one, the program's end).
    static T* Prendre()
    {
        if (!EstThreadPrincipal() || GReservesPretsFermees)
            return nullptr;
        std::vector<T*>& libres = Instance().FLibres;
        if (libres.empty())
            return nullptr;
        T* objet = libres.back();
        libres.pop_back();
        return objet;
    }
    // Kept, or freed when it cannot be.
    static void Rendre(T* AObjet)
    {
        if (EstThreadPrincipal() && !GReservesPretsFermees) {
            std::vector<T*>& libres = Instance().FLibres;
            if (libres.size() < TailleMax) {
                libres.push_back(AObjet);
                return;
            }
        }
        TObject::Free(AObjet);
    }

private:
    std::vector<T*> FLibres;
};

} // namespace

TFormateurBinairePrete::TFormateurBinairePrete(TStream& AFlux, IContexteSerialisation* AContexte)
    : FFormateur(TReservePrets<TBinaryFormatter>::Prendre())
{
    if (FFormateur != nullptr) {
        FFormateur->Reinitialiser(&AFlux);
        FFormateur->SetEncodage(TEncoding::UTF8());
    } else {
        FFormateur = Creer<TBinaryFormatter>(TEncoding::UTF8(), &AFlux, false);
    }
    FFormateur->SetContexte(AContexte);
}

TFormateurBinairePrete::~TFormateurBinairePrete()
{
    // Let go of the stream and the context now, as a freed formatter would.
    FFormateur->Reinitialiser(nullptr);
    if (FFormateur->CompteurPropre() != 0)
        TObject::Free(FFormateur);
    else
        TReservePrets<TBinaryFormatter>::Rendre(FFormateur);
}

TFluxMemoirePrete::TFluxMemoirePrete() : FFlux(TReservePrets<TMemoryStream>::Prendre())
{
    if (FFlux == nullptr)
        FFlux = Creer<TMemoryStream>();
}

TFluxMemoirePrete::~TFluxMemoirePrete()
{
    if (FFlux->GetCapacity() > CapaciteMaxGardee) {
        TObject::Free(FFlux);
        return;
    }
    FFlux->SetSizeSansZeros(0);
    FFlux->SetPosition(0);
    TReservePrets<TMemoryStream>::Rendre(FFlux);
}

} // namespace orv
