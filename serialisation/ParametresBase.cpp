/*
 * Builds the event paths that announce changes in sets of base parameters and passes them to the
 * inherited publisher. Notification and subscription both go through EvenementParametreBase, so
 * the same set, operation and name give the same path on both sides. Inhibition acts on the root
 * path.
 */
#include "serialisation/ParametresBase.h"

namespace orv {

namespace {
const QString RacineParametresBase = QStringLiteral("PARAMBASE");
}

TypeEvenement TPublisherParametresBase::EvenementParametreBase(const TParametresBase* AParametreBase,
                                                               TypeOperation AOperation, const QString& ANomParametre)
{
    // For a set of class TReglages and the name "Seuil", a generic operation gives {PARAMBASE,
    // TReglages} and ignores the name; another operation gives four levels, or three if the name
    // is empty. The set is dereferenced, so it must not be null.
    TypeEvenement evenement{RacineParametresBase, AParametreBase->ClassName()};
    if (AOperation != TypeOperation::cNotifGenerique) {
        evenement.push_back(MotOperation(AOperation));
        if (!ANomParametre.isEmpty())
            evenement.push_back(ANomParametre);
    }
    return evenement;
}

void TPublisherParametresBase::NotifierParametreBase(const TParametresBase* AParametreBase, TypeOperation AOperation,
                                                     const QString& ANomParametre, TypeArgNotification& AArg)
{
    Notifier(EvenementParametreBase(AParametreBase, AOperation, ANomParametre), AArg);
}

bool TPublisherParametresBase::GestionAbonnementParametreBase(bool AAbonner, const TypeCallbackNotification& ACallback,
                                                              const TParametresBase* AParametreBase,
                                                              const QString& ANomParametre, TypeOperation AOperation)
{
    return AbonnerOuDesabonner(AAbonner, EvenementParametreBase(AParametreBase, AOperation, ANomParametre), ACallback);
}

void TPublisherParametresBase::InhiberEvenementsBase()
{
    TPublisherStd::InhiberEvenementsBase();
    ActivationEvenement({RacineParametresBase}, false);
}

void TPublisherParametresBase::DesinhiberEvenementsBase()
{
    ActivationEvenement({RacineParametresBase}, true);
    TPublisherStd::DesinhiberEvenementsBase();
}

} // namespace orv
