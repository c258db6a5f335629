#pragma once
// One client TLS session between two memory buffers: it does no input or output of its own; its
// owner moves bytes between the socket and the session as the exchange state asks. The server's
// chain and name are always verified; a client certificate is chosen, when the server asks, from
// a folder of PEM and PKCS#12 files by the issuers the server accepts and the client-authentication
// usage.

#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv {

class TCustomTraceur;

ORV_RESOURCESTRING(SessionTLS_RS_Echec_XS, u"Impossible de sécuriser l'échange avec TLS (0x%0:.8x - %1:s)")
ORV_RESOURCESTRING(
    SessionTLS_RS_PasDeCertificatClient_S,
    u"Impossible de trouver un certificat client pour poursuivre l'échange TLS - Autorité de certification : %s")

enum class TypeEtatSessionTLS {
    estNonInitialisee,
    estInitEnCours,
    estInitialisee,
    estFinalEnCours,
    estFinalisee,
    estErreur
};

enum class TypeEtatEchangeTLS { eetHorsEchange, eetPreteAEnvoyer, eetAttenteDonnees, eetDonneesRecues };

struct TypeOptionsTLS
{
    // PEM file of the authorities to trust; empty: the system's.
    QString FichierAutorites;
    // Folder of the user's client certificates: PEM files holding a certificate and its key,
    // PKCS#12 files (.p12, .pfx); a file that others than its owner may read or write is refused.
    // Empty: TSessionTLSClient::DossierCertificatsParDefaut().
    QString DossierCertificatsClient;
    // Opens the PKCS#12 files and the enciphered PEM keys of that folder; empty: the empty
    // password. Never traced.
    QString MotDePasseCertificats;
};

class TSessionTLSClient
{
public:
    explicit TSessionTLSClient(TypeOptionsTLS AOptions = {});
    ~TSessionTLSClient();
    TSessionTLSClient(const TSessionTLSClient&) = delete;
    TSessionTLSClient& operator=(const TSessionTLSClient&) = delete;

    void Initialiser(const QString& ANomDest);
    void Finaliser();
    // Gives the session up and frees it at once: nothing of it is used again.
    void Abandonner();
    void UnMessageDoitArriver();
    void TraiterDonneesChiffreesRecues(const QByteArray& AOctets);
    QByteArray DonneesChiffreesAEnvoyer();
    QByteArray DonneesRecuesDechiffrees();
    QByteArray ChiffrerDonnees(const QByteArray& AOctets);
    QString GetInfoTLS() const;
    // The summary of a protocol version and a cipher suite's name, as GetInfoTLS writes it.
    static QString InfoTLS(int AVersion, const QString& ANomSuite, int ABitsChiffrement);
    // The user's certificate folder: "certificats" beside the user's settings hive.
    static QString DossierCertificatsParDefaut();
    // Where the choice of a client certificate is told (files refused, the one sent); may be nil.
    void SetTraceur(TCustomTraceur* ATraceur) { FTraceur = ATraceur; }

    TypeEtatSessionTLS Etat() const { return FEtat; }
    TypeEtatEchangeTLS EtatEchange() const { return FEtatEchange; }

    struct TypeEtatOpenSsl;

private:
    void Avancer();
    void Liberer();
    [[noreturn]] void Echouer();

    TypeOptionsTLS FOptions;
    TCustomTraceur* FTraceur = nullptr;
    TypeEtatSessionTLS FEtat = TypeEtatSessionTLS::estNonInitialisee;
    TypeEtatEchangeTLS FEtatEchange = TypeEtatEchangeTLS::eetHorsEchange;
    bool FDernierEchange = false;
    bool FAttendMessage = false;
    QByteArray FReponse;
    std::unique_ptr<TypeEtatOpenSsl> FSsl;
};

} // namespace orv
