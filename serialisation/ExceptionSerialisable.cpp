/*
 * Lets an exception be written to a formatter, re-created by class and thrown again with its own
 * type. Serialiser and Deserialiser both go through TransfererChamps, so one field list serves
 * both directions. The instantiator attached by DeclarerMetaInfo builds an empty exception whose
 * message is filled in by reading, after which Relancer can raise it.
 */
#include "serialisation/ExceptionSerialisable.h"

#include "serialisation/ChampsPersistants.h"

namespace orv {

HRESULT EExceptionSerialisable::QueryInterface(const TGUID& AIID, void** AObjet)
{
    void* sortie = nullptr;
    bool trouve = ObtenirInterface(AIID, sortie);
    *AObjet = trouve ? sortie : nullptr;
    return trouve ? S_OK : E_NOINTERFACE;
}

bool EExceptionSerialisable::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    // Cleared first, so a failed search leaves null. IInterface is answered apart, always with the
    // pointer from GetIInterface, which gives the object a single identity.
    AInterface = nullptr;
    if (AIID == IInterface::IID) {
        AInterface = GetIInterface();
        return true;
    }
    return orv_detail::TrouverInterface<EExceptionSerialisable, IFSTout, IAvecMetaInfoClasse>(this, AIID, AInterface);
}

void EExceptionSerialisable::TransfererChamps(TChampsPersistants& AChamps)
{
    // The message is the run-time library's, reached through its accessors.
    QString message = Message();
    // The message is stored back only when reading and when the field was obtained; writing leaves
    // the exception untouched.
    if (AChamps.Champ(QStringLiteral("Message"), message) && AChamps.EnLecture())
        SetMessage(message);
}

void EExceptionSerialisable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void EExceptionSerialisable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void EExceptionSerialisable::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    TCustomInstanciateur::Attacher<TInstanciateurExceptionSerialisable>(AClasse, AMetaInfo);
}

Ref<IMetaInfoClasse> EExceptionSerialisable::DeclarerMetaInfoClasse(TClass AClasse)
{
    return MetaInfoClasseDeclaree(AClasse);
}

void EExceptionSerialisable::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    AMetaInfo = MetaInfoClasseDeclaree(*this);
}

void EExceptionSerialisable::Relancer() const
{
    // A plain throw copies the static type, so a descendant would be sliced to
    // EExceptionSerialisable. The class table's Lever casts to the real class first; the plain
    // throw serves only when there is no table.
    if (const TableClasse* table = ClassType()->TableDe<TableClasse>())
        table->Lever(*this);
    throw *this;
}

TObject* TInstanciateurExceptionSerialisable::Instancier()
{
    return Fabrique<EExceptionSerialisable::ConstructeurVirtuel>()(QString());
}

void InitialiserUniteExceptionSerialisable()
{
    TracerModule(QStringLiteral("Initialisation du module ExceptionSerialisable."));
    EExceptionSerialisable::DeclarerMetaInfoClasse(EExceptionSerialisable::Classe());
}

} // namespace orv
