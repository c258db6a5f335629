#pragma once
// How a remote call carries the state of its caller's base to the serving side.

#include "platform/com/Interface.h"
#include "platform/rtl/DynArray.h"
#include "tables/memory/I_TransactionBase.h"

namespace orv {

// The calling side asks for the annex data and sends them with the call; the serving side opens
// the transaction from them before running the service and closes it after.
struct IGestionDonneesAnnexes : IInterface
{
    static constexpr TGUID IID = "{92CBCDB6-8F4A-44B7-BB23-2BEBB36FE65E}"_guid;

    virtual void GetDonneesAnnexes(TByteDynArray& ADonnees) = 0;
    // Raises, opening nothing, for annex data of an unknown form.
    virtual void OuvrirTransaction(TOpenArray<uint8_t> ADonnees, Ref<ITransactionBase>& ATransaction) = 0;
    virtual void FermerTransaction(const Ref<ITransactionBase>& ATransaction, bool ASucces) = 0;

protected:
    ~IGestionDonneesAnnexes() = default;
};

} // namespace orv
