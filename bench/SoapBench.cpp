// A typical administration call through the SOAP layer (envelope read, dispatch to the port
// type's implementation, answer written), against libxml2 parsing the same envelope alone: as
// two benchmarks (the ratios printed at the end) and alternated within the same iterations (the
// counter soap/libxml2). Then the worst envelopes the bounds let through at the body's cap against
// a plain one of the same size: the whole call, and the part the loop that serves the protocol
// runs (its longest call is the loop's longest stall).

#include "bench/support/Bancs.h"
#include "soap/InvocateurSoap.h"
#include "soap/TraitementRequeteSoap.h"

#include "foundation/ObjetInterfacable.h"
#include "platform/rtti/InterfaceInvocable.h"

#include <benchmark/benchmark.h>

#include <QStringEncoder>

#include <algorithm>
#include <chrono>

#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace orv;

namespace {

struct TypeParametresPublicationBanc
{
    QString AdresseIPEcoute;
    QString PortTcpEcoute;
    bool Chiffre = false;
    QString Racine;
    std::vector<QString> AdressesIPLocale;
    QString NomMachineLocal;
    TDateTime DateDerniereUtilisation;
};
BOOST_DESCRIBE_STRUCT(TypeParametresPublicationBanc, (),
                      (AdresseIPEcoute, PortTcpEcoute, Chiffre, Racine, AdressesIPLocale, NomMachineLocal,
                       DateDerniereUtilisation))

struct TypeInfosServeurDonneesBanc
{
    QString GUID;
    QString NomSysteme;
    QString NomPublie;
    QString FichierBase;
    TypeParametresPublicationBanc ParametresPublication;
};
BOOST_DESCRIBE_STRUCT(TypeInfosServeurDonneesBanc, (),
                      (GUID, NomSysteme, NomPublie, FichierBase, ParametresPublication))

// clang-format off
#define ORV_METHODES_ISWInfosServeursBanc(METHODE)                                                   \
    METHODE(ccStdCall, TypeInfosServeurDonneesBanc, GetInfosServeurDonnees, (const, QString, AGUID))  \
    METHODE(ccStdCall, void, SetNomPublieServeurDonnees, (const, QString, AGUID), (const, QString, ANomPublie))
// clang-format on
struct ISWInfosServeursBanc : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWInfosServeursBanc, IInvokable, "{6E2D4B71-0A93-4C5F-8E16-B7D93A0C2F48}")
};

class TSWInfosServeursBanc : public TObjetInterfacable, public ISWInfosServeursBanc
{
    ORV_CLASSE(TSWInfosServeursBanc, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWInfosServeursBanc)
public:
    TypeInfosServeurDonneesBanc GetInfosServeurDonnees(const QString& AGUID) override
    {
        TypeInfosServeurDonneesBanc r;
        r.GUID = AGUID;
        r.NomSysteme = QStringLiteral("SRV-PLANNING-01");
        r.NomPublie = QStringLiteral("Planning de l'université");
        r.FichierBase = QStringLiteral("/var/lib/orventa/bases/planning-2026.obd");
        r.ParametresPublication.AdresseIPEcoute = QStringLiteral("0.0.0.0");
        r.ParametresPublication.PortTcpEcoute = QStringLiteral("49301");
        r.ParametresPublication.Chiffre = true;
        r.ParametresPublication.Racine = QStringLiteral("/planning");
        r.ParametresPublication.AdressesIPLocale = {QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.5")};
        r.ParametresPublication.NomMachineLocal = QStringLiteral("srv-planning-01");
        r.ParametresPublication.DateDerniereUtilisation = EncodeDateTime(2026, 12, 14, 9, 30, 0, 0);
        return r;
    }
    void SetNomPublieServeurDonnees(const QString&, const QString& ANomPublie) override { FNom = ANomPublie; }

private:
    QString FNom;
};

TRegistreSoap& Registre()
{
    static TRegistreSoap registre = [] {
        TRegistreSoap r(QStringLiteral("OVAdminControleur"), QStringLiteral("urn:OVSvcAdminControleur"),
                        QStringLiteral("urn:OVSvcAdminControleur-Types"));
        return r;
    }();
    static const bool recense = [] {
        registre.Recenser<ISWInfosServeursBanc>(QStringLiteral("InfosServeurs"), [] {
            return Ref<IInterface>(CreerRef<TSWInfosServeursBanc>()->AsIInterface());
        });
        return true;
    }();
    (void)recense;
    return registre;
}

// As a client of the administration writes them: xsi:type on every value.
QByteArray Enveloppe(const char* AAppel)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">
  <SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">
    <NS1:)") +
           AAppel + R"(
  </SOAP-ENV:Body>
</SOAP-ENV:Envelope>)";
}

const QByteArray& EnveloppeLecture()
{
    static const QByteArray e = Enveloppe(
        R"(GetInfosServeurDonnees xmlns:NS1="urn:OVSvcAdminControleur-PortInfosServeurs">
      <AGUID xsi:type="xsd:string">{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}</AGUID>
    </NS1:GetInfosServeurDonnees>)");
    return e;
}

const QByteArray& EnveloppeEcriture()
{
    static const QByteArray e = Enveloppe(
        R"(SetNomPublieServeurDonnees xmlns:NS1="urn:OVSvcAdminControleur-PortInfosServeurs">
      <AGUID xsi:type="xsd:string">{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}</AGUID>
      <ANomPublie xsi:type="xsd:string">Planning de l'université 2026-2027</ANomPublie>
    </NS1:SetNomPublieServeurDonnees>)");
    return e;
}

// The body cap, filled around the read call: one text value that fills it, and the worst shapes
// the envelope's bounds let through: as many elements of the most attributes as the total of
// attributes allows, then as many empty elements as the bound on elements allows, then text; the
// same under as many levels and namespaces in scope as the bounds allow, every attribute under
// a prefix only the root binds; and the first in UTF-16, which is counted once made UTF-8.
constexpr qsizetype TailleCorpsMax = 10'485'760;

// AOuverture and AFermeture go around the filling, AUnite is the character's size in bytes of
// the text that will be sent (2 in UTF-16: its mark, and the declaration's "UTF-16" one character
// longer, are left room), so that the envelope sent fills the cap.
QByteArray CompleterAuPlafond(QByteArray AEntete, const QByteArray& AOuverture = {}, const QByteArray& AFermeture = {},
                              qsizetype AUnite = 1)
{
    // In the header, which the reader walks whole, rather than in the call, whose values are
    // bounded apart: the call stays the plain read call and is answered.
    QByteArray r = EnveloppeLecture();
    const QByteArray debut = "<SOAP-ENV:Header>" + AOuverture;
    const QByteArray fin = "<B></B>" + AFermeture + "</SOAP-ENV:Header>";
    const qsizetype reste =
        TailleCorpsMax / AUnite - r.size() - debut.size() - fin.size() - AEntete.size() - (AUnite > 1 ? 2 : 0);
    AEntete = debut + AEntete + "<B>" + QByteArray(std::max<qsizetype>(reste, 0), 'x') + "</B>" + AFermeture +
              "</SOAP-ENV:Header>";
    r.insert(r.indexOf("<SOAP-ENV:Body"), AEntete);
    return r;
}

const QByteArray& EnveloppeSimpleAuPlafond()
{
    static const QByteArray e = CompleterAuPlafond(QByteArray());
    return e;
}

// As many elements of the most attributes (each under APrefixe) as the total allows, then empty
// elements up to the bound on elements; the envelope's own come first in the counts.
QByteArray ElementsAuxBornes(const QByteArray& APrefixe)
{
    const TypeLimitesXml limites = TypeLimitesSoap{}.Xml;
    QByteArray elements;
    const int64_t parElement = limites.AttributsParElement;
    const int64_t avecAttributs = (limites.Attributs - 64) / parElement;
    for (int64_t i = 0; i < avecAttributs; ++i) {
        elements += "<" + APrefixe + "a";
        for (int64_t j = 0; j < parElement; ++j)
            elements += " " + APrefixe + "a" + QByteArray::number(j) + "=\"1\"";
        elements += "/>";
    }
    for (int64_t i = avecAttributs; i < limites.Elements - 200; ++i)
        elements += "<" + APrefixe + "b/>";
    return elements;
}

const QByteArray& EnveloppePireAuPlafond()
{
    static const QByteArray e = CompleterAuPlafond(ElementsAuxBornes(QByteArray()));
    return e;
}

const QByteArray& EnveloppeEspacesAuPlafond()
{
    static const QByteArray e = [] {
        const TypeLimitesXml limites = TypeLimitesSoap{}.Xml;
        // The envelope declares four namespaces and opens three levels above the nest.
        const int64_t niveaux = limites.Profondeur - 4;
        const int64_t espaces = limites.EspacesDeNoms - 4;
        QByteArray ouverture;
        QByteArray fermeture;
        for (int64_t i = 0; i < niveaux; ++i) {
            ouverture += "<n";
            if (i < espaces)
                ouverture += " xmlns:e" + QByteArray::number(i) + "=\"urn:e" + QByteArray::number(i) + "\"";
            ouverture += ">";
            fermeture += "</n>";
        }
        return CompleterAuPlafond(ElementsAuxBornes("xsd:"), ouverture, fermeture);
    }();
    return e;
}

const QByteArray& EnveloppeUtf16AuPlafond()
{
    static const QByteArray e = [] {
        QByteArray texte = CompleterAuPlafond(ElementsAuxBornes(QByteArray()), {}, {}, 2);
        texte.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
        QStringEncoder codeur(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return QByteArray(codeur(QString::fromUtf8(texte)));
    }();
    return e;
}

// A call as the SOAP handler runs it: an envelope past the handler's size is read, and its
// document freed, on a worker, the rest on the loop that serves the protocol; a smaller one all
// on the loop. The time is the whole call's, or with ABoucleSeule the loop's part alone; the
// counter stall_ms is the loop's longest part in one call.
void Invoquer(benchmark::State& AEtat, const QByteArray& AEnveloppe, const char* AAction, bool ABoucleSeule = false)
{
    using Horloge = std::chrono::steady_clock;
    TInvocateurSoap invocateur(Registre());
    const QString action = QString::fromLatin1(AAction);
    QByteArray reponse;
    if (invocateur.Invoquer(action, AEnveloppe, reponse))
        Sortir(reponse.constData());
    const bool horsBoucle = AEnveloppe.size() > TTraitementRequeteSoap::TailleLectureHorsBoucle;
    std::chrono::nanoseconds arret{0};
    for (auto _ : AEtat) {
        const auto t0 = Horloge::now();
        auto lecture = TInvocateurSoap::Lire(AEnveloppe, invocateur.Limites());
        const auto t1 = Horloge::now();
        invocateur.Invoquer(action, *lecture, reponse);
        benchmark::DoNotOptimize(reponse.constData());
        const auto t2 = Horloge::now();
        lecture.reset();
        const auto t3 = Horloge::now();
        const std::chrono::nanoseconds boucle = horsBoucle ? t2 - t1 : t3 - t0;
        arret = std::max(arret, boucle);
        if (ABoucleSeule)
            AEtat.SetIterationTime(std::chrono::duration<double>(boucle).count());
    }
    AEtat.counters["stall_ms"] = double(arret.count()) / 1e6;
    AEtat.SetLabel(std::to_string(AEnveloppe.size()) + " B in, " + std::to_string(reponse.size()) + " B out");
}

void AnalyserSeul(benchmark::State& AEtat, const QByteArray& AEnveloppe)
{
    xmlInitParser();
    for (auto _ : AEtat) {
        xmlDocPtr doc = xmlReadMemory(AEnveloppe.constData(), int(AEnveloppe.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

// Both in the same iterations, one after the other: on a machine others load, the ratio of
// two runs taken seconds apart says more of the load than of the code.
void Alterner(benchmark::State& AEtat, const QByteArray& AEnveloppe, const char* AAction)
{
    TInvocateurSoap invocateur(Registre());
    const QString action = QString::fromLatin1(AAction);
    QByteArray reponse;
    xmlInitParser();
    std::chrono::nanoseconds soap{0};
    std::chrono::nanoseconds analyse{0};
    for (auto _ : AEtat) {
        const auto t0 = std::chrono::steady_clock::now();
        invocateur.Invoquer(action, AEnveloppe, reponse);
        benchmark::DoNotOptimize(reponse.constData());
        const auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadMemory(AEnveloppe.constData(), int(AEnveloppe.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
        const auto t2 = std::chrono::steady_clock::now();
        soap += t1 - t0;
        analyse += t2 - t1;
    }
    if (analyse.count() > 0)
        AEtat.counters["soap/libxml2"] = double(soap.count()) / double(analyse.count());
}

void BM_AlternanceLecture(benchmark::State& AEtat)
{
    Alterner(AEtat, EnveloppeLecture(), "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetInfosServeurDonnees\"");
}
BENCHMARK(BM_AlternanceLecture)->Unit(benchmark::kMicrosecond);

void BM_AlternanceEcriture(benchmark::State& AEtat)
{
    Alterner(AEtat, EnveloppeEcriture(), "\"urn:OVSvcAdminControleur-PortInfosServeurs#SetNomPublieServeurDonnees\"");
}
BENCHMARK(BM_AlternanceEcriture)->Unit(benchmark::kMicrosecond);

void BM_AppelLectureSoap(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeLecture(), "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetInfosServeurDonnees\"");
}
BENCHMARK(BM_AppelLectureSoap)->Unit(benchmark::kMicrosecond);

void BM_AnalyseLectureLibxml2(benchmark::State& AEtat)
{
    AnalyserSeul(AEtat, EnveloppeLecture());
}
BENCHMARK(BM_AnalyseLectureLibxml2)->Unit(benchmark::kMicrosecond);

void BM_AppelEcritureSoap(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeEcriture(), "\"urn:OVSvcAdminControleur-PortInfosServeurs#SetNomPublieServeurDonnees\"");
}
BENCHMARK(BM_AppelEcritureSoap)->Unit(benchmark::kMicrosecond);

void BM_AnalyseEcritureLibxml2(benchmark::State& AEtat)
{
    AnalyserSeul(AEtat, EnveloppeEcriture());
}
BENCHMARK(BM_AnalyseEcritureLibxml2)->Unit(benchmark::kMicrosecond);

void BM_PireEnveloppeAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppePireAuPlafond(), "");
}
BENCHMARK(BM_PireEnveloppeAuPlafond)->Unit(benchmark::kMillisecond);

void BM_EspacesDeNomsAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeEspacesAuPlafond(), "");
}
BENCHMARK(BM_EspacesDeNomsAuPlafond)->Unit(benchmark::kMillisecond);

void BM_Utf16AuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeUtf16AuPlafond(), "");
}
BENCHMARK(BM_Utf16AuPlafond)->Unit(benchmark::kMillisecond);

void BM_EnveloppeSimpleAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeSimpleAuPlafond(), "");
}
BENCHMARK(BM_EnveloppeSimpleAuPlafond)->Unit(benchmark::kMillisecond);

// The loop's part alone of the same calls, a fixed number of times: a tenth of a millisecond of
// the loop's time costs a second of the worker's, which a time to reach would multiply.
void BM_BouclePireAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppePireAuPlafond(), "", true);
}
BENCHMARK(BM_BouclePireAuPlafond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BoucleEspacesDeNomsAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeEspacesAuPlafond(), "", true);
}
BENCHMARK(BM_BoucleEspacesDeNomsAuPlafond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BoucleUtf16AuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeUtf16AuPlafond(), "", true);
}
BENCHMARK(BM_BoucleUtf16AuPlafond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BoucleSimpleAuPlafond(benchmark::State& AEtat)
{
    Invoquer(AEtat, EnveloppeSimpleAuPlafond(), "", true);
}
BENCHMARK(BM_BoucleSimpleAuPlafond)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(
        argc, argv,
        {{"SOAP read call (parse, dispatch, answer with a record) / libxml2 parse alone (goal <= 3)",
          "BM_AppelLectureSoap", "BM_AnalyseLectureLibxml2"},
         {"SOAP write call (parse, dispatch, answer) / libxml2 parse alone (goal <= 3)", "BM_AppelEcritureSoap",
          "BM_AnalyseEcritureLibxml2"},
         {"whole call, worst envelope the bounds let through at the 10 MiB cap, attributes / a "
          "plain envelope of the same size (worker and loop together)",
          "BM_PireEnveloppeAuPlafond", "BM_EnveloppeSimpleAuPlafond"},
         {"whole call, the same nested as deep and under as many namespaces as the bounds let / a "
          "plain envelope",
          "BM_EspacesDeNomsAuPlafond", "BM_EnveloppeSimpleAuPlafond"},
         {"whole call, the attributes' envelope in UTF-16, 10 MiB sent / a plain envelope", "BM_Utf16AuPlafond",
          "BM_EnveloppeSimpleAuPlafond"},
         {"the loop's part, attributes at the cap / a plain envelope's (goal <= 3; stall_ms no "
          "more than 100 above the plain one's)",
          "BM_BouclePireAuPlafond/iterations:5/manual_time", "BM_BoucleSimpleAuPlafond/iterations:50/manual_time"},
         {"the loop's part, namespaces in scope and depth at the cap / a plain envelope's (goal "
          "<= 3; stall_ms likewise)",
          "BM_BoucleEspacesDeNomsAuPlafond/iterations:5/manual_time",
          "BM_BoucleSimpleAuPlafond/iterations:50/manual_time"},
         {"the loop's part, UTF-16 at the cap / a plain envelope's (goal <= 3; stall_ms likewise)",
          "BM_BoucleUtf16AuPlafond/iterations:5/manual_time", "BM_BoucleSimpleAuPlafond/iterations:50/manual_time"}});
}
