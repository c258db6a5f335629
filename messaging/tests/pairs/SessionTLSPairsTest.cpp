// The TLS session driven by hand against openssl s_server: client certificates chosen by the
// issuers the server accepts, and the server's close. Loopback only.

#include "messaging/SessionTLS.h"
#include "messaging/SocketSmtp.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/PairExterne.h"
#include "tests/support/PortsEssai.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

// The owner's loop of the session over a connected socket, until the session has nothing more
// to do; what it deciphered.
QByteArray EchangerAvecServeur(TSessionTLSClient& ASession, TSocketSmtp& ASocket)
{
    QByteArray recu;
    char tampon[65536];
    for (int tours = 0; tours < 1000 && ASession.EtatEchange() != TypeEtatEchangeTLS::eetHorsEchange; ++tours) {
        switch (ASession.EtatEchange()) {
        case TypeEtatEchangeTLS::eetPreteAEnvoyer:
            EXPECT_TRUE(ASocket.Envoyer(ASession.DonneesChiffreesAEnvoyer()));
            break;
        case TypeEtatEchangeTLS::eetAttenteDonnees: {
            const int n = ASocket.Recevoir(tampon, int(sizeof(tampon)), 5000);
            if (n <= 0)
                return recu;
            ASession.TraiterDonneesChiffreesRecues(QByteArray(tampon, n));
            break;
        }
        default:
            recu += ASession.DonneesRecuesDechiffrees();
            if (!recu.endsWith('\n'))
                ASession.UnMessageDoitArriver();
        }
    }
    return recu;
}

} // namespace

TEST(PairSessionTLS, CertificatClientSelonLesAutoritesAcceptees)
{
    QTemporaryDir certificats;
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/bash"), {DossierPairs() + QStringLiteral("/mkcerts.sh"), certificats.path()}), 0);
    const struct
    {
        const char* Verification; // -verify: asked, -Verify: required
        const char* Dossier;
        const char* Erreur;
    } cas[] = {
        {"-Verify", "clients", ""},
        {"-verify", "autres", ""},
        {"-Verify", "autres",
         "Impossible de trouver un certificat client pour poursuivre l'échange TLS - Autorité de certification : /CN=Autorite Essai"},
    };
    for (const auto& c : cas) {
        const uint16_t port = orv::essai::PortLibreBoucleLocale(SOCK_STREAM);
        TPairExterne serveur;
        ASSERT_TRUE(serveur.Demarrer(QStringLiteral("/usr/bin/openssl"),
                                     {QStringLiteral("s_server"), QStringLiteral("-tls1_2"), QString::fromLatin1(c.Verification),
                                      QStringLiteral("1"), QStringLiteral("-rev"), QStringLiteral("-naccept"), QStringLiteral("1"),
                                      QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
                                      QStringLiteral("-cert"), certificats.filePath(QStringLiteral("serveur.pem")),
                                      QStringLiteral("-key"), certificats.filePath(QStringLiteral("serveur.key")),
                                      QStringLiteral("-CAfile"), certificats.filePath(QStringLiteral("ca.pem"))},
                                     port, QByteArrayLiteral("ACCEPT")));
        TSocketSmtp socket;
        ASSERT_EQ(socket.Ouvrir(QStringLiteral("127.0.0.1"), port), 0);
        ASSERT_EQ(socket.AttendreConnexion(5000), 1);
        TSessionTLSClient session({certificats.filePath(QStringLiteral("ca.pem")),
                                   certificats.filePath(QString::fromLatin1(c.Dossier))});
        QString erreur;
        try {
            session.Initialiser(QStringLiteral("localhost"));
            EchangerAvecServeur(session, socket);
            ASSERT_EQ(session.Etat(), TypeEtatSessionTLS::estInitialisee) << c.Dossier;
            EXPECT_TRUE(session.GetInfoTLS().startsWith(QStringLiteral("Protocole : SP_PROT_TLS1_2_CLIENT / ")));
            socket.Envoyer(session.ChiffrerDonnees("bonjour\n"));
            session.UnMessageDoitArriver();
            EXPECT_TRUE(EchangerAvecServeur(session, socket).contains("ruojnob")) << c.Dossier;
            // The server's close ends the session.
            socket.Envoyer(session.ChiffrerDonnees("CLOSE\n"));
            session.UnMessageDoitArriver();
            EchangerAvecServeur(session, socket);
            EXPECT_EQ(session.Etat(), TypeEtatSessionTLS::estFinalisee) << c.Dossier;
        } catch (const Exception& e) {
            erreur = e.Message();
        }
        EXPECT_EQ(erreur, QString::fromUtf8(c.Erreur)) << c.Dossier;
    }
}
