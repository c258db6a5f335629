/*
 * Declares the calls by which user groups are created, changed and deleted. Creer takes the name,
 * the authorisation, the allowed connections and the rights together, and hands back through its
 * out parameter the number that the other calls expect first. Later changes go one property at a
 * time, and those of rights or of an allowed connection concern a single client kind per call.
 */
#pragma once
// The group service: the only writer of the groups table. Group numbers are article numbers of
// the groups table here (0: none) and travel as idents.

#include "platform/rtti/InterfaceInvocable.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceGroupeUtilisateurs(METHODE)                                                     \
    METHODE(ccStdCall, void, Creer, (valeur, TypeGenreAutorisation, AAutorisation), (const, QString, ANom),     \
            (const, TypeConnexionAutoriseeGenreClientMetier, AConnexionAutorisee),                             \
            (const, TypeDroitsGenreClientMetier, ADroits), (out, uint32_t, ANumeroCree))                       \
    METHODE(ccStdCall, void, ModifierAutorisation, (valeur, uint32_t, ANumeroGroupeUtilisateurs),               \
            (valeur, TypeGenreAutorisation, AAutorisation))                                                     \
    METHODE(ccStdCall, void, ModifierNom, (valeur, uint32_t, ANumeroGroupeUtilisateurs), (const, QString, ANom)) \
    METHODE(ccStdCall, void, ModifierDroits, (valeur, uint32_t, ANumeroGroupeUtilisateurs),                     \
            (valeur, TypeGenreClientMetier, AGenreClientMetier), (const, std::vector<uint8_t>, ADroits))        \
    METHODE(ccStdCall, void, ModifierConnexionAutorisee, (valeur, uint32_t, ANumeroGroupeUtilisateurs),         \
            (valeur, TypeGenreClientMetier, AGenreClientMetier), (valeur, bool, AAutorise))                     \
    METHODE(ccStdCall, void, ModifierOptionsDeconnexionAutomatique, (valeur, uint32_t, ANumeroGroupeUtilisateurs), \
            (valeur, bool, AActive), (valeur, int32_t, ADelai))                                                 \
    METHODE(ccStdCall, void, Supprimer, (valeur, uint32_t, ANumeroGroupeUtilisateurs))
// clang-format on
struct IServiceGroupeUtilisateurs : IInvokable
{
    // The GUID identifies this interface, so an interface copied from this one needs a GUID of its
    // own.
    ORV_INTERFACE_INVOCABLE(IServiceGroupeUtilisateurs, IInvokable, "{CB0D3342-BFD7-4E40-BF10-0431D89D0CD8}")
};

// Registers the interface's type information for the whole program.
void InitialiserUniteServiceUTI_GroupeUtilisateurs();
// Undoes the registration above, so it comes after it.
void FinaliserUniteServiceUTI_GroupeUtilisateurs();

} // namespace orv
