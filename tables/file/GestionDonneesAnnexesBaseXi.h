#pragma once
// The annex data of a service call over an object base: the calling side sends "SIMULATION"
// while its base is in simulation, nothing otherwise; the serving side runs the call inside a
// transaction of its base, simulated for "SIMULATION", which is validated only when the call
// was real and returned normally.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Serialisation.h"
#include "tables/file/I_GestionDonneesAnnexes.h"
#include "tables/memory/BaseXi.h"

#include <functional>

namespace orv {

ORV_RESOURCESTRING(GestionDonneesAnnexesBaseXi_RS_DonneesAnnexesInconnues,
                   u"Le serveur a reçu des données dans un format inconnu")
ORV_RESOURCESTRING(GestionDonneesAnnexesBaseXi_RS_SansBase, u"Aucune base pour les données annexes")

// The annex data of a simulated call: the 10 ASCII bytes "SIMULATION".
inline constexpr char DonneesAnnexesSimulation[] = "SIMULATION";

class TGestionDonneesAnnexesBaseXi : public TObjetSerialisable, public IGestionDonneesAnnexes
{
    ORV_CLASSE(TGestionDonneesAnnexesBaseXi, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IGestionDonneesAnnexes)
public:
    // Always freed with its last reference.
    explicit TGestionDonneesAnnexesBaseXi(bool AAutoLiberation = true);
    explicit TGestionDonneesAnnexesBaseXi(TBaseXi* ABase);

    // After the inherited reading, the base is the object the formatter's context names
    // "BaseXi"; a context without one, or with another object, raises.
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    void GetDonneesAnnexes(TByteDynArray& ADonnees) override;
    void OuvrirTransaction(TOpenArray<uint8_t> ADonnees, Ref<ITransactionBase>& ATransaction) override;
    // Validated when the call succeeded and the transaction is real; cancelled otherwise.
    void FermerTransaction(const Ref<ITransactionBase>& ATransaction, bool ASucces) override;

    TBaseXi* Base() const { return FBase; }

private:
    TBaseXi* FBase = nullptr;
};

// What the serving side does around one call: the transaction opened from the annex data, the
// call, then the transaction closed with the call's outcome; an exception of the call goes on
// once the transaction is closed. Without a manager the call runs alone.
void ExecuterSousTransaction(IGestionDonneesAnnexes* AGestion, TOpenArray<uint8_t> ADonneesAnnexes,
                             const std::function<void()>& AAppel);

void InitialiserUniteGestionDonneesAnnexesBaseXi();

} // namespace orv
