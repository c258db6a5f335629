/*
 * Drives a data item through its life: construction, writing, reading, switching partial sending,
 * and the notice given before destruction. Serialiser and Deserialiser hand their four steps as
 * lambdas to one shared template, which differs between them only in the heading and the exception
 * raised. Subclasses supply the steps, which share the formatter and its stream position.
 */
#include "tables/file/NetDonnee.h"

#include "serialisation/InvocateurMultiple.h"
#include "tables/file/NetException.h"

namespace orv {

namespace {

// Runs the four steps of a sequence, gathering each error under the heading; the gathered
// errors are raised as E.
template <class E, class... Etapes>
void ExecuterSequence(const QString& ATitre, Etapes&&... AEtapes)
{
    // Lives across the whole sequence; an exception escaping a step skips the remaining steps and
    // loses what was gathered here.
    Ref<IErreur> erreur;
    auto executer = [&](auto& AEtape) {
        // Fresh for each step, so one that leaves its argument untouched cannot pass on the
        // previous step's error.
        Ref<IErreur> erreurEtape;
        AEtape(erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, ATitre);
    };
    (executer(AEtapes), ...);
    if (erreur)
        throw E(Ref<IResultat>(erreur));
}

} // namespace

TCustomNetDonnee::TCustomNetDonnee(TNetBase* ABase, const QString& ANom)
    : TObjetSerialisable(false),
      FInvocateurSuppression(TInvocateurMultiple::CreerPourType(TypeInfo<TOnDeleteCustomNetDonnee>())), FNom(ANom),
      FBase(ABase), FInfosBase(InfosNetBase(ABase))
{}

TCustomNetDonnee::~TCustomNetDonnee() = default;

void TCustomNetDonnee::BeforeDestruction()
{
    TObjetSerialisable::BeforeDestruction();
    // Must precede the release of FInfosBase, which handlers can still reach through the item.
    if (FInvocateurSuppression)
        FInvocateurSuppression->GetInvocation<TOnDeleteCustomNetDonnee>()(this);
    FInfosBase = nullptr;
}

void TCustomNetDonnee::SetVersion(TOpenArray<uint8_t> ANumeros)
{
    // Starting from an empty version makes a second call replace the first: {1, 2} then {3} leaves
    // 3, not 1, 2, 3.
    FVersion = TypeVersion();
    for (uint8_t numero : ANumeros)
        FVersion.Numeros.push_back(numero);
}

void TCustomNetDonnee::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    ExecuterSequence<EExceptionSerializationNetDonnee>(
        Format(NetDonnee_RS_ErreurSerialisation(), {FNom}), [&](Ref<IErreur>& E) { AvantEcriture(E); },
        [&](Ref<IErreur>& E) { EcrireEntete(AFormateur, E); }, [&](Ref<IErreur>& E) { EcrireDonnee(AFormateur, E); },
        [&](Ref<IErreur>& E) { ApresEcriture(E); });
}

void TCustomNetDonnee::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    // LireDonnee runs even after LireEntete answers an error, so it must cope with wherever the
    // stream was left.
    ExecuterSequence<EExceptionDeserializationNetDonnee>(
        Format(NetDonnee_RS_ErreurDeserialisation(), {FNom}), [&](Ref<IErreur>& E) { AvantLecture(E); },
        [&](Ref<IErreur>& E) { LireEntete(AFormateur, E); }, [&](Ref<IErreur>& E) { LireDonnee(AFormateur, E); },
        [&](Ref<IErreur>& E) { ApresLecture(E); });
}

void ChangerEnvoiPartiel(INetEnvoiPartiel& AObjet, bool& AEnvoiPartiel, bool AValeur)
{
    if (AValeur == AEnvoiPartiel)
        return;
    // Stored before the call, so the operation already sees the new value through GetEnvoiPartiel;
    // if it raises, the flag stays changed.
    AEnvoiPartiel = AValeur;
    if (AValeur)
        AObjet.InitialiserEnvoiPartiel();
    else
        AObjet.TerminerEnvoiPartiel();
}

void TCustomNetDonnee::SetEnvoiPartiel(bool AValeur)
{
    ChangerEnvoiPartiel(*this, FEnvoiPartiel, AValeur);
}

void TCustomNetDonnee::ExecuterCommande(TCommandeModification*, Ref<IErreur>& AErreur)
{
    // Clears any error the caller's reference still held from an earlier call.
    AErreur = nullptr;
}

} // namespace orv
