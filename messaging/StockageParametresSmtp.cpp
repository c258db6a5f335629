/*
 * Loads and saves the outgoing-mail settings in the user's hive, and reads the proxy settings kept
 * there. Readers fill a local copy that starts from the defaults and hand it over only once the
 * values they parse are accepted, so a rejected source leaves no half-read result. Login and
 * password are stored as hex of their enciphered bytes; older forms are still read, but leave the
 * settings unconfirmed. Saving makes the hive private first, writes the current forms next and
 * removes the older ones last.
 */
#include "messaging/StockageParametresSmtp.h"

#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString Cle()
{
    return QString::fromUtf16(CleParametresSmtp);
}

std::optional<QString> Lire(const QString& ACle, const char16_t* ANom)
{
    // An absent value comes back as nullopt, distinct from a stored empty string; callers rely on
    // this to choose between a default and the stored text.
    return TRucheRegistre::Lire(TypeRuche::rUtilisateur, ACle, QString::fromUtf16(ANom));
}

// Integers and Booleans are stored as decimal text; anything else makes the source fail.
int64_t VersEntier(const QString& ATexte)
{
    // Surrounding spaces are accepted, so " 25 " gives 25, while an empty text raises like any
    // other non-number. Ranges are left to the callers.
    bool ok = false;
    const qlonglong valeur = ATexte.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" n'est pas un nombre").arg(ATexte));
    return valeur;
}

QByteArray VersOctets(const QString& ATexte)
{
    // fromHex skips characters it does not know and pads an odd digit instead of failing, hence
    // the length check: "ABC" decodes to two bytes, and 4 differs from 3. An empty text is valid
    // and gives no bytes.
    const QByteArray hexa = ATexte.trimmed().toLatin1();
    const QByteArray octets = QByteArray::fromHex(hexa);
    if (octets.size() * 2 != hexa.size())
        throw EConvertError(QStringLiteral("valeur binaire illisible"));
    return octets;
}

void LireChaine(const char16_t* ANom, QString& AValeur)
{
    // An absent value leaves AValeur as it was, which is how the caller's default survives; a
    // stored empty string replaces it.
    if (const auto v = Lire(Cle(), ANom))
        AValeur = *v;
}

void LireBooleen(const char16_t* ANom, bool& AValeur)
{
    if (const auto v = Lire(Cle(), ANom))
        AValeur = VersEntier(*v) != 0;
}

// The hive holds the reversible password: it is made owner-only before anything is written in
// it, so that the temporary file it is rewritten through keeps that mode too.
void ProtegerRuche()
{
    const QString fichier = TRucheRegistre::Fichier(TypeRuche::rUtilisateur);
    // open creates the file but not its folder, which may be absent at the first save.
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
        throw EFCreateError(QStringLiteral("cannot create the folder of \"%1\"").arg(fichier));
    const QByteArray chemin = QFile::encodeName(fichier);
    // The 0600 mode counts only when open creates the file; one that already exists gets it from
    // the fchmod below. O_NOFOLLOW makes open fail on a symbolic link, so the mode is never
    // changed on a file elsewhere.
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFCreateError(QStringLiteral("\"%1\" cannot be opened").arg(fichier));
    const int r = ::fchmod(fd, 0600);
    ::close(fd);
    if (r != 0)
        throw EFCreateError(QStringLiteral("\"%1\" cannot be made private").arg(fichier));
}

void Ecrire(const char16_t* ANom, const QString& AValeur)
{
    QString raison;
    // Turns a failed write into an exception, so that EcrireParametresSmtp stops there and never
    // reaches the removal of the older forms.
    if (!TRucheRegistre::Ecrire(TypeRuche::rUtilisateur, Cle(), QString::fromUtf16(ANom), AValeur, &raison))
        throw EFCreateError(raison);
}

QString Booleen(bool AValeur)
{
    return AValeur ? QStringLiteral("1") : QStringLiteral("0");
}

QString Hexa(const QByteArray& AOctets)
{
    return QString::fromLatin1(AOctets.toHex().toUpper());
}

} // namespace

bool LireParametresSmtpRegistre(TypeParametresSmtp& AParametres)
{
    try {
        // Work is done on a copy: AParametres stays untouched on every path that returns false,
        // including an exception halfway.
        TypeParametresSmtp p = ParametresSmtpParDefaut;
        if (!TRucheRegistre::CleExiste(TypeRuche::rUtilisateur, Cle()))
            return false;
        // Assumed confirmed until a login or password turns out to be missing in its enciphered
        // form; either one missing is enough to clear it.
        p.Confirmes = true;
        LireChaine(u"NomServeur", p.NomServeur);
        const auto port = Lire(Cle(), u"PortIpServeur");
        const auto authentification = Lire(Cle(), u"AvecAuthentification");
        // These two values are required, and without them the whole key is refused. The other
        // settings may be absent and keep their defaults.
        if (!port || !authentification)
            return false;
        const int64_t valeurPort = VersEntier(*port);
        // Checked before the narrowing below, which would turn 65536 into port 0.
        if (valeurPort < 0 || valeurPort > 65535)
            return false;
        p.PortTcpServeur = uint16_t(valeurPort);
        LireChaine(u"NomExpediteur", p.NomExpediteur);
        LireChaine(u"AdresseExpediteur", p.AdresseExpediteur);
        LireChaine(u"AdresseReponse", p.AdresseReponse);
        LireBooleen(u"ConserverUneCopie", p.ConserverUneCopie);
        LireChaine(u"AdresseDesCopies", p.AdresseDesCopies);
        LireBooleen(u"TousEnCopieCachee", p.TousEnCopieCachee);
        p.AvecAuthentification = VersEntier(*authentification) != 0;
        if (const auto v = Lire(Cle(), u"IdentifiantChiffre")) {
            p.Identifiant.FValeurChiffree = VersOctets(*v);
        } else {
            // Without the enciphered login, the clear one of the older form is taken, or an empty
            // one when that is absent too.
            p.Confirmes = false;
            p.Identifiant.SetEnClair(Lire(Cle(), u"Identifiant").value_or(QString()));
        }
        // Set after the value on both paths, so that the login is compared exactly whichever form
        // it came from.
        p.Identifiant.FModeComparaison = ModeComparaisonExact;
        if (const auto v = Lire(Cle(), u"MotDePasseChiffre")) {
            p.MotDePasse.FValeurChiffree = VersOctets(*v);
            p.MotDePasse.FModeComparaison = ModeComparaisonExact;
        } else {
            // Cleared even when no older password exists, in which case the default password
            // stays.
            p.Confirmes = false;
            if (const auto ancien = Lire(Cle(), u"MotDePasseCrypte")) {
                const QByteArray octets = VersOctets(*ancien);
                TypeMotDePasseChiffreV1 v1;
                // The size must match exactly before the copy, since std::copy does not check the
                // room left in the fixed-size destination.
                if (octets.size() != qsizetype(v1.Octets.size()))
                    throw EConvertError(QStringLiteral("MotDePasseCrypte"));
                std::copy(octets.begin(), octets.end(), v1.Octets.begin());
                p.MotDePasse = TypeMotDePasseChiffre(v1);
                p.MotDePasse.FModeComparaison = ModeComparaisonExact;
            }
        }
        LireBooleen(u"TLSImplicite", p.TLSImplicite);
        LireBooleen(u"IgnorerStartTls", p.IgnorerStartTls);
        if (const auto v = Lire(Cle(), u"TimeOut")) {
            const int64_t delai = VersEntier(*v);
            // The bound keeps the cast exact: 4294967296 would otherwise become a time-out of 0.
            if (delai < 0 || delai > int64_t(UINT32_MAX))
                return false;
            p.TimeOut = uint32_t(delai);
        }
        AParametres = p;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The mail programs whose accounts were taken over keep them where this system has nothing to
// read: these sources never yield.
bool LireCompteOutlookExpress(TypeParametresSmtp&)
{
    return false;
}

bool LireProfilsOutlook(TypeParametresSmtp&)
{
    return false;
}

bool LireCompteWindowsMail(TypeParametresSmtp&)
{
    return false;
}

void LireParametresSmtp(TypeParametresSmtp& AParametres)
{
    // The first source to return true ends the search, so the order is the priority. The last
    // three always return false, which leaves the registry key or the defaults.
    if (LireParametresSmtpRegistre(AParametres) || LireCompteOutlookExpress(AParametres) ||
        LireProfilsOutlook(AParametres) || LireCompteWindowsMail(AParametres))
        return;
    AParametres = ParametresSmtpParDefaut;
    // The account's name is compared as typed, as the stored one is.
    AParametres.Identifiant.FModeComparaison = ModeComparaisonExact;
}

void EcrireParametresSmtp(const TypeParametresSmtp& AParametres)
{
    // Must come before the first write, as the values below include the login and password.
    ProtegerRuche();
    const TypeParametresSmtp& p = AParametres;
    Ecrire(u"NomServeur", p.NomServeur);
    Ecrire(u"PortIpServeur", QString::number(p.PortTcpServeur));
    Ecrire(u"NomExpediteur", p.NomExpediteur);
    Ecrire(u"AdresseExpediteur", p.AdresseExpediteur);
    Ecrire(u"AdresseReponse", p.AdresseReponse);
    Ecrire(u"ConserverUneCopie", Booleen(p.ConserverUneCopie));
    Ecrire(u"AdresseDesCopies", p.AdresseDesCopies);
    Ecrire(u"TousEnCopieCachee", Booleen(p.TousEnCopieCachee));
    Ecrire(u"AvecAuthentification", Booleen(p.AvecAuthentification));
    // The enciphered bytes are written as held, without passing through clear text. Once both are
    // stored, the next read no longer looks at the older forms and keeps the settings confirmed.
    Ecrire(u"IdentifiantChiffre", Hexa(p.Identifiant.FValeurChiffree));
    Ecrire(u"MotDePasseChiffre", Hexa(p.MotDePasse.FValeurChiffree));
    Ecrire(u"TLSImplicite", Booleen(p.TLSImplicite));
    Ecrire(u"IgnorerStartTls", Booleen(p.IgnorerStartTls));
    Ecrire(u"TimeOut", QString::number(p.TimeOut));
    // Only once the current forms are stored: a failure above leaves the older forms readable.
    for (const char16_t* ancien : {u"Identifiant", u"MotDePasseCrypte"}) {
        const QString nom = QString::fromUtf16(ancien);
        // Only a value still present is removed, so a save with no older form left raises nothing
        // here.
        if (TRucheRegistre::Lire(TypeRuche::rUtilisateur, Cle(), nom) &&
            !TRucheRegistre::Supprimer(TypeRuche::rUtilisateur, Cle(), nom))
            throw EFCreateError(QStringLiteral("\"%1\" cannot be removed").arg(nom));
    }
}

void LireParametresProxy(TypeParametresProxy& AProxy)
{
    // Reset first, so that each early return below leaves the defaults and not the caller's former
    // values.
    AProxy = TypeParametresProxy();
    try {
        const QString cleSmtp = Cle();
        // The presence of "UtiliserProxy" picks the key, not its content: a stored "0" here means
        // no proxy, and the second key is not consulted.
        if (const auto utiliser = Lire(cleSmtp, u"UtiliserProxy")) {
            TypeParametresProxy p;
            p.UtiliserProxy = VersEntier(*utiliser) != 0;
            p.NomProxy = Lire(cleSmtp, u"NomProxy").value_or(QString());
            if (const auto port = Lire(cleSmtp, u"PortIpProxy")) {
                const int64_t valeur = VersEntier(*port);
                // An out-of-range port drops the whole entry, name included, and the second key is
                // not tried in its place. An absent port keeps 8080.
                if (valeur < 0 || valeur > 65535)
                    return;
                p.PortTcpProxy = uint16_t(valeur);
            }
            AProxy = p;
            return;
        }
        const QString cleInternet = QString::fromUtf16(CleParametresInternet);
        // Reached only when the first key has no "UtiliserProxy". The same rules apply, but the
        // name and port are stored under other value names here.
        if (const auto utiliser = Lire(cleInternet, u"UtiliserProxy")) {
            TypeParametresProxy p;
            p.UtiliserProxy = VersEntier(*utiliser) != 0;
            p.NomProxy = Lire(cleInternet, u"ServeurProxy").value_or(QString());
            if (const auto port = Lire(cleInternet, u"PortProxy")) {
                const int64_t valeur = VersEntier(*port);
                if (valeur < 0 || valeur > 65535)
                    return;
                p.PortTcpProxy = uint16_t(valeur);
            }
            AProxy = p;
        }
    } catch (const std::exception&) {
        AProxy = TypeParametresProxy();
    }
}

} // namespace orv
