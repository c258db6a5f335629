#pragma once
// The report of one of our own operations that may be refused without anything being
// exceptional: success, or the error (IErreur) that says why. It is the one way our own
// functions answer such an outcome; the signatures the system gives keep their own channels
// (an exception, an out IErreur, a Boolean), and are met at the edge: LeverSiEchec where a
// refusal must raise, Erreur() where it must be handed on as a result.
//
// [[nodiscard]]: a refusal nobody reads is a refusal lost. A caller that goes on whatever came
// of it says so with Ignorer(), where a reader sees it.

#include "serialisation/Erreur.h"

#include <QString>

#include <utility>

namespace orv {

class [[nodiscard]] TCompteRendu
{
public:
    // Success.
    TCompteRendu() = default;
    static TCompteRendu Succes() { return {}; }
    // A refusal; a nil error would read as a success, so it becomes one without message.
    static TCompteRendu Echec(Ref<IErreur> AErreur)
    {
        TCompteRendu compteRendu;
        compteRendu.FErreur = AErreur ? std::move(AErreur) : Ref<IErreur>(CreerRef<TErreur>(QString()));
        return compteRendu;
    }
    static TCompteRendu Echec(const QString& AMessage) { return Echec(Ref<IErreur>(CreerRef<TErreur>(AMessage))); }

    bool Reussi() const { return !FErreur; }
    explicit operator bool() const { return Reussi(); }
    // Nil on success.
    const Ref<IErreur>& Erreur() const { return FErreur; }
    QString Message() const { return FErreur ? FErreur->GetMessage() : QString(); }

    // Where a signature the system gives raises: the refusal raised as its result's exception.
    void LeverSiEchec() const
    {
        if (FErreur)
            FErreur->Lever();
    }
    // The caller goes on whatever came of it.
    void Ignorer() const {}

private:
    Ref<IErreur> FErreur;
};

} // namespace orv
