/*
 * Turns the simulation state of a base into a byte marker on the calling side and back into a
 * transaction on the serving side. GetDonneesAnnexes writes the marker, OuvrirTransaction decodes
 * it and asks the base for a transaction, and FermerTransaction ends that transaction.
 * ExecuterSousTransaction chains open, call and close through the interface alone. FBase, a plain
 * pointer set by a constructor or by Deserialiser, must be set before OuvrirTransaction.
 */
#include "tables/file/GestionDonneesAnnexesBaseXi.h"

#include "foundation/TraceSimple.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/I_Formatter.h"

#include <cstring>

namespace orv {

namespace {

// The array's size counts its closing zero: 11 - 1 = 10 bytes.
constexpr int32_t LongueurSimulation = int32_t(sizeof DonneesAnnexesSimulation - 1);

} // namespace

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(bool) : TObjetSerialisable(true) {}

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(TBaseXi* ABase) : TObjetSerialisable(true), FBase(ABase) {}

void TGestionDonneesAnnexesBaseXi::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TObjetSerialisable::Deserialiser(AFormateur, AFormat);
    Ref<IContexteSerialisation> contexte = AFormateur->GetContexte();
    TObject* objet = contexte ? contexte->GetObjetNomme(QStringLiteral("BaseXi")) : nullptr;
    if (objet == nullptr)
        throw EInvalidCast(GestionDonneesAnnexesBaseXi_RS_SansBase());
    FBase = AsObjet<TBaseXi>(objet);
}

void TGestionDonneesAnnexesBaseXi::GetDonneesAnnexes(TByteDynArray& ADonnees)
{
    // Emptied first, so bytes already in the caller's array cannot pass for a marker; without a
    // base the result stays empty.
    ADonnees = TByteDynArray();
    if (FBase && FBase->EnSimulation()) {
        ADonnees.SetLength(LongueurSimulation);
        std::memcpy(ADonnees.DonneesPrivees(), DonneesAnnexesSimulation, size_t(LongueurSimulation));
    }
}

void TGestionDonneesAnnexesBaseXi::OuvrirTransaction(TOpenArray<uint8_t> ADonnees, Ref<ITransactionBase>& ATransaction)
{
    ATransaction = nullptr;
    const int32_t longueur = int32_t(ADonnees.size());
    bool simulation = false;
    // The length test comes first and keeps memcmp within the received bytes. Empty data passes
    // both tests and gives a real transaction; 9 bytes raise.
    if (longueur == LongueurSimulation && std::memcmp(ADonnees.data(), DonneesAnnexesSimulation, size_t(longueur)) == 0)
        simulation = true;
    else if (longueur != 0)
        throw Exception(GestionDonneesAnnexesBaseXi_RS_DonneesAnnexesInconnues());
    if (!FBase)
        throw Exception(GestionDonneesAnnexesBaseXi_RS_SansBase());
    ATransaction = FBase->CreerTransaction(simulation);
}

void TGestionDonneesAnnexesBaseXi::FermerTransaction(const Ref<ITransactionBase>& ATransaction, bool ASucces)
{
    if (!ATransaction)
        return;
    if (ASucces && !ATransaction->EstSimulation())
        ATransaction->Valider();
    else
        ATransaction->Annuler();
}

void ExecuterSousTransaction(IGestionDonneesAnnexes* AGestion, TOpenArray<uint8_t> ADonneesAnnexes,
                             const std::function<void()>& AAppel)
{
    if (!AGestion) {
        AAppel();
        return;
    }
    Ref<ITransactionBase> transaction;
    // Outside the try: when opening raises, AAppel does not run and there is nothing to close.
    AGestion->OuvrirTransaction(ADonneesAnnexes, transaction);
    try {
        AAppel();
    } catch (...) {
        // The call's own failure is the one to report; the transaction ends cancelled.
        try {
            AGestion->FermerTransaction(transaction, false);
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("FermerTransaction"));
        }
        throw;
    }
    // Also outside the try, so a failure while validating reaches the caller without a second
    // close.
    AGestion->FermerTransaction(transaction, true);
}

} // namespace orv

namespace orv {

void InitialiserUniteGestionDonneesAnnexesBaseXi()
{
    // Sent to the clients with the proxies, and read back by class name.
    TObjetSerialisable::GetMetaInfoClasse(TGestionDonneesAnnexesBaseXi::Classe());
}

} // namespace orv
