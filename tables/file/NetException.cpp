/*
 * Settles the text an abandoned read shows and turns messages or caught exceptions into error
 * results that the database exceptions can carry.
 */
#include "tables/file/NetException.h"

#include "serialisation/Erreur.h"

namespace orv {

EExceptionAbandonLecture::EExceptionAbandonLecture(TypeCauseAbandonLecture ACause, const Ref<IResultat>& AErreur)
    : EExceptionNet(AErreur), FCause(ACause)
{}

void EExceptionAbandonLecture::AffecterMessageEtTitre(const QString& AMessage, const QString& ATitre)
{
    FMessage = AMessage;
    FTitre = ATitre;
}

void EExceptionAbandonLecture::DeterminerMessageEtTitreSelonCause()
{
    if (FCause == TypeCauseAbandonLecture::ResterSilencieux)
        return;
    // A preset cause keeps its text only with a non-empty message: a title set alone is replaced
    // along with the message by the generic pair.
    if (FCause == TypeCauseAbandonLecture::CausePreRenseignee && !FMessage.isEmpty())
        return;
    FTitre = NetException_RS_LectureImpossible();
    FMessage = NetException_RS_LectureImpossibleRaisonInconnue();
}

Ref<IResultat> ResultatErreur(const QString& AMessage)
{
    return Ref<IResultat>(CreerRef<TErreur>(AMessage));
}

Ref<IResultat> ResultatDeException(const std::exception& AException)
{
    // An EResultat holding a null result also falls through, so the caller gets an error made from
    // the message instead of null.
    if (const auto* resultat = dynamic_cast<const EResultat*>(&AException); resultat && resultat->Resultat())
        return resultat->Resultat();
    return ResultatErreur(MessageException(AException));
}

void InitialiserUniteNetException()
{
    // Rebuilt where it is received, to stop the server there.
    EExceptionSerialisable::DeclarerMetaInfoClasse(EExceptionArretServeurNecessaire::Classe());
}

} // namespace orv
