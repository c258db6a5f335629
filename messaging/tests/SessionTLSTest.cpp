/*
 * Checks, without any network peer, the text that describes a TLS connection and how a client
 * session's two states move from start to abandonment.
 */
#include "messaging/SessionTLS.h"

#include <openssl/ssl.h>

#include <gtest/gtest.h>

using namespace orv;

TEST(SessionTLS, ResumeDeLaConnexion)
{
    // An unrecognised protocol value is shown as eight hex digits, so 0x1000 gives $00001000, and
    // the cipher part is left out.
    EXPECT_EQ(TSessionTLSClient::InfoTLS(0x1000, QString(), 0), QStringLiteral("Protocole inconnu : $00001000"));
    EXPECT_EQ(TSessionTLSClient::InfoTLS(TLS1_3_VERSION, QStringLiteral("TLS_AES_256_GCM_SHA384"), 256),
              QStringLiteral("Protocole : SP_PROT_TLS1_3_CLIENT / TLS_AES_256_GCM_SHA384 [256]"));
}

TEST(SessionTLS, HorsSessionRienNEstChiffreNiAbandonneDeuxFois)
{
    TSessionTLSClient session;
    EXPECT_TRUE(session.ChiffrerDonnees(QByteArray()).isEmpty());
    session.Initialiser(QStringLiteral("localhost"));
    EXPECT_EQ(session.Etat(), TypeEtatSessionTLS::estInitEnCours);
    EXPECT_EQ(session.EtatEchange(), TypeEtatEchangeTLS::eetPreteAEnvoyer);
    // Taking the pending bytes is what moves the exchange from ready to waiting, so this call must
    // stay between the two state checks.
    EXPECT_FALSE(session.DonneesChiffreesAEnvoyer().isEmpty());
    EXPECT_EQ(session.EtatEchange(), TypeEtatEchangeTLS::eetAttenteDonnees);
    session.Abandonner();
    EXPECT_EQ(session.Etat(), TypeEtatSessionTLS::estErreur);
    EXPECT_EQ(session.EtatEchange(), TypeEtatEchangeTLS::eetHorsEchange);
    // A freed session takes no more bytes and produces none.
    session.TraiterDonneesChiffreesRecues(QByteArray("\x16\x03\x03", 3));
    // Announcing an expected message must not put an abandoned session back to waiting.
    session.UnMessageDoitArriver();
    EXPECT_EQ(session.EtatEchange(), TypeEtatEchangeTLS::eetHorsEchange);
    EXPECT_TRUE(session.DonneesChiffreesAEnvoyer().isEmpty());
}
