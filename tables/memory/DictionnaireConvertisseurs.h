#pragma once
// The converters used while a base of an older version is read: translators of Cardinal values
// (old identifiers to new ones), converters run once the whole base was read, and converters run
// after each table of the classes they name. Converters are registered by name, the names of
// the file; the dictionary owns them.

#include "foundation/ListeString.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"
#include "tables/memory/BaseXi.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(DictionnaireConvertisseurs_RS_ErreursPostLecture,
                   u"---------------------------------------\r\nCONVERTISSEURS TraiterPostLecture")
ORV_RESOURCESTRING(DictionnaireConvertisseurs_RS_ErreursPostTable, u"Erreurs")
ORV_RESOURCESTRING(DictionnaireConvertisseurs_RS_ExceptionPostTableIgnoree,
                   u"Exception d'un convertisseur PostTable ignorée (%s) : %s")

struct ITranslateurCardinal : IInterface
{
    static constexpr TGUID IID = "{358A3FD6-F4DD-4D9A-AE31-524E338B13A7}"_guid;
    // An old value already present is refused (EListError).
    virtual void Ajouter(uint32_t AAncienneValeur, uint32_t ANouvelleValeur) = 0;
    // 0 for 0 and for an old value not in the table.
    virtual uint32_t Traduire(uint32_t AAncienneValeur) = 0;

protected:
    ~ITranslateurCardinal() = default;
};

// Run once after the whole base was read.
struct IConvertisseurPostLecture : IInterface
{
    static constexpr TGUID IID = "{6A3B7C8F-2DAA-4215-9293-DA0BCF316013}"_guid;
    virtual void TraiterLecture(Ref<IErreur>& AErreur) = 0;

protected:
    ~IConvertisseurPostLecture() = default;
};

// Run after each table of the listed classes was read.
struct IConvertisseurPostTable : IInterface
{
    static constexpr TGUID IID = "{49DBCA0E-3D3E-442F-8615-5E4E19E2E3C5}"_guid;
    virtual void TraiterTable(TClassXiCS AClasse, Ref<IErreur>& AErreur) = 0;

protected:
    ~IConvertisseurPostTable() = default;
};

class TTranslateurCardinal : public TObjetInterfacable, public ITranslateurCardinal
{
    ORV_CLASSE(TTranslateurCardinal, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ITranslateurCardinal)
public:
    // Owned by the dictionary that holds it.
    TTranslateurCardinal() : TObjetInterfacable(false) {}

    void Ajouter(uint32_t AAncienneValeur, uint32_t ANouvelleValeur) override;
    uint32_t Traduire(uint32_t AAncienneValeur) override;

private:
    std::map<uint32_t, uint32_t> FTraductions;
};

class TDictionnaireConvertisseurs : public TObject
{
    ORV_CLASSE(TDictionnaireConvertisseurs, TObject)
public:
    TDictionnaireConvertisseurs() = default;
    ~TDictionnaireConvertisseurs() override;
    TDictionnaireConvertisseurs(const TDictionnaireConvertisseurs&) = delete;
    TDictionnaireConvertisseurs& operator=(const TDictionnaireConvertisseurs&) = delete;

    // Takes the converter, unless the name is used (then it is freed at once). A post-read
    // converter's name is listed even then.
    void AjouterConvertisseur(const QString& ANom, TObject* AConvertisseur);
    // The same; a post-table converter is appended to the array of each listed class.
    void AjouterConvertisseurPostTable(const QString& ANom, TObject* AConvertisseur, TOpenArray<TClassXiCS> AClasses);
    void AjouterTranslateurCardinal(const QString& ANom);
    // Nothing unless a translator is registered under the name.
    void AjouterTranslation(const QString& ANom, uint32_t AAncienneValeur, uint32_t ANouvelleValeur);
    // 0 without a translator under the name.
    uint32_t Translater(const QString& ANom, uint32_t AAncienneValeur);

    TObject* Get(const QString& ANom) const;
    bool ContainsKey(const QString& ANom) const { return FDictionnaire.count(ANom) != 0; }
    // Frees the converter and drops its post-table entries; its name stays listed.
    void Supprimer(const QString& ANom);

    void TraiterPostLecture(Ref<IErreur>& AErreur);
    // A converter that raises is ignored (the exception is written to the base's trace), unless
    // the library option debug is on: then the exception goes on.
    void TraiterPostTable(TClassXiCS AClasse, Ref<IErreur>& AErreur);

private:
    // Whether the name was free; the converter is kept or freed.
    bool Garder(const QString& ANom, TObject* AConvertisseur);

    std::map<QString, TObjetPossede<TObject>> FDictionnaire;
    TypeListeString FListeConvertisseursPostLecture;
    std::unordered_map<TClassXiCS, std::vector<Ref<IConvertisseurPostTable>>> FConvertisseursPostTable;
};

} // namespace orv
