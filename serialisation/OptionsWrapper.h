#pragma once
// Internal option sets: named groups of developer switches whose values live in ordinary program
// variables (as a rule one record per set). A set binds each variable to an option path, keeps
// the current and the default values in two property trees, and can override the variables from
// the file "<set name>_POD.xml" beside the executable. For each option it also keeps a
// description and, for enumerations and sets, the names of the values, so that an options
// editor can list, show, change, reset and write them.
//
// Reading a file is guarded: only a file owned by the allowed owner (root unless the setting says
// otherwise) and not writable by others is read, since a switch can change what the program
// does; and a file is read whole before any variable changes. A refused or unreadable file is
// left in place and journalled, never deleted: it lies beside the program, which must not touch
// its own folder. Nothing asks a question: the sets are loaded before any screen exists.
//
// Main thread; the program loads its sets from the unit tables, before the application exists.

#include "foundation/OptionsDynamiques.h"
#include "platform/com/Interface.h"
#include "serialisation/Proprietes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QObject;

#include <sys/types.h>

namespace orv {

ORV_RESOURCESTRING(OptionsWrapper_RS_FichierLu_SS, u"Options internes \"%s\" lues depuis %s")
ORV_RESOURCESTRING(OptionsWrapper_RS_FichierRefuse_SS,
                   u"Options internes \"%s\" : fichier %s ignoré (propriétaire ou droits non admis)")
ORV_RESOURCESTRING(OptionsWrapper_RS_FichierIllisible_SSS, u"Options internes \"%s\" : fichier %s ignoré (%s)")
ORV_RESOURCESTRING(OptionsWrapper_RS_Modification_SS, u"Modification de %s (%s)")

enum class TypeModeLiaison : uint8_t { mlInitWrapper, mlValidWrapper };

struct TAutreInfo
{
    QString Description;
    QString StrDuType;     // an enumeration's or set's type name; empty otherwise
    QStringList ListeEnum; // the names of its values from the first ordinal
    int32_t MinEnum = 0;
};

// The value editor of an options editor. No part of the program supplies one: an editor that
// changes other kinds than Booleans sets its own, whose dialog stands over AParent.
struct IOptionSaisiesDiverses : IInterface
{
    static constexpr TGUID IID = "{5E3DBAD6-C648-46AD-961E-4CCC8C1399BD}"_guid;
    // The value in and out, the caption, the first ordinal and the value names; True when the
    // user confirmed.
    virtual bool SaisirValeur(TypeValeurProp& AValeur, const QString& ALegende, int32_t AMinEnum,
                              const QStringList& ANoms, QObject* AParent) = 0;

protected:
    ~IOptionSaisiesDiverses() = default;
};

class TOptionsWrapper
{
public:
    explicit TOptionsWrapper(const QString& ANomOptions);
    virtual ~TOptionsWrapper();
    TOptionsWrapper(const TOptionsWrapper&) = delete;
    TOptionsWrapper& operator=(const TOptionsWrapper&) = delete;

    const QString& NomOptions() const { return FNomOptions; }

    // mlInitWrapper: the variables into the value tree, the defaults into theirs, the
    // descriptions kept; mlValidWrapper: every path present in the value tree into its variable.
    virtual void BindOptions(TypeModeLiaison AMode) = 0;

    void Bind(const QString& APath, int32_t& AVal, const int32_t& ADef, const QString& ADescr, TypeModeLiaison AMode);
    void Bind(const QString& APath, uint32_t& AVal, const uint32_t& ADef, const QString& ADescr, TypeModeLiaison AMode);
    void Bind(const QString& APath, int64_t& AVal, const int64_t& ADef, const QString& ADescr, TypeModeLiaison AMode);
    void Bind(const QString& APath, long double& AVal, const long double& ADef, const QString& ADescr,
              TypeModeLiaison AMode);
    void Bind(const QString& APath, QString& AVal, const QString& ADef, const QString& ADescr, TypeModeLiaison AMode);
    void Bind(const QString& APath, bool& AVal, const bool& ADef, const QString& ADescr, TypeModeLiaison AMode);
    // A one-byte enumeration, stored as its ordinal, with its type's name and value names.
    void BindEnum(const QString& APath, uint8_t& AVal, const uint8_t& ADef, const QString& ADescr,
                  TypeModeLiaison AMode, const QString& ANomType = {}, const QStringList& ANoms = {}, int32_t AMin = 0);
    // A set of ATaille bytes (32 at most).
    void BindSet(const QString& APath, void* AVal, const void* ADef, int ATaille, const QString& ADescr,
                 TypeModeLiaison AMode, const QString& ANomType = {}, const QStringList& ANoms = {}, int32_t AMin = 0);

    void Vider();
    // The trees take the variables' current values and the defaults.
    void Initialiser();
    // Every variable whose path the value tree holds takes the stored value.
    void Valider();

    // The options file: the folder of the options (the executable's unless set), the set's name,
    // "_POD.xml".
    QString FichierSauvegarde() const;
    // Whether the file was read into the variables. A missing file is no error; a file refused
    // or unreadable changes no variable.
    bool FromFile();
    // Writes the value tree (Initialiser first) under the root "Options"; False on a failure.
    bool ToFile();

    // The editor's accessors, options numbered from 0 depth first in the tree's name order.
    int NbOptions() const;
    QString StrIdentifiant(int ANumero) const;
    QString StrDescription(int ANumero) const;
    QString StrType(int ANumero) const;
    QString StrValeur(int ANumero) const;
    bool EstValeurParDefaut(int ANumero) const;
    bool AffecterValeurParDefautAOptionNumero(int ANumero);
    // A Boolean flips without a dialog; another kind goes through the value editor, and stays
    // as it is without one. The variable changes only at the next Valider.
    bool EditerOptionNumero(int ANumero, QObject* AParent = nullptr);
    const Ref<IOptionSaisiesDiverses>& GetOptionSaisiesDiverses() const { return FOptionSaisiesDiverses; }
    void SetOptionSaisiesDiverses(Ref<IOptionSaisiesDiverses> AEditeur)
    {
        FOptionSaisiesDiverses = std::move(AEditeur);
    }

    TProprietes& ValeurOptions() { return FValeurOptions; }

    // Creates a set of class W, reads its file, frees it.
    template <class W>
    static bool ChargerDepuisFichier()
    {
        W w;
        return w.FromFile();
    }

    // The settings of every set: the folder of the files (empty: the executable's), the owner
    // a file must have (root by default), and where the sets journal what they read or refuse
    // (the standard error by default). Each answers the value it replaces.
    static QString DefinirDossierOptions(const QString& ADossier);
    static uid_t DefinirProprietaireAutorise(uid_t AUid);
    static std::function<void(const QString&)> DefinirJournalOptions(std::function<void(const QString&)> AJournal);

private:
    void AjouterInfo(const QString& APath, const QString& ADescr, const QString& ANomType, const QStringList& ANoms,
                     int32_t AMin);
    const TAutreInfo* Info(const QString& APath) const;
    std::pair<QString, TypeValeurProp> Option(int ANumero) const;
    static void Journaliser(const QString& ATexte);

    QString FNomOptions;
    TProprietes FValeurOptions;
    TProprietes FValeursParDefaut;
    std::map<QString, TAutreInfo> FAutresInfos; // keyed by the path in upper case
    Ref<IOptionSaisiesDiverses> FOptionSaisiesDiverses;
};

// A set over a record T described by BOOST_DESCRIBE_STRUCT and AttributsOptions<T>: every field
// carrying a DeclOption is an option, a nested record a group ("group.field"); Booleans,
// Integers, Cardinals, strings and described one-byte enumerations are bound, other kinds
// (Int64, floating values) are collected but not bound.
template <class T>
class TOptionsWrapperRTTI : public TOptionsWrapper
{
public:
    // One option found in T, in the order found: its path, its description, where the field
    // lies in the record, its size and its type.
    struct TypeInfoOpt
    {
        QString Name;
        QString Descr;
        int32_t Offset = 0;
        int32_t Taille = 0;
        const std::type_info* TypeInf = nullptr;
    };

    TOptionsWrapperRTTI(T& AGlobal, const T& ADefauts)
        : TOptionsWrapper(::orv::NomOptions<T>()), FAddrGlobale(&AGlobal), FOptionsDef(ADefauts)
    {
        CollecterOptions();
    }

    const std::vector<TypeInfoOpt>& Opts() const { return FOpts; }

    // Whether a field of type V is bound, rather than only collected.
    template <class V>
    static constexpr bool EstLiable()
    {
        if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int32_t> || std::is_same_v<V, uint32_t> ||
                      std::is_same_v<V, QString>)
            return true;
        else if constexpr (std::is_enum_v<V>)
            return sizeof(V) == 1 && boost::describe::has_describe_enumerators<V>::value;
        else
            return false;
    }

    void BindOptions(TypeModeLiaison AMode) override
    {
        ParcourirOptions(*FAddrGlobale, FOptionsDef,
                         [&](const QString& AChemin, const DeclOption& ADecl, auto& AValeur, const auto& ADefaut) {
                             Lier(AChemin, ADecl.Description(), AValeur, ADefaut, AMode);
                         });
    }

private:
    void CollecterOptions()
    {
        const auto* base = reinterpret_cast<const char*>(FAddrGlobale);
        ParcourirOptions(*FAddrGlobale, FOptionsDef,
                         [&](const QString& AChemin, const DeclOption& ADecl, auto& AValeur, const auto&) {
                             using V = std::remove_cvref_t<decltype(AValeur)>;
                             FOpts.push_back({AChemin, ADecl.Description(),
                                              int32_t(reinterpret_cast<const char*>(&AValeur) - base),
                                              int32_t(sizeof(V)), &typeid(V)});
                         });
    }

    template <class V>
    void Lier(const QString& AChemin, const QString& ADescr, V& AValeur, const V& ADefaut, TypeModeLiaison AMode)
    {
        if constexpr (!EstLiable<V>())
            return;
        else if constexpr (std::is_enum_v<V>) {
            QStringList noms;
            for (const char* nom : orv_detail::NomsValeursEnum<V>())
                noms << QString::fromLatin1(nom);
            const int32_t min = int32_t(orv_detail::MinEnum<V>());
            BindEnum(AChemin, reinterpret_cast<uint8_t&>(AValeur), reinterpret_cast<const uint8_t&>(ADefaut), ADescr,
                     AMode, NomDeClasse(typeid(V)), noms, min);
        } else
            Bind(AChemin, AValeur, ADefaut, ADescr, AMode);
    }

    T* FAddrGlobale;
    T FOptionsDef;
    std::vector<TypeInfoOpt> FOpts;
};

} // namespace orv
