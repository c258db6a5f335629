/*
 * Loads, stores and signs with X.509 certificates through OpenSSL. A certificate object owns one
 * context, which holds counted references to the X509 and, when known, its key, or else the path
 * of a key file read on demand. A store is either a folder, reread on each listing, or a list in
 * memory filled from a PKCS #12 blob. Both searches walk that listing, and an addition ends with a
 * search by thumbprint. A store object needs SetHandle first: without a handle it lists nothing
 * and refuses additions.
 */
#include "foundation/Certificat.h"

#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace orv {

namespace {

// Certificates and keys are small; anything larger in a store is not ours.
constexpr qint64 TailleMaximaleFichierMagasin = 1 << 20;

// Root folders of the two scopes. An empty Utilisateur means the default, which RacineMagasins
// works out at each call.
struct TRacines
{
    QString Machine = QStringLiteral("/var/lib/orventa/certificats");
    QString Utilisateur;
};

// A function-local static, built on first use, so it is ready even for callers that run during
// static initialisation.
TRacines& Racines()
{
    static TRacines r;
    return r;
}

// The OpenSSL error queue's first code and text, the queue emptied.
[[noreturn]] void LeverOpenSsl(QString (*AMessage)())
{
    const unsigned long code = ERR_get_error();
    char texte[256] = {};
    // With an empty queue the exception carries code 0 and an empty text, as when a thumbprint is
    // asked of an object that has no certificate.
    if (code != 0)
        ERR_error_string_n(code, texte, sizeof texte);
    ERR_clear_error();
    throw Exception(Format(AMessage(), {static_cast<uint32_t>(code), QString::fromUtf8(texte)}));
}

// Takes the errno value as an argument, so it is captured at the call, before the formatting here
// can change errno.
[[noreturn]] void LeverSysteme(QString (*AMessage)(), int ACode)
{
    throw Exception(Format(AMessage(), {static_cast<uint32_t>(ACode), SysErrorMessage(ACode)}));
}

// Tries DER first, then PEM when the bytes start with a PEM header. Returns null on failure, and
// the caller owns the result. The size limit also keeps the casts to long and int below within
// range.
X509* LireX509(const QByteArray& AOctets)
{
    if (AOctets.isEmpty() || AOctets.size() > TailleMaximaleFichierMagasin)
        return nullptr;
    // d2i_X509 moves p past what it has read, so afterwards p tells where the certificate ended.
    // For 900 bytes holding an 880-byte certificate, p stops 20 bytes short and the input is
    // refused.
    const auto* p = reinterpret_cast<const unsigned char*>(AOctets.constData());
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(AOctets.size()));
    // Trailing bytes after the certificate mean the bytes are something else.
    if (x && p != reinterpret_cast<const unsigned char*>(AOctets.constData()) + AOctets.size()) {
        X509_free(x);
        return nullptr;
    }
    if (!x && AOctets.startsWith("-----BEGIN")) {
        BIO* bio = BIO_new_mem_buf(AOctets.constData(), static_cast<int>(AOctets.size()));
        if (bio) {
            x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
        }
    }
    return x;
}

QByteArray DerDe(X509* ACertificat)
{
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself. The bytes are copied into the
    // array, then the buffer goes back through OPENSSL_free.
    const int taille = i2d_X509(ACertificat, &der);
    if (taille <= 0)
        return QByteArray();
    QByteArray octets(reinterpret_cast<const char*>(der), taille);
    OPENSSL_free(der);
    return octets;
}

// The null cipher writes the key without encryption, so the result is secret; on disk, only the
// rights of the file protect it. Empty on failure.
QByteArray PemCle(EVP_PKEY* ACle)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QByteArray();
    QByteArray pem;
    if (PEM_write_bio_PrivateKey(bio, ACle, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* donnees = nullptr;
        // The pointer obtained here belongs to the BIO, so the bytes must be copied before
        // BIO_free.
        const long taille = BIO_get_mem_data(bio, &donnees);
        pem = QByteArray(donnees, static_cast<qsizetype>(taille));
    }
    BIO_free(bio);
    return pem;
}

// Counterpart of PemCle. The key returned belongs to the caller, who frees it; null when the text
// cannot be read as a key.
EVP_PKEY* LireClePem(const QByteArray& APem)
{
    BIO* bio = BIO_new_mem_buf(APem.constData(), static_cast<int>(APem.size()));
    if (!bio)
        return nullptr;
    EVP_PKEY* cle = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cle;
}

// The whole of a small file, or an empty array with AErreur set.
QByteArray LireFichierBorne(const QString& AChemin, int& AErreur)
{
    QFile f(AChemin);
    if (!f.open(QIODevice::ReadOnly)) {
        // Every failure to open is reported as ENOENT, whatever its real cause, such as missing
        // rights.
        AErreur = ENOENT;
        return QByteArray();
    }
    if (f.size() > TailleMaximaleFichierMagasin) {
        AErreur = EFBIG;
        return QByteArray();
    }
    AErreur = 0;
    return f.readAll();
}

// Gives 0 for a missing or unreadable time. The day is the local one: a validity ending on 31
// December at 23:30 UTC falls on 1 January in a UTC+1 zone.
TDateTime DateLocale(const ASN1_TIME* ATemps)
{
    struct tm t = {};
    if (!ATemps || ASN1_TIME_to_tm(ATemps, &t) != 1)
        return TDateTime(0);
    // ASN1_TIME_to_tm gives UTC fields, hence timegm; mktime would read them as local time and
    // shift the result.
    const time_t secondes = timegm(&t);
    const TypeDateHeureDecodee d = DecodeDateTime(DateHeureLocaleUnix(secondes, 0));
    return EncodeDate(d.Annee, d.Mois, d.Jour);
}

// Prints a name as the flags ask. The callers clear ASN1_STRFLGS_ESC_MSB, so accented letters come
// out as raw UTF-8 instead of escapes, which fromUtf8 then decodes.
QString NomX509(X509_NAME* ANom, unsigned long ADrapeaux)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QString();
    X509_NAME_print_ex(bio, ANom, 0, ADrapeaux);
    char* donnees = nullptr;
    const long taille = BIO_get_mem_data(bio, &donnees);
    QString texte = QString::fromUtf8(donnees, static_cast<qsizetype>(taille));
    BIO_free(bio);
    return texte;
}

} // namespace

// Drops one reference to each; the X509 or key itself goes only with its last holder. Both calls
// accept null.
TContexteCertificat::~TContexteCertificat()
{
    X509_free(Certificat);
    EVP_PKEY_free(ClePrivee);
}

std::unique_ptr<TContexteCertificat> TContexteCertificat::Dupliquer() const
{
    auto copie = std::make_unique<TContexteCertificat>();
    // The copy shares the OpenSSL objects and only raises their counts. A pointer is set only once
    // its count was raised, so the destructor never drops a reference it does not hold.
    if (Certificat && X509_up_ref(Certificat) == 1)
        copie->Certificat = Certificat;
    if (ClePrivee && EVP_PKEY_up_ref(ClePrivee) == 1)
        copie->ClePrivee = ClePrivee;
    copie->FichierCle = FichierCle;
    return copie;
}

// What a store handle points to. Dossier decides the kind of store, and Memoire is used only when
// it is empty.
struct TMagasinInterne
{
    QString Dossier; // empty: a store in memory
    std::vector<std::unique_ptr<TContexteCertificat>> Memoire;
};

namespace {

// Holds at most one context, null until SetContexte or Deserialiser. The readers of names, roles
// and dates answer empty, 0 or no date without one, while the thumbprint, the DER form and signing
// raise.
class TCertificat : public TObjetInterfacable, public ICertificat
{
    ORV_CLASSE(TCertificat, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ICertificat)
public:
    TCertificat() : TObjetInterfacable(true) {}

    TContexteCertificat* GetContexte() override { return FContexte.get(); }
    void SetContexte(std::unique_ptr<TContexteCertificat> AContexte) override { FContexte = std::move(AContexte); }

    QByteArray Serialiser() override
    {
        QByteArray der = FContexte ? DerDe(FContexte->Certificat) : QByteArray();
        if (der.isEmpty())
            LeverOpenSsl(&Certificat_RS_ErreurSerialisationCertificat_DS);
        return der;
    }

    void Deserialiser(const QByteArray& AOctets) override
    {
        // Parsed before the current context is touched, so bad bytes raise and leave the object as
        // it was. On success the former key and key file path go with the old context.
        X509* x = LireX509(AOctets);
        if (!x)
            LeverOpenSsl(&Certificat_RS_ErreurDeserialisationCertificat_DS);
        auto contexte = std::make_unique<TContexteCertificat>();
        contexte->Certificat = x;
        FContexte = std::move(contexte);
    }

    QString GetNomSujet(TypeChaineNom ATypeChaine) override
    {
        // The name belongs to the certificate and must not be freed here.
        X509_NAME* nom = Certificat() ? X509_get_subject_name(Certificat()) : nullptr;
        if (!nom)
            return QString();
        switch (ATypeChaine) {
        case TypeChaineNom::tcnSimple: {
            int i = X509_NAME_get_index_by_NID(nom, NID_commonName, -1);
            // Without a common name the first entry stands in: a subject of only "O=Exemple" gives
            // "Exemple". A subject with no entry at all gives an empty string.
            if (i < 0)
                i = X509_NAME_entry_count(nom) > 0 ? 0 : -1;
            if (i < 0)
                return QString();
            ASN1_STRING* valeur = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nom, i));
            unsigned char* utf8 = nullptr;
            // Converts from whatever string type the certificate uses. The buffer is allocated by
            // OpenSSL, hence OPENSSL_free after the copy.
            const int taille = ASN1_STRING_to_UTF8(&utf8, valeur);
            if (taille < 0)
                return QString();
            QString texte = QString::fromUtf8(reinterpret_cast<const char*>(utf8), taille);
            OPENSSL_free(utf8);
            return texte;
        }
        case TypeChaineNom::tcnRdn: return NomX509(nom, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_DN_REV);
        case TypeChaineNom::tcnX500: return NomX509(nom, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
        }
        return QString();
    }

    TypeRolesCertificat GetRoles() override
    {
        if (!Certificat())
            return 0;
        auto* usages =
            static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(Certificat(), NID_ext_key_usage, nullptr, nullptr));
        if (!usages) {
            // A failed decoding can leave errors queued; cleared here, they cannot show up in the
            // message of a later, unrelated failure.
            ERR_clear_error();
            return 0;
        }
        // Roles add up as bits: a certificate with both usages gives 1 | 2 = 3. Other usages are
        // ignored.
        TypeRolesCertificat roles = 0;
        for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i) {
            const int nid = OBJ_obj2nid(sk_ASN1_OBJECT_value(usages, i));
            if (nid == NID_client_auth)
                roles |= RoleCertificatClient;
            else if (nid == NID_server_auth)
                roles |= RoleCertificatServeur;
        }
        EXTENDED_KEY_USAGE_free(usages);
        return roles;
    }

    TDateTime GetDateDebut() override
    {
        return Certificat() ? DateLocale(X509_get0_notBefore(Certificat())) : TDateTime(0);
    }
    TDateTime GetDateFin() override
    {
        return Certificat() ? DateLocale(X509_get0_notAfter(Certificat())) : TDateTime(0);
    }

    TypeEmpreinteSha1 GetEmpreinteSha1() override
    {
        TypeEmpreinteSha1 empreinte;
        unsigned int taille = 0;
        // The length is checked too, so that a digest that does not fill the array exactly is
        // treated as a failure.
        if (!Certificat() || X509_digest(Certificat(), EVP_sha1(), empreinte.Valeur.data(), &taille) != 1 ||
            taille != empreinte.Valeur.size())
            LeverOpenSsl(&Certificat_RS_ErreurEmpreinteSha1_DS);
        return empreinte;
    }

    // The return value is true on every path; the answer is in AClePresente. That is written only
    // when a key is found, so the caller must set it to false first. A key file counts by its
    // existence alone, without being read.
    bool PossedeClePrivee(bool& AClePresente) override
    {
        if (!FContexte)
            return true; // certain: nothing, so no key
        if (FContexte->ClePrivee || (!FContexte->FichierCle.isEmpty() && QFileInfo::exists(FContexte->FichierCle))) {
            AClePresente = true;
            return true;
        }
        return true;
    }

    void ModifierDroitsClePrivee(const QString& ASddl) override
    {
        // A key file is never opened to anyone but its owner, whatever the descriptor grants:
        // the service that needs the key runs as the owner of the store.
        Q_UNUSED(ASddl);
        // A key held only in memory has no file, so there are no rights to change.
        if (!FContexte || FContexte->FichierCle.isEmpty())
            return;
        if (::chmod(QFile::encodeName(FContexte->FichierCle).constData(), S_IRUSR | S_IWUSR) != 0)
            LeverSysteme(&Certificat_RS_EchecSetDroits_DS, errno);
    }

    // Signs with EVP_DigestSign in two passes and uses an empty signature as the mark of failure.
    // Raises if the key cannot be obtained.
    QByteArray Signer(const QByteArray& AOctets) override
    {
        EVP_PKEY* cle = AcquerirCle();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        QByteArray signature;
        size_t taille = 0;
        // With a null output buffer, the last call only reports the largest size the signature can
        // take.
        const bool ok =
            ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, cle) == 1 &&
            EVP_DigestSign(ctx, nullptr, &taille, reinterpret_cast<const unsigned char*>(AOctets.constData()),
                           static_cast<size_t>(AOctets.size())) == 1;
        if (ok) {
            signature.resize(static_cast<qsizetype>(taille));
            if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &taille,
                               reinterpret_cast<const unsigned char*>(AOctets.constData()),
                               static_cast<size_t>(AOctets.size())) != 1)
                signature.clear();
            else
                signature.resize(static_cast<qsizetype>(taille));
        }
        // Freed before the test below, because LeverOpenSsl throws and would skip them. The key is
        // freed as well, since AcquerirCle gave a reference of its own.
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(cle);
        if (signature.isEmpty())
            LeverOpenSsl(&Hachage_RS_EchecHachage_DS);
        // OpenSSL already gives the most significant byte first.
        return signature;
    }

    QByteArray ClePriveePem() override
    {
        // Empty only means no key is known here. A key file that is named but cannot be read
        // raises from AcquerirCle instead, so a copy to another store does not silently lose its
        // key.
        if (!FContexte || (!FContexte->ClePrivee && FContexte->FichierCle.isEmpty()))
            return QByteArray();
        EVP_PKEY* cle = AcquerirCle();
        QByteArray pem = PemCle(cle);
        EVP_PKEY_free(cle);
        return pem;
    }

    QByteArray CertificatPem() override
    {
        if (!Certificat())
            return QByteArray();
        BIO* bio = BIO_new(BIO_s_mem());
        QByteArray pem;
        if (bio && PEM_write_bio_X509(bio, Certificat()) == 1) {
            char* donnees = nullptr;
            const long taille = BIO_get_mem_data(bio, &donnees);
            pem = QByteArray(donnees, static_cast<qsizetype>(taille));
        }
        // BIO_free accepts null, so a failed BIO_new needs no separate branch.
        BIO_free(bio);
        return pem;
    }

private:
    // The pointer is borrowed from the context and stays valid only until the context is replaced.
    X509* Certificat() const { return FContexte ? FContexte->Certificat : nullptr; }

    // The private key with a reference of its own, which the caller frees.
    EVP_PKEY* AcquerirCle()
    {
        // The key in memory comes first. Otherwise the file is read again at each call, and the
        // key it gives is not kept in the context.
        if (FContexte && FContexte->ClePrivee && EVP_PKEY_up_ref(FContexte->ClePrivee) == 1)
            return FContexte->ClePrivee;
        if (!FContexte || FContexte->FichierCle.isEmpty())
            LeverSysteme(&Certificat_RS_ClePriveeInaccessible_DS, ENOENT);
        int erreur = 0;
        const QByteArray pem = LireFichierBorne(FContexte->FichierCle, erreur);
        if (erreur != 0)
            LeverSysteme(&Certificat_RS_ClePriveeInaccessible_DS, erreur);
        EVP_PKEY* cle = LireClePem(pem);
        if (!cle)
            LeverOpenSsl(&Certificat_RS_ClePriveeInaccessible_DS);
        return cle;
    }

    std::unique_ptr<TContexteCertificat> FContexte;
};

// Wraps a context in a new certificate object, which becomes its owner.
Ref<ICertificat> CertificatSur(std::unique_ptr<TContexteCertificat> AContexte)
{
    Ref<ICertificat> c = CreerCertificat();
    c->SetContexte(std::move(AContexte));
    return c;
}

// The base name shared by the ".der" and ".key" files of a certificate. It depends on the content
// alone, so adding the same certificate again targets the same files.
QString NomFichierDe(ICertificat& ACertificat)
{
    return EmpreinteSha1VersHexa(ACertificat.GetEmpreinteSha1());
}

// Writes through a temporary file beside the target, owner-only from its creation on when
// APrive, so that no reader ever sees a key with wider rights or a cut file.
void EcrireFichierMagasin(const QString& AChemin, const QByteArray& AOctets, bool APrive)
{
    TFluxRemplacement flux(AChemin, fmCreate | fmShareExclusive);
    // Works on the open handle before any key byte is written. If it fails, the exception leaves
    // before the write and before Valider.
    if (APrive && ::fchmod(flux.Handle(), S_IRUSR | S_IWUSR) != 0)
        LeverSysteme(&Certificat_RS_EchecAjoutCertificat_DS, errno);
    flux.WriteBuffer(AOctets);
    flux.Valider();
}

// Gives access to one store through a shared handle; objects given the same handle see the same
// store.
class TMagasinCertificats : public TObjetInterfacable, public IMagasinCertificats
{
    ORV_CLASSE(TMagasinCertificats, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMagasinCertificats)
public:
    TMagasinCertificats() : TObjetInterfacable(true) {}

    std::shared_ptr<TMagasinInterne> GetHandle() override { return FMagasin; }
    void SetHandle(std::shared_ptr<TMagasinInterne> AHandle) override { FMagasin = std::move(AHandle); }

    std::vector<Ref<ICertificat>> ListerCertificats() override
    {
        std::vector<Ref<ICertificat>> liste;
        if (!FMagasin)
            return liste;
        if (FMagasin->Dossier.isEmpty()) {
            // Each caller gets a duplicate, so replacing its context cannot free the one the store
            // holds.
            for (const auto& c : FMagasin->Memoire)
                liste.push_back(CertificatSur(c->Dupliquer()));
            return liste;
        }
        const QDir dossier(FMagasin->Dossier);
        // Sorted by name, so the order of the listing, and with it which match a search by subject
        // finds first, does not depend on the file system.
        for (const QString& nom : dossier.entryList({QStringLiteral("*.der")}, QDir::Files, QDir::Name)) {
            int erreur = 0;
            const QByteArray der = LireFichierBorne(dossier.filePath(nom), erreur);
            X509* x = erreur == 0 ? LireX509(der) : nullptr;
            if (!x) {
                // A file that is no certificate is no part of the store.
                ERR_clear_error();
                continue;
            }
            auto contexte = std::make_unique<TContexteCertificat>();
            contexte->Certificat = x;
            // The key is found by its name alone: "AB12.der" goes with "AB12.key". Only the path
            // is kept; the file is read when the key is needed.
            const QString cle = dossier.filePath(QFileInfo(nom).completeBaseName() + QStringLiteral(".key"));
            if (QFileInfo::exists(cle))
                contexte->FichierCle = cle;
            liste.push_back(CertificatSur(std::move(contexte)));
        }
        return liste;
    }

    void AjouterCertificat(ICertificat* ACertificat, const QString& ASddlClePrivee,
                           Ref<ICertificat>& ACertificatAjoute) override
    {
        // Cleared first, so the caller holds no earlier certificate if the addition raises.
        ACertificatAjoute = Ref<ICertificat>();
        if (!FMagasin || !ACertificat || !ACertificat->GetContexte() || !ACertificat->GetContexte()->Certificat)
            throw Exception(
                Format(Certificat_RS_EchecAjoutCertificat_DS(), {uint32_t(EINVAL), SysErrorMessage(EINVAL)}));
        const TypeEmpreinteSha1 empreinte = ACertificat->GetEmpreinteSha1();
        if (FMagasin->Dossier.isEmpty()) {
            auto copie = ACertificat->GetContexte()->Dupliquer();
            // Removes any entry with the same thumbprint, so a repeated addition replaces instead
            // of duplicating. The new entry brings its own key or none; the old one's key is not
            // carried over.
            std::erase_if(FMagasin->Memoire, [&](const std::unique_ptr<TContexteCertificat>& c) {
                return CertificatSur(c->Dupliquer())->GetEmpreinteSha1() == empreinte;
            });
            FMagasin->Memoire.push_back(std::move(copie));
        } else {
            const QString base = QDir(FMagasin->Dossier).filePath(NomFichierDe(*ACertificat));
            // When there is no key, no ".key" file is written, and one already present under that
            // thumbprint stays in place.
            const QByteArray cle = ACertificat->ClePriveePem();
            // The key first: a certificate listed is never one whose key is still to come.
            if (!cle.isEmpty())
                EcrireFichierMagasin(base + QStringLiteral(".key"), cle, true);
            EcrireFichierMagasin(base + QStringLiteral(".der"), ACertificat->Serialiser(), false);
        }
        // Reads the certificate back from the store, so the caller gets the stored one, with its
        // key file, and an addition that cannot be found again is reported.
        ChercherParEmpreinte(empreinte, ACertificatAjoute);
        if (!ACertificatAjoute)
            throw Exception(
                Format(Certificat_RS_EchecAjoutCertificat_DS(), {uint32_t(ENOENT), SysErrorMessage(ENOENT)}));
        // Must start as false, because PossedeClePrivee leaves it alone when there is no key.
        bool clePresente = false;
        if (!ASddlClePrivee.isEmpty() && ACertificatAjoute->PossedeClePrivee(clePresente) && clePresente)
            ACertificatAjoute->ModifierDroitsClePrivee(ASddlClePrivee);
    }

    // Compares thumbprints computed from the certificates, not file names. Leaves a null
    // reference, without raising, when nothing matches.
    void ChercherParEmpreinte(const TypeEmpreinteSha1& AEmpreinte, Ref<ICertificat>& ACertificat) override
    {
        ACertificat = Ref<ICertificat>();
        for (Ref<ICertificat>& c : ListerCertificats())
            if (c->GetEmpreinteSha1() == AEmpreinte) {
                ACertificat = c;
                return;
            }
    }

    void ChercherParSujet(const QString& ASujet, Ref<ICertificat>& ACertificat) override
    {
        ACertificat = Ref<ICertificat>();
        // An empty text is contained in every subject, so it selects the first certificate listed.
        for (Ref<ICertificat>& c : ListerCertificats())
            if (c->GetNomSujet(TypeChaineNom::tcnX500).contains(ASujet, Qt::CaseInsensitive)) {
                ACertificat = c;
                return;
            }
    }

private:
    std::shared_ptr<TMagasinInterne> FMagasin;
};

// Accepts 1 to 64 characters. The test below 128 keeps out letters such as "é" that
// isLetterOrNumber accepts; "../x" fails on its first dot, and "/" is refused too.
bool NomMagasinValide(const QString& ANom)
{
    if (ANom.isEmpty() || ANom.size() > 64)
        return false;
    for (QChar c : ANom)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            return false;
    return true;
}

} // namespace

Ref<ICertificat> CreerCertificat()
{
    return Ref<ICertificat>(CreerRef<TCertificat>());
}

Ref<IMagasinCertificats> CreerMagasinCertificats()
{
    return Ref<IMagasinCertificats>(CreerRef<TMagasinCertificats>());
}

// Affects stores opened afterwards; one already open keeps the folder path it was given. An empty
// user root brings back the default, while the machine root is used as given.
void DefinirRacinesMagasins(const QString& AMachine, const QString& AUtilisateur)
{
    Racines().Machine = AMachine;
    Racines().Utilisateur = AUtilisateur;
}

QString RacineMagasins(bool AMachine)
{
    if (AMachine)
        return Racines().Machine;
    if (!Racines().Utilisateur.isEmpty())
        return Racines().Utilisateur;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/orventa/certificats");
}

// Raises with EINVAL for a refused name and ENOENT for a missing folder. With the default root,
// the machine store "clients" is /var/lib/orventa/certificats/clients.
Ref<IMagasinCertificats> OuvrirMagasinCertificatsSysteme(const QString& ANom, bool AMachine)
{
    // The name becomes a folder: it never leaves the scope's root.
    if (!NomMagasinValide(ANom))
        throw Exception(
            Format(Certificat_RS_EchecAccesMagasinSysteme_SDS(), {ANom, uint32_t(EINVAL), SysErrorMessage(EINVAL)}));
    const QString dossier = QDir(RacineMagasins(AMachine)).filePath(ANom);
    if (!QFileInfo(dossier).isDir())
        throw Exception(
            Format(Certificat_RS_EchecAccesMagasinSysteme_SDS(), {ANom, uint32_t(ENOENT), SysErrorMessage(ENOENT)}));
    auto magasin = std::make_shared<TMagasinInterne>();
    magasin->Dossier = dossier;
    Ref<IMagasinCertificats> m = CreerMagasinCertificats();
    m->SetHandle(std::move(magasin));
    return m;
}

// Tests the outer structure only, with no password, so true does not promise that OuvrirMagasinPfx
// will succeed. The error queue is emptied because a negative answer is a normal result here.
bool EstFichierPfx(const QByteArray& AOctets)
{
    if (AOctets.isEmpty() || AOctets.size() > TailleMaximaleFichierMagasin)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(AOctets.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(AOctets.size()));
    ERR_clear_error();
    if (!p12)
        return false;
    PKCS12_free(p12);
    return true;
}

// Builds a store in memory: the certificate matching the key comes first, with that key, then the
// others without one. Raises on a wrong password as on malformed bytes.
Ref<IMagasinCertificats> OuvrirMagasinPfx(const QByteArray& AOctets, const QString& AMotDePasse)
{
    if (AOctets.isEmpty() || AOctets.size() > TailleMaximaleFichierMagasin)
        throw Exception(Format(Certificat_RS_EchecOuverturePfx_DS(), {uint32_t(EINVAL), SysErrorMessage(EINVAL)}));
    const auto* p = reinterpret_cast<const unsigned char*>(AOctets.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(AOctets.size()));
    if (!p12)
        LeverOpenSsl(&Certificat_RS_EchecOuverturePfx_DS);
    EVP_PKEY* cle = nullptr;
    X509* certificat = nullptr;
    STACK_OF(X509)* autres = nullptr;
    const QByteArray motDePasse = AMotDePasse.toUtf8();
    const int ok = PKCS12_parse(p12, motDePasse.constData(), &cle, &certificat, &autres);
    // Freed before the result is tested, so the failure path releases it too.
    PKCS12_free(p12);
    if (ok != 1)
        LeverOpenSsl(&Certificat_RS_EchecOuverturePfx_DS);
    auto magasin = std::make_shared<TMagasinInterne>();
    if (certificat) {
        auto contexte = std::make_unique<TContexteCertificat>();
        contexte->Certificat = certificat;
        // The context takes over the references given by PKCS12_parse; with no certificate to go
        // with it, the key is freed in the other branch.
        contexte->ClePrivee = cle;
        magasin->Memoire.push_back(std::move(contexte));
    } else
        EVP_PKEY_free(cle);
    while (autres && sk_X509_num(autres) > 0) {
        auto contexte = std::make_unique<TContexteCertificat>();
        // Shifting takes the certificate out of the stack and hands its reference to the context.
        // Once emptied, the stack needs only sk_X509_free, which releases the container and not
        // its elements.
        contexte->Certificat = sk_X509_shift(autres);
        magasin->Memoire.push_back(std::move(contexte));
    }
    sk_X509_free(autres);
    Ref<IMagasinCertificats> m = CreerMagasinCertificats();
    m->SetHandle(std::move(magasin));
    return m;
}

// The result has no private key and belongs to no store, so Signer raises on it until it is given
// a context with a key.
Ref<ICertificat> ChargerCertificat(const QByteArray& AOctets)
{
    X509* x = LireX509(AOctets);
    if (!x)
        LeverOpenSsl(&Certificat_RS_EchecChargementCertificat_DS);
    auto contexte = std::make_unique<TContexteCertificat>();
    contexte->Certificat = x;
    return CertificatSur(std::move(contexte));
}

} // namespace orv
