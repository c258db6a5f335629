/*
 * Compares texts and builds binary sort keys with ICU collators opened for the locale "fr". The
 * public functions get their collator from CollateurPour, which opens it on first use in the
 * calling thread and keeps it there. When none can be opened, the two key functions answer false
 * and CompareStringLocale falls back to Qt's own comparison, so keys and comparisons rest on the
 * same collator settings whenever keys exist.
 */
#include "platform/text/Collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <memory>

namespace orv {

namespace {

struct TFermeCollateur
{
    void operator()(UCollator* ACollateur) const { ucol_close(ACollateur); }
};
using TypeCollateur = std::unique_ptr<UCollator, TFermeCollateur>;

// Ignoring case keeps accents (secondary strength); ignoring accents keeps case when asked
// (primary strength with the case level); both together compare base letters only.
TypeCollateur OuvrirCollateur(bool AIgnorerCasse, bool AIgnorerAccents)
{
    // ICU calls that receive a failed status do nothing, so the status is passed along and tested
    // once after the settings. Mere warnings, such as a fallback to another locale's data, do not
    // count as failures.
    UErrorCode statut = U_ZERO_ERROR;
    TypeCollateur collateur(ucol_open("fr", &statut));
    if (U_FAILURE(statut))
        return nullptr;
    // With normalisation on, a precomposed é and an e followed by a combining acute compare as
    // equal.
    ucol_setAttribute(collateur.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &statut);
    // Spaces and punctuation keep their own weight instead of being skipped, so "a b" and "ab"
    // differ even at primary strength.
    ucol_setAttribute(collateur.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &statut);
    if (AIgnorerAccents) {
        ucol_setStrength(collateur.get(), UCOL_PRIMARY);
        if (!AIgnorerCasse)
            ucol_setAttribute(collateur.get(), UCOL_CASE_LEVEL, UCOL_ON, &statut);
    } else {
        ucol_setStrength(collateur.get(), AIgnorerCasse ? UCOL_SECONDARY : UCOL_TERTIARY);
    }
    if (U_FAILURE(statut))
        return nullptr;
    return collateur;
}

int Signe(int AValeur)
{
    return AValeur < 0 ? -1 : (AValeur > 0 ? 1 : 0);
}

// A collator is set up once per thread and flag set: opening one costs far more than a
// comparison, and a collator is not shared between threads.
UCollator* CollateurPour(uint32_t AFlags)
{
    const bool ignorerCasse = (AFlags & NORM_IGNORECASE) != 0;
    const bool ignorerAccents = (AFlags & NORM_IGNORENONSPACE) != 0;
    // The slot is a two-bit number: 0 exact, 1 ignores case, 2 ignores accents, 3 ignores both.
    // The collators belong to the thread and are closed when it ends, so the returned pointer must
    // not be handed to another thread.
    thread_local std::array<TypeCollateur, 4> collateurs;
    // Remembers the attempt and not its success: after a failure the slot stays null and the
    // thread does not try again.
    thread_local std::array<bool, 4> ouverts{};
    const size_t indice = (ignorerCasse ? 1u : 0u) | (ignorerAccents ? 2u : 0u);
    if (!ouverts[indice]) {
        collateurs[indice] = OuvrirCollateur(ignorerCasse, ignorerAccents);
        ouverts[indice] = true;
    }
    return collateurs[indice].get();
}

} // namespace

bool CleTriLocale(QStringView ATexte, uint32_t AFlags, QByteArray& AClef)
{
    UCollator* collateur = CollateurPour(AFlags);
    if (!collateur)
        return false;
    const auto* texte = reinterpret_cast<const UChar*>(ATexte.utf16());
    const auto longueur = int32_t(ATexte.size());
    QByteArray clef(64, Qt::Uninitialized);
    // ICU returns the full key length, final zero included, even when the buffer is too small. The
    // first call therefore also measures, and a second is made only for keys above 64 bytes.
    int32_t taille =
        ucol_getSortKey(collateur, texte, longueur, reinterpret_cast<uint8_t*>(clef.data()), int32_t(clef.size()));
    if (taille > clef.size()) {
        clef.resize(taille);
        taille = ucol_getSortKey(collateur, texte, longueur, reinterpret_cast<uint8_t*>(clef.data()), taille);
    }
    if (taille <= 0)
        return false;
    clef.resize(taille);
    AClef = std::move(clef);
    return true;
}

bool AjouterCleTriLocale(QStringView ATexte, uint32_t AFlags, std::string& AClef)
{
    UCollator* collateur = CollateurPour(AFlags);
    if (!collateur)
        return false;
    const auto* texte = reinterpret_cast<const UChar*>(ATexte.utf16());
    const auto longueur = int32_t(ATexte.size());
    // Most keys fit the room left: the key is written in place, once.
    const size_t debut = AClef.size();
    // A text of 10 units reserves 64 bytes, one of 100 units 416.
    size_t place = std::max<size_t>(64, size_t(longueur) * 4 + 16);
    AClef.resize(debut + place);
    int32_t taille =
        ucol_getSortKey(collateur, texte, longueur, reinterpret_cast<uint8_t*>(AClef.data() + debut), int32_t(place));
    if (taille > int32_t(place)) {
        place = size_t(taille);
        AClef.resize(debut + place);
        taille = ucol_getSortKey(collateur, texte, longueur, reinterpret_cast<uint8_t*>(AClef.data() + debut),
                                 int32_t(place));
    }
    // Cutting back to the old length restores what the caller had already gathered.
    if (taille <= 0 || taille > int32_t(place)) {
        AClef.resize(debut);
        return false;
    }
    // Drops the unused room but keeps the final zero, which separates this key from whatever is
    // appended next.
    AClef.resize(debut + size_t(taille));
    return true;
}

int CompareStringLocale(QStringView AGauche, QStringView ADroite, uint32_t AFlags)
{
    const bool ignorerCasse = (AFlags & NORM_IGNORECASE) != 0;
    if (UCollator* collateur = CollateurPour(AFlags)) {
        UCollationResult r =
            ucol_strcoll(collateur, reinterpret_cast<const UChar*>(AGauche.utf16()), int32_t(AGauche.size()),
                         reinterpret_cast<const UChar*>(ADroite.utf16()), int32_t(ADroite.size()));
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }
    // Without collation data the order falls back to code units, case folded when asked.
    if (ignorerCasse)
        return Signe(AGauche.compare(ADroite, Qt::CaseInsensitive));
    return Signe(AGauche.compare(ADroite, Qt::CaseSensitive));
}

} // namespace orv
