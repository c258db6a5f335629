/*
 * Gives the SOAP tests a service whose answers can be foretold from the request, so that a
 * difference seen by a client points to the encoding or decoding. The described enumeration and
 * records supply the types, the method list states each operation's result, parameter names and
 * passing modes, and the class at the end implements that list. The service keeps no state, so
 * operations can be called in any order and repeated without affecting one another.
 */
#pragma once
// The "Echo" port type of the SOAP tests: every type form the administration's port types use
// (strings, integers, Booleans, dates and times, GUIDs, enumerations, arrays of them, records,
// records of arrays of records, nested arrays), each sent back as received, and the passing
// modes beside the value (var, out), a failing operation and a mute one.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtti/InterfaceInvocable.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace orv {

enum class TypeGenreEcho : uint8_t { GEE_Http, GEE_ServiceWeb, GEE_Relais };
// The enumerators are repeated by hand: one left out would still compile, but reflection would not
// know it.
BOOST_DESCRIBE_ENUM(TypeGenreEcho, GEE_Http, GEE_ServiceWeb, GEE_Relais)

using TypeTextesEcho = std::vector<QString>;
using TypeEntiersEcho = std::vector<int32_t>;
using TypeDatesEcho = std::vector<TDateTime>;
using TypeGuidsEcho = std::vector<TGUID>;
using TypeGenresEcho = std::vector<TypeGenreEcho>;
using TypeGrilleEcho = std::vector<std::vector<QString>>;

// The plain numbers, the Boolean and the enumeration have initial values, so a record filled only
// in part still compares predictably.
struct TypeFicheEcho
{
    QString Texte;
    int32_t Entier = 0;
    int64_t EntierLong = 0;
    bool Booleen = false;
    double Reel = 0;
    TDateTime DateHeure;
    TGUID Guid;
    TypeGenreEcho Genre = TypeGenreEcho::GEE_Http;
    std::vector<QString> Textes;
    // Compares member by member, Reel exactly and with no tolerance: a record holding NaN differs
    // even from itself.
    bool operator==(const TypeFicheEcho&) const = default;
};
// The empty parentheses mean no base class. A member added to the record must be added here too:
// left out, it would be invisible to reflection while the comparison still counted it.
BOOST_DESCRIBE_STRUCT(TypeFicheEcho, (), (Texte, Entier, EntierLong, Booleen, Reel, DateHeure, Guid, Genre, Textes))

struct TypeDossierEcho
{
    QString Titre;
    std::vector<TypeFicheEcho> Fiches;
    // Each row is a vector of its own, so rows may differ in length or be empty.
    std::vector<std::vector<int32_t>> Grille;
    bool operator==(const TypeDossierEcho&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeDossierEcho, (), (Titre, Fiches, Grille))

// clang-format off
#define ORV_METHODES_IServiceEchoSoap(METHODE)                                                      \
    METHODE(ccStdCall, QString, EchoTexte, (const, QString, ATexte))                                 \
    METHODE(ccStdCall, int32_t, EchoEntier, (valeur, int32_t, AEntier))                              \
    METHODE(ccStdCall, int64_t, EchoEntierLong, (valeur, int64_t, AEntier))                          \
    METHODE(ccStdCall, uint32_t, EchoCardinal, (valeur, uint32_t, ACardinal))                        \
    METHODE(ccStdCall, bool, EchoBooleen, (valeur, bool, ABooleen))                                  \
    METHODE(ccStdCall, double, EchoReel, (valeur, double, AReel))                                    \
    METHODE(ccStdCall, TDateTime, EchoDateHeure, (valeur, TDateTime, ADateHeure))                    \
    METHODE(ccStdCall, TGUID, EchoGuid, (const, TGUID, AGuid))                                       \
    METHODE(ccStdCall, TypeGenreEcho, EchoGenre, (valeur, TypeGenreEcho, AGenre))                    \
    METHODE(ccStdCall, TypeTextesEcho, EchoTextes, (const, TypeTextesEcho, ATextes))                 \
    METHODE(ccStdCall, TypeEntiersEcho, EchoEntiers, (const, TypeEntiersEcho, AEntiers))             \
    METHODE(ccStdCall, TypeDatesEcho, EchoDates, (const, TypeDatesEcho, ADates))                     \
    METHODE(ccStdCall, TypeGuidsEcho, EchoGuids, (const, TypeGuidsEcho, AGuids))                     \
    METHODE(ccStdCall, TypeGenresEcho, EchoGenres, (const, TypeGenresEcho, AGenres))                 \
    METHODE(ccStdCall, TypeGrilleEcho, EchoGrille, (const, TypeGrilleEcho, AGrille))                 \
    METHODE(ccStdCall, TypeFicheEcho, EchoFiche, (const, TypeFicheEcho, AFiche))                     \
    METHODE(ccStdCall, TypeDossierEcho, EchoDossier, (const, TypeDossierEcho, ADossier))             \
    METHODE(ccStdCall, QString, Joindre, (const, QString, ATexte), (valeur, int32_t, AFois))         \
    METHODE(ccStdCall, void, Doubler, (var, int32_t, AValeur), (out, QString, ATexte))               \
    METHODE(ccStdCall, void, Echouer, (const, QString, AMessage))                                    \
    METHODE(ccStdCall, void, Rien)
// clang-format on
struct IServiceEchoSoap : IInvokable
{
    // The parameter names of the list above are part of the wire format: the tests' envelopes
    // carry elements such as AEntier and AFois, so renaming one breaks the clients' requests.
    ORV_INTERFACE_INVOCABLE(IServiceEchoSoap, IInvokable, "{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}")
};

// The overrides may call their parameter simply A, since the envelopes follow the names in the
// method list.
class TServiceEchoSoap : public TObjetInterfacable, public IServiceEchoSoap
{
    ORV_CLASSE(TServiceEchoSoap, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceEchoSoap)
public:
    // Signatures must agree with the modes of the list, or override fails to compile: const
    // becomes a constant reference, valeur a copy, var and out a modifiable reference.
    QString EchoTexte(const QString& A) override { return A; }
    int32_t EchoEntier(int32_t A) override { return A; }
    int64_t EchoEntierLong(int64_t A) override { return A; }
    // Unsigned, so that values above 2147483647, such as 4294967295, also make the round trip.
    uint32_t EchoCardinal(uint32_t A) override { return A; }
    bool EchoBooleen(bool A) override { return A; }
    double EchoReel(double A) override { return A; }
    TDateTime EchoDateHeure(TDateTime A) override { return A; }
    TGUID EchoGuid(const TGUID& A) override { return A; }
    TypeGenreEcho EchoGenre(TypeGenreEcho A) override { return A; }
    TypeTextesEcho EchoTextes(const TypeTextesEcho& A) override { return A; }
    TypeEntiersEcho EchoEntiers(const TypeEntiersEcho& A) override { return A; }
    TypeDatesEcho EchoDates(const TypeDatesEcho& A) override { return A; }
    TypeGuidsEcho EchoGuids(const TypeGuidsEcho& A) override { return A; }
    TypeGenresEcho EchoGenres(const TypeGenresEcho& A) override { return A; }
    TypeGrilleEcho EchoGrille(const TypeGrilleEcho& A) override { return A; }
    TypeFicheEcho EchoFiche(const TypeFicheEcho& A) override { return A; }
    TypeDossierEcho EchoDossier(const TypeDossierEcho& A) override { return A; }
    QString Joindre(const QString& ATexte, int32_t AFois) override
    {
        // The count is held between 0 and 100, so a request cannot ask for an answer of unlimited
        // size: 2 repeats the text twice, 250 gives 100 copies, and -3 gives an empty string.
        return ATexte.repeated(std::max(0, std::min(AFois, 100)));
    }
    // AValeur is read and then replaced, while ATexte is only written, whatever it held on entry.
    // The text is made after the doubling: 21 comes back as 42 with the text "42".
    void Doubler(int32_t& AValeur, QString& ATexte) override
    {
        AValeur *= 2;
        ATexte = QString::number(AValeur);
    }
    // Never returns normally. The exception carries the caller's own text, so a test can recognise
    // its message in the failure.
    void Echouer(const QString& AMessage) override { throw Exception(AMessage); }
    // Takes nothing and gives nothing back, which covers the call with neither parameters nor
    // result.
    void Rien() override {}
};

} // namespace orv
