/*
 * Carries a verification report, a table and a list of article numbers, between copies of a base.
 * The stream holds the name of the table's item, a count and one ident per number; reading finds
 * the item through the formatter's context and turns the idents into local numbers. Nettoyer
 * reduces the list to existing articles, sorted and without duplicates.
 */
#include "tables/file/VerificationArticle.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "tables/file/NetXi.h"
#include "tables/memory/XiCS.h"

#include <algorithm>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(VerificationArticle_RS_TableInconnue_S,
                   u"Le rapport de vérification désigne une donnée « %s » qui n'est pas une table")

namespace {
TNetXi* NetXiDe(TXiClientServeur_* ATable)
{
    // No table, no delegate and a delegate of another class all give null.
    if (ATable == nullptr)
        return nullptr;
    Ref<IPersistanceXi> persistance = ATable->GetPersistance();
    return dynamic_cast<TNetXi*>(persistance.get());
}
} // namespace

void TRapportVerificationListeNumeros::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    TTransfertStrict strict(AFormateur);
    TNetXi* donnee = NetXiDe(FTable);
    AFormateur->WriteString(donnee ? donnee->GetNom() : QString());
    AFormateur->WriteLongInt(FNumeros.Length());
    for (uint32_t numero : FNumeros)
        AFormateur->WriteLongWord(FTable->IdentParNumeroOuErreur(numero));
}

void TRapportVerificationListeNumeros::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    TTransfertStrict strict(AFormateur);
    QString nom;
    AFormateur->ReadString(nom);
    Ref<IContexteSerialisation> contexte = AFormateur->GetContexte();
    TObject* objet = contexte ? contexte->GetObjetNomme(nom) : nullptr;
    auto* donnee = dynamic_cast<TNetXi*>(objet);
    if (donnee == nullptr)
        throw EReadError(Format(VerificationArticle_RS_TableInconnue_S(), {nom}));
    int32_t nombre = 0;
    AFormateur->ReadLongInt(nombre);
    // Each identifier takes 4 bytes: a count the rest of the stream cannot hold is refused
    // before anything is allocated.
    TStream* flux = AFormateur->GetFlux();
    const int64_t restant = flux ? flux->GetSize() - flux->GetPosition() : 0;
    // The product is computed in 64 bits: a count of 1,073,741,824 gives 4,294,967,296, which
    // would wrap to 0 in 32 bits and pass. Without a stream the remainder is 0, so only an empty
    // list is accepted.
    if (nombre < 0 || int64_t(nombre) * 4 > restant)
        throw EReadError();
    TCardinalDynArray numeros(nombre);
    uint32_t* cible = numeros.DonneesPrivees();
    for (int32_t i = 0; i < nombre; ++i) {
        uint32_t ident = 0;
        AFormateur->ReadLongWord(ident);
        cible[i] = donnee->Table()->NumeroParIdentOuErreur(ident);
    }
    // Both fields are set after every ident is resolved, so a read that throws leaves the report
    // unchanged.
    FTable = donnee->Table();
    FNumeros = numeros;
}

void TRapportVerificationListeNumeros::Nettoyer()
{
    std::vector<uint32_t> numeros;
    for (uint32_t numero : FNumeros)
        if (FTable && FTable->Existe(numero))
            numeros.push_back(numero);
    // Sorting must come first because unique only drops adjacent repeats: 7, 3, 7 becomes 3, 7, 7,
    // then 3, 7.
    std::sort(numeros.begin(), numeros.end());
    numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
    FNumeros = TCardinalDynArray(numeros.data(), int32_t(numeros.size()));
}

void InitialiserUniteVerificationArticle()
{
    TObjetSerialisable::GetMetaInfoClasse(TRapportVerificationListeNumeros::Classe());
}

} // namespace orv
