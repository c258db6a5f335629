/*
 * Builds a batch of HTML messages, sends it through one SMTP client and gathers what happened into
 * a result that words its own report. NouveauCourrier adds a message for the caller to fill, then
 * EnvoyerTout dates them all, opens the session and sends them in order. Sent messages, failed
 * messages, refused recipients and failed copies are recorded apart, and GetMessage turns them
 * into text. FClientSmtp is set only during a send: it bars a second send and gives Interrompre
 * its target. Once sending has begun the batch is emptied, however it ends, so a new attempt needs
 * new messages.
 */
#include "messaging/EnvoiCourriersHtml.h"

#include "foundation/Codage.h"
#include "foundation/FluxTexte.h"
#include "foundation/Trace.h"
#include "messaging/ClientSmtp.h"
#include "messaging/DemandeParametresInternet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "serialisation/Erreur.h"

#include <QDateTime>
#include <QSysInfo>

namespace orv {

// ---- TResultatEnvoiCourriersHtml

void TResultatEnvoiCourriersHtml::AjouterEchec(const QString& AMessage, const QStringList& ADestinataires)
{
    // One call counts one message, however many addresses it had: a failed message to three people
    // adds 1 here and passes three addresses to the list.
    ++FNbEchecs;
    AjouterSousResultat(CreerRef<TErreur>(AMessage).get());
    for (const QString& d : ADestinataires)
        FDestinatairesEchoues.Add(d);
}

void TResultatEnvoiCourriersHtml::AjouterEchecCopie(const QString& AMessage)
{
    // Copies have their own counter because the message itself did leave: it stays a success in
    // the totals.
    ++FNbCopiesEchouees;
    FEchecsCopies.append(AMessage);
    AjouterSousResultat(CreerRef<TErreur>(AMessage).get());
}

void TResultatEnvoiCourriersHtml::AjouterCopiesRefusees(const QStringList& ARefusees)
{
    FCopiesRefusees += ARefusees;
}

void TResultatEnvoiCourriersHtml::AjouterDestinatairesRefuses(const QStringList& ARefuses)
{
    FDestinatairesRefuses += ARefuses;
}

QString TResultatEnvoiCourriersHtml::GetMessage()
{
    const int32_t s = FNbEnvoyes;
    const int32_t f = FNbEchecs;
    // The total covers messages only, not copies. It is 0 when the batch ended before any message
    // had an outcome, for instance when the first session could not be opened.
    const int32_t t = s + f;
    const QString crlf = QStringLiteral("\r\n");
    QString message;
    if (t == 0) {
        message = EnvoiCourriersHtml_RS_AucunEnvoye();
    } else if (f == 0) {
        message = t == 1 ? EnvoiCourriersHtml_RS_UnEnvoye() : Format(EnvoiCourriersHtml_RS_TousEnvoyes_D(), {t});
    } else if (s > 0) {
        // Mixed outcome, told in two lines. With 2 sent and 1 failed, the first line is formatted
        // with 2 and 3, the second with the total 3 alone.
        message = s == 1 ? Format(EnvoiCourriersHtml_RS_UnSurEnvoye_D(), {t})
                         : Format(EnvoiCourriersHtml_RS_PlusieursSurEnvoyes_DD(), {s, t});
        message += crlf + (f == 1 ? Format(EnvoiCourriersHtml_RS_UnSurEchoue_D(), {t})
                                  : Format(EnvoiCourriersHtml_RS_PlusieursSurEchoues_DD(), {f, t}));
    } else {
        message = t == 1 ? EnvoiCourriersHtml_RS_UnEchoue() : Format(EnvoiCourriersHtml_RS_AucunSurEnvoye_D(), {t});
    }
    if (f > 0) {
        // The wording follows the number of addresses, not of messages: a single failed message
        // with two addresses in the list takes the plural form.
        if (FDestinatairesEchoues.Count() == 1) {
            message += crlf + Format(EnvoiCourriersHtml_RS_DestinataireConcerne_S(), {FDestinatairesEchoues[0]});
        } else {
            message += crlf + EnvoiCourriersHtml_RS_DestinatairesConcernes();
            for (const QString& d : FDestinatairesEchoues)
                message += crlf + QLatin1Char('\t') + d;
        }
    }
    if (!FDestinatairesRefuses.isEmpty()) {
        message += crlf + EnvoiCourriersHtml_RS_DestinatairesRefuses();
        for (const QString& d : FDestinatairesRefuses)
            message += crlf + QLatin1Char('\t') + d;
    }
    // The server's reply (or the client's reason) comes with each copy that did not leave.
    if (FNbCopiesEchouees > 0) {
        message += crlf + Format(EnvoiCourriersHtml_RS_CopiesEchouees_D(), {FNbCopiesEchouees});
        // A reason may run over several lines, so each of its line ends gets a tab to keep the
        // whole text indented under the heading. The replacement works on a copy because replace
        // changes the string it is called on.
        for (const QString& e : FEchecsCopies)
            message += crlf + QLatin1Char('\t') + QString(e).replace(crlf, crlf + QLatin1Char('\t'));
    }
    if (!FCopiesRefusees.isEmpty()) {
        message += crlf + EnvoiCourriersHtml_RS_CopiesRefusees();
        for (const QString& d : FCopiesRefusees)
            message += crlf + QLatin1Char('\t') + d;
    }
    return message;
}

// ---- TEnvoiCourriersHtml

namespace {

// The machine's full name as the network knows it: the host name, then the domain when the
// system names one.
QString NomDnsComplet()
{
    QString nom = QSysInfo::machineHostName();
    // An empty host name would leave nothing after the "@" of the message identifiers.
    return nom.isEmpty() ? QStringLiteral("localhost") : nom;
}

} // namespace

// The time stamp is taken once and shared by all the messages of this object. The suffix ends each
// identifier: the product "Mon Produit" on the host "poste1" gives ".Mon_Produit@poste1", since an
// identifier may not hold spaces.
TEnvoiCourriersHtml::TEnvoiCourriersHtml(const QString& ANomGeneriqueProduit, const QString& ANomProduitEtVersion)
    : FPartieVariable(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))),
      FNomMailer(ANomProduitEtVersion),
      FSuffixeMessageId(QLatin1Char('.') + QString(ANomGeneriqueProduit).replace(QLatin1Char(' '), QLatin1Char('_')) +
                        QLatin1Char('@') + NomDnsComplet())
{}

TEnvoiCourriersHtml::~TEnvoiCourriersHtml() = default;

TCourrierHtml* TEnvoiCourriersHtml::NouveauCourrier()
{
    // The rank is read before the message is added, so the first one gets 0. It keeps both the
    // section separators and the identifiers of one batch distinct.
    const QString n = QString::number(FCourriers.size());
    TObjetPossede<TCourrierHtml> courrier(
        Creer<TCourrierHtml>(QStringLiteral("NouvelleSection") + FPartieVariable + n));
    courrier->NomMailer = FNomMailer;
    // The time to the second names the batch, not the message: two batches of one second would
    // give different messages the same identifier without the random part.
    courrier->Identifiant = FPartieVariable + u'.' + TCustomCodage::GetRandomString(16, false, true, true) + u'.' +
                            n + FSuffixeMessageId;
    FCourriers.push_back(std::move(courrier));
    // The list keeps ownership and holds the message by pointer, so adding others does not move
    // it. The returned pointer is good until EnvoyerTout empties the list.
    return FCourriers.back().get();
}

Ref<IResultat> TEnvoiCourriersHtml::EnvoyerTout(const TypeParametresSmtp& AParametres,
                                                IAttenteRetourAsynchrone* AAttente, TCustomTraceur* ATraceur)
{
    // A call made while a send is running, from a progress callback for example, is refused here.
    // The check must stay ahead of fin, whose destructor would empty the batch being sent.
    if (FClientSmtp)
        throw Exception(EnvoiCourriersHtml_RS_Reentrance());
    if (FCourriers.empty())
        return Ref<IResultat>(CreerRef<TErreur>(EnvoiCourriersHtml_RS_AucunCourrier()));

    Ref<TResultatEnvoiCourriersHtml> resultat = CreerRef<TResultatEnvoiCourriersHtml>();
    // Both references hold the same object: resultat to record outcomes, retour to return it or
    // attach it to an error.
    Ref<IResultat> retour(resultat);
    // A batch is sent once, whatever happens: the client goes and the messages with it.
    struct TFin
    {
        TEnvoiCourriersHtml* Envoi;
        std::unique_ptr<TClientSmtp> Client;
        ~TFin()
        {
            // The pointer is cleared before the client is destroyed, so Interrompre cannot reach a
            // client that is going away.
            Envoi->FClientSmtp = nullptr;
            Client.reset();
            Envoi->FCourriers.clear();
        }
    } fin{this, nullptr};
    try {
        // The whole batch carries one date, set before the session opens: an exception at this
        // stage leaves nothing sent.
        const QString date = TCourrierHtml::GetDateRfc822();
        for (const auto& courrier : FCourriers)
            courrier->Finaliser(date);
        auto ouvrir = [&] {
            // Assigning the new client destroys the old one, so the raw pointer is dropped first.
            // It is set again before DebutSessionSmtp, which lets Interrompre act while the
            // session is still being opened.
            FClientSmtp = nullptr;
            fin.Client = std::make_unique<TClientSmtp>(AParametres, AAttente, ATraceur, OptionsTLS);
            if (ConfirmerDestinataire)
                fin.Client->ConfirmerDestinataire = ConfirmerDestinataire;
            FClientSmtp = fin.Client.get();
            FClientSmtp->DebutSessionSmtp();
        };
        ouvrir();
        if (Progression)
            Progression->SetValeurMax(uint32_t(FCourriers.size() - 1));
        // A server gone silent or a connection dropped would cost one time-out per message left:
        // one new session is tried, and when it fails too the batch stops with what is left told.
        auto envoyer = [&](const QString& ATexte, const QStringList& ADestinataires) {
            try {
                // Only a connection error leads to a second try. Any other exception goes straight
                // to the loop, which counts that message as failed and carries on.
                return FClientSmtp->Envoyer(ATexte, ADestinataires);
            } catch (const EConnexionSmtp& e) {
                TracerChaine(ATraceur, QStringLiteral("Nouvelle connexion après : ") + e.Message());
                try {
                    ouvrir();
                } catch (const EAbort&) {
                    // Rethrown as it is: the handler below would turn the user's interruption into
                    // a lost connection.
                    throw;
                } catch (const Exception& AReconnexion) {
                    // Whatever prevented the new session becomes an EConnexionSmtp, the type that
                    // makes the loop stop the batch instead of failing one message.
                    throw EConnexionSmtp(Format(EnvoiCourriersHtml_RS_ConnexionPerdue_S(), {AReconnexion.Message()}));
                }
                try {
                    return FClientSmtp->Envoyer(ATexte, ADestinataires);
                } catch (const EConnexionSmtp& AEncore) {
                    throw EConnexionSmtp(Format(EnvoiCourriersHtml_RS_ConnexionPerdue_S(), {AEncore.Message()}));
                }
            }
        };
        for (size_t k = 0; k < FCourriers.size(); ++k) {
            const auto& courrier = FCourriers[k];
            const QStringList destinataires = courrier->AdressesDestinataires();
            QStringList refuses;
            try {
                refuses = envoyer(courrier->EntetesEtContenu(AParametres), destinataires);
            } catch (const EAbort&) {
                // An interruption leaves at once: neither this message nor those after it are
                // counted as failures.
                throw;
            } catch (const EConnexionSmtp& e) {
                // The messages not sent are counted as failures, so the report names them all.
                resultat->AjouterEchec(e.Message(), destinataires);
                // If the connection is lost for good on the third of five messages after two
                // successes, this adds the fourth and fifth: the report then tells 2 sent and 3
                // failed out of 5.
                for (size_t r = k + 1; r < FCourriers.size(); ++r)
                    resultat->AjouterEchec(EnvoiCourriersHtml_RS_NonEnvoyeArret(),
                                           FCourriers[r]->AdressesDestinataires());
                throw;
            } catch (const Exception& e) {
                resultat->AjouterEchec(e.Message(), destinataires);
                // The continue skips the step at the end of the loop, so progress moves forward
                // here for a failed message.
                if (Progression)
                    Progression->Avancer(1);
                continue;
            }
            // Counted before the copy is tried, so that a failed copy cannot undo it. A message
            // with some recipients refused is still a success, and those addresses are listed
            // apart.
            resultat->AjouterSucces();
            if (!refuses.isEmpty())
                resultat->AjouterDestinatairesRefuses(refuses);
            if (AParametres.ConserverUneCopie) {
                try {
                    // The message object itself is turned into the copy, which is why the original
                    // must have been sent first. The text and the addresses are then asked for
                    // again.
                    courrier->CreerCopieDeSauvegarde(AParametres.AdresseDesCopies);
                    const QStringList copiesRefusees =
                        envoyer(courrier->EntetesEtContenu(AParametres), courrier->AdressesDestinataires());
                    if (!copiesRefusees.isEmpty())
                        resultat->AjouterCopiesRefusees(copiesRefusees);
                } catch (const EAbort&) {
                    throw;
                } catch (const Exception& e) {
                    // A failed copy is noted with its reason and the loop goes on to the next
                    // message.
                    resultat->AjouterEchecCopie(e.Message());
                }
            }
            if (Progression)
                Progression->Avancer(1);
        }
        FClientSmtp->FinSessionSmtp();
    } catch (const Exception& e) {
        // An interruption is the user's choice, not a fault: it reads as a cancellation.
        Ref<IResultat> erreur = dynamic_cast<const EAbort*>(&e)
                                    ? Ref<IResultat>(CreerRef<TErreurAnnulation>(e.Message()))
                                    : Ref<IResultat>(CreerRef<TErreur>(e.Message()));
        // The error becomes the answer and the counts hang under it, so the caller still has the
        // report of what left before the stop.
        erreur->AjouterSousResultat(retour.get());
        return erreur;
    }
    return retour;
}

Ref<IResultat> TEnvoiCourriersHtml::EnvoyerTout()
{
    TypeParametresSmtp parametres;
    // A cancelled dialog throws EAbort from here, which reaches the caller as an exception and not
    // as a result. The batch is untouched then, so its messages can still be sent.
    ChargerParametresSmtpComplets(parametres);
    return EnvoyerTout(parametres, nullptr, nullptr);
}

bool TEnvoiCourriersHtml::EnvoyerUnEMailIsole(const QString& ANomGeneriqueProduit, const QString& ANomProduitEtVersion,
                                              const QString& ADestinataire, const QString& AObjet,
                                              const QString& ACorps, const TypeParametresSmtp& AParametres,
                                              IAttenteRetourAsynchrone* AAttente, TCustomTraceur* ATraceur)
{
    try {
        TEnvoiCourriersHtml envoi(ANomGeneriqueProduit, ANomProduitEtVersion);
        TCourrierHtml* courrier = envoi.NouveauCourrier();
        // The envelope takes the address itself, never the text the header shows.
        courrier->AjouterAdresses(TCourrierHtml::AdressesEMail(QString(), QString(), ADestinataire),
                                  TCourrierHtml::TypeDestinataire::Direct);
        courrier->Titre = AObjet;
        // The plain text is escaped before its line ends become tags. In the other order the tags
        // themselves would be escaped and show as text.
        courrier->SetContenuHtml(TCourrierHtml::DebutHTML(AObjet) +
                                 RetoursLigneEnBr(EchapperCaracteresXml(ACorps, false)) + QStringLiteral("\r\n") +
                                 TCourrierHtml::FinHTML());
        const Ref<IResultat> resultat = envoi.EnvoyerTout(AParametres, AAttente, ATraceur);
        return !resultat->EstErreur();
    } catch (const std::exception&) {
        // The caller learns only that the send failed: the exception's message is dropped here.
        return false;
    }
}

void TEnvoiCourriersHtml::Interrompre()
{
    // Outside a send the pointer is null and the call does nothing, nor is the request kept for
    // the next send.
    if (FClientSmtp)
        FClientSmtp->Interrompre();
}

} // namespace orv
