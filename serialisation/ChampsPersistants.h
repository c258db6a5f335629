#pragma once
// How a persisted class declares its fields: once, in one member function
//     void TransfererChamps(TChampsPersistants& A);
// that names each field in its order. A walk runs that list in one direction: writing to a
// formatter, reading back from one, or writing the trace (each item inside an element of its
// name, as the text and XML formatters lay it out). Writing, reading and tracing therefore
// cannot drift apart. What a layout puts irregularly (a read check, a value derived when read,
// a stream block) is written by hand around the items, with EnLecture().
//
// Each item answers through the formatter's own operation for its type, so the bytes are those
// a hand-written sequence of the same operations gives.

#include "platform/com/Interface.h"
#include "platform/rtl/Object.h"
#include "platform/rtti/Ensemble.h"
#include "serialisation/I_Formatter.h"

#include <QString>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orv {

class TTexteCompact;

class TValeurChiffreeBase;

enum class TypeSensChamps : uint8_t { scEcriture, scLecture, scTrace };

// What an object item read from a stream must be.
enum class TypeLectureObjet : uint8_t {
    loFacultatif, // an object of another interface, or nil, leaves the item nil
    loExige       // an object of another interface raises EIntfCastError; nil stays nil
};

class TChampsPersistants
{
public:
    TChampsPersistants(TypeSensChamps ASens, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
        : FSens(ASens), FFormateur(AFormateur), FFormat(AFormat)
    {}
    TChampsPersistants(const TChampsPersistants&) = delete;
    TChampsPersistants& operator=(const TChampsPersistants&) = delete;

    // The walks of an object of a class that declares TransfererChamps. Writing and tracing
    // only read the fields.
    template <class C>
    static void Ecrire(const C& AObjet, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
    {
        TChampsPersistants champs(TypeSensChamps::scEcriture, AFormateur, AFormat);
        const_cast<C&>(AObjet).TransfererChamps(champs);
    }
    template <class C>
    static void Lire(C& AObjet, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
    {
        TChampsPersistants champs(TypeSensChamps::scLecture, AFormateur, AFormat);
        AObjet.TransfererChamps(champs);
    }
    template <class C>
    static void Tracer(const C& AObjet, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
    {
        TChampsPersistants champs(TypeSensChamps::scTrace, AFormateur, AFormat);
        const_cast<C&>(AObjet).TransfererChamps(champs);
    }

    TypeSensChamps Sens() const { return FSens; }
    bool EnLecture() const { return FSens == TypeSensChamps::scLecture; }
    bool EnTrace() const { return FSens == TypeSensChamps::scTrace; }
    IFormatter* Formateur() const { return FFormateur; }
    // The scope of the walk, passed on to the objects it writes and reads.
    TypeClasseFormatSerialisation Format() const { return FFormat; }

    // A value, through the formatter operation of its type (Boolean, Byte, SmallInt, LongInt,
    // Cardinal, Int64, Double, DateTime, String, GUID). Answers whether it moved whole: False
    // only when the formatter's raise mode is off and the stream fell short.
    bool Champ(const QString& ANom, bool& AValeur);
    bool Champ(const QString& ANom, uint8_t& AValeur);
    bool Champ(const QString& ANom, int16_t& AValeur);
    bool Champ(const QString& ANom, int32_t& AValeur);
    bool Champ(const QString& ANom, uint32_t& AValeur);
    bool Champ(const QString& ANom, int64_t& AValeur);
    bool Champ(const QString& ANom, double& AValeur);
    bool Champ(const QString& ANom, TDateTime& AValeur);
    bool Champ(const QString& ANom, QString& AValeur);
    bool Champ(const QString& ANom, TGUID& AValeur);
    // A compact text, as a String: the same bytes as a QString field.
    bool Champ(const QString& ANom, TTexteCompact& AValeur);
    // A password or a login: the count and bytes of its ciphered value, then its mode. A count
    // that no ciphered value has, or more than the bytes left, raises EReadError. Traced masked:
    // neither the value nor its ciphered bytes reach a trace.
    bool Champ(const QString& ANom, TValeurChiffreeBase& AValeur);
    // An enumeration described with BOOST_DESCRIBE_ENUM, through its type information.
    template <class E>
    requires std::is_enum_v<E> && AvecTypeInfo<E>
    bool Champ(const QString& ANom, E& AValeur)
    {
        return Dans(ANom,
                    [&] { return EnLecture() ? FFormateur->ReadValeur(AValeur) : FFormateur->WriteValeur(AValeur); });
    }
    // A set: its memory image byte by byte; the bits read outside the set's bounds are dropped.
    // Traced as the set, through its type information.
    template <class T, int64_t Min, int64_t Max>
    bool Champ(const QString& ANom, TSet<T, Min, Max>& AValeur)
    {
        using TEnsemble = TSet<T, Min, Max>;
        if (EnTrace())
            return Dans(ANom, [&] { return FFormateur->WriteValeur(AValeur); });
        std::array<uint8_t, TEnsemble::Taille> octets = AValeur.Octets();
        bool complet = true;
        for (uint8_t& octet : octets)
            complet = Champ(ANom, octet) && complet;
        if (EnLecture()) {
            TEnsemble lu;
            for (int64_t v = Min; v <= Max; ++v)
                if (octets[size_t(v / 8 - Min / 8)] & (1u << (v % 8)))
                    lu.Inclure(T(v));
            AValeur = lu;
        }
        return complet;
    }

    // An object held by an interface reference: written with its class name in the walk's scope
    // (EcrireInterface), read back as ALecture says. Traced as its own trace inside ANom.
    template <class I>
    void Objet(const QString& ANom, Ref<I>& AObjet, TypeLectureObjet ALecture)
    {
        if (!EnLecture()) {
            EcrireObjet(ANom, AObjet.get());
            return;
        }
        Ref<IInterface> lu = FFormateur->LireInterface(FFormat);
        AObjet = ALecture == TypeLectureObjet::loExige ? As<I>(lu) : Supports<I>(lu);
    }

    // A count: a LongInt. Read, it is refused (EReadError) when negative or when the bytes left
    // cannot hold that many items of ATailleMinimale bytes each. Not traced: a traced list is
    // its elements.
    void Nombre(int32_t& ANombre, int32_t ATailleMinimale);

    // A part that declares its own fields (TransfererChamps), traced inside the element ANom.
    template <class T>
    void Element(const QString& ANom, T& APartie)
    {
        Groupe(ANom, [&] { APartie.TransfererChamps(*this); });
    }
    // Items that only the trace groups, inside the element ANom.
    template <class F>
    void Groupe(const QString& ANom, F&& AItems)
    {
        if (!EnTrace()) {
            AItems();
            return;
        }
        FFormateur->EcrireDebutElement(ANom);
        AItems();
        FFormateur->EcrireFinElement();
    }
    // Only in the trace: the element ANom holding ATexte (a class name, a derived value).
    void Trace(const QString& ANom, const QString& ATexte);

    // A list of owned parts that declare their own fields: the count, then each part (each in
    // the element ANomElement when traced). Read, the count is bounded as Nombre does, parts
    // beyond it are freed and missing ones are made when their turn comes to be read, so that
    // a count with nothing behind it costs nothing but the list.
    template <class T>
    void Liste(const QString& ANomElement, std::vector<TObjetPossede<T>>& AListe, int32_t ATailleMinimale)
    {
        int32_t nombre = int32_t(AListe.size());
        Nombre(nombre, ATailleMinimale);
        if (EnLecture()) {
            if (size_t(nombre) < AListe.size())
                AListe.resize(size_t(nombre));
            AListe.reserve(size_t(nombre));
        }
        for (size_t i = 0; i < size_t(nombre); ++i) {
            if (i == AListe.size())
                AListe.emplace_back(Creer<T>());
            Element(ANomElement, *AListe[i]);
        }
    }

    // A list of objects held by interface references: the count, then each object as Objet
    // writes it. Read, each object that supports I is appended and the others are dropped; the
    // count is not bounded beforehand, each object taking at least its class name, so a count
    // beyond the stream ends in a read error.
    template <class I>
    void ListeObjets(const QString& ANomElement, std::vector<Ref<I>>& AListe)
    {
        int32_t nombre = int32_t(AListe.size());
        if (!EnTrace())
            Champ(ANomElement, nombre);
        if (!EnLecture()) {
            for (const Ref<I>& objet : AListe)
                EcrireObjet(ANomElement, objet.get());
            return;
        }
        for (int32_t i = 0; i < nombre; ++i)
            if (Ref<I> objet = Supports<I>(FFormateur->LireInterface(FFormat)))
                AListe.push_back(std::move(objet));
    }

private:
    // Runs ATransfert inside the element ANom when tracing; answers whether it moved whole.
    template <class F>
    bool Dans(const QString& ANom, F&& ATransfert)
    {
        if (!EnTrace())
            return ATransfert() >= 0;
        FFormateur->EcrireDebutElement(ANom);
        bool complet = ATransfert() >= 0;
        FFormateur->EcrireFinElement();
        return complet;
    }
    void EcrireObjet(const QString& ANom, IInterface* AObjet);

    TypeSensChamps FSens;
    IFormatter* FFormateur;
    TypeClasseFormatSerialisation FFormat;
};

} // namespace orv
