#pragma once
// The display of the program's own screens. Unlike a plain display it owns no picture (its tab's
// cache hands one in) and takes at construction the activation query of the work group at the
// root of its tree. The screen a display shows is named by a factory rather than a class
// reference: the main window calls it with the panel the screen goes in.

#include "skin/model/KXGroupeDeTravail.h"

#include <functional>

class QWidget;

namespace orv {

// The screen a display shows: made with its owner, which frees it.
using TClasseFiche = std::function<QWidget*(QWidget* AOwner)>;

class TAffichageCommun : public TAffichage
{
    ORV_CLASSE(TAffichageCommun, TAffichage)
public:
    TAffichageCommun(TAffichages* ACollection, const QString& AID, bool APossedeImage)
        : TAffichage(ACollection, AID, APossedeImage)
    {}
};

class TKXAffichage : public TAffichageCommun
{
    ORV_CLASSE(TKXAffichage, TAffichageCommun)
public:
    // Added to ACollection under AID (refused there when the identifier is taken: the display
    // then stays outside, without a query). A collection whose chain of owners does not end at
    // a work group raises EInvalidCast before anything is added, so that no collection keeps a
    // display whose construction failed.
    TKXAffichage(TAffichages* ACollection, const QString& AID);

    // Nil without a factory; otherwise the factory's screen for AOwner.
    static QWidget* InstancierFiche(QWidget* AOwner, const TClasseFiche& AClasse);

    const TClasseFiche& ClasseFiche() const { return FClasseFiche; }

protected:
    TClasseFiche FClasseFiche;

private:
    static TAffichages* VerifierRacine(TAffichages* ACollection);
};

} // namespace orv
