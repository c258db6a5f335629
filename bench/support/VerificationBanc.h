#pragma once
// Stops a benchmark whose set-up step reported an error: what follows would measure nothing.

#include "bench/support/Bancs.h"
#include "serialisation/Erreur.h"

#include <cstdio>
#include <cstdlib>

inline void Verifier(const orv::Ref<orv::IErreur>& AErreur, const char* AEtape)
{
    if (AErreur) {
        std::fprintf(stderr, "%s: %s\n", AEtape, qPrintable(AErreur->GetMessage()));
        std::exit(1);
    }
}
