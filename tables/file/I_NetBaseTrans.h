#pragma once
// The transactional database as its transactions see it: the current transaction, the open
// simulations, the commit of the commands gathered, and the events of each transaction.

#include "platform/rtl/DynArray.h"
#include "platform/rtti/Methode.h"
#include "platform/rtti/TypeInfo.h"
#include "tables/file/Type_CommandeSerialisee.h"
#include "tables/memory/I_TransactionBase.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeEvenementTransaction : uint8_t { evtTransactionDebut, evtTransactionCommit, evtTransactionRollback };
BOOST_DESCRIBE_ENUM(TypeEvenementTransaction, evtTransactionDebut, evtTransactionCommit, evtTransactionRollback)

// Told the start, commit and rollback of every transaction of a database; registered with the
// database's invoker manager.
using TEvenementTransaction = TMethode<void(ITransactionBase* ATrans, TypeEvenementTransaction AEvenement)>;
ORV_NOM_TYPE(TEvenementTransaction, "TEvenementTransaction")

struct INetBaseTrans : IBaseTrans
{
    static constexpr TGUID IID = "{4BED4A90-2294-434F-B03A-3D1026A57E8B}"_guid;

    virtual void DebutTransactionSimulation() = 0;
    // Never below none.
    virtual void FinTransactionSimulation() = 0;
    // Appends the commands meant for the file when the base writes commands (or AForcer).
    // Raises EExceptionArretServeurNecessaire when they could not be appended.
    virtual void CommitCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer,
                                 bool AForcer) = 0;
    virtual void EcrireBase() = 0;

protected:
    ~INetBaseTrans() = default;
};

} // namespace orv
