#pragma once
// The form assistant: opens the help box of an identifier from the help folder and reads a box's
// title from its file's header (title bands use it for their hints).

#include "foundation/ObjetInterfacable.h"
#include "skin/model/I_MonsieurFiche.h"

namespace orv {

class TMonsieurFiche : public TObjetInterfacable, public IMonsieurFiche
{
    ORV_CLASSE(TMonsieurFiche, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMonsieurFiche)
public:
    // 0 for an empty or unknown identifier, a file that cannot be read, or any failure; otherwise
    // the box's modal result.
    int32_t AfficherAide(const QString& AIdentifiant) override;
    void GetTitre(const QString& AIdentifiant, QString& ATitre) override;
};

// The application's set-up: TMonsieurFiche registered as IMonsieurFiche.
void RecenserMonsieurFiche();

} // namespace orv
