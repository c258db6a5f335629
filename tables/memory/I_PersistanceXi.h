#pragma once
// What a client/server table hands its changes to when it has a persistence delegate: the
// delegate announces, journals and applies each change in its place.

#include "platform/com/Guid.h"
#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

struct IPersistanceXi : IInterface
{
    static constexpr TGUID IID = "{138BD8AB-C48E-4CFB-A310-A11BED962A40}"_guid;

    // Creates the article; the record may be changed (its ident given). Answers its number.
    virtual uint32_t CreerArticle(void* AEnregistrement) = 0;
    virtual bool ModifierArticle(uint32_t ANumero, const void* AEnregistrement) = 0;
    virtual bool SupprimerArticle(uint32_t ANumero) = 0;
    virtual QString GetNom() = 0;

protected:
    ~IPersistanceXi() = default;
};

} // namespace orv
