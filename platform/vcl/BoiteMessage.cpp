/*
 * Turns a style number into a box description and routes a description to whoever can answer it.
 * An installed responder comes first, then the graphical hook, and failing both the box gets the
 * answer of one closed without a choice. The responder and the offscreen flag are process-wide
 * state, guarded by a mutex and an atomic respectively, so a change applies to boxes requested
 * afterwards.
 */
#include "platform/vcl/BoiteMessage.h"

#include "platform/app/HooksGraphiques.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace orv {

namespace {

std::mutex GVerrouRepondeur;
TypeRepondeurBoite GRepondeur;

// Returns a copy so that the lock is released before the responder runs: the mutex is not
// recursive, and a responder that shows another box or installs a successor would otherwise block
// on it.
TypeRepondeurBoite Repondeur()
{
    std::lock_guard verrou(GVerrouRepondeur);
    return GRepondeur;
}

std::atomic<bool> GBoitesHorsEcran{false};

bool Offre(const TypeBoiteMessage& ABoite, int AResultat)
{
    return std::any_of(ABoite.Boutons.begin(), ABoite.Boutons.end(),
                       [&](const TypeBoutonBoite& ABouton) { return ABouton.Resultat == AResultat; });
}

} // namespace

QString LibelleStandard(int AResultat)
{
    switch (AResultat) {
    case mrOk: return BoiteMessage_RS_OK();
    case mrCancel: return BoiteMessage_RS_Annuler();
    case mrAbort: return BoiteMessage_RS_Abandonner();
    case mrRetry: return BoiteMessage_RS_Reessayer();
    case mrIgnore: return BoiteMessage_RS_Ignorer();
    case mrYes: return BoiteMessage_RS_Oui();
    case mrNo: return BoiteMessage_RS_Non();
    case mrClose: return BoiteMessage_RS_Fermer();
    case mrHelp: return BoiteMessage_RS_Aide();
    case mrTryAgain: return BoiteMessage_RS_Recommencer();
    case mrContinue: return BoiteMessage_RS_Continuer();
    case mrAll: return BoiteMessage_RS_Tous();
    case mrNoToAll: return BoiteMessage_RS_NonPourTous();
    case mrYesToAll: return BoiteMessage_RS_OuiPourTous();
    default: return QString();
    }
}

// A Yes/No box gives mrNo; an OK-only box gives mrCancel although it has no such button, so
// callers must expect a result outside Boutons.
int ReponseSansChoix(const TypeBoiteMessage& ABoite)
{
    return Offre(ABoite, mrNo) ? mrNo : mrCancel;
}

int AfficherBoiteMessage(const TypeBoiteMessage& ABoite)
{
    if (TypeRepondeurBoite repondeur = Repondeur())
        return repondeur(ABoite);
    // Without the graphical layer (the service) nobody could see the box.
    if (!HooksGraphiques().MontrerBoite)
        return ReponseSansChoix(ABoite);
    return HooksGraphiques().MontrerBoite(ABoite, GBoitesHorsEcran.load());
}

TypeBoiteMessage BoiteDeStyle(const QString& ATitre, const QString& ATexte, int AStyle, const QString (&ALibelles)[11])
{
    TypeBoiteMessage boite;
    boite.Titre = ATitre;
    boite.Texte = ATexte;
    // The icon values are compared as a whole field, not bit by bit: 0x30 (warning) contains the
    // bits of 0x10 and 0x20. With 0x2034, this mask leaves 0x30 and the next one 0x04, Yes and No;
    // the modality bit 0x2000 is dropped.
    switch (AStyle & 0xF0) {
    case MB_ICONERROR: boite.Icone = TypeIconeBoite::Erreur; break;
    case MB_ICONQUESTION: boite.Icone = TypeIconeBoite::Question; break;
    case MB_ICONWARNING: boite.Icone = TypeIconeBoite::Avertissement; break;
    case MB_ICONINFORMATION: boite.Icone = TypeIconeBoite::Information; break;
    default: break;
    }
    std::vector<int> resultats;
    switch (AStyle & 0x0F) {
    case MB_OKCANCEL: resultats = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: resultats = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: resultats = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: resultats = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: resultats = {mrRetry, mrCancel}; break;
    case MB_CANCELTRYCONTINUE: resultats = {mrCancel, mrTryAgain, mrContinue}; break;
    default: resultats = {mrOk}; break;
    }
    // Results listed above must stay within 1 to 11, as ALibelles has 11 entries: mrContinue (11)
    // reads the last, index 10.
    for (int resultat : resultats)
        boite.Boutons.push_back({resultat, ALibelles[resultat - 1]});
    return boite;
}

void AutoriserBoitesHorsEcran(bool AAutoriser)
{
    GBoitesHorsEcran.store(AAutoriser);
}

// Handing back the previous responder lets a caller restore it later.
TypeRepondeurBoite DefinirRepondeurBoite(TypeRepondeurBoite ARepondeur)
{
    std::lock_guard verrou(GVerrouRepondeur);
    return std::exchange(GRepondeur, std::move(ARepondeur));
}

} // namespace orv
