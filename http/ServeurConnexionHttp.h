#pragma once
// The program's HTTP server: the header check prepares the request and answers at once what the
// headers decide (a remote client while remote administration has no authentication, the bare
// root redirected to "root/", a POST without handler, refused or too large); the processing
// routes the request to its handler and turns its text or stream into the (possibly deflated)
// body. Each step reports to the HTTP journals when a journal manager is given.

#include "http/AiguilleurHttp.h"
#include "http/EchangeConnexionHttp.h"
#include "http/EvenementsHttp.h"
#include "http/GestionnaireCompresseursHttp.h"
#include "http/ServeurHttp.h"

#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(ServeurConnexionHttp_RS_AiguilleurNonAssigne, u"Aiguilleur non assigné")

class TServeurConnexionHttp : public TServeurHttp
{
    ORV_CLASSE(TServeurConnexionHttp, TServeurHttp)
public:
    // The managers and the router are not owned; AGestionnaireJournaux may be nil.
    TServeurConnexionHttp(const QString& APrefixeUrl, TGestionnaireJournauxHttp* AGestionnaireJournaux,
                          TGestionnaireCompresseursHttp* AGestionnaireCompresseurs, TAiguilleurHttp* AAiguilleur,
                          bool AActiver, TypeParametresEcouteurHttp AParametres = {});
    ~TServeurConnexionHttp() override;

    const QString& GetRacineServeur() const { return FRacineServeur; }
    void SetRacineServeur(const QString& ARacine) { FRacineServeur = ARacine; }
    // Until authentication is checked for them, clients other than the loopback are refused
    // (403) before anything else; the remote administration lifts it once it checks them.
    bool GetClientsDistantsAutorises() const { return FClientsDistantsAutorises; }
    void SetClientsDistantsAutorises(bool AValeur) { FClientsDistantsAutorises = AValeur; }
    const QStringList& GetTypesCompressibles() const { return FTypesCompressibles; }

    Ref<TEchangeServeurHttp> CreerEchange() override;
    void VerifierEntetes(TEchangeServeurHttp& AEchange) override;
    void TraiterRequete(TEchangeServeurHttp& AEchange) override;
    std::size_t TailleMaxCorps(TEchangeServeurHttp& AEchange) override;
    // The message has gone to the failure handlers already.
    void SurException(const EExceptionServeurHttp&) override {}

    // The answer text or stream as the body, deflated when the type allows it and the client
    // accepts it; 406 when the client accepts no coding we have. With AAvecCorps False (HEAD)
    // the listener leaves the body out and keeps its length.
    void ComposerCorpsReponse(TEchangeConnexionHttp& AEchange, bool AAvecCorps);

private:
    void PreparerEntetesReponse(TEchangeConnexionHttp& AEchange);
    void Journaliser(std::unique_ptr<TEvenementHttp> AEvenement);

    TAiguilleurHttp* FAiguilleur;
    TGestionnaireCompresseursHttp* FGestionnaireCompresseurs;
    TGestionnaireJournauxHttp* FGestionnaireJournaux;
    QStringList FTypesCompressibles;
    QString FRacineServeur;
    bool FClientsDistantsAutorises = false;
};

} // namespace orv
