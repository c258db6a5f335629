#pragma once
// The server part of the outgoing-mail settings as the settings frame holds it: what a record
// shows, what the controls give back, and the frame's own check. The frame is shared by the
// profiles screen and the e-mail settings dialog, which each decide when to run the check.

#include "messaging/DemandeParametresInternet.h"
#include "messaging/ParametresInternet.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

namespace orv {

ORV_RESOURCESTRING(FrameParametresMessagerie_RS_CourrierSortant, u"Courrier sortant (SMTP) :")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_PortCourrierSortant, u"Numéro de port du courrier sortant (SMTP) :")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_DelaiAttente, u"Délai d'attente du serveur :")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_Secondes_D, u"%d secondes")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_RequiertAuthentification, u"Mon serveur requiert une authentification")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_NomCompte, u"Nom de compte :")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_MotDePasse, u"Mot de passe :")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_ChiffrementTLS, u"Chiffrement de la communication avec TLS (SSL)")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_TLSImplicite, u"Communication chiffrée dès la connexion")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_TLSExplicite,
                   u"Communication chiffrée sur demande du serveur (commande STARTTLS)")
ORV_RESOURCESTRING(FrameParametresMessagerie_RS_SansChiffrement, u"Communication non chiffrée")

inline constexpr int TimeoutMinSecondes = 10;
inline constexpr int TimeoutMaxSecondes = 60;

enum class TypeModeTLS { mtImplicite, mtExplicite, mtSansChiffrement };

// The frame's controls as values: the port as typed, the time-out in whole seconds.
struct TypeSaisieServeurSmtp
{
    QString NomServeur;
    QString Port;
    int TimeoutSecondes = TimeoutMinSecondes;
    bool AvecAuthentification = false;
    QString NomCompte;
    QString MotDePasse;
    TypeModeTLS ModeTLS = TypeModeTLS::mtExplicite;
};

// A record shown: "no encryption" wins over implicit TLS when both are set, and the account
// stays empty when authentication is off or its ciphered texts do not read.
TypeSaisieServeurSmtp SaisieDepuisParametres(const TypeParametresSmtp& AParametres);

// The controls read back over the defaults (the sender part among them). The account is ciphered
// even when authentication is off, its comparison made exact. A port that is not a number from 1
// to 65535 raises EConvertError rather than being cut to 16 bits into another server's port.
TypeParametresSmtp ParametresDepuisSaisie(const TypeSaisieServeurSmtp& ASaisie);

// The frame's check, first fault first: an empty port becomes the default one; then the port's
// range, the server and, with authentication, the account. The password may be empty.
TypeValidationParametresInternet ValiderSaisieServeurSmtp(TypeSaisieServeurSmtp& ASaisie);

// The time-out's label beside the slider.
QString TexteTimeoutSecondes(int ASecondes);

// Whether two records hold the same server part, as the profiles screen compares them before it
// marks a profile changed.
bool MemePartieServeur(const TypeParametresSmtp& AGauche, const TypeParametresSmtp& ADroite);

} // namespace orv
