#pragma once
// Orders: what one program asks another to do. An order is written in request mode by the
// sender (the answer-awaited byte, then its request fields), re-created from its class name by
// the receiver, which runs Traiter and, when the sender waits, writes it back in answer mode
// (its answer, then its answer fields). On the sending side an order is executed through a
// behaviour class, never instantiated: local (Traiter runs here), synchronous (sent and waited
// for) or asynchronous (sent). An exception raised on the receiving side travels back as a
// TOrdreDeclencherException, which raises it again in the caller.
//
// Request:  name | u8 ReponseAttendue | the class's request fields
// Answer:   name | object Reponse ("NIL" for none) | the class's answer fields

#include "network/I_Interlocuteur.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/ExceptionSerialisable.h"
#include "serialisation/Resultat.h"
#include "serialisation/Serialisation.h"
#include "tables/file/I_NetBase.h"
#include "tables/file/Type_CommandeSerialisee.h"

#include <vector>

namespace orv {

class TLectureEcritureCommandesModifications;

ORV_RESOURCESTRING(OrdreReseau_RS_ComportementNonImplemente_S,
                   u"Le comportement client serveur %s n'est pas implémenté par la classe")
ORV_RESOURCESTRING(OrdreReseau_RS_PasUnOrdreReseau_S, u"L'objet de classe %s n'est pas un TOrdreReseau")

// The behaviours. A behaviour is a class reference (TComportementSynchrone::Classe()...) whose
// class operation Executer carries an order; no object of these classes is ever made.
class TComportementCS : public TObjetInterfacable
{
    ORV_CLASSE(TComportementCS, TObjetInterfacable)
public:
    using TypeExecuter = void (*)(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                                  Ref<IResultat>& AReponse);
    struct TableClasse : TTableClasse
    {
        TypeExecuter Executer = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        static const TableClasse table = [] {
            TableClasse t;
            t.Executer = &C::Executer;
            return t;
        }();
        return &table;
    }

    // Abstract: raises EAbstractError.
    static void Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                         Ref<IResultat>& AReponse);

    // The class operation of AComportement, a descendant of this class.
    static void ExecuterComportement(TClass AComportement, TObject* AOrdre, IInterlocuteur* AInterlocuteur,
                                     int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse);

protected:
    TComportementCS() = default;
};

class TComportementSynchrone : public TComportementCS
{
    ORV_CLASSE(TComportementSynchrone, TComportementCS)
public:
    static void Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                         Ref<IResultat>& AReponse);
};

class TComportementAsynchrone : public TComportementCS
{
    ORV_CLASSE(TComportementAsynchrone, TComportementCS)
public:
    static void Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                         Ref<IResultat>& AReponse);
};

class TComportementLocal : public TComportementCS
{
    ORV_CLASSE(TComportementLocal, TComportementCS)
public:
    static void Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                         Ref<IResultat>& AReponse);
};

struct IComportementCS : IInterface
{
    static constexpr TGUID IID = "{5E0B7B61-3C2A-4E53-9F0D-0D6C4B1E7A21}"_guid;

protected:
    ~IComportementCS() = default;
};

// Implemented by network interlocutors: sends the order and waits for its answer.
struct IComportementSynchrone : IComportementCS
{
    static constexpr TGUID IID = "{0AE82C36-8AF5-41E1-84AA-1FBB65383F4D}"_guid;
    virtual void Executer(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) = 0;

protected:
    ~IComportementSynchrone() = default;
};

// Implemented by network interlocutors: sends the order without waiting.
struct IComportementAsynchrone : IComportementCS
{
    static constexpr TGUID IID = "{1D9F4BD9-D2A7-47D6-AA38-51750D1E6469}"_guid;
    virtual void Executer(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) = 0;

protected:
    ~IComportementAsynchrone() = default;
};

struct IComportementLocal : IComportementCS
{
    static constexpr TGUID IID = "{8D0C1E55-4F7B-4C9E-A1C3-6B2E5F0A9D34}"_guid;
    virtual void ExecuterLocalement(Ref<IResultat>& AReponse) = 0;

protected:
    ~IComportementLocal() = default;
};

// Orders are owned by whoever made or read them (never free-at-zero); the one read from a
// frame is freed by the endpoint once answered.
class TOrdreReseau : public TObjetSerialisable, public IComportementLocal, public IFSModeRequete, public IFSModeReponse
{
    ORV_CLASSE(TOrdreReseau, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IComportementLocal, IComportementCS, IFSModeRequete, IFSModeReponse)
public:
    // The virtual constructor (re-creation on reception).
    explicit TOrdreReseau(bool AAutoLiberation = false);
    // The constructor of the sending side.
    explicit TOrdreReseau(IInterlocuteur* AInterlocuteur);

    // The work of the order on the receiving side: abstract here (EAbstractError).
    virtual void Traiter(Ref<IResultat>& AReponse);

    // The request and answer fields, each class's after its parent's (ChampsPersistants.h).
    virtual void TransfererModeRequete(TChampsPersistants& AChamps);
    virtual void TransfererModeReponse(TChampsPersistants& AChamps);

    void EcrireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void LireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void EcrireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void LireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    virtual void AvantTraitementLocal() {}
    virtual void ApresTraitementLocal() {}

    // Runs the order through AComportement (a TComportementCS descendant), or the
    // interlocutor's default behaviour when nil; nothing, and a nil answer, without either.
    // The answer-awaited byte holds, during the execution, whether the sender waits.
    virtual void Executer(TClass AComportement, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse);
    // Traiter, here.
    void ExecuterLocalement(Ref<IResultat>& AReponse) override;

    virtual void GetReponseParDefaut(Ref<IResultat>& AReponse);
    // The class name; traces and error texts.
    virtual QString GetNomOrdre() const;

    TClass GetComportement(TClass AComportement) const;

    // Class operation: the instantiator of orders.
    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);

    const Ref<IInterlocuteur>& Interlocuteur() const { return FInterlocuteur; }
    void SetInterlocuteur(IInterlocuteur* AInterlocuteur) { FInterlocuteur = Ref<IInterlocuteur>(AInterlocuteur); }
    int32_t Emetteur() const { return FEmetteur; }
    void SetEmetteur(int32_t AEmetteur) { FEmetteur = AEmetteur; }
    bool Synchrone() const { return FSynchrone; }
    bool ReponseAttendue() const { return FReponseAttendue; }
    const Ref<IResultat>& Reponse() const { return FReponse; }

protected:
    Ref<IInterlocuteur> FInterlocuteur;
    int32_t FEmetteur = 0;
    bool FSynchrone = true;
    bool FReponseAttendue = false;
    Ref<IResultat> FReponse;
};

// An order that needs no answer.
class TCommandeReseau : public TOrdreReseau
{
    ORV_CLASSE(TCommandeReseau, TOrdreReseau)
public:
    explicit TCommandeReseau(bool AAutoLiberation = false);
    explicit TCommandeReseau(IInterlocuteur* AInterlocuteur);
};

// An order that runs here when the base it concerns is here.
class TRequeteReseau : public TOrdreReseau
{
    ORV_CLASSE(TRequeteReseau, TOrdreReseau)
public:
    using TOrdreReseau::TOrdreReseau;

    // The base the request is about when it is present here; nil here.
    virtual Ref<IBaseDeDonnees> GetBaseLocale();
    void Executer(TClass AComportement, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
};

// The order a receiver answers with when reading, executing or answering an order raised:
// executed on the sending side, it raises the exception again with its class and message.
class TOrdreDeclencherException : public TCommandeReseau
{
    ORV_CLASSE(TOrdreDeclencherException, TCommandeReseau)
public:
    explicit TOrdreDeclencherException(bool AAutoLiberation = false);
    // A serialisable exception is carried as it is (the caller keeps it and outlives the
    // order); any other is carried as a serialisable exception of the same message.
    TOrdreDeclencherException(const Exception& AException, IInterlocuteur* AInterlocuteur);
    ~TOrdreDeclencherException() override;

    void TransfererModeRequete(TChampsPersistants& AChamps) override;
    void TransfererModeReponse(TChampsPersistants& AChamps) override;

    // Both raise the carried exception.
    void Traiter(Ref<IResultat>& AReponse) override;
    void GetReponseParDefaut(Ref<IResultat>& AReponse) override;

    const EExceptionSerialisable* ExceptionPortee() const { return FException; }

private:
    void TransfererException(TChampsPersistants& AChamps);
    void LibererException();
    [[noreturn]] void Lever();

    EExceptionSerialisable* FException = nullptr;
    bool FExceptionNonPossedee = false;
};

// Carries to the clients the modification commands a database committed.
//   request: u8 ReponseAttendue | i32 n | n bytes (the client-diffused commands, joined)
class TNotificationsReseau : public TCommandeReseau
{
    ORV_CLASSE(TNotificationsReseau, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;

    void SetCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes) { FCommandes = ACommandes; }

    // Writing consumes the commands: a second writing sends n = 0. Reading takes the command
    // reader of the "NetBase" of the formatter's context, and reads nothing more without one.
    void TransfererModeRequete(TChampsPersistants& AChamps) override;
    // Replays the commands received on their database; their failures are the answer.
    void Traiter(Ref<IResultat>& AReponse) override;

    const TByteDynArray& FluxRecu() const { return FFluxRecu; }

private:
    std::vector<TypeCommandeSerialisee> FCommandes;
    TByteDynArray FFluxRecu;
    TLectureEcritureCommandesModifications* FLecteurCommandes = nullptr;
};

// Re-creates an order on reception: the class's virtual constructor, not free-at-zero.
class TInstanciateurOrdreReseau : public TInstanciateurObjetSerialisable
{
    ORV_CLASSE(TInstanciateurOrdreReseau, TInstanciateurObjetSerialisable)
public:
    using TInstanciateurObjetSerialisable::TInstanciateurObjetSerialisable;
};

// Sends a database's client-diffused commands to the interlocutor registered under 1,
// asynchronously; ANotificateur is passed on as the special authorisations.
void DiffuserCommandesModification(int32_t ANotificateur, const std::vector<TypeCommandeSerialisee>& ACommandes);

// The identifier of the interlocutor to which databases diffuse their commands.
inline constexpr int32_t IdentifiantInterlocuteurNotifications = 1;

void InitialiserUniteOrdreReseau();

} // namespace orv
