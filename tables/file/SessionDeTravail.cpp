/*
 * Keeps the started flag of a work session and tells the registered handlers about each change of
 * it. The flag changes before Notifier runs, so a handler that calls EstDemarree sees the new
 * state. Starting twice or ending an unstarted session notifies nobody.
 */
#include "tables/file/SessionDeTravail.h"

#include "serialisation/InvocateurMultiple.h"

namespace orv {

TNetSessionDeTravail::TNetSessionDeTravail(TGestionnaireInvocateursMultiples* AGestionnaire, int32_t,
                                           IControleBase* AControle)
    : TObjetInterfacable(true), FGestionnaire(AGestionnaire), FControle(AControle)
{}

TNetSessionDeTravail::~TNetSessionDeTravail()
{
    FGestionnaire = nullptr;
    FControle = nullptr;
}

void TNetSessionDeTravail::Demarrer()
{
    if (FDemarree || !PeutDemarrer())
        return;
    FDemarree = true;
    Notifier();
}

void TNetSessionDeTravail::Terminer()
{
    if (!FDemarree)
        return;
    FDemarree = false;
    Notifier();
}

void TNetSessionDeTravail::Notifier()
{
    if (FGestionnaire == nullptr)
        return;
    if (Ref<IInvocateurMultiple> invocateur = FGestionnaire->GetInvocateur(TypeInfo<TSessionDeTravailChangeEvent>()))
        invocateur->GetInvocation<TSessionDeTravailChangeEvent>()(this);
}

} // namespace orv
