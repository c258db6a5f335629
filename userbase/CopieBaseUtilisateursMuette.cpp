#include "userbase/CopieBaseUtilisateursMuette.h"

#include "serialisation/Erreur.h"
#include "tables/file/NetBase.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"

namespace orv {

TCopieBaseUtilisateursMuette::TCopieBaseUtilisateursMuette(IGestionNetBaseUtilisateurs& AGestion, TBaseXiUTI& ASource)
{
    TBaseXi* baseXi = nullptr;
    TNetBase* base = nullptr;
    AGestion.CreerBasesTemporaires(baseXi, base);
    FBaseXi.reset(baseXi);
    FNetBase.reset(base);
    FBase = dynamic_cast<TBaseXiUTI*>(baseXi);
    if (FBase == nullptr || dynamic_cast<TNetBaseUTI*>(base) == nullptr)
        throw Exception(QStringLiteral("L'instanciateur ne donne pas une base des utilisateurs"));
    // Before the built-in records are made: even those must not be told.
    DefinirBaseUtilisateursMuette(*FBase, true);
    Ref<IErreur> erreur;
    FNetBase->NouvelleBase(true, erreur);
    if (erreur)
        throw Exception(erreur->GetMessage());
    // The manager's merge: the source's records under their own idents, the copy's built-in
    // records that the source lacks removed.
    FBase->MarquerNonSynchronises();
    FBase->CopierDepuis(ASource);
    FBase->TraiterArticlesInitiaux(true);
    FBase->SupprimerNonSynchronises();
}

TCopieBaseUtilisateursMuette::~TCopieBaseUtilisateursMuette()
{
    FNetBase.reset();
    FBaseXi.reset();
}

} // namespace orv
