#pragma once
// This program's displays: each names the screen the main window shows while it is current
// (the server list, the users, the profiles, the assignments, the security and connection
// settings).

#include "lists/model/KXAffichage.h"

namespace orv {

class TAffichageOV : public TKXAffichage
{
    ORV_CLASSE(TAffichageOV, TKXAffichage)
public:
    TAffichageOV(TAffichages* ACollection, const QString& AID) : TKXAffichage(ACollection, AID) {}

    void SetClasseFiche(TClasseFiche AClasse) { FClasseFiche = std::move(AClasse); }
};

} // namespace orv
