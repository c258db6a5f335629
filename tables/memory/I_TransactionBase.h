#pragma once
// The transactions of a base as the database layer offers them: nested, announced, possibly
// simulated, and gathering the modification commands of their changes. The in-memory base
// reaches them through its transaction manager (IBaseTrans).

#include "platform/com/Interface.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

class TGestionnaireInvocateursMultiples;
// The bytes of one committed modification command (the command streams define it).
struct TypeCommandeSerialisee;

// Extra information that a caller attaches by name to a base transaction, told how it ends.
class TInfosTransactionSupplementaire : public TObject
{
public:
    explicit TInfosTransactionSupplementaire(const QString& ANom = QString()) : FNom(ANom) {}

    virtual void Rollback(bool AEtaitSimulation) = 0;
    virtual void Commit() {}

    QString FNom;
};

struct ITransactionBase : IInterface
{
    static constexpr TGUID IID = "{74971933-46B2-426F-8A67-2ADF27A9B759}"_guid;

    virtual int32_t GetNiveau() = 0;
    virtual void Annuler() = 0;
    virtual void Valider() = 0;
    virtual void CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction) = 0;
    // The transaction owns them.
    virtual void AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*> AInfos) = 0;
    virtual TInfosTransactionSupplementaire* ChercherInfoSupplementaire(const QString& ANom) = 0;
    virtual Ref<ITransactionBase> GetTransactionParente() = 0;
    virtual bool EstSimulation() = 0;

protected:
    ~ITransactionBase() = default;
};

struct ITransactionNetBase : ITransactionBase
{
    static constexpr TGUID IID = "{4EFC033F-B288-4A2A-9452-AB8150493605}"_guid;

    virtual void AjouterCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes) = 0;

protected:
    ~ITransactionNetBase() = default;
};

// The transaction manager of a database.
struct IBaseTrans : IInterface
{
    static constexpr TGUID IID = "{12C7EE41-6AF1-4B83-9EF8-69E560D0F7FF}"_guid;

    virtual void CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction) = 0;
    // Nil when no transaction is current.
    virtual Ref<ITransactionNetBase> GetTransactionCourante() = 0;
    virtual void SetTransactionCourante(const Ref<ITransactionBase>& ATransaction) = 0;
    virtual bool EstTemporaire() = 0;
    virtual TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() = 0;

protected:
    ~IBaseTrans() = default;
};

} // namespace orv
