/*
 * Stores parameters of mixed types under their names and gives typed access to them. Each typed
 * method only picks a parameter interface; the work is done by two private templates, Get being
 * built on TryGet. TryGet looks the name up, asks the stored object for the chosen interface and
 * copies its value out. To support another type, add a pair of methods naming its interface.
 */
#pragma once
// Named parameters held by name, from which typed values are taken; the base-parameter
// modification command carries one between programs. Names compare exactly (letter case
// counts).
//
// A typed read of a parameter of another type raises EIntfCastError; a Get of a missing name
// raises EExceptionLectureFichier (the dictionary is read from database files), a TryGet answers
// False.

#include "platform/rtl/ResourceString.h"
#include "serialisation/Parametres.h"

#include <QHash>
#include <type_traits>
#include <utility>

namespace orv {

ORV_RESOURCESTRING(DictionnaireParametres_RS_NomParametreInconnu, u"Nom de paramètres inconnu")

class TDictionnaireParametres : public TObject
{
    ORV_CLASSE(TDictionnaireParametres, TObject)
public:
    using TypeEntrees = QHash<QString, Ref<ICustomParametre>>;

    // Raises EListError "Doublons non autorisés" when the name is already present.
    void Add(const QString& ANomParametre, const Ref<ICustomParametre>& AParametre);
    // Removing an absent name does nothing. The dictionary gives up its own reference only, so a
    // parameter held elsewhere lives on.
    void Remove(const QString& ANomParametre) { FEntrees.remove(ANomParametre); }
    void Clear() { FEntrees.clear(); }
    int32_t Count() const { return int32_t(FEntrees.size()); }
    bool ContainsKey(const QString& ANomParametre) const { return FEntrees.contains(ANomParametre); }
    // Iteration follows the hash, in no defined order, so code that needs a stable sequence must
    // sort the keys. Adding or removing entries while iterating may invalidate the iterators.
    TypeEntrees::const_iterator begin() const { return FEntrees.cbegin(); }
    TypeEntrees::const_iterator end() const { return FEntrees.cend(); }

    // Nil when no parameter has the name.
    Ref<ICustomParametre> GetParametre(const QString& ANomParametre) const;

    // When a TryGet method answers False, AValeur keeps what the caller put in it, so a default
    // can be set beforehand.
    bool TryGetBooleen(const QString& ANomParametre, bool& AValeur) const
    {
        return TryGet<IParametreBooleen>(ANomParametre, AValeur);
    }
    bool TryGetInteger(const QString& ANomParametre, int32_t& AValeur) const
    {
        return TryGet<IParametreInteger>(ANomParametre, AValeur);
    }
    bool TryGetCardinal(const QString& ANomParametre, uint32_t& AValeur) const
    {
        return TryGet<IParametreCardinal>(ANomParametre, AValeur);
    }
    bool TryGetString(const QString& ANomParametre, QString& AValeur) const
    {
        return TryGet<IParametreString>(ANomParametre, AValeur);
    }
    bool TryGetReal(const QString& ANomParametre, double& AValeur) const
    {
        return TryGet<IParametreReal>(ANomParametre, AValeur);
    }
    bool TryGetDateTime(const QString& ANomParametre, TDateTime& AValeur) const
    {
        return TryGet<IParametreDateTime>(ANomParametre, AValeur);
    }
    // No widening takes place: a parameter that offers only IParametreInteger raises here instead
    // of being read as 64 bits.
    bool TryGetInt64(const QString& ANomParametre, int64_t& AValeur) const
    {
        return TryGet<IParametreInt64>(ANomParametre, AValeur);
    }
    bool TryGetIntegerArray(const QString& ANomParametre, TIntegerDynArray& AValeur) const
    {
        return TryGet<IParametreIntegerArray>(ANomParametre, AValeur);
    }
    bool TryGetByteArray(const QString& ANomParametre, TByteDynArray& AValeur) const
    {
        return TryGet<IParametreByteArray>(ANomParametre, AValeur);
    }

    // The Get methods suit names that must be present: absence is an exception, never a default
    // value.
    bool GetBooleen(const QString& ANomParametre) const { return Get<IParametreBooleen>(ANomParametre); }
    int32_t GetInteger(const QString& ANomParametre) const { return Get<IParametreInteger>(ANomParametre); }
    uint32_t GetCardinal(const QString& ANomParametre) const { return Get<IParametreCardinal>(ANomParametre); }
    QString GetString(const QString& ANomParametre) const { return Get<IParametreString>(ANomParametre); }
    double GetReal(const QString& ANomParametre) const { return Get<IParametreReal>(ANomParametre); }
    TDateTime GetDateTime(const QString& ANomParametre) const { return Get<IParametreDateTime>(ANomParametre); }
    int64_t GetInt64(const QString& ANomParametre) const { return Get<IParametreInt64>(ANomParametre); }
    TIntegerDynArray GetIntegerArray(const QString& ANomParametre) const
    {
        return Get<IParametreIntegerArray>(ANomParametre);
    }
    TByteDynArray GetByteArray(const QString& ANomParametre) const { return Get<IParametreByteArray>(ANomParametre); }

private:
    template <class I, class T>
    bool TryGet(const QString& ANomParametre, T& AValeur) const
    {
        // One search serves both the presence test and the access, and constFind does not detach
        // the shared hash.
        const auto entree = FEntrees.constFind(ANomParametre);
        if (entree == FEntrees.cend())
            return false;
        // The cast comes before the assignment, so a parameter of another type raises with AValeur
        // untouched.
        AValeur = As<I>(entree->get())->GetValeur();
        return true;
    }
    // The plain value type behind GetValeur: a getter returning const QString& gives QString,
    // which Get can then create and return by value. The expression is not evaluated, so no
    // parameter object is needed.
    template <class I>
    using TypeValeur = std::remove_cvref_t<decltype(std::declval<I&>().GetValeur())>;
    template <class I>
    TypeValeur<I> Get(const QString& ANomParametre) const
    {
        // Value-initialised, so numbers start at 0; that start value is not returned for a missing
        // name, since LeverNomInconnu does not come back.
        TypeValeur<I> valeur{};
        if (!TryGet<I>(ANomParametre, valeur))
            LeverNomInconnu();
        return valeur;
    }
    // Defined in the .cpp, which keeps the exception and error headers out of this one.
    [[noreturn]] static void LeverNomInconnu();

    // Holds counted references: the parameters are shared with whoever added them, so a change
    // made to one elsewhere shows here too.
    TypeEntrees FEntrees;
};

} // namespace orv
