/*
 * Runs the client side of a TLS session without touching the network: OpenSSL reads and writes two
 * memory BIOs, and the owner carries the ciphered bytes. Initialiser builds the session and
 * produces the first bytes; the owner then alternates DonneesChiffreesAEnvoyer and
 * TraiterDonneesChiffreesRecues, guided by FEtatEchange, until FEtat says the handshake is done.
 * After that ChiffrerDonnees ciphers outgoing data, and Avancer gathers what arrives in FReponse
 * for DonneesRecuesDechiffrees. Session failures go through Echouer, which frees the session and
 * throws. When the server asks for a client certificate, one is looked up in a folder of protected
 * files.
 */
#include "messaging/SessionTLS.h"

#include "foundation/Trace.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

// What one session owns in OpenSSL, plus what the certificate callback needs to read or report.
// The callback gets a pointer to this object, so it must stay at one address while Ssl lives.
struct TSessionTLSClient::TypeEtatOpenSsl
{
    SSL_CTX* Contexte = nullptr;
    SSL* Ssl = nullptr;
    BIO* Entree = nullptr; // owned by Ssl
    BIO* Sortie = nullptr; // owned by Ssl
    QString DossierCertificats;
    QString MotDePasse;
    TCustomTraceur* Traceur = nullptr;
    QString AutoritesDemandees;
    bool CertificatDemande = false;
    bool CertificatFourni = false;

    ~TypeEtatOpenSsl()
    {
        // Both functions accept null, so a state left half built by a failure in Initialiser is
        // released the same way. SSL_free also releases the two BIOs once SSL_set_bio has handed
        // them over.
        SSL_free(Ssl);
        SSL_CTX_free(Contexte);
    }
};

namespace {

int IndexEtatSession()
{
    // Reserved once for the process: the index only names a slot, and each SSL object keeps its
    // own pointer in it.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

QString NomX509(X509_NAME* ANom)
{
    char texte[512] = {};
    X509_NAME_oneline(ANom, texte, sizeof(texte) - 1);
    return QString::fromUtf8(texte);
}

// Certificate files hold the key: past this size a file is not one of them.
constexpr qint64 TailleMaxFichierCertificat = 1024 * 1024;

void Tracer(TCustomTraceur* ATraceur, const QString& ATexte)
{
    if (ATraceur)
        TracerChaine(ATraceur, QStringLiteral("  [TLS] ") + ATexte);
}

QString DerniereErreurOpenSsl()
{
    // Takes the newest error, then empties the queue so that it does not colour the next
    // SSL_get_error, which looks at that queue.
    char texte[256] = {};
    ERR_error_string_n(ERR_peek_last_error(), texte, sizeof(texte));
    ERR_clear_error();
    return QString::fromUtf8(texte);
}

// The bytes of a file of the folder, provided nobody but its owner may read or write it (a key
// that others could read is no longer the user's alone, as ssh judges). The mode is taken from
// the opened file itself, so a file swapped after the check is not read.
std::optional<QByteArray> LireFichierProtege(const QString& AChemin, TCustomTraceur* ATraceur)
{
    // Non-blocking so that a FIFO put in the folder cannot hold the handshake.
    const int fd = ::open(QFile::encodeName(AChemin).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Tracer(ATraceur, QStringLiteral("Certificat client ignoré : « %1 » ne s'ouvre pas (%2)")
                             .arg(AChemin, QString::fromLocal8Bit(std::strerror(errno))));
        return std::nullopt;
    }
    struct stat etat = {};
    std::optional<QByteArray> octets;
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        Tracer(ATraceur, QStringLiteral("Certificat client ignoré : « %1 » n'est pas un fichier").arg(AChemin));
    } else if ((etat.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Mode 0640 masked with 077 leaves 040, hence a refusal shown as "0640"; 0600 and 0400
        // leave 0 and pass.
        Tracer(ATraceur, QStringLiteral("Certificat client refusé : « %1 » est accessible à d'autres que son "
                                        "propriétaire (droits %2, 0600 attendus)")
                             .arg(AChemin, QStringLiteral("0%1").arg(uint(etat.st_mode & 07777), 3, 8, QChar(u'0'))));
    } else if (etat.st_size > TailleMaxFichierCertificat) {
        Tracer(ATraceur, QStringLiteral("Certificat client ignoré : « %1 » est trop grand (%2 octets)")
                             .arg(AChemin)
                             .arg(qint64(etat.st_size)));
    } else {
        // The size was taken at fstat: bytes added since are left out, and a file that shrank or a
        // read error ends the loop early, with the buffer cut to what was read.
        QByteArray lu(qsizetype(etat.st_size), '\0');
        qsizetype total = 0;
        while (total < lu.size()) {
            const ssize_t n = ::read(fd, lu.data() + total, size_t(lu.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
        }
        lu.truncate(total);
        octets = std::move(lu);
    }
    ::close(fd);
    return octets;
}

// Hands the password of the certificates to OpenSSL's PEM reader; without this callback OpenSSL
// would prompt on the terminal and hold the handshake.
int DonnerMotDePasse(char* ATampon, int ATaille, int /*AChiffrement*/, void* AMotDePasse)
{
    const auto* motDePasse = static_cast<const QByteArray*>(AMotDePasse);
    // A password longer than OpenSSL's buffer gives 0 instead of a truncated copy, which would be
    // a different password.
    if (!motDePasse || motDePasse->isEmpty() || motDePasse->size() > ATaille)
        return 0;
    std::memcpy(ATampon, motDePasse->constData(), size_t(motDePasse->size()));
    return int(motDePasse->size());
}

// Owns the pair until ChoisirCertificatClient takes the pointers out with std::exchange; a pair
// that does not suit is freed at the end of its loop turn.
struct TypeCertificatLu
{
    X509* Certificat = nullptr;
    EVP_PKEY* Cle = nullptr;
    ~TypeCertificatLu()
    {
        X509_free(Certificat);
        EVP_PKEY_free(Cle);
    }
};

// The certificate and key of one file of the folder, both or neither; why not is traced.
void LireCertificat(const QString& AChemin, const QByteArray& AMotDePasse, TCustomTraceur* ATraceur,
                    TypeCertificatLu& ALu)
{
    std::optional<QByteArray> octets = LireFichierProtege(AChemin, ATraceur);
    if (!octets)
        return;
    // The BIO reads octets in place without copying, so the bytes must stay until BIO_free and are
    // wiped only after it.
    BIO* b = BIO_new_mem_buf(octets->constData(), int(octets->size()));
    const QString suffixe = QFileInfo(AChemin).suffix().toLower();
    if (b && (suffixe == QLatin1String("p12") || suffixe == QLatin1String("pfx"))) {
        PKCS12* p12 = d2i_PKCS12_bio(b, nullptr);
        STACK_OF(X509)* autres = nullptr;
        // An empty password lets OpenSSL try both the absent and the empty one.
        if (!p12 || PKCS12_parse(p12, AMotDePasse.constData(), &ALu.Cle, &ALu.Certificat, &autres) != 1)
            Tracer(ATraceur, QStringLiteral("Certificat client ignoré : « %1 » ne s'ouvre pas avec le mot de passe "
                                            "des certificats (%2)")
                                 .arg(AChemin, DerniereErreurOpenSsl()));
        else if (!ALu.Certificat || !ALu.Cle)
            Tracer(ATraceur, QStringLiteral("Certificat client ignoré : « %1 » ne contient pas un certificat et sa clé")
                                 .arg(AChemin));
        sk_X509_pop_free(autres, X509_free);
        PKCS12_free(p12);
    } else if (b) {
        ALu.Certificat = PEM_read_bio_X509(b, nullptr, DonnerMotDePasse, const_cast<QByteArray*>(&AMotDePasse));
        // Back to the start, so the key may come before or after the certificate in the file.
        BIO_reset(b);
        ALu.Cle = PEM_read_bio_PrivateKey(b, nullptr, DonnerMotDePasse, const_cast<QByteArray*>(&AMotDePasse));
        if (ALu.Certificat && !ALu.Cle)
            Tracer(ATraceur, QStringLiteral("Certificat client ignoré : la clé de « %1 » ne se lit pas (%2)")
                                 .arg(AChemin, DerniereErreurOpenSsl()));
    }
    BIO_free(b);
    OPENSSL_cleanse(octets->data(), size_t(octets->size()));
    // A pair leaves here only when the key matches the certificate; otherwise both pointers are
    // freed and set to null, so that the caller can test Certificat alone and the destructor frees
    // nothing twice.
    if (ALu.Certificat && ALu.Cle && X509_check_private_key(ALu.Certificat, ALu.Cle) == 1)
        return;
    if (ALu.Certificat && ALu.Cle)
        Tracer(ATraceur, QStringLiteral("Certificat client ignoré : la clé de « %1 » n'est pas celle de son certificat")
                             .arg(AChemin));
    ERR_clear_error();
    X509_free(std::exchange(ALu.Certificat, nullptr));
    EVP_PKEY_free(std::exchange(ALu.Cle, nullptr));
}

// A certificate of the folder that an accepted authority issued and that may authenticate a
// client, with its key.
int ChoisirCertificatClient(SSL* ASsl, X509** ACertificat, EVP_PKEY** ACle)
{
    // OpenSSL passes only the SSL object; the session's state comes back through the slot filled
    // by Initialiser. Returning 0 lets the handshake go on without a certificate, 1 hands over the
    // pair.
    auto* etat = static_cast<TSessionTLSClient::TypeEtatOpenSsl*>(SSL_get_ex_data(ASsl, IndexEtatSession()));
    if (!etat)
        return 0;
    // Noted even when nothing suits: Echouer sets it against CertificatFourni to explain a
    // refusal, and quotes the authorities.
    etat->CertificatDemande = true;
    const STACK_OF(X509_NAME)* autorites = SSL_get_client_CA_list(ASsl);
    QStringList noms;
    for (int i = 0; autorites && i < sk_X509_NAME_num(autorites); ++i)
        noms.append(NomX509(sk_X509_NAME_value(autorites, i)));
    etat->AutoritesDemandees = noms.join(QStringLiteral(", "));
    if (etat->DossierCertificats.isEmpty())
        return 0;
    const QDir dossier(etat->DossierCertificats);
    // Sorted by name, so the choice is stable: of a.p12 and b.pem that both suit, a.p12 is given.
    const QStringList fichiers = dossier.entryList(
        {QStringLiteral("*.pem"), QStringLiteral("*.p12"), QStringLiteral("*.pfx")}, QDir::Files, QDir::Name);
    QByteArray motDePasse = etat->MotDePasse.toUtf8();
    int resultat = 0;
    for (const QString& fichier : fichiers) {
        const QString chemin = dossier.filePath(fichier);
        TypeCertificatLu lu;
        LireCertificat(chemin, motDePasse, etat->Traceur, lu);
        if (!lu.Certificat)
            continue;
        bool convient = X509_check_purpose(lu.Certificat, X509_PURPOSE_SSL_CLIENT, 0) == 1;
        // An empty list means that the server names no issuer in particular. Otherwise the
        // certificate's direct issuer must be among the names; one named higher up the chain does
        // not count.
        if (convient && autorites && sk_X509_NAME_num(autorites) > 0) {
            convient = false;
            for (int i = 0; i < sk_X509_NAME_num(autorites); ++i)
                if (X509_NAME_cmp(sk_X509_NAME_value(autorites, i), X509_get_issuer_name(lu.Certificat)) == 0)
                    convient = true;
        }
        if (convient) {
            Tracer(etat->Traceur, QStringLiteral("Certificat client : « %1 » (%2)")
                                      .arg(chemin, NomX509(X509_get_subject_name(lu.Certificat))));
            *ACertificat = std::exchange(lu.Certificat, nullptr);
            *ACle = std::exchange(lu.Cle, nullptr);
            etat->CertificatFourni = true;
            resultat = 1;
            break;
        }
    }
    OPENSSL_cleanse(motDePasse.data(), size_t(motDePasse.size()));
    // Errors left by files set aside would otherwise make SSL_get_error report a failure of the
    // handshake in progress.
    ERR_clear_error();
    return resultat;
}

} // namespace

TSessionTLSClient::TSessionTLSClient(TypeOptionsTLS AOptions) : FOptions(std::move(AOptions)) {}

TSessionTLSClient::~TSessionTLSClient() = default;

void TSessionTLSClient::Liberer()
{
    // FEtat and FReponse are left alone, so received data outlives the OpenSSL objects.
    FSsl.reset();
}

void TSessionTLSClient::Echouer()
{
    // What the message needs is read before ERR_clear_error and Liberer, which destroy it. A
    // failed certificate check supplies the text first, then the OpenSSL error; with code 0 the
    // connection is reported as interrupted.
    const unsigned long code = ERR_peek_last_error();
    QString texte;
    if (FSsl && FSsl->Ssl) {
        const long verification = SSL_get_verify_result(FSsl->Ssl);
        if (verification != X509_V_OK)
            texte = QString::fromUtf8(X509_verify_cert_error_string(verification));
    }
    if (texte.isEmpty()) {
        char tampon[256] = {};
        ERR_error_string_n(code, tampon, sizeof(tampon));
        texte = code ? QString::fromUtf8(tampon) : QStringLiteral("connexion interrompue");
    }
    const bool sansCertificat = FSsl && FSsl->CertificatDemande && !FSsl->CertificatFourni;
    const QString autorites = FSsl ? FSsl->AutoritesDemandees : QString();
    ERR_clear_error();
    FEtat = TypeEtatSessionTLS::estErreur;
    FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
    Liberer();
    // A server that asked for a certificate we could not give, then gave up, is told as such.
    if (sansCertificat && ERR_GET_REASON(code) != SSL_R_CERTIFICATE_VERIFY_FAILED)
        throw Exception(Format(SessionTLS_RS_PasDeCertificatClient_S(), {autorites}));
    throw Exception(Format(SessionTLS_RS_Echec_XS(), {int64_t(code & 0xFFFFFFFFu), texte}));
}

void TSessionTLSClient::Initialiser(const QString& ANomDest)
{
    ERR_clear_error();
    Liberer();
    FReponse.clear();
    FAttendMessage = false;
    FSsl = std::make_unique<TypeEtatOpenSsl>();
    FSsl->DossierCertificats =
        FOptions.DossierCertificatsClient.isEmpty() ? DossierCertificatsParDefaut() : FOptions.DossierCertificatsClient;
    FSsl->MotDePasse = FOptions.MotDePasseCertificats;
    FSsl->Traceur = FTraceur;
    FSsl->Contexte = SSL_CTX_new(TLS_client_method());
    if (!FSsl->Contexte)
        Echouer();
    SSL_CTX_set_min_proto_version(FSsl->Contexte, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER a chain that does not verify stops the handshake, and Echouer then
    // finds the reason in SSL_get_verify_result.
    SSL_CTX_set_verify(FSsl->Contexte, SSL_VERIFY_PEER, nullptr);
    const int autorites = FOptions.FichierAutorites.isEmpty()
                              ? SSL_CTX_set_default_verify_paths(FSsl->Contexte)
                              : SSL_CTX_load_verify_locations(
                                    FSsl->Contexte, FOptions.FichierAutorites.toLocal8Bit().constData(), nullptr);
    if (autorites != 1)
        Echouer();
    SSL_CTX_set_client_cert_cb(FSsl->Contexte, ChoisirCertificatClient);
    FSsl->Ssl = SSL_new(FSsl->Contexte);
    if (!FSsl->Ssl)
        Echouer();
    SSL_set_ex_data(FSsl->Ssl, IndexEtatSession(), FSsl.get());
    const QByteArray nom = ANomDest.toUtf8();
    X509_VERIFY_PARAM* parametres = SSL_get0_param(FSsl->Ssl);
    // An address is checked against the certificate's IP entries, a name against its DNS ones.
    if (X509_VERIFY_PARAM_set1_ip_asc(parametres, nom.constData()) != 1) {
        ERR_clear_error();
        // The name is also sent as SNI, which has no place for an address: hence only on this
        // branch.
        if (SSL_set1_host(FSsl->Ssl, nom.constData()) != 1 || SSL_set_tlsext_host_name(FSsl->Ssl, nom.constData()) != 1)
            Echouer();
    }
    FSsl->Entree = BIO_new(BIO_s_mem());
    FSsl->Sortie = BIO_new(BIO_s_mem());
    // Until SSL_set_bio nobody else owns the BIOs, so a failure frees them here; after it,
    // SSL_free does.
    if (!FSsl->Entree || !FSsl->Sortie) {
        BIO_free(FSsl->Entree);
        BIO_free(FSsl->Sortie);
        Echouer();
    }
    SSL_set_bio(FSsl->Ssl, FSsl->Entree, FSsl->Sortie);
    SSL_set_connect_state(FSsl->Ssl);
    // No byte has arrived yet: the call below leaves the ClientHello in Sortie and stops on
    // SSL_ERROR_WANT_READ.
    FEtat = TypeEtatSessionTLS::estInitEnCours;
    Avancer();
}

// Pushes the session as far as the received bytes allow, then sets what the owner must do next.
// FSsl must exist. A state reached in one block is handled by the next, so application data that
// came with the end of the handshake is read in the same call.
void TSessionTLSClient::Avancer()
{
    SSL* ssl = FSsl->Ssl;
    if (FEtat == TypeEtatSessionTLS::estInitEnCours) {
        const int r = SSL_do_handshake(ssl);
        if (r == 1) {
            FEtat = TypeEtatSessionTLS::estInitialisee;
        } else {
            // WANT_READ only means that the rest of the exchange has yet to come; the next bytes
            // resume the handshake where it stood.
            const int e = SSL_get_error(ssl, r);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                Echouer();
        }
    }
    if (FEtat == TypeEtatSessionTLS::estInitialisee) {
        // 16384 bytes is the most plaintext a TLS record carries; the loop goes on until the
        // records received are used up.
        char tampon[16384];
        for (;;) {
            const int r = SSL_read(ssl, tampon, int(sizeof(tampon)));
            if (r > 0) {
                FReponse.append(tampon, r);
                continue;
            }
            const int e = SSL_get_error(ssl, r);
            if (e == SSL_ERROR_ZERO_RETURN) {
                // The server closed the session.
                FEtat = TypeEtatSessionTLS::estFinalisee;
                break;
            }
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                Echouer();
            break;
        }
    }
    if (FEtat == TypeEtatSessionTLS::estFinalEnCours) {
        const int r = SSL_shutdown(ssl);
        if (r == 1)
            FEtat = TypeEtatSessionTLS::estFinalisee;
        else if (r < 0 && SSL_get_error(ssl, r) != SSL_ERROR_WANT_READ)
            Echouer();
    }
    const bool aEnvoyer = BIO_ctrl_pending(FSsl->Sortie) > 0;
    FDernierEchange = FEtat != TypeEtatSessionTLS::estInitEnCours && FEtat != TypeEtatSessionTLS::estFinalEnCours;
    // Sending comes first: if the handshake's last flight and received data are both waiting, the
    // owner sends, and DonneesChiffreesAEnvoyer then announces the data.
    if (aEnvoyer && FEtat != TypeEtatSessionTLS::estFinalisee)
        FEtatEchange = TypeEtatEchangeTLS::eetPreteAEnvoyer;
    else if (!FReponse.isEmpty())
        FEtatEchange = TypeEtatEchangeTLS::eetDonneesRecues;
    else if (FEtat == TypeEtatSessionTLS::estInitialisee && FAttendMessage)
        // Records without application data (TLS 1.3 tickets) do not answer the owner.
        FEtatEchange = TypeEtatEchangeTLS::eetAttenteDonnees;
    else if (FDernierEchange)
        FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
    else
        FEtatEchange = TypeEtatEchangeTLS::eetAttenteDonnees;
    // A closed session is freed here only when FReponse is empty; otherwise collecting the data
    // frees it.
    if (FEtat == TypeEtatSessionTLS::estFinalisee && FReponse.isEmpty()) {
        FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
        Liberer();
    }
}

void TSessionTLSClient::Finaliser()
{
    if (FEtat != TypeEtatSessionTLS::estInitialisee || !FSsl)
        return;
    FEtat = TypeEtatSessionTLS::estFinalEnCours;
    const int r = SSL_shutdown(FSsl->Ssl);
    if (r < 0 && SSL_get_error(FSsl->Ssl, r) != SSL_ERROR_WANT_READ)
        Echouer();
    // Our close_notify is all we owe: waiting for the server's would only delay the end.
    FDernierEchange = true;
    FEtat = TypeEtatSessionTLS::estFinalisee;
    FEtatEchange =
        BIO_ctrl_pending(FSsl->Sortie) > 0 ? TypeEtatEchangeTLS::eetPreteAEnvoyer : TypeEtatEchangeTLS::eetHorsEchange;
}

void TSessionTLSClient::Abandonner()
{
    // A state already finished or in error is kept as it is. No close_notify is produced, and
    // unread data is lost.
    if (FEtat == TypeEtatSessionTLS::estInitEnCours || FEtat == TypeEtatSessionTLS::estFinalEnCours ||
        FEtat == TypeEtatSessionTLS::estInitialisee)
        FEtat = TypeEtatSessionTLS::estErreur;
    FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
    FReponse.clear();
    Liberer();
}

void TSessionTLSClient::UnMessageDoitArriver()
{
    if (!FSsl)
        return;
    FAttendMessage = true;
    FEtatEchange = TypeEtatEchangeTLS::eetAttenteDonnees;
}

void TSessionTLSClient::TraiterDonneesChiffreesRecues(const QByteArray& AOctets)
{
    if (!FSsl)
        return;
    // A record may come in pieces: its start is held until a later call brings the rest, and
    // Avancer meanwhile stops on SSL_ERROR_WANT_READ.
    BIO_write(FSsl->Entree, AOctets.constData(), int(AOctets.size()));
    Avancer();
}

QByteArray TSessionTLSClient::DonneesChiffreesAEnvoyer()
{
    QByteArray octets;
    if (FSsl) {
        octets.resize(qsizetype(BIO_ctrl_pending(FSsl->Sortie)));
        if (!octets.isEmpty())
            BIO_read(FSsl->Sortie, octets.data(), int(octets.size()));
    }
    // After the handshake the state falls back to what is left to do: collect data, wait for an
    // announced message, or nothing. During the handshake the server's reply is awaited.
    if (FDernierEchange) {
        FEtatEchange = !FReponse.isEmpty() ? TypeEtatEchangeTLS::eetDonneesRecues
                       : (FAttendMessage && FEtat == TypeEtatSessionTLS::estInitialisee)
                           ? TypeEtatEchangeTLS::eetAttenteDonnees
                           : TypeEtatEchangeTLS::eetHorsEchange;
        if (FEtat == TypeEtatSessionTLS::estFinalisee)
            Liberer();
    } else {
        FEtatEchange = TypeEtatEchangeTLS::eetAttenteDonnees;
    }
    return octets;
}

QByteArray TSessionTLSClient::DonneesRecuesDechiffrees()
{
    QByteArray octets;
    octets.swap(FReponse);
    FAttendMessage = false;
    FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
    if (FEtat == TypeEtatSessionTLS::estFinalisee)
        Liberer();
    return octets;
}

QByteArray TSessionTLSClient::ChiffrerDonnees(const QByteArray& AOctets)
{
    if (AOctets.isEmpty() || !FSsl || FEtat != TypeEtatSessionTLS::estInitialisee)
        return {};
    size_t ecrit = 0;
    // Partial writes are not enabled, and Sortie is a memory BIO that grows as needed, so success
    // means the whole block was ciphered.
    if (SSL_write_ex(FSsl->Ssl, AOctets.constData(), size_t(AOctets.size()), &ecrit) != 1 ||
        ecrit != size_t(AOctets.size()))
        Echouer();
    // The output is longer than the input, by a header and a tag for each record, so its size is
    // read from the BIO. The bytes are returned at once, without going through FEtatEchange.
    QByteArray sortie(qsizetype(BIO_ctrl_pending(FSsl->Sortie)), '\0');
    BIO_read(FSsl->Sortie, sortie.data(), int(sortie.size()));
    return sortie;
}

// TLS 1.2 with a 256-bit suite X gives "Protocole : SP_PROT_TLS1_2_CLIENT / X [256]"; version
// 0x300 gives "Protocole inconnu : $00000300".
QString TSessionTLSClient::InfoTLS(int AVersion, const QString& ANomSuite, int ABitsChiffrement)
{
    QString protocole;
    switch (AVersion) {
    case TLS1_VERSION: protocole = QStringLiteral("SP_PROT_TLS1_CLIENT"); break;
    case TLS1_1_VERSION: protocole = QStringLiteral("SP_PROT_TLS1_1_CLIENT"); break;
    case TLS1_2_VERSION: protocole = QStringLiteral("SP_PROT_TLS1_2_CLIENT"); break;
    case TLS1_3_VERSION: protocole = QStringLiteral("SP_PROT_TLS1_3_CLIENT"); break;
    default:
        return QStringLiteral("Protocole inconnu : $") +
               QStringLiteral("%1").arg(uint32_t(AVersion), 8, 16, QChar(u'0')).toUpper();
    }
    return QStringLiteral("Protocole : %1 / %2 [%3]").arg(protocole, ANomSuite).arg(ABitsChiffrement);
}

QString TSessionTLSClient::DossierCertificatsParDefaut()
{
    return QFileInfo(TRucheRegistre::Fichier(TypeRuche::rUtilisateur)).absolutePath() + QStringLiteral("/certificats");
}

QString TSessionTLSClient::GetInfoTLS() const
{
    // Empty before Initialiser and once the session is freed, so it is to be read while the
    // session is open.
    if (!FSsl || !FSsl->Ssl)
        return QString();
    const SSL_CIPHER* suite = SSL_get_current_cipher(FSsl->Ssl);
    int bits = 0;
    if (suite)
        SSL_CIPHER_get_bits(suite, &bits);
    return InfoTLS(SSL_version(FSsl->Ssl), suite ? QString::fromLatin1(SSL_CIPHER_get_name(suite)) : QString(), bits);
}

} // namespace orv
