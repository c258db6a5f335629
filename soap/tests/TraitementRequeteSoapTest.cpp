// The SOAP request handlers on exchanges made by hand: the version decided per request, the
// handler's own nine-line fault, the WSDL with the request's host, the Basic credentials.

#include "soap/TraitementRequeteSoap.h"
#include "soap/WsdlSoap.h"
#include "soap/tests/EssaiSoap.h"

#include "http/SuiviConnexionHttp.h"
#include "http/tests/EchangeEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <chrono>
#include <functional>
#include <thread>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

const std::string Cible = "/ov/administration/controleur/PortEcho";

struct TypeReponse
{
    int Statut = 0;
    QString Texte;
    QString TypeContenu;
    QString Charset;
    QString Connection;
    QString ProxyConnection;
    QString Authentification;
};

TypeReponse Traiter(TTraitementRequeteHttp& ATraitement, const TypeRequeteEssai& ARequete)
{
    auto echange = EchangeEssai(ARequete);
    ATraitement.VerifierEtComposerReponse(*echange);
    return {echange->Statut(),
            echange->GetTexteReponse(),
            echange->GetTypeContenu(),
            echange->GetCharset(),
            echange->GetConnection(),
            echange->GetProxyConnection(),
            echange->GetEnteteReponse(EntetesReponseHttp::WwwAuthenticate)};
}

TypeRequeteEssai Post(const QString& ACorps, std::vector<TypeEnteteHttp> AEntetes)
{
    TypeRequeteEssai r;
    r.Verbe = "POST";
    r.Cible = Cible;
    r.Corps = Enveloppe(ACorps).toStdString();
    r.Entetes = std::move(AEntetes);
    return r;
}

class TraitementRequeteSoapTest : public ::testing::Test
{
protected:
    std::unique_ptr<TRegistreSoap> Registre = RegistreEcho();
    TInvocateurSoap Invocateur{*Registre};
    TTraitementRequeteSoapAdmin Traitement{&Invocateur};

    // The server's ticks: every deferred exchange comes back until it is answered; AVerifier
    // after each.
    void Servir(std::vector<Ref<TEchangeConnexionHttp>>& AEchanges, const std::function<void()>& AVerifier)
    {
        for (int tour = 0; tour < 4000; ++tour) {
            bool attente = false;
            for (auto& e : AEchanges) {
                if (e->GetReponseDifferee()) {
                    Traitement.VerifierEtComposerReponse(*e);
                    // As the server does once the exchange is traced: what was read goes then.
                    if (!e->GetReponseDifferee())
                        e->GetSuivi().CorpsPourTrace = nullptr;
                    AVerifier();
                    attente = attente || e->GetReponseDifferee();
                }
            }
            if (!attente)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(TraitementRequeteSoapTest, TheVersionOfEachRequestDecidesItsContentTypeAndEveryAnswerCloses)
{
    const QString corps = QStringLiteral("<e:EchoEntier><AEntier>5</AEntier></e:EchoEntier>");
    struct Cas
    {
        const char* Nom;
        std::vector<TypeEnteteHttp> Entetes;
        const char* Type;
        bool Faute;
    };
    const Cas cas[] = {
        {"1.1",
         {{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoEntier\""}, {"Content-Type", "text/xml"}},
         "text/xml",
         false},
        {"1.2 par le type",
         {{"Content-Type",
           "application/soap+xml; charset=utf-8; action=\"urn:OVSvcAdminControleur-PortEcho#EchoEntier\""}},
         "application/soap+xml",
         false},
        // The 1.2 request before does not make this one 1.2.
        {"1.1 encore", {{"SOAPAction", "urn:OVSvcAdminControleur-PortEcho#EchoEntier"}}, "text/xml", false},
        {"1.2 sans action", {{"Content-Type", "application/soap+xml"}}, "application/soap+xml", false},
        {"1.2 d'une autre action",
         {{"Content-Type", "application/soap+xml; action=\"urn:OVSvcAdminControleur-PortEcho#Rien\""}},
         "application/soap+xml",
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TypeReponse r = Traiter(Traitement, Post(corps, c.Entetes));
        EXPECT_EQ(r.TypeContenu, QString::fromLatin1(c.Type));
        EXPECT_EQ(r.Charset, QStringLiteral("UTF-8"));
        EXPECT_EQ(r.Connection, QStringLiteral("close"));
        EXPECT_EQ(r.ProxyConnection, QStringLiteral("close"));
        EXPECT_EQ(r.Texte.contains(QStringLiteral("<return xsi:type=\"xsd:int\">5</return>")), !c.Faute)
            << r.Texte.toStdString();
        EXPECT_EQ(r.Texte.contains(QStringLiteral("Fault>")), c.Faute);
    }
}

class TTraitementQuiEchoue : public TTraitementRequeteSoap
{
public:
    using TTraitementRequeteSoap::TTraitementRequeteSoap;
    void AvantInvocationSoap(IConnexionHttp&, const QString& AAction) override
    {
        throw Exception(QStringLiteral("refus de <%1> & \"fin\"").arg(AAction));
    }
};

TEST_F(TraitementRequeteSoapTest, AFailureOfTheHandlerItselfIsTheNineLineFault)
{
    TTraitementQuiEchoue traitement(&Invocateur);
    const TypeReponse r = Traiter(traitement, Post(QStringLiteral("<e:Rien/>"), {{"SOAPAction", "a"}}));
    EXPECT_EQ(r.Texte,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" >\r\n"
                             "  <soapenv:Body>\r\n"
                             "    <soapenv:Fault>\r\n"
                             "      <faultcode>soapenv:Server</faultcode>\r\n"
                             "      <faultstring>refus de &lt;a&gt; &amp; \"fin\"</faultstring>\r\n"
                             "    </soapenv:Fault>\r\n"
                             "  </soapenv:Body>\r\n"
                             "</soapenv:Envelope>"));
    EXPECT_EQ(r.TypeContenu, QStringLiteral("text/xml"));
    EXPECT_EQ(r.Charset, QStringLiteral("UTF-8"));
    EXPECT_EQ(r.Connection, QStringLiteral("close"));
}

TEST_F(TraitementRequeteSoapTest, TheWsdlCarriesTheRequestsHostOrElseTheLocalAddress)
{
    TTraitementRequeteWsdl wsdl(GenererWsdl(*Registre, QStringLiteral("/ov/administration/controleur")));
    struct Cas
    {
        std::vector<TypeEnteteHttp> Entetes;
        const char* Hote;
    };
    for (const Cas& c : {Cas{{{"Host", "serveur.exemple:8081"}}, "serveur.exemple:8081"}, Cas{{}, "127.0.0.1:8080"},
                         Cas{{{"Host", "[::1]:8080"}}, "[::1]:8080"},
                         Cas{{{"Host", "x\"/><script>alert(1)</script>"}}, "127.0.0.1:8080"}}) {
        TypeRequeteEssai requete;
        requete.Cible = "/ov/administration/controleur/AdminControleurOV.wsdl";
        requete.Entetes = c.Entetes;
        const TypeReponse r = Traiter(wsdl, requete);
        SCOPED_TRACE(c.Hote);
        EXPECT_TRUE(r.Texte.contains(QStringLiteral("location=\"http://%1/ov/administration/controleur/PortEcho\"")
                                         .arg(QString::fromLatin1(c.Hote))))
            << r.Texte.right(300).toStdString();
        // What is served is the document written from the declarations, the host put in.
        EXPECT_EQ(r.Texte, GenererWsdl(*Registre, QStringLiteral("/ov/administration/controleur"))
                               .replace(QStringLiteral("{RequestHost}"), QString::fromLatin1(c.Hote)));
        EXPECT_FALSE(r.Texte.contains(QStringLiteral("<script>")));
        EXPECT_EQ(r.TypeContenu, QStringLiteral("text/xml"));
        EXPECT_EQ(r.Charset, QStringLiteral("utf-8"));
        EXPECT_EQ(r.Connection, QStringLiteral("close"));
        EXPECT_EQ(r.ProxyConnection, QStringLiteral("close"));
    }
}

TEST_F(TraitementRequeteSoapTest, BasicCredentialsAreDemandedOnlyWhenRequiredAndCheckedByTheVerifier)
{
    const QString corps = QStringLiteral("<e:EchoEntier><AEntier>5</AEntier></e:EchoEntier>");
    auto basic = [](const char* APaire) { return "Basic " + QByteArray(APaire).toBase64().toStdString(); };
    // Without authentication required, nobody is asked.
    EXPECT_EQ(Traiter(Traitement, Post(corps, {{"SOAPAction", ""}})).Statut, 0);

    Traitement.SetAuthentificationRequise(true);
    // No verifier: nothing passes, not even right-looking credentials.
    EXPECT_EQ(Traiter(Traitement, Post(corps, {{"Authorization", basic("SPR:secret")}})).Statut, 403);

    QStringList vus;
    Traitement.SetVerificateurIdentifiants([&vus](const QString& ALogin, const QString& AMotDePasse) {
        vus << ALogin + u'|' + AMotDePasse;
        return ALogin == QStringLiteral("SPR") && AMotDePasse == QStringLiteral("sé:cret");
    });
    struct Cas
    {
        std::string Autorisation;
        int Statut;
    };
    for (const Cas& c : {Cas{"", 401}, Cas{"   ", 401}, Cas{basic("SPR:sé:cret"), 0}, Cas{basic("SPR:faux"), 403},
                         Cas{"Basic ***", 403}, Cas{basic("sansdeuxpoints"), 403}, Cas{"Bearer abc", 403}}) {
        SCOPED_TRACE(c.Autorisation);
        TypeRequeteEssai requete = Post(corps, {{"SOAPAction", ""}});
        if (!c.Autorisation.empty())
            requete.Entetes.push_back({"Authorization", c.Autorisation});
        const TypeReponse r = Traiter(Traitement, requete);
        EXPECT_EQ(r.Statut, c.Statut);
        EXPECT_EQ(r.Authentification, c.Statut == 401 ? QStringLiteral("Basic realm=\"VmSrvAdmin\"") : QString());
        EXPECT_EQ(r.Texte.contains(QStringLiteral("<return")), c.Statut == 0);
    }
    EXPECT_EQ(vus, (QStringList{QStringLiteral("SPR|sé:cret"), QStringLiteral("SPR|faux")}));
}

} // namespace

namespace {

// An envelope past the size the loop parses itself is read on a worker while its answer waits
// (the exchange comes back at each tick, as the server runs it): the loop that serves the
// protocol is held by no parse, whatever the envelope's shape, and the answer or the fault is
// the one the envelope gets when read on the loop.
TEST_F(TraitementRequeteSoapTest, ALargeEnvelopeIsReadOffTheLoopWhileItsAnswerWaits)
{
    const QString remplissage(int(TTraitementRequeteSoap::TailleLectureHorsBoucle), u'x');
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    struct TypeCas
    {
        const char* Nom;
        QString Corps;
        bool Differee;
        const char* Attendu;
    };
    const TypeCas cas[] = {
        {"a call under the size", u"<e:EchoTexte><ATexte>court</ATexte></e:EchoTexte>"_s, false, "court"},
        {"a call past it", u"<e:EchoTexte><ATexte>"_s + remplissage + u"</ATexte></e:EchoTexte>"_s, true, "xxxxxxxx"},
        {"a large envelope that is not one", u"<e:EchoTexte><ATexte>"_s + remplissage + u"</e:EchoTexte>"_s, true,
         "Enveloppe SOAP incorrecte"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto echange = EchangeEssai(Post(c.Corps, entetes));
        Traitement.VerifierEtComposerReponse(*echange);
        EXPECT_EQ(echange->GetReponseDifferee(), c.Differee);
        EXPECT_EQ(Traitement.NombreLecturesEnCours(), c.Differee ? 1u : 0u);
        for (int i = 0; i < 1000 && echange->GetReponseDifferee(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Traitement.VerifierEtComposerReponse(*echange);
        }
        EXPECT_FALSE(echange->GetReponseDifferee());
        EXPECT_EQ(Traitement.NombreLecturesEnCours(), 0u);
        EXPECT_NE(echange->GetTexteReponse().indexOf(QLatin1String(c.Attendu)), -1)
            << echange->GetTexteReponse().left(300).toStdString();
        EXPECT_EQ(echange->GetConnection(), u"close"_s);
    }
}

// A client that sends a large envelope and leaves before its answer never comes back for the
// read: its parsed document goes once it has waited the delay, at the next call of anyone, so
// that sending and leaving again and again piles nothing up.
TEST_F(TraitementRequeteSoapTest, TheReadOfAnExchangeThatLeftIsFreedSoonAfterItEnds)
{
    const QString remplissage(int(TTraitementRequeteSoap::TailleLectureHorsBoucle), u'x');
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    const QString court = u"<e:EchoTexte><ATexte>court</ATexte></e:EchoTexte>"_s;
    Traitement.SetDelaiLectureOrpheline(std::chrono::milliseconds(0));
    for (int i = 0; i < 3; ++i) {
        auto partie =
            EchangeEssai(Post(u"<e:EchoTexte><ATexte>"_s + remplissage + u"</ATexte></e:EchoTexte>"_s, entetes));
        Traitement.VerifierEtComposerReponse(*partie);
        ASSERT_TRUE(partie->GetReponseDifferee());
    }
    // The last one at least is still there (the others may have gone at its own call).
    ASSERT_GE(Traitement.NombreLecturesEnCours(), 1u);
    // Another client's calls free what the ones who left did not come back for.
    for (int i = 0; i < 1000 && Traitement.NombreLecturesEnCours() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto autre = EchangeEssai(Post(court, entetes));
        Traitement.VerifierEtComposerReponse(*autre);
        EXPECT_NE(autre->GetTexteReponse().indexOf(u"court"_s), -1);
    }
    EXPECT_EQ(Traitement.NombreLecturesEnCours(), 0u);
}

// A client that sends large envelopes faster than the workers parse them queues no more reads
// than they can take at once: the others wait deferred, and each is answered in its turn.
TEST_F(TraitementRequeteSoapTest, LargeEnvelopesWaitTheirTurnRatherThanQueueWithoutEnd)
{
    const QString remplissage(int(TTraitementRequeteSoap::TailleLectureHorsBoucle), u'x');
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    const std::size_t maximum = TTraitementRequeteSoap::LecturesHorsBoucleMax();
    std::vector<Ref<TEchangeConnexionHttp>> echanges;
    for (std::size_t i = 0; i < 3 * maximum; ++i) {
        echanges.push_back(
            EchangeEssai(Post(u"<e:EchoTexte><ATexte>"_s + remplissage + u"</ATexte></e:EchoTexte>"_s, entetes)));
        Traitement.VerifierEtComposerReponse(*echanges.back());
        ASSERT_TRUE(echanges.back()->GetReponseDifferee());
        EXPECT_LE(Traitement.NombreLecturesEnCours(), maximum);
    }
    Servir(echanges, [&] { EXPECT_LE(Traitement.NombreLecturesEnCours(), maximum); });
    for (auto& e : echanges) {
        EXPECT_FALSE(e->GetReponseDifferee());
        EXPECT_NE(e->GetTexteReponse().indexOf(u"xxxxxxxx"_s), -1);
    }
    EXPECT_EQ(Traitement.NombreLecturesEnCours(), 0u);
}

// Each read off the loop holds its envelope and then its document: together they hold no more
// than the bound of their envelopes (one alone may reach it), the others wait deferred, and
// everything is given back once the last document is freed.
TEST_F(TraitementRequeteSoapTest, TheReadsOffTheLoopTogetherStayWithinTheirBound)
{
    // The documents other tests left to the workers are freed first.
    QThreadPool::globalInstance()->waitForDone();
    // The bound follows the envelopes' cap.
    Invocateur.Limites().TailleMax = 512 * 1024;
    const std::size_t borne = Traitement.OctetsLecturesHorsBoucleMax();
    ASSERT_EQ(borne, 512u * 1024);
    const QString remplissage(int(borne / 2 + 1), u'x');
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    std::vector<Ref<TEchangeConnexionHttp>> echanges;
    for (std::size_t i = 0; i < TTraitementRequeteSoap::LecturesHorsBoucleMax(); ++i) {
        echanges.push_back(
            EchangeEssai(Post(u"<e:EchoTexte><ATexte>"_s + remplissage + u"</ATexte></e:EchoTexte>"_s, entetes)));
        Traitement.VerifierEtComposerReponse(*echanges.back());
        ASSERT_TRUE(echanges.back()->GetReponseDifferee());
        EXPECT_EQ(Traitement.NombreLecturesEnCours(), 1u) << "two are past the bound";
    }
    Servir(echanges, [&] {
        EXPECT_LE(Traitement.NombreLecturesEnCours(), 1u);
        EXPECT_LE(TTraitementRequeteSoap::OctetsLecturesHorsBoucle(), borne)
            << "a read waits for the one before to be freed";
    });
    for (auto& e : echanges) {
        EXPECT_FALSE(e->GetReponseDifferee());
        EXPECT_NE(e->GetTexteReponse().indexOf(u"xxxxxxxx"_s), -1);
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(TTraitementRequeteSoap::OctetsLecturesHorsBoucle(), 0u);
}

// The last client sent a large envelope and left before its answer: nobody calls again, yet its
// document goes once it has waited the delay, and with it the reads' part of their bound.
TEST_F(TraitementRequeteSoapTest, TheReadOfTheLastExchangeThatLeftIsFreedWithoutAnotherCall)
{
    ApplicationGuiEssai();
    QThreadPool::globalInstance()->waitForDone();
    const QString remplissage(int(TTraitementRequeteSoap::TailleLectureHorsBoucle), u'x');
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    Traitement.SetDelaiLectureOrpheline(std::chrono::milliseconds(50));
    auto partie = EchangeEssai(Post(u"<e:EchoTexte><ATexte>"_s + remplissage + u"</ATexte></e:EchoTexte>"_s, entetes));
    Traitement.VerifierEtComposerReponse(*partie);
    ASSERT_TRUE(partie->GetReponseDifferee());
    ASSERT_EQ(Traitement.NombreLecturesEnCours(), 1u);
    EXPECT_TRUE(AttendreEvenements([&] { return Traitement.NombreLecturesEnCours() == 0; }, 10'000));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(TTraitementRequeteSoap::OctetsLecturesHorsBoucle(), 0u);
}

// A large envelope waits for room in the bound: smaller ones that come after it and would still
// fit wait behind it, so that a stream of them cannot hold it back for ever.
TEST_F(TraitementRequeteSoapTest, ALargeEnvelopeWaitingForRoomIsNotOvertakenBySmallerOnes)
{
    QThreadPool::globalInstance()->waitForDone();
    Invocateur.Limites().TailleMax = 512 * 1024;
    const std::vector<TypeEnteteHttp> entetes{{"SOAPAction", "\"urn:OVSvcAdminControleur-PortEcho#EchoTexte\""},
                                              {"Content-Type", "text/xml"}};
    const auto echange = [&](int ATaille) {
        return EchangeEssai(
            Post(u"<e:EchoTexte><ATexte>"_s + QString(ATaille, u'x') + u"</ATexte></e:EchoTexte>"_s, entetes));
    };
    const int petite = int(TTraitementRequeteSoap::TailleLectureHorsBoucle) + 1;
    std::vector<Ref<TEchangeConnexionHttp>> echanges{echange(petite), echange(480 * 1024)};
    for (auto& e : echanges)
        Traitement.VerifierEtComposerReponse(*e);
    ASSERT_EQ(Traitement.NombreLecturesEnCours(), 1u) << "the large one waits for room";
    for (int i = 0; i < 3; ++i) {
        echanges.push_back(echange(petite));
        Traitement.VerifierEtComposerReponse(*echanges.back());
        EXPECT_TRUE(echanges.back()->GetReponseDifferee());
        EXPECT_EQ(Traitement.NombreLecturesEnCours(), 1u) << "a small one that comes later waits behind it";
    }
    // Each tick, the large one's before the later ones: it is read next.
    bool grandeLue = false;
    Servir(echanges, [&] {
        if (!echanges[1]->GetReponseDifferee())
            grandeLue = true;
        for (std::size_t i = 2; i < echanges.size(); ++i) {
            if (!echanges[i]->GetReponseDifferee()) {
                EXPECT_TRUE(grandeLue) << "a later one answered before the large one";
            }
        }
    });
    for (auto& e : echanges) {
        EXPECT_FALSE(e->GetReponseDifferee());
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(TTraitementRequeteSoap::OctetsLecturesHorsBoucle(), 0u);
}

} // namespace
