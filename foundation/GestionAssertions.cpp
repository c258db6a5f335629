/*
 * Sends each failed assertion down one of three paths, chosen by the library option at the moment
 * of failure: the previously installed procedure, a breakpoint, or a dialog. Installation saves
 * the procedure in place and puts GestionAssertions there instead; removal puts the saved one
 * back. One mutex guards the saved procedure and the set of ignored code addresses, and it is
 * released before any handler or box runs.
 */
#include "foundation/GestionAssertions.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/rtl/Assertions.h"
#include "platform/rtl/Debogueur.h"
#include "platform/vcl/BoiteMessage.h"

#include <QFileInfo>
#include <cstdint>
#include <mutex>
#include <set>

namespace orv {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Assertions fail on any thread: the state is guarded.
std::mutex GVerrouAssertions;
// A flag of its own, because a null GPrecedente is a possible saved value: GestionAssertions then
// falls back on GestionAssertionStandard.
bool GPrecedenteSauvee = false;
TypeAssertErrorProc GPrecedente = nullptr;
// Code addresses are 64-bit here.
std::set<uint64_t> GIgnorees;

bool EstIgnoree(void* AAdresse)
{
    std::lock_guard verrou(GVerrouAssertions);
    return GIgnorees.count(reinterpret_cast<uintptr_t>(AAdresse)) != 0;
}

void Ignorer(void* AAdresse)
{
    std::lock_guard verrou(GVerrouAssertions);
    GIgnorees.insert(reinterpret_cast<uintptr_t>(AAdresse));
}

// The failing code address is the key of the ignored set, so ignoring one assertion leaves the
// others of the same source file active.
void AssertionParDialogue(const QString& AMessage, const QString& AFichier, int32_t ALigne, void* AAdresse)
{
    if (EstIgnoree(AAdresse))
        return;
    const QString ligne = QString::number(ALigne);
    if (DebogueurPresent())
        EcrireSortieDebogueur(GestionAssertions_RS_AssertionNonValide() + AFichier + QStringLiteral("(") + ligne +
                              QStringLiteral(") :") + AMessage);
    const QString entete = QFileInfo(AFichier).fileName() + GestionAssertions_RS_Ligne() + ligne + QStringLiteral(")");
    QString texte = AMessage;
    QString titre = GestionAssertions_RS_AssertionNonValideTitre() + entete;
    // An empty message gets a placeholder text, while the run-time's default message, which says
    // nothing specific, also replaces the title.
    if (AMessage.isEmpty())
        texte = GestionAssertions_RS_AucunMessage();
    else if (AMessage == SysUtils_RS_EchecAssertion())
        titre = AMessage;
    const QString details = GestionAssertions_RS_ConfirmerDesactivation() + CRLF + CRLF + AFichier + CRLF +
                            GestionAssertions_RS_LigneDetail() + ligne;
    switch (DemanderPointDArret(titre, entete + CRLF + CRLF + texte, details)) {
    case 2: Ignorer(AAdresse); break;
    case 1:
        if (DebogueurPresent())
            PointDArretDebogueur();
        break;
    default: break;
    }
}

void GestionAssertions(const QString& AMessage, const QString& AFichier, int32_t ALigne, void* AAdresse)
{
    switch (OptionsLibrairies.assertions.asm_int_3) {
    case TypeOptionAssert::cAssertStd: {
        // The procedure is copied under the lock and called outside it: the mutex is not
        // recursive, so an assertion failing inside that call would otherwise lock it twice on one
        // thread.
        TypeAssertErrorProc precedente;
        {
            std::lock_guard verrou(GVerrouAssertions);
            precedente = GPrecedente;
        }
        (precedente ? precedente : &GestionAssertionStandard)(AMessage, AFichier, ALigne, AAdresse);
        break;
    }
    // Without a debugger the assertion is passed over and the program goes on.
    case TypeOptionAssert::cAssertAsmInt3:
        if (DebogueurPresent())
            PointDArretDebogueur();
        break;
    case TypeOptionAssert::cAssertDialogue: AssertionParDialogue(AMessage, AFichier, ALigne, AAdresse); break;
    }
}

} // namespace

void InstallerGestionAssertions()
{
    std::lock_guard verrou(GVerrouAssertions);
    GIgnorees.clear();
    // Only the first installation saves the procedure. A second one would save GestionAssertions
    // as its own predecessor, and the standard option would then call itself without end.
    if (!GPrecedenteSauvee) {
        GPrecedente = GetAssertErrorProc();
        GPrecedenteSauvee = true;
        SetAssertErrorProc(&GestionAssertions);
    }
}

void DesinstallerGestionAssertions()
{
    std::lock_guard verrou(GVerrouAssertions);
    GIgnorees.clear();
    // If another procedure was set in the meantime, it stays, and so does the saved one, which
    // GestionAssertions still needs if it is called through that procedure.
    if (GetAssertErrorProc() == &GestionAssertions) {
        SetAssertErrorProc(GPrecedente);
        GPrecedente = nullptr;
        GPrecedenteSauvee = false;
    }
}

int32_t DemanderPointDArret(const QString& ATitre, const QString& ATexte, const QString& ADetails)
{
    TypeNomsBoutons noms;
    // Captions sit at modal result minus one: mrYes is 6, so "Arrêter (INT3)" goes to index 5.
    noms.Nom[mrYes - 1] = GestionAssertions_RS_Arreter();
    noms.Nom[mrNo - 1] = GestionAssertions_RS_Continuer();
    noms.Nom[mrCancel - 1] = GestionAssertions_RS_ToujoursIgnorer();
    const TypeNomsBoutons standards;
    // A break below leaves only the switch, so the first box comes back after a refused
    // confirmation, or after the notice that no debugger is attached. The loop ends by a return
    // only.
    for (;;) {
        switch (BoiteMessageThreadsSuspendus(ATitre, ATexte, MB_YESNOCANCEL | MB_ICONERROR, noms)) {
        case mrCancel:
            if (BoiteMessageThreadsSuspendus(GestionAssertions_RS_Confirmation(),
                                             ADetails + CRLF + CRLF + GestionAssertions_RS_RevenirEcranPrecedent(),
                                             MB_YESNO | MB_ICONQUESTION, standards) == mrYes)
                return 2;
            break;
        case mrYes:
            if (DebogueurPresent())
                return 1;
            BoiteMessageThreadsSuspendus(GestionAssertions_RS_OperationImpossible(),
                                         GestionAssertions_RS_AucunDebogueur() + CRLF + CRLF + NomFichierProgramme() +
                                             QStringLiteral(" (") + QString::number(IdentifiantProcessus()) +
                                             QStringLiteral(")"),
                                         MB_OK | MB_ICONERROR, standards);
            break;
        default: return 0;
        }
    }
}

int32_t BoiteMessageThreadsSuspendus(const QString& ATitre, const QString& ATexte, int32_t AStyle,
                                     const TypeNomsBoutons& ANomsBoutons)
{
    return AfficherBoiteMessage(BoiteDeStyle(ATitre, ATexte, AStyle | MB_TASKMODAL, ANomsBoutons.Nom));
}

} // namespace orv
