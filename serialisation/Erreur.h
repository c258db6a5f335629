#pragma once
// Error results: TErreur is how every subsystem reports a failure (a message), TErreurAnnulation
// a cancelled operation, TErreurStatut an error with status flags. A multi-step operation
// gathers the errors of its steps under one heading error (AjouterAErreur).

#include "platform/rtti/Ensemble.h"
#include "platform/text/Format.h"
#include "serialisation/Resultat.h"

#include <initializer_list>

namespace orv {

struct IErreur : virtual IResultat
{
    static constexpr TGUID IID = "{7EDE7C0D-59E9-48A2-9F86-DB5750D81117}"_guid;
    // Appends this error to AErreur, created first as a TErreur(AMessage) when nil.
    virtual void AjouterDansErreur(Ref<IErreur>& AErreur, const QString& AMessage) = 0;

protected:
    ~IErreur() = default;
};

// Eight status flags, bits 0 to 7 of one byte.
using TypeStatutErreur = TSet<uint8_t, 0, 7>;

// The tests of the status, in their order.
struct IErreurStatut : virtual IErreur
{
    static constexpr TGUID IID = "{EDED4606-67B7-4C97-AA7C-A96194223A5A}"_guid;
    virtual bool TesterStatut1() = 0; // bit 2
    virtual bool TesterStatut2() = 0; // bit 3
    virtual bool TesterStatut3() = 0; // bit 6 or bit 7
    virtual bool TesterStatut4() = 0; // bit 7
    virtual bool TesterStatut5() = 0; // bit 5
    virtual bool TesterStatut6() = 0; // none of bits 2, 4 and 5

protected:
    ~IErreurStatut() = default;
};

class TErreur_ : public TResultat, public virtual IErreur
{
    ORV_CLASSE(TErreur_, TResultat)
    ORV_INTERFACES(TResultat, IErreur)
public:
    using TResultat::TResultat;

    bool EstErreur() override { return true; }
    void AjouterDansErreur(Ref<IErreur>& AErreur, const QString& AMessage) override;
};

class TErreur : public TErreur_
{
    ORV_CLASSE(TErreur, TErreur_)
public:
    // The virtual constructor: an error without message.
    explicit TErreur(bool AAutoLiberation) : TErreur_(AAutoLiberation) {}
    explicit TErreur(const QString& AMessage) : TErreur_(true), FMessage(AMessage) {}
    // A literal would silently pick the Boolean constructor.
    template <class C>
    TErreur(const C*) = delete;

    QString GetMessage() override { return FMessage; }

    // The result's fields, then the message.
    void TransfererChamps(TChampsPersistants& AChamps) override;

private:
    QString FMessage;
};

class TErreurAnnulation : public TErreur
{
    ORV_CLASSE(TErreurAnnulation, TErreur)
public:
    using TErreur::TErreur;
    bool EstAnnulation() override { return true; }
};

// The status does not travel: read back, the error has no flag set.
class TErreurStatut : public TErreur, public IErreurStatut
{
    ORV_CLASSE(TErreurStatut, TErreur)
    ORV_INTERFACES(TErreur, IErreurStatut)
public:
    explicit TErreurStatut(bool AAutoLiberation) : TErreur(AAutoLiberation) {}
    TErreurStatut(const QString& AMessage, TypeStatutErreur AStatut) : TErreur(AMessage), FStatut(AStatut) {}

    bool EstAnnulation() override { return FStatut.Contient(4); }
    bool TesterStatut1() override { return FStatut.Contient(2); }
    bool TesterStatut2() override { return FStatut.Contient(3); }
    bool TesterStatut3() override { return FStatut.Contient(6) || FStatut.Contient(7); }
    bool TesterStatut4() override { return FStatut.Contient(7); }
    bool TesterStatut5() override { return FStatut.Contient(5); }
    bool TesterStatut6() override { return !FStatut.Contient(2) && !FStatut.Contient(4) && !FStatut.Contient(5); }

    TypeStatutErreur Statut() const { return FStatut; }

private:
    TypeStatutErreur FStatut;
};

// Gathering: nothing when the source is nil (or, by interface, is not a result); otherwise AErreur
// is created as a TErreur with the message when nil, and the source is appended to it.
void AjouterAErreur(IResultat* AResultat, Ref<IErreur>& AErreur, const QString& AMessage);
void AjouterAErreurParInterface(IInterface* ASource, Ref<IErreur>& AErreur, const QString& AMessage);
// The message is formatted only when the error has to be created.
void AjouterAErreurFmt(IInterface* ASource, Ref<IErreur>& AErreur, const QString& AFormat,
                       std::initializer_list<TVarRec> AArgs);

void InitialiserUniteErreur();

} // namespace orv
