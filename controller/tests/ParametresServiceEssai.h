#pragma once
// A service's registration as the system configuration tool reads it, with the values a test gives.

#include "application/ServiceNTTramontis.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

class TParametresServiceEssai : public TObjetInterfacable, public IParametresServicesNT
{
    ORV_CLASSE(TParametresServiceEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IParametresServicesNT)
public:
    TParametresServiceEssai(QString AParametres, QString AGroupe, QStringList ADependances)
        : FParametres(std::move(AParametres)), FGroupe(std::move(AGroupe)), FDependances(std::move(ADependances))
    {}
    QString GetNomService() override { return QStringLiteral("orventa-controleur"); }
    QString GetTitre() override { return QStringLiteral("Contrôleur ORVENTA"); }
    QString GetDescription() override { return QStringLiteral("Le contrôleur"); }
    QString GetParametres() override { return FParametres; }
    QString GetGroupe() override { return FGroupe; }
    QStringList GetDependances() override { return FDependances; }

private:
    QString FParametres;
    QString FGroupe;
    QStringList FDependances;
};

} // namespace orv
