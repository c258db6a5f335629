/*
 * Builds two small linked tables in memory and the items that carry them to and from a database
 * file. A user refers to groups by number in memory, and its item turns those numbers into idents
 * for writing and back into numbers for reading, so the groups named have to be in their table
 * before the users are converted. The items also note the callbacks they get as text, and a
 * template layer adds the serialising and replaying of changes. One structure ties database,
 * tables and items together, and another fills it with rows whose idents have gaps.
 */
#pragma once
// Two client/server tables of test with their table items: groups, and users that refer to
// groups by number in memory and by ident in the file, with strings and arrays. Shared by the
// table-stream tests and the fuzz target of table streams.

#include "tables/file/CommandeModificationArticle.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetXi.h"
#include "tables/memory/BaseXi.h"
#include "tables/memory/Xi.h"
#include "tables/memory/XiCS.h"

#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace orv {

struct TypeGroupeEssai
{
    uint32_t ident = 0;
    QString Nom;
    // Compares the ident as well as the name, which lets the maps that ParIdent returns be
    // compared whole.
    bool operator==(const TypeGroupeEssai&) const = default;
};
// Boost.Describe knows a member only if it is named in this list, so a new field has to be added
// here as well as in the struct.
BOOST_DESCRIBE_STRUCT(TypeGroupeEssai, (), (ident, Nom))

struct TypeUtilisateurEssai
{
    uint32_t ident = 0;
    QString Login;
    std::vector<QString> Alias;
    uint32_t Groupe = 0;               // a group by number
    // A 0 entry is an empty place: the conversion from the file accepts ident 0 without an error.
    std::array<uint32_t, 2> Invites{}; // groups by number
    bool operator==(const TypeUtilisateurEssai&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeUtilisateurEssai, (), (ident, Login, Alias, Groupe, Invites))

// A user as the file holds it: groups by ident.
struct TypeUtilisateurNetEssai
{
    uint32_t ident = 0;
    QString Login;
    std::vector<QString> Alias;
    // Same C++ type as the group number of the in-memory struct, so the compiler does not notice a
    // number stored here without conversion.
    uint32_t IdentGroupe = 0;
    std::array<uint32_t, 2> IdentsInvites{};
};
BOOST_DESCRIBE_STRUCT(TypeUtilisateurNetEssai, (), (ident, Login, Alias, IdentGroupe, IdentsInvites))

class TXiGroupesEssai : public TXiClientServeur<TypeGroupeEssai>
{
public:
    TXiGroupesEssai() { ParNom = CreerIndex(true, {QStringLiteral("Nom")}); }
    // Set by the constructor from what CreerIndex returns; this class does not free it.
    TIndexComparaison<TypeGroupeEssai>* ParNom;
};

class TXiUtilisateursEssai : public TXiClientServeur<TypeUtilisateurEssai>
{
public:
    // Only the pointer is kept, so the groups table has to be made first and stay alive as long as
    // this table uses it.
    explicit TXiUtilisateursEssai(TXiGroupesEssai* AGroupes) : Groupes(AGroupes) {}
    void DeclarerReferencements() override
    {
        // The fields are named by strings: renaming a member without changing the string here
        // still compiles. The [*] form covers the elements of the array.
        DeclarerReferencement(QStringLiteral("Groupe"), Groupes, true);
        DeclarerReferencement(QStringLiteral("Invites[*]"), Groupes, true);
    }
    TXiGroupesEssai* Groupes;
};

// The records of a table by ident.
template <class T>
std::map<uint32_t, T> ParIdent(TXiClientServeur<T>* ATable)
{
    // Keyed by ident, so the order in which two databases list their articles does not matter when
    // their maps are compared. If two articles had the same ident, the one listed later would
    // replace the other.
    std::map<uint32_t, T> articles;
    for (uint32_t numero : ATable->ListeNumeros()) {
        T article;
        ATable->GetArticle(numero, article);
        articles[article.ident] = article;
    }
    return articles;
}

// A table item that notes the announcements, journaling and applications of changes.
class TNetXiEssai : public TNetXi
{
    ORV_CLASSE(TNetXiEssai, TNetXi)
public:
    // Gives the item the fixed version {1, 0} and keeps the options that GetOptionsStockage
    // returns later. The other constructor takes its version from the caller and leaves FOptions
    // default-constructed.
    TNetXiEssai(TNetBase* ABase, const QString& ANom, TXiClientServeur_* ATable, TBaseXi* ABaseXi,
                const TypeOptionsStockageNet& AOptions, ISessionDeTravail* ASession)
        : TNetXi(ABase, {1, 0}, ASession, ANom, ATable, ABaseXi), FOptions(AOptions)
    {}
    // As a database makes it (InstancierNetTable).
    TNetXiEssai(TNetBase* ABase, TOpenArray<uint8_t> AVersion, ISessionDeTravail* ASession, const QString& ANom,
                TXiClientServeur_* ATable, TBaseXi* ABaseXi)
        : TNetXi(ABase, AVersion, ASession, ANom, ATable, ABaseXi)
    {}

    // One line per step in the order of the calls. For example, a change of the kind with value 0
    // on article 3 gives "Avant C 3", and reading that article gives "Lu 3".
    QStringList Journal;
    // Off, the article steps are not noted (a base of many articles for a benchmark).
    bool AvecJournalArticles = true;
    // May be left empty. It runs inside AvantOperation, so a test can look at the tables or throw
    // at that point.
    std::function<void(TypeNetCommande, uint32_t)> SurAvantOperation;

    TypeOptionsStockageNet GetOptionsStockage() override { return FOptions; }
    // The version of TNetXi is not called, so at this level a change is noted and nothing is
    // serialised. TNetXiAvecCommandes builds on this method to add the serialising.
    void JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumero) override
    {
        Noter(QStringLiteral("Journal"), AGenre, ANumero);
    }
    void AvantOperation(TypeNetCommande AGenre, uint32_t ANumero, const void*) override
    {
        // Noted before the hook runs, so the line is there even if the hook throws.
        Noter(QStringLiteral("Avant"), AGenre, ANumero);
        if (SurAvantOperation)
            SurAvantOperation(AGenre, ANumero);
    }
    void ApresOperation(TypeNetCommande AGenre, uint32_t ANumero) override
    {
        Noter(QStringLiteral("Apres"), AGenre, ANumero);
    }
    // State changes go straight into the journal, so they are noted even when AvecJournalArticles
    // is off.
    void EntrerEtatBase(uint8_t AEtat) override { Journal.push_back(QStringLiteral("Entrer %1").arg(AEtat)); }
    void SortirEtatBase(uint8_t AEtat) override { Journal.push_back(QStringLiteral("Sortir %1").arg(AEtat)); }
    void ApresLectureArticle(const void*, uint32_t ANumero, Ref<IErreur>& AErreur, void*) override
    {
        // Clears whatever error the reference held, so the article counts as read without error
        // even when nothing is noted.
        AErreur = nullptr;
        if (AvecJournalArticles)
            Journal.push_back(QStringLiteral("Lu %1").arg(ANumero));
    }

private:
    void Noter(const QString& AEtape, TypeNetCommande AGenre, uint32_t ANumero)
    {
        if (!AvecJournalArticles)
            return;
        // Indexed by the value of the enum, so the letters have to follow its order: 0 gives C, 1
        // gives M and 2 gives S.
        static const char Genres[] = "CMS";
        Journal.push_back(QStringLiteral("%1 %2 %3").arg(AEtape).arg(QLatin1Char(Genres[int(AGenre)])).arg(ANumero));
    }

    TypeOptionsStockageNet FOptions;
};

// A group has the same form in memory and in the file, so both conversions are plain copies of the
// struct and cannot fail on a missing reference.
class TNetXiGroupesEssai : public TNetXiEssai
{
    ORV_CLASSE(TNetXiGroupesEssai, TNetXiEssai)
public:
    TNetXiGroupesEssai(TNetBase* ABase, TXiGroupesEssai* ATable, TBaseXi* ABaseXi = nullptr,
                       const TypeOptionsStockageNet& AOptions = {}, ISessionDeTravail* ASession = nullptr)
        : TNetXiEssai(ABase, QStringLiteral("GROUPES"), ATable, ABaseXi, AOptions, ASession)
    {}
    TNetXiGroupesEssai(TNetBase* ABase, TOpenArray<uint8_t> AVersion, ISessionDeTravail* ASession, const QString& ANom,
                       TXiClientServeur_* ATable, TBaseXi* ABaseXi)
        : TNetXiEssai(ABase, AVersion, ASession, ANom, ATable, ABaseXi)
    {}

    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        // The options are ignored: the serialiser is always built from the description of the
        // struct.
        CreerSerialisateurParTypeInfo(TypeInfo<TypeGroupeEssai>(), ASerialisateur);
    }
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>& AErreur, TypeNetCommande) override
    {
        AErreur = nullptr;
        *static_cast<TypeGroupeEssai*>(ATable) = *static_cast<const TypeGroupeEssai*>(ANet);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>& AErreur, uint32_t, bool) override
    {
        AErreur = nullptr;
        *static_cast<TypeGroupeEssai*>(ANet) = *static_cast<const TypeGroupeEssai*>(ATable);
    }
    // With the own reader and writer: the ident, then the name.
    void LireEnregistrementSpecifique(IFormatter* AFormateur, void* ANet) override
    {
        auto* groupe = static_cast<TypeGroupeEssai*>(ANet);
        AFormateur->ReadCardinal(groupe->ident);
        AFormateur->ReadString(groupe->Nom);
    }
    void EcrireEnregistrementSpecifique(IFormatter* AFormateur, const void* ANet) override
    {
        // The order has to stay that of LireEnregistrementSpecifique, ident then name; change both
        // together or what is written is read back into the wrong fields.
        const auto* groupe = static_cast<const TypeGroupeEssai*>(ANet);
        AFormateur->WriteCardinal(groupe->ident);
        AFormateur->WriteString(groupe->Nom);
    }
};

// In memory a user holds group numbers and in the file idents, so both conversions look things up
// in FGroupes, which this class borrows and does not free.
class TNetXiUtilisateursEssai : public TNetXiEssai
{
    ORV_CLASSE(TNetXiUtilisateursEssai, TNetXiEssai)
public:
    TNetXiUtilisateursEssai(TNetBase* ABase, TXiUtilisateursEssai* ATable, TBaseXi* ABaseXi = nullptr,
                            const TypeOptionsStockageNet& AOptions = {}, ISessionDeTravail* ASession = nullptr)
        : TNetXiEssai(ABase, QStringLiteral("UTILISATEURS"), ATable, ABaseXi, AOptions, ASession),
          FGroupes(ATable->Groupes)
    {}
    // The table arrives as its base class and is cast without a check, so it has to be a
    // TXiUtilisateursEssai. With a null table FGroupes is null too, and the conversions, which use
    // it without testing it, must not run.
    TNetXiUtilisateursEssai(TNetBase* ABase, TOpenArray<uint8_t> AVersion, ISessionDeTravail* ASession,
                            const QString& ANom, TXiClientServeur_* ATable, TBaseXi* ABaseXi)
        : TNetXiEssai(ABase, AVersion, ASession, ANom, ATable, ABaseXi),
          FGroupes(ATable ? static_cast<TXiUtilisateursEssai*>(ATable)->Groupes : nullptr)
    {}

    // What the conversions do besides: fail, or have the article skipped.
    std::function<void(const TypeUtilisateurNetEssai&, Ref<IErreur>&)> SurConversionVersTable;
    // This hook gets no error reference, so it can stop a conversion only by throwing. It runs
    // before the first field is copied.
    std::function<void(const TypeUtilisateurEssai&)> SurConversionVersNet;

    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        CreerSerialisateurParTypeInfo(TypeInfo<TypeUtilisateurNetEssai>(), ASerialisateur);
    }
    // An ident no group holds gives an error, and no group.
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>& AErreur, TypeNetCommande) override
    {
        AErreur = nullptr;
        const auto& net = *static_cast<const TypeUtilisateurNetEssai*>(ANet);
        auto& utilisateur = *static_cast<TypeUtilisateurEssai*>(ATable);
        utilisateur.ident = net.ident;
        utilisateur.Login = net.Login;
        utilisateur.Alias = net.Alias;
        utilisateur.Groupe = Numero(net.IdentGroupe, AErreur);
        // The loop goes on after an error, so the user is filled completely, with 0 in the place
        // of each unknown group.
        for (size_t i = 0; i < net.IdentsInvites.size(); ++i)
            utilisateur.Invites[i] = Numero(net.IdentsInvites[i], AErreur);
        // Runs last, on the filled user, so the hook sees the error of the lookups and can replace
        // it.
        if (SurConversionVersTable)
            SurConversionVersTable(net, AErreur);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>& AErreur, uint32_t, bool) override
    {
        AErreur = nullptr;
        const auto& utilisateur = *static_cast<const TypeUtilisateurEssai*>(ATable);
        if (SurConversionVersNet)
            SurConversionVersNet(utilisateur);
        auto& net = *static_cast<TypeUtilisateurNetEssai*>(ANet);
        net.ident = utilisateur.ident;
        net.Login = utilisateur.Login;
        net.Alias = utilisateur.Alias;
        // Unlike the other direction, this one checks nothing: AErreur stays null whatever
        // IdentParNumero returns for the number.
        net.IdentGroupe = FGroupes->IdentParNumero(utilisateur.Groupe);
        for (size_t i = 0; i < utilisateur.Invites.size(); ++i)
            net.IdentsInvites[i] = FGroupes->IdentParNumero(utilisateur.Invites[i]);
    }

private:
    uint32_t Numero(uint32_t AIdent, Ref<IErreur>& AErreur)
    {
        const uint32_t numero = FGroupes->NumeroParIdent(AIdent);
        // Ident 0 means no group and is not an error. An error already set is kept, so the first
        // unknown ident is the one reported: with group 7 and guest 9 both unknown, the message is
        // "Groupe inconnu 7".
        if (AIdent != 0 && numero == 0 && !AErreur)
            AErreur = Ref<IErreur>(CreerRef<TErreur>(QStringLiteral("Groupe inconnu %1").arg(AIdent)));
        return numero;
    }

    TXiGroupesEssai* FGroupes;
};

// A table item that journals each change as an article command serialised by its base's reader
// and writer, and applies the article commands replayed on it.
template <class TNetXiBase>
class TNetXiAvecCommandes : public TNetXiBase
{
public:
    using TNetXiBase::TNetXiBase;

    // Both pointers are borrowed and set by the test. While either is null, changes are noted as
    // usual but not serialised.
    TLectureEcritureCommandesModifications* Lecteur = nullptr;
    std::vector<TypeCommandeSerialisee>* Commandes = nullptr;
    // Runs before a replayed command is applied.
    std::function<void(TCommandeModificationArticle*)> SurExecution;

    void JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumero) override
    {
        TNetXiBase::JournaliserModificationArticle(AGenre, ANumero);
        if (!Lecteur || !Commandes)
            return;
        // The command lives only for this call; what stays is its serialised form, added to
        // Commandes in the order of the changes.
        TObjetPossede<TCommandeModificationArticle> commande(
            Creer<TCommandeModificationArticle>(this, AGenre, ANumero));
        TypeCommandeSerialisee serialisee;
        Lecteur->SerialiserCommande(commande.get(), serialisee);
        Commandes->push_back(serialisee);
    }
    void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override
    {
        // The result of the cast is used without a null test, so the commands replayed on this
        // item have to be article commands.
        auto* commande = AsObjet<TCommandeModificationArticle>(ACommande);
        if (SurExecution)
            SurExecution(commande);
        // The base class is a template parameter, so this-> is needed for the compiler to look the
        // method up there.
        this->AppliquerCommandeArticle(commande->GetConteneurArticle(), commande->GetGenre(), AErreur,
                                       commande->GetIdent());
    }
};

// The in-memory base of the two tables.
class TBaseXiEssai : public TBaseXi
{
public:
    TBaseXiEssai() : TBaseXi(0) {}
    void CreerTables() override
    {
        // The groups come first because the constructor of the users table takes their pointer.
        Groupes = Creer<TXiGroupesEssai>();
        AjouterTable(Groupes);
        Utilisateurs = Creer<TXiUtilisateursEssai>(Groupes);
        AjouterTable(Utilisateurs);
    }
    // Null until CreerTables has run, which has to happen before TBaseEssaiDe copies both
    // pointers. It cannot run from the constructor of TBaseXi: the virtual call would not reach
    // this class, and these initialisers would reset the pointers afterwards.
    TXiGroupesEssai* Groupes = nullptr;
    TXiUtilisateursEssai* Utilisateurs = nullptr;
};

// A database of the two tables, with their items (of the classes given).
template <class TNetGroupes, class TNetUtilisateurs>
struct TBaseEssaiDe
{
    explicit TBaseEssaiDe(const TypeOptionsStockageNet& AOptions = {}, uint32_t AOptionsBase = 0,
                          ISessionDeTravail* ASession = nullptr)
        : Base(0, nullptr, nullptr, AOptionsBase)
    {
        // Made in the constructor body, once the members are built, because the items take the
        // addresses of the database and of the tables.
        NetGroupes = Creer<TNetGroupes>(&Base, Groupes, BaseXi.get(), AOptions, ASession);
        NetUtilisateurs = Creer<TNetUtilisateurs>(&Base, Utilisateurs, BaseXi.get(), AOptions, ASession);
    }
    ~TBaseEssaiDe()
    {
        // The body of the destructor runs before the members are destroyed, so the items go while
        // the database and the tables still exist, in the reverse order of their creation.
        TObject::Free(NetUtilisateurs);
        TObject::Free(NetGroupes);
    }
    // A copy would hold the same two item pointers and free them a second time.
    TBaseEssaiDe(const TBaseEssaiDe&) = delete;
    TBaseEssaiDe& operator=(const TBaseEssaiDe&) = delete;

    TNetBase Base;
    // The order of the members matters: BaseXi has to be built before Groupes and Utilisateurs,
    // whose initialisers read it.
    TObjetPossede<TBaseXiEssai> BaseXi{Creer<TBaseXiEssai>()};
    TXiGroupesEssai* Groupes = BaseXi->Groupes;
    TXiUtilisateursEssai* Utilisateurs = BaseXi->Utilisateurs;
    TNetGroupes* NetGroupes = nullptr;
    TNetUtilisateurs* NetUtilisateurs = nullptr;
};
using TBaseEssai = TBaseEssaiDe<TNetXiGroupesEssai, TNetXiUtilisateursEssai>;

// Groups "Profs" (ident 1) and "Élèves" (ident 2); users whose idents (2, 3, 5) are not in the
// order of their numbers, the ident counter (5) above the last live one once "dan" is gone.
struct TBaseRemplie : TBaseEssai
{
    TBaseRemplie()
    {
        Profs = Groupe(QStringLiteral("Profs"));
        Eleves = Groupe(QStringLiteral("Élèves"));
        const uint32_t alice = Creer(QStringLiteral("alice"), {}, 0, {});
        Creer(QStringLiteral("bob"), {}, 0, {});
        Creer(QStringLiteral("chloé"), {QStringLiteral("c")}, Profs, {Eleves, Profs});
        const uint32_t dan = Creer(QStringLiteral("dan"), {}, 0, {});
        // alice has ident 1 and dan ident 4. Removing them before eve is created frees their
        // numbers but not their idents, so eve gets ident 5 and the live idents are 2, 3 and 5.
        Utilisateurs->SupprimerArticle(alice);
        Utilisateurs->SupprimerArticle(dan);
        Creer(QStringLiteral("eve"), {QStringLiteral("e"), QStringLiteral("ev")}, Eleves, {Profs, 0});
    }
    // The ident is passed as 0 and given by the table. What comes back is the number of the
    // article, the value that the Groupe and Invites fields of a user expect.
    uint32_t Groupe(const QString& ANom)
    {
        TypeGroupeEssai groupe{0, ANom};
        return Groupes->CreerArticle(groupe);
    }
    // Hides the free function template Creer inside this struct, so a call to that one from here
    // would need its namespace.
    uint32_t Creer(const QString& ALogin, std::vector<QString> AAlias, uint32_t AGroupe,
                   std::array<uint32_t, 2> AInvites)
    {
        TypeUtilisateurEssai utilisateur{0, ALogin, std::move(AAlias), AGroupe, AInvites};
        return Utilisateurs->CreerArticle(utilisateur);
    }
    uint32_t Profs = 0;
    uint32_t Eleves = 0;
};

} // namespace orv
