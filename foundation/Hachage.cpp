/*
 * Computes digests of memory, text and streams, and converts them to and from hexadecimal. The
 * general functions all end in Hacher, which opens a digest on the shared provider context, lets
 * its caller feed the data, and checks the size before writing the result. Only the MD5 of a
 * memory block bypasses the provider. Texts are hashed as their UTF-8 bytes.
 */
#include "foundation/Hachage.h"

#include "foundation/CryptographieMS.h"
#include "foundation/Hexa.h"
#include "platform/crypto/Empreinte.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orv {

namespace {
[[noreturn]] void EchecHachage(const ECryptoErreur& AErreur)
{
    throw Exception(MessageEchecCrypto(Hachage_RS_EchecHachage_DS(), AErreur.Code));
}

// Runs AAjouter on a new digest of the algorithm, then writes its value.
template <class F>
void Hacher(TypeAlgorithmeHachage AAlgorithme, int ATailleAttendue, void* AEmpreinte, F&& AAjouter)
{
    // The digest goes to a local buffer first, so AEmpreinte is written only once the size has
    // proved right; on any failure it is left untouched.
    TypeFournisseurCrypto fournisseur = TSingletonCryptographieMS::GetContexte();
    uint8_t valeur[THachageCrypto::TailleMaximum];
    int taille = 0;
    try {
        THachageCrypto hachage(fournisseur, AAlgorithme);
        AAjouter(hachage);
        taille = hachage.Terminer(valeur);
    } catch (const ECryptoErreur& e) {
        // Only ECryptoErreur is reworded, with its code; an error of another type raised by
        // AAjouter, such as a failed stream read, passes through unchanged.
        EchecHachage(e);
    }
    if (taille != ATailleAttendue)
        throw Exception(Hachage_RS_MauvaiseTaille());
    std::memcpy(AEmpreinte, valeur, size_t(taille));
}

// Puts a stream's position back whatever happens while it is read.
class TPositionFlux
{
public:
    explicit TPositionFlux(TStream& AFlux) : FFlux(AFlux), FPosition(AFlux.GetPosition()) {}
    ~TPositionFlux()
    {
        // Destructors are noexcept by default: an exception leaving this one would end the
        // program.
        try {
            FFlux.SetPosition(FPosition);
        } catch (...) {
            // The stream's own failure is the one worth reporting.
        }
    }
    TPositionFlux(const TPositionFlux&) = delete;
    TPositionFlux& operator=(const TPositionFlux&) = delete;

private:
    TStream& FFlux;
    int64_t FPosition;
};

} // namespace

void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const void* AData, int64_t ATaille, int ATailleAttendue,
                       void* AEmpreinte)
{
    // Checked before the cast to size_t, which would turn -1 into a huge length.
    if (ATaille < 0)
        throw ERangeError();
    Hacher(AAlgorithme, ATailleAttendue, AEmpreinte,
           [&](THachageCrypto& AHachage) { AHachage.Ajouter(AData, size_t(ATaille)); });
}

void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const QByteArray& AData, int ATailleAttendue,
                       void* AEmpreinte)
{
    CalculerEmpreinte(AAlgorithme, AData.constData(), AData.size(), ATailleAttendue, AEmpreinte);
}

void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const QString& AData, int ATailleAttendue, void* AEmpreinte)
{
    CalculerEmpreinte(AAlgorithme, AData.toUtf8(), ATailleAttendue, AEmpreinte);
}

void CalculerEmpreinteFlux(TypeAlgorithmeHachage AAlgorithme, TStream& AFlux, void* AEmpreinte, int ATailleAttendue)
{
    // A memory stream is hashed in one go from its buffer, whole and without moving its position.
    if (auto memoire = dynamic_cast<TMemoryStream*>(&AFlux)) {
        CalculerEmpreinte(AAlgorithme, memoire->Memory(), memoire->GetSize(), ATailleAttendue, AEmpreinte);
        return;
    }
    // Must be built before SetPosition(0) below, as it records the caller's position and restores
    // it on leaving, even by an exception.
    TPositionFlux position(AFlux);
    Hacher(AAlgorithme, ATailleAttendue, AEmpreinte, [&](THachageCrypto& AHachage) {
        int64_t restant = AFlux.GetSize();
        AFlux.SetPosition(0);
        // At least one byte, even for an empty stream, which skips the loop and yields the digest
        // of no data; at most TailleMorceauFlux, so a large stream is never held whole in memory.
        std::vector<uint8_t> morceau(size_t(std::min<int64_t>(std::max<int64_t>(restant, 1), TailleMorceauFlux)));
        while (restant > 0) {
            // The last piece may be shorter: a stream of two and a half pieces is read as full,
            // full, half.
            int32_t taille = int32_t(std::min<int64_t>(restant, TailleMorceauFlux));
            AFlux.ReadBuffer(morceau.data(), taille);
            AHachage.Ajouter(morceau.data(), size_t(taille));
            restant -= taille;
        }
    });
}

TGUID CalculerEmpreinteMd5(const void* AData, int64_t ATaille)
{
    if (ATaille < 0)
        throw ERangeError();
    // Every ciphered frame takes one each way: no provider's context is started for it.
    uint8_t valeur[TailleEmpreinteMd5];
    EmpreinteMd5Directe(AData, size_t(ATaille), valeur);
    TGUID empreinte;
    static_assert(sizeof(empreinte) == sizeof(valeur));
    // The digest bytes are copied as they lie, with no reordering of the GUID's fields; the
    // assertion above keeps both sizes equal.
    std::memcpy(&empreinte, valeur, sizeof(empreinte));
    return empreinte;
}

TGUID CalculerEmpreinteMd5Chaine(const QString& AData)
{
    TGUID empreinte;
    // Unlike CalculerEmpreinteMd5, this goes through the provider, so a cryptographic failure can
    // raise here.
    CalculerEmpreinte(TypeAlgorithmeHachage::ahMd5, AData, sizeof(empreinte), &empreinte);
    return empreinte;
}

TGUID CalculerEmpreinteMd5Flux(TStream& AFlux)
{
    TGUID empreinte;
    CalculerEmpreinteFlux(TypeAlgorithmeHachage::ahMd5, AFlux, &empreinte, sizeof(empreinte));
    return empreinte;
}

TypeEmpreinteSha256 CalculerEmpreinteSha256Chaine(const QString& AData)
{
    TypeEmpreinteSha256 empreinte;
    // The array's own size is the expected size, so a digest of any other length raises instead of
    // overrunning it.
    CalculerEmpreinte(TypeAlgorithmeHachage::ahSha256, AData, int(empreinte.size()), empreinte.data());
    return empreinte;
}

QString EmpreinteMd5VersHexa(const TGUID& AEmpreinte)
{
    auto octets = GUIDVersOctets(AEmpreinte);
    return OctetsVersHexa(octets.data(), int(octets.size()));
}

QString EmpreinteSha256VersHexa(const TypeEmpreinteSha256& AEmpreinte)
{
    return OctetsVersHexa(AEmpreinte.data(), int(AEmpreinte.size()));
}

QString EmpreinteSha1VersHexa(const TypeEmpreinteSha1& AEmpreinte)
{
    return OctetsVersHexa(AEmpreinte.Valeur.data(), int(AEmpreinte.Valeur.size()));
}

TypeEmpreinteSha256 HexaVersEmpreinteSha256(const QString& ATexte)
{
    // Zeroed first, so that a byte HexaVersOctets does not write is zero rather than
    // indeterminate.
    TypeEmpreinteSha256 empreinte{};
    HexaVersOctets(ATexte, empreinte.data(), int(empreinte.size()));
    return empreinte;
}

} // namespace orv
