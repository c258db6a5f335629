#pragma once
// What the e-mail settings dialog decides without a display: its validation order, the way a
// record goes in and comes back, and the senders' entry point that asks for complete settings.
// The dialog itself is reached through a seam the screens install, so that mail senders and
// their tests run without one.

#include "messaging/ParametresInternet.h"
#include "messaging/SessionTLS.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace orv {

class TCustomTraceur;

ORV_RESOURCESTRING(ParametresInternet_RS_ParametresSmtpIncomplets,
                   u"Les paramètres d'envoi des e-mails sont incomplets.")
ORV_RESOURCESTRING(FicheParametresInternet_RS_NomExpediteurVide, u"Vous devez spécifier le nom de l'expéditeur.")
ORV_RESOURCESTRING(FicheParametresInternet_RS_AdresseExpediteurVide,
                   u"Vous devez spécifier l'adresse électronique de l'expéditeur.")
ORV_RESOURCESTRING(FicheParametresInternet_RS_AdresseCopiesVide,
                   u"Vous devez spécifier l'adresse électronique de destination des copies.")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_ServeurVide,
                   u"Vous devez spécifier le nom ou l'adresse IP du serveur de messagerie dans la rubrique \"Courrier "
                   u"sortant (SMTP)\".")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_IdentifiantVide,
                   u"Vous devez spécifier un identifiant pour la connexion au serveur de messagerie.")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_PortInvalide,
                   u"Le numéro de port du courrier sortant (SMTP) doit être un nombre de 1 à 65535.")

ORV_RESOURCESTRING(FicheParametresInternet_RS_ConnexionEtablie,
                   u"La connexion avec le serveur de messagerie a pu être établie à partir de ce poste.")
ORV_RESOURCESTRING(FicheParametresInternet_RS_ConnexionEchouee, u"La connexion avec le serveur de messagerie a échoué")
ORV_RESOURCESTRING(FicheParametresInternet_RS_FichierTraceImpossible_S,
                   u"Le fichier de trace du test n'a pas pu être créé (%s).")

// The fields of the dialog as typed, in the order the validation looks at them.
struct TypeSaisieParametresInternet
{
    QString NomExpediteur;
    QString AdresseExpediteur;
    bool ConserverUneCopie = false;
    QString AdresseDesCopies;
    QString NomServeur;
    QString Port;
    bool AvecAuthentification = false;
    QString NomCompte;
    QString AdresseReponse;
};

enum class TypeChampParametresInternet {
    cpiAucun,
    cpiNomExpediteur,
    cpiAdresseExpediteur,
    cpiAdresseDesCopies,
    cpiAdresseReponse,
    cpiPort,
    cpiNomServeur,
    cpiNomCompte
};

struct TypeValidationParametresInternet
{
    TypeChampParametresInternet Champ = TypeChampParametresInternet::cpiAucun;
    QString Message;
    bool Valide() const { return Champ == TypeChampParametresInternet::cpiAucun; }
};

// The first faulty field with its message. An empty port is filled with the default one; the
// further sender options are checked even while the dialog hides them. The sender is one
// address, the reply and the copies lists of them separated by ";", each read by the mailbox
// grammar: what would not be sent as typed is refused with its reason.
TypeValidationParametresInternet ValiderParametresInternet(TypeSaisieParametresInternet& ASaisie);

// The server part of that check, which the messaging profiles' frame runs alone.
TypeValidationParametresInternet ValiderServeurSaisieSmtp(QString& APort, const QString& ANomServeur,
                                                          bool AAvecAuthentification, const QString& ANomCompte);
// Blanks and control characters cut at both ends, as the settings' edits are read.
QString SansBlancsSaisieSmtp(const QString& ATexte);
// A port typed into the settings: 1 to 65535 once cut of its blanks; a port beyond 16 bits would
// be cut into another server's port.
bool LirePortSaisieSmtp(const QString& ATexte, uint16_t& APort);

class TDemandeParametresInternet
{
public:
    // The dialog: edits the record in place and answers whether the user validated.
    using TypeEditeur =
        std::function<bool(TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur, bool AAvecUtilisateurComplet)>;

    // Without an installed dialog nobody can complete the settings: the answer is a cancel.
    // A validated record comes back confirmed.
    static bool EditerParametres(TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                 bool AAvecUtilisateurComplet);
    // Installs the dialog (empty: none); answers the one it replaces.
    static TypeEditeur InstallerEditeur(TypeEditeur AEditeur);
};

// The test of the mail server, as the dialog's test button runs it: the record is tried with
// Confirmes forced on. With AAvecFichierTrace (Ctrl+Alt held) the dialogue is traced into a new
// private file of the temporary folder (a fresh name, owner only: it is a server dialogue, even
// with its authentication masked), whose name comes back for the screen to open; otherwise into
// ATraceur, which may be nil.
struct TypeResultatTestSmtp
{
    bool Reussi = false;
    QString Titre;
    QString Message;
    QString FichierTrace;
};
TypeResultatTestSmtp TesterParametresSmtp(const TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                          bool AAvecFichierTrace, const TypeOptionsTLS& AOptionsTLS = {});

ORV_RESOURCESTRING(FicheParametresInternet_RS_SmsPossible,
                   u"La communication avec le serveur de SMS a pu être établie à partir de ce poste")
ORV_RESOURCESTRING(FicheParametresInternet_RS_SmsPossibleDetail,
                   u"L'envoi de SMS est possible à partir du moment où :\r\n- Le n° d'identification est "
                   u"correctement renseigné dans « Paramètres > Etablissement > Identité ».")
ORV_RESOURCESTRING(FicheParametresInternet_RS_SmsImpossible, u"L'envoi de SMS est impossible")
ORV_RESOURCESTRING(
    FicheParametresInternet_RS_EchecSmsGenerique_S,
    u"- Si vous utilisez un proxy, vérifiez que ce dernier est bien déclaré dans les paramètres internet de "
    u"windows.\r\n  Allez dans « Panneau de configuration > Options internet > Connexion > Paramètres réseau "
    u"».\r\n\r\n- Vérifiez que votre anti-virus ne bloque pas le processus %0:s.\r\n\r\n- Vérifiez que le "
    u"pare-feu de votre ordinateur autorise le processus %0:s à utiliser le port http (80).\r\n\r\n- Le cas "
    u"échéant, vérifiez que le pare-feu de votre réseau ne filtre pas ce qui transite par le port http (80).")
ORV_RESOURCESTRING(
    FicheParametresInternet_RS_EchecSmsProxy_SSD,
    u"- Si vous utilisez un proxy, vérifiez que ce dernier est bien déclaré dans les paramètres internet de "
    u"windows.\r\nDans une version précédente vous aviez déclaré le proxy : %1:s sur le port %2:d\r\nCe dernier "
    u"n'est pas déclaré dans les paramètres internet de windows.\r\nAllez dans « Panneau de configuration > "
    u"Options internet > Connexion > Paramètres réseau ».\r\nEt reportez-y l'adresse et le numéro de port "
    u"ci-dessus avant de relancer le test d'envoi de SMS.\r\n\r\n- Vérifiez que votre anti-virus ne bloque pas "
    u"le processus %0:s.\r\n\r\n- Vérifiez que le pare-feu de votre ordinateur autorise le processus %0:s à "
    u"utiliser le port http (80).\r\n\r\n- Le cas échéant, vérifiez que le pare-feu de votre réseau ne filtre "
    u"pas ce qui transite par le port http (80).")

// The dialog's SMS test: the contract date asked with a fixed header. Only a communication
// failure fails it, whatever the gateway answered. The system's own proxy here is the one of
// the environment (http_proxy): an older product's proxy that it lacks is pointed out.
TypeResultatTestSmtp TesterEnvoiSMS();

// The senders' entry: the stored settings when complete, else the dialog, whose validated record
// is stored. A cancelled dialog raises EAbort with "Les paramètres d'envoi des e-mails sont
// incomplets.": an incomplete set is never sent.
void ChargerParametresSmtpComplets(TypeParametresSmtp& AParametres);

// The e-mail settings command: the stored settings in the dialog, stored again when validated.
bool EditerParametresMessagerie();

} // namespace orv
