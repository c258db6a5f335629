#pragma once
// A text or byte block that its owner keeps from one received order to the next, lent to one
// order at a time: every order a connection sends passes its name and its bytes to the
// handlers as a QString and a QByteArray, and taking them from the heap each time cost more
// than copying their bytes. An order handled while the block is lent (a handler that waits for
// an answer and reads the next frames meanwhile) gets a block of its own. A handler that keeps
// a copy shares the block, which the next order then leaves to it and takes another.

#include "foundation/ChaineCourte.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace orv {

template <class T>
class TBlocReutilise
{
public:
    // A larger block given back is dropped rather than kept for the small ones that follow.
    static constexpr qsizetype TailleMaxGardee = 64 * 1024;

    TBlocReutilise() = default;
    TBlocReutilise(const TBlocReutilise&) = delete;
    TBlocReutilise& operator=(const TBlocReutilise&) = delete;

    class TPret
    {
    public:
        // ATaille units of ADonnees (of T's own unit: bytes, or UTF-16 code units).
        TPret(TBlocReutilise& AReserve, const void* ADonnees, qsizetype ATaille)
            : FReserve(AReserve.FPrete ? nullptr : &AReserve)
        {
            if (FReserve != nullptr)
                FReserve->FPrete = true;
            T& bloc = Bloc();
            bloc.resize(ATaille);
            if (ATaille > 0)
                std::memcpy(static_cast<void*>(bloc.data()), ADonnees,
                            size_t(ATaille) * sizeof(typename T::value_type));
        }
        ~TPret()
        {
            if (FReserve == nullptr)
                return;
            FReserve->FPrete = false;
            if (FReserve->FBloc.capacity() > TailleMaxGardee)
                FReserve->FBloc = T();
        }
        TPret(const TPret&) = delete;
        TPret& operator=(const TPret&) = delete;

        T& Bloc() { return FReserve != nullptr ? FReserve->FBloc : FPropre; }

    private:
        TBlocReutilise* FReserve;
        T FPropre;
    };

private:
    T FBloc;
    bool FPrete = false;
};

using TTexteReutilise = TBlocReutilise<QString>;
using TOctetsReutilises = TBlocReutilise<QByteArray>;

// The text of a fixed-capacity name lent from AReserve; a damaged length raises, as the
// name's conversion to a string does.
template <int N>
class TTextePrete : public TTexteReutilise::TPret
{
public:
    TTextePrete(TTexteReutilise& AReserve, const TypeChaineCourte<N>& ANom)
        : TTexteReutilise::TPret(AReserve, ANom.FCaracteres, LongueurVerifiee(ANom))
    {}

private:
    static qsizetype LongueurVerifiee(const TypeChaineCourte<N>& ANom)
    {
        if (ANom.FLongueur > N)
            return QString(ANom).size();
        return ANom.FLongueur;
    }
};

} // namespace orv
