#pragma once
// The refusals of one article operation: error results that the table items return from their
// create, modify and delete operations and that the base services raise. They travel like any
// result, so that a refusal on the server reaches the client that asked.

#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"

namespace orv {

ORV_RESOURCESTRING(NetResultat_RS_ArticleInexistant, u"Article Inexistant")
ORV_RESOURCESTRING(NetResultat_RS_CreationImpossible, u"Cet article existe déjà")
ORV_RESOURCESTRING(NetResultat_RS_ModificationImpossible, u"Modification impossible")
ORV_RESOURCESTRING(NetResultat_RS_SuppressionImpossible, u"Suppression impossible")
ORV_RESOURCESTRING(NetResultat_RS_TraitementSurArticleParDefaut,
                   u"Le traitement n'est pas autorisé sur un article par défaut")

class TNetXi;

struct IBaseArticleInexistant : IInterface
{
    static constexpr TGUID IID = "{9FB55C4A-5A37-429F-B84B-40BDEACD8CC8}"_guid;

protected:
    ~IBaseArticleInexistant() = default;
};

class TResultatBase : public TErreur_
{
    ORV_CLASSE(TResultatBase, TErreur_)
public:
    using TErreur_::TErreur_;
};

// Holds the table item concerned, not owned and not serialised.
class TResultatBaseOperationTable : public TResultatBase
{
    ORV_CLASSE(TResultatBaseOperationTable, TResultatBase)
public:
    using TResultatBase::TResultatBase;
    // ANetXi: the TNetXi concerned. Its name is taken now, as this unit sits below the items'
    // class, and kept for the messages, which may be asked once the item is gone.
    template <class TItem>
    explicit TResultatBaseOperationTable(TItem* ANetXi)
        : TResultatBase(true), FNetXi(ANetXi), FNomNetXi(ANetXi ? ANetXi->GetNom() : QStringLiteral("???"))
    {}
    // A refusal that names no item (read back, or made without one).
    explicit TResultatBaseOperationTable(std::nullptr_t) : TResultatBase(true) {}

    TNetXi* GetNetXi() const { return FNetXi; }
    // The item's name, "???" without an item.
    const QString& NomNetXi() const { return FNomNetXi; }

private:
    TNetXi* FNetXi = nullptr;
    QString FNomNetXi = QStringLiteral("???");
};

class TResultatBaseArticleInexistant : public TResultatBaseOperationTable, public IBaseArticleInexistant
{
    ORV_CLASSE(TResultatBaseArticleInexistant, TResultatBaseOperationTable)
    ORV_INTERFACES(TResultatBaseOperationTable, IBaseArticleInexistant)
public:
    using TResultatBaseOperationTable::TResultatBaseOperationTable;
    QString GetMessage() override { return NetResultat_RS_ArticleInexistant(); }
};

// A refusal that a hook of the table explains: the hook's text (for a unique index, its
// description) is the index information, which travels with the result.
class TResultatBaseInfosIndex : public TResultatBaseOperationTable
{
    ORV_CLASSE(TResultatBaseInfosIndex, TResultatBaseOperationTable)
public:
    using TResultatBaseOperationTable::TResultatBaseOperationTable;

    bool AvecInfosIndex() const { return !FInfosIndex.isEmpty(); }
    const QString& InfosIndex() const { return FInfosIndex; }
    void SetInfosIndex(const QString& AInfosIndex) { FInfosIndex = AInfosIndex; }

    // The result's fields, then the index information.
    void TransfererChamps(TChampsPersistants& AChamps) override;

protected:
    // ATexte, followed in debug mode by ": <index information> (<table item>)" when there is
    // index information.
    QString MessageAvecIndex(const QString& ATexte) const;

private:
    QString FInfosIndex;
};

// A refusal explained by an index is a cancellation: Lever raises EResultatAnnulation for it.
class TResultatBaseCreationImpossible : public TResultatBaseInfosIndex
{
    ORV_CLASSE(TResultatBaseCreationImpossible, TResultatBaseInfosIndex)
public:
    using TResultatBaseInfosIndex::TResultatBaseInfosIndex;
    QString GetMessage() override { return MessageAvecIndex(NetResultat_RS_CreationImpossible()); }
    bool EstAnnulation() override { return AvecInfosIndex(); }
};

class TResultatBaseModificationImpossible : public TResultatBaseInfosIndex
{
    ORV_CLASSE(TResultatBaseModificationImpossible, TResultatBaseInfosIndex)
public:
    using TResultatBaseInfosIndex::TResultatBaseInfosIndex;
    QString GetMessage() override { return MessageAvecIndex(NetResultat_RS_ModificationImpossible()); }
    bool EstAnnulation() override { return AvecInfosIndex(); }
};

class TResultatBaseSuppressionImpossible : public TResultatBaseOperationTable
{
    ORV_CLASSE(TResultatBaseSuppressionImpossible, TResultatBaseOperationTable)
public:
    using TResultatBaseOperationTable::TResultatBaseOperationTable;
    QString GetMessage() override { return NetResultat_RS_SuppressionImpossible(); }
};

class TResultatBaseArticleParDefaut : public TResultatBaseOperationTable
{
    ORV_CLASSE(TResultatBaseArticleParDefaut, TResultatBaseOperationTable)
public:
    using TResultatBaseOperationTable::TResultatBaseOperationTable;
    QString GetMessage() override { return NetResultat_RS_TraitementSurArticleParDefaut(); }
};

void InitialiserUniteNetResultat();

} // namespace orv
