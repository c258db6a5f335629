/*
 * Provides the base of the IP communications: their activation cycle, the exchange of host records
 * and disconnection notices, and the network trace. The constructor registers the handlers of
 * three orders; outgoing records are laid out in a byte buffer by Ecrire and sent as an order, and
 * incoming ones are decoded by Lire or by LireHostClient, which also takes older sizes. Activer
 * and Desactiver ask an optional handler for consent, call the communication step, then notify.
 * The trace object is shared by all instances, created by the first constructor and released by
 * LibererTraceReseau.
 */
#include "network/VclCommIp.h"

#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/KXIPAddress.h"
#include "network/UtilitairesReseau.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// Null before the first communication is constructed and again after LibererTraceReseau, hence the
// null test before each use.
TTraceSimple* GTraceReseau = nullptr;

const QString NomTraceReseau = QStringLiteral("Reseau");
constexpr int NiveauxTraceReseau = 9;
// Orders are traced at the highest level alone, activations from the lowest one that is on.
constexpr int NiveauOrdres = 9;
constexpr int NiveauActivationIp = 1;

// Low byte first whatever the processor: 8080 (0x1F90) is written as 90 1F.
void EcrireU16(uint8_t* AOctets, uint16_t AValeur)
{
    AOctets[0] = uint8_t(AValeur);
    AOctets[1] = uint8_t(AValeur >> 8);
}

uint16_t LireU16(const uint8_t* AOctets)
{
    return uint16_t(AOctets[0] | AOctets[1] << 8);
}

// Low byte first as well: 0x01020304 is written as 04 03 02 01.
void EcrireU32Hote(uint8_t* AOctets, uint32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        AOctets[i] = uint8_t(AValeur >> (8 * i));
}

uint32_t LireU32Hote(const uint8_t* AOctets)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(AOctets[0]) | uint32_t(AOctets[1]) << 8 | uint32_t(AOctets[2]) << 16 | uint32_t(AOctets[3]) << 24;
}

// The raw bytes of a fixed-layout part (short strings, the version record).
template <typename T>
void EcrireBrut(uint8_t*& AOctets, const T& AValeur)
{
    // The pointer is taken by reference and ends just past the copied bytes, so successive calls
    // lay fields end to end. The caller must provide room for sizeof(T) bytes.
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(AOctets, &AValeur, sizeof(T));
    AOctets += sizeof(T);
}

template <typename T>
void LireBrut(const uint8_t*& AOctets, T& AValeur)
{
    static_assert(std::is_trivially_copyable_v<T>);
    // Copied rather than read through a cast pointer, because a field in a received buffer may
    // start at an address its type's alignment does not allow.
    std::memcpy(&AValeur, AOctets, sizeof(T));
    AOctets += sizeof(T);
}

// The trace level of the machine's settings, 0 (off) when absent or not a number.
int NiveauTraceReseauRegistre()
{
    const auto valeur =
        TRucheRegistre::Lire(TypeRuche::rMachine, QStringLiteral("Software\\Tramontis\\Traces"), NomTraceReseau);
    if (!valeur)
        return 0;
    bool ok = false;
    const int niveau = valeur->trimmed().toInt(&ok);
    // "12" is brought down to 9 and "-3" up to 0.
    return ok ? std::clamp(niveau, 0, NiveauxTraceReseau) : 0;
}

void CreerTraceReseau()
{
    // Every communication's constructor comes here; the first creates the trace and the others
    // find it, so the registry level is read once per trace object.
    if (GTraceReseau != nullptr)
        return;
    QString fichier;
    // The folder is joined without a separator, so it must already end with one.
    if (const Ref<IInformationApplication> information = GetInformationApplication())
        fichier = information->GetRepertoireDonnees() + QStringLiteral("Debug/.Reseau.traces");
    GTraceReseau = new TTraceSimple(NomTraceReseau, fichier, true, NiveauxTraceReseau, false);
    // Without the application's data folder there is nowhere to write: the trace stays off.
    const int niveau = fichier.isEmpty() ? 0 : NiveauTraceReseauRegistre();
    if (niveau > 0)
        GTraceReseau->Activer(niveau);
}

} // namespace

// --- host records ---

void TypeEnvoiHostClient::Ecrire(uint8_t* AOctets) const
{
    // AOctets must have room for Taille bytes. The order of the writes is the wire layout, and
    // Lire has to follow it step by step.
    uint8_t* p = AOctets;
    *p++ = uint8_t(GenreProcess);
    *p++ = uint8_t(GenreProduit);
    EcrireBrut(p, Host);
    for (uint32_t adresse : AdressesIpLocales) {
        std::memcpy(p, &adresse, 4); // stored form, as the socket interface keeps it
        p += 4;
    }
    EcrireBrut(p, Version);
}

TypeEnvoiHostClient TypeEnvoiHostClient::Lire(const uint8_t* AOctets)
{
    // Reads a whole current record without knowing the buffer's length; LireHostClient compares
    // the size with Taille before it calls this.
    TypeEnvoiHostClient host;
    const uint8_t* p = AOctets;
    host.GenreProcess = TypeGenreProcess(*p++);
    host.GenreProduit = TypeProduitTramontis(*p++);
    LireBrut(p, host.Host);
    for (uint32_t& adresse : host.AdressesIpLocales) {
        std::memcpy(&adresse, p, 4);
        p += 4;
    }
    LireBrut(p, host.Version);
    return host;
}

void TypeEnvoiHostServeur::Ecrire(uint8_t* AOctets) const
{
    uint8_t* p = AOctets;
    EcrireBrut(p, NomFichier);
    EcrireBrut(p, Host);
    // The port and the server identifier go through the byte-order functions, while the other
    // fields are copied as they lie in memory. Lire mirrors this sequence.
    EcrireU16(p, PortTCP);
    p += 2;
    EcrireBrut(p, VersionBase);
    EcrireU32Hote(p, IdentServeurDonnees);
    p += 4;
    EcrireBrut(p, IdentifiantBase);
}

TypeEnvoiHostServeur TypeEnvoiHostServeur::Lire(const uint8_t* AOctets)
{
    TypeEnvoiHostServeur host;
    const uint8_t* p = AOctets;
    LireBrut(p, host.NomFichier);
    LireBrut(p, host.Host);
    host.PortTCP = LireU16(p);
    p += 2;
    LireBrut(p, host.VersionBase);
    host.IdentServeurDonnees = LireU32Hote(p);
    p += 4;
    LireBrut(p, host.IdentifiantBase);
    return host;
}

void TypeEnvoiHostServeur::EcrireAncien(uint8_t* AOctets) const
{
    // Zeroing first gives a defined value to the bytes that are skipped below.
    std::memset(AOctets, 0, TailleAncienne);
    uint8_t* p = AOctets;
    EcrireBrut(p, NomFichier);
    EcrireBrut(p, Host);
    EcrireU16(p, PortTCP);
    // Two bytes for the port just written, then four that stay zero.
    p += 2 + 4;
    // This layout carries the version as four 32-bit numbers at offsets 0, 4, 8 and 12, followed
    // by the server identifier at 16. The base's own identifier has no place in it.
    EcrireU32Hote(p, VersionBase.NoVersion);
    EcrireU32Hote(p + 4, VersionBase.NoSousVersion);
    EcrireU32Hote(p + 8, VersionBase.NoRelease);
    EcrireU32Hote(p + 12, VersionBase.NoSousRelease);
    EcrireU32Hote(p + 16, IdentServeurDonnees);
}

void TypeDonneesDeconnexion::Ecrire(uint8_t* AOctets) const
{
    // Byte 0 holds the cause and bytes 8 to 15 the parameter as a double; clearing the buffer
    // makes bytes 1 to 7 zero instead of leftover stack contents.
    std::memset(AOctets, 0, Taille);
    AOctets[0] = uint8_t(Cause);
    const double valeur = double(Parametre);
    std::memcpy(AOctets + 8, &valeur, 8);
}

TypeDonneesDeconnexion TypeDonneesDeconnexion::Lire(const uint8_t* AOctets)
{
    TypeDonneesDeconnexion donnees;
    donnees.Cause = TypeModeDeconnexionApplicatif(AOctets[0]);
    double valeur;
    // Bytes 1 to 7 are ignored. The copy avoids any alignment demand on the received buffer.
    std::memcpy(&valeur, AOctets + 8, 8);
    donnees.Parametre = TDateTime(valeur);
    return donnees;
}

// --- the communication base ---

TCommunicationIp::TCommunicationIp(TClassBlackListageClientServeur* ABlackList)
    : FAdresseLocal(TIPAddress::Any()->ToString()), FAdresseDistant(TIPAddress::Loopback()->ToString()),
      FBlackListageClientServeur(ABlackList)
{
    // Comes first so that the trace exists before any order is defined or any activation is
    // traced.
    CreerTraceReseau();
    // The handlers capture this, so they must not be called once the object is destroyed. Each
    // lambda drops the third argument, which the processing methods do not take.
    DefinirOrdreReseau(CM_DEMANDER_HOST, QStringLiteral("CM_DEMANDER_HOST"), 0, 0,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterDemanderHost(a, i, p, t);
                       });
    // 53 is the smallest client record that LireHostClient decodes.
    DefinirOrdreReseau(CM_ENVOYER_HOST, QStringLiteral("CM_ENVOYER_HOST"), 53, 10240,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterEnvoyerHost(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_DECONNEXION, QStringLiteral("CM_DECONNEXION"), TypeDonneesDeconnexion::Taille,
                       TypeDonneesDeconnexion::Taille,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterDeconnexion(a, i, p, t);
                       });
}

// The trace is left alone here because other communications share it.
TCommunicationIp::~TCommunicationIp() = default;

TTraceSimple* TCommunicationIp::TraceReseau()
{
    // Callers borrow the pointer, which may be null, and must not delete it or keep it past
    // LibererTraceReseau.
    return GTraceReseau;
}

void TCommunicationIp::LibererTraceReseau()
{
    delete GTraceReseau;
    // Resetting to null turns the tracing helpers into no-ops and lets a later constructor create
    // a new trace.
    GTraceReseau = nullptr;
}

QString TCommunicationIp::GetNomProtocole() const
{
    switch (FProtocole) {
    case TypeDefinitionProtocole::UDP: return QStringLiteral("UDP");
    case TypeDefinitionProtocole::TCP: return QStringLiteral("TCP");
    }
    return QStringLiteral("???");
}

bool TCommunicationIp::TraceActive() const
{
    return GTraceReseau != nullptr && GTraceReseau->Niveau() >= NiveauOrdres;
}

void TCommunicationIp::Tracer(const QString& ALigne)
{
    TracerReseau(ALigne, NiveauOrdres);
}

void TCommunicationIp::TracerReseau(const QString& ALigne, int ANiveau) const
{
    // The level filters the writing, but the caller has already built the text; costly texts need
    // their own test of the level beforehand.
    if (TraceReseauActive(ANiveau))
        GTraceReseau->Tracer(ALigne, ANiveau);
}

bool TCommunicationIp::TraceReseauActive(int ANiveau) const
{
    return GTraceReseau != nullptr && GTraceReseau->Niveau() >= ANiveau;
}

void TCommunicationIp::IndenterTrace() const
{
    // Indentation does not depend on the level, so each call must be matched by DesindenterTrace
    // on every way out, exceptions included.
    if (GTraceReseau != nullptr)
        GTraceReseau->Indenter();
}

void TCommunicationIp::DesindenterTrace() const
{
    if (GTraceReseau != nullptr)
        GTraceReseau->Desindenter();
}

QString TCommunicationIp::TexteObjet(const QString& AFormat) const
{
    // The object's address tells apart the lines of several communications that use the same
    // protocol.
    return Format(AFormat, {uint64_t(reinterpret_cast<uintptr_t>(this)), GetNomProtocole()});
}

bool TCommunicationIp::Activer(bool AForcer)
{
    // False here means that this call activated nothing, even though the communication is active.
    if (FActif)
        return false;
    TracerReseau(TexteObjet(VclCommIp_RS_TraceActiverDebut_XS()), NiveauActivationIp);
    IndenterTrace();
    // Tested before formatting so that the machine's addresses are not listed when the trace is
    // off.
    if (GTraceReseau != nullptr && GTraceReseau->Niveau() >= NiveauActivationIp)
        TracerReseau(Format(VclCommIp_RS_TraceAdressesLocales_S(), {GetTexteAdressesIpLocales()}), NiveauActivationIp);
    try {
        // AForcer skips the question, and a missing handler counts as consent. After a refusal
        // FActif stays false and SurActivation is not called.
        if (AForcer || !SurRequeteActivation || SurRequeteActivation(this))
            FActif = ActiverCommunication();
        if (FActif && SurActivation)
            SurActivation(this);
    } catch (...) {
        // Caught just to restore the indentation; the exception goes on to the caller. If
        // SurActivation raised it, FActif is already true and stays so.
        DesindenterTrace();
        throw;
    }
    DesindenterTrace();
    TracerReseau(TexteObjet(VclCommIp_RS_TraceActiverFin_XS()), NiveauActivationIp);
    return FActif;
}

bool TCommunicationIp::Desactiver(TypeModeDeconnexionApplicatif AMode, bool AForcer)
{
    // A communication that is not active answers false, as does a refused stop; true means this
    // call stopped it.
    if (!FActif)
        return false;
    TracerReseau(TexteObjet(VclCommIp_RS_TraceDesactiverDebut_XS()), NiveauActivationIp);
    IndenterTrace();
    try {
        if (AForcer || !SurRequeteDesactivation || SurRequeteDesactivation(this)) {
            // When the step answers false the communication stays active and SurDesactivation is
            // not called.
            FActif = !DesactiverCommunication(AMode);
            if (!FActif && SurDesactivation)
                SurDesactivation(this);
        }
    } catch (...) {
        DesindenterTrace();
        throw;
    }
    DesindenterTrace();
    TracerReseau(TexteObjet(VclCommIp_RS_TraceDesactiverFin_XS()), NiveauActivationIp);
    return !FActif;
}

bool TCommunicationIp::ActiverCommunication()
{
    FActif = true;
    TracerReseau(TexteObjet(VclCommIp_RS_TraceActiverCommunication_XS()), NiveauActivationIp);
    return true;
}

bool TCommunicationIp::DesactiverCommunication(TypeModeDeconnexionApplicatif AMode)
{
    // The notice goes out while FActif is still true, before the communication is marked as
    // stopped.
    if (AMode != TypeModeDeconnexionApplicatif::MDA_Aucun)
        SignalerArretImminent(AToutLeMondeConnecte(), AMode, TDateTime(0.0));
    FActif = false;
    TracerReseau(TexteObjet(VclCommIp_RS_TraceDesactiverCommunication_XS()), NiveauActivationIp);
    return true;
}

void TCommunicationIp::SignalerArretImminent(const TypeInfosEchange& AInfosEchange, TypeModeDeconnexionApplicatif AMode,
                                             TDateTime AParam)
{
    uint8_t donnees[TypeDonneesDeconnexion::Taille];
    // The record is encoded into a local buffer of exactly Taille bytes, the size the order was
    // defined with.
    TypeDonneesDeconnexion{AMode, AParam}.Ecrire(donnees);
    EnvoyerOrdreRecord(AInfosEchange, CM_DECONNEXION, donnees, int(sizeof(donnees)));
}

void TCommunicationIp::DemanderHost(const TypeInfosEchange& AInfosEchange)
{
    EnvoyerOrdre(AInfosEchange, CM_DEMANDER_HOST);
}

void TCommunicationIp::EnvoyerHostClient(const TypeInfosEchange& AInfosEchange, const TypeEnvoiHostClient& AHost)
{
    uint8_t donnees[TypeEnvoiHostClient::Taille];
    AHost.Ecrire(donnees);
    EnvoyerOrdreRecord(AInfosEchange, CM_ENVOYER_HOST, donnees, int(sizeof(donnees)));
}

void TCommunicationIp::EnvoyerHostClient(const TypeInfosEchange& AInfosEchange)
{
    TypeEnvoiHostClient host;
    // The handler runs first, and the host name and addresses are set after it: whatever it put in
    // those fields is replaced, while its other fields are sent as given.
    if (OnRemplirInfosHostClient)
        OnRemplirInfosHostClient(this, AInfosEchange.IdentConnexion, host);
    // Cut to 31 characters to fit the short string of the record, whose length byte brings it to
    // 32 bytes.
    host.Host = GetNomMachineComplet().left(31);
    host.AdressesIpLocales.fill(0);
    const std::vector<int32_t> adresses = GetAdressesIpLocalesNumeriques();
    // Addresses beyond the record's slots are dropped; unused slots keep the zero set above.
    for (size_t i = 0; i < adresses.size() && i < host.AdressesIpLocales.size(); ++i)
        host.AdressesIpLocales[i] = uint32_t(adresses[i]);
    EnvoyerHostClient(AInfosEchange, host);
}

void TCommunicationIp::EnvoyerHostServeur(const TypeInfosEchange& AInfosEchange, const TypeEnvoiHostServeur& AHost)
{
    uint8_t donnees[TypeEnvoiHostServeur::Taille];
    AHost.Ecrire(donnees);
    EnvoyerOrdreRecord(AInfosEchange, CM_ENVOYER_HOST, donnees, int(sizeof(donnees)));
}

void TCommunicationIp::EnvoyerHostServeur(const TypeInfosEchange& AInfosEchange)
{
    TypeEnvoiHostServeur host;
    // The handler supplies the port, file, version and identifiers; the host name alone is
    // replaced afterwards. Without a handler those fields go out with their default values.
    if (OnRemplirInfosHostServeur)
        OnRemplirInfosHostServeur(this, AInfosEchange.IdentConnexion, host);
    host.Host = GetNomMachineComplet().left(31);
    EnvoyerHostServeur(AInfosEchange, host);
}

void TCommunicationIp::SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                             const QString& ARaison)
{
    // The list and the handler are independent and either may be missing. The list receives the
    // address as text, the handler the socket structure itself.
    if (FBlackListageClientServeur != nullptr)
        FBlackListageClientServeur->EnregistrerResultatEvenement(QString::fromUtf16(NomEvenementEchangeDonnees),
                                                                 InetNtoa(AAdresse.sin_addr.s_addr), AIdentMachine,
                                                                 true, ARaison);
    if (SurMauvaisFormatEchangeDonnees)
        SurMauvaisFormatEchangeDonnees(AAdresse, AIdentMachine, ARaison);
}

bool TCommunicationIp::EstApplicationCompatible(const QString& ANom) const
{
    // A program that gives no name is accepted. Otherwise the name must match, case included, this
    // communication's name, the running application's or one of the declared compatible names.
    if (ANom.isEmpty() || ANom == FNomApplication)
        return true;
    if (const Ref<IInformationApplication> information = GetInformationApplication())
        if (ANom == information->GetVersion().NomApplication)
            return true;
    return FNomsApplicationsCompatibles.contains(ANom, Qt::CaseSensitive);
}

bool TCommunicationIp::LireHostClient(const void* ADonnees, uint32_t ATaille, TypeEnvoiHostClient& AHost) const
{
    const auto* octets = static_cast<const uint8_t*>(ADonnees);
    // Reset before the size is examined, so fields absent from an older layout have their
    // defaults, and an unknown size returns false with an empty record.
    AHost = TypeEnvoiHostClient();
    switch (ATaille) {
    case TypeEnvoiHostClient::Taille: AHost = TypeEnvoiHostClient::Lire(octets); return true;
    // Same start as the current record, but without the local addresses.
    case 306: {
        const uint8_t* p = octets;
        AHost.GenreProcess = TypeGenreProcess(*p++);
        AHost.GenreProduit = TypeProduitTramontis(*p++);
        LireBrut(p, AHost.Host);
        LireBrut(p, AHost.Version);
        return true;
    }
    case 305: {
        const uint8_t* p = octets;
        AHost.GenreProcess = TypeGenreProcess(*p++);
        // This layout is one byte shorter because it has no product; the receiver's own product is
        // assumed.
        AHost.GenreProduit = FGenreProduit;
        LireBrut(p, AHost.Host);
        LireBrut(p, AHost.Version);
        return true;
    }
    case 53: {
        const uint8_t* p = octets;
        AHost.GenreProcess = TypeGenreProcess(*p++);
        AHost.GenreProduit = FGenreProduit;
        LireBrut(p, AHost.Host);
        // 53 bytes are 1 for the process kind, 32 for the host name, these 4 skipped and 16 for
        // the four version numbers.
        p += 4;
        AHost.Version.NoVersion = LireU32Hote(p);
        AHost.Version.NoSousVersion = LireU32Hote(p + 4);
        AHost.Version.NoRelease = LireU32Hote(p + 8);
        AHost.Version.NoSousRelease = LireU32Hote(p + 12);
        return true;
    }
    default: return false;
    }
}

bool TCommunicationIp::DemanderCreationInfosDistant(const sockaddr_in& AAdresse)
{
    // Without a handler the remote party is accepted.
    return !SurDemandeCreationInfosDistant || SurDemandeCreationInfosDistant(AAdresse);
}

void TCommunicationIp::SignalerSuppressionInfosDistant(int32_t AIdentConnexion, int32_t AIdentConnexionServeur)
{
    if (SurSuppressionInfosDistant)
        SurSuppressionInfosDistant(AIdentConnexion, AIdentConnexionServeur);
}

void TCommunicationIp::SignalerReceptionHostClient(int32_t AIdentConnexion, const TypeEnvoiHostClient& AHost)
{
    // Without a handler the received record is simply not passed on.
    if (OnReceptionHostClient)
        OnReceptionHostClient(this, AIdentConnexion, AHost);
}

} // namespace orv
