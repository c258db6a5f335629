/*
 * Answers HTTP requests in two steps that the base server runs on the main thread. VerifierEntetes
 * sees the headers alone: a status it sets ends the exchange, while a status still 0 lets the base
 * read the body, under the limit from TailleMaxCorps, and then call TraiterRequete. That second
 * step finds the handler by verb and path, and may run several times for one request while the
 * handler defers its answer. Both steps share the exchange, which carries status, headers and body
 * between them, and both use ComposerCorpsReponse to turn a text or stream into the final bytes.
 */
#include "http/ServeurConnexionHttp.h"

#include "platform/stream/Stream.h"

namespace orv {

// The base receives false so that it does not start listening by itself. The pointers are kept
// without being owned, so the router and both managers must outlive the server.
TServeurConnexionHttp::TServeurConnexionHttp(const QString& APrefixeUrl,
                                             TGestionnaireJournauxHttp* AGestionnaireJournaux,
                                             TGestionnaireCompresseursHttp* AGestionnaireCompresseurs,
                                             TAiguilleurHttp* AAiguilleur, bool AActiver,
                                             TypeParametresEcouteurHttp AParametres)
    : TServeurHttp(APrefixeUrl, false, std::move(AParametres)), FAiguilleur(AAiguilleur),
      FGestionnaireCompresseurs(AGestionnaireCompresseurs),
      FGestionnaireJournaux(AGestionnaireJournaux), FTypesCompressibles{QStringLiteral("application/msword"),
                                                                        QStringLiteral("application/vnd.ms-excel"),
                                                                        QStringLiteral("application/vnd.ms-powerpoint"),
                                                                        QStringLiteral("application/x-javascript"),
                                                                        QStringLiteral("application/json"),
                                                                        QStringLiteral("application/xhtml+xml"),
                                                                        QStringLiteral("image/bmp"),
                                                                        QStringLiteral("image/png"),
                                                                        QStringLiteral("image/ico"),
                                                                        QStringLiteral("image/gif"),
                                                                        QStringLiteral("image/tiff"),
                                                                        QStringLiteral("text/css"),
                                                                        QStringLiteral("text/html"),
                                                                        QStringLiteral("text/plain")}
{
    // Activated here rather than by the base: the steps above must be in place first.
    if (AActiver)
        SetServiceActif(true);
}

TServeurConnexionHttp::~TServeurConnexionHttp()
{
    // Stops the listener while this object's members still exist; the base destructor stops it
    // too, but by then they are gone.
    SetServiceActif(false);
}

Ref<TEchangeServeurHttp> TServeurConnexionHttp::CreerEchange()
{
    // The concrete type matters: the other overrides get it back through dynamic_cast and answer
    // with an internal error when the cast fails.
    auto echange = CreerRef<TEchangeConnexionHttp>(FRacineServeur);
    echange->SetEnteteReponse(EntetesReponseHttp::Server, GetNomServeur());
    return echange;
}

void TServeurConnexionHttp::Journaliser(std::unique_ptr<TEvenementHttp> AEvenement)
{
    // Without a manager the event is simply destroyed when the pointer goes out of scope, so
    // callers need no test of their own.
    if (FGestionnaireJournaux)
        FGestionnaireJournaux->EnregistrerPuisLibererEvenement(std::move(AEvenement));
}

void TServeurConnexionHttp::PreparerEntetesReponse(TEchangeConnexionHttp& AEchange)
{
    // The whole value is compared, in any case: "Close" and "close" both make the answer carry
    // "close".
    if (AEchange.GetEnteteRequete(EntetesRequeteHttp::Connection)
            .compare(QLatin1String("close"), Qt::CaseInsensitive) == 0)
        AEchange.SetConnection(QStringLiteral("close"));
    // Defaults only, set before routing so that a handler can still replace them.
    AEchange.SetTypeContenu(QStringLiteral("text/html"));
    AEchange.SetCharset(QStringLiteral("utf-8"));
    AEchange.InterdireCache();
}

void TServeurConnexionHttp::VerifierEntetes(TEchangeServeurHttp& AEchange)
{
    auto* echange = dynamic_cast<TEchangeConnexionHttp*>(&AEchange);
    if (!echange) {
        AEchange.RepondreErreurInterne(ServeurConnexionHttp_RS_AiguilleurNonAssigne());
        return;
    }
    try {
        // Thrown inside the try so that a missing router ends as an internal error that is also
        // journaled.
        if (!FAiguilleur)
            throw Exception(ServeurConnexionHttp_RS_AiguilleurNonAssigne());
        echange->PreparerRequete();
        Journaliser(std::make_unique<TReceptionEnteteRequeteHttp>(echange));
        PreparerEntetesReponse(*echange);
        // The order of the branches is the rule here: a refused remote client learns neither the
        // redirect nor which paths have a handler. EstClientLocal takes ::1 and 127.x.x.x as local
        // unless the listener's parameters supply their own test.
        if (!FClientsDistantsAutorises && !EstClientLocal(echange->GetAdresseIPClient())) {
            echange->RepondreInterdit();
            ComposerCorpsReponse(*echange, true);
        } else if (!FRacineServeur.isEmpty() && echange->GetCheminTraite().isEmpty()) {
            // The URL as received, still encoded: nothing decoded goes back into a header.
            const std::string& url = echange->GetRequete()->UrlComplete;
            // The slash goes before the query: "/admin?x=1" gives q = 6, then "/admin" + "/" +
            // "?x=1" = "/admin/?x=1". Without a "?" q is npos and substr takes the whole URL.
            const std::size_t q = url.find('?');
            QString cible = QString::fromStdString(url.substr(0, q)) + QLatin1Char('/');
            if (q != std::string::npos)
                cible += QString::fromStdString(url.substr(q));
            // A carriage return or line feed would end the header line that carries the target.
            cible.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            echange->RedirigerDefinitivement(cible);
            return;
        } else if (const int verbe = echange->GetVerbe();
                   verbe != VerbesHttp::Get && verbe != VerbesHttp::Head && verbe != VerbesHttp::Post) {
            // Answered now rather than after its body, which nothing would read.
            echange->SetStatutEtRaison(501, QStringLiteral("501 Unimplemented"));
            echange->SetCorpsReponse(QByteArrayLiteral("501 Unimplemented"), QStringLiteral("text/plain"));
        } else if (verbe == VerbesHttp::Post) {
            TTraitementRequeteHttp* traitement = nullptr;
            if (FAiguilleur->TrouverTraitement(TypeGenreRequeteHttp::GRH_Post, echange->GetCheminTraite(),
                                               traitement)) {
                // A Content-Length that is missing or not a number counts as 0 and passes the size
                // test; the limit then applies while the body is read.
                bool nombre = false;
                int64_t taille = echange->GetEnteteRequete(EntetesRequeteHttp::ContentLength).toLongLong(&nombre);
                if (!nombre)
                    taille = 0;
                // The length first: a body that will not be read needs no credentials checked.
                // A handler that refuses on the headers may give its own answer (401).
                if (taille > traitement->GetTailleMaxContentLength()) {
                    // Too large is what the client must be told, not forbidden: the same call
                    // smaller would pass.
                    echange->RepondreStatut(413);
                    ComposerCorpsReponse(*echange, true);
                } else if (!traitement->VerifierPost(*echange)) {
                    // Status 0 means the handler refused without choosing an answer, so 403 is
                    // given; a status it set itself is kept.
                    if (echange->Statut() == 0)
                        echange->RepondreInterdit();
                    ComposerCorpsReponse(*echange, true);
                } else {
                    // The base hands this account to LireCorps together with the size limit, so it
                    // must be set before the header check returns.
                    echange->SetCompteCorps(traitement->CompteAppelant(*echange));
                }
            } else {
                echange->RepondreNonTrouve();
                ComposerCorpsReponse(*echange, true);
            }
        }
    } catch (const Exception& x) {
        echange->GetSuivi().MessageException = x.Message();
        echange->RepondreErreurInterne(x.Message());
    }
    // After the catch, so that failures are journaled as well. At status 0 no answer exists yet,
    // and TraiterRequete will journal it.
    if (echange->Statut() != 0)
        Journaliser(std::make_unique<TEnvoiReponseHttp>(echange, QString()));
}

// Called by the base between the header check and the reading of the body.
std::size_t TServeurConnexionHttp::TailleMaxCorps(TEchangeServeurHttp& AEchange)
{
    // The header check read Content-Length only: a chunked body is bounded while it is read.
    auto* echange = dynamic_cast<TEchangeConnexionHttp*>(&AEchange);
    TTraitementRequeteHttp* traitement = nullptr;
    if (echange && FAiguilleur && echange->GetVerbe() == VerbesHttp::Post &&
        FAiguilleur->TrouverTraitement(TypeGenreRequeteHttp::GRH_Post, echange->GetCheminTraite(), traitement))
        return std::size_t(std::max<int64_t>(0, traitement->GetTailleMaxContentLength()));
    // No handler reads the body of a GET or HEAD: one declared is refused (413) before it is
    // held, so that a client without credentials cannot fill the bodies' budget with them.
    if (echange && (echange->GetVerbe() == VerbesHttp::Get || echange->GetVerbe() == VerbesHttp::Head))
        return 0;
    // Verbs other than GET, HEAD and POST have normally been answered 501 by now, so the base's 10
    // MiB is a fallback.
    return TServeurHttp::TailleMaxCorps(AEchange);
}

void TServeurConnexionHttp::TraiterRequete(TEchangeServeurHttp& AEchange)
{
    auto* echange = dynamic_cast<TEchangeConnexionHttp*>(&AEchange);
    if (!echange) {
        AEchange.RepondreErreurInterne(ServeurConnexionHttp_RS_AiguilleurNonAssigne());
        return;
    }
    try {
        if (!FAiguilleur)
            throw Exception(ServeurConnexionHttp_RS_AiguilleurNonAssigne());
        // Set again at each run of a deferred request. Handlers therefore start from 200, and the
        // deferral test below relies on that value.
        echange->SetStatutEtRaison(200, QStringLiteral("OK"));
        const int verbe = echange->GetVerbe();
        if (verbe != VerbesHttp::Get && verbe != VerbesHttp::Head && verbe != VerbesHttp::Post) {
            echange->SetStatutEtRaison(501, QStringLiteral("501 Unimplemented"));
            echange->SetCorpsReponse(QByteArrayLiteral("501 Unimplemented"), QStringLiteral("text/plain"));
        } else {
            // HEAD uses the GET handler, so its headers and length match those of the GET answer.
            const TypeGenreRequeteHttp genre =
                verbe == VerbesHttp::Post ? TypeGenreRequeteHttp::GRH_Post : TypeGenreRequeteHttp::GRH_Get;
            TTraitementRequeteHttp* traitement = nullptr;
            if (FAiguilleur->TrouverTraitement(genre, echange->GetCheminTraite(), traitement)) {
                traitement->VerifierEtComposerReponse(*echange);
                // A handler that deferred but also set another status, say 404, has its answer
                // already: the deferral is dropped and the reply goes out now.
                if (echange->GetReponseDifferee() && echange->GetStatut() != 200)
                    echange->SetReponseDifferee(false);
                // Still waiting: no body is composed and nothing is journaled. The base keeps the
                // call and runs this method again at a later tick, until the handler answers or
                // the maximum wait runs out.
                if (echange->GetReponseDifferee())
                    return;
            } else {
                echange->RepondreNonTrouve();
            }
            ComposerCorpsReponse(*echange, verbe != VerbesHttp::Head);
        }
    } catch (const Exception& x) {
        echange->GetSuivi().MessageException = x.Message();
        echange->RepondreErreurInterne(x.Message());
        // Left set, the flag would make the base keep the call waiting instead of sending the
        // error.
        echange->SetReponseDifferee(false);
    }
    // The body is traced once its handler has read it: the handler knows which of its values
    // are secrets, whatever form they took in the bytes.
    if (echange->GetVerbe() == VerbesHttp::Post)
        Journaliser(std::make_unique<TReceptionDonneesRequeteHttp>(echange));
    // Cleared only once the reception event has been handed over, and before the reply is
    // journaled.
    echange->GetSuivi().CorpsPourTrace = nullptr;
    Journaliser(std::make_unique<TEnvoiReponseHttp>(echange, QString()));
}

void TServeurConnexionHttp::ComposerCorpsReponse(TEchangeConnexionHttp& AEchange, bool AAvecCorps)
{
    // A stream set by the handler wins; the text is used only when there is none.
    if (!AEchange.GetFluxReponse() && !AEchange.GetTexteReponse().isEmpty()) {
        AEchange.SetFluxReponse(std::make_unique<TMemoryStream>(AEchange.GetTexteReponse().toUtf8()));
        AEchange.SetCharset(QStringLiteral("utf-8"));
    }
    TStream* flux = AEchange.GetFluxReponse();
    if (!flux)
        return;
    // The handler may have left the position at the end of what it wrote.
    flux->SetPosition(0);
    const QString typeContenu = AEchange.GetEnteteReponse(EntetesReponseHttp::ContentType);
    // Without a compressor manager the bytes go out as they are, with no negotiation and so no
    // 406.
    if (!FGestionnaireCompresseurs) {
        TMemoryStream copie;
        copie.CopyFrom(*flux, 0);
        AEchange.SetCorpsReponse(copie.Octets(), typeContenu);
        return;
    }
    // The manager serves every answer, so switching it off for one type must not last. The
    // destructor puts the earlier state back on each way out, exceptions included.
    struct TRestauration
    {
        TGestionnaireCompresseursHttp& Gestionnaire;
        bool Actif;
        ~TRestauration() { Gestionnaire.SetActif(Actif); }
    } restauration{*FGestionnaireCompresseurs, FGestionnaireCompresseurs->GetActif()};
    const QString type = AEchange.GetTypeContenu();
    // Whole entries are compared, so the type must come without parameters: "text/html" matches,
    // "text/html; charset=utf-8" would not. A type outside the list, such as application/pdf, goes
    // through the manager switched off; an empty type leaves the switch alone.
    if (!type.isEmpty() && !FTypesCompressibles.contains(type, Qt::CaseInsensitive))
        FGestionnaireCompresseurs->SetActif(false);
    std::unique_ptr<TMemoryStream> sortie;
    QString nomFormat;
    bool compresse = false;
    if (FGestionnaireCompresseurs->CompresserStream(*flux, sortie, AEchange, nomFormat, compresse) && sortie) {
        // The listener leaves a HEAD answer's body out and keeps its length.
        (void)AAvecCorps;
        AEchange.SetCorpsReponse(sortie->Octets(), typeContenu);
        // Announced only when the output really was compressed; otherwise the client would try to
        // decode plain bytes.
        if (compresse)
            AEchange.SetEnteteReponse(EntetesReponseHttp::ContentEncoding, nomFormat);
    } else {
        AEchange.RepondreNonAcceptable();
        // The body is emptied so that the 406 does not carry content in a coding the client
        // declined.
        AEchange.SetCorpsReponse(QByteArray(), QString());
    }
}

} // namespace orv
