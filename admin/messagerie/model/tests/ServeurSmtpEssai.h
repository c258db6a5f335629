#pragma once
// The SMTP server record the messaging windows' tests fill their frames and profiles with: an
// account and a password, so that the account's controls show something.

#include "messaging/ParametresInternet.h"

#include <QString>

namespace orv {

inline TypeParametresSmtp ServeurSmtpEssai(const QString& ANom, const QString& ACompte = QStringLiteral("compte"))
{
    TypeParametresSmtp p;
    p.NomServeur = ANom;
    p.PortTcpServeur = 587;
    p.AvecAuthentification = true;
    p.Identifiant.SetEnClair(ACompte);
    p.MotDePasse.SetEnClair(QStringLiteral("secret"));
    return p;
}

} // namespace orv
