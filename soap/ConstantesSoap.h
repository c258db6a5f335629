#pragma once
// The namespaces the SOAP layer reads and writes, the bounds it keeps on what a client sends,
// and the fault it raises: a failure that reaches the client as a SOAP fault.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/xml/DomXml.h"

#include <QString>
#include <cstdint>

namespace orv {

namespace EspacesSoap {
inline constexpr char Enveloppe11[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char Enveloppe12[] = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr char Encodage11[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char Encodage12[] = "http://www.w3.org/2003/05/soap-encoding";
inline constexpr char Xsd[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char Xsi[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char Wsdl[] = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr char WsdlSoap[] = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr char TransportHttp[] = "http://schemas.xmlsoap.org/soap/http";
} // namespace EspacesSoap

enum class TypeVersionSoap : uint8_t { VS_11, VS_12 };

// What one envelope may make the reader do. The document's size is bounded before parsing
// (and libxml2 stops at 256 levels of elements); references are bounded here, since a few of
// them pointing at each other would otherwise make a small document decode into a huge value.
struct TypeLimitesSoap
{
    int64_t TailleMax = 10'485'760;
    // Values decoded in one call, each array item and field counted.
    int64_t NombreValeursMax = 100'000;
    // References followed in one call, and how deep values (and the references within them) nest.
    int32_t NombreReferencesMax = 10'000;
    int32_t ProfondeurMax = 64;
    // Counted over the bytes before the parser sees them (its work grows with the square of an
    // element's attributes, with the elements, and for each prefix with the elements above and
    // the namespaces declared there): room for as many values as above, each with its type and
    // reference attributes, nested as deep as above under the envelope, its body, the call and
    // its parameter, and a root's namespace declarations. An envelope is read for its values
    // alone.
    TypeLimitesXml Xml{64, 250'000, 150'000, 72, 64, true};
};

ORV_RESOURCESTRING(ConstantesSoap_RS_EnveloppeIncorrecte_S, u"Enveloppe SOAP incorrecte : %s")
ORV_RESOURCESTRING(ConstantesSoap_RS_PasDEnveloppe, u"Le document n'est pas une enveloppe SOAP")
ORV_RESOURCESTRING(ConstantesSoap_RS_PasDeCorps, u"L'enveloppe SOAP n'a pas de corps")
ORV_RESOURCESTRING(ConstantesSoap_RS_PasDAppel, u"Le corps de l'enveloppe SOAP ne contient aucun appel")
ORV_RESOURCESTRING(ConstantesSoap_RS_EnteteObligatoire_S, u"L'en-tête SOAP « %s » doit être compris et ne l'est pas")
ORV_RESOURCESTRING(ConstantesSoap_RS_PortInconnu_S, u"Aucun service SOAP n'est recensé sous l'espace de noms « %s »")
ORV_RESOURCESTRING(ConstantesSoap_RS_OperationInconnue_SS, u"L'opération « %s » n'existe pas dans le service « %s »")
ORV_RESOURCESTRING(ConstantesSoap_RS_ActionDiscordante_SS, u"L'action SOAP « %s » ne correspond pas à l'appel « %s »")
ORV_RESOURCESTRING(ConstantesSoap_RS_ParametreManquant_SS, u"Le paramètre « %s » de l'opération « %s » manque")
ORV_RESOURCESTRING(ConstantesSoap_RS_ValeurIncorrecte_SS, u"La valeur « %s » n'est pas du type %s")
ORV_RESOURCESTRING(ConstantesSoap_RS_StructureAttendue_S, u"Une valeur de type %s ne peut pas être un texte")
ORV_RESOURCESTRING(ConstantesSoap_RS_ValeurSimpleAttendue_S, u"Une valeur de type %s ne peut pas contenir d'éléments")
ORV_RESOURCESTRING(ConstantesSoap_RS_ReferenceInconnue_S, u"La référence « %s » ne désigne aucun élément")
ORV_RESOURCESTRING(ConstantesSoap_RS_ReferenceCirculaire_S, u"La référence « %s » mène à elle-même")
ORV_RESOURCESTRING(ConstantesSoap_RS_IdentifiantDouble_S, u"L'identifiant « %s » est donné à plusieurs éléments")
ORV_RESOURCESTRING(ConstantesSoap_RS_TropDeReferences, u"L'enveloppe SOAP contient trop de références")
ORV_RESOURCESTRING(ConstantesSoap_RS_TropDeValeurs, u"L'enveloppe SOAP contient trop de valeurs")
ORV_RESOURCESTRING(ConstantesSoap_RS_TropProfond, u"Les valeurs de l'enveloppe SOAP sont trop imbriquées")
ORV_RESOURCESTRING(ConstantesSoap_RS_TypeNonPrisEnCharge_SS,
                   u"Le type %s de l'opération « %s » ne peut pas passer par SOAP")
ORV_RESOURCESTRING(ConstantesSoap_RS_PortDeja_S, u"Un service SOAP est déjà recensé sous l'espace de noms « %s »")
ORV_RESOURCESTRING(ConstantesSoap_RS_ServiceIndisponible_S, u"Le service SOAP « %s » n'a pas pu être créé")
ORV_RESOURCESTRING(ConstantesSoap_RS_ErreurInterne, u"Erreur interne du service")

// Who is at fault: the client's request (Client, Sender in SOAP 1.2), the server (Server,
// Receiver), an envelope of another version, or a header that had to be understood.
enum class TypeCodeFauteSoap : uint8_t { CFS_Client, CFS_Serveur, CFS_Version, CFS_EnteteNonCompris };

class EFauteSoap : public Exception
{
    ORV_CLASSE(EFauteSoap, Exception)
public:
    explicit EFauteSoap(const QString& AMessage = QString(), TypeCodeFauteSoap ACode = TypeCodeFauteSoap::CFS_Client)
        : Exception(AMessage), FCode(ACode)
    {}
    TypeCodeFauteSoap Code() const { return FCode; }

private:
    TypeCodeFauteSoap FCode;
};

} // namespace orv
