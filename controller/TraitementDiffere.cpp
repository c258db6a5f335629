#include "controller/TraitementDiffere.h"

#include "foundation/TraceSimple.h"
#include "platform/app/HooksGraphiques.h"

#include <QObject>

namespace orv {

namespace {

// The idle service: one item per pass. It answers False while items remain, so that the loop
// raises its idle event again at once instead of sleeping on a non-empty queue.
class TServiceTraitementDiffere : public TObjetInterfacable, public IServiceTramontis
{
    ORV_CLASSE(TServiceTraitementDiffere, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceTramontis)
public:
    explicit TServiceTraitementDiffere(TGestionTraitementDiffere* AGestion) : FGestion(AGestion) {}
    QString GetNom() override { return QStringLiteral("TServiceTraitementDiffere"); }
    bool GetServiceActif() override { return true; }
    void SetServiceActif(bool) override {}
    bool GetInvoquerUneSeuleFois() override { return false; }
    void SetInvoquerUneSeuleFois(bool) override {}
    bool Invoquer() override
    {
        // A box shown by an item runs a nested loop, whose idle passes must not start the next
        // item under it.
        if (FEnCours)
            return false;
        FEnCours = true;
        struct Fin
        {
            bool& E;
            ~Fin() { E = false; }
        } fin{FEnCours};
        return FGestion->TraiterUnElement();
    }

private:
    TGestionTraitementDiffere* FGestion; // not counted: the manager owns the service
    bool FEnCours = false;
};

bool Declencher(QObject* AAction, QObject* AEmetteur)
{
    try {
        // The menus are the graphical layer's: without it there is none to trigger.
        if (!AAction || !HooksGraphiques().DeclencherAction)
            return false;
        HooksGraphiques().DeclencherAction(AAction, AEmetteur);
        return true;
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("TraitementDiffere"), QStringLiteral("Declencher"));
        return false;
    }
}

} // namespace

bool TTraitementDiffereMenu::Executer()
{
    return Declencher(FAction.data(), FEmetteur.data());
}

bool TTraitementDiffereNotifyEvent::Executer()
{
    bool reussi = true;
    try {
        if (FGestionnaire)
            FGestionnaire(FEmetteur.data());
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("TraitementDiffere"),
                                             QStringLiteral("TTraitementDiffereNotifyEvent::Executer"));
        reussi = false;
    }
    if (FLibererEmetteur) {
        QObject* emetteur = FEmetteur.data();
        FEmetteur.clear();
        delete emetteur;
    }
    return reussi;
}

TGestionTraitementDiffere::TGestionTraitementDiffere() : FService(CreerRef<TServiceTraitementDiffere>(this))
{
    TServicesApplication::Ajouter(FService.get(), TServicesApplication::S_OnIdle, TServicesApplication::PS_2, true);
}

TGestionTraitementDiffere::~TGestionTraitementDiffere()
{
    TServicesApplication::Enlever(FService.get());
}

void TGestionTraitementDiffere::RecenserMenusFiche(QObject* AFiche)
{
    if (!AFiche)
        return;
    // By class name: the actions' meta-object is the graphical layer's.
    for (QObject* objet : AFiche->findChildren<QObject*>())
        if (objet->inherits("QAction"))
            RecenserMenu(objet);
}

void TGestionTraitementDiffere::RecenserMenu(QObject* AAction)
{
    if (AAction && !AAction->objectName().isEmpty())
        FMenus.insert(AAction->objectName(), AAction);
}

bool TGestionTraitementDiffere::AjouterNotifyEvent(QObject* AEmetteur, bool ALibererEmetteur,
                                                   TypeGestionnaireDiffere AGestionnaire)
{
    return Ajouter(
        CreerRef<TTraitementDiffereNotifyEvent>(std::move(AGestionnaire), AEmetteur, ALibererEmetteur).get());
}

bool TGestionTraitementDiffere::ExecuterMenu(const QString& ANom, QObject* AEmetteur, bool AImmediat)
{
    const auto it = FMenus.constFind(ANom);
    if (it == FMenus.constEnd())
        return false;
    QObject* action = it.value().data();
    if (!action || !action->property("enabled").toBool())
        return false;
    QObject* emetteur = AEmetteur ? AEmetteur : action;
    if (AImmediat)
        return Declencher(action, emetteur);
    return Ajouter(CreerRef<TTraitementDiffereMenu>(action, emetteur).get());
}

bool TGestionTraitementDiffere::Ajouter(ITraitementDiffere* ATraitement)
{
    if (ATraitement)
        FFile.emplace_back(ATraitement);
    return true;
}

bool TGestionTraitementDiffere::TraiterUnElement()
{
    if (!FFile.empty()) {
        Ref<ITraitementDiffere> premier = FFile.front();
        if (premier->PeutEtreExecute()) {
            // Out of the queue before it runs: what it queues goes behind the others.
            FFile.pop_front();
            premier->Executer();
        }
    }
    return FFile.empty();
}

} // namespace orv
