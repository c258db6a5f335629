/*
 * Answers two questions for an HTTP listener from a folder of text files: whether a URL prefix is
 * reserved for another account, and which certificate is bound to an address and port. The
 * constructor checks the folder and its two lists once and keeps the verdict in FSur, which both
 * questions consult first. Each question then reads its list afresh through Lire, which repeats
 * the owner and mode checks on the opened file. Reservations go through a small SDDL evaluator,
 * while bindings lead to PEM files that OpenSSL must accept. Refusals are French text, and an
 * empty string means no objection.
 */
#include "platform/http/MagasinConfigHttp.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {

// The store's files are a few lines each; a certificate with its chain a few kilobytes.
constexpr std::size_t TailleMaxListe = 1024 * 1024;
constexpr std::size_t TailleMaxCertificat = 256 * 1024;

std::string Minuscules(std::string A)
{
    // tolower is undefined for negative values other than EOF, so bytes above 127, as in UTF-8
    // text, are made unsigned first.
    for (char& c : A)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return A;
}

std::string Majuscules(std::string A)
{
    for (char& c : A)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return A;
}

std::vector<std::string> Decouper(const std::string& ATexte, char ASeparateur)
{
    std::vector<std::string> champs;
    std::string champ;
    std::istringstream flux(ATexte);
    while (std::getline(flux, champ, ASeparateur))
        champs.push_back(champ);
    // getline yields nothing after a final separator, so the empty last field is added here:
    // "a;b;" gives three fields. A final newline merely ends the last line and adds none. Empty
    // text gives an empty vector.
    if (!ATexte.empty() && ATexte.back() == ASeparateur && ASeparateur != '\n')
        champs.emplace_back();
    return champs;
}

// Prefixes are compared as the service compared them: scheme, host and path without case.
std::string ClePrefixe(const std::string& APrefixe)
{
    return Minuscules(APrefixe);
}

bool DroitEcoute(const std::string& ADroits)
{
    // Rights come either as a hexadecimal mask or as a run of two-letter codes. The mask must
    // parse to its last character: 0x20000000 shares a bit with the tested value and passes, while
    // 0x20000000Z leaves fin on the Z and is refused.
    if (ADroits.size() > 2 && (ADroits.compare(0, 2, "0x") == 0 || ADroits.compare(0, 2, "0X") == 0)) {
        char* fin = nullptr;
        const unsigned long masque = std::strtoul(ADroits.c_str() + 2, &fin, 16);
        return fin && *fin == '\0' && (masque & 0x30000000ul) != 0;
    }
    // Steps of two keep a match from straddling two codes: "RGXA" is read as RG and XA, not as GX.
    for (std::size_t i = 0; i + 1 < ADroits.size(); i += 2) {
        const std::string d = ADroits.substr(i, 2);
        if (d == "GX" || d == "GA")
            return true;
    }
    return false;
}

// Who this process is among the trustees a reservation names. Unix accounts are written as
// "S-1-22-1-<uid>"; the administrators and the system are root; a service alias names no one
// here, so a reservation for it keeps the prefix from us.
bool TrusteeDuProcessus(const std::string& ATrustee)
{
    const std::string t = Majuscules(ATrustee);
    if (t == "WD" || t == "AU" || t == "BU" || t == "S-1-1-0" || t == "S-1-5-32-545" || t == "S-1-5-11")
        return true;
    if (t == "BA" || t == "SY" || t == "S-1-5-32-544" || t == "S-1-5-18")
        return ::geteuid() == 0;
    const std::string unix = "S-1-22-1-";
    if (t.compare(0, unix.size(), unix) == 0) {
        const std::string uid = t.substr(unix.size());
        // The order matters: stoull throws on text without digits and on overflow, so it runs only
        // on one to ten digits.
        return !uid.empty() && uid.size() <= 10 && std::all_of(uid.begin(), uid.end(), ::isdigit) &&
               std::stoull(uid) == ::geteuid();
    }
    return false;
}

// Whether the DACL lets this process listen: the first entry about it and the listening right
// decides; none means the prefix belongs to others.
bool EcoutePermise(const std::string& ASddl)
{
    const auto d = ASddl.find("D:");
    if (d == std::string::npos)
        return false;
    if (ASddl.compare(d + 2, 17, "NO_ACCESS_CONTROL") == 0)
        return true;
    // Entries are taken in their written order. With "D:(D;;GX;;;S-1-22-1-1000)(A;;GX;;;WD)", uid
    // 1000 meets the denial first and is refused, while another account skips it and is allowed by
    // the second entry.
    for (std::size_t i = ASddl.find('(', d); i != std::string::npos; i = ASddl.find('(', i + 1)) {
        const auto fin = ASddl.find(')', i);
        if (fin == std::string::npos)
            return false;
        const auto champs = Decouper(ASddl.substr(i + 1, fin - i - 1), ';');
        // An entry that is not a plain allow or deny of six fields ends the evaluation with a
        // refusal, rather than being skipped in favour of a later allow.
        if (champs.size() != 6 || (champs[0] != "A" && champs[0] != "D"))
            return false;
        if (DroitEcoute(champs[2]) && TrusteeDuProcessus(champs[5]))
            return champs[0] == "A";
    }
    return false;
}

struct TLibererBio
{
    void operator()(BIO* A) const { BIO_free(A); }
};
struct TLibererX509
{
    void operator()(X509* A) const { X509_free(A); }
};
struct TLibererCle
{
    void operator()(EVP_PKEY* A) const { EVP_PKEY_free(A); }
};

std::unique_ptr<BIO, TLibererBio> BioDe(const std::string& ATexte)
{
    // The BIO reads the string's own memory without copying it, so ATexte must outlive the result
    // and stay unchanged; a temporary must not be passed.
    return std::unique_ptr<BIO, TLibererBio>(BIO_new_mem_buf(ATexte.data(), int(ATexte.size())));
}

} // namespace

TMagasinConfigHttp::TMagasinConfigHttp(std::string ADossier, uid_t AProprietaire)
    : FDossier(std::move(ADossier)), FProprietaire(AProprietaire)
{
    struct stat s
    {};
    // Only ENOENT means that there is no store. A folder that cannot be examined for another
    // reason counts as present, so CertificatPour reports it instead of treating it as missing.
    FPresent = !FDossier.empty() && (::lstat(FDossier.c_str(), &s) == 0 || errno != ENOENT);
    FSur = FPresent && FichierSur(FDossier, true) && FichierSur(FDossier + "/reservations.conf", false) &&
           FichierSur(FDossier + "/liaisons.conf", false);
}

bool TMagasinConfigHttp::FichierSur(const std::string& AChemin, bool ADossier) const
{
    struct stat s
    {};
    // lstat does not follow a final symbolic link, so a link is neither a directory nor a regular
    // file and fails below. Mode 0644 passes the 022 test; 0664 leaves 020 and fails.
    if (::lstat(AChemin.c_str(), &s) != 0)
        return !ADossier && errno == ENOENT; // a list never written is an empty one
    return (ADossier ? S_ISDIR(s.st_mode) : S_ISREG(s.st_mode)) && s.st_uid == FProprietaire && (s.st_mode & 022) == 0;
}

// Three outcomes must be kept apart by callers: nullopt for a file that is refused or unreadable,
// an empty string for one that does not exist, and otherwise the whole text.
std::optional<std::string> TMagasinConfigHttp::Lire(const std::string& ANom, std::size_t ALimite) const
{
    const int fd = ::open((FDossier + "/" + ANom).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    struct stat s
    {};
    std::optional<std::string> texte;
    // The checks use the open descriptor, so they apply to the very file that is read even if its
    // name is replaced meanwhile.
    if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_uid == FProprietaire && (s.st_mode & 022) == 0 &&
        std::size_t(s.st_size) <= ALimite) {
        texte.emplace();
        char tampon[8192];
        for (;;) {
            const ssize_t n = ::read(fd, tampon, sizeof(tampon));
            if (n < 0 && errno == EINTR)
                continue;
            // The limit is tested again because the file may grow after fstat. A failed read
            // discards what was gathered, so a partial list is never taken for a complete one.
            if (n < 0 || texte->size() + std::size_t(n) > ALimite) {
                texte.reset();
                break;
            }
            if (n == 0)
                break;
            texte->append(tampon, std::size_t(n));
        }
    }
    ::close(fd);
    return texte;
}

std::string TMagasinConfigHttp::MotifRefusReservation(const std::string& APrefixe) const
{
    if (!FSur)
        return {};
    const auto liste = Lire("reservations.conf", TailleMaxListe);
    if (!liste)
        return "La liste des réservations d'URL est illisible.";
    const std::string cle = ClePrefixe(APrefixe);
    for (const std::string& ligne : Decouper(*liste, '\n')) {
        const auto champs = Decouper(ligne, '\t');
        // The loop goes on past a matching line that permits listening: with several lines for one
        // prefix, a single refusal is enough. Lines without exactly two fields are ignored.
        if (champs.size() == 2 && ClePrefixe(champs[0]) == cle && !EcoutePermise(champs[1]))
            return "Le préfixe d'URL " + APrefixe + " est réservé à un autre compte.";
    }
    return {};
}

std::optional<TypeCertificatEcoute> TMagasinConfigHttp::CertificatPour(const std::string& AAdresse, uint16_t APort,
                                                                       std::string& AMotif) const
{
    const std::string aucune =
        "Aucune liaison avec un certificat n'a été définie pour le port " + std::to_string(APort) + ".";
    if (!FSur) {
        AMotif = FPresent ? "Le magasin de configuration du serveur HTTP n'est pas sûr : " + FDossier : aucune;
        return std::nullopt;
    }
    const auto liste = Lire("liaisons.conf", TailleMaxListe);
    if (!liste) {
        AMotif = "La liste des liaisons avec un certificat est illisible.";
        return std::nullopt;
    }
    // The binding of the address itself before the one of every address of its family.
    const bool v6 = AAdresse.find(':') != std::string::npos;
    const std::string port = ":" + std::to_string(APort);
    // For ::1 and port 443 this gives "[::1]:443", with "[::]:443" as the fallback. Only the
    // file's side is lowercased below, so AAdresse must already be in lower case.
    const std::string exacte = (v6 ? "[" + AAdresse + "]" : AAdresse) + port;
    const std::string toutes = (v6 ? "[::]" : "0.0.0.0") + port;
    std::vector<std::string> trouvee;
    for (const std::string& ligne : Decouper(*liste, '\n')) {
        auto champs = Decouper(ligne, '\t');
        if (champs.size() != 5)
            continue;
        if (Minuscules(champs[0]) == exacte) {
            trouvee = std::move(champs);
            break;
        }
        // The first wildcard line is kept without stopping, since an exact binding may still
        // follow and replaces it.
        if (champs[0] == toutes && trouvee.empty())
            trouvee = std::move(champs);
    }
    if (trouvee.empty()) {
        AMotif = aucune;
        return std::nullopt;
    }
    // The thumbprint and the store name make a path: only what the tool itself writes.
    const std::string sha1 = Majuscules(trouvee[2]);
    const std::string magasin = Majuscules(trouvee[4]);
    const auto alnum = [](const std::string& A) {
        return !A.empty() && std::all_of(A.begin(), A.end(), [](char c) { return std::isalnum((unsigned char)c); });
    };
    // Forty hexadecimal digits and a purely alphanumeric store name leave no room for a slash or a
    // dot, so the path built below stays under certificats. Both are in upper case, and the names
    // on disk must match.
    if (sha1.size() != 40 || !std::all_of(sha1.begin(), sha1.end(), ::isxdigit) || !alnum(magasin) ||
        magasin.size() > 64) {
        AMotif = "La liaison avec un certificat pour le masque réseau " + trouvee[0] + " est invalide.";
        return std::nullopt;
    }
    const std::string nom = "certificats/" + magasin + "/" + sha1;
    // The folders on the way count as much as the files: one others may write could be swapped.
    if (!FichierSur(FDossier + "/certificats", true) || !FichierSur(FDossier + "/certificats/" + magasin, true)) {
        AMotif = "Le magasin de configuration du serveur HTTP n'est pas sûr : " + FDossier + "/certificats";
        return std::nullopt;
    }
    TypeCertificatEcoute certificat;
    const auto pem = Lire(nom + ".pem", TailleMaxCertificat);
    // A missing or unreadable key does not stop here: it becomes an empty PemCle, which
    // MotifRefusCertificat reports as a certificate without a private key.
    const auto cle = pem && !pem->empty() ? Lire(nom + ".key", TailleMaxCertificat) : std::nullopt;
    if (!pem || pem->empty()) {
        AMotif = "Certificat introuvable " + sha1;
        return std::nullopt;
    }
    certificat.Pem = *pem;
    certificat.PemCle = cle ? *cle : std::string();
    AMotif = MotifRefusCertificat(certificat);
    if (!AMotif.empty())
        return std::nullopt;
    return certificat;
}

std::string TMagasinConfigHttp::MotifRefusCertificat(const TypeCertificatEcoute& ACertificat)
{
    auto bio = BioDe(ACertificat.Pem);
    // Only the first certificate in the PEM text is parsed, so the purpose, key and date checks
    // say nothing about a chain that follows it.
    std::unique_ptr<X509, TLibererX509> x(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!x)
        return "Le certificat est introuvable.";
    if (X509_check_purpose(x.get(), X509_PURPOSE_SSL_SERVER, 0) != 1)
        return "Le certificat ne convient pas car il n'a pas pour rôle de garantir l'identité d'un serveur distant.";
    // A key that is not the certificate's would serve nothing.
    auto bioCle = BioDe(ACertificat.PemCle);
    // Never a prompt: a key the listener cannot open alone is no key.
    static char vide[] = "";
    std::unique_ptr<EVP_PKEY, TLibererCle> cle(bioCle && !ACertificat.PemCle.empty()
                                                   ? PEM_read_bio_PrivateKey(bioCle.get(), nullptr, nullptr, vide)
                                                   : nullptr);
    if (!cle || X509_check_private_key(x.get(), cle.get()) != 1)
        return "Le certificat ne convient pas car il n'y a pas de clé privée associée.";
    // X509_cmp_current_time returns 0 on error, and both comparisons include 0, so an unreadable
    // date refuses the certificate.
    if (X509_cmp_current_time(X509_get0_notBefore(x.get())) >= 0 ||
        X509_cmp_current_time(X509_get0_notAfter(x.get())) <= 0)
        return "Le certificat n'est pas valide aujourd'hui.";
    return {};
}

} // namespace orv
