#pragma once
// The WSDL document of a SOAP service, written from its registry: one port type, binding and
// port per registered interface, RPC style with SOAP encoding for every input and output, the
// SOAP action "namespace#operation", and the types of ours (records, enumerations, arrays)
// under the registry's types namespace. The ports' locations are "http://{RequestHost}", the
// server's root, "/Port" and the port's name: the WSDL handler puts the request's host in.

#include "soap/RegistreSoap.h"

#include <QString>

namespace orv {

// ARacine: the server's root path ("/ov/administration/controleur"), or empty.
QString GenererWsdl(const TRegistreSoap& ARegistre, const QString& ARacine);

} // namespace orv
