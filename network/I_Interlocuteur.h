#pragma once
// The party at the other end of an order, as orders and the endpoint see it: the default
// behaviour of the orders executed on it, the serialisation context of their frames and the
// proxy lists that remote calls reach; and the endpoint a network party sends through.
// Interlocutors are registered under small identifiers agreed between the programs: every
// order frame names the sender's, and the receiver looks its own up under the same number.

#include "foundation/DictionnaireExtensions.h"
#include "network/OrdresReseau.h"
#include "platform/com/Interface.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtti/InfoClasse.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/Resultat.h"

#include <cstdint>

namespace orv {

class TGestionnaireInvocateursMultiples;
class TListeProxiesServicesInvocables;
class TOrdreReseau;

// The transports of a network interlocutor and of the endpoint's sends.
inline constexpr uint8_t TransportUdp = 0;
inline constexpr uint8_t TransportTcp = 1;

struct IInterlocuteur : IInterface
{
    static constexpr TGUID IID = "{C9C09F2B-DEB1-4224-B008-D7852952F4A4}"_guid;
    virtual void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) = 0;
    virtual void SetContexteSerialisation(IContexteSerialisation* AContexte) = 0;
    virtual TListeProxiesServicesInvocables* GetListeProxiesCourante() = 0;
    virtual int32_t GetIdentifiant() = 0;
    // A class descending from TComportementCS, or nil.
    virtual TClass GetComportementParDefaut() = 0;
    virtual void SetComportementParDefaut(TClass AComportement) = 0;
    // The null GUID names the current list (possibly nil); an unknown identity raises.
    virtual TListeProxiesServicesInvocables* GetListeProxies(const TGUID& AIdentifiantReseau) = 0;
    // Neither takes the list over; nil is ignored.
    virtual void AjouterListeProxies(TListeProxiesServicesInvocables* AListe) = 0;
    virtual void SupprimerListeProxies(TListeProxiesServicesInvocables* AListe) = 0;

protected:
    ~IInterlocuteur() = default;
};

struct ICommuniquantReseau;

struct IInterlocuteurReseau : IInterlocuteur
{
    static constexpr TGUID IID = "{15410B8F-CC05-4502-9145-121E290C774E}"_guid;
    virtual bool EstConnecte() = 0;
    virtual Ref<ICommuniquantReseau> GetCommuniquant() = 0;

protected:
    ~IInterlocuteurReseau() = default;
};

// The endpoint through which network interlocutors send: it serialises the order in request
// mode, frames it and sends it on the transport (0 UDP, 1 TCP) to the receivers AInfosEchange
// names. The synchronous send waits for the answer; the asynchronous one never answers.
struct ICommuniquantReseau : IInterface
{
    static constexpr TGUID IID = "{9ED433DF-DEEB-47A2-A762-50FB163D5590}"_guid;
    virtual void EnvoyerOrdreSynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                                       int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) = 0;
    virtual void EnvoyerOrdreAsynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                                        int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) = 0;
    virtual TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() = 0;
    virtual bool GetActifUdp() = 0;
    virtual bool GetActif() = 0;

protected:
    ~ICommuniquantReseau() = default;
};

// The process-wide register of interlocutors by identifier.
struct IGestionnaireInterlocuteurs : IInterface
{
    static constexpr TGUID IID = "{6AAF7AC2-78F7-4884-A0F7-A18F86661A73}"_guid;
    // Under every identifier of the array; an identifier already present raises, those before
    // it staying added.
    virtual void Ajouter(const TIntegerDynArray& AIdentifiants, IInterlocuteur* AInterlocuteur) = 0;
    // Nil when none.
    virtual void GetInterlocuteur(int32_t AIdentifiant, Ref<IInterlocuteur>& AInterlocuteur) = 0;
    virtual void Vider() = 0;

protected:
    ~IGestionnaireInterlocuteurs() = default;
};

// The manager registered in the extension registry; nil when none is.
inline Ref<IGestionnaireInterlocuteurs> GetGestionnaireInterlocuteurs()
{
    return GetExtensionInterface<IGestionnaireInterlocuteurs>();
}

// The interlocutor registered under AIdentifiant; nil without manager or interlocutor.
inline Ref<IInterlocuteur> GetInterlocuteurRecense(int32_t AIdentifiant)
{
    Ref<IInterlocuteur> interlocuteur;
    if (Ref<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
        gestionnaire->GetInterlocuteur(AIdentifiant, interlocuteur);
    return interlocuteur;
}

} // namespace orv
