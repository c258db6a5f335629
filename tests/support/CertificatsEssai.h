/*
 * A test makes a key, fills a TDescriptionCertificat and hands both to NouveauCertificat, which
 * returns the signed certificate. For a chain, the authority is made first with Autorite set, then
 * its certificate and its key are passed together for each certificate below it. PCle and PX509
 * own what they hold; functions that take raw pointers only borrow them. The serial counter is the
 * one state shared between calls.
 */
#pragma once
// Keys and certificates made on the spot for tests: a certificate for any key, signed by itself or
// by an authority, and their PEM, DER and SHA-1 forms.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QByteArray>

#include <atomic>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace orv::essai {

struct LibererCle
{
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct LibererX509
{
    void operator()(X509* p) const { X509_free(p); }
};
using PCle = std::unique_ptr<EVP_PKEY, LibererCle>;
using PX509 = std::unique_ptr<X509, LibererX509>;

inline PCle NouvelleCleEc()
{
    // The arguments after the type are variadic: EC reads a curve name. A failed generation gives
    // null, hence an empty PCle.
    return PCle(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}
inline PCle NouvelleCleRsa()
{
    // RSA reads its bit count as a size_t, so the cast is required: a plain int would be read with
    // the wrong type.
    return PCle(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
}

inline void AjouterExtension(X509* ACertificat, X509* AEmetteur, int ANid, const char* AValeur)
{
    X509V3_CTX ctx;
    // Clears the configuration database of a context that starts uninitialised; AValeur must
    // therefore hold the whole value, without naming a configuration section.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, AEmetteur, ACertificat, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValeur);
    if (!ext)
        throw std::runtime_error("extension");
    // The certificate takes a copy, appended last (-1), so ext is still ours to free.
    X509_add_ext(ACertificat, ext, -1);
    X509_EXTENSION_free(ext);
}

struct TDescriptionCertificat
{
    std::string NomCommun = "essai";
    std::string Organisation;
    bool Autorite = false;
    const char* Usages = nullptr;          // extended key usage, e.g. "serverAuth,clientAuth"
    const char* NomsAlternatifs = nullptr; // e.g. "IP:127.0.0.1"
    const char* UsagesCle = nullptr;       // key usage; an authority's is "critical,keyCertSign,cRLSign"
    time_t Debut = 0;                      // 0: an hour ago
    // Counted from Debut, not from now: with both defaults the certificate expires 23 hours from
    // now.
    long DureeSecondes = 86400;
};

// A certificate for ACle, signed by AEmetteur/ACleEmetteur (itself when nil).
inline PX509 NouveauCertificat(const TDescriptionCertificat& D, EVP_PKEY* ACle, X509* AEmetteur = nullptr,
                               EVP_PKEY* ACleEmetteur = nullptr)
{
    // Atomic and shared by the whole process, so no two certificates of a run have the same
    // serial, even under one issuer.
    static std::atomic<long> serie{1};
    PX509 x(X509_new());
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serie++);
    const time_t debut = D.Debut != 0 ? D.Debut : time(nullptr) - 3600;
    ASN1_TIME_set(X509_getm_notBefore(x.get()), debut);
    ASN1_TIME_set(X509_getm_notAfter(x.get()), debut + D.DureeSecondes);
    X509_set_pubkey(x.get(), ACle);
    X509_NAME* nom = X509_get_subject_name(x.get());
    if (!D.Organisation.empty())
        X509_NAME_add_entry_by_txt(nom, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(D.Organisation.c_str()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(D.NomCommun.c_str()),
                               -1, -1, 0);
    // When self-signed, the issuer name is copied from x's own subject, so the subject entries
    // must be complete by now.
    X509* emetteur = AEmetteur ? AEmetteur : x.get();
    X509_set_issuer_name(x.get(), X509_get_subject_name(emetteur));
    AjouterExtension(x.get(), emetteur, NID_basic_constraints, D.Autorite ? "critical,CA:TRUE" : "CA:FALSE");
    // An explicit UsagesCle replaces the authority's default; an ordinary certificate without one
    // gets no key usage extension.
    if (D.UsagesCle || D.Autorite)
        AjouterExtension(x.get(), emetteur, NID_key_usage, D.UsagesCle ? D.UsagesCle : "critical,keyCertSign,cRLSign");
    if (D.Usages)
        AjouterExtension(x.get(), emetteur, NID_ext_key_usage, D.Usages);
    if (D.NomsAlternatifs)
        AjouterExtension(x.get(), emetteur, NID_subject_alt_name, D.NomsAlternatifs);
    // Signing comes last because the signature covers every field set above. Without ACleEmetteur
    // the subject's own key signs, so an issuer must come with its key.
    if (X509_sign(x.get(), ACleEmetteur ? ACleEmetteur : ACle, EVP_sha256()) <= 0)
        throw std::runtime_error("signature");
    return x;
}

inline QByteArray Der(X509* ACertificat)
{
    // A null pointer makes i2d_X509 allocate the buffer, released below once copied.
    unsigned char* der = nullptr;
    const int n = i2d_X509(ACertificat, &der);
    QByteArray r(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return r;
}

inline QByteArray Pem(X509* ACertificat)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, ACertificat);
    char* d = nullptr;
    // d points into the BIO's own memory: the bytes must be copied before BIO_free.
    const long n = BIO_get_mem_data(bio, &d);
    QByteArray r(d, n);
    BIO_free(bio);
    return r;
}

inline QByteArray PemCle(EVP_PKEY* ACle)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the key is written unencrypted.
    PEM_write_bio_PrivateKey(bio, ACle, nullptr, nullptr, 0, nullptr, nullptr);
    char* d = nullptr;
    const long n = BIO_get_mem_data(bio, &d);
    QByteArray r(d, n);
    BIO_free(bio);
    return r;
}

// The certificate's SHA-1 in upper-case hexadecimal, as stores name certificates.
inline std::string EmpreinteSha1(X509* ACertificat)
{
    unsigned char empreinte[EVP_MAX_MD_SIZE];
    unsigned taille = 0;
    X509_digest(ACertificat, EVP_sha1(), empreinte, &taille);
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    // High half first: 0xA3 gives "A3". The 20 bytes of a SHA-1 make 40 characters.
    for (unsigned i = 0; i < taille; ++i)
        r += {hex[empreinte[i] >> 4], hex[empreinte[i] & 15]};
    return r;
}

// Valid from ADebut to AFin, in seconds from now.
inline void FixerValiditeRelative(TDescriptionCertificat& D, long ADebut, long AFin)
{
    // The start is fixed at this call. ADebut = -7200 and AFin = -3600 give a one-hour validity
    // that ended an hour ago.
    D.Debut = time(nullptr) + ADebut;
    D.DureeSecondes = AFin - ADebut;
}

} // namespace orv::essai
