/*
 * Declares the contract of one journal, its file-based extension, and the hub that reaches several
 * journals by number. The hub repeats the writing and category calls of a journal, so a caller
 * needs no journal in hand for them, and GetJournal gives one out when it does. Categories are
 * named by a text key and levels are plain integers.
 */
#pragma once
// The application's event journals: events by category and priority, written with one call on
// the hub registered under IJournauxEvenements.

#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QString>

namespace orv {

// Resource strings go through the replaceable loader, so the text of these labels can differ from
// one language to another.
ORV_RESOURCESTRING(I_JournalEvenements_RS_PrioriteInfo, u"Informations")
ORV_RESOURCESTRING(I_JournalEvenements_RS_PrioriteWarning, u"Avertissement")
ORV_RESOURCESTRING(I_JournalEvenements_RS_PrioriteSuccesSecurite, u"SuccesSecurite")
ORV_RESOURCESTRING(I_JournalEvenements_RS_PrioriteEchecSecurite, u"EchecSecurite")
ORV_RESOURCESTRING(I_JournalEvenements_RS_PrioriteErreur, u"Anomalie")

class TCategorie;

struct IJournalEvenements : IInterface
{
    static constexpr TGUID IID = "{BE4C30A3-9420-45EA-9283-8518D5A630CE}"_guid;
    virtual void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                                 const QString& ADetail, int32_t ANiveau) = 0;
    // The maximum level comes before the current one; both are int32_t, so swapping them still
    // compiles.
    virtual void AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription,
                                  int32_t AIDMessages, bool AObligatoire, int32_t ANiveauActivationMax,
                                  int32_t ANiveauActivation) = 0;
    virtual void Afficher() = 0;
    // The category, nil when the key is absent.
    virtual TCategorie* SetNiveauActivation(const QString& ACle, int32_t ANiveau) = 0;

protected:
    // Protected, so that delete through an interface pointer does not compile outside the
    // hierarchy.
    ~IJournalEvenements() = default;
};

// With a virtual base, a class that also reaches IJournalEvenements by another virtual path keeps
// a single copy of it. A static_cast from IJournalEvenements down to this type does not compile.
struct IJournalEvenementsFichier : virtual IJournalEvenements
{
    static constexpr TGUID IID = "{EA277627-289A-4434-93DA-8AB7513BAA7A}"_guid;
    virtual QString GetNomFichier() = 0;
    // Owned by the journal.
    virtual TStream* GetFlux() = 0;
    virtual int32_t GetNbMaxSauvegardes() = 0;
    virtual void SetNbMaxSauvegardes(int32_t AValeur) = 0;

protected:
    ~IJournalEvenementsFichier() = default;
};

struct IJournauxEvenements : IInterface
{
    static constexpr TGUID IID = "{1BDF5D05-4FA1-4F53-8A36-8E61D8EABA88}"_guid;
    virtual void CreerJournaux() = 0;
    virtual void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                                 const QString& ADetail, int32_t ANiveau) = 0;
    virtual void AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription,
                                  int32_t AIDMessages, bool AObligatoire, int32_t ANiveauActivationMax,
                                  int32_t ANiveauActivation) = 0;
    virtual void SetNiveauActivation(const QString& ACle, int32_t ANiveau) = 0;
    virtual void SetJournalActif(int32_t ANumero, bool AActif) = 0;
    // A counted reference, unlike the bare TStream pointer that GetFlux returns.
    virtual Ref<IJournalEvenements> GetJournal(int32_t ANumero) = 0;
    virtual QString GetNomFichier(int32_t ANumero) = 0;
    virtual TStream* GetFlux(int32_t ANumero) = 0;
    virtual void Afficher(int32_t ANumero) = 0;

protected:
    ~IJournauxEvenements() = default;
};

} // namespace orv
