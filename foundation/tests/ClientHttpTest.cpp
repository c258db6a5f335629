#include "foundation/ClientHttp.h"
#include "foundation/Type_UrlDecomposee.h"

#include "ServeurHttpsEssai.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;

namespace {

// Splitting a URL, then putting it back together.
struct CasUrl
{
    const char16_t* Url;
    bool Valide;
    bool Https;
    const char16_t* Protocole;
    const char16_t* Serveur;
    uint16_t Port;
    const char16_t* Identifiant;
    const char16_t* MotDePasse;
    const char16_t* Chemin;
    const char16_t* Extra;
    const char16_t* Refaite;
};

const CasUrl CasUrls[] = {
    {u"https://jean:secret@exemple.fr:8443/a/b?x=1&y=2#z", true, true, u"https", u"exemple.fr", 8443, u"jean",
     u"secret", u"/a/b", u"?x=1&y=2#z", u"https://jean:secret@exemple.fr:8443/a/b?x=1&y=2#z"},
    {u"ftp://serveur/fichier", true, false, u"ftp", u"serveur", 80, u"", u"", u"/fichier", u"",
     u"ftp://serveur/fichier"},
    {u"HTTPS://Serveur", true, true, u"HTTPS", u"Serveur", 443, u"", u"", u"", u"", u"HTTPS://Serveur"},
    {u"http://h:8080#frag", true, false, u"http", u"h", 8080, u"", u"", u"", u"#frag", u"http://h:8080#frag"},
    {u"http://[::1]:81/p", true, false, u"http", u"[::1]", 81, u"", u"", u"/p", u"", u"http://[::1]:81/p"},
    {u"http://u@h/", true, false, u"http", u"h", 80, u"u", u"", u"/", u"", u"http://u@h/"},
    {u"serveur/chemin", false},
    {u"http:serveur", false},
    {u"http://:80/", false},
    {u"http://h:65536/", false},
    {u"https://u:t@h:0/&x", false},
    {u"http://h:8x/", false},
    {u"http://[::1/", false},
    {u"", false},
};

} // namespace

TEST(TypeUrlDecomposee, SplitsAndRebuilds)
{
    for (const CasUrl& cas : CasUrls) {
        SCOPED_TRACE(QString::fromUtf16(cas.Url).toStdString());
        TypeUrlDecomposee url;
        ASSERT_EQ(url.TrySetUrlComplete(QString::fromUtf16(cas.Url)), cas.Valide);
        if (!cas.Valide) {
            EXPECT_THROW(url.SetUrlComplete(QString::fromUtf16(cas.Url)), EExceptionWinhttp);
            continue;
        }
        EXPECT_EQ(url.Https, cas.Https);
        EXPECT_EQ(url.Protocole, QString::fromUtf16(cas.Protocole));
        EXPECT_EQ(url.NomServeur, QString::fromUtf16(cas.Serveur));
        EXPECT_EQ(url.PortTcp, cas.Port);
        EXPECT_EQ(url.Identifiant, QString::fromUtf16(cas.Identifiant));
        EXPECT_EQ(url.MotDePasse, QString::fromUtf16(cas.MotDePasse));
        EXPECT_EQ(url.ParamUrl, QString::fromUtf16(cas.Chemin));
        EXPECT_EQ(url.ExtraInfo, QString::fromUtf16(cas.Extra));
        EXPECT_EQ(url.GetUrlComplete(), QString::fromUtf16(cas.Refaite));
    }
}

TEST(TypeUrlDecomposee, QueryItemsAndBasicAuthorization)
{
    TypeUrlDecomposee url;
    url.SetUrlComplete(QStringLiteral("https://jean:secret@exemple.fr:8443/a/b?x=1&y=2#z"));
    QStringList params{QStringLiteral("ancien")};
    EXPECT_EQ(url.ExtraireListeParametres(params), 2);
    EXPECT_EQ(params, (QStringList{QStringLiteral("x=1"), QStringLiteral("y=2")}));
    EXPECT_EQ(url.AutentificationBasique(), QStringLiteral("Authorization: Basic amVhbjpzZWNyZXQ="));

    url.ExtraInfo = QStringLiteral("?a&&b");
    EXPECT_EQ(url.ExtraireListeParametres(params), 3);
    EXPECT_EQ(params, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    url.ExtraInfo = QStringLiteral("#seul");
    EXPECT_EQ(url.ExtraireListeParametres(params), 0);
    EXPECT_TRUE(params.isEmpty());

    url.Identifiant.clear();
    EXPECT_EQ(url.AutentificationBasique(), QString());
}

TEST(EExceptionWinhttp, MessagesOfCodes)
{
    EXPECT_EQ(EExceptionWinhttp(0).Message().toStdString(), "Échec de la requête http");
    EXPECT_EQ(EExceptionWinhttp(12153).Message().toStdString(),
              "Échec de la requête http (0x00002F79) : Entête HTTP invalide.");
    EXPECT_EQ(EExceptionWinhttp(99999).Message().toStdString(),
              "Échec de la requête http (0x0001869F) : Erreur non précisée.");
}

namespace {

// The interface's side of a waiting request: counts its steps, and cancels when told.
class TAttenteEssai : public TObjetInterfacable, public IAttenteRetourAsynchrone
{
    ORV_CLASSE(TAttenteEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAttenteRetourAsynchrone)
public:
    TAttenteEssai() : TObjetInterfacable(true) {}
    void Attendre() override
    {
        ++Pas;
        if (AnnulerAuPas != 0 && Pas >= AnnulerAuPas)
            throw EAbort();
    }
    void Reveiller() override {}
    int Pas = 0;
    int AnnulerAuPas = 0;
};

class ClientHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        FAutorites = FDossier.filePath(QStringLiteral("autorites.pem"));
        EcrireFichier(FAutorites, Pem(FPki.Autorite.get()));
        for (bool asynchrone : {false, true}) {
            FSauvegardes[asynchrone] = TSingletonSessionWinHttp::GetSession(asynchrone);
            TSingletonSessionWinHttp::GetSession(asynchrone).FichierAutorites = FAutorites;
        }
    }
    void TearDown() override
    {
        for (bool asynchrone : {false, true})
            TSingletonSessionWinHttp::GetSession(asynchrone) = FSauvegardes[asynchrone];
    }

    static void EcrireFichier(const QString& AChemin, const QByteArray& AOctets)
    {
        QFile f(AChemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AOctets);
    }

    static uint32_t CodeEchec(TRequeteHttp& ARequete)
    {
        try {
            ARequete.Executer();
        } catch (const EExceptionWinhttp& e) {
            EXPECT_TRUE(ARequete.Reponse().isEmpty());
            return e.Code();
        }
        return 0;
    }

    QTemporaryDir FDossier;
    QString FAutorites;
    TPki FPki;
    TParametresSessionHttp FSauvegardes[2];
};

} // namespace

TEST_F(ClientHttp, RequestsInBothModes)
{
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get());
    Ref<IAttenteRetourAsynchrone> attente = CreerRef<TAttenteEssai>();
    for (IAttenteRetourAsynchrone* mode : {static_cast<IAttenteRetourAsynchrone*>(nullptr), attente.get()}) {
        SCOPED_TRACE(mode ? "waiting" : "synchronous");
        TClientHttp client(mode, QStringLiteral("127.0.0.1"), serveur.Port());
        TRequeteHttp requete(client, QStringLiteral("POST"), QStringLiteral("/a/b?x=1"), true);
        requete.Executer(QByteArrayLiteral("contenu"), QStringLiteral("X-Essai: 1\r\nX-Autre: 2"));
        EXPECT_EQ(requete.StatutReponse(), QStringLiteral("201"));
        EXPECT_EQ(requete.StrStatutReponse(), QStringLiteral("Cree"));
        EXPECT_EQ(requete.TypeMimeReponse(), QStringLiteral("text/plain; charset=utf-8"));
        EXPECT_EQ(requete.Reponse(), QByteArrayLiteral("POST /a/b?x=1 -|contenu"));
        EXPECT_NE(serveur.DerniereRequete().find("X-Autre: 2\r\n"), std::string::npos);
    }

    // An empty body leaves the response empty in both modes.
    serveur.DefinirCorps("");
    for (IAttenteRetourAsynchrone* mode : {static_cast<IAttenteRetourAsynchrone*>(nullptr), attente.get()}) {
        TClientHttp client(mode, QStringLiteral("127.0.0.1"), serveur.Port());
        TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
        requete.Executer();
        EXPECT_EQ(requete.StatutReponse(), QStringLiteral("201"));
        EXPECT_TRUE(requete.Reponse().isEmpty());
    }
}

TEST_F(ClientHttp, AHeaderCannotSmuggleALineBreak)
{
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get());
    TClientHttp client(nullptr, QStringLiteral("127.0.0.1"), serveur.Port());
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
    try {
        requete.Executer(QByteArray(), QStringLiteral("X-Essai: 1\nX-Injecte: 2"));
        FAIL() << "a header line with a bare line break was sent";
    } catch (const EExceptionWinhttp& e) {
        EXPECT_EQ(e.Code(), CodeWinHttpInvalidHeader);
    }
}

TEST_F(ClientHttp, FailuresGiveTheirCodes)
{
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get());
    // A server whose authority is not the trusted one.
    TPki etranger("Autorite etrangere");
    TServeurHttpsEssai inconnu(etranger.Serveur.get(), etranger.CleServeur.get());
    // A port nothing listens on: the one a closed server had.
    uint16_t portFerme = 0;
    {
        TServeurHttpsEssai ferme(FPki.Serveur.get(), FPki.CleServeur.get());
        portFerme = ferme.Port();
    }
    Ref<IAttenteRetourAsynchrone> attente = CreerRef<TAttenteEssai>();
    for (IAttenteRetourAsynchrone* mode : {static_cast<IAttenteRetourAsynchrone*>(nullptr), attente.get()}) {
        SCOPED_TRACE(mode ? "waiting" : "synchronous");
        {
            TClientHttp client(mode, QStringLiteral("127.0.0.1"), inconnu.Port());
            TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
            EXPECT_EQ(CodeEchec(requete), CodeWinHttpSecureFailure);
        }
        {
            TClientHttp client(mode, QStringLiteral("127.0.0.1"), portFerme);
            TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
            EXPECT_EQ(CodeEchec(requete), CodeWinHttpCannotConnect);
        }
        {
            // A server that takes the request and never answers runs into the transfer time-out.
            serveur.Conduite = TypeConduiteServeur::Muet;
            TSingletonSessionWinHttp::GetSession(mode != nullptr).DelaiTransfertMs = 300;
            TClientHttp client(mode, QStringLiteral("127.0.0.1"), serveur.Port());
            TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
            EXPECT_EQ(CodeEchec(requete), CodeWinHttpTimeout);
            serveur.Conduite = TypeConduiteServeur::Repondre;
        }
        {
            // A body beyond the accepted size is refused, not kept in part.
            serveur.DefinirCorps(std::string(5000, 'x'));
            TSingletonSessionWinHttp::GetSession(mode != nullptr).TailleMaximaleReponse = 4096;
            TClientHttp client(mode, QStringLiteral("127.0.0.1"), serveur.Port());
            TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
            EXPECT_EQ(CodeEchec(requete), CodeWinHttpInvalidServerResponse);
            serveur.DefinirCorps("", false);
        }
    }
}

TEST_F(ClientHttp, AWaitCancelledByTheUserEndsTheRequest)
{
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get());
    serveur.Conduite = TypeConduiteServeur::Muet;
    auto* attente = Creer<TAttenteEssai>();
    Ref<IAttenteRetourAsynchrone> garde(attente);
    attente->AnnulerAuPas = 2;
    TClientHttp client(attente, QStringLiteral("127.0.0.1"), serveur.Port());
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
    EXPECT_THROW(requete.Executer(), EAbort);
    EXPECT_EQ(attente->Pas, 2);
    // The request can be made again once the server answers.
    serveur.Conduite = TypeConduiteServeur::Repondre;
    attente->AnnulerAuPas = 0;
    requete.Executer();
    EXPECT_EQ(requete.StatutReponse(), QStringLiteral("201"));
}

TEST_F(ClientHttp, ClientCertificate)
{
    // The server requires a client certificate signed by the authority.
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get(), FPki.Autorite.get());
    PCle cleClient = NouvelleCleEc();
    TDescriptionCertificat d;
    d.NomCommun = "poste-client";
    d.Usages = "clientAuth";
    PX509 certificatClient = NouveauCertificat(d, cleClient.get(), FPki.Autorite.get(), FPki.CleAutorite.get());

    Ref<ICertificat> certificat = ChargerCertificat(Der(certificatClient.get()));
    TClientHttp client(nullptr, QStringLiteral("127.0.0.1"), serveur.Port());
    {
        // Without its key the certificate cannot be presented.
        TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
        requete.AjouterCertificatClient(certificat.get());
        EXPECT_EQ(CodeEchec(requete), CodeWinHttpClientCertNoPrivateKey);
    }
    {
        // Without any certificate the server refuses the handshake.
        TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), true);
        EXPECT_NE(CodeEchec(requete), 0u);
    }
    auto contexte = certificat->GetContexte()->Dupliquer();
    EVP_PKEY_up_ref(cleClient.get());
    contexte->ClePrivee = cleClient.get();
    certificat->SetContexte(std::move(contexte));
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/c"), true);
    requete.AjouterCertificatClient(certificat.get());
    requete.Executer();
    EXPECT_EQ(requete.Reponse(), QByteArrayLiteral("GET /c poste-client|"));
}
