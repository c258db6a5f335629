// Runs what a client posts to the SOAP service through the envelope reader, the RPC/encoded
// reader and the invoker of the Echo port type (every type form, references included), and
// reads the answer back: whatever comes in, the answer or fault is a well-formed document, and so
// is the body the traces write of it (or a note of its size).
//
// Input: the bytes of the posted envelope, as they are; it is read again as for a caller whom
// every check refuses, from its start alone. A crash, a hang, a leak, a sanitizer
// report or an answer that does not parse is a finding.

#include "soap/InvocateurSoap.h"
#include "soap/TraceEnveloppeSoap.h"
#include "soap/tests/ServiceEchoSoap.h"
#include "tests/fuzz/CiblesFuzz.h"

#include "platform/Unites.h"
#include "platform/xml/DomXml.h"

#include <cstdint>
#include <memory>

using namespace orv;

namespace {

TRegistreSoap& Registre()
{
    static TRegistreSoap registre(QStringLiteral("OVAdminControleur"), QStringLiteral("urn:OVSvcAdminControleur"),
                                  QStringLiteral("urn:OVSvcAdminControleur-Types"));
    return registre;
}

} // namespace

static int InitialiserFuzzEnveloppeSoap()
{
    Registre().Recenser<IServiceEchoSoap>(QStringLiteral("Echo"),
                                          [] { return Ref<IInterface>(CreerRef<TServiceEchoSoap>()->AsIInterface()); });
    return 0;
}

static int EssayerFuzzEnveloppeSoap(const uint8_t* AData, size_t ATaille)
{
    static TInvocateurSoap invocateur(Registre());
    const QByteArray requete(reinterpret_cast<const char*>(AData), qsizetype(ATaille));
    QByteArray reponse;
    // The first byte, when there is one, also picks the version of a fault on unreadable input.
    const TypeVersionSoap version = ATaille > 0 && (AData[0] & 1) ? TypeVersionSoap::VS_12 : TypeVersionSoap::VS_11;
    const auto lecture = TInvocateurSoap::Lire(requete, invocateur.Limites());
    invocateur.Invoquer(QString(), *lecture, reponse, version);
    TDocumentXml relu;
    try {
        relu.ChargerOctets(reponse);
    } catch (const EXmlError&) {
        __builtin_trap(); // an answer that no client can read
    }
    const QString trace = TraceEnveloppeSoap(*lecture, int64_t(ATaille));
    if (!trace.startsWith(u'[')) {
        try {
            relu.ChargerTexte(trace);
        } catch (const EXmlError&) {
            __builtin_trap(); // the serialisation of the traces broke the document
        }
    }
    // The same envelope for a caller whom every check refuses: its start is read alone, up to
    // whatever call it names, and the answer is still a document.
    const TControleAvantLectureSoap refusTout{
        QString(), [](const QString&) { return std::make_exception_ptr(Exception(QStringLiteral("refusé"))); }};
    const auto refusee = TInvocateurSoap::Lire(requete, invocateur.Limites(), &refusTout);
    QByteArray reponseRefus;
    invocateur.Invoquer(QString(), *refusee, reponseRefus, version);
    try {
        relu.ChargerOctets(reponseRefus);
    } catch (const EXmlError&) {
        __builtin_trap();
    }
    if (!TraceEnveloppeSoap(*refusee, int64_t(ATaille)).startsWith(u'[') && refusee->RefuseeDesLaTete)
        __builtin_trap(); // a body never read cannot be traced
    return 0;
}

ORV_CIBLE_FUZZ(enveloppe_soap, InitialiserFuzzEnveloppeSoap, EssayerFuzzEnveloppeSoap)
