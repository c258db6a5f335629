#pragma once
// What a database asks of others while it opens or creates its file: the handler told how each
// open mode went, the asker offered to restore a backup instead, the handler asked whether to
// read again a base whose conversion stopped at its commands, and the parameters of a creation.

#include "foundation/Version.h"
#include "platform/com/Interface.h"
#include "tables/file/Type_ModeOuvertureFichier.h"

#include <QString>
#include <cstdint>

namespace orv {

class TNetBase;
struct IFichierNetBase;
struct IProgression;

struct IGestionResultatVerrouillageFichier : IInterface
{
    static constexpr TGUID IID = "{07A57DA9-114D-4937-9740-AE1461CDF69C}"_guid;
    // AMode could not be obtained; AModeSuivant is tried next (GOF_Aucun after the last). May
    // raise to end the opening.
    virtual void EchecOuverture(TNetBase* ABase, TypeModeOuvertureFichier AMode, IFichierNetBase* AFichier,
                                TypeModeOuvertureFichier AModeSuivant) = 0;
    virtual void OuvertureObtenue(TNetBase* ABase, TypeModeOuvertureFichier AMode) = 0;

protected:
    ~IGestionResultatVerrouillageFichier() = default;
};

struct IDemandeRecuperationBackup : IInterface
{
    static constexpr TGUID IID = "{6F1E63A2-9C0B-4B57-A1F4-2D8C3E7B5A90}"_guid;
    // True when a backup should be restored instead of opening ANomFichier; ATexte then tells
    // which.
    virtual bool RecupererBackup(const QString& ANomFichier, QString& ATexte) = 0;

protected:
    ~IDemandeRecuperationBackup() = default;
};

struct IGestionRelectureConversion : IInterface
{
    static constexpr TGUID IID = "{B0D7C5E4-3A61-4F2E-8D95-71C2A4E6F318}"_guid;
    // True to open the base again after its conversion stopped at commands it cannot replay.
    virtual bool Relire(const QString& ANomFichier, uint8_t AGenreBase, IProgression* AProgression,
                        const TypeVersion& AVersionFichier) = 0;

protected:
    ~IGestionRelectureConversion() = default;
};

struct IParametrageCreationBase : IInterface
{
    static constexpr TGUID IID = "{E3A94C1D-5B27-4C8F-9E06-A8D1F2B7C465}"_guid;
    // Acts on a new base once it was prepared, before its identifier and initial articles.
    virtual void Parametrer(TNetBase* ABase) = 0;

protected:
    ~IParametrageCreationBase() = default;
};

} // namespace orv
