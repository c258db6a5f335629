#pragma once
// Interlocutors: the parties orders are executed on. An interlocutor gives its orders their
// default behaviour and serialisation context, and keeps the proxy lists remote calls reach
// (by each list's network identity; the null GUID names its current list). A network
// interlocutor sends through an endpoint to a destination: one connected client, or all of
// them at once chosen by the order's special authorisations.

#include "network/I_Interlocuteur.h"
#include "network/OrdreReseau.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/I_InterlocuteurPublication.h"
#include "tables/file/ListeProxiesServicesInvocables.h"

#include <unordered_map>

namespace orv {

ORV_RESOURCESTRING(Interlocuteur_RS_ListeProxiesNonRecensee_S, u"Liste proxies non recensée %s")
ORV_RESOURCESTRING(Interlocuteur_RS_EnvoiSurConnexionClose, u"Tentative d'envoi sur connexion close")

// The recipients a broadcast's special authorisations choose, the first bit set winning.
inline constexpr int32_t AutorisationDiffusionTousConnectes = 0x20;
inline constexpr int32_t AutorisationDiffusionTousLogues = 0x40;
inline constexpr int32_t AutorisationDiffusionBasePublieeDemandee = 0x80;

// The controller's broadcast interlocutor of its applicative services.
inline constexpr int32_t IdentifiantInterlocuteurDiffusion = 8;

class TInterlocuteur : public TObjetInterfacable, public IInterlocuteur, public IInterlocuteurPublication
{
    ORV_CLASSE(TInterlocuteur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInterlocuteur, IInterlocuteurPublication)
public:
    // No list and no context. Freed at its last reference.
    TInterlocuteur(int32_t AIdentifiant, TClass AComportementParDefaut);
    ~TInterlocuteur() override;

    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override { AContexte = FContexte; }
    void SetContexteSerialisation(IContexteSerialisation* AContexte) override
    {
        FContexte = Ref<IContexteSerialisation>(AContexte);
    }
    TListeProxiesServicesInvocables* GetListeProxiesCourante() override { return FListeProxiesCourante.get(); }
    int32_t GetIdentifiant() override { return FIdentifiant; }
    TClass GetComportementParDefaut() override { return FComportementParDefaut; }
    void SetComportementParDefaut(TClass AComportement) override { FComportementParDefaut = AComportement; }
    TListeProxiesServicesInvocables* GetListeProxies(const TGUID& AIdentifiantReseau) override;
    // A list already registered under its identity raises "Doublons non autorisés".
    void AjouterListeProxies(TListeProxiesServicesInvocables* AListe) override;
    void SupprimerListeProxies(TListeProxiesServicesInvocables* AListe) override;

protected:
    // Takes the list over; it is freed with the interlocutor.
    void SetListeProxiesCourante(TListeProxiesServicesInvocables* AListe) { FListeProxiesCourante.reset(AListe); }

    Ref<IContexteSerialisation> FContexte;
    int32_t FIdentifiant;
    TClass FComportementParDefaut;
    TObjetPossede<TListeProxiesServicesInvocables> FListeProxiesCourante;
    std::unordered_map<TGUID, TListeProxiesServicesInvocables*> FListesProxies;
};

// The two sending behaviours name their one operation alike: each is taken to a name of its
// own so that one object can implement both.
struct TComportementSynchroneInterlocuteur : IComportementSynchrone
{
    void Executer(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) final
    {
        ExecuterSynchrone(AOrdre, AAutorisationsSpeciales, AReponse);
    }
    virtual void ExecuterSynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) = 0;

protected:
    ~TComportementSynchroneInterlocuteur() = default;
};

struct TComportementAsynchroneInterlocuteur : IComportementAsynchrone
{
    void Executer(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) final
    {
        ExecuterAsynchrone(AOrdre, AAutorisationsSpeciales, AReponse);
    }
    virtual void ExecuterAsynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales,
                                    Ref<IResultat>& AReponse) = 0;

protected:
    ~TComportementAsynchroneInterlocuteur() = default;
};

class TInterlocuteurReseau : public TInterlocuteur,
                             public IInterlocuteurReseau,
                             public TComportementSynchroneInterlocuteur,
                             public TComportementAsynchroneInterlocuteur
{
    ORV_CLASSE(TInterlocuteurReseau, TInterlocuteur)
    ORV_INTERFACES(TInterlocuteur, IInterlocuteurReseau, IComportementSynchrone, IComportementAsynchrone)
public:
    TInterlocuteurReseau(int32_t AIdentifiant, TClass AComportementParDefaut, uint8_t ATransport);

    // IInterlocuteur through IInterlocuteurReseau: the same operations as above.
    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override
    {
        TInterlocuteur::GetContexteSerialisation(AContexte);
    }
    void SetContexteSerialisation(IContexteSerialisation* AContexte) override
    {
        TInterlocuteur::SetContexteSerialisation(AContexte);
    }
    TListeProxiesServicesInvocables* GetListeProxiesCourante() override
    {
        return TInterlocuteur::GetListeProxiesCourante();
    }
    int32_t GetIdentifiant() override { return TInterlocuteur::GetIdentifiant(); }
    TClass GetComportementParDefaut() override { return TInterlocuteur::GetComportementParDefaut(); }
    void SetComportementParDefaut(TClass AComportement) override
    {
        TInterlocuteur::SetComportementParDefaut(AComportement);
    }
    TListeProxiesServicesInvocables* GetListeProxies(const TGUID& AIdentifiantReseau) override
    {
        return TInterlocuteur::GetListeProxies(AIdentifiantReseau);
    }
    void AjouterListeProxies(TListeProxiesServicesInvocables* AListe) override
    {
        TInterlocuteur::AjouterListeProxies(AListe);
    }
    void SupprimerListeProxies(TListeProxiesServicesInvocables* AListe) override
    {
        TInterlocuteur::SupprimerListeProxies(AListe);
    }

    // No endpoint: False; otherwise the endpoint's state on the interlocutor's transport.
    bool EstConnecte() override;
    Ref<ICommuniquantReseau> GetCommuniquant() override = 0;
    // Who receives the orders.
    virtual TypeInfosEchange GetDestination(int32_t AAutorisationsSpeciales) = 0;

    // Send and wait; send without waiting. Without an endpoint, or with its TCP side
    // inactive (whatever the transport), nothing is sent and the answer is the error
    // "Tentative d'envoi sur connexion close".
    void ExecuterSynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    void ExecuterAsynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    uint8_t Transport() const { return FTransport; }

protected:
    uint8_t FTransport;

private:
    // The endpoint, or nil after the error answer.
    Ref<ICommuniquantReseau> CommuniquantActif(Ref<IResultat>& AReponse);
};

// An interlocutor of the controller's side for its clients, sending through the controller's
// endpoint, asynchronously by default.
class TInterlocuteurClient : public TInterlocuteurReseau
{
    ORV_CLASSE(TInterlocuteurClient, TInterlocuteurReseau)
public:
    TInterlocuteurClient(int32_t AIdentifiant, uint8_t ATransport, ICommuniquantReseau* ACommuniquant);

    Ref<ICommuniquantReseau> GetCommuniquant() override { return FCommuniquant; }

protected:
    Ref<ICommuniquantReseau> FCommuniquant;
};

// One connected client.
class TInterlocuteurClientUnique : public TInterlocuteurClient
{
    ORV_CLASSE(TInterlocuteurClientUnique, TInterlocuteurClient)
public:
    TInterlocuteurClientUnique(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant, uint8_t ATransport,
                               int32_t AIdentConnexion);

    // That client, whatever the flags.
    TypeInfosEchange GetDestination(int32_t AAutorisationsSpeciales) override;

private:
    int32_t FIdentConnexion;
};

// All TCP clients at once, with the controller's applicative proxy list as its current list.
class TInterlocuteurDiffusionTCP : public TInterlocuteurClient
{
    ORV_CLASSE(TInterlocuteurDiffusionTCP, TInterlocuteurClient)
public:
    // The list, when given, is taken over.
    TInterlocuteurDiffusionTCP(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                               TListeProxiesServicesInvocables* AListe);

    // 0x20 every connected client, else 0x40 every logged client, else 0x80 the logged clients
    // that asked for the published base; none of them: every connected client.
    TypeInfosEchange GetDestination(int32_t AAutorisationsSpeciales) override;
};

class TGestionnaireInterlocuteurs : public TObjetInterfacable, public IGestionnaireInterlocuteurs
{
    ORV_CLASSE(TGestionnaireInterlocuteurs, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionnaireInterlocuteurs)
public:
    TGestionnaireInterlocuteurs() : TObjetInterfacable(true) {}

    // An identifier already present raises "Doublons non autorisés".
    void Ajouter(const TIntegerDynArray& AIdentifiants, IInterlocuteur* AInterlocuteur) override;
    void GetInterlocuteur(int32_t AIdentifiant, Ref<IInterlocuteur>& AInterlocuteur) override;
    void Vider() override;

private:
    std::unordered_map<int32_t, Ref<IInterlocuteur>> FInterlocuteurs;
};

Ref<IInterlocuteur> CreerInterlocuteurClientUnique(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                   uint8_t ATransport, int32_t AIdentConnexion);
// The list, when given, is taken over.
Ref<IInterlocuteur> CreerInterlocuteurDiffusionTCP(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                   TListeProxiesServicesInvocables* AListe);

// The current list of the interlocutor registered under AIdentifiant; nil without manager,
// interlocutor or current list.
TListeProxiesServicesInvocables* ListeProxiesInterlocuteur(int32_t AIdentifiant);

// The process's manager is registered in the extension registry from the start to the end.
void InitialiserUniteInterlocuteur();
void FinaliserUniteInterlocuteur();

} // namespace orv
