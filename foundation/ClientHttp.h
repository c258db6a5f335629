#pragma once
// A connection to one server and port, and one request on it, synchronous or made while the
// interface waits: the transfer then advances in short steps between which the wait object
// runs the interface's events, so the main loop never stops.

#include "foundation/Certificat.h"
#include "foundation/I_AttenteRetourAsynchrone.h"
#include "foundation/SessionWinHttp.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

struct curl_slist;

namespace orv {

class TClientHttp : public TObject
{
    ORV_CLASSE(TClientHttp, TObject)
public:
    // With AAttente the requests of this client wait through it.
    TClientHttp(IAttenteRetourAsynchrone* AAttente, const QString& AServeur, uint16_t APortTcp);
    TClientHttp(const TClientHttp&) = delete;
    TClientHttp& operator=(const TClientHttp&) = delete;

    IAttenteRetourAsynchrone* Attente() const { return FAttente.get(); }
    const QString& Serveur() const { return FServeur; }
    uint16_t PortTcp() const { return FPortTcp; }

private:
    QString FServeur;
    uint16_t FPortTcp;
    Ref<IAttenteRetourAsynchrone> FAttente;
};

class TRequeteHttp : public TObject
{
    ORV_CLASSE(TRequeteHttp, TObject)
public:
    TRequeteHttp(TClientHttp& AClientHttp, const QString& AMethode, const QString& AParamUrl, bool AHttps);
    ~TRequeteHttp() override;
    TRequeteHttp(const TRequeteHttp&) = delete;
    TRequeteHttp& operator=(const TRequeteHttp&) = delete;

    // The certificate (with its private key) presented when the server asks for one.
    void AjouterCertificatClient(ICertificat* ACertificat);
    // Sends AContenu with the header lines of AEntetes (separated by CR LF) and receives the
    // body into Reponse. HTTP status codes are no failure: read StatutReponse.
    void Executer(const QByteArray& AContenu = QByteArray(), const QString& AEntetes = QString());

    QString StatutReponse() const;
    QString StrStatutReponse() const { return FTexteStatut; }
    QString TypeMimeReponse() const { return FTypeMime; }
    const QByteArray& Reponse() const { return FReponse; }

private:
    struct TEtat;
    static size_t RecevoirCorps(char* ADonnees, size_t ATaille, size_t ANombre, void* ARequete);
    static size_t RecevoirEntete(char* ADonnees, size_t ATaille, size_t ANombre, void* ARequete);
    void Preparer(const QByteArray& AContenu, const QString& AEntetes, ::curl_slist*& AListe);
    void ExecuterSynchrone();
    void ExecuterEnAttente();
    [[noreturn]] void LeverEchec(int ACodeCurl);

    TClientHttp& FClient;
    IAttenteRetourAsynchrone* FAttente;
    QString FMethode;
    QString FParamUrl;
    bool FHttps;
    Ref<ICertificat> FCertificatClient;
    void* FRequete = nullptr; // the transfer handle
    QByteArray FReponse;
    long FStatut = 0;
    QString FTexteStatut;
    QString FTypeMime;
    bool FTropGrand = false;
    QByteArray FCertificatPem;
    QByteArray FClePem;
};

} // namespace orv
