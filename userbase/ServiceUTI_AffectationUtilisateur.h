#pragma once
// The assignment service: the only writer of the assignments table. Numbers are article numbers
// of their tables here (0: none) and travel as idents.

#include "platform/rtti/InterfaceInvocable.h"

#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceAffectationUtilisateur(METHODE)                                                 \
    METHODE(ccStdCall, void, Creer, (valeur, uint32_t, ANumeroServeurDonnees), (valeur, uint32_t, ANumeroUtilisateur), \
            (valeur, uint32_t, ANumeroGroupe), (out, uint32_t, ANumeroCree))                                    \
    METHODE(ccStdCall, void, ModifierGroupe, (valeur, uint32_t, ANumeroAffectationUtilisateur),                 \
            (valeur, uint32_t, ANumeroGroupe))                                                                  \
    METHODE(ccStdCall, void, Supprimer, (valeur, uint32_t, ANumeroAffectationUtilisateur))
// clang-format on
struct IServiceAffectationUtilisateur : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceAffectationUtilisateur, IInvokable, "{C6BA8A4C-97B3-4F82-9057-4BC9C5B9449B}")
};

void InitialiserUniteServiceUTI_AffectationUtilisateur();
void FinaliserUniteServiceUTI_AffectationUtilisateur();

} // namespace orv
