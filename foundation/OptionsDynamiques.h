#pragma once
// Dynamic options: process-wide records of debugging and tuning switches that the code reads at
// each use and that the internal-options screen lists and edits. A field is an option when it
// carries a DeclOption (its description); a record that names a set of options carries a
// DeclNomOptions. Nested records group options: their fields' paths are "group.field".
// Both are custom attributes, like the attributes a type lists in its type information; they
// are declared per record type here because most of them mark fields, which the type
// information carries no attributes for.
//
// The attributes of a record type T are given by specialising AttributsOptions<T>:
//   static constexpr DeclNomOptions Nom{u"..."};                    (optional)
//   static constexpr TypeDeclChamp Champs[] = {{"champ", DeclOption(u"...")}, ...};
// and its fields are listed with BOOST_DESCRIBE_STRUCT, in declaration order.

#include "platform/rtti/TypeInfo.h"

#include <QString>
#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <cstring>
#include <span>
#include <type_traits>

namespace orv {

class DeclOption : public TCustomAttribute
{
public:
    constexpr explicit DeclOption(const char16_t* ADescription) : FDescription(ADescription) {}
    QString Description() const { return QString::fromUtf16(FDescription); }

    const char16_t* FDescription;
};

class DeclNomOptions : public DeclOption
{
public:
    using DeclOption::DeclOption;
};

struct TypeDeclChamp
{
    const char* Champ;
    DeclOption Attribut;
};

// No attribute unless specialised.
template <class T>
struct AttributsOptions
{};

namespace orv_detail {
template <class T>
concept AvecNomOptions = requires
{
    AttributsOptions<T>::Nom;
};
template <class T>
concept AvecChampsOptions = requires
{
    AttributsOptions<T>::Champs;
};
} // namespace orv_detail

// The name of the set that the record type T declares (empty without DeclNomOptions).
template <class T>
QString NomOptions()
{
    if constexpr (orv_detail::AvecNomOptions<T>)
        return AttributsOptions<T>::Nom.Description();
    else
        return QString();
}

// The DeclOption of the field AChamp of T, nullptr when the field carries none.
template <class T>
const DeclOption* DeclOptionDuChamp(const char* AChamp)
{
    if constexpr (orv_detail::AvecChampsOptions<T>) {
        for (const TypeDeclChamp& d : AttributsOptions<T>::Champs)
            if (std::strcmp(d.Champ, AChamp) == 0)
                return &d.Attribut;
    }
    return nullptr;
}

// Calls AVisiteur(path, DeclOption, live field, default field) for every option of T, in
// declaration order; a nested record is a group whose fields are walked in its place, with
// the path extended by its field name and ".".
template <class T, class F>
void ParcourirOptions(T& AValeurs, const T& ADefauts, F&& AVisiteur, const QString& APrefixe = QString())
{
    using Membres = boost::describe::describe_members<T, boost::describe::mod_any_access>;
    boost::mp11::mp_for_each<Membres>([&](auto AMembre) {
        auto& valeur = AValeurs.*AMembre.pointer;
        const auto& defaut = ADefauts.*AMembre.pointer;
        const QString chemin = APrefixe + QString::fromLatin1(AMembre.name);
        using TypeChamp = std::remove_cvref_t<decltype(valeur)>;
        if constexpr (boost::describe::has_describe_members<TypeChamp>::value)
            ParcourirOptions(valeur, defaut, AVisiteur, chemin + QLatin1Char('.'));
        else if (const DeclOption* decl = DeclOptionDuChamp<T>(AMembre.name))
            AVisiteur(chemin, *decl, valeur, defaut);
    });
}

} // namespace orv
