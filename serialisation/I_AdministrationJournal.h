#pragma once
// What the journal pages see of a journal: switching it on and off, listing, reading and
// erasing its files.

#include "foundation/EnsembleString.h"
#include "platform/com/Interface.h"

#include <QString>

namespace orv {

struct IActivationJournal : IInterface
{
    static constexpr TGUID IID = "{214C857C-2E3E-4001-B64D-3859441078DE}"_guid;
    virtual bool GetActif() = 0;
    virtual void SetActif(bool AValeur) = 0;

protected:
    ~IActivationJournal() = default;
};

struct IAdministrationJournal : IActivationJournal
{
    static constexpr TGUID IID = "{3D3B7DF5-EEE6-4505-8581-F4B51070238A}"_guid;
    virtual QString GetNom() = 0;
    virtual QString GetTypeMime() = 0;
    // The names of the journal's files, without folder or extension, sorted.
    virtual TypeEnsembleString ListerFichiers() = 0;
    // The path of a file that ListerFichiers names; any other name raises EArgumentException.
    virtual QString GetCheminFichier(const QString& ANom) = 0;
    virtual QString GetNomFichierCourant() = 0;
    // Deletes a file that ListerFichiers names; any other name is left alone.
    virtual void SupprimerFichier(const QString& ANom) = 0;
    virtual void SetTailleMaxMo(int32_t AValeur) = 0;
    virtual bool GetAdministrable() = 0;

protected:
    ~IAdministrationJournal() = default;
};

} // namespace orv
