#pragma once
// The selection of a display table: a table rebuilt from the user base and shown in the order of
// a comparison index, whose rows a list addresses by rank. Rows move whenever the table is
// refreshed, sorted again or filtered, so the selection is kept as article numbers and turned
// into ranks on demand. The second variant also translates between the display articles and
// the articles of another table they stand for, through a Cardinal field of the display record.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/DynArray.h"

#include <QString>

namespace orv {

class TCustomXi;
class TEnsembleNumerosArticles;
class TIndexComparaison_;
class TInfoChamp;

// Neither interface has a GUID: they are held, never asked for.
struct IGestionSelection : IInterface
{
    // The ranks of the selected articles the index still holds, ascending.
    virtual void GetRangs(TCardinalDynArray& ARangs) = 0;
    // The selection emptied, then the article at each rank selected (a rank without article is
    // skipped).
    virtual void SetRangs(TOpenArray<int32_t> ARangs) = 0;
    // The rank of the first selected article in index order; 0 for none.
    virtual int32_t GetPremierRang() = 0;
    virtual int32_t GetNombre() = 0;
    // Every number the index no longer holds leaves the selection.
    virtual void PurgerSelection() = 0;
    // The selected numbers that exist and pass the index's filter, in index order.
    virtual void GetArticles(TCardinalDynArray& AArticles) = 0;

protected:
    ~IGestionSelection() = default;
};

struct IGestionSelectionAvecNumeroArticleExterne : IGestionSelection
{
    // In index order, the first non-zero external number (0 for none); with zero counted as a
    // value, the external number of the first selected article.
    virtual uint32_t GetPremierNumeroExterne() = 0;
    // The distinct external numbers, ascending; 0 only when it counts as a value.
    virtual void GetNumerosExternes(TCardinalDynArray& ANumeros) = 0;
    virtual int32_t GetNombreNumerosExternes() = 0;
    // The selection emptied, then every display article whose external number is given.
    virtual void SetNumerosExternes(TOpenArray<uint32_t> ANumeros) = 0;
    // The external numbers in index order, duplicates kept.
    virtual void GetNumerosExternesOrdonnes(TCardinalDynArray& ANumeros) = 0;
    virtual void SetAvecZero(bool AValeur) = 0;

protected:
    ~IGestionSelectionAvecNumeroArticleExterne() = default;
};

// The rank conversions shared by both managers. The set and the index are the display table's:
// the manager owns neither.
template <class I>
class TGestionSelectionBase : public TObjetInterfacable, public I
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TGestionSelectionBase(TEnsembleNumerosArticles* ASelection, TIndexComparaison_* AIndex)
        : FSelection(ASelection), FIndex(AIndex)
    {}

    void GetRangs(TCardinalDynArray& ARangs) override;
    void SetRangs(TOpenArray<int32_t> ARangs) override;
    int32_t GetPremierRang() override;
    int32_t GetNombre() override;
    void PurgerSelection() override;
    void GetArticles(TCardinalDynArray& AArticles) override;

protected:
    TEnsembleNumerosArticles* FSelection;
    TIndexComparaison_* FIndex;
};

class TGestionSelection : public TGestionSelectionBase<IGestionSelection>
{
    ORV_CLASSE(TGestionSelection, TObjetInterfacable)
public:
    TGestionSelection(TEnsembleNumerosArticles* ASelection, TIndexComparaison_* AIndex)
        : TGestionSelectionBase(ASelection, AIndex)
    {}
};

class TGestionSelectionAvecNumeroArticleExterne
    : public TGestionSelectionBase<IGestionSelectionAvecNumeroArticleExterne>
{
    ORV_CLASSE(TGestionSelectionAvecNumeroArticleExterne, TObjetInterfacable)
public:
    // AChamp must be a Cardinal field of the table's record: any other raises
    // EArgumentException, since its bytes would be read as one.
    TGestionSelectionAvecNumeroArticleExterne(TCustomXi* ATable, TIndexComparaison_* AIndex,
                                              TEnsembleNumerosArticles* ASelection, TInfoChamp* AChamp);

    uint32_t GetPremierNumeroExterne() override;
    void GetNumerosExternes(TCardinalDynArray& ANumeros) override;
    int32_t GetNombreNumerosExternes() override;
    void SetNumerosExternes(TOpenArray<uint32_t> ANumeros) override;
    void GetNumerosExternesOrdonnes(TCardinalDynArray& ANumeros) override;
    void SetAvecZero(bool AValeur) override { FAvecZero = AValeur; }

    // Whether a field can hold an external number: a 32-bit unsigned whole number.
    static bool ChampCardinal(const TInfoChamp* AChamp);

private:
    // False for an article the table no longer holds (a selection not purged yet).
    bool NumeroExterne(uint32_t ANumero, uint32_t& AExterne) const;

    TCustomXi* FTable;
    bool FAvecZero = false;
    TInfoChamp* FChamp;
};

// The manager on the field ANomChamp (case aside) of the index's table; nil when the record has
// no such field or the field is no Cardinal.
void CreerGestionSelectionExterne(const QString& ANomChamp, TEnsembleNumerosArticles* ASelection,
                                  TIndexComparaison_* AIndex, Ref<IGestionSelectionAvecNumeroArticleExterne>& AGestion);

extern template class TGestionSelectionBase<IGestionSelection>;
extern template class TGestionSelectionBase<IGestionSelectionAvecNumeroArticleExterne>;

} // namespace orv
