#pragma once
// Results: the outcome of an operation that must not raise. A result has a message, tells
// whether it is an error and whether it is a cancellation, and gathers sub-results, so that one
// failure holds the detailed failures under it. Results travel through formatters, and so does
// the exception that carries one (EResultat): a failure on the server side reaches the caller
// as the same exception.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/ExceptionSerialisable.h"
#include "serialisation/Serialisation.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(Resultat_RS_SousResultatCyclique,
                   u"Un résultat ne peut pas figurer parmi ses propres sous-résultats")

struct IResultat;
using IResultats = TDynArray<Ref<IResultat>>;

struct IResultat : IInterface
{
    static constexpr TGUID IID = "{AC15BF1D-9D54-4066-8558-52E28EF62EC8}"_guid;
    virtual QString GetMessage() = 0;
    virtual bool EstErreur() = 0;
    virtual bool EstAnnulation() = 0;
    virtual int32_t NbSousResultats() = 0;
    // The direct sub-results.
    virtual IResultats GetSousResultats() = 0;
    // Every sub-result of every level, depth first: each one followed by its own.
    virtual IResultats GetTousSousResultats() = 0;
    // Raises EResultatAnnulation for a cancellation, EResultat otherwise, carrying this result.
    virtual void Lever() = 0;
    // Nil is ignored. A result that is this one or holds it at any level is refused with
    // EArgumentException: the tree would have no end to format, write or free.
    virtual void AjouterSousResultat(IResultat* AResultat) = 0;
    // Appends this result to AParent; nothing when AParent is nil. Refused like the above.
    virtual void AjouterA(IResultat* AParent) = 0;

protected:
    ~IResultat() = default;
};

struct IExceptionAvecResultat : IInterface
{
    static constexpr TGUID IID = "{C275F90D-68F5-418E-82DF-A3280560C496}"_guid;
    virtual Ref<IResultat> GetResultat() = 0;

protected:
    ~IExceptionAvecResultat() = default;
};

// A result that is neither an error nor a cancellation, with no message; the base of the others.
// Created free-at-zero: results live by their interface references.
class TResultat : public TObjetSerialisable, public virtual IResultat
{
    ORV_CLASSE(TResultat, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IResultat)
public:
    explicit TResultat(bool AAutoLiberation = true) : TObjetSerialisable(AAutoLiberation) {}

    QString GetMessage() override { return QString(); }
    bool EstErreur() override { return false; }
    bool EstAnnulation() override { return false; }
    int32_t NbSousResultats() override { return int32_t(FSousResultats.size()); }
    IResultats GetSousResultats() override;
    IResultats GetTousSousResultats() override;
    void Lever() override;
    void AjouterSousResultat(IResultat* AResultat) override;
    void AjouterA(IResultat* AParent) override;

    // The direct sub-results: a count, then each one as an object in the same scope. Reading
    // drops the objects read that are not results.
    void TransfererChamps(TChampsPersistants& AChamps) override;

private:
    std::vector<Ref<IResultat>> FSousResultats;
};

// The exception that carries a result; its message is the result's.
class EResultat : public EExceptionSerialisable, public IExceptionAvecResultat
{
    ORV_CLASSE(EResultat, EExceptionSerialisable)
    ORV_INTERFACES(EExceptionSerialisable, IExceptionAvecResultat)
public:
    explicit EResultat(const QString& AMessage = QString()) : EExceptionSerialisable(AMessage) {}
    // The message becomes the result's when there is one.
    explicit EResultat(const Ref<IResultat>& AResultat);

    Ref<IResultat> GetResultat() override { return FResultat; }
    // The same, for an exception caught as const.
    Ref<IResultat> Resultat() const { return FResultat; }
    // A layer wraps the failure of a lower one under its own: the carried result becomes a
    // sub-result of AResultat, which is carried from then on with its message. Nothing for nil;
    // an AResultat that lies under the carried result is refused and nothing changes.
    void AjouterResultatParent(const Ref<IResultat>& AResultat);

    // The message, then the carried result as an object. A result read gives its message to
    // the exception; an object that is not a result is dropped and the message read stays.
    void TransfererChamps(TChampsPersistants& AChamps) override;

    // Class operation: attaches a TInstanciateurEResultat.
    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);

private:
    Ref<IResultat> FResultat;
};

class EResultatAnnulation : public EResultat
{
    ORV_CLASSE(EResultatAnnulation, EResultat)
public:
    using EResultat::EResultat;
};

// The instantiator of EResultat and its descendants: an exception without result.
class TInstanciateurEResultat : public TInstanciateurExceptionSerialisable
{
    ORV_CLASSE(TInstanciateurEResultat, TInstanciateurExceptionSerialisable)
public:
    using TInstanciateurExceptionSerialisable::TInstanciateurExceptionSerialisable;
};

void InitialiserUniteResultat();

} // namespace orv
