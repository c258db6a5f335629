#include "lists/model/KXAffichage.h"

#include "platform/rtl/Exceptions.h"

namespace orv {

TAffichages* TKXAffichage::VerifierRacine(TAffichages* ACollection)
{
    if (!ACollection)
        return nullptr;
    // The root the display will have: climb from the collection's owner while each node's
    // collection is owned by a display object.
    auto* noeud = dynamic_cast<TObjetAffichage*>(ACollection->Owner());
    if (noeud)
        noeud = noeud->GetRacine();
    if (!dynamic_cast<TGroupeDeTravail*>(noeud))
        throw EInvalidCast(SysUtils_RS_TranstypageIncorrect());
    return ACollection;
}

TKXAffichage::TKXAffichage(TAffichages* ACollection, const QString& AID)
    : TAffichageCommun(VerifierRacine(ACollection), AID, false)
{
    if (!Collection())
        return;
    OnQueryActivation = QueryActivationParDefaut(AsObjet<TGroupeDeTravail>(GetRacine()));
}

QWidget* TKXAffichage::InstancierFiche(QWidget* AOwner, const TClasseFiche& AClasse)
{
    return AClasse ? AClasse(AOwner) : nullptr;
}

} // namespace orv
