#pragma once
// The controller's SOAP administration service: its registry holding the six port types, in
// the order the WSDL document lists them.

#include "soap/RegistreSoap.h"

#include <memory>

namespace orv {

inline constexpr char16_t NomServiceSoapAdmin[] = u"OVAdminControleur";
inline constexpr char16_t EspaceSoapAdmin[] = u"urn:OVSvcAdminControleur";
inline constexpr char16_t EspaceTypesSoapAdmin[] = u"urn:OVSvcAdminControleur-Types";

void RecenserServicesSoapAdmin(TRegistreSoap& ARegistre);
// The bounds the user base's services keep on the texts and the lists of addresses the server
// setters hand them, declared on port "InfosServeurs" under the services' own names: the reader
// keeps to them as the protocol's does, and a list is refused at the same point with the same
// fault as the service's refusal through the setter. The GUID naming the server, in every
// operation, is bounded too: one past it names no server, as a malformed one.
void DeclarerBornesInfosServeurs(TRegistreSoap& ARegistre);
std::unique_ptr<TRegistreSoap> CreerRegistreSoapAdmin();

} // namespace orv
