#pragma once
// A service's registration as the system configuration tool reads it, with the values a test gives.

#include "application/ServiceNTTramontis.h"

#include <QString>
#include <QStringList>

namespace orv {

class TParametresServiceEssai : public TParametresServiceNT
{
    ORV_CLASSE(TParametresServiceEssai, TParametresServiceNT)
public:
    TParametresServiceEssai(QString AParametres, QString AGroupe, QStringList ADependances)
        : TParametresServiceNT(QStringLiteral("orventa-controleur"), QStringLiteral("Le contrôleur"), AParametres,
                               AGroupe, ADependances)
    {}
    QString GetTitre() override { return QStringLiteral("Contrôleur ORVENTA"); }
};

} // namespace orv
