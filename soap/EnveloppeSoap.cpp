/*
 * Finds the version and the call of a SOAP request in two ways. Lire parses the whole document,
 * keeps the nodes of the body and of the call for the decoding that follows, and turns a parse
 * error into a client fault. LireTete walks the tags and stops at the call, so it leaves those
 * nodes nil and sets only the version and the call's namespace and name. A caller that needs the
 * parameters must therefore run Lire, even after LireTete has answered True.
 */
#include "soap/EnveloppeSoap.h"

#include "platform/text/Format.h"
#include "platform/xml/BalisesXml.h"

#include <optional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Text, comments and other nodes between the elements are passed over; nil when the parent holds
// no element, which ends the loops of Lire.
TNoeudXml PremierElement(TNoeudXml AParent)
{
    TNoeudXml n = AParent.PremierEnfant();
    while (n && n.Type() != TypeNoeudXml::Element)
        n = n.Suivant();
    return n;
}

TNoeudXml ElementSuivant(TNoeudXml ANoeud)
{
    TNoeudXml n = ANoeud.Suivant();
    while (n && n.Type() != TypeNoeudXml::Element)
        n = n.Suivant();
    return n;
}

} // namespace

void TEnveloppeSoap::Lire(const QByteArray& AOctets, const TypeLimitesSoap& ALimites)
{
    // The tests on FCorps and FAppel below take nil to mean "not found yet", so whatever an
    // earlier reading left must go first.
    FCorps = {};
    FAppel = {};
    FVersionConnue = false;
    try {
        FDocument.ChargerOctets(AOctets, ALimites.TailleMax, ALimites.Xml);
    } catch (const EXmlError& E) {
        // Leaves Document() empty after a failed parse. The fault carries the parser's message and
        // the default code, the client's.
        FDocument.Vider();
        throw EFauteSoap(Format(ConstantesSoap_RS_EnveloppeIncorrecte_S(), {E.Message()}));
    }
    const TNoeudXml racine = FDocument.Racine();
    const QString espace = racine.EspaceNoms();
    if (racine.NomLocal() != u"Envelope"_s)
        throw EFauteSoap(ConstantesSoap_RS_PasDEnveloppe());
    if (espace == QLatin1StringView(EspacesSoap::Enveloppe11))
        FVersion = TypeVersionSoap::VS_11;
    else if (espace == QLatin1StringView(EspacesSoap::Enveloppe12))
        FVersion = TypeVersionSoap::VS_12;
    else
        throw EFauteSoap(ConstantesSoap_RS_PasDEnveloppe(), TypeCodeFauteSoap::CFS_Version);
    // From here on a fault can be answered in the envelope's own version; the two faults above
    // leave it unknown.
    FVersionConnue = true;

    // The loop goes on past the body, so a header placed after it is examined too.
    for (TNoeudXml n = PremierElement(racine); n; n = ElementSuivant(n)) {
        if (n.EspaceNoms() != espace)
            continue;
        const QString nom = n.NomLocal();
        if (nom == u"Header"_s) {
            for (TNoeudXml h = PremierElement(n); h; h = ElementSuivant(h)) {
                // The attribute counts only in the envelope's own namespace. "1" and "true" demand
                // understanding; with any other value the header is ignored.
                const QString compris = h.AttributNS(u"mustUnderstand"_s, espace).trimmed();
                if (compris == u"1"_s || compris == u"true"_s)
                    throw EFauteSoap(Format(ConstantesSoap_RS_EnteteObligatoire_S(), {h.NomLocal().left(64)}),
                                     TypeCodeFauteSoap::CFS_EnteteNonCompris);
            }
        } else if (nom == u"Body"_s && !FCorps) {
            FCorps = n;
        }
    }
    if (!FCorps)
        throw EFauteSoap(ConstantesSoap_RS_PasDeCorps());
    // An element marked root="0" is a value that references point to: in a body holding such an
    // element and then Op, the call is Op.
    for (TNoeudXml n = PremierElement(FCorps); n; n = ElementSuivant(n)) {
        if (n.AttributNS(u"root"_s, QString::fromLatin1(EspacesSoap::Encodage11)).trimmed() == u"0"_s)
            continue;
        FAppel = n;
        break;
    }
    if (!FAppel)
        throw EFauteSoap(ConstantesSoap_RS_PasDAppel());
    FEspaceAppel = FAppel.EspaceNoms();
    FNomAppel = FAppel.NomLocal();
}

bool TEnveloppeSoap::LireTete(const QByteArray& AOctets, const TypeLimitesSoap& ALimites)
{
    FCorps = {};
    FAppel = {};
    FVersionConnue = false;
    // The result at the end rests on FNomAppel being empty when no call was met.
    FEspaceAppel.clear();
    FNomAppel.clear();
    // The fault is raised once the parser has let go: nothing may be thrown through it.
    std::optional<EFauteSoap> faute;
    QString espace;
    // The envelope's child the tags are in: its headers, its first body, or anything else.
    enum class TypeDans : uint8_t { Autre, Entete, Corps };
    TypeDans dans = TypeDans::Autre;
    bool corpsVu = false;
    const QString encodage = QString::fromLatin1(EspacesSoap::Encodage11);
    const bool arrete = ParcourirBalisesXml(AOctets, ALimites.TailleMax, ALimites.Xml, [&](const TBaliseXml& ABalise) {
        // Depth 0 is the envelope, depth 1 its headers and body, depth 2 the header entries and
        // the call. Answering True goes on to the next tag, False ends the walk.
        if (ABalise.Profondeur == 0) {
            if (ABalise.Fin)
                return true;
            espace = ABalise.EspaceNoms;
            if (ABalise.NomLocal != u"Envelope"_s) {
                faute.emplace(ConstantesSoap_RS_PasDEnveloppe());
                return false;
            }
            if (espace == QLatin1StringView(EspacesSoap::Enveloppe11)) {
                FVersion = TypeVersionSoap::VS_11;
            } else if (espace == QLatin1StringView(EspacesSoap::Enveloppe12)) {
                FVersion = TypeVersionSoap::VS_12;
            } else {
                faute.emplace(ConstantesSoap_RS_PasDEnveloppe(), TypeCodeFauteSoap::CFS_Version);
                return false;
            }
            FVersionConnue = true;
            return true;
        }
        if (ABalise.Profondeur == 1) {
            if (ABalise.Fin) {
                // The first body ended without a call: Lire says so, after what follows it.
                if (dans == TypeDans::Corps)
                    return false;
                dans = TypeDans::Autre;
                return true;
            }
            // Each child starts as Autre, so what lies under an element of another namespace is
            // neither checked as a header nor taken for the call.
            dans = TypeDans::Autre;
            if (ABalise.EspaceNoms == espace) {
                if (ABalise.NomLocal == u"Header"_s)
                    dans = TypeDans::Entete;
                else if (ABalise.NomLocal == u"Body"_s && !corpsVu)
                    dans = TypeDans::Corps;
                corpsVu = corpsVu || dans == TypeDans::Corps;
            }
            return true;
        }
        // End tags at this depth and all that lies deeper, such as a header's content, say nothing
        // about the call.
        if (ABalise.Profondeur != 2 || ABalise.Fin)
            return true;
        if (dans == TypeDans::Entete) {
            const QString compris = ABalise.AttributNS(u"mustUnderstand"_s, espace).trimmed();
            if (compris == u"1"_s || compris == u"true"_s) {
                faute.emplace(Format(ConstantesSoap_RS_EnteteObligatoire_S(), {ABalise.NomLocal.left(64)}),
                              TypeCodeFauteSoap::CFS_EnteteNonCompris);
                return false;
            }
        } else if (dans == TypeDans::Corps && ABalise.AttributNS(u"root"_s, encodage).trimmed() != u"0"_s) {
            FEspaceAppel = ABalise.EspaceNoms;
            FNomAppel = ABalise.NomLocal;
            // Stopping here keeps the cost to the start of the text; a header placed after the
            // body is left to Lire.
            return false;
        }
        return true;
    });
    if (faute)
        throw *faute;
    // The walk also stops at the end of a first body without a call: the name is then still empty,
    // and the answer is False.
    return arrete && !FNomAppel.isEmpty();
}

} // namespace orv
