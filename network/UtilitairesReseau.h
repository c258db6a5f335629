#pragma once
// The local machine's name and addresses, service names, which program holds a port, the class
// of a port number, and the URLs under which a published server is reached. Nothing is kept
// between calls.

#include "foundation/Type_UrlDecomposee.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(UtilitairesReseau_RS_EchecGetNetworkParams_DS,
                   u"Impossible d'accéder aux paramètres réseau (0x%.8x) : %s")
// How the screens word the answers 1, 2 and 3 of VerifierPort.
ORV_RESOURCESTRING(UtilitairesReseau_RS_ServiceIntrouvable_S,
                   u"Impossible de trouver le service %s. Vérifier l'orthographe ou définir le service.")
ORV_RESOURCESTRING(UtilitairesReseau_RS_PortInvalide_D, u"%d n'est pas un numéro de port valide.")
ORV_RESOURCESTRING(UtilitairesReseau_RS_PortReserve_D,
                   u"%d est un numéro de port TCP réservé. Il est possible que cela pose des problèmes de "
                   u"compatibilité avec d'autres applications.")

// The host name, then "." and the domain when the resolver's configuration names one. Raises
// Exception with the system's code and text when the name cannot be had. Read from the system
// at most every 30 seconds; the name of the last read serves in between.
QString GetNomMachineComplet();

// The port (host order) of a service name for a protocol name; nothing when unknown.
std::optional<uint16_t> GetServiceParNom(const QString& ANom, const QString& AProtocole);

// The IPv4 addresses of the machine's interfaces that are up, loopback apart, as dotted texts
// (AEnTexte) or as stored values.
void ListerAdressesIpLocales(bool AEnTexte, QStringList& ATextes, std::vector<int32_t>& ANombres);
QStringList GetAdressesIpLocales();
std::vector<int32_t> GetAdressesIpLocalesNumeriques();
QString JoindreTextes(const QStringList& ATextes);
QString GetTexteAdressesIpLocales();

// The name of the program that holds the local port, as far as the system lets this process see
// it (other users' processes stay hidden without privileges): false when none is found.
bool GetApplicationSurPortTcp(int32_t APort, QString& ANomApplication);
bool GetApplicationSurPortUdp(int32_t APort, QString& ANomApplication);

inline constexpr uint8_t ProtocolePortUdp = 0;
inline constexpr uint8_t ProtocolePortTcp = 1;

inline constexpr uint8_t PortLibre = 0;
inline constexpr uint8_t PortServiceInconnu = 1;
inline constexpr uint8_t PortInvalide = 2;
inline constexpr uint8_t PortReserve = 3;

// ANumero gets the port of a decimal number, of "$" and hexadecimal digits, or of a service name
// (AProtocole 0 UDP, 1 TCP); the answer is 1 for an unknown service, else 0 (49152 to 65535),
// 3 (1 to 49151) or 2 (not a port).
uint8_t VerifierPort(const QString& APort, uint8_t AProtocole, int32_t& ANumero);

// The fields of a server's publication record that its URLs are built from.
struct TypeUrlsPublication
{
    QString AdresseIPEcoute;
    QString PortTcpEcoute;
    bool Chiffre = false;
    QString Racine;
    QString NomMachineLocal;
    QString AdressePublique;
};

// Scheme, the listening address ("+" for every address), ":" port "/", then the root and "/".
QString GetPrefixeUrlEcoute(const TypeUrlsPublication& AParametres);
// Empty without a machine name. The port 80 stands for one that is no port; the path is "/",
// or "/" root "/" when a root is set.
QString GetUrlMachineLocale(const TypeUrlsPublication& AParametres);
QString GetUrlPublique(const TypeUrlsPublication& AParametres);
// Keeps the URL put in its normal form (host in lower case, path ending with "/") only when it
// differs from the local-machine URL; an empty URL clears the public address. A text that is not
// a URL raises the URL splitter's exception and changes nothing.
void SetAdressePublique(TypeUrlsPublication& AParametres, const QString& AUrl);

// The same over any publication record that has those fields.
template <class P>
TypeUrlsPublication UrlsPublicationDe(const P& AParametres)
{
    return {AParametres.AdresseIPEcoute, AParametres.PortTcpEcoute,   AParametres.Chiffre,
            AParametres.Racine,          AParametres.NomMachineLocal, AParametres.AdressePublique};
}
template <class P>
QString GetPrefixeUrlEcoute(const P& AParametres)
{
    return GetPrefixeUrlEcoute(UrlsPublicationDe(AParametres));
}
template <class P>
QString GetUrlMachineLocale(const P& AParametres)
{
    return GetUrlMachineLocale(UrlsPublicationDe(AParametres));
}
template <class P>
QString GetUrlPublique(const P& AParametres)
{
    return GetUrlPublique(UrlsPublicationDe(AParametres));
}
template <class P>
void SetAdressePublique(P& AParametres, const QString& AUrl)
{
    TypeUrlsPublication urls = UrlsPublicationDe(AParametres);
    SetAdressePublique(urls, AUrl);
    AParametres.AdressePublique = urls.AdressePublique;
}

} // namespace orv
