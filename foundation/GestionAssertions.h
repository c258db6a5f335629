#pragma once
// The assertion handler of the program, driven by the library option "assertions.asm_int_3":
// the standard behaviour (EAssertionFailed), a breakpoint trap when a debugger is attached, or
// the debug-break dialog that offers to break into the debugger, to continue, or to ignore the
// assertion from then on.
//
// The dialog of this platform runs with the program's other threads still running: a process
// cannot suspend its own threads here. It is shown only on the GUI thread; an assertion failing
// elsewhere, or in a program without screen, goes on as if "Continuer" had been chosen.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(GestionAssertions_RS_AssertionNonValide, u"Assertion non valide ")
ORV_RESOURCESTRING(GestionAssertions_RS_AssertionNonValideTitre, u"Assertion non valide : ")
ORV_RESOURCESTRING(GestionAssertions_RS_Ligne, u" (ligne ")
ORV_RESOURCESTRING(GestionAssertions_RS_AucunMessage, u"(Aucun message)")
ORV_RESOURCESTRING(GestionAssertions_RS_ConfirmerDesactivation,
                   u"Etes vous certains de vouloir désactiver cette assertion ?")
ORV_RESOURCESTRING(GestionAssertions_RS_LigneDetail, u"Ligne : ")
ORV_RESOURCESTRING(GestionAssertions_RS_Arreter, u"Arrêter (INT3)")
ORV_RESOURCESTRING(GestionAssertions_RS_Continuer, u"Continuer")
ORV_RESOURCESTRING(GestionAssertions_RS_ToujoursIgnorer, u"Tjs ignorer")
ORV_RESOURCESTRING(GestionAssertions_RS_Confirmation, u"Confirmation")
ORV_RESOURCESTRING(GestionAssertions_RS_RevenirEcranPrecedent,
                   u"(Cliquez sur \"Non\" pour revenir à l'écran précédent)")
ORV_RESOURCESTRING(GestionAssertions_RS_OperationImpossible, u"Opération impossible")
ORV_RESOURCESTRING(GestionAssertions_RS_AucunDebogueur,
                   u"Aucun débugger n'a été détecté.\r\nVeuiller attacher un debugger au processus actuel.")

// The captions of the buttons of a standard box, by dialog item identifier (OK = 1 ... Continue
// = 11, at index identifier - 1); an empty caption leaves the standard one.
struct TypeNomsBoutons
{
    QString Nom[11];
};

// Put in place by the application object's outermost set-up, removed by the matching stop; each
// empties the set of ignored assertions.
void InstallerGestionAssertions();
void DesinstallerGestionAssertions();

// The debug-break dialog: 0 continue, 1 break (only when a debugger is attached), 2 ignore this
// assertion from now on.
int32_t DemanderPointDArret(const QString& ATitre, const QString& ATexte, const QString& ADetails);

// A standard box of the given style (buttons and icon) with the given captions; answers the
// modal result of the button pressed.
int32_t BoiteMessageThreadsSuspendus(const QString& ATitre, const QString& ATexte, int32_t AStyle,
                                     const TypeNomsBoutons& ANomsBoutons);

} // namespace orv
