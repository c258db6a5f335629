#pragma once
// What the SOAP tests share: the registry holding the Echo port type under the
// administration's names, and envelopes written around a body.

#include "soap/InvocateurSoap.h"
#include "soap/tests/ServiceEchoSoap.h"

#include <QString>

namespace orv::essai {

inline constexpr char EspaceEcho[] = "urn:OVSvcAdminControleur-PortEcho";
inline constexpr char EspaceTypesEcho[] = "urn:OVSvcAdminControleur-Types";

inline std::unique_ptr<TRegistreSoap> RegistreEcho()
{
    auto registre =
        std::make_unique<TRegistreSoap>(QStringLiteral("OVAdminControleur"), QStringLiteral("urn:OVSvcAdminControleur"),
                                        QString::fromLatin1(EspaceTypesEcho));
    registre->Recenser<IServiceEchoSoap>(QStringLiteral("Echo"),
                                         [] { return Ref<IInterface>(CreerRef<TServiceEchoSoap>()->AsIInterface()); });
    return registre;
}

// A SOAP 1.1 (or 1.2) envelope around ACorps, with the prefixes a client of ours would declare:
// soap, xsi, xsd, enc (the encoding of that version) and e (the Echo port).
inline QByteArray Enveloppe(const QString& ACorps, bool ASoap12 = false)
{
    const QString env = ASoap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-envelope")
                                : QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    const QString enc = ASoap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-encoding")
                                : QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<soap:Envelope xmlns:soap=\"%1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:enc=\"%2\" xmlns:e=\"%3\">"
                           "<soap:Body>")
                .arg(env, enc, QString::fromLatin1(EspaceEcho)) +
            ACorps + QStringLiteral("</soap:Body></soap:Envelope>"))
        .toUtf8();
}

} // namespace orv::essai
