#pragma once
// Guards the server against abusive peers. Each security-relevant event (a connection, an
// identification, an authentication, a malformed exchange) adds a malus to its address, and to
// the (address, machine) pair, when it fails and takes a bonus off when it succeeds; reaching
// the limit black-lists the address or the machine for a delay. It also holds the
// administrator's address categories (single addresses or ranges) and answers whether an
// address belongs to one.
//
// Counts belong to the address (and machine), never to a connection: a peer that reconnects
// finds its points where it left them. The number of peer records is bounded; when a new peer
// would pass the bound, the oldest record that is not black-listed is dropped first, so a flood
// of source addresses neither grows memory nor pushes black-listed peers out.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(BlackListageClientServeur_RS_CategorieSecurite, u"Sécurité")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_Blacklistage, u"Blacklistage")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_Deblacklistage, u"Déblacklistage")
// The parenthesis is left open as the journals have always shown it.
ORV_RESOURCESTRING(BlackListageClientServeur_RS_TexteJournal_SSDDDD,
                   u"%s (ceci concerne le poste %s d'adresse IP %d.%d.%d.%d")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_DelaiDepasse, u"Délai de blacklistage dépassé")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_Purge, u"Purge de la blacklist")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_EnBlackListe, u"En Black-Liste")
ORV_RESOURCESTRING(BlackListageClientServeur_RS_PasEnBlackListe, u"No Black-Liste")

enum class TypeGenreEntiteABlacklister : uint8_t { EntiteIP, EntiteMachine };

// The address categories; the value names are also their text form.
enum class TypeParametreSecuriteClientServeur : uint8_t {
    ParametreSecuriteClientServeur_Erreur = 0,
    ParametreSecuriteClientServeur_Aucune = 1,
    ParametreSecuriteClientServeur_AdresseControlee = 2,
    ParametreSecuriteClientServeur_AdressePrivilegiee = 3,
    ParametreSecuriteClientServeur_AdresseInderdite = 4,
    ParametreSecuriteClientServeur_AdresseServeur = 5,
    ParametreSecuriteClientServeur_AdresseServeurHttp = 6,
    ParametreSecuriteClientServeur_AdresseRelais = 7,
    ParametreSecuriteClientServeur_AdresseServiceWeb = 8,
    ParametreSecuriteClientServeur_AdresseClient = 9
};

// One peer: an address, or an (address, machine) pair.
struct TypeBlackListageCSIP
{
    uint32_t IP_1 = 0;
    uint32_t IP_2 = 0;
    uint32_t IP_3 = 0;
    uint32_t IP_4 = 0;
    QString IdentifiantMachine; // empty for an address record
    bool EnBlacklist = false;
    uint32_t PointBlackList = 0;
    uint32_t NombreEntreeEnBlackList = 0;
    TDateTime DateDeDernierEvenement;
};

// One event kind.
struct TypeBlackListageCSEvenement
{
    QString NomEvenement;
    bool Machine = false; // counts per machine
    bool Ip = false;      // counts per address
    uint32_t Malus = 0;
    uint32_t Bonus = 0;
};

class TClassBlackListageClientServeur : public TObject
{
    ORV_CLASSE(TClassBlackListageClientServeur, TObject)
public:
    using Genre = TypeGenreEntiteABlacklister;
    using Categorie = TypeParametreSecuriteClientServeur;

    TClassBlackListageClientServeur();

    // Settings per kind of entity.
    uint32_t GetLimiteBlackListage(Genre AIndex) const { return FLimiteBlackListage[Indice(AIndex)]; }
    void SetLimiteBlackListage(Genre AIndex, uint32_t AValeur) { FLimiteBlackListage[Indice(AIndex)] = AValeur; }
    uint32_t GetValeurSortieBlacklistage(Genre AIndex) const { return FValeurSortieBlacklistage[Indice(AIndex)]; }
    void SetValeurSortieBlacklistage(Genre AIndex, uint32_t AValeur)
    {
        FValeurSortieBlacklistage[Indice(AIndex)] = AValeur;
    }
    TDateTime GetDelaiSortieBlackList(Genre AIndex) const { return FDelaiSortieBlackList[Indice(AIndex)]; }
    void SetDelaiSortieBlackList(Genre AIndex, TDateTime AValeur) { FDelaiSortieBlackList[Indice(AIndex)] = AValeur; }

    // The settings the security parameters set directly.
    bool BLackListageUniquementParIP() const { return FBLackListageUniquementParIP; }
    void SetBLackListageUniquementParIP(bool AValeur) { FBLackListageUniquementParIP = AValeur; }
    bool ModePasDeBlacklistage() const { return FModePasDeBlacklistage; }
    void SetModePasDeBlacklistage(bool AValeur) { FModePasDeBlacklistage = AValeur; }
    bool GererParInterdiction() const { return FGererParInterdiction; }
    void SetGererParInterdiction(bool AValeur) { FGererParInterdiction = AValeur; }
    bool FiltrageDesApplications() const { return FFiltrageDesApplications; }
    void SetFiltrageDesApplications(bool AValeur) { FFiltrageDesApplications = AValeur; }
    int32_t LimiteNombreEnregistrementBlackList() const { return FLimiteNombreEnregistrementBlackList; }
    void SetLimiteNombreEnregistrementBlackList(int32_t AValeur) { FLimiteNombreEnregistrementBlackList = AValeur; }
    TDateTime DelaiDePermanenceDansLaBlackListe() const { return FDelaiDePermanenceDansLaBlackListe; }
    void SetDelaiDePermanenceDansLaBlackListe(TDateTime AValeur) { FDelaiDePermanenceDansLaBlackListe = AValeur; }
    bool DesactiverLaBlackListe() const { return FDesactiverLaBlackListe; }
    void SetDesactiverLaBlackListe(bool AValeur) { FDesactiverLaBlackListe = AValeur; }
    const QString& SeparateurPourAffichage() const { return FSeparateurPourAffichage; }
    uint32_t NombreColonnePourAffichageBlackListIP() const { return FNombreColonnePourAffichageBlackListIP; }
    uint32_t NombreColonnePourAffichageBlackListMachine() const { return FNombreColonnePourAffichageBlackListMachine; }

    // Grants. A text that is not an address stands for 0.0.0.0.
    void AutorisationIP(const QString& AIP, Categorie APrivilege);
    // The bounds may come in either order.
    void AutorisationPlageIP(const QString& AIPDebut, const QString& AIPFin, Categorie APrivilege);
    // Addresses of the category APrivilege may not act as AInterdiction.
    void InterdictionApplication(Categorie APrivilege, Categorie AInterdiction);
    void EffacerIP();

    // Each answers true while the application filtering is off.
    bool EstUneIPServeurAutorise(const QString& AIp) const;
    bool EstUneIPServeurHttpAutorise(const QString& AIp) const;
    bool EstUneIPRelaisAutorise(const QString& AIp) const;
    bool EstUneIPServiceWebAutorise(const QString& AIp) const;
    bool EstUneIPClientAutorise(const QString& AIp) const;

    // Creates the event kind or changes it; names compare ignoring case.
    void DeclarerEvenement(const QString& ANomEvenement, bool AMachine, bool AIp, uint32_t AMalus, uint32_t ABonus);
    // Whether the peer may go on; ADelaiSortie gets the delay to tell a refused peer.
    bool AutoriserEvenement(const QString& AIp, const QString& AIdentifiantMachine, TDateTime& ADelaiSortie);
    // The same for an address in network byte order, as a socket gives it: the TCP reader asks
    // before every read, and writing the address as text to parse it back cost more than the check.
    bool AutoriserEvenementAdresse(uint32_t AAdresseReseau, const QString& AIdentifiantMachine,
                                   TDateTime& ADelaiSortie);
    // Counts the outcome of an event of a declared kind; an undeclared name changes nothing.
    void EnregistrerResultatEvenement(const QString& ANomEvenement, const QString& AIp,
                                      const QString& AIdentifiantMachine, bool AEchec, const QString& ARaison);

    // Takes back a failure counted for an event of a declared kind (its malus), when what
    // counted as one turned out none of the peer's doing.
    void AnnulerEchecEvenement(const QString& ANomEvenement, const QString& AIp, const QString& AIdentifiantMachine);

    // Forgets every peer; grants and event kinds stay.
    void EffacerBlacklist();
    // Drops the records past their permanence and releases those past their delay.
    void PurgerBlackList();
    QString ProduireChainePourAffichageBlackListIP();
    QString ProduireChainePourAffichageHTMLBlackListIP();

    // The record of a peer (AIdentifiantMachine empty for the address), nil when there is none.
    const TypeBlackListageCSIP* Enregistrement(const QString& AIp,
                                               const QString& AIdentifiantMachine = QString()) const;
    int32_t NombreEnregistrements() const { return int32_t(FPairs.size()); }
    // Oldest last event first.
    std::vector<const TypeBlackListageCSIP*> EnregistrementsParAnciennete() const;
    // Whether the address belongs to the category, as the current mode reads it.
    bool EstDansCategorie(const QString& AIp, Categorie ACategorie) const;

private:
    static constexpr size_t Indice(Genre AGenre) { return size_t(AGenre); }

    // An address as a number whose order is the octet-by-octet order of the written form.
    static uint32_t AdresseDe(const QString& AIp);

    struct TypeClef
    {
        uint32_t Adresse = 0;
        QString Identifiant;
        bool operator==(const TypeClef&) const = default;
    };
    struct THachageClef
    {
        size_t operator()(const TypeClef& AClef) const noexcept;
    };
    // The age order: last event, then creation, oldest first.
    using TypeAge = std::pair<int64_t, uint64_t>;
    struct TypePair
    {
        TypeBlackListageCSIP Article;
        uint64_t Numero = 0;
        int64_t Date = 0; // the last event in milliseconds, the key of the age order
    };
    using TypeTablePairs = std::unordered_map<TypeClef, TypePair, THachageClef>;
    using TypeOrdreAge = std::map<TypeAge, const TypeClef*>;

    // The grants of one category.
    struct TypeOctroisCategorie
    {
        std::set<uint32_t> Adresses;
        std::vector<std::pair<uint32_t, uint32_t>> Plages;
    };

    bool DansOctrois(uint32_t AAdresse, Categorie ACategorie) const;
    bool DansCategorie(uint32_t AAdresse, Categorie ACategorie) const;
    bool EstPrivilegiee(uint32_t AAdresse) const;
    bool ClientAutorise(uint32_t AAdresse) const;

    // An event's outcome counted, or with AAnnuler a failure counted before taken back.
    void CompterEvenement(const QString& ANomEvenement, const QString& AIp, const QString& AIdentifiantMachine,
                          bool AEchec, bool AAnnuler, const QString& ARaison);
    bool EstEnBlackList(uint32_t AAdresse, Genre AGenre, const QString& AIdentifiant);
    void Points(uint32_t AAdresse, Genre AGenre, QString AIdentifiant, uint32_t APoints, bool AAjouter, bool AMajDate,
                const QString& ARaison);
    // Drops the oldest record: without force only when it is past its permanence; with force the
    // oldest one not black-listed, or the oldest of all when every one is.
    void Evincer(bool AForcer);
    void Supprimer(TypeTablePairs::iterator APair);
    // A machine record's points come off its address record (not below 0).
    void RendrePoints(const TypeClef& AClef, uint32_t APoints);
    TypeTablePairs::iterator Creer(const TypeClef& AClef, TDateTime ADate);
    void Dater(TypePair& APair, const TypeClef& AClef, TDateTime ADate);
    void ChangerEtat(TypePair& APair, const TypeClef& AClef, bool AEnBlacklist);
    TypeOrdreAge& OrdreDe(const TypePair& APair) { return APair.Article.EnBlacklist ? FAgeListes : FAgePropres; }
    std::vector<TypeClef> ClefsParAnciennete() const;
    static void Journaliser(const QString& ATitre, const QString& ARaison, const TypeBlackListageCSIP& AArticle);
    static int64_t DelaiMs(TDateTime ADelai);

    bool FBLackListageUniquementParIP = false;
    bool FModePasDeBlacklistage = false;
    bool FGererParInterdiction = true;
    bool FFiltrageDesApplications = false;
    int32_t FLimiteNombreEnregistrementBlackList = 500;
    std::array<uint32_t, 2> FLimiteBlackListage{0, 0};
    std::array<uint32_t, 2> FValeurSortieBlacklistage{0, 0};
    std::array<TDateTime, 2> FDelaiSortieBlackList;
    TDateTime FDelaiDePermanenceDansLaBlackListe;
    bool FDesactiverLaBlackListe = false;
    QString FSeparateurPourAffichage = QStringLiteral(";");
    uint32_t FNombreColonnePourAffichageBlackListIP = 5;
    uint32_t FNombreColonnePourAffichageBlackListMachine = 5;

    // Event kinds by name, ignoring case.
    struct TComparaisonSansCasse
    {
        bool operator()(const QString& AGauche, const QString& ADroite) const;
    };
    std::map<QString, TypeBlackListageCSEvenement, TComparaisonSansCasse> FEvenements;

    std::array<TypeOctroisCategorie, 10> FOctrois;
    // Application rules in the order they were given: (category, forbidden category).
    std::vector<std::pair<Categorie, Categorie>> FInterdictionsApplications;

    TypeTablePairs FPairs;
    // Records not black-listed and black-listed, each in age order.
    TypeOrdreAge FAgePropres;
    TypeOrdreAge FAgeListes;
    uint64_t FNumeroSuivant = 1;
};

} // namespace orv
