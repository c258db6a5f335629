/*
 * Keeps passwords and logins ciphered and compares, indexes and converts them to hexadecimal.
 * Comparisons first look for identical ciphered bytes, then use collation keys where both values
 * keep them, and otherwise go back to the clear texts. A kept key remembers the bytes and mode it
 * was made from, so changing a value needs no explicit invalidation. Copies share a key through an
 * atomic count, and the index path reads a kept key but does not store a new one.
 */
#include "foundation/MotDePasseChiffre.h"

#include "foundation/Chaine.h"
#include "foundation/Hexa.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>

namespace orv {

// Apart from its count, a key does not change once built, which is what lets copies of a value
// share it; a new value or mode gets a new object.
class TCleComparaisonChiffree
{
public:
    TCleComparaisonChiffree(const TOctetsCompacts& AValeur, uint32_t AMode) : FValeur(AValeur), FMode(AMode)
    {
        QString clair;
        DechiffrerChaine(AValeur.Vue(), clair);
        // A failure is remembered as well, so later comparisons under the same mode go straight to
        // the texts without trying again.
        FAvecCle = CleTriLocale(clair, AMode, FCle);
    }

    // Compares ciphered bytes, so the same text ciphered anew with another seed no longer matches
    // and its key is rebuilt.
    bool Pour(const TOctetsCompacts& AValeur, uint32_t AMode) const { return FMode == AMode && FValeur == AValeur; }
    bool AvecCle() const { return FAvecCle; }
    const QByteArray& CleTri() const { return FCle; }

    // The values that hold the key (TRefCleComparaison); made with one.
    mutable std::atomic<int32_t> FReferences{1};

private:
    TOctetsCompacts FValeur;
    uint32_t FMode;
    QByteArray FCle;
    bool FAvecCle = false;
};

namespace {

// The four bytes of the mode, at two digits each.
constexpr int TailleModeHexa = 8;

bool FormeValeurChiffree(qsizetype ATaille)
{
    // Accepted sizes are 0, 20, 36, 52 and so on: four bytes followed by at least one group of
    // sixteen.
    return ATaille == 0 || (ATaille >= 20 && (ATaille - 4) % 16 == 0);
}

// QByteArray::compare promises only the sign of its result; this reduces it to -1, 0 or 1.
int Signe(int AValeur)
{
    return AValeur < 0 ? -1 : (AValeur > 0 ? 1 : 0);
}

} // namespace

QString TValeurChiffreeBase::GetEnClair() const
{
    QString clair;
    DechiffrerChaine(FValeurChiffree.Vue(), clair);
    return clair;
}

QString TValeurChiffreeBase::GetValeurComparable() const
{
    return NormaliserChaine(GetEnClair(), FModeComparaison);
}

QString TValeurChiffreeBase::ToStringHexa() const
{
    // The mode is written low byte first, so mode 3 ends the text as 03000000 on any machine. An
    // empty value gives these eight digits alone.
    const std::array<uint8_t, 4> mode{uint8_t(FModeComparaison), uint8_t(FModeComparaison >> 8),
                                      uint8_t(FModeComparaison >> 16), uint8_t(FModeComparaison >> 24)};
    return OctetsVersHexa(FValeurChiffree.constData(), int(FValeurChiffree.size())) +
           OctetsVersHexa(mode.data(), int(mode.size()));
}

void TValeurChiffreeBase::FromStringHexa(const QString& ATexte)
{
    // Signed, so a text shorter than the mode gives a negative size and is refused. A text of 48
    // digits leaves 40 for the value, hence 20 bytes, which is accepted.
    const qsizetype tailleValeur = ATexte.size() - TailleModeHexa;
    if (tailleValeur < 0 || tailleValeur % 2 != 0 || !FormeValeurChiffree(tailleValeur / 2))
        throw EConvertError(Hexa_RS_ValeurHexaIncorrecte());
    // Both parts are decoded into locals and the fields are assigned last, which is what leaves
    // the record unchanged when a digit is refused.
    QByteArray valeur(tailleValeur / 2, Qt::Uninitialized);
    HexaVersOctets(ATexte.left(tailleValeur), valeur.data(), int(valeur.size()));
    std::array<uint8_t, 4> mode{};
    HexaVersOctets(ATexte.right(TailleModeHexa), mode.data(), int(mode.size()));
    FValeurChiffree = valeur;
    FModeComparaison = uint32_t(mode[0]) | uint32_t(mode[1]) << 8 | uint32_t(mode[2]) << 16 | uint32_t(mode[3]) << 24;
}

void TValeurChiffreeBase::AffecterEnClair(const QString& AValeur, uint32_t AMode)
{
    QByteArray chiffre;
    ChiffrerChaine(AValeur.trimmed(), chiffre);
    // A login's kept key is not cleared here: its bytes no longer match, so Pour rejects it at the
    // next use.
    FValeurChiffree = chiffre;
    FModeComparaison = AMode;
}

void TRefCleComparaison::Retenir(const TCleComparaisonChiffree* ACle) noexcept
{
    // Relaxed is enough, because the caller already holds a count and the key cannot disappear
    // meanwhile.
    ACle->FReferences.fetch_add(1, std::memory_order_relaxed);
}

void TRefCleComparaison::Relacher(const TCleComparaisonChiffree* ACle) noexcept
{
    // The acquire and release order makes every other holder's use of the key finish before the
    // last one deletes it.
    if (ACle->FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete ACle;
}

const TCleComparaisonChiffree& TValeurChiffreeBase::Cle(TRefCleComparaison& ACle, uint32_t AMode) const
{
    // Replacing the reference drops only this value's count; copies that still hold the old key
    // keep it. The reference returned is good until ACle is next replaced.
    if (!ACle || !ACle->Pour(FValeurChiffree, AMode))
        ACle = TRefCleComparaison(new TCleComparaisonChiffree(FValeurChiffree, AMode));
    return *ACle;
}

bool TValeurChiffreeBase::CleTriPourIndexAvec(const TRefCleComparaison* ACle, uint32_t AMode, std::string& AClef) const
{
    if (ACle != nullptr && *ACle && (*ACle)->Pour(FValeurChiffree, AMode)) {
        const TCleComparaisonChiffree& cle = **ACle;
        if (!cle.AvecCle())
            return false;
        AClef.append(cle.CleTri().constData(), size_t(cle.CleTri().size()));
        return true;
    }
    // A loaded base sorts every login once: keeping each key would hold about 160 bytes a user
    // for logins that may never be looked up again; a look-up keeps the keys it meets. Nor is
    // anything allocated for the clear text on the way, which is wiped once the key is made.
    QVarLengthArray<char, 256> octets(std::max<qsizetype>(1, FValeurChiffree.size()));
    // Declared after the buffer, so it runs before the buffer is released, also when an exception
    // leaves the method. An ordinary memset just before the end of a lifetime could be optimised
    // away.
    auto effacer = qScopeGuard([&] { ::explicit_bzero(octets.data(), size_t(octets.size())); });
    const qsizetype taille = DechiffrerOctetsDans(FValeurChiffree.Vue(), octets.data(), octets.size());
    if (taille < 0)
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
    return CleTriDepuisClair(octets.constData(), taille, AMode, AClef);
}

bool TValeurChiffreeBase::CleTriDepuisClair(const char* AOctets, qsizetype ATaille, uint32_t AMode, std::string& AClef)
{
    // One unit per byte is enough: a two-byte sequence gives one unit and a four-byte one gives
    // two.
    QVarLengthArray<char16_t, 256> texte(std::max<qsizetype>(1, ATaille));
    auto effacer = qScopeGuard([&] { ::explicit_bzero(texte.data(), size_t(texte.size()) * sizeof(char16_t)); });
    // As QString::fromUtf8 reads them (the clear text the comparisons see): a byte order mark
    // kept, a bad sequence replaced; never more UTF-16 units than bytes.
    QStringDecoder decodeur(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // QChar has the size of char16_t, so the text is decoded straight into the buffer that the
    // guard wipes.
    QChar* debut = reinterpret_cast<QChar*>(texte.data());
    QChar* fin = decodeur.appendToBuffer(debut, QByteArrayView(AOctets, ATaille));
    return AjouterCleTriLocale(QStringView(debut, fin - debut), AMode, AClef);
}

int TValeurChiffreeBase::ComparerSous(const TValeurChiffreeBase& AGauche, TRefCleComparaison* ACleGauche,
                                      const TValeurChiffreeBase& ADroite, TRefCleComparaison* ACleDroite,
                                      uint32_t AMode)
{
    // Equal bytes mean equal texts, so nothing is deciphered. It also means that a value compared
    // with itself never reaches the code below, where both sides would share one key slot.
    if (AGauche.FValeurChiffree == ADroite.FValeurChiffree)
        return 0;
    if (ACleGauche == nullptr || ACleDroite == nullptr)
        return ComparerValeursChiffrees(AGauche.FValeurChiffree.Vue(), ADroite.FValeurChiffree.Vue(), AMode);
    const TCleComparaisonChiffree& gauche = AGauche.Cle(*ACleGauche, AMode);
    const TCleComparaisonChiffree& droite = ADroite.Cle(*ACleDroite, AMode);
    // Keys are comparable only with keys of the same mode, which Cle ensures for both sides; if
    // either has none, both go back to their texts.
    if (gauche.AvecCle() && droite.AvecCle())
        return Signe(gauche.CleTri().compare(droite.CleTri()));
    return ComparerValeursChiffrees(AGauche.FValeurChiffree.Vue(), ADroite.FValeurChiffree.Vue(), AMode);
}

bool TValeurChiffreeBase::MemeClairQue(const QString& AEnClair) const
{
    // The argument is trimmed because stored texts were trimmed before ciphering, so a typed name
    // with a trailing blank still matches. Only this value's own mode applies.
    return CompareStringLocale(GetEnClair(), AEnClair.trimmed(), FModeComparaison) == 0;
}

void TValeurChiffreeBase::AffecterDepuisV1(const void* AOctets, int ATaille)
{
    // Passing through AffecterEnClair leaves the value in the current ciphered form, with nothing
    // kept of the old one.
    AffecterEnClair(DechiffrerChaineV1(AOctets, ATaille), ModeComparaisonSansCasse);
}

} // namespace orv
