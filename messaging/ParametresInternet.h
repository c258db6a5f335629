#pragma once
// The outgoing-mail settings that the settings storage, the settings frame and the mail profiles
// fill, and that the SMTP client is created with.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtti/TypeInfo.h"

#include <QString>
#include <cstdint>

namespace orv {

struct TypeParametresSmtp
{
    bool Confirmes = false;
    QString NomServeur;
    uint16_t PortTcpServeur = 25;
    QString NomExpediteur;
    QString AdresseExpediteur;
    QString AdresseReponse;
    bool ConserverUneCopie = false;
    QString AdresseDesCopies;
    bool TousEnCopieCachee = true;
    bool AvecAuthentification = false;
    TypeLoginChiffre Identifiant;
    TypeMotDePasseChiffre MotDePasse;
    bool TLSImplicite = false;
    bool IgnorerStartTls = false;
    uint32_t TimeOut = 10000;

    bool SontIncomplets() const;
    // The sender's address as MAIL FROM and the From header both give it: the address of the
    // first of the field's entries (a stored field may hold several, separated by ";"), read by
    // the mailbox grammar.
    QString AdresseEnveloppeExpediteur() const;
};
BOOST_DESCRIBE_STRUCT(TypeParametresSmtp, (),
                      (Confirmes, NomServeur, PortTcpServeur, NomExpediteur, AdresseExpediteur, AdresseReponse,
                       ConserverUneCopie, AdresseDesCopies, TousEnCopieCachee, AvecAuthentification, Identifiant,
                       MotDePasse, TLSImplicite, IgnorerStartTls, TimeOut))

inline const TypeParametresSmtp ParametresSmtpParDefaut{};

} // namespace orv
