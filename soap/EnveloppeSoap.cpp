#include "soap/EnveloppeSoap.h"

#include "platform/text/Format.h"

namespace orv {

using namespace Qt::StringLiterals;

namespace {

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
    FCorps = {};
    FAppel = {};
    FVersionConnue = false;
    try {
        FDocument.ChargerOctets(AOctets, ALimites.TailleMax, ALimites.Xml);
    } catch (const EXmlError& E) {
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
    FVersionConnue = true;

    for (TNoeudXml n = PremierElement(racine); n; n = ElementSuivant(n)) {
        if (n.EspaceNoms() != espace)
            continue;
        const QString nom = n.NomLocal();
        if (nom == u"Header"_s) {
            for (TNoeudXml h = PremierElement(n); h; h = ElementSuivant(h)) {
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
    for (TNoeudXml n = PremierElement(FCorps); n; n = ElementSuivant(n)) {
        if (n.AttributNS(u"root"_s, QString::fromLatin1(EspacesSoap::Encodage11)).trimmed() == u"0"_s)
            continue;
        FAppel = n;
        break;
    }
    if (!FAppel)
        throw EFauteSoap(ConstantesSoap_RS_PasDAppel());
}

} // namespace orv
