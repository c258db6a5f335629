/*
 * Answers questions about the local machine's network identity and builds the URLs of a published
 * server. System calls supply the names, addresses, services and port holders; the functions here
 * check ranges, convert forms and choose fallbacks. The URL functions lean on VerifierPort for the
 * port and on each other: the public URL falls back to the local-machine URL, and setting a public
 * address compares against it. The host name is the one value kept from call to call, under a
 * mutex.
 */
#include "network/UtilitairesReseau.h"

#include "network/KXIPAddress.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <bit>
#include <chrono>
#include <mutex>

namespace orv {

namespace {

QString LireNomMachineComplet()
{
    QString nom;
    try {
        nom = NomMachineSysteme();
    } catch (const EOSError& e) {
        // The system error is raised again as a plain Exception whose text holds the code in
        // hexadecimal and the system's message.
        throw Exception(Format(UtilitairesReseau_RS_EchecGetNetworkParams_DS(), {e.ErrorCode, e.Message()}));
    }
    // With the domain "lan", "srv" becomes "srv.lan", while "srv.lan" stays as it is.
    const QString domaine = DomaineMachineSysteme();
    // A name that already carries its domain is complete.
    if (!domaine.isEmpty() && !nom.contains(QLatin1Char('.')))
        nom += QLatin1Char('.') + domaine;
    return nom;
}

// Every connection and every discovery answer names the host: the name is read from the system
// (a kernel call and the resolver's file) at most once in this period, so that a renamed
// machine still shows its new name soon.
constexpr auto DureeNomMachine = std::chrono::seconds(30);

} // namespace

QString GetNomMachineComplet()
{
    static std::mutex verrou;
    static QString nom;
    static std::chrono::steady_clock::time_point lu;
    static bool connu = false;
    // A steady clock keeps the period right when the machine's date is changed.
    const auto maintenant = std::chrono::steady_clock::now();
    {
        // The lock covers the test and the copy of the name, and is released before the system is
        // read, so a slow read does not hold up other callers. Threads that find the name expired
        // together may each read it; the last to finish sets the kept value.
        const std::lock_guard<std::mutex> garde(verrou);
        if (connu && maintenant - lu < DureeNomMachine)
            return nom;
    }
    // A failure raises and is not kept: the next call asks the system again.
    QString nouveau = LireNomMachineComplet();
    const std::lock_guard<std::mutex> garde(verrou);
    nom = nouveau;
    lu = maintenant;
    connu = true;
    return nouveau;
}

std::optional<uint16_t> GetServiceParNom(const QString& ANom, const QString& AProtocole)
{
    return PortDeService(ANom.toLatin1(), AProtocole.toLatin1());
}

void ListerAdressesIpLocales(bool AEnTexte, QStringList& ATextes, std::vector<int32_t>& ANombres)
{
    // Both lists are emptied first, so the one that was not asked for comes back empty rather than
    // with old contents.
    ATextes.clear();
    ANombres.clear();
    for (uint32_t adresse : AdressesIPv4Locales()) {
        // The bit cast keeps the 32 bits unchanged; an address with its top bit set merely shows
        // as a negative number.
        if (AEnTexte)
            ATextes.append(TIPAddress::EnChaine(std::bit_cast<int32_t>(adresse)));
        else
            ANombres.push_back(std::bit_cast<int32_t>(adresse));
    }
}

QStringList GetAdressesIpLocales()
{
    QStringList textes;
    std::vector<int32_t> nombres;
    ListerAdressesIpLocales(true, textes, nombres);
    return textes;
}

std::vector<int32_t> GetAdressesIpLocalesNumeriques()
{
    QStringList textes;
    std::vector<int32_t> nombres;
    ListerAdressesIpLocales(false, textes, nombres);
    return nombres;
}

QString JoindreTextes(const QStringList& ATextes)
{
    return ATextes.join(QStringLiteral(", "));
}

QString GetTexteAdressesIpLocales()
{
    return JoindreTextes(GetAdressesIpLocales());
}

namespace {

bool ApplicationSurPort(TypeProtocolePort AProtocole, int32_t APort, QString& ANomApplication)
{
    // Checked before the narrowing to 16 bits, which would otherwise turn 65616 into port 80.
    if (APort < 0 || APort > 0xFFFF)
        return false;
    const std::optional<QString> nom = ProgrammeSurPort(AProtocole, uint16_t(APort));
    // A holder without a name counts as not found, and ANomApplication keeps the caller's value.
    if (!nom || nom->isEmpty())
        return false;
    ANomApplication = *nom;
    return true;
}

} // namespace

bool GetApplicationSurPortTcp(int32_t APort, QString& ANomApplication)
{
    return ApplicationSurPort(TypeProtocolePort::Tcp, APort, ANomApplication);
}

bool GetApplicationSurPortUdp(int32_t APort, QString& ANomApplication)
{
    return ApplicationSurPort(TypeProtocolePort::Udp, APort, ANomApplication);
}

uint8_t VerifierPort(const QString& APort, uint8_t AProtocole, int32_t& ANumero)
{
    bool entier = false;
    // The port texts written by the earlier administration may be "$" and hexadecimal digits,
    // the form the platform's integer conversion takes beside decimal.
    const bool hexa = APort.startsWith(QLatin1Char('$'));
    // "$C000" gives 49152 and "80" gives 80. A number too large for an int fails the conversion
    // and is then tried as a service name.
    const int32_t nombre = hexa ? APort.mid(1).toInt(&entier, 16) : APort.toInt(&entier, 10);
    // The conversion would accept a sign or a blank after the "$", as in "$-1"; the first
    // character must be a letter or digit.
    if (hexa && entier && (APort.size() < 2 || !APort.at(1).isLetterOrNumber()))
        entier = false;
    if (entier) {
        ANumero = nombre;
    } else {
        const bool tcp = AProtocole == ProtocolePortTcp;
        std::optional<uint16_t> port = GetServiceParNom(APort, tcp ? QStringLiteral("tcp") : QStringLiteral("udp"));
        // The second try names the protocol by its IP number, 6 for TCP and 17 for UDP.
        if (!port)
            port = GetServiceParNom(APort, tcp ? QStringLiteral("6") : QStringLiteral("17"));
        // ANumero is left unwritten on this path, so the caller must not read it after this
        // answer.
        if (!port)
            return PortServiceInconnu;
        ANumero = *port;
    }
    if (ANumero >= 1 && ANumero <= 0xBFFF)
        return PortReserve;
    if (ANumero >= 0xC000 && ANumero <= 0xFFFF)
        return PortLibre;
    // Reached by 0, negative numbers and those above 65535; ANumero still holds the number, for
    // instance 70000.
    return PortInvalide;
}

namespace {

QString Schema(bool AChiffre)
{
    return AChiffre ? QStringLiteral("https://") : QStringLiteral("http://");
}

} // namespace

QString GetPrefixeUrlEcoute(const TypeUrlsPublication& AParametres)
{
    QString prefixe = Schema(AParametres.Chiffre);
    if (AParametres.AdresseIPEcoute.isEmpty() || AParametres.AdresseIPEcoute == QLatin1StringView("0.0.0.0"))
        prefixe += QLatin1Char('+');
    else
        prefixe += AParametres.AdresseIPEcoute;
    prefixe += QLatin1Char(':') + AParametres.PortTcpEcoute + QLatin1Char('/');
    if (!AParametres.Racine.isEmpty())
        prefixe += AParametres.Racine + QLatin1Char('/');
    return prefixe;
}

QString GetUrlMachineLocale(const TypeUrlsPublication& AParametres)
{
    if (AParametres.NomMachineLocal.isEmpty())
        return QString();
    TypeUrlDecomposee url;
    url.Https = AParametres.Chiffre;
    url.NomServeur = AParametres.NomMachineLocal.toLower();
    int32_t port = 0;
    const uint8_t classe = VerifierPort(AParametres.PortTcpEcoute, ProtocolePortTcp, port);
    // A reserved port is still usable and is kept; the two failing answers are replaced, which
    // also avoids narrowing a number outside the 16-bit range.
    url.PortTcp = classe == PortServiceInconnu || classe == PortInvalide ? 80 : uint16_t(port);
    url.ParamUrl =
        AParametres.Racine.isEmpty() ? QStringLiteral("/") : QLatin1Char('/') + AParametres.Racine + QLatin1Char('/');
    return url.GetUrlComplete();
}

QString GetUrlPublique(const TypeUrlsPublication& AParametres)
{
    return AParametres.AdressePublique.isEmpty() ? GetUrlMachineLocale(AParametres) : AParametres.AdressePublique;
}

void SetAdressePublique(TypeUrlsPublication& AParametres, const QString& AUrl)
{
    if (AUrl.isEmpty()) {
        AParametres.AdressePublique.clear();
        return;
    }
    TypeUrlDecomposee url;
    // Parsing works on a local object, so an exception here leaves the record's address as it was.
    url.SetUrlComplete(AUrl.trimmed());
    url.NomServeur = url.NomServeur.toLower();
    if (!url.ParamUrl.endsWith(QLatin1Char('/')))
        url.ParamUrl += QLatin1Char('/');
    const QString publique = url.GetUrlComplete();
    // An address equal to the local-machine URL is stored as empty: GetUrlPublique then computes
    // it afresh and follows later changes of machine name, port or root.
    AParametres.AdressePublique = publique == GetUrlMachineLocale(AParametres) ? QString() : publique;
}

} // namespace orv
