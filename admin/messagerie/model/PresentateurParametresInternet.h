#pragma once
// The e-mail and SMS settings dialog without its window: the record it edits (its Confirmes
// kept aside until the user validates), the sender part, the server part through the frame's
// rules, the profiles it may take a server from, and its check in the dialog's order.

#include "admin/messagerie/model/SaisieServeurSmtp.h"
#include "messaging/ServiceProfilsMessagerie.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

ORV_RESOURCESTRING(FicheParametresInternet_RS_Titre, u"Paramètres de connexion")
ORV_RESOURCESTRING(FicheParametresInternet_RS_EnvoiEmails, u"Envoi d'e-mails")
ORV_RESOURCESTRING(FicheParametresInternet_RS_ParametresUtilisateurs, u"Paramètres utilisateurs")
ORV_RESOURCESTRING(FicheParametresInternet_RS_Nom, u"Nom :")
ORV_RESOURCESTRING(FicheParametresInternet_RS_AdresseMessagerie, u"Adresse de messagerie :")
ORV_RESOURCESTRING(FicheParametresInternet_RS_AdresseReponse, u"Adresse de réponse :")
ORV_RESOURCESTRING(FicheParametresInternet_RS_ConserverCopie,
                   u"Conserver une copie des e-mails envoyés dans la boite mail :")
ORV_RESOURCESTRING(FicheParametresInternet_RS_CopieCachee,
                   u"Masquer les adresses des destinataires des e-mails (Copie Cachée)")
ORV_RESOURCESTRING(FicheParametresInternet_RS_ParametresServeur, u"Paramètres du serveur de messagerie")
ORV_RESOURCESTRING(FicheParametresInternet_RS_RecupererProfil, u"Récupérer un profil de messagerie")
ORV_RESOURCESTRING(FicheParametresInternet_RS_TesterSmtp, u"Tester les paramètres de messagerie")
ORV_RESOURCESTRING(FicheParametresInternet_RS_EnvoiSMS, u"Envoi de SMS")
ORV_RESOURCESTRING(FicheParametresInternet_RS_TesterSMS, u"Tester l'envoi de SMS")
ORV_RESOURCESTRING(FicheParametresInternet_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(FicheParametresInternet_RS_Valider, u"Valider")

// The sender part as the dialog's controls hold it.
struct TypeSaisieExpediteur
{
    QString NomExpediteur;
    QString AdresseExpediteur;
    QString AdresseReponse;
    bool ConserverUneCopie = false;
    QString AdresseDesCopies;
    bool TousEnCopieCachee = true;
};

class TPresentateurParametresInternet
{
public:
    // The record shown: its sender part and its server part; its Confirmes is kept aside.
    void Afficher(const TypeParametresSmtp& AParametres, TypeSaisieExpediteur& AExpediteur,
                  TypeSaisieServeurSmtp& AServeur);
    // The controls read back, Confirmes as kept.
    TypeParametresSmtp Lire(const TypeSaisieExpediteur& AExpediteur, const TypeSaisieServeurSmtp& AServeur) const;

    // The dialog's check, first fault first: the name, the address, the copies' address (even
    // while the further options are hidden), then the frame's own check. Passed, the record
    // counts as confirmed from now on.
    TypeValidationParametresInternet Valider(const TypeSaisieExpediteur& AExpediteur, TypeSaisieServeurSmtp& AServeur);

    // The service the profiles come from (nil: none). A service that fails counts as one without
    // profiles: the profile button is simply hidden.
    void SetServiceProfils(IServiceProfilsMessagerie* AService);
    const TArrayProfilMessagerie& Profils() const { return FProfils; }
    bool BoutonProfilsVisible() const { return !FProfils.empty(); }
    // The chosen profile's server part, for the frame only: the sender part stays. Nothing
    // outside the list.
    bool ServeurDuProfil(int AIndex, TypeSaisieServeurSmtp& AServeur) const;

    bool ModeComplet() const { return FModeComplet; }
    void SetModeComplet(bool AValeur) { FModeComplet = AValeur; }
    bool Confirmes() const { return FConfirmes; }

private:
    bool FConfirmes = false;
    bool FModeComplet = true;
    TArrayProfilMessagerie FProfils;
};

// The profile service as the controller publishes it to its own screens (under its broadcast
// interlocutor); nil when the interlocutor is not there. An interlocutor without the service
// raises "Service non recensé".
Ref<IServiceProfilsMessagerie> ServiceProfilsMessagerieLocal();

} // namespace orv
