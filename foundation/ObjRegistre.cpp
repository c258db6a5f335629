/*
 * Wraps TRucheRegistre in one local helper that writes and one that reads; the TRegistre methods
 * only choose the hive and pass their own two error fields by reference. Each helper clears the
 * flag on entry, so WasError speaks of the latest call alone and has to be checked before the next
 * one. A success leaves the old message in place: ErrorMessage means something only while the flag
 * is set.
 */
#include "foundation/ObjRegistre.h"

#include "platform/registry/RucheRegistre.h"

namespace orv::ObjRegistre {

namespace {

void Ecrire(TypeRuche ARuche, const QString& APath, const QString& AKey, const QString& AValue, bool& AErreur,
            QString& AMessage)
{
    AErreur = false;
    if (!TRucheRegistre::Groupe(APath)) {
        AErreur = true;
        AMessage = QStringLiteral("CreateKey failed for path \"%1\"").arg(APath);
        return;
    }
    // Reached only once Groupe has succeeded for the path; the two failures stay distinguishable
    // by their message.
    if (!TRucheRegistre::Ecrire(ARuche, APath, AKey, AValue)) {
        AErreur = true;
        AMessage = QStringLiteral("RegSetValueEx failed for path \"%1\" key \"%2\"").arg(APath, AKey);
    }
}

QString Lire(TypeRuche ARuche, const QString& APath, const QString& AKey, bool& AErreur, QString& AMessage)
{
    AErreur = false;
    if (!TRucheRegistre::CleExiste(ARuche, APath)) {
        AErreur = true;
        AMessage = QStringLiteral("OpenKey failed for path \"%1\"").arg(APath);
        return {};
    }
    const auto valeur = TRucheRegistre::Lire(ARuche, APath, AKey);
    // Sizes count UTF-16 units, so the terminator is added before doubling: 8190 characters make
    // 16382 bytes and pass, 8191 make 16384 and are refused with the same message as an absent
    // value.
    if (!valeur || (valeur->size() + 1) * 2 > TRegistre::TailleMaximaleLecture) {
        AErreur = true;
        AMessage = QStringLiteral("Key \"%1\" not found in path \"%2\"").arg(AKey, APath);
        return {};
    }
    // The text ends at its first NUL, as a reader of a fixed buffer would see it.
    const qsizetype nul = valeur->indexOf(QChar(0));
    return nul < 0 ? *valeur : valeur->left(nul);
}

} // namespace

void TRegistre::EcrireClef(const QString& APath, const QString& AKey, const QString& AValue)
{
    Ecrire(TypeRuche::rMachine, APath, AKey, AValue, fWasError, fErrorMessage);
}

void TRegistre::EcrireUserClef(const QString& APath, const QString& AKey, const QString& AValue)
{
    Ecrire(TypeRuche::rUtilisateur, APath, AKey, AValue, fWasError, fErrorMessage);
}

QString TRegistre::LireClef(const QString& APath, const QString& AKey)
{
    return Lire(TypeRuche::rMachine, APath, AKey, fWasError, fErrorMessage);
}

QString TRegistre::LireUserClef(const QString& APath, const QString& AKey)
{
    return Lire(TypeRuche::rUtilisateur, APath, AKey, fWasError, fErrorMessage);
}

} // namespace orv::ObjRegistre
