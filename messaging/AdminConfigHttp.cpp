/*
 * Keeps URL reservations and certificate bindings in two tab-separated text files inside one
 * directory, with certificates and keys as PEM files in per-store folders below it. The
 * constructor checks the directory and both lists before any other method can run. Nothing is
 * cached: a query reads its file again, and a change reads the whole list, checks it and rewrites
 * it through Ecrire, which swaps in a complete new file. AjouterCertificat returns the SHA-1 that
 * a binding carries, and ChercherCertificat turns that hash and the store name back into a path.
 * Failures surface as Exception, except in the lookups that answer false or empty.
 */
#include "messaging/AdminConfigHttp.h"

#include "platform/text/Collation.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Supplies the readable tail of the messages built by LeverConfigHttp. A code without its own case
// still gives usable text, for example "Erreur 1234.".
QString TexteCodeConfigHttp(uint32_t ACode)
{
    switch (ACode) {
    case CodeConfigHttpAccesRefuse: return u"Accès refusé."_s;
    case CodeConfigHttpIntrouvable: return u"Le fichier spécifié est introuvable."_s;
    case CodeConfigHttpParametreIncorrect: return u"Paramètre incorrect."_s;
    case CodeConfigHttpDejaExistant: return u"Impossible de créer un fichier déjà existant."_s;
    case CodeConfigHttpArgumentInvalide: return u"Un argument non valide a été fourni."_s;
    default: return u"Erreur %1."_s.arg(ACode);
    }
}

[[noreturn]] void LeverConfigHttp(const QString& AFormat, uint32_t ACode)
{
    throw Exception(Format(AFormat, {int64_t(ACode), TexteCodeConfigHttp(ACode)}));
}

// The argument order has to follow the placeholders of the format: object, code, text here, and
// only code, text in the shorter overload.
[[noreturn]] void LeverConfigHttp(const QString& AFormat, const QString& AObjet, uint32_t ACode)
{
    throw Exception(Format(AFormat, {AObjet, int64_t(ACode), TexteCodeConfigHttp(ACode)}));
}

QString AvecBarreFinale(const QString& APrefixe)
{
    return APrefixe.endsWith(u'/') ? APrefixe : APrefixe + u'/';
}

// The same prefix under the other scheme, as the service would see a twin.
QString Jumeau(const QString& APrefixe)
{
    // A prefix with neither scheme comes back unchanged, and CreerReservation relies on that to
    // tell that there is no twin.
    QString autre = APrefixe;
    // The colon is part of the test so that "https:" does not fall into the "http:" branch.
    if (autre.startsWith(u"http:", Qt::CaseInsensitive))
        autre.replace(0, 5, u"https:"_s);
    else if (autre.startsWith(u"https:", Qt::CaseInsensitive))
        autre.replace(0, 6, u"http:"_s);
    return autre;
}

bool MemePrefixe(const QString& A, const QString& B)
{
    return AvecBarreFinale(A).compare(AvecBarreFinale(B), Qt::CaseInsensitive) == 0;
}

// "ip:port" or "[ip6]:port" in AFamille, written back in its canonical form.
bool AnalyserMasque(const QString& AMasque, int AFamille, QString& ACanonique)
{
    // The last colon is the one before the port, since an IPv6 address holds colons of its own. A
    // position of 0 would mean an empty address, -1 no port at all.
    const qsizetype deuxPoints = AMasque.lastIndexOf(u':');
    if (deuxPoints <= 0)
        return false;
    bool ok = false;
    const uint port = AMasque.mid(deuxPoints + 1).toUInt(&ok);
    if (!ok || port > 65535)
        return false;
    QString adresse = AMasque.left(deuxPoints);
    // Families are the numbers 2 and 23 stored in the bindings file, mapped here to AF_INET and
    // AF_INET6; the platform's own constants may differ. Any other family is refused.
    if (AFamille == 23) {
        if (!adresse.startsWith(u'[') || !adresse.endsWith(u']'))
            return false;
        adresse = adresse.mid(1, adresse.size() - 2);
        in6_addr a{};
        char texte[INET6_ADDRSTRLEN];
        if (::inet_pton(AF_INET6, adresse.toLatin1().constData(), &a) != 1 ||
            !::inet_ntop(AF_INET6, &a, texte, sizeof texte))
            return false;
        // Going through inet_pton and inet_ntop gives one spelling per address, so masks can later
        // be compared as plain text: "[0:0:0:0:0:0:0:1]:0443" becomes "[::1]:443".
        ACanonique = u"[%1]:%2"_s.arg(QString::fromLatin1(texte)).arg(port);
        return true;
    }
    if (AFamille != 2)
        return false;
    in_addr a{};
    char texte[INET_ADDRSTRLEN];
    if (::inet_pton(AF_INET, adresse.toLatin1().constData(), &a) != 1 || !::inet_ntop(AF_INET, &a, texte, sizeof texte))
        return false;
    ACanonique = u"%1:%2"_s.arg(QString::fromLatin1(texte)).arg(port);
    return true;
}

// The store name becomes a folder name under "certificats", so slashes and dots must stay out:
// with them a name could point to another directory.
bool NomMagasinValide(const QString& ANom)
{
    static const QRegularExpression nom(u"^[A-Za-z0-9]{1,32}$"_s);
    return nom.match(ANom).hasMatch();
}

struct TLibererX509
{
    void operator()(X509* A) const { X509_free(A); }
};
struct TLibererCle
{
    void operator()(EVP_PKEY* A) const { EVP_PKEY_free(A); }
};
using TX509 = std::unique_ptr<X509, TLibererX509>;
using TCle = std::unique_ptr<EVP_PKEY, TLibererCle>;

// The BIO reads straight from APem without copying it, so the array must live until the parse
// ends. Empty or unreadable PEM gives a null pointer, which callers test. Only the first
// certificate in the text is read.
TX509 LireX509(const QByteArray& APem)
{
    BIO* bio = BIO_new_mem_buf(APem.constData(), int(APem.size()));
    TX509 x(bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    return x;
}

// Works as LireX509 does, and null likewise means that no private key could be read.
TCle LireCle(const QByteArray& APem)
{
    BIO* bio = BIO_new_mem_buf(APem.constData(), int(APem.size()));
    TCle c(bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    return c;
}

// An absent or unreadable time gives an invalid QDateTime, which VerifierCertificat treats as a
// failed validity check.
QDateTime DateAsn1(const ASN1_TIME* ATemps)
{
    tm t{};
    if (!ATemps || ASN1_TIME_to_tm(ATemps, &t) != 1)
        return {};
    // tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 is January 2025.
    // Certificate times are in UTC.
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

QString NomCertificat(X509* AX509)
{
    char texte[256] = {};
    // The name still belongs to the certificate and must not be freed here.
    X509_NAME* nom = X509_get_subject_name(AX509);
    // A missing or empty common name falls through to the whole subject on one line. Either text
    // is cut to fit the 256-byte buffer.
    if (X509_NAME_get_text_by_NID(nom, NID_commonName, texte, sizeof texte) > 0)
        return QString::fromUtf8(texte);
    return QString::fromUtf8(X509_NAME_oneline(nom, texte, sizeof texte));
}

// The accounts our stores name, as the system would write them.
QString CompteSid(const QString& ASid)
{
    // Both the short SDDL alias and the numeric SID of an account may appear in a descriptor,
    // hence the repeated names.
    static const std::pair<const char16_t*, const char16_t*> alias[] = {
        {u"BU", u"BUILTIN\\Utilisateurs"},
        {u"BA", u"BUILTIN\\Administrateurs"},
        {u"SY", u"AUTORITE NT\\Système"},
        {u"NS", u"AUTORITE NT\\SERVICE RÉSEAU"},
        {u"LS", u"AUTORITE NT\\SERVICE LOCAL"},
        {u"AU", u"AUTORITE NT\\Utilisateurs authentifiés"},
        {u"WD", u"Tout le monde"},
        {u"S-1-5-32-545", u"BUILTIN\\Utilisateurs"},
        {u"S-1-5-32-544", u"BUILTIN\\Administrateurs"},
        {u"S-1-5-18", u"AUTORITE NT\\Système"},
        {u"S-1-1-0", u"Tout le monde"},
    };
    for (const auto& [sid, compte] : alias)
        if (ASid.compare(QString::fromUtf16(sid), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(compte);
    static const QRegularExpression sidBrut(u"^S-1-[0-9]+(-[0-9]+)*$"_s);
    if (sidBrut.match(ASid).hasMatch())
        return ASid; // no name known for it: its string form
    // Empty means the account was not understood, and SddlEnClair then gives up on the whole
    // descriptor.
    return {};
}

} // namespace

// The prefix text is kept even when it cannot be parsed, so a bad line in the file can still be
// listed and deleted. CreerReservation looks at the parsed host and port to refuse such a prefix.
TypeReservationUrl::TypeReservationUrl(const QString& APrefixe, const QString& ASddl)
    : PrefixeUrl(APrefixe), Sddl(ASddl)
{
    if (!PrefixeUrlDecompose.TrySetUrlComplete(APrefixe))
        PrefixeUrlDecompose = {};
}

int TComparateurReservationsUrl::Compare(const TypeReservationUrl& AGauche, const TypeReservationUrl& ADroite)
{
    const TypeUrlDecomposee& g = AGauche.PrefixeUrlDecompose;
    const TypeUrlDecomposee& d = ADroite.PrefixeUrlDecompose;
    if (g.Https != d.Https)
        return g.Https ? -1 : 1;
    // "+" sorts first, named hosts next and "*" last.
    const auto rang = [](const QString& AHote) { return AHote == u"+" ? 0 : AHote == u"*" ? 2 : 1; };
    if (rang(g.NomServeur) != rang(d.NomServeur))
        return rang(g.NomServeur) - rang(d.NomServeur);
    // Equal ranks 0 or 2 already mean equal hosts, so only named hosts need a text comparison.
    if (rang(g.NomServeur) == 1)
        if (const int c = CompareStringLocale(g.NomServeur, d.NomServeur, 0))
            return c;
    if (g.PortTcp != d.PortTcp)
        return g.PortTcp < d.PortTcp ? -1 : 1;
    if (const int c = CompareStringLocale(g.ParamUrl, d.ParamUrl, 0))
        return c;
    return CompareStringLocale(g.ExtraInfo, d.ExtraInfo, 0);
}

// ADossier must already exist, belong to AProprietaire and not be writable by group or others;
// otherwise construction throws. The two list files may be absent, which counts as empty lists,
// but must meet the same conditions if present.
TAdminConfigHttp::TAdminConfigHttp(const QString& ADossier, uid_t AProprietaire)
    : FDossier(ADossier), FProprietaire(AProprietaire)
{
    // Whoever may write here decides who listens where and with which certificate.
    const auto sur = [this](const QString& AChemin, bool ADossierAttendu, bool AFacultatif) {
        struct stat s
        {};
        // lstat looks at a symbolic link itself, so a link is neither a directory nor a regular
        // file below and gets refused. Only "does not exist" is forgiven, and only for optional
        // files.
        if (::lstat(QFile::encodeName(AChemin).constData(), &s) != 0)
            return AFacultatif && errno == ENOENT;
        // 022 covers the write bits of group and others: mode 0755 passes, 0775 leaves 020 and
        // fails.
        return (ADossierAttendu ? S_ISDIR(s.st_mode) : S_ISREG(s.st_mode)) && s.st_uid == FProprietaire &&
               (s.st_mode & 022) == 0;
    };
    if (!sur(FDossier, true, false))
        LeverConfigHttp(AdminConfigHttp_RS_EchecConnexion_DS(), CodeConfigHttpAccesRefuse);
    for (const QString& nom : {u"reservations.conf"_s, u"liaisons.conf"_s})
        if (!sur(Fichier(nom), false, true))
            LeverConfigHttp(AdminConfigHttp_RS_EchecConnexion_DS(), CodeConfigHttpAccesRefuse);
}

QString TAdminConfigHttp::Fichier(const QString& ANom) const
{
    return QDir(FDossier).filePath(ANom);
}

// A missing file reads as empty content, so callers need no special case before the first write.
// Any other failure throws, including a final path component that is a symbolic link, because of
// O_NOFOLLOW.
QByteArray TAdminConfigHttp::Lire(const QString& ANom) const
{
    const int fd = ::open(QFile::encodeName(Fichier(ANom)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        LeverConfigHttp(AdminConfigHttp_RS_EchecInterrogation_DS(), CodeConfigHttpAccesRefuse);
    }
    QFile f;
    // On success the QFile owns the descriptor and closes it when it goes out of scope; on failure
    // it has to be closed by hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        LeverConfigHttp(AdminConfigHttp_RS_EchecInterrogation_DS(), CodeConfigHttpAccesRefuse);
    }
    return f.readAll();
}

// Writes to a temporary file and renames it over the target, so a reader sees either the old
// content or the new. ANom may include a subfolder, which must exist already.
void TAdminConfigHttp::Ecrire(const QString& ANom, const QByteArray& AContenu, mode_t AMode) const
{
    const QString chemin = Fichier(ANom);
    // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
    // needs the six X at the end and replaces them in place, so modele then holds the real name.
    QByteArray modele = QFile::encodeName(chemin + u".XXXXXX"_s);
    const int fd = ::mkstemp(modele.data());
    // The mode is set before any content goes in, and fchmod is not affected by the umask.
    bool ok = fd >= 0 && ::fchmod(fd, AMode) == 0;
    for (qsizetype ecrit = 0; ok && ecrit < AContenu.size();) {
        const ssize_t n = ::write(fd, AContenu.constData() + ecrit, size_t(AContenu.size() - ecrit));
        // A short write just advances ecrit and loops again. An interrupted call is retried from
        // the same place, and any other error ends the loop.
        ok = n > 0 || (n < 0 && errno == EINTR);
        ecrit += n > 0 ? n : 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    // The old content stays until the new one is whole.
    ok = ok && ::rename(modele.constData(), QFile::encodeName(chemin).constData()) == 0;
    if (!ok) {
        // Without a descriptor mkstemp created nothing, so there is nothing to remove.
        if (fd >= 0)
            ::unlink(modele.constData());
        LeverConfigHttp(AdminConfigHttp_RS_EchecInterrogation_DS(), CodeConfigHttpAccesRefuse);
    }
}

std::vector<TypeReservationUrl> TAdminConfigHttp::ListerReservationsUrl() const
{
    std::vector<TypeReservationUrl> liste;
    for (const QByteArray& ligne : Lire(u"reservations.conf"_s).split('\n')) {
        const QList<QByteArray> champs = ligne.split('\t');
        // A line without exactly two fields is passed over, such as the empty piece after the last
        // newline. Since changes rewrite the file from this list, a skipped line disappears at the
        // next change.
        if (champs.size() == 2)
            liste.emplace_back(QString::fromUtf8(champs[0]), QString::fromUtf8(champs[1]));
    }
    return liste;
}

// No escaping is done: the format holds because CreerReservation refuses tabs and newlines in both
// fields. An empty Sddl still writes its tab, so the line reads back as two fields.
void TAdminConfigHttp::EcrireReservations(const std::vector<TypeReservationUrl>& AReservations) const
{
    QByteArray texte;
    for (const TypeReservationUrl& r : AReservations)
        texte += r.PrefixeUrl.toUtf8() + '\t' + r.Sddl.toUtf8() + '\n';
    Ecrire(u"reservations.conf"_s, texte, 0644);
}

// Read errors reach the caller here, unlike in ChercherReservationParPrefixe.
bool TAdminConfigHttp::PrefixeUrlDejaReserve(const QString& APrefixe) const
{
    for (const TypeReservationUrl& r : ListerReservationsUrl())
        if (MemePrefixe(r.PrefixeUrl, APrefixe))
            return true;
    return false;
}

// Only PrefixeUrl is used as input; on a match the stored record replaces the argument. False
// leaves it untouched and can also mean that the file could not be read.
bool TAdminConfigHttp::ChercherReservationParPrefixe(TypeReservationUrl& AReservation) const
{
    try {
        for (const TypeReservationUrl& r : ListerReservationsUrl())
            if (MemePrefixe(r.PrefixeUrl, AReservation.PrefixeUrl)) {
                AReservation = r;
                return true;
            }
    } catch (const Exception&) {
    }
    return false;
}

void TAdminConfigHttp::CreerReservation(const TypeReservationUrl& AReservation)
{
    const TypeReservationUrl r(AvecBarreFinale(AReservation.PrefixeUrl), AReservation.Sddl);
    // The parsed host and port prove that the prefix was understood. The descriptor must be empty
    // or one that SddlEnClair can put into words; a bare "D:" needs its own test because it has no
    // entries and so yields empty text.
    const bool valide = !r.PrefixeUrlDecompose.NomServeur.isEmpty() && r.PrefixeUrlDecompose.PortTcp != 0 &&
                        !r.PrefixeUrl.contains(u'\t') && !r.PrefixeUrl.contains(u'\n') && !r.Sddl.contains(u'\t') &&
                        !r.Sddl.contains(u'\n') &&
                        (r.Sddl.isEmpty() || !SddlEnClair(r.Sddl, false).isEmpty() ||
                         r.Sddl.trimmed().compare(u"D:", Qt::CaseInsensitive) == 0);
    if (!valide)
        LeverConfigHttp(AdminConfigHttp_RS_EchecReservation_SDS(), AReservation.PrefixeUrl,
                        CodeConfigHttpParametreIncorrect);
    std::vector<TypeReservationUrl> liste = ListerReservationsUrl();
    const QString prefixe = r.PrefixeUrl;
    bool conflit = false;
    for (const TypeReservationUrl& existante : liste)
        conflit =
            conflit || MemePrefixe(existante.PrefixeUrl, prefixe) || MemePrefixe(existante.PrefixeUrl, Jumeau(prefixe));
    if (conflit) {
        // The reservation was already refused above; these lookups only choose the message. They
        // read the file again, so if the other entry has gone meanwhile, the general error below
        // applies.
        if (PrefixeUrlDejaReserve(prefixe))
            throw Exception(Format(AdminConfigHttp_RS_DejaReserve_S(), {prefixe}));
        const QString jumeau = Jumeau(prefixe);
        if (jumeau != prefixe && PrefixeUrlDejaReserve(jumeau))
            throw Exception(Format(AdminConfigHttp_RS_Jumeau_SS(), {prefixe, jumeau}));
        LeverConfigHttp(AdminConfigHttp_RS_EchecReservation_SDS(), AReservation.PrefixeUrl, CodeConfigHttpDejaExistant);
    }
    liste.push_back(r);
    EcrireReservations(liste);
}

void TAdminConfigHttp::SupprimerReservation(const TypeReservationUrl& AReservation)
{
    std::vector<TypeReservationUrl> liste = ListerReservationsUrl();
    const auto avant = liste.size();
    // Removes every entry that matches, so duplicates go together. An unchanged size means that
    // nothing was found, and the file is then not rewritten.
    std::erase_if(liste,
                  [&](const TypeReservationUrl& r) { return MemePrefixe(r.PrefixeUrl, AReservation.PrefixeUrl); });
    if (liste.size() == avant)
        LeverConfigHttp(AdminConfigHttp_RS_EchecSuppressionReservation_SDS(), AReservation.PrefixeUrl,
                        CodeConfigHttpIntrouvable);
    EcrireReservations(liste);
}

// Sorts the caller's list only, not the file. Entries that compare equal keep their relative
// order.
void TAdminConfigHttp::TrierListeReservationsUrl(std::vector<TypeReservationUrl>& AReservations)
{
    std::stable_sort(AReservations.begin(), AReservations.end(),
                     [](const TypeReservationUrl& A, const TypeReservationUrl& B) {
                         return TComparateurReservationsUrl::Compare(A, B) < 0;
                     });
}

// Turns a descriptor into one sentence per entry: "D:(A;;GX;;;BU)" gives "BUILTIN\Utilisateurs
// peut écouter". It is all or nothing: one entry that is not understood leaves the text empty, so
// a partial reading never passes for the full rights.
QString TAdminConfigHttp::SddlEnClair(const QString& ASddl, bool AInclureSddl)
{
    QString texte;
    [&] {
        // Only the DACL matters here; the owner and group parts are skipped.
        static const QRegularExpression dacl(u"D:([A-Z]*)((\\([^()]*\\))*)"_s);
        // Group 1 takes the flags after "D:" and group 2 the run of bracketed entries. In
        // "O:BAD:P(A;;GX;;;BU)" they are "P" and "(A;;GX;;;BU)".
        const QRegularExpressionMatch m = dacl.match(ASddl.trimmed());
        if (!m.hasMatch()) {
            if (!ASddl.contains(u"D:"_s))
                texte = AdminConfigHttp_RS_AucunDroit();
            return;
        }
        // Group 1 stops at the underscore and would hold only "NO", so the full text is searched
        // as well.
        if (m.captured(1) == u"NO_ACCESS_CONTROL" || ASddl.contains(u"D:NO_ACCESS_CONTROL"_s)) {
            texte = AdminConfigHttp_RS_DroitsIllimites();
            return;
        }
        QStringList lignes;
        static const QRegularExpression entree(u"\\(([^()]*)\\)"_s);
        for (auto it = entree.globalMatch(m.captured(2)); it.hasNext();) {
            const QStringList champs = it.next().captured(1).split(u';');
            // Six fields are required; those used are 0 for allow or deny, 2 for the rights and 5
            // for the account.
            if (champs.size() != 6)
                return;
            const bool autorise = champs[0] == u"A";
            if (!autorise && champs[0] != u"D")
                return;
            uint32_t masque = 0;
            const QString droits = champs[2];
            // Rights come as a hexadecimal mask or as two-letter codes, and both end up in the
            // same mask: "0x20000000" and "GX" read alike.
            if (droits.startsWith(u"0x", Qt::CaseInsensitive)) {
                bool ok = false;
                masque = droits.mid(2).toUInt(&ok, 16);
                if (!ok)
                    return;
            } else {
                if (droits.size() % 2 != 0)
                    return;
                for (qsizetype i = 0; i < droits.size(); i += 2) {
                    const QString d = droits.mid(i, 2);
                    masque |= d == u"GR"   ? 0x80000000u
                              : d == u"GW" ? 0x40000000u
                              : d == u"GX" ? 0x20000000u
                              : d == u"GA" ? 0x10000000u
                                           : 0x1u; // any other right makes the mask unknown
                }
            }
            const char16_t* format = nullptr;
            // The mask must equal one of these values exactly. "GRGX" gives 0xA0000000 and empty
            // rights give 0; both reach default and leave the text empty.
            switch (masque) {
            case 0x80000000u: format = autorise ? u"%s peut lire" : u"%s ne peut pas lire"; break;
            case 0x40000000u: format = autorise ? u"%s peut déléguer" : u"%s ne peut pas déléguer"; break;
            case 0x20000000u: format = autorise ? u"%s peut écouter" : u"%s ne peut pas écouter"; break;
            case 0x10000000u:
                format = autorise ? u"%s peut écouter et déléguer" : u"%s ne peut ni écouter, ni déléguer";
                break;
            default: return;
            }
            const QString compte = CompteSid(champs[5]);
            if (compte.isEmpty())
                return;
            lignes << Format(QString::fromUtf16(format), {compte});
        }
        texte = lignes.join(u"\r\n"_s);
    }();
    // Added even when the text above is empty, so a caller that tests for empty to detect an
    // unreadable descriptor must pass false, as CreerReservation does.
    if (AInclureSddl)
        texte += u"\r\n\r\n"_s + Format(u"SDDL : %s"_s, {ASddl});
    return texte;
}

// The result has one text per reservation, in the same order, so the indexes match.
QStringList TAdminConfigHttp::DroitsEnClair(const std::vector<TypeReservationUrl>& AReservations, bool AInclureSddl)
{
    QStringList textes;
    for (const TypeReservationUrl& r : AReservations)
        textes << SddlEnClair(r.Sddl, AInclureSddl);
    return textes;
}

// Throws at the first failed check and returns quietly if all pass. The order decides which
// message the user sees: certificate present, usable as a server, matching private key, then
// dates. A null pointer counts as absent.
void TAdminConfigHttp::VerifierCertificat(const TypeCertificatHttp* ACertificat, const QDateTime& AMaintenant)
{
    const TX509 x = ACertificat ? LireX509(ACertificat->Pem) : TX509();
    if (!x)
        throw Exception(AdminConfigHttp_RS_CertificatAbsent());
    if (X509_check_purpose(x.get(), X509_PURPOSE_SSL_SERVER, 0) != 1)
        throw Exception(AdminConfigHttp_RS_PasServeur());
    // A key that is not the certificate's would serve nothing.
    const TCle cle = LireCle(ACertificat->PemCle);
    if (!cle || X509_check_private_key(x.get(), cle.get()) != 1)
        throw Exception(AdminConfigHttp_RS_PasDeCle());
    const QDateTime debut = DateAsn1(X509_get0_notBefore(x.get()));
    const QDateTime fin = DateAsn1(X509_get0_notAfter(x.get()));
    // An invalid AMaintenant stands for the current time, which lets callers fix the date when
    // they need to. Both ends of the validity period are included.
    const QDateTime maintenant = AMaintenant.isValid() ? AMaintenant : QDateTime::currentDateTimeUtc();
    if (!debut.isValid() || !fin.isValid() || maintenant < debut || maintenant > fin) {
        const QLocale l = QLocale::system();
        throw Exception(
            Format(AdminConfigHttp_RS_Validite_SS(), {l.toString(debut.toLocalTime().date(), QLocale::ShortFormat),
                                                      l.toString(fin.toLocalTime().date(), QLocale::ShortFormat)}));
    }
}

// Files the certificate under its SHA-1 and returns the raw hash, ready for Sha1Certificat in a
// binding. Adding the same certificate again replaces its file; without a key in the argument, a
// key stored earlier stays.
QByteArray TAdminConfigHttp::AjouterCertificat(const TypeCertificatHttp& ACertificat, const QString& AMagasin)
{
    const TX509 x = LireX509(ACertificat.Pem);
    if (!x || !NomMagasinValide(AMagasin))
        LeverConfigHttp(AdminConfigHttp_RS_EchecInterrogation_DS(), CodeConfigHttpParametreIncorrect);
    unsigned char empreinte[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    // The digest covers the encoded certificate, not the PEM text, so different line breaks around
    // the same certificate give the same file name.
    X509_digest(x.get(), EVP_sha1(), empreinte, &taille);
    const QByteArray sha1(reinterpret_cast<const char*>(empreinte), int(taille));
    // Upper case makes "my" and "MY" one folder; ChercherCertificat must apply the same
    // conversion.
    const QString dossier = u"certificats/"_s + AMagasin.toUpper();
    // mkpath also succeeds when the folders exist. The modes are set afterwards because the umask
    // shapes those of new folders.
    if (!QDir(FDossier).mkpath(dossier))
        LeverConfigHttp(AdminConfigHttp_RS_EchecInterrogation_DS(), CodeConfigHttpAccesRefuse);
    ::chmod(QFile::encodeName(Fichier(u"certificats"_s)).constData(), 0755);
    ::chmod(QFile::encodeName(Fichier(dossier)).constData(), 0755);
    const QString nom = dossier + u'/' + QString::fromLatin1(sha1.toHex().toUpper());
    Ecrire(nom + u".pem"_s, ACertificat.Pem, 0644);
    // The key is readable by its owner alone, while the certificate beside it is public.
    if (!ACertificat.PemCle.isEmpty())
        Ecrire(nom + u".key"_s, ACertificat.PemCle, 0600);
    return sha1;
}

// Returns an empty record for a malformed hash or store name, an unknown certificate or a read
// failure. A missing key file leaves just PemCle empty, whereas a key that exists but cannot be
// opened empties the whole result.
TypeCertificatHttp TAdminConfigHttp::ChercherCertificat(const QByteArray& ASha1, const QString& AMagasin) const
{
    if (ASha1.size() != 20 || !NomMagasinValide(AMagasin))
        return {};
    const QString nom = u"certificats/"_s + AMagasin.toUpper() + u'/' + QString::fromLatin1(ASha1.toHex().toUpper());
    TypeCertificatHttp c;
    try {
        c.Pem = Lire(nom + u".pem"_s);
        if (!c.Pem.isEmpty())
            c.PemCle = Lire(nom + u".key"_s);
    } catch (const Exception&) {
        return {};
    }
    return c;
}

// Fills in what the file does not hold: the family label, the default store and the certificate's
// name. The store must be set before the lookup, since it is part of the path.
void TAdminConfigHttp::Completer(TypeLiaisonCertificat& ALiaison) const
{
    ALiaison.StrTypeAdresse = ALiaison.TypeAdresse == 2    ? u"IP v4"_s
                              : ALiaison.TypeAdresse == 23 ? u"IP v6"_s
                                                           : u"(%1)"_s.arg(ALiaison.TypeAdresse);
    if (ALiaison.NomMagasin.isEmpty())
        ALiaison.NomMagasin = u"MY"_s;
    const TypeCertificatHttp c = ChercherCertificat(ALiaison.Sha1Certificat, ALiaison.NomMagasin);
    const TX509 x = LireX509(c.Pem);
    // A certificate that is gone is not an error here: the binding stays listed, with a message
    // naming the hash as its subject.
    ALiaison.ObjetCertificat = x ? NomCertificat(x.get())
                                 : Format(AdminConfigHttp_RS_CertificatIntrouvable_S(),
                                          {QString::fromLatin1(ALiaison.Sha1Certificat.toHex().toUpper())});
}

std::vector<TypeLiaisonCertificat> TAdminConfigHttp::ListerLiaisonsCertificats() const
{
    std::vector<TypeLiaisonCertificat> liste;
    for (const QByteArray& ligne : Lire(u"liaisons.conf"_s).split('\n')) {
        const QList<QByteArray> champs = ligne.split('\t');
        if (champs.size() != 5)
            continue;
        TypeLiaisonCertificat l;
        l.MasqueReseau = QString::fromUtf8(champs[0]);
        l.TypeAdresse = champs[1].toInt();
        l.Sha1Certificat = QByteArray::fromHex(champs[2]);
        // Keeps the hash at the 20 bytes that ChercherCertificat and CreerLiaisonCertificat
        // require, even if the field was damaged.
        if (l.Sha1Certificat.size() != 20)
            l.Sha1Certificat = QByteArray(20, '\0');
        l.AppId = QUuid::fromString(QString::fromLatin1(champs[3]));
        l.NomMagasin = QString::fromUtf8(champs[4]);
        Completer(l);
        liste.push_back(l);
    }
    return liste;
}

// The field order must match ListerLiaisonsCertificats. The family label and certificate name are
// left out because Completer works them out on each read.
void TAdminConfigHttp::EcrireLiaisons(const std::vector<TypeLiaisonCertificat>& ALiaisons) const
{
    QByteArray texte;
    for (const TypeLiaisonCertificat& l : ALiaisons)
        texte += l.MasqueReseau.toUtf8() + '\t' + QByteArray::number(l.TypeAdresse) + '\t' + l.Sha1Certificat.toHex() +
                 '\t' + l.AppId.toString(QUuid::WithBraces).toLatin1() + '\t' + l.NomMagasin.toUtf8() + '\n';
    Ecrire(u"liaisons.conf"_s, texte, 0644);
}

bool TAdminConfigHttp::ChercherLiaisonParMasqueReseauEtTypeAdresse(TypeLiaisonCertificat& ALiaison) const
{
    QString masque;
    // Parsed outside the try block so that an invalid mask throws, while a failure to read the
    // file below just gives false.
    if (!AnalyserMasque(ALiaison.MasqueReseau, ALiaison.TypeAdresse, masque))
        LeverConfigHttp(AdminConfigHttp_RS_MasqueInvalide_DS(), CodeConfigHttpArgumentInvalide);
    try {
        for (const TypeLiaisonCertificat& l : ListerLiaisonsCertificats())
            if (l.MasqueReseau == masque && l.TypeAdresse == ALiaison.TypeAdresse) {
                ALiaison = l;
                return true;
            }
    } catch (const Exception&) {
    }
    return false;
}

// Taken by value because the mask and store are normalised before saving. The certificate itself
// need not be in the store yet; only the hash length and store name are checked.
void TAdminConfigHttp::CreerLiaisonCertificat(TypeLiaisonCertificat ALiaison)
{
    QString masque;
    if (!AnalyserMasque(ALiaison.MasqueReseau, ALiaison.TypeAdresse, masque))
        LeverConfigHttp(AdminConfigHttp_RS_MasqueInvalide_DS(), CodeConfigHttpArgumentInvalide);
    ALiaison.MasqueReseau = masque;
    if (ALiaison.NomMagasin.isEmpty())
        ALiaison.NomMagasin = u"MY"_s;
    if (ALiaison.Sha1Certificat.size() != 20 || !NomMagasinValide(ALiaison.NomMagasin))
        LeverConfigHttp(AdminConfigHttp_RS_EchecCreationLiaison_SDS(), ALiaison.ObjetCertificat,
                        CodeConfigHttpParametreIncorrect);
    std::vector<TypeLiaisonCertificat> liste = ListerLiaisonsCertificats();
    for (const TypeLiaisonCertificat& l : liste)
        if (l.MasqueReseau == masque)
            LeverConfigHttp(AdminConfigHttp_RS_EchecCreationLiaison_SDS(), ALiaison.ObjetCertificat,
                            CodeConfigHttpDejaExistant);
    Completer(ALiaison);
    liste.push_back(ALiaison);
    EcrireLiaisons(liste);
}

// Only MasqueReseau and TypeAdresse select the binding; the hash and AppId are not compared.
// ObjetCertificat serves just for the error message.
void TAdminConfigHttp::SupprimerLiaisonCertificat(const TypeLiaisonCertificat& ALiaison)
{
    QString masque;
    if (!AnalyserMasque(ALiaison.MasqueReseau, ALiaison.TypeAdresse, masque))
        LeverConfigHttp(AdminConfigHttp_RS_MasqueInvalide_DS(), CodeConfigHttpArgumentInvalide);
    std::vector<TypeLiaisonCertificat> liste = ListerLiaisonsCertificats();
    const auto avant = liste.size();
    std::erase_if(liste, [&](const TypeLiaisonCertificat& l) { return l.MasqueReseau == masque; });
    if (liste.size() == avant)
        LeverConfigHttp(AdminConfigHttp_RS_EchecSuppressionLiaison_SDS(), ALiaison.ObjetCertificat,
                        CodeConfigHttpIntrouvable);
    EcrireLiaisons(liste);
}

// Passes only if at least one binding uses the port and each of those has a valid certificate. The
// first bad one throws, with its mask put in front of the reason.
void TAdminConfigHttp::VerifierLiaisonsCertificatsAveclePort(uint16_t APortTcp, const QDateTime& AMaintenant) const
{
    const QString suffixe = u":"_s + QString::number(APortTcp);
    bool trouvee = false;
    for (const TypeLiaisonCertificat& l : ListerLiaisonsCertificats()) {
        if (!l.MasqueReseau.endsWith(suffixe))
            continue;
        trouvee = true;
        const TypeCertificatHttp c = ChercherCertificat(l.Sha1Certificat, l.NomMagasin);
        try {
            // An empty PEM becomes a null pointer, so a lost certificate is reported as absent.
            VerifierCertificat(c.Pem.isEmpty() ? nullptr : &c, AMaintenant);
        } catch (const Exception& e) {
            throw Exception(Format(AdminConfigHttp_RS_LiaisonInvalide_SS(), {l.MasqueReseau, e.Message()}));
        }
    }
    if (!trouvee)
        throw Exception(Format(AdminConfigHttp_RS_AucuneLiaison_D(), {int(APortTcp)}));
}

} // namespace orv
