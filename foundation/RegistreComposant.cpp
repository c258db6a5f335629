/*
 * Reads strings and integers under Racine from either hive, giving back the caller's default and
 * leaving a message when a read fails. The public readers choose a hive and go through LireChaine
 * or LireEntier, which start with OuvrirRacine. They share one message, which describes the latest
 * read only. MachinePlusRecente builds on the string reads to compare the save dates of the two
 * hives.
 */
#include "foundation/RegistreComposant.h"

#include "platform/registry/RucheRegistre.h"
#include "platform/text/Format.h"

#include <QRegularExpression>

namespace orv {

namespace {
// The system codes the messages carry.
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_MORE_DATA = 234;

TypeRuche Ruche(bool AMachine)
{
    return AMachine ? TypeRuche::rMachine : TypeRuche::rUtilisateur;
}
} // namespace

// Clearing the message here, at the start of a read, keeps an earlier failure from being reported
// for a later success.
bool TRegistre::OuvrirRacine(bool AMachine)
{
    FMessageErreur.clear();
    if (TRucheRegistre::CleExiste(Ruche(AMachine), Racine))
        return true;
    FMessageErreur = Format(Registre_RS_EchecOuverture_SD(), {Racine, ERROR_FILE_NOT_FOUND});
    return false;
}

QString TRegistre::LireChaine(bool AMachine, const QString& ANom, const QString& ADefaut)
{
    if (!OuvrirRacine(AMachine))
        return ADefaut;
    const auto valeur = TRucheRegistre::Lire(Ruche(AMachine), Racine, ANom);
    if (!valeur) {
        FMessageErreur = Format(Registre_RS_EchecLectureChaine_SSD(), {Racine, ANom, ERROR_FILE_NOT_FOUND});
        return ADefaut;
    }
    // The limit counts two bytes per UTF-16 unit plus the terminator: 126 units take 254 bytes and
    // pass, 127 take 256 and are refused.
    if ((valeur->size() + 1) * 2 > TailleMaximaleChaine) {
        FMessageErreur = Format(Registre_RS_EchecLectureChaine_SSD(), {Racine, ANom, ERROR_MORE_DATA});
        return ADefaut;
    }
    return *valeur;
}

int32_t TRegistre::LireEntier(bool AMachine, const QString& ANom, int32_t ADefaut)
{
    if (!OuvrirRacine(AMachine))
        return ADefaut;
    const auto valeur = TRucheRegistre::Lire(Ruche(AMachine), Racine, ANom);
    bool ok = false;
    const int32_t entier = valeur ? valeur->trimmed().toInt(&ok) : 0;
    // One test covers a missing value, a text that is not a decimal integer and a number outside
    // 32 bits.
    if (!ok) {
        FMessageErreur = QStringLiteral("Key \"%1\" not found in path \"%2\"").arg(ANom, Racine);
        return ADefaut;
    }
    return entier;
}

QString TRegistre::LireChaineMachine(const QString& ANom, const QString& ADefaut, int)
{
    return LireChaine(true, ANom, ADefaut);
}

QString TRegistre::LireChaineUtilisateur(const QString& ANom, const QString& ADefaut, int)
{
    return LireChaine(false, ANom, ADefaut);
}

int32_t TRegistre::LireEntierMachine(const QString& ANom, int32_t ADefaut, int)
{
    return LireEntier(true, ANom, ADefaut);
}

int32_t TRegistre::LireEntierUtilisateur(const QString& ANom, int32_t ADefaut, int)
{
    return LireEntier(false, ANom, ADefaut);
}

QString TRegistre::LireChaineSelonOrdre(const QString& ANom, const QString& ADefaut, int AOrdre)
{
    // The argument is evaluated first, so the machine's value becomes the default of the user
    // read. That second read clears the message: if only the machine has the value, it is returned
    // with the user hive's error set.
    if (AOrdre == 0)
        return LireChaineUtilisateur(ANom, LireChaineMachine(ANom, ADefaut));
    if (AOrdre == 1)
        return LireChaineMachine(ANom, LireChaineUtilisateur(ANom, ADefaut));
    return ADefaut;
}

int32_t TRegistre::LireEntierSelonOrdre(const QString& ANom, int32_t ADefaut, int AOrdre)
{
    if (AOrdre == 0)
        return LireEntierUtilisateur(ANom, LireEntierMachine(ANom, ADefaut));
    if (AOrdre == 1)
        return LireEntierMachine(ANom, LireEntierUtilisateur(ANom, ADefaut));
    return ADefaut;
}

bool TRegistre::LireDateSauvegarde(const QString& ATexte, TDateTime& ADate)
{
    static const QRegularExpression forme(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto m = forme.match(ATexte);
    if (!m.hasMatch())
        return false;
    TDateTime date;
    TDateTime heure;
    // The pattern checks only the shape, so a text such as 31/2/2007 is refused here. The groups
    // are day, month, year: "5/2/2007" is 5 February.
    if (!TryEncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), date) ||
        !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, heure))
        return false;
    // ADate is written only on success; the date counts whole days and the time is a fraction of
    // one.
    ADate = TDateTime(date + heure);
    return true;
}

bool TRegistre::MachinePlusRecente(const QString& ANom)
{
    const QString defaut = QString::fromUtf16(DateParDefaut);
    const QString texteMachine = LireChaineMachine(ANom, defaut);
    const QString texteUtilisateur = LireChaineUtilisateur(ANom, defaut);
    TDateTime dateDefaut;
    LireDateSauvegarde(defaut, dateDefaut);
    QString erreur;
    auto lire = [&](const QString& ATexte) {
        TDateTime date;
        if (LireDateSauvegarde(ATexte, date))
            return date;
        erreur = Format(Registre_RS_DateInvalide_SS(), {ATexte, ANom});
        return dateDefaut;
    };
    const TDateTime machine = lire(texteMachine);
    const TDateTime utilisateur = lire(texteUtilisateur);
    // This replaces whatever message the two reads left, so a date never recorded is no error,
    // only a malformed one is. If both are malformed, the user's is reported.
    FMessageErreur = erreur;
    // Equal dates favour the machine, including when neither hive has recorded a save.
    return !(utilisateur > machine);
}

} // namespace orv
