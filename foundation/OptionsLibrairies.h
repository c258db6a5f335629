/*
 * Gives each library option three things that must agree: a field whose initialiser is its
 * default, a place in a BOOST_DESCRIBE_STRUCT list, and a description in an AttributsOptions
 * specialisation. ParcourirOptions walks the described members of a live record beside the same
 * members of the default record, goes down into the nested groups and looks each plain field's
 * description up by name. A field missing from either list still works for the code that reads it,
 * but the walk does not report it. Adding or renaming an option therefore means changing all three
 * places.
 */
#pragma once
// The library options: switches of the foundation, tables, network and HTTP server, read at
// each use by their code and changed only by the internal-options screen (main thread).

#include "foundation/OptionsDynamiques.h"

#include <cstdint>

namespace orv {

// What a failed assertion does.
enum class TypeOptionAssert : uint8_t { cAssertStd, cAssertAsmInt3, cAssertDialogue };
// Makes the enumerators and their names available at compile time; a new enumerator must be added
// here too, or code that goes through the description will not see it.
BOOST_DESCRIBE_ENUM(TypeOptionAssert, cAssertStd, cAssertAsmInt3, cAssertDialogue)

// The field initialisers are the defaults: TypeOptionsLibrairies{} is the record of defaults.
struct TypeOptionsLibrairies
{
    struct TypeTrace
    {
        // Reported under the path "trace.actif": the prefix is the name of the member in the outer
        // record, not the name of the nested type.
        bool actif = false;
    };
    struct TypeXi
    {
        bool debugxi = false;
        bool decalagenumeros = false;
        bool verifximodifie = false;
        bool verifindexes = false;
        // The one option of this group that starts on, and its sense is negative: true means that
        // the ban on using the current article is ignored.
        bool IgnoreCheckCurrent = true;
    };
    struct TypeAssertions
    {
        TypeOptionAssert asm_int_3 = TypeOptionAssert::cAssertStd;
    };
    struct TypeNetbase
    {
        bool affichageTrace = false;
        bool verificationpostlecture = false;
        bool boitechecktransactionclient = false;
    };
    struct TypeDatabase
    {
        bool coutVerificateurs = false;
    };
    struct TypeResultatbase
    {
        bool tracer = false;
        bool tracerpileappel = false;
        // Signed because -1 stands for the whole call stack, so code that uses it as a count has
        // to treat that value apart.
        int32_t profondeurpileappels = -1;
    };
    struct TypeServeurhttp
    {
        bool TracesThreadEcoute = false;
        bool ActiverKeepAlive = true;
    };
    struct TypeReseau
    {
        // Counted in Ko, as its description says: the default of 64 means packets of 64 Ko, not of
        // 64 bytes.
        uint32_t TaillePaquetsFlux = 64;
        // An integer and not a bool, unlike the other trace options, so a visitor given to
        // ParcourirOptions must accept uint32_t fields for this one as well as for the packet
        // size.
        uint32_t TraceChargementBase = 0;
        bool TraceEvenementsCommunication = false;
    };
    struct TypeGestionTransfertFlux
    {
        bool CalculEmpreinteFluxComplet = false;
        bool TraceCalculFluxMinimal = false;
    };
    struct TypeExtensions
    {
        bool VerifierComptageReference = false;
    };

    // Sits directly in the outer record, so its path is "debug", without a group prefix.
    bool debug = false;
    // From here on the members are groups. Renaming one changes the paths of all its options, for
    // example "GestionTransfertFlux.TraceCalculFluxMinimal".
    TypeTrace trace;
    TypeXi xi;
    TypeAssertions assertions;
    TypeNetbase netbase;
    TypeDatabase database;
    TypeResultatbase resultatbase;
    TypeServeurhttp serveurhttp;
    TypeReseau reseau;
    TypeGestionTransfertFlux GestionTransfertFlux;
    TypeExtensions Extensions;
};

// The groups need a description of their own: it is what tells ParcourirOptions to go down into a
// member. An undescribed group would be taken for a plain field, found without a DeclOption and
// passed over with all its options. The order in each list is the order of the walk, and the empty
// parentheses say that there is no base class.
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeTrace, (), (actif))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeXi, (),
                      (debugxi, decalagenumeros, verifximodifie, verifindexes, IgnoreCheckCurrent))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeAssertions, (), (asm_int_3))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeNetbase, (),
                      (affichageTrace, verificationpostlecture, boitechecktransactionclient))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeDatabase, (), (coutVerificateurs))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeResultatbase, (), (tracer, tracerpileappel, profondeurpileappels))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeServeurhttp, (), (TracesThreadEcoute, ActiverKeepAlive))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeReseau, (),
                      (TaillePaquetsFlux, TraceChargementBase, TraceEvenementsCommunication))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeGestionTransfertFlux, (),
                      (CalculEmpreinteFluxComplet, TraceCalculFluxMinimal))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies::TypeExtensions, (), (VerifierComptageReference))
BOOST_DESCRIBE_STRUCT(TypeOptionsLibrairies, (),
                      (debug, trace, xi, assertions, netbase, database, resultatbase, serveurhttp, reseau,
                       GestionTransfertFlux, Extensions))

template <>
struct AttributsOptions<TypeOptionsLibrairies>
{
    static constexpr DeclNomOptions Nom{u"Options Librairies"};
    // Only "debug" is listed, as the other members are groups and are walked without needing a
    // DeclOption. The names are compared as strings while running, so a misspelt one compiles and
    // merely leaves its field out of the walk.
    static constexpr TypeDeclChamp Champs[] = {
        {"debug", DeclOption(u"active le mode de debug (accès aux menus + infos détaillées)")},
    };
};
// The walk looks fields up in the specialisation of the group it is in, so the names here are
// relative to the group: "actif", not "trace.actif".
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeTrace>
{
    static constexpr TypeDeclChamp Champs[] = {{"actif", DeclOption(u"activation des traces")}};
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeXi>
{
    // The comparison is case-sensitive, so the mixed capitals of these names must stay exactly
    // those of the fields.
    static constexpr TypeDeclChamp Champs[] = {
        {"debugxi", DeclOption(u"debug des xi")},
        {"decalagenumeros", DeclOption(u"décalage numéros articles des xi (désactivez pour cacher les bugs)")},
        {"verifximodifie", DeclOption(u"vérification de non validation")},
        {"verifindexes", DeclOption(u"vérification des indexes")},
        {"IgnoreCheckCurrent", DeclOption(u"ignore interdiction usage article \"courant\"")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeAssertions>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"asm_int_3", DeclOption(u"Point d'arrêt automatique sur assertion fausse")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeNetbase>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"affichageTrace", DeclOption(u"Affichage du compte rendu de la lecture et écriture")},
        {"verificationpostlecture", DeclOption(u"Déclenche une vérification postlecture")},
        {"boitechecktransactionclient", DeclOption(u"Boite si création transaction pas en simulation côté client")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeDatabase>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"coutVerificateurs",
         DeclOption(u"Trace dans le journal d'évènements du débogueur la durée des vérificateurs les plus coûteux")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeResultatbase>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"tracer", DeclOption(u"Trace dans le journal d'évènements du débogueur chaque résultat de base levé")},
        {"tracerpileappel",
         DeclOption(
             u"Trace dans le journal d'évènements du débogueur la pile d'appels de chaque résultat de base levé")},
        {"profondeurpileappels", DeclOption(u"Profondeur pile d'appels (-1 pour tracer la pile complète)")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeServeurhttp>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"TracesThreadEcoute", DeclOption(u"Active les traces du thread d'écoute du TServeurHttp")},
        {"ActiverKeepAlive", DeclOption(u"Activer le keep-alive")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeReseau>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"TaillePaquetsFlux", DeclOption(u"Taille des \"paquets\" lors de l'envoi de flux (en Ko)")},
        {"TraceChargementBase", DeclOption(u"Trace des temps de transfert de flux")},
        {"TraceEvenementsCommunication", DeclOption(u"Trace des évènements reseau")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeGestionTransfertFlux>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"CalculEmpreinteFluxComplet", DeclOption(u"Calcule une empreinte du flux complet côté serveur")},
        {"TraceCalculFluxMinimal", DeclOption(u"Activation trace de la fabrication du flux minimum")},
    };
};
template <>
struct AttributsOptions<TypeOptionsLibrairies::TypeExtensions>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"VerifierComptageReference", DeclOption(u"Vérifier comptage références sur SupprimerExtension")},
    };
};

// The constant record of defaults, and the live record (set from it by the unit's
// initialisation). Readers take the value at each use; nothing caches an option.
inline constexpr TypeOptionsLibrairies OptionsLibrairiesParDefaut{};
// Its field initialisers are constants, so it already holds the defaults before any code runs,
// even for a reader in another unit's static initialisation.
extern TypeOptionsLibrairies OptionsLibrairies;

// Overwrites the whole live record, so calling it later discards every change made since.
void InitialiserOptionsLibrairies();

} // namespace orv
