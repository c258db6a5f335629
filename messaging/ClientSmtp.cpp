#include "messaging/ClientSmtp.h"

#include "foundation/AdresseEMail.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/Trace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The maker's own mail domains: mail from them to anyone else is confirmed first.
const char* const DomainesInternes[] = {"@tramontis.fr", "@tramontis.com", "@tramontis-services.fr"};

uint32_t TickSmtp()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The US-ASCII code page: what it cannot carry goes out as "?".
QByteArray EnAscii(const QString& ATexte)
{
    QByteArray octets;
    octets.reserve(ATexte.size());
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const char16_t c = ATexte[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < ATexte.size() && ATexte[i + 1].isLowSurrogate())
            ++i;
        octets.append(c < 128 ? char(c) : '?');
    }
    return octets;
}

bool CommencePar(const QString& AReponse, const char* ACode)
{
    return AReponse.startsWith(QLatin1String(ACode), Qt::CaseInsensitive);
}

// The length of the whole reply at the start of ABuffer, its last line's end included; -1 while
// it is incomplete. A reply ends with its first line that is not "NNN-" (RFC 5321 §4.2.1),
// however the bytes were split across reads.
qsizetype LongueurReponse(const QByteArray& ABuffer)
{
    auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
    for (qsizetype debut = 0;;) {
        const qsizetype fin = ABuffer.indexOf('\n', debut);
        if (fin < 0)
            return -1;
        const bool suite = fin - debut >= 4 && chiffre(ABuffer[debut]) && chiffre(ABuffer[debut + 1]) &&
                           chiffre(ABuffer[debut + 2]) && ABuffer[debut + 3] == '-';
        if (!suite)
            return fin + 1;
        debut = fin + 1;
    }
}

// Why a connection failed, in words: an EAI_ code (below 0) for a name that does not resolve, else
// the connection's errno.
QString RaisonEchecConnexion(int ACode)
{
    switch (ACode) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return ClientSmtp_RS_NomInconnu();
    case ECONNREFUSED:
        return ClientSmtp_RS_Refusee();
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return ClientSmtp_RS_HoteInaccessible();
    case ENETUNREACH:
    case ENETDOWN:
        return ClientSmtp_RS_ReseauInaccessible();
    case ETIMEDOUT:
        return ClientSmtp_RS_DelaiSysteme();
    default:
        break;
    }
    if (ACode < 0)
        return Format(ClientSmtp_RS_NomNonResolu_S(), {QString::fromLocal8Bit(::gai_strerror(ACode))});
    return Format(ClientSmtp_RS_ErreurSysteme_SD(), {QString::fromLocal8Bit(std::strerror(ACode)), ACode});
}

QString ErreurConnexion(const TypeParametresSmtp& AParametres, const QString& ARaison)
{
    return Format(ClientSmtp_RS_ConnexionImpossible_SDS(),
                  {AParametres.NomServeur, int(AParametres.PortTcpServeur), ARaison});
}

} // namespace

TClientSmtp::TClientSmtp(const TypeParametresSmtp& AParametres, IAttenteRetourAsynchrone* AAttente,
                         TCustomTraceur* ATraceur, TypeOptionsTLS AOptionsTLS)
    : FTraceur(ATraceur), FParametres(AParametres), FSessionTLS(std::move(AOptionsTLS)), FAttente(AAttente)
{
    FSessionTLS.SetTraceur(ATraceur);
    ConfirmerDestinataire = [](const QString& ADestinataire) {
        return AfficherMessageSimple(true, Format(ClientSmtp_RS_Confirmation_S(), {ADestinataire}),
                                     ClientSmtp_RS_TitreConfirmation(), false, false, nullptr,
                                     TypeBoutonsMessage{TypeBoutonMessage::BMS_OK, TypeBoutonMessage::BMS_Annuler},
                                     GMS_Boutons) == 1;
    };
    if (FParametres.SontIncomplets())
        throw Exception(ClientSmtp_RS_Incomplets());
}

TClientSmtp::~TClientSmtp() = default;

bool TClientSmtp::EstDomaineInterne(const QString& AAdresse)
{
    for (const char* d : DomainesInternes)
        if (AAdresse.contains(QLatin1String(d)))
            return true;
    return false;
}

void TClientSmtp::VerifierInterruption() const
{
    if (FInterrompu)
        throw EAbort(ClientSmtp_RS_Interrompu());
}

void TClientSmtp::VerifierTaille(qsizetype ATaille) const
{
    if (ATaille > TailleMaxReponse)
        throw Exception(Format(ClientSmtp_RS_ReponseTropLongue_D(), {TailleMaxReponse}));
}

void TClientSmtp::VerifierAdresse(const QString& AAdresse)
{
    // What is not one address whole (a blank, a bracket, a comment, a group) would end it inside
    // the command and let the rest pass for its parameters, or be read otherwise by the server.
    const QString erreur = ErreurAdresseEnveloppe(AAdresse);
    if (!erreur.isEmpty())
        throw Exception(erreur);
}

void TClientSmtp::VerifierDelai(uint32_t ADebut) const
{
    if (FParametres.TimeOut != 0 && uint32_t(TickSmtp() - ADebut) > FParametres.TimeOut)
        // Named: a server that takes the connection and never greets is told apart from others.
        throw EConnexionSmtp(
            Format(ClientSmtp_RS_DelaiDepasse_SDD(),
                   {FParametres.NomServeur, int(FParametres.PortTcpServeur), int(FParametres.TimeOut)}));
}

void TClientSmtp::AttendreDonnees(uint32_t ADebut)
{
    VerifierDelai(ADebut);
    if (!FAttente)
        throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
    FAttente->Attendre();
    if (!FErreursSocket.isEmpty()) {
        const QString erreurs = FErreursSocket;
        FErreursSocket.clear();
        throw EConnexionSmtp(erreurs);
    }
}

int TClientSmtp::AttenteEnvoi() const
{
    return FParametres.TimeOut == 0 ? -1 : int(std::min<uint32_t>(FParametres.TimeOut, INT32_MAX - 1));
}

int TClientSmtp::Recevoir(char* ABuffer, int ATaille, uint32_t ADebut)
{
    // Blocking: one wait as long as what is left of the time-out; otherwise short waits between
    // the interface's turns.
    int attente = -1;
    if (FAttente)
        attente = 20;
    else if (FParametres.TimeOut != 0) {
        const uint32_t ecoule = uint32_t(TickSmtp() - ADebut);
        attente = ecoule > FParametres.TimeOut ? 1 : int(std::min<uint32_t>(FParametres.TimeOut - ecoule, INT32_MAX - 2)) + 1;
    }
    const int n = FSocket.Recevoir(ABuffer, ATaille, attente);
    if (n < 0) {
        // The peer closed: no wait will bring anything.
        if (FAttente)
            throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
        return 0;
    }
    return n;
}

bool TClientSmtp::ReponseRecue() const
{
    return LongueurReponse(FRecu) >= 0;
}

QString TClientSmtp::ExtraireReponse()
{
    // Only a whole reply is taken; what follows it is the next one's.
    const qsizetype n = LongueurReponse(FRecu);
    const QByteArray reponse = n < 0 ? std::exchange(FRecu, QByteArray()) : FRecu.left(n);
    if (n >= 0)
        FRecu.remove(0, n);
    const QString texte = QString::fromLatin1(reponse);
    if (!texte.isEmpty())
        TracerChaine(FTraceur, QStringLiteral("<< ") + texte);
    return texte;
}

QString TClientSmtp::LireReponse()
{
    const uint32_t debut = TickSmtp();
    std::vector<char> tampon(65536);
    while (!ReponseRecue()) {
        VerifierInterruption();
        const int n = Recevoir(tampon.data(), int(tampon.size()), debut);
        if (n <= 0) {
            AttendreDonnees(debut);
            continue;
        }
        FRecu.append(tampon.data(), n);
        VerifierTaille(FRecu.size());
        // A server that trickles its reply must not hold the client past the time-out.
        if (!ReponseRecue())
            VerifierDelai(debut);
    }
    return ExtraireReponse();
}

QString TClientSmtp::LireReponseTLS()
{
    if (!ReponseRecue()) {
        FSessionTLS.UnMessageDoitArriver();
        EchangerTLS();
    }
    return ExtraireReponse();
}

QString TClientSmtp::LireReponseSuivante()
{
    return FSessionTLS.Etat() != TypeEtatSessionTLS::estNonInitialisee ? LireReponseTLS() : LireReponse();
}

void TClientSmtp::EchangerTLS(int AAttenteCourteMs)
{
    const uint32_t debut = TickSmtp();
    std::vector<char> tampon(65536);
    try {
        for (;;) {
            VerifierInterruption();
            const TypeEtatEchangeTLS etat = FSessionTLS.EtatEchange();
            if (etat == TypeEtatEchangeTLS::eetHorsEchange)
                break;
            if (etat == TypeEtatEchangeTLS::eetPreteAEnvoyer) {
                const QByteArray octets = FSessionTLS.DonneesChiffreesAEnvoyer();
                if (!FSocket.Envoyer(octets, AttenteEnvoi()))
                    throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
                TracerChaine(FTraceur, QStringLiteral("  [TLS] >> %1 octets").arg(octets.size()));
            } else if (etat == TypeEtatEchangeTLS::eetAttenteDonnees) {
                int n = 0;
                if (AAttenteCourteMs >= 0) {
                    // The short wait ends quietly, the session left waiting for what may come.
                    const uint32_t ecoule = uint32_t(TickSmtp() - debut);
                    if (ecoule >= uint32_t(AAttenteCourteMs))
                        break;
                    const int reste = AAttenteCourteMs - int(ecoule);
                    n = FSocket.Recevoir(tampon.data(), int(tampon.size()), FAttente ? std::min(reste, 20) : reste);
                    if (n < 0)
                        throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
                    if (n == 0) {
                        if (FAttente)
                            FAttente->Attendre();
                        continue;
                    }
                } else {
                    n = Recevoir(tampon.data(), int(tampon.size()), debut);
                    if (n <= 0) {
                        AttendreDonnees(debut);
                        continue;
                    }
                }
                TracerChaine(FTraceur, QStringLiteral("  [TLS] << %1 octets").arg(n));
                FSessionTLS.TraiterDonneesChiffreesRecues(QByteArray(tampon.data(), n));
                VerifierDelai(debut);
            } else {
                FRecu += FSessionTLS.DonneesRecuesDechiffrees();
                VerifierTaille(FRecu.size());
                // Whatever the records, a reply begun is read to its last line.
                if (!FRecu.isEmpty() && !ReponseRecue() &&
                    FSessionTLS.Etat() == TypeEtatSessionTLS::estInitialisee)
                    FSessionTLS.UnMessageDoitArriver();
            }
        }
    } catch (...) {
        FSessionTLS.Abandonner();
        throw;
    }
}

QString TClientSmtp::EnvoyerCommande(const QString& ACommande, const QString& ATrace)
{
    VerifierInterruption();
    const QString ligne = ACommande + QStringLiteral("\r\n");
    TracerChaine(FTraceur, QStringLiteral(">> ") + (ATrace.isEmpty() ? ligne : ATrace + QStringLiteral("\r\n")));
    const QByteArray octets = EnAscii(ligne);
    if (FSessionTLS.Etat() != TypeEtatSessionTLS::estNonInitialisee) {
        // A session given up or closed carries nothing more; nothing may go out in clear instead.
        if (FSessionTLS.Etat() != TypeEtatSessionTLS::estInitialisee)
            throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
        const QByteArray chiffre = FSessionTLS.ChiffrerDonnees(octets);
        if (!FSocket.Envoyer(chiffre, AttenteEnvoi()))
            throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
        TracerChaine(FTraceur, QStringLiteral("  [TLS] >> %1 octets").arg(chiffre.size()));
        return LireReponseTLS();
    }
    if (!FSocket.Envoyer(octets, AttenteEnvoi()))
        throw EConnexionSmtp(ClientSmtp_RS_Deconnecte());
    return LireReponse();
}

QString TClientSmtp::Verifier(const QString& AReponse, const char* ACode, bool ANonVide)
{
    if ((ANonVide && AReponse.isEmpty()) || !CommencePar(AReponse, ACode))
        throw EReponseSmtp(Format(ClientSmtp_RS_EchecEchange_S(), {AReponse}), AReponse);
    return AReponse;
}

QString TClientSmtp::Connecter()
{
    const uint32_t debut = TickSmtp();
    FRecu.clear();
    const int erreur = FSocket.Ouvrir(FParametres.NomServeur, FParametres.PortTcpServeur);
    if (erreur != 0)
        throw EConnexionSmtp(ErreurConnexion(FParametres, RaisonEchecConnexion(erreur)));
    for (;;) {
        VerifierInterruption();
        const int attente = FAttente ? 20 : (AttenteEnvoi() < 0 ? -1 : AttenteEnvoi() + 1);
        const int etat = FSocket.AttendreConnexion(attente);
        if (etat == 1)
            break;
        if (etat < 0) {
            FSocket.Fermer();
            throw EConnexionSmtp(ErreurConnexion(FParametres, RaisonEchecConnexion(-etat)));
        }
        if (FParametres.TimeOut != 0 && uint32_t(TickSmtp() - debut) > FParametres.TimeOut) {
            FSocket.Fermer();
            throw EConnexionSmtp(
                ErreurConnexion(FParametres, Format(ClientSmtp_RS_DelaiConnexion_D(), {int(FParametres.TimeOut)})));
        }
        AttendreDonnees(debut);
    }
    QString accueil;
    try {
        if (FParametres.TLSImplicite) {
            accueil = DebutTLS();
            if (accueil.isEmpty())
                accueil = LireReponseTLS();
        } else {
            accueil = LireReponse();
        }
    } catch (const EConnexionSmtp& e) {
        // Closed before any greeting (or amid the TLS handshake that comes first): no SMTP
        // server behind the port, which is named.
        if (e.Message() != ClientSmtp_RS_Deconnecte())
            throw;
        throw EConnexionSmtp(ErreurConnexion(FParametres, ClientSmtp_RS_FermeeSansAccueil()));
    }
    Verifier(accueil, "220");
    FSecondAccueilPossible = false;
    // A proxy greets, then passes the server's own greeting on; a server whose name merely holds
    // the word sends no second one. It is awaited briefly; one that comes later is known by its
    // code in front of the EHLO reply.
    if (accueil.toLower().contains(QStringLiteral("proxy"))) {
        if (SuiteArrive(AttenteSecondAccueilMs)) {
            accueil = LireReponseSuivante();
            Verifier(accueil, "220");
        } else {
            TracerChaine(FTraceur, QStringLiteral("(Pas de second accueil)"));
            FSecondAccueilPossible = true;
        }
    }
    return accueil;
}

bool TClientSmtp::SuiteArrive(int AAttenteMs)
{
    const int attente =
        FParametres.TimeOut == 0 ? AAttenteMs : int(std::min<uint32_t>(uint32_t(AAttenteMs), FParametres.TimeOut));
    // A session the server ended (its close_notify, read with its last reply or after it) is its
    // close, whatever the connection still does.
    const TypeEtatSessionTLS etat = FSessionTLS.Etat();
    if (etat == TypeEtatSessionTLS::estFinalisee || etat == TypeEtatSessionTLS::estErreur)
        return true;
    if (FRecu.isEmpty() && etat == TypeEtatSessionTLS::estInitialisee) {
        // Under TLS, bytes on the socket may be records that carry no text (TLS 1.3 tickets):
        // only deciphered text tells that a reply comes.
        FSessionTLS.UnMessageDoitArriver();
        try {
            EchangerTLS(attente);
        } catch (const EConnexionSmtp&) {
            // The server's close is what came, as in clear: the reply before it says why.
            return true;
        }
        return !FRecu.isEmpty() || FSessionTLS.Etat() != TypeEtatSessionTLS::estInitialisee;
    }
    const uint32_t debut = TickSmtp();
    for (;;) {
        VerifierInterruption();
        if (!FRecu.isEmpty())
            return true;
        const uint32_t ecoule = uint32_t(TickSmtp() - debut);
        if (ecoule >= uint32_t(attente))
            return false;
        const int reste = attente - int(ecoule);
        if (FSocket.AttendreLecture(FAttente ? std::min(reste, 20) : reste))
            return true;
        if (FAttente)
            FAttente->Attendre();
    }
}

QString TClientSmtp::EnvoyerEhlo()
{
    // EHLO always (a greeting need not say "ESMTP"); HELO only for a server that refuses it.
    const QString hote = FSocket.NomHoteLocal();
    QString reponse = EnvoyerCommande(QStringLiteral("EHLO ") + hote);
    // The server's greeting passed on late by a proxy comes before the EHLO reply. A late one
    // that refuses the session is known by the reply that follows it (or the close): it is the
    // refusal that is reported, not a HELO sent to a server that answers out of step.
    if (std::exchange(FSecondAccueilPossible, false)) {
        if (reponse.startsWith(QStringLiteral("220")))
            reponse = LireReponseSuivante();
        else if (!reponse.startsWith(QStringLiteral("250")) && SuiteArrive(AttenteSecondAccueilMs))
            Verifier(reponse, "220");
    }
    if (reponse.startsWith(u'5'))
        return Verifier(EnvoyerCommande(QStringLiteral("HELO ") + hote), "250");
    // The reply is read to its last line, however many reads its lines took.
    return Verifier(reponse, "250");
}

QString TClientSmtp::EnvoyerStartTls()
{
    const QString reponse = Verifier(EnvoyerCommande(QStringLiteral("STARTTLS")), "220");
    // Whatever came after the answer was sent before the handshake, in clear, by someone able
    // to write into the connection: it must not be taken as the server's words under TLS.
    if (!FRecu.isEmpty() || FSocket.DonneesEnAttente())
        throw Exception(ClientSmtp_RS_InjectionStartTls());
    return reponse;
}

QString TClientSmtp::DebutTLS()
{
    TracerChaine(FTraceur, QStringLiteral("(Négociation TLS)"));
    // Nothing read in clear is ever taken as the server's words under TLS.
    FRecu.clear();
    FSessionTLS.Initialiser(FParametres.NomServeur);
    EchangerTLS();
    if (FTraceur)
        TracerChaine(FTraceur, QStringLiteral("Info TLS : ") + FSessionTLS.GetInfoTLS());
    return ReponseRecue() ? ExtraireReponse() : QString();
}

QString TClientSmtp::FinTLS()
{
    TracerChaine(FTraceur, QStringLiteral("(Fin TLS)"));
    FSessionTLS.Finaliser();
    EchangerTLS();
    return ReponseRecue() ? ExtraireReponse() : QString();
}

QString TClientSmtp::EnvoyerAuthLogin()
{
    return Verifier(EnvoyerCommande(QStringLiteral("AUTH LOGIN")), "334", true);
}

QString TClientSmtp::EnvoyerIdentifiantBase64()
{
    const QString b64 = QString::fromLatin1(VersWindows1252(FParametres.Identifiant.GetEnClair()).toBase64());
    return Verifier(EnvoyerCommande(b64, QStringLiteral("****")), "334", true);
}

QString TClientSmtp::EnvoyerMotDePasseBase64()
{
    const QString b64 = QString::fromLatin1(VersWindows1252(FParametres.MotDePasse.GetEnClair()).toBase64());
    return Verifier(EnvoyerCommande(b64, QStringLiteral("****")), "235", true);
}

QString TClientSmtp::EnvoyerMailFrom()
{
    // The address the From header shows, not the field whole (it may hold several).
    const QString expediteur = FParametres.AdresseEnveloppeExpediteur();
    VerifierAdresse(expediteur);
    return Verifier(EnvoyerCommande(QStringLiteral("MAIL FROM:<") + expediteur + u'>'), "250");
}

QString TClientSmtp::EnvoyerRcptTo(const QString& ADestinataire)
{
    VerifierAdresse(ADestinataire);
    const QString reponse = EnvoyerCommande(QStringLiteral("RCPT TO:<") + ADestinataire + u'>');
    if (CommencePar(reponse, "251"))
        return reponse;
    return Verifier(reponse, "250");
}

QString TClientSmtp::EnvoyerData()
{
    return Verifier(EnvoyerCommande(QStringLiteral("DATA")), "354");
}

QString TClientSmtp::EnvoyerDonnees(const QString& ADonnees)
{
    QString donnees = ADonnees;
    donnees.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n.."));
    donnees += u'.';
    return Verifier(EnvoyerCommande(donnees), "250");
}

QString TClientSmtp::EnvoyerRSet()
{
    return EnvoyerCommande(QStringLiteral("RSET"));
}

QString TClientSmtp::EnvoyerQuit()
{
    return Verifier(EnvoyerCommande(QStringLiteral("QUIT")), "221");
}

void TClientSmtp::Deconnecter()
{
    if (FSessionTLS.Etat() == TypeEtatSessionTLS::estInitialisee)
        FinTLS();
    FSocket.Fermer();
}

void TClientSmtp::Interrompre()
{
    FInterrompu = true;
    if (FAttente)
        FAttente->Reveiller();
}

void TClientSmtp::DebutSessionSmtp()
{
    try {
        Connecter();
        const QString reponse = EnvoyerEhlo();
        const bool chiffre = FSessionTLS.Etat() == TypeEtatSessionTLS::estInitialisee;
        bool startTls = false;
        if (!FParametres.IgnorerStartTls && !chiffre && reponse.contains(QStringLiteral("STARTTLS"))) {
            EnvoyerStartTls();
            DebutTLS();
            EnvoyerEhlo();
            startTls = true;
        }
        if (FParametres.AvecAuthentification) {
            // The account and password would cross the network readable by anyone on the way;
            // only an explicit choice of an unencrypted link lets them.
            if (!chiffre && !startTls && !FParametres.IgnorerStartTls)
                throw Exception(ClientSmtp_RS_AuthentificationEnClair());
            EnvoyerAuthLogin();
            EnvoyerIdentifiantBase64();
            EnvoyerMotDePasseBase64();
        } else if (!chiffre && !startTls && !FParametres.IgnorerStartTls) {
            // Encryption was chosen: the mail does not go in clear because the server (or someone
            // on the way, removing the offer) does not offer it.
            throw Exception(ClientSmtp_RS_StartTlsAbsent());
        }
    } catch (const Exception& e) {
        TracerChaine(FTraceur, QStringLiteral("Exception : ") + e.Message());
        throw;
    }
}

QStringList TClientSmtp::Envoyer(const QString& ADonnees, const QStringList& ADestinataires)
{
    QStringList gardes;
    const bool expediteurInterne = EstDomaineInterne(FParametres.AdresseExpediteur);
    for (const QString& d : ADestinataires)
        if (!expediteurInterne || EstDomaineInterne(d) || (ConfirmerDestinataire && ConfirmerDestinataire(d)))
            gardes.append(d);
    if (gardes.isEmpty())
        throw Exception(ClientSmtp_RS_SansDestinataire());
    QStringList refuses;
    try {
        if (FReinitialisationNecessaire)
            EnvoyerRSet();
        EnvoyerMailFrom();
        // One recipient refused does not cancel the message for the others.
        int acceptes = 0;
        QString derniereErreur;
        for (const QString& d : gardes) {
            try {
                EnvoyerRcptTo(d);
                ++acceptes;
            } catch (const EConnexionSmtp&) {
                throw;
            } catch (const EAbort&) {
                throw;
            } catch (const EReponseSmtp& e) {
                derniereErreur = e.Message();
                refuses.append(d + QStringLiteral(" (") + e.Reponse.trimmed() + u')');
            } catch (const Exception& e) {
                // Refused before any command: the address itself.
                derniereErreur = e.Message();
                refuses.append(d + QStringLiteral(" (") + e.Message() + u')');
            }
        }
        if (acceptes == 0)
            throw Exception(derniereErreur);
        EnvoyerData();
        EnvoyerDonnees(ADonnees);
        FReinitialisationNecessaire = true;
    } catch (Exception& e) {
        QString prefixe;
        if (gardes.size() == 1) {
            prefixe = Format(ClientSmtp_RS_NonDelivreA_S(), {gardes.front()});
        } else {
            prefixe = ClientSmtp_RS_NonDelivreAListe();
            for (const QString& d : gardes)
                prefixe += QStringLiteral("\r\n\t") + d;
        }
        e.SetMessage(prefixe + QStringLiteral("\r\n") + e.Message());
        FReinitialisationNecessaire = true;
        TracerChaine(FTraceur, QStringLiteral("Exception : ") + e.Message());
        throw;
    }
    if (!refuses.isEmpty())
        TracerChaine(FTraceur, ClientSmtp_RS_DestinatairesRefuses() + QStringLiteral("\r\n\t") +
                                   refuses.join(QStringLiteral("\r\n\t")));
    return refuses;
}

void TClientSmtp::FinSessionSmtp()
{
    try {
        EnvoyerQuit();
        Deconnecter();
    } catch (const Exception& e) {
        TracerChaine(FTraceur, QStringLiteral("Exception ignorée : ") + e.Message());
        FSocket.Fermer();
    }
}

void TClientSmtp::Tester()
{
    DebutSessionSmtp();
    EnvoyerMailFrom();
    FinSessionSmtp();
}

} // namespace orv
