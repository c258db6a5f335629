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
std::unique_ptr<TRegistreSoap> CreerRegistreSoapAdmin();

} // namespace orv
