#pragma once
// What a request made while the interface waits calls between its steps: one step of the
// interface's events (raising an abort when the user cancelled), and the wake that ends a step.

#include "platform/com/Interface.h"

namespace orv {

struct IAttenteRetourAsynchrone : IInterface
{
    static constexpr TGUID IID = "{1E1D3A52-77B8-4B41-9E0B-6A2F5D0C8E31}"_guid;

    virtual void Attendre() = 0;
    virtual void Reveiller() = 0;

protected:
    ~IAttenteRetourAsynchrone() = default;
};

} // namespace orv
