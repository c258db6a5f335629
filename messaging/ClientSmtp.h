#pragma once
// The program's own SMTP client: one connection, greeting, TLS (implicit or STARTTLS), AUTH
// LOGIN, then any number of messages on the same session. It blocks for at most its time-out,
// or, given an asynchronous wait, lets the interface run between short waits.

#include "foundation/I_AttenteRetourAsynchrone.h"
#include "messaging/ParametresInternet.h"
#include "messaging/SessionTLS.h"
#include "messaging/SocketSmtp.h"
#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"

#include <QStringList>

#include <functional>

namespace orv {

class TCustomTraceur;

ORV_RESOURCESTRING(ClientSmtp_RS_EchecEchange_S, u"Echec de l'échange SMTP. Message du serveur : %s")
ORV_RESOURCESTRING(ClientSmtp_RS_Incomplets, u"Les paramètres d'envoi des e-mails sont incomplets.")
ORV_RESOURCESTRING(ClientSmtp_RS_Interrompu, u"L'envoi d'un courrier électronique a été interrompu.")
ORV_RESOURCESTRING(
    ClientSmtp_RS_DelaiDepasse_SDD,
    u"Délai d'attente dépassé : le serveur SMTP « %s », port %d, n'a pas répondu dans le délai de %d ms.")
ORV_RESOURCESTRING(ClientSmtp_RS_Deconnecte, u"Reçu buffer de taille nulle. Déconnecté ?")
ORV_RESOURCESTRING(ClientSmtp_RS_ConnexionImpossible_SDS,
                   u"Connexion impossible au serveur SMTP « %s », port %d : %s.")
ORV_RESOURCESTRING(ClientSmtp_RS_NomInconnu, u"ce nom de serveur est inconnu")
ORV_RESOURCESTRING(ClientSmtp_RS_NomNonResolu_S, u"ce nom de serveur n'a pas pu être résolu (%s)")
ORV_RESOURCESTRING(ClientSmtp_RS_Refusee,
                   u"la connexion a été refusée (aucun service n'écoute sur ce port, ou un pare-feu la rejette)")
ORV_RESOURCESTRING(ClientSmtp_RS_HoteInaccessible, u"le serveur est inaccessible (aucune route ne mène à lui)")
ORV_RESOURCESTRING(ClientSmtp_RS_ReseauInaccessible, u"son réseau est inaccessible depuis cette machine")
ORV_RESOURCESTRING(ClientSmtp_RS_DelaiConnexion_D, u"il n'a pas répondu dans le délai de %d ms")
ORV_RESOURCESTRING(ClientSmtp_RS_FermeeSansAccueil, u"il a fermé la connexion sans envoyer son accueil")
ORV_RESOURCESTRING(ClientSmtp_RS_DelaiSysteme, u"il n'a pas répondu dans le délai du système")
ORV_RESOURCESTRING(ClientSmtp_RS_ErreurSysteme_SD, u"%s (erreur %d)")
ORV_RESOURCESTRING(ClientSmtp_RS_SansDestinataire, u"Impossible d'envoyer un courrier électronique sans destinataire.")
ORV_RESOURCESTRING(ClientSmtp_RS_NonDelivreA_S, u"Le courrier électronique n'a pas pu être délivré à %s.")
ORV_RESOURCESTRING(ClientSmtp_RS_NonDelivreAListe, u"Le courrier électronique n'a pas pu être délivré à :")
ORV_RESOURCESTRING(ClientSmtp_RS_Confirmation_S,
                   u"Veuillez confirmer ou annuler l'envoi d'un courrier électronique à %s (hors du domaine tramontis)")
ORV_RESOURCESTRING(ClientSmtp_RS_TitreConfirmation,
                   u"Message interne : confirmation d'envoi d'un courrier électronique")
ORV_RESOURCESTRING(
    ClientSmtp_RS_AuthentificationEnClair,
    u"Le serveur SMTP n'offre pas de chiffrement (STARTTLS) : l'authentification n'est pas envoyée en clair. "
    u"Choisissez le TLS implicite, ou la communication non chiffrée si ce serveur le justifie.")
ORV_RESOURCESTRING(
    ClientSmtp_RS_InjectionStartTls,
    u"Le serveur SMTP a envoyé des données inattendues après sa réponse à STARTTLS : l'échange est refusé.")
ORV_RESOURCESTRING(
    ClientSmtp_RS_StartTlsAbsent,
    u"Le serveur SMTP n'offre pas de chiffrement (STARTTLS) : le courrier n'est pas envoyé en clair. "
    u"Choisissez le TLS implicite, ou la communication non chiffrée si ce serveur le justifie.")
ORV_RESOURCESTRING(ClientSmtp_RS_DestinatairesRefuses, u"Le serveur a refusé ces destinataires :")
ORV_RESOURCESTRING(ClientSmtp_RS_ReponseTropLongue_D, u"La réponse du serveur SMTP dépasse %d octets.")

// The connection itself failed (time-out, closed, socket error): another session may succeed
// where this one cannot go on.
class EConnexionSmtp : public Exception
{
    ORV_CLASSE(EConnexionSmtp, Exception)
public:
    using Exception::Exception;
};

// A reply other than the one awaited: the server's own words, kept apart from the message that
// quotes them.
class EReponseSmtp : public Exception
{
    ORV_CLASSE(EReponseSmtp, Exception)
public:
    EReponseSmtp(const QString& AMessage, const QString& AReponse) : Exception(AMessage), Reponse(AReponse) {}
    QString Reponse;
};

class TClientSmtp
{
public:
    // Replies and gathered EHLO answers beyond this are a fault of the server, not mail.
    static constexpr int TailleMaxReponse = 64 * 1024;
    // How long a greeting that names a proxy is followed by a wait for the server's own.
    static constexpr int AttenteSecondAccueilMs = 500;

    TClientSmtp(const TypeParametresSmtp& AParametres, IAttenteRetourAsynchrone* AAttente, TCustomTraceur* ATraceur,
                TypeOptionsTLS AOptionsTLS = {});
    ~TClientSmtp();
    TClientSmtp(const TClientSmtp&) = delete;
    TClientSmtp& operator=(const TClientSmtp&) = delete;

    QString Connecter();
    QString EnvoyerEhlo();
    QString EnvoyerStartTls();
    QString DebutTLS();
    QString FinTLS();
    QString EnvoyerAuthLogin();
    QString EnvoyerIdentifiantBase64();
    QString EnvoyerMotDePasseBase64();
    QString EnvoyerMailFrom();
    QString EnvoyerRcptTo(const QString& ADestinataire);
    QString EnvoyerData();
    QString EnvoyerDonnees(const QString& ADonnees);
    QString EnvoyerRSet();
    QString EnvoyerQuit();
    void Deconnecter();
    void Interrompre();
    void DebutSessionSmtp();
    // Sends to the recipients the server accepts; answers those it refused, each followed by
    // its answer. Fails when it accepts none.
    QStringList Envoyer(const QString& ADonnees, const QStringList& ADestinataires);
    void FinSessionSmtp();
    void Tester();

    // Asks whether a recipient outside the internal domains is kept; by default a box with OK
    // and Cancel.
    std::function<bool(const QString& ADestinataire)> ConfirmerDestinataire;
    static bool EstDomaineInterne(const QString& AAdresse);

    const TSessionTLSClient& SessionTLS() const { return FSessionTLS; }

private:
    QString EnvoyerCommande(const QString& ACommande, const QString& ATrace = QString());
    QString Verifier(const QString& AReponse, const char* ACode, bool ANonVide = false);
    // Replies are read as a stream of lines: a reply is whole at its last line, whatever the
    // reads or the TLS records that brought it; what follows it waits in FRecu for the next.
    QString LireReponse();
    QString LireReponseTLS();
    // The next reply, in clear or through TLS as the session stands.
    QString LireReponseSuivante();
    // Runs the TLS exchange until the session has nothing more to do; a reply begun is read to
    // its end. What it deciphers goes to FRecu. With AAttenteCourteMs, a wait for data ends
    // without a fault after that long.
    void EchangerTLS(int AAttenteCourteMs = -1);
    bool ReponseRecue() const;
    QString ExtraireReponse();
    void AttendreDonnees(uint32_t ADebut);
    // Whether bytes of a next reply arrive within AAttenteMs (bounded by the time-out), the
    // interface getting its turns meanwhile; nothing is read.
    bool SuiteArrive(int AAttenteMs);
    // Fails when the reply begun at ADebut is past the time-out, whatever arrived meanwhile.
    void VerifierDelai(uint32_t ADebut) const;
    int Recevoir(char* ABuffer, int ATaille, uint32_t ADebut);
    int AttenteEnvoi() const;
    void VerifierInterruption() const;
    void VerifierTaille(qsizetype ATaille) const;
    static void VerifierAdresse(const QString& AAdresse);

    TCustomTraceur* FTraceur;
    TypeParametresSmtp FParametres;
    TSocketSmtp FSocket;
    QString FErreursSocket;
    // Bytes received (deciphered under TLS) not yet taken as a reply.
    QByteArray FRecu;
    TSessionTLSClient FSessionTLS;
    bool FReinitialisationNecessaire = false;
    // A greeting named a proxy and no second one came in time: one may still come before the
    // EHLO reply.
    bool FSecondAccueilPossible = false;
    bool FInterrompu = false;
    IAttenteRetourAsynchrone* FAttente;
};

} // namespace orv
