/*
 * Makers live in one table keyed by class name, shared by the three functions below.
 */
#include "admin/widgets/FichesAffichage.h"

#include <QHash>

namespace orv {

namespace {

QHash<QString, TypeCreationFiche>& FichesEnregistrees()
{
    // Built on first call, so units filing makers during start-up find it ready.
    static QHash<QString, TypeCreationFiche> fiches;
    return fiches;
}

} // namespace

void EnregistrerFicheAffichage(const QString& AClasse, TypeCreationFiche ACreation)
{
    FichesEnregistrees().insert(AClasse, std::move(ACreation));
}

void RetirerFicheAffichage(const QString& AClasse)
{
    FichesEnregistrees().remove(AClasse);
}

QWidget* CreerFicheAffichage(const QString& AClasse, const TContexteFiche& AContexte)
{
    const auto trouvee = FichesEnregistrees().constFind(AClasse);
    // An empty maker counts as none: calling an empty std::function would throw.
    if (trouvee == FichesEnregistrees().constEnd() || !*trouvee)
        return nullptr;
    return (*trouvee)(AContexte);
}

} // namespace orv
