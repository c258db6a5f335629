// The peer's service calls: the call order's bytes written by hand from the order's layout, its
// answer read back, and the two calls the tests need (the published base's list, a user's name).

#include "tests/peer/PairProtocole.h"

#include <cstring>
#include <stdexcept>

namespace orv::pair {

namespace {

int ChiffreHexa(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

} // namespace

std::string MetaNom(const std::string& ANomClasse)
{
    std::string n = ANomClasse;
    for (char& c : n)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return n;
}

GuidPair GuidDepuisTexte(const std::string& ATexte)
{
    // The groups' digits, most significant first, and where each byte goes on the wire: the
    // first three groups are integers written little-endian, the last eight bytes in order.
    static constexpr int Places[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    if (ATexte.size() != 38 || ATexte.front() != '{' || ATexte.back() != '}')
        throw std::invalid_argument("GUID " + ATexte);
    GuidPair g{};
    size_t i = 1;
    for (int n = 0; n < 16; ++n) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (ATexte[i] != '-')
                throw std::invalid_argument("GUID " + ATexte);
            ++i;
        }
        const int fort = ChiffreHexa(ATexte[i]);
        const int faible = ChiffreHexa(ATexte[i + 1]);
        if (fort < 0 || faible < 0)
            throw std::invalid_argument("GUID " + ATexte);
        g[size_t(Places[n])] = uint8_t(fort * 16 + faible);
        i += 2;
    }
    return g;
}

std::string TexteGuid(const GuidPair& AGuid)
{
    static constexpr int Places[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr char Chiffres[] = "0123456789ABCDEF";
    std::string t = "{";
    for (int n = 0; n < 16; ++n) {
        if (n == 4 || n == 6 || n == 8 || n == 10)
            t += '-';
        const uint8_t o = AGuid[size_t(Places[n])];
        t += Chiffres[o >> 4];
        t += Chiffres[o & 15];
    }
    return t + "}";
}

const GuidPair& GuidServiceBasePubliee()
{
    static const GuidPair g = GuidDepuisTexte("{988F0D37-21DE-4D17-BADE-3E2A30EE991B}");
    return g;
}

const GuidPair& GuidServiceUtilisateur()
{
    static const GuidPair g = GuidDepuisTexte("{962FC43B-DBEB-4C81-901F-C9CC16B65FCD}");
    return g;
}

void AjouterI32(Octets& A, int32_t V)
{
    AjouterU32(A, uint32_t(V));
}

void AjouterBooleen(Octets& A, bool V)
{
    AjouterU8(A, V ? 1 : 0);
}

void AjouterTexte(Octets& A, const std::string& AUtf8)
{
    AjouterI32(A, int32_t(AUtf8.size()));
    A.insert(A.end(), AUtf8.begin(), AUtf8.end());
}

void AjouterGuid(Octets& A, const GuidPair& V)
{
    A.insert(A.end(), V.begin(), V.end());
}

void AjouterBloc(Octets& A, const Octets& V)
{
    AjouterI32(A, int32_t(V.size()));
    AjouterOctets(A, V);
}

bool LecteurValeurs::Prendre(size_t ATaille)
{
    if (FEchec || ATaille > FOctets.size() - FPosition) {
        FEchec = true;
        return false;
    }
    return true;
}

uint8_t LecteurValeurs::U8()
{
    if (!Prendre(1))
        return 0;
    return FOctets[FPosition++];
}

int32_t LecteurValeurs::I32()
{
    if (!Prendre(4))
        return 0;
    const auto v = int32_t(LireU32(&FOctets[FPosition]));
    FPosition += 4;
    return v;
}

std::string LecteurValeurs::Texte()
{
    const int32_t n = I32();
    if (n < 0)
        FEchec = true;
    if (FEchec || !Prendre(size_t(n)))
        return {};
    std::string t(reinterpret_cast<const char*>(FOctets.data() + FPosition), size_t(n));
    FPosition += size_t(n);
    return t;
}

GuidPair LecteurValeurs::Guid()
{
    GuidPair g{};
    if (!Prendre(16))
        return g;
    std::memcpy(g.data(), &FOctets[FPosition], 16);
    FPosition += 16;
    return g;
}

Octets LecteurValeurs::Bloc()
{
    const int32_t n = I32();
    if (n < 0)
        FEchec = true;
    if (FEchec || !Prendre(size_t(n)))
        return {};
    Octets b(FOctets.begin() + std::ptrdiff_t(FPosition), FOctets.begin() + std::ptrdiff_t(FPosition) + n);
    FPosition += size_t(n);
    return b;
}

void AjouterOrdreInvocationService(Octets& A, const GuidPair& AListe, const GuidPair& AService, int32_t AMethode,
                                   const Octets& AParametres, const Octets& AAnnexes, bool AReponseAttendue)
{
    // The class's name as objects are written under it (MetaNom), spelt out once.
    static const std::string nom = MetaNom(NomOrdreInvocationService);
    AjouterTexte(A, nom);
    AjouterBooleen(A, AReponseAttendue);
    AjouterGuid(A, AListe);
    AjouterGuid(A, AService);
    AjouterI32(A, AMethode);
    AjouterBloc(A, AParametres);
    AjouterBloc(A, AAnnexes);
}

Octets OrdreInvocationService(const GuidPair& AListe, const GuidPair& AService, int32_t AMethode,
                              const Octets& AParametres, const Octets& AAnnexes, bool AReponseAttendue)
{
    Octets o;
    AjouterOrdreInvocationService(o, AListe, AService, AMethode, AParametres, AAnnexes, AReponseAttendue);
    return o;
}

std::optional<ResultatAppel> LireReponseAppel(const Octets& ADonnees)
{
    // | 258 name | u32 a | a bytes: the order in answer mode |
    constexpr size_t Tete = 262;
    if (ADonnees.size() < Tete)
        return std::nullopt;
    const std::string nom = LireChaineCourteUtf16(ADonnees.data(), 128);
    if (LireU32(&ADonnees[258]) != ADonnees.size() - Tete)
        return std::nullopt;
    LecteurValeurs l(ADonnees, Tete);
    // The head names the class; the object writer, its meta-information name.
    const std::string classe = MetaNom(l.Texte());
    if (l.Echec() || classe != MetaNom(nom))
        return std::nullopt;
    ResultatAppel r;
    // The answer object: "NIL" for none, else a result the peer does not read into.
    const std::string reponse = l.Texte();
    if (l.Echec())
        return std::nullopt;
    if (classe == MetaNom(NomOrdreInvocationService)) {
        if (reponse != "NIL") {
            r.Exception = true;
            r.MessageException = reponse;
            return r;
        }
        r.Resultat = l.Bloc();
        // The out-values are the whole rest: anything after them is not this order's answer.
        if (l.Echec() || l.Restant() != 0)
            return std::nullopt;
        return r;
    }
    if (classe == MetaNom(NomOrdreDeclencherException)) {
        r.Exception = true;
        if (reponse != "NIL") {
            r.MessageException = reponse;
            return r;
        }
        // The exception object: its class name, then its message first of its fields.
        const std::string classeException = l.Texte();
        const std::string message = l.Texte();
        if (l.Echec() || classeException.empty() || classeException == "NIL")
            return std::nullopt;
        r.MessageException = message;
        return r;
    }
    return std::nullopt;
}

std::optional<OrdreModification> LireOrdreModification(const Octets& AOrdre)
{
    // | name | u8 answer awaited | i32 kind | u32 ident | record (none for a deletion) |
    LecteurValeurs l(AOrdre);
    OrdreModification o;
    o.Classe = MetaNom(l.Texte());
    l.U8();
    o.Genre = l.I32();
    o.Ident = l.U32();
    if (l.Echec() || o.Classe.rfind("TORDREMODIFICATION", 0) != 0)
        return std::nullopt;
    return o;
}

ResultatAppel PairProtocole::AppelerService(int32_t AInterlocuteur, const GuidPair& AListe, const GuidPair& AService,
                                            int32_t AMethode, const Octets& AParametres, const Octets& AAnnexes,
                                            int ADelaiMs)
{
    if (FSocket < 0)
        throw std::runtime_error("service call: not connected");
    // The message, the 0x70003's head and the call order written in place, in the peer's buffer.
    static const std::string nomOrdre = NomOrdreInvocationService;
    FEmis.clear();
    CommencerMessage(FEmis, OrdreEnvoyerOrdreReseau, 0, GenreEchangeUnique);
    const size_t tete = FEmis.size();
    CommencerEnvoiOrdreReseau(FEmis, nomOrdre, 0, AInterlocuteur, IdentConnexion);
    AjouterOrdreInvocationService(FEmis, AListe, AService, AMethode, AParametres, AAnnexes);
    TerminerEnvoiOrdreReseau(FEmis, tete);
    EnvoyerEmis();
    // The server answers a connection's orders in turn, and pushes nothing through 0x70004: the
    // first answer is this call's. Pushed orders read meanwhile are queued by Recevoir.
    const Message* m = AttendreVue(OrdreRepondreOrdreReseau, ADelaiMs);
    if (!m)
        throw std::runtime_error(FSocket < 0 ? "service call: connection closed" : "service call: no answer in time");
    auto r = LireReponseAppel(m->Donnees);
    if (!r) {
        // What came, for whoever reads the failure: the answer's name and its first bytes.
        std::string octets;
        static constexpr char Chiffres[] = "0123456789abcdef";
        for (size_t i = 258; i < m->Donnees.size() && i < 258 + 96; ++i) {
            octets += Chiffres[m->Donnees[i] >> 4];
            octets += Chiffres[m->Donnees[i] & 15];
        }
        const std::string nom = m->Donnees.size() >= 258 ? LireChaineCourteUtf16(m->Donnees.data(), 128) : "";
        throw std::runtime_error("service call: unreadable answer " + nom + " [" + octets + "]");
    }
    if (r->Exception)
        FDerniereException = r->MessageException;
    return std::move(*r);
}

GuidPair PairProtocole::IdentifiantBasePubliee(int ADelaiMs)
{
    const ResultatAppel r = AppelerService(InterlocuteurApplicatif, GuidNul, GuidServiceBasePubliee(),
                                           MethodeIdentifiantReseauBasePubliee, {}, {}, ADelaiMs);
    if (r.Exception)
        throw std::runtime_error("published base: " + r.MessageException);
    if (r.Resultat.size() != 16)
        throw std::runtime_error("published base: an answer of " + std::to_string(r.Resultat.size()) + " bytes");
    GuidPair g{};
    std::memcpy(g.data(), r.Resultat.data(), 16);
    return g;
}

bool PairProtocole::ModifierNom(const GuidPair& AListeBase, uint32_t AIdentUtilisateur, const std::string& ANom,
                                int ADelaiMs)
{
    Octets parametres;
    AjouterU32(parametres, AIdentUtilisateur);
    AjouterTexte(parametres, ANom);
    const ResultatAppel r = AppelerService(InterlocuteurApplicatif, AListeBase, GuidServiceUtilisateur(),
                                           MethodeModifierNom, parametres, {}, ADelaiMs);
    return !r.Exception && r.Resultat.empty();
}

} // namespace orv::pair
