#pragma once
// Sets of base parameters that a database may hold, and the publisher that announces their
// changes on event paths built from the set's class, the kind of operation and the parameter's
// name: a subscriber follows one parameter, one kind of change or a whole set.

#include "foundation/ObjetInterfacable.h"
#include "foundation/Publisher.h"
#include "serialisation/Serialisation.h"

namespace orv {

// The abstract base of a set of base parameters: it writes and reads itself in the elements
// scope.
class TParametresBase : public TObjetInterfacable, public IFSElements
{
    ORV_CLASSE(TParametresBase, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFSElements)
public:
    using TObjetInterfacable::TObjetInterfacable;
};

class TPublisherParametresBase : public TPublisherStd
{
    ORV_CLASSE(TPublisherParametresBase, TPublisherStd)
public:
    // "PARAMBASE", the set's class name; unless AOperation is generic, the operation's word and
    // the parameter's name when there is one.
    static TypeEvenement EvenementParametreBase(const TParametresBase* AParametreBase, TypeOperation AOperation,
                                                const QString& ANomParametre);
    // Every subscriber of the path and of each shorter path up to the root is called.
    void NotifierParametreBase(const TParametresBase* AParametreBase, TypeOperation AOperation,
                               const QString& ANomParametre, TypeArgNotification& AArg);
    bool GestionAbonnementParametreBase(bool AAbonner, const TypeCallbackNotification& ACallback,
                                        const TParametresBase* AParametreBase, const QString& ANomParametre,
                                        TypeOperation AOperation);

    // The inherited inhibition, then "PARAMBASE"; undone in the reverse order.
    void InhiberEvenementsBase() override;
    void DesinhiberEvenementsBase() override;
};

} // namespace orv
