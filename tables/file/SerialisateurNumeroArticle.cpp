/*
 * Turns article numbers into idents on writing and idents back into numbers on reading, always
 * through FTable. Writing looks the ident up at once. Reading first stores the raw ident where the
 * number belongs, then replaces it in place, either immediately or later when IdentsAResoudre
 * supplies a collector. Until that second step the slot holds an ident and must not be used as a
 * number. FTable comes from the constructor or, for a serialiser read from a stream, from
 * TransfererChamps.
 */
#include "tables/file/SerialisateurNumeroArticle.h"

#include "platform/text/Format.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/I_InfoServiceInvocable.h"
#include "serialisation/InfoServiceInvocable.h"
#include "tables/file/NetXi.h"
#include "tables/memory/XiCS.h"

#include <atomic>

namespace orv {

TSerialisateurNumeroArticle::TSerialisateurNumeroArticle(TXiClientServeur_* ATable)
    : TSerialisateurParametreCardinal(true), FTable(ATable)
{}

void TSerialisateurNumeroArticle::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool)
{
    const uint32_t numero = Conteneur<TConteneurParametreCardinal>(AConteneur)->FValeur;
    AFormateur->WriteCardinal(FTable->IdentParNumeroOuErreur(numero));
}

void TSerialisateurNumeroArticle::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool)
{
    LireSansResoudre(AConteneur, AFormateur);
    // The collector receives the address of FValeur itself, so the container has to stay alive and
    // in place until the deferred lookup is done.
    if (IIdentsAResoudre* idents = IdentsAResoudre())
        idents->Differer(this, &Conteneur<TConteneurParametreCardinal>(AConteneur)->FValeur);
    else
        Resoudre(AConteneur);
}

void TSerialisateurNumeroArticle::FormateurVersValeur(void* AValeur, TConteneurParametre*, IFormatter* AFormateur,
                                                      bool)
{
    // Checked before the read, so a null destination raises without consuming the ident from the
    // stream.
    if (AValeur == nullptr)
        throw EInvalidPointer();
    uint32_t ident = 0;
    AFormateur->ReadCardinal(ident);
    auto* place = static_cast<uint32_t*>(AValeur);
    *place = ident;
    if (IIdentsAResoudre* idents = IdentsAResoudre())
        idents->Differer(this, place);
    else
        *place = ResoudreIdent(ident);
}

void TSerialisateurNumeroArticle::LireSansResoudre(TConteneurParametre* AConteneur, IFormatter* AFormateur)
{
    uint32_t ident = 0;
    AFormateur->ReadCardinal(ident);
    Conteneur<TConteneurParametreCardinal>(AConteneur)->FValeur = ident;
}

namespace {

// One counter for the whole program, shared by the serialisers of every table. Relaxed order is
// enough because no other data depends on its value.
std::atomic<uint64_t> GNombreResolutions{0};

} // namespace

uint64_t TSerialisateurNumeroArticle::NombreResolutions()
{
    return GNombreResolutions.load(std::memory_order_relaxed);
}

void TSerialisateurNumeroArticle::Resoudre(TConteneurParametre* AConteneur)
{
    // The same field is input and output: calling this twice would look up a number as if it were
    // an ident.
    uint32_t& valeur = Conteneur<TConteneurParametreCardinal>(AConteneur)->FValeur;
    valeur = ResoudreIdent(valeur);
}

uint32_t TSerialisateurNumeroArticle::ResoudreIdent(uint32_t AIdent)
{
    // Counted before the lookup, so an ident that turns out to be unknown is counted too.
    GNombreResolutions.fetch_add(1, std::memory_order_relaxed);
    return FTable->NumeroParIdentOuErreur(AIdent);
}

void TSerialisateurNumeroArticle::TransfererChamps(TChampsPersistants& AChamps)
{
    TSerialisateurParametreCardinal::TransfererChamps(AChamps);
    QString nom;
    if (!AChamps.EnLecture() && FTable)
        if (Ref<IPersistanceXi> persistance = FTable->GetPersistance())
            nom = persistance->GetNom();
    AChamps.Champ(QStringLiteral("NomTable"), nom);
    if (AChamps.EnLecture()) {
        Ref<IContexteSerialisation> contexte = AChamps.Formateur()->GetContexte();
        auto* table = dynamic_cast<TNetXi*>(contexte ? contexte->GetObjetNomme(nom) : nullptr);
        // A missing context, an unknown name and an object of another class all arrive here as
        // null. FTable is assigned only after this check, so a refused read keeps its previous
        // value.
        if (table == nullptr || table->Table() == nullptr)
            throw EReadError(Format(SerialisateurNumeroArticle_RS_TableInconnue(), {nom}));
        FTable = table->Table();
    }
}

void DeclarerSerialisateurNumeroArticle(IInfoServiceInvocable* AInfoService, const QString& ANomMethode,
                                        const QString& ANomParametre, TXiClientServeur_* ATable)
{
    TInfoMethodeServiceInvocable* methode = AInfoService->GetInfoMethodeDeNom(ANomMethode);
    if (methode == nullptr)
        throw EArgumentException(Format(SerialisateurNumeroArticle_RS_MethodeInconnue(), {ANomMethode}));
    // The serialiser keeps ATable as a plain pointer, so the table must outlive it.
    methode->SetSerialisateurParametre(ANomParametre,
                                       Ref<ISerialisateurParametre>(CreerRef<TSerialisateurNumeroArticle>(ATable)));
}

} // namespace orv

namespace orv {

void InitialiserUniteSerialisateurNumeroArticle()
{
    // Service descriptions and annex-data managers are read back from a stream by class name.
    TObjetSerialisable::GetMetaInfoClasse(TSerialisateurNumeroArticle::Classe());
}

} // namespace orv
