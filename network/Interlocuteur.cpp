/*
 * Carries orders from an interlocutor to its recipients. Both sending methods first ask
 * CommuniquantActif for a usable endpoint, then GetDestination for the recipients, and hand the
 * two to the endpoint with the order and its transport. The client classes differ mainly in the
 * destination they build: one connection, or a group chosen by the order's flags. A manager maps
 * identifiers to interlocutors, and the unit's start and end functions put it in the extension
 * registry and take it out.
 */
#include "network/Interlocuteur.h"

#include "platform/text/Format.h"
#include "serialisation/Erreur.h"

namespace orv {

// --- TInterlocuteur -------------------------------------------------------------------------

TInterlocuteur::TInterlocuteur(int32_t AIdentifiant, TClass AComportementParDefaut)
    : TObjetInterfacable(true), FIdentifiant(AIdentifiant), FComportementParDefaut(AComportementParDefaut)
{}

// Frees the current list, which the interlocutor owns; the lists in FListesProxies are bare
// pointers and are left alone.
TInterlocuteur::~TInterlocuteur() = default;

TListeProxiesServicesInvocables* TInterlocuteur::GetListeProxies(const TGUID& AIdentifiantReseau)
{
    // The current list needs no registration and may be nil, whereas an unknown identity raises
    // further down.
    if (AIdentifiantReseau.EstNul())
        return GetListeProxiesCourante();
    auto trouve = FListesProxies.find(AIdentifiantReseau);
    if (trouve == FListesProxies.end())
        throw Exception(Format(Interlocuteur_RS_ListeProxiesNonRecensee_S(), {GUIDToString(AIdentifiantReseau)}));
    return trouve->second;
}

void TInterlocuteur::AjouterListeProxies(TListeProxiesServicesInvocables* AListe)
{
    if (AListe == nullptr)
        return;
    // On a duplicate, emplace leaves the first entry in place, so the list registered earlier is
    // still found after the exception.
    if (!FListesProxies.emplace(AListe->GetIdentifiantReseau(), AListe).second)
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
}

void TInterlocuteur::SupprimerListeProxies(TListeProxiesServicesInvocables* AListe)
{
    // The entry is found by identity, not by pointer, so the list must still be alive and carry
    // the GUID it was added under. An identity that is not registered is ignored.
    if (AListe != nullptr)
        FListesProxies.erase(AListe->GetIdentifiantReseau());
}

// --- TInterlocuteurReseau -------------------------------------------------------------------

TInterlocuteurReseau::TInterlocuteurReseau(int32_t AIdentifiant, TClass AComportementParDefaut, uint8_t ATransport)
    : TInterlocuteur(AIdentifiant, AComportementParDefaut), FTransport(ATransport)
{}

bool TInterlocuteurReseau::EstConnecte()
{
    Ref<ICommuniquantReseau> communiquant = GetCommuniquant();
    if (!communiquant)
        return false;
    // Here the interlocutor's own transport counts: over UDP it can be connected while
    // CommuniquantActif, which looks at TCP, still refuses to send.
    switch (FTransport) {
    case TransportUdp: return communiquant->GetActifUdp();
    case TransportTcp: return communiquant->GetActif();
    default: return false;
    }
}

Ref<ICommuniquantReseau> TInterlocuteurReseau::CommuniquantActif(Ref<IResultat>& AReponse)
{
    // Cleared first, so that an answer left from an earlier order is not taken for this one's.
    AReponse = nullptr;
    Ref<ICommuniquantReseau> communiquant = GetCommuniquant();
    // The TCP side is the one looked at, whatever the transport: without it nothing is sent.
    if (communiquant && communiquant->GetActif())
        return communiquant;
    AReponse = Ref<IResultat>(CreerRef<TErreur>(Interlocuteur_RS_EnvoiSurConnexionClose()));
    return nullptr;
}

void TInterlocuteurReseau::ExecuterSynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales,
                                             Ref<IResultat>& AReponse)
{
    Ref<ICommuniquantReseau> communiquant = CommuniquantActif(AReponse);
    // AReponse already holds the error, so the caller learns of the closed connection without an
    // exception.
    if (!communiquant)
        return;
    communiquant->EnvoyerOrdreSynchrone(FTransport, GetDestination(AAutorisationsSpeciales), AOrdre,
                                        AAutorisationsSpeciales, AReponse);
}

void TInterlocuteurReseau::ExecuterAsynchrone(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales,
                                              Ref<IResultat>& AReponse)
{
    Ref<ICommuniquantReseau> communiquant = CommuniquantActif(AReponse);
    // Even without waiting, a closed connection is reported at once through AReponse; only the
    // endpoint's operation differs from the synchronous path.
    if (!communiquant)
        return;
    communiquant->EnvoyerOrdreAsynchrone(FTransport, GetDestination(AAutorisationsSpeciales), AOrdre,
                                         AAutorisationsSpeciales, AReponse);
}

// --- client interlocutors -------------------------------------------------------------------

TInterlocuteurClient::TInterlocuteurClient(int32_t AIdentifiant, uint8_t ATransport, ICommuniquantReseau* ACommuniquant)
    : TInterlocuteurReseau(AIdentifiant, TComportementAsynchrone::Classe(), ATransport), FCommuniquant(ACommuniquant)
{}

TInterlocuteurClientUnique::TInterlocuteurClientUnique(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                       uint8_t ATransport, int32_t AIdentConnexion)
    : TInterlocuteurClient(AIdentifiant, ATransport, ACommuniquant), FIdentConnexion(AIdentConnexion)
{}

TypeInfosEchange TInterlocuteurClientUnique::GetDestination(int32_t)
{
    TypeInfosEchange destination;
    destination.IdentConnexion = FIdentConnexion;
    destination.Genre = TypeGenreEchange::GE_Unique;
    return destination;
}

TInterlocuteurDiffusionTCP::TInterlocuteurDiffusionTCP(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                       TListeProxiesServicesInvocables* AListe)
    : TInterlocuteurClient(AIdentifiant, TransportTcp, ACommuniquant)
{
    // Set in the body because the field belongs to TInterlocuteur, whose constructor takes no
    // list.
    SetListeProxiesCourante(AListe);
}

TypeInfosEchange TInterlocuteurDiffusionTCP::GetDestination(int32_t AAutorisationsSpeciales)
{
    TypeInfosEchange destination;
    destination.IdentConnexion = 0;
    // The order of the tests settles combined flags: 0x60 holds 0x20 and 0x40 and reaches every
    // connected client, while 0xC0 holds 0x40 and 0x80 and reaches every logged one.
    if (AAutorisationsSpeciales & AutorisationDiffusionTousConnectes)
        destination.Genre = TypeGenreEchange::GE_TousConnectes;
    else if (AAutorisationsSpeciales & AutorisationDiffusionTousLogues)
        destination.Genre = TypeGenreEchange::GE_TousLogues;
    else if (AAutorisationsSpeciales & AutorisationDiffusionBasePublieeDemandee)
        destination.Genre = TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee;
    else
        destination.Genre = TypeGenreEchange::GE_TousConnectes;
    return destination;
}

// --- manager ----------------------------------------------------------------------------------

void TGestionnaireInterlocuteurs::Ajouter(const TIntegerDynArray& AIdentifiants, IInterlocuteur* AInterlocuteur)
{
    // Each identifier gets its own reference to the same interlocutor. A duplicate stops the loop,
    // and those entered before it stay: with 3, 5, 3 the third raises while 3 and 5 remain
    // registered.
    for (int32_t identifiant : AIdentifiants)
        if (!FInterlocuteurs.emplace(identifiant, Ref<IInterlocuteur>(AInterlocuteur)).second)
            throw EListError(SysUtils_RS_DoublonsNonAutorises());
}

void TGestionnaireInterlocuteurs::GetInterlocuteur(int32_t AIdentifiant, Ref<IInterlocuteur>& AInterlocuteur)
{
    auto trouve = FInterlocuteurs.find(AIdentifiant);
    // An unknown identifier gives nil, not an exception, so callers must test the result.
    AInterlocuteur = trouve == FInterlocuteurs.end() ? Ref<IInterlocuteur>() : trouve->second;
}

void TGestionnaireInterlocuteurs::Vider()
{
    // Released once the register is empty: an interlocutor's end may look at it.
    std::unordered_map<int32_t, Ref<IInterlocuteur>> anciens = std::move(FInterlocuteurs);
    // A moved-from map is valid but its content is unspecified; this makes it surely empty before
    // the old entries are released at the closing brace.
    FInterlocuteurs.clear();
}

Ref<IInterlocuteur> CreerInterlocuteurClientUnique(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                   uint8_t ATransport, int32_t AIdentConnexion)
{
    Ref<TInterlocuteurClientUnique> interlocuteur =
        CreerRef<TInterlocuteurClientUnique>(AIdentifiant, ACommuniquant, ATransport, AIdentConnexion);
    // The class inherits IInterlocuteur twice, directly in TInterlocuteur and again through
    // IInterlocuteurReseau, so a plain conversion would be ambiguous; the cast picks the first.
    return Ref<IInterlocuteur>(static_cast<TInterlocuteur*>(interlocuteur.get()));
}

Ref<IInterlocuteur> CreerInterlocuteurDiffusionTCP(int32_t AIdentifiant, ICommuniquantReseau* ACommuniquant,
                                                   TListeProxiesServicesInvocables* AListe)
{
    Ref<TInterlocuteurDiffusionTCP> interlocuteur =
        CreerRef<TInterlocuteurDiffusionTCP>(AIdentifiant, ACommuniquant, AListe);
    return Ref<IInterlocuteur>(static_cast<TInterlocuteur*>(interlocuteur.get()));
}

TListeProxiesServicesInvocables* ListeProxiesInterlocuteur(int32_t AIdentifiant)
{
    // This reference ends on return, and the list belongs to the interlocutor: the pointer given
    // back is good only while the manager or another holder keeps the interlocutor alive.
    Ref<IInterlocuteur> interlocuteur = GetInterlocuteurRecense(AIdentifiant);
    return interlocuteur ? interlocuteur->GetListeProxiesCourante() : nullptr;
}

void InitialiserUniteInterlocuteur()
{
    // A repeated call keeps the manager already registered, along with its interlocutors.
    if (!GetGestionnaireInterlocuteurs())
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID,
                                                           CreerRef<TGestionnaireInterlocuteurs>());
}

void FinaliserUniteInterlocuteur()
{
    if (Ref<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs()) {
        // Emptied while still in the extension registry, so that an interlocutor looking up the
        // manager as it ends still finds it.
        gestionnaire->Vider();
        // Dropped before the registry entry goes, so that this local reference does not prolong
        // the manager's life.
        gestionnaire = nullptr;
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
    }
}

} // namespace orv
