#pragma once
// The binary format of the database files and network frames: every value as its raw
// little-endian bytes, strings and streams as a 4-byte byte count then the bytes, no element
// markers. TBinaryFormatterWithSize prefixes every buffer with its byte count and writes each
// element as a size-prefixed block, so that a reader can skip what it does not expect.

#include "platform/rtl/ResourceString.h"
#include "serialisation/CustomFormateur.h"

#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(BinaryFormatter_RS_TypeElementsInconnu_S,
                   u"Les éléments d'un tableau de type %1 n'ont pas d'informations de type à l'exécution")

// Shares its IFormatter with the formatter that implements it.
struct IBinaryFormatter : virtual IFormatter
{
    static constexpr TGUID IID = "{8108BB82-8C3D-43F2-9B13-B5E18CE1B96A}"_guid;
    // int32 size of AFlux, then its bytes from its start; AFlux is left at its end.
    virtual int32_t WriteFlux(TStream* AFlux) = 0;
    // int32 count, then that many bytes appended at AFlux's position.
    virtual int32_t ReadFlux(TStream* AFlux) = 0;

protected:
    ~IBinaryFormatter() = default;
};

class TBinaryFormatter : public TCustomFormateur, public virtual IBinaryFormatter
{
    ORV_CLASSE(TBinaryFormatter, TCustomFormateur)
    ORV_INTERFACES(TCustomFormateur, IBinaryFormatter)
public:
    using TCustomFormateur::TCustomFormateur;

    int32_t WriteBoolean(bool AValeur) override;
    int32_t ReadBoolean(bool& AValeur) override;
    int32_t WriteChar(char16_t AValeur) override;
    int32_t ReadChar(char16_t& AValeur) override;
    int32_t WriteShortInt(int8_t AValeur) override;
    int32_t ReadShortInt(int8_t& AValeur) override;
    int32_t WriteSmallInt(int16_t AValeur) override;
    int32_t ReadSmallInt(int16_t& AValeur) override;
    int32_t WriteInteger(int32_t AValeur) override;
    int32_t ReadInteger(int32_t& AValeur) override;
    int32_t WriteInt64(int64_t AValeur) override;
    int32_t ReadInt64(int64_t& AValeur) override;
    int32_t WriteByte(uint8_t AValeur) override;
    int32_t ReadByte(uint8_t& AValeur) override;
    int32_t WriteWord(uint16_t AValeur) override;
    int32_t ReadWord(uint16_t& AValeur) override;
    int32_t WriteCardinal(uint32_t AValeur) override;
    int32_t ReadCardinal(uint32_t& AValeur) override;
    int32_t WriteSingle(float AValeur) override;
    int32_t ReadSingle(float& AValeur) override;
    int32_t WriteDouble(double AValeur) override;
    int32_t ReadDouble(double& AValeur) override;
    // 10 bytes: the 64-bit significand, then the sign and 15-bit exponent.
    int32_t WriteExtended(Extended AValeur) override;
    int32_t ReadExtended(Extended& AValeur) override;
    int32_t WriteDateTime(TDateTime AValeur) override;
    int32_t ReadDateTime(TDateTime& AValeur) override;
    int32_t WriteString(const QString& AValeur) override;
    int32_t ReadString(QString& AValeur) override;
    int32_t WriteGUID(const TGUID& AValeur) override;
    int32_t ReadGUID(TGUID& AValeur) override;
    int32_t WriteBuffer(const void* ABuffer, int32_t ACount) override;
    int32_t ReadBuffer(void* ABuffer, int32_t ACount) override;
    // Adds enumerations (4 bytes), sets (their memory image) and dynamic arrays (count, then
    // each element) to the base.
    int32_t Write(const void* AValeur, const TTypeInfo* ATypeInfo) override;
    int32_t Read(void* AValeur, const TTypeInfo* ATypeInfo) override;
    // Move nothing.
    int32_t EcrireDebutElement(const QString& ANom) override;
    int32_t LireDebutElement(const QString& ANom) override;
    int32_t EcrireFinElement() override;
    int32_t LireFinElement() override;

    int32_t WriteFlux(TStream* AFlux) override;
    int32_t ReadFlux(TStream* AFlux) override;

    // The raw bytes to and from GetFlux(): ACount, or a short transfer's error or -1.
    virtual int32_t EcrireOctets(const void* ABuffer, int32_t ACount);
    virtual int32_t LireOctets(void* ABuffer, int32_t ACount);

    // The fewest bytes that Read takes from the stream for a value of AType: what bounds a count
    // read before its values. At least 1 (for the kinds that move nothing or are refused).
    int32_t TailleMinimaleLue(const TTypeInfo* AType) const;
    // The same for ReadBuffer of ATaille bytes.
    int32_t TailleMinimaleTampon(int32_t ATaille) const { return TailleEnTeteTampon() + ATaille; }

protected:
    // Bytes that precede every buffer in the stream (the variant with size stores its count).
    virtual int32_t TailleEnTeteTampon() const { return 0; }
    // Reads a 4-byte count and checks that many bytes remain: answers the count (0 or less
    // reads as 0), or -1 after a short read with the raise mode off.
    int32_t LireTaille(int32_t& ATaille);
    // Where the next ATaille bytes lie when the current stream is in memory, or is a window on a
    // stream in memory (they are then passed over), nil otherwise. The bytes must be known to be
    // there (LireTaille).
    const char* OctetsEnPlace(int32_t ATaille);

private:
    template <class T>
    int32_t EcrireScalaire(const T& AValeur)
    {
        return WriteBuffer(&AValeur, int32_t(sizeof(T)));
    }
    template <class T>
    int32_t LireScalaire(T& AValeur)
    {
        return ReadBuffer(&AValeur, int32_t(sizeof(T)));
    }
};

// A binary formatter (strings in UTF-8) over AFlux carrying AContexte, for one transfer. Every
// order received takes four, and making and freeing them cost more than the values they move:
// the main thread keeps a few from one transfer to the next; other threads make their own.
// One still referenced when its transfer ends (a value kept it) is left to its references.
class TFormateurBinairePrete
{
public:
    TFormateurBinairePrete(TStream& AFlux, IContexteSerialisation* AContexte);
    ~TFormateurBinairePrete();
    TFormateurBinairePrete(const TFormateurBinairePrete&) = delete;
    TFormateurBinairePrete& operator=(const TFormateurBinairePrete&) = delete;

    TBinaryFormatter* get() const { return FFormateur; }
    TBinaryFormatter* operator->() const { return FFormateur; }

private:
    TBinaryFormatter* FFormateur;
};

// An empty memory stream for one transfer's bytes, lent the same way: its block keeps its
// room from one transfer to the next (unless a large one left it large).
class TFluxMemoirePrete
{
public:
    TFluxMemoirePrete();
    ~TFluxMemoirePrete();
    TFluxMemoirePrete(const TFluxMemoirePrete&) = delete;
    TFluxMemoirePrete& operator=(const TFluxMemoirePrete&) = delete;

    TMemoryStream& operator*() const { return *FFlux; }
    TMemoryStream* operator->() const { return FFlux; }

    // A lent stream's block larger than this goes back to the heap rather than into the reserve.
    static constexpr int64_t CapaciteMaxGardee = 64 * 1024;

private:
    TMemoryStream* FFlux;
};

class TBinaryFormatterWithSize : public TBinaryFormatter
{
    ORV_CLASSE(TBinaryFormatterWithSize, TBinaryFormatter)
public:
    // Elements nested deeper than this are refused when read, so that a reader that goes down
    // one level per element cannot be led arbitrarily deep.
    static constexpr int32_t ProfondeurElementsMaximale = 64;

    // Automatic elements are off.
    TBinaryFormatterWithSize(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux);
    ~TBinaryFormatterWithSize() override;

    // One handed out as an interface: its last release frees it.
    static Ref<IFormatter> CreerBinaryFormatterWithSize(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux);

    static int32_t GetTailleEnTete() { return 4; }

    // The innermost open element (its buffer when written, its bytes in the formatter's stream
    // when read), or the formatter's stream outside any element.
    TStream* GetFlux() override;
    int32_t WriteBuffer(const void* ABuffer, int32_t ACount) override;
    int32_t ReadBuffer(void* ABuffer, int32_t ACount) override;
    int32_t EcrireDebutElement(const QString& ANom) override;
    int32_t LireDebutElement(const QString& ANom) override;
    int32_t EcrireFinElement() override;
    int32_t LireFinElement() override;

protected:
    int32_t TailleEnTeteTampon() const override { return 4; }

private:
    // The buffer of the current depth, emptied (created on first use).
    TMemoryStream* GetFluxElement();

    // Each depth has a buffer for the elements written and a window on the formatter's stream
    // for the elements read (both kept for the next element at that depth); a read element is
    // read where it lies, never copied.
    struct TypeNiveau
    {
        std::unique_ptr<TMemoryStream, TLibererObjet> Tampon;
        std::unique_ptr<TStream, TLibererObjet> Fenetre;
        bool Lu = false;
    };
    std::vector<TypeNiveau> FNiveaux;
    int32_t FProfondeur = 0;
};

} // namespace orv
