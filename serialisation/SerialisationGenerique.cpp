/*
 * Supplies the default behaviour shared by parameter serialisers, plus helpers that bound counts
 * and govern reading ahead. A value passes between memory and a formatter through a container: it
 * is copied in before writing, or read into the container and then copied out. DetruireConteneur
 * ends a container's life by resetting the value before freeing the object. For reading ahead, the
 * LectureAnticipee helpers tell which kinds qualify, and a per-thread pointer, set by a scope
 * object, says where unresolved idents go.
 */
#include "serialisation/SerialisationGenerique.h"

#include "serialisation/BinaryFormatter.h"
#include "serialisation/ChampsPersistants.h"

#include <algorithm>
#include <utility>

namespace orv {

TConteneurParametreRecord::~TConteneurParametreRecord()
{
    // SetConteneurChamp and a shrinking SetNombreChamps drop pointers without freeing them, so
    // only containers still in the vector are freed here.
    for (TConteneurParametre* champ : FConteneursChamps)
        TObject::Free(champ);
}

TConteneurParametreTableau::~TConteneurParametreTableau()
{
    TObject::Free(FConteneurElement);
}

TypeClasseFormatSerialisation TFSJustePourTailleMemoire::Classe()
{
    // One shared instance, built on the first call, so each caller gets the same address for this
    // scope.
    static const TFSJustePourTailleMemoire portee;
    return &portee;
}

void TFSJustePourTailleMemoire::Serialiser(IInterface* AObjet, IFormatter* AFormateur) const
{
    // An object without the size-only interface falls back to the full TFSTout form; Deserialiser
    // makes the same choice, so both directions agree.
    if (Ref<IFSJustePourTailleMemoire> portee = Supports<IFSJustePourTailleMemoire>(AObjet))
        portee->EcrireTailleMemoire(AFormateur, this);
    else
        TFSTout::Serialiser(AObjet, AFormateur);
}

void TFSJustePourTailleMemoire::Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const
{
    if (Ref<IFSJustePourTailleMemoire> portee = Supports<IFSJustePourTailleMemoire>(AObjet))
        portee->LireTailleMemoire(AFormateur, this);
    else
        TFSTout::Deserialiser(AObjet, AFormateur);
}

void TSerialisateurParametre::ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur,
                                                  IFormatter* AFormateur, bool ASurPlace)
{
    // Checked here because FAdresseValeur is read before the virtual call that could check the
    // container's class.
    if (AConteneur == nullptr)
        throw EInvalidCast(SerialisationGenerique_RS_ConteneurInattendu_SS().arg(ClassName(), QStringLiteral("nil")));
    CopierMemoire(AValeur, AConteneur->FAdresseValeur, false);
    ConteneurVersFormateur(AConteneur, AFormateur, ASurPlace);
}

void TSerialisateurParametre::FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur,
                                                  IFormatter* AFormateur, bool ASurPlace)
{
    if (AConteneur == nullptr)
        throw EInvalidCast(SerialisationGenerique_RS_ConteneurInattendu_SS().arg(ClassName(), QStringLiteral("nil")));
    FormateurVersConteneur(AConteneur, AFormateur, ASurPlace);
    CopierMemoire(AConteneur->FAdresseValeur, AValeur, false);
}

void TSerialisateurParametre::DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur)
{
    if (AConteneur == nullptr)
        return;
    // The container is freed whether or not the reset raises, and the exception still reaches the
    // caller.
    try {
        ReinitialiserMemoire(AConteneur->FAdresseValeur, ALibererValeur);
    } catch (...) {
        TObject::Free(AConteneur);
        throw;
    }
    TObject::Free(AConteneur);
}

void TSerialisateurParametre::TransfererChamps(TChampsPersistants& AChamps)
{
    TObjetSerialisable::TransfererChamps(AChamps);
    AChamps.Trace(QStringLiteral("Classe"), ClassName());
}

void TSerialisateurParametre::EcrireClasse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

int32_t TSerialisateurParametre::TailleMinimaleLue(IFormatter*)
{
    return 0;
}

int32_t TailleMinimaleLueDe(ISerialisateurParametre* ASerialisateur, IFormatter* AFormateur)
{
    // A nil serialiser also fails the cast and gives 0, meaning unknown rather than empty.
    auto* serialisateur = dynamic_cast<TSerialisateurParametre*>(ASerialisateur);
    return serialisateur ? serialisateur->TailleMinimaleLue(AFormateur) : 0;
}

void TSerialisateurParametre::LireSansResoudre(TConteneurParametre* AConteneur, IFormatter* AFormateur)
{
    // A kind read whole has nothing left to resolve.
    FormateurVersConteneur(AConteneur, AFormateur, false);
}

// A kind whose LireSansResoudre leaves something pending must override this too, or the value
// stays as read.
void TSerialisateurParametre::Resoudre(TConteneurParametre*) {}

TSerialisateurParametre::TypeLectureAnticipee LectureAnticipeeDe(ISerialisateurParametre* ASerialisateur)
{
    auto* serialisateur = dynamic_cast<TSerialisateurParametre*>(ASerialisateur);
    return serialisateur ? serialisateur->LectureAnticipee() : TSerialisateurParametre::TypeLectureAnticipee::Aucune;
}

TSerialisateurParametre::TypeLectureAnticipee LectureAnticipeePartieDe(ISerialisateurParametre* ASerialisateur)
{
    auto* serialisateur = dynamic_cast<TSerialisateurParametre*>(ASerialisateur);
    if (serialisateur == nullptr)
        return TSerialisateurParametre::TypeLectureAnticipee::Aucune;
    const TSerialisateurParametre::TypeLectureAnticipee lecture = serialisateur->LectureAnticipee();
    // A two-step part that keeps its idents to itself becomes Aucune; Entiere passes unchanged,
    // whatever DiffereSesIdents answers.
    return lecture == TSerialisateurParametre::TypeLectureAnticipee::EnDeuxTemps && !serialisateur->DiffereSesIdents()
               ? TSerialisateurParametre::TypeLectureAnticipee::Aucune
               : lecture;
}

namespace {

thread_local IIdentsAResoudre* GIdentsAResoudre = nullptr;

} // namespace

IIdentsAResoudre* IdentsAResoudre()
{
    return GIdentsAResoudre;
}

// Keeping the previous pointer lets scopes nest; each must end on the thread that opened it,
// innermost first.
TPorteeIdentsAResoudre::TPorteeIdentsAResoudre(IIdentsAResoudre* AIdents)
    : FPrecedents(std::exchange(GIdentsAResoudre, AIdents))
{}

TPorteeIdentsAResoudre::~TPorteeIdentsAResoudre()
{
    GIdentsAResoudre = FPrecedents;
}

int32_t TailleMinimaleFormateur(IFormatter* AFormateur, const TTypeInfo* AType)
{
    auto* binaire = dynamic_cast<TBinaryFormatter*>(AFormateur);
    return binaire ? binaire->TailleMinimaleLue(AType) : 0;
}

int32_t TailleMinimaleTampon(IFormatter* AFormateur, int32_t ATaille)
{
    auto* binaire = dynamic_cast<TBinaryFormatter*>(AFormateur);
    return binaire ? binaire->TailleMinimaleTampon(ATaille) : 0;
}

void TSerialisateurParametre::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    EcrireClasse(AFormateur, AFormat);
}

const TTypeInfo* TSerialisateurParametre::TypeNatif() const
{
    // ConteneurNatif compares types through this method, so a serialiser without a native type
    // raises there too.
    if (FTypeNatif == nullptr)
        throw Exception(SerialisationGenerique_RS_SansTypeNatif_S().arg(ClassName()));
    return FTypeNatif;
}

void VerifierNombreLu(IFormatterTypesSimples* AFormateur, int64_t ANombre, int32_t ATailleMinimale)
{
    TStream* flux = AFormateur->GetFlux();
    // With 18 bytes left and a minimum of 4, a count of 4 passes (16) and 5 is refused (20). An
    // unknown minimum of 0 counts as 1, and without a stream only negative counts are refused.
    if (ANombre < 0 || (flux != nullptr && ANombre * std::max(ATailleMinimale, 1) > flux->Restant()))
        throw EReadError();
}

} // namespace orv
