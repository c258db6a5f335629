// The TLS session driven by hand against openssl s_server: client certificates (PEM and PKCS#12)
// chosen by the issuers the server accepts, files that do not open or that others may read
// refused, and the server's close. Loopback only.

#include "foundation/Trace.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "messaging/SessionTLS.h"
#include "messaging/SocketSmtp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "tests/support/PairExterne.h"
#include "tests/support/PortsEssai.h"

#include <QDir>
#include <QFile>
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
    // The bound on the turns keeps a session that never settles from hanging the test.
    for (int tours = 0; tours < 1000 && ASession.EtatEchange() != TypeEtatEchangeTLS::eetHorsEchange; ++tours) {
        switch (ASession.EtatEchange()) {
        case TypeEtatEchangeTLS::eetPreteAEnvoyer:
            EXPECT_TRUE(ASocket.Envoyer(ASession.DonneesChiffreesAEnvoyer()));
            break;
        case TypeEtatEchangeTLS::eetAttenteDonnees: {
            // A timeout of five seconds, a closed connection and an error all end the exchange
            // here, with what was deciphered so far. The callers then judge by the text and the
            // session's state.
            const int n = ASocket.Recevoir(tampon, int(sizeof(tampon)), 5000);
            if (n <= 0)
                return recu;
            ASession.TraiterDonneesChiffreesRecues(QByteArray(tampon, n));
            break;
        }
        default:
            // In the remaining states the session has clear text to hand over. The peer answers by
            // lines, so a piece without its line end means more is coming: the session is told to
            // expect it, otherwise the loop would stop on half an answer.
            recu += ASession.DonneesRecuesDechiffrees();
            if (!recu.endsWith('\n'))
                ASession.UnMessageDoitArriver();
        }
    }
    return recu;
}

// Waits for the command and gives its exit code, 0 for success and a negative value if it could
// not run. No shell is involved, so a password containing a space stays one argument.
int Openssl(const QStringList& AArguments)
{
    return QProcess::execute(QStringLiteral("/usr/bin/openssl"), AArguments);
}

// The test client's certificate and key as a PKCS#12 file under that password.
bool ExporterP12(const QTemporaryDir& ADossier, const QString& AFichier, const QString& AMotDePasse)
{
    // Each step runs if the one before succeeded: openssl does not create folders, so that comes
    // first. The rights are narrowed to 0600 last, on the finished file, because the session
    // refuses a client file others may read.
    const QString fichier = ADossier.filePath(AFichier);
    return QDir().mkpath(QFileInfo(fichier).absolutePath()) &&
           Openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                    ADossier.filePath(QStringLiteral("client.pem")), QStringLiteral("-inkey"),
                    ADossier.filePath(QStringLiteral("client.key")), QStringLiteral("-out"), fichier,
                    QStringLiteral("-passout"), QStringLiteral("pass:") + AMotDePasse}) == 0 &&
           QFile::setPermissions(fichier, QFile::ReadOwner | QFile::WriteOwner);
}

// A copy of the PEM client file with the given rights.
bool CopierAvecDroits(const QTemporaryDir& ADossier, const QString& AFichier, QFile::Permissions ADroits)
{
    // QFile::copy fails if the target exists and carries over the rights of the source, hence the
    // explicit rights afterwards.
    const QString fichier = ADossier.filePath(AFichier);
    return QDir().mkpath(QFileInfo(fichier).absolutePath()) &&
           QFile::copy(ADossier.filePath(QStringLiteral("clients/client.pem")), fichier) &&
           QFile::setPermissions(fichier, ADroits);
}

} // namespace

TEST(PairSessionTLS, CertificatClientSelonLesAutoritesAcceptees)
{
    QTemporaryDir certificats;
    ASSERT_TRUE(essai::CopierCertificatsPairs(certificats.path()));
    const QString motDePasse = QStringLiteral("Essai-P12 secret");
    constexpr auto Proprietaire = QFile::ReadOwner | QFile::WriteOwner;
    // The same certificate three times: under a password, without one and with an upper-case PFX
    // extension, and in the folder used by default.
    ASSERT_TRUE(ExporterP12(certificats, QStringLiteral("p12/client.p12"), motDePasse));
    ASSERT_TRUE(ExporterP12(certificats, QStringLiteral("p12vide/client.PFX"), QString()));
    ASSERT_TRUE(ExporterP12(certificats, QStringLiteral("ruche/certificats/client.p12"), QString()));
    ASSERT_TRUE(QDir().mkpath(certificats.filePath(QStringLiteral("pemchiffre"))));
    // Encrypts the client's key with the password, to test a PEM file that needs one.
    ASSERT_EQ(
        Openssl({QStringLiteral("pkey"), QStringLiteral("-in"), certificats.filePath(QStringLiteral("client.key")),
                 QStringLiteral("-aes256"), QStringLiteral("-passout"), QStringLiteral("pass:") + motDePasse,
                 QStringLiteral("-out"), certificats.filePath(QStringLiteral("pemchiffre/cle.pem"))}),
        0);
    {
        QFile pem(certificats.filePath(QStringLiteral("pemchiffre/client.pem")));
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        // Certificate and encrypted key go into one file, and the separate key is then deleted, so
        // that the folder offers a single candidate.
        pem.write(LireFichierTest(certificats.filePath(QStringLiteral("client.pem"))) +
                  LireFichierTest(certificats.filePath(QStringLiteral("pemchiffre/cle.pem"))));
        // Closing writes the buffered content out before the rights are set.
        pem.close();
        ASSERT_TRUE(QFile::remove(certificats.filePath(QStringLiteral("pemchiffre/cle.pem"))));
        ASSERT_TRUE(QFile::setPermissions(pem.fileName(), Proprietaire));
    }
    ASSERT_TRUE(QDir().mkpath(certificats.filePath(QStringLiteral("p12faux"))));
    // A sound file with its 0600 rights kept by the copy. What fails in its cases is the password
    // they give, not the file or its rights.
    ASSERT_TRUE(QFile::copy(certificats.filePath(QStringLiteral("p12/client.p12")),
                            certificats.filePath(QStringLiteral("p12faux/client.p12"))));
    // Rights 0644 here and 0640 below: reading by the group alone is already enough for a refusal.
    ASSERT_TRUE(CopierAvecDroits(certificats, QStringLiteral("monde/client.pem"),
                                 Proprietaire | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(CopierAvecDroits(certificats, QStringLiteral("groupe/client.pem"), Proprietaire | QFile::ReadGroup));
    // No folder given: the one beside the user's settings hive.
    TVariableTemporaire ruche(VarEnvRucheUtilisateur, certificats.filePath(QStringLiteral("ruche/registre.ini")));
    // Fatal, since the case without a folder would otherwise look somewhere else and prove nothing
    // about the default.
    ASSERT_EQ(TSessionTLSClient::DossierCertificatsParDefaut(),
              certificats.filePath(QStringLiteral("ruche/certificats")));

    // Ends with the name of the authority the server announced, which tells the user which
    // certificate is wanted.
    const QString pasDeCertificat = QStringLiteral("Impossible de trouver un certificat client pour poursuivre "
                                                   "l'échange TLS - Autorité de certification : /CN=Autorite Essai");
    // One handshake per row. With no usable certificate the session goes on without one when the
    // server merely asks, and fails with pasDeCertificat when it requires one: the two rows on the
    // folder autres differ in that alone.
    const struct
    {
        const char* Verification; // -verify: asked, -Verify: required
        const char* Dossier;      // empty: the default folder
        QString MotDePasse;
        QString Erreur;
        const char* Trace; // a line the choice must have traced
    } cas[] = {
        {"-Verify", "clients", {}, {}, "Certificat client : « "},
        {"-verify", "autres", {}, {}, ""},
        {"-Verify", "autres", {}, pasDeCertificat, ""},
        {"-Verify", "p12", motDePasse, {}, "p12/client.p12 » (/CN=Client Essai)"},
        {"-Verify", "p12vide", {}, {}, "p12vide/client.PFX » (/CN=Client Essai)"},
        {"-Verify", "pemchiffre", motDePasse, {}, "pemchiffre/client.pem » (/CN=Client Essai)"},
        {"-Verify", "", {}, {}, "ruche/certificats/client.p12 » (/CN=Client Essai)"},
        {"-Verify", "p12faux", QStringLiteral("mauvais"), pasDeCertificat,
         "ne s'ouvre pas avec le mot de passe des certificats"},
        {"-verify", "p12faux", {}, {}, "ne s'ouvre pas avec le mot de passe des certificats"},
        {"-Verify",
         "monde",
         {},
         pasDeCertificat,
         "est accessible à d'autres que son propriétaire (droits 0644, 0600 attendus)"},
        {"-Verify",
         "groupe",
         {},
         pasDeCertificat,
         "est accessible à d'autres que son propriétaire (droits 0640, 0600 attendus)"},
    };
    for (const auto& c : cas) {
        // A new port and server for each case, since -naccept 1 makes the server stop after one
        // connection.
        const uint16_t port = orv::essai::PortLibreBoucleLocale(SOCK_STREAM);
        TPairExterne serveur;
        // With -rev the server sends each line back reversed and closes on the line CLOSE. It
        // prints ACCEPT once it listens, which is why that word is passed along. Fixing TLS 1.2 is
        // what allows the exact protocol name to be checked below.
        ASSERT_TRUE(serveur.Demarrer(QStringLiteral("/usr/bin/openssl"),
                                     {QStringLiteral("s_server"), QStringLiteral("-tls1_2"),
                                      QString::fromLatin1(c.Verification), QStringLiteral("1"), QStringLiteral("-rev"),
                                      QStringLiteral("-naccept"), QStringLiteral("1"), QStringLiteral("-accept"),
                                      QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"),
                                      certificats.filePath(QStringLiteral("serveur.pem")), QStringLiteral("-key"),
                                      certificats.filePath(QStringLiteral("serveur.key")), QStringLiteral("-CAfile"),
                                      certificats.filePath(QStringLiteral("ca.pem"))},
                                     port, QByteArrayLiteral("ACCEPT")));
        TSocketSmtp socket;
        ASSERT_EQ(socket.Ouvrir(QStringLiteral("127.0.0.1"), port), 0);
        // Opening starts the connection; this waits up to five seconds for it to be made, before
        // any TLS byte is sent.
        ASSERT_EQ(socket.AttendreConnexion(5000), 1);
        const QString dossier = *c.Dossier ? certificats.filePath(QString::fromLatin1(c.Dossier)) : QString();
        TSessionTLSClient session({certificats.filePath(QStringLiteral("ca.pem")), dossier, c.MotDePasse});
        TCustomTraceur traceur;
        QString trace;
        traceur.OnTraceChangeEvent = [&](TCustomTraceur*, const QString& ALigne) { trace += ALigne; };
        // Set before Initialiser so that the choice of certificate, made during the handshake, is
        // traced.
        session.SetTraceur(&traceur);
        QString erreur;
        // A refusal surfaces as an exception and a success leaves erreur empty, so a single
        // comparison after the block serves both kinds of case.
        try {
            // The session is given localhost as the server's name although the socket went to
            // 127.0.0.1.
            session.Initialiser(QStringLiteral("localhost"));
            // This first run carries the handshake. There is no application text yet, so its
            // result is dropped.
            EchangerAvecServeur(session, socket);
            ASSERT_EQ(session.Etat(), TypeEtatSessionTLS::estInitialisee) << c.Dossier;
            EXPECT_TRUE(session.GetInfoTLS().startsWith(QStringLiteral("Protocole : SP_PROT_TLS1_2_CLIENT / ")));
            socket.Envoyer(session.ChiffrerDonnees("bonjour\n"));
            // After the handshake the session is at rest and the loop would return at once.
            // Announcing a message puts it back to waiting, so that the reversed bonjour, ruojnob,
            // is read.
            session.UnMessageDoitArriver();
            EXPECT_TRUE(EchangerAvecServeur(session, socket).contains("ruojnob")) << c.Dossier;
            // The server's close ends the session.
            socket.Envoyer(session.ChiffrerDonnees("CLOSE\n"));
            session.UnMessageDoitArriver();
            // No line answers CLOSE: the loop runs until the server's end of session has been
            // handled.
            EchangerAvecServeur(session, socket);
            EXPECT_EQ(session.Etat(), TypeEtatSessionTLS::estFinalisee) << c.Dossier;
        } catch (const Exception& e) {
            erreur = e.Message();
        }
        EXPECT_EQ(erreur, c.Erreur) << c.Dossier;
        EXPECT_TRUE(trace.contains(QString::fromUtf8(c.Trace))) << c.Dossier << "\n" << trace.toStdString();
        // Holds in both directions: the line must appear when a certificate was required and
        // found, and be absent otherwise. The second character tells -Verify from -verify. Both
        // -verify rows lack a usable certificate, so adding one that has it would mean changing
        // this condition.
        EXPECT_EQ(trace.contains(QStringLiteral("Certificat client : « ")),
                  c.Erreur.isEmpty() && c.Verification[1] == 'V')
            << c.Dossier << "\n"
            << trace.toStdString();
        // The password must not reach the trace, even when it was wrong. An empty one is skipped
        // because any text contains the empty string.
        if (!c.MotDePasse.isEmpty()) {
            EXPECT_FALSE(trace.contains(c.MotDePasse)) << c.Dossier;
        }
    }
}
