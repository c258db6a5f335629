#pragma once
// The manager of the running user base as the controller's components that reach its file see
// it: the database, its file, loading, saving, replacing and the stream forms of the base.

#include "userbase/I_GestionBaseUtilisateurs.h"

#include <QString>

namespace orv {

class TNetBaseUTI;
class TBaseXi;
class TNetBase;
class TStream;
struct IFormatter;

struct IGestionNetBaseUtilisateurs : IGestionBaseUtilisateurs
{
    static constexpr TGUID IID = "{783C5CAB-2AAC-4BDD-9289-F35B5E566B7A}"_guid;

    virtual TNetBaseUTI* GetNetBase() = 0;
    virtual QString GetNomFichier() = 0;
    virtual void SetNomFichier(const QString& ANom) = 0;
    virtual void CreerBases() = 0;
    virtual void LibererBases() = 0;
    // The pair is the caller's to free (the database first); it is never published.
    virtual void CreerBasesTemporaires(TBaseXi*& ABase, TNetBase*& ANetBase) = 0;
    // Loads the file, or creates it when it does not exist; a failure is shown and answers False.
    virtual bool Charger(bool AEnregistrer) = 0;
    virtual void EcrireDansFlux(TStream* AFlux, bool APartiel) = 0;
    virtual void LireDepuisFlux(TStream* AFlux, bool APartiel) = 0;
    virtual bool RemplacerFichier(const QString& ANomFichier) = 0;
    // Never raises.
    virtual bool Enregistrer() = 0;
    virtual void ChargerDepuisFormateur(IFormatter* AFormateur) = 0;
    // Nil when the file object gives no stream.
    virtual TStream* GetFluxFichier() = 0;

protected:
    ~IGestionNetBaseUtilisateurs() = default;
};

// The manager registered in the extension registry under IGestionNetBaseUtilisateurs; nil when
// none is.
Ref<IGestionNetBaseUtilisateurs> GetGestionNetBaseUtilisateurs();

} // namespace orv
