/*
 * Gathers the start and finish steps of the serialisation units into one table, which
 * TableUnites_serialisation() hands out under the name "serialisation". Nothing is registered by
 * building the table: a step takes effect when the holder of the table calls it. Some rows point
 * to functions the units supply, others carry a small lambda that declares interfaces or classes
 * whose names readers must know.
 */
#include "foundation/MetaInfo.h"
#include "platform/Unites.h"
#include "serialisation/ArraySerialisable.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"
#include "serialisation/Erreur.h"
#include "serialisation/ExceptionSerialisable.h"
#include "serialisation/FluxSerialisable.h"
#include "serialisation/OptionsInternes.h"
#include "serialisation/Parametres.h"
#include "serialisation/Resultat.h"
#include "serialisation/SerialisateursComposes.h"
#include "serialisation/Serialisation.h"

namespace orv {

namespace {
// Each row holds a unit's name, its initialiser and its finaliser, with nullptr where the unit has
// no such step: BaseStringRepr has nothing to start but something to finish.
TypeUnite GUnites[] = {
    // The comparers and serialisers of the common types, registered before any lookup.
    {"BaseComparer", InitialiserUniteBaseComparer, FinaliserUniteBaseComparer},
    {"BaseSerializer", InitialiserUniteBaseSerializer, FinaliserUniteBaseSerializer},
    {"BaseStringRepr", nullptr, FinaliserUniteBaseStringRepr},
    // The scope interfaces and the instantiator of serialisable objects are known by name.
    {"Serialisation",
     [] {
         // The calls are made for their effect, so the results are dropped. Each identifier goes
         // with its name as text, and that spelling must stay the one used wherever the interface
         // is looked up by name.
         TSingletonMetaInfo::GetMetaInfo(IFSTout::IID, QStringLiteral("IFSTout"));
         TSingletonMetaInfo::GetMetaInfo(IFSPourTrace::IID, QStringLiteral("IFSPourTrace"));
         TSingletonMetaInfo::GetMetaInfo(IFSElements::IID, QStringLiteral("IFSElements"));
         TSingletonMetaInfo::GetMetaInfo(IFSFichierCommandes::IID, QStringLiteral("IFSFichierCommandes"));
         TSingletonMetaInfo::GetMetaInfo(IFSModeRequete::IID, QStringLiteral("IFSModeRequete"));
         TSingletonMetaInfo::GetMetaInfo(IFSModeReponse::IID, QStringLiteral("IFSModeReponse"));
         TSingletonMetaInfo::GetMetaInfo(IID_IFSJustePourTailleMemoire, QStringLiteral("IFSJustePourTailleMemoire"));
         TSingletonMetaInfo::GetMetaInfo(IInstanciateurObjetSerialisable::IID,
                                         QStringLiteral("IInstanciateurObjetSerialisable"));
     },
     nullptr},
    // Readers know serialisable streams by name from the start.
    {"FluxSerialisable", [] { TFluxSerialisable::DeclarerMetaInfoClasse(TFluxSerialisable::Classe()); }, nullptr},
    // Serialisers travel inside service descriptions: readers know them by name.
    {"SerialisationGenerique",
     [] {
         // The loop declares each class in turn; a further serialiser that has to be found by name
         // needs its Classe() added to this list.
         for (TClass classe :
              {TSerialisateurParametreString::Classe(), TSerialisateurParametreWideString::Classe(),
               TSerialisateurParametreInterface::Classe(), TSerialisateurParametreObject::Classe(),
               TSerialisateurParametreRaw::Classe(), TSerialisateurParametreRecord::Classe(),
               TSerialisateurParametreTableauTailleFixe::Classe(), TSerialisateurParametreTableauDynamique::Classe(),
               TSerialisateurParametreTableauOuvert::Classe()})
             MetaInfoClasseDeclaree(classe);
     },
     nullptr},
    {"ExceptionSerialisable", InitialiserUniteExceptionSerialisable, nullptr},
    {"Resultat", InitialiserUniteResultat, nullptr},
    {"Erreur", InitialiserUniteErreur, nullptr},
    {"Parametres", InitialiserUniteParametres, nullptr},
    {"ArraySerialisable", InitialiserUniteArraySerialisable, nullptr},
    // The internal options override their records' defaults from the files beside the program.
    {"OptionsInternes", ChargerOptionsInternes, nullptr},
};
}

const TableUnites& TableUnites_serialisation()
{
    // Built on the first call and kept, so each caller gets the same object. The row count comes
    // from the array itself: a row added to GUnites is counted without another edit.
    static const TableUnites table{"serialisation", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
