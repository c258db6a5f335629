#pragma once
// A table with a current-item manager: a cursor that holds one article in a window record for
// editing and navigates in the order of any index. The usual sequence of a screen: reach an
// article (Acceder, AccederParRang...), edit the window, check NonModifie, write it back with
// Modifier or reload it with AnnulerModifications, or create a new article from the window.
//
// Every navigation and every change through a table with a manager sets the calling thread's
// access state (EtatAccesCourant): after a navigation 0 (no article), 1 (article reached) or 2
// (article reached whose key, in the current index, differs from the key the window held);
// after a change, the change's status.

#include "platform/rtl/DynArray.h"
#include "tables/memory/XiObj.h"

#include <cstdint>

namespace orv {

class TIndexXi;
class TIndexComparaison_;
class TXiCourant;

// The access state of the calling thread.
int32_t EtatAccesCourant();

// A stack of article numbers.
struct TypePile
{
    TCardinalDynArray FItems;
    int32_t FCount = 0;

    // Empties the stack; the storage stays.
    void Init() { FCount = 0; }
    void Add(uint32_t AVal);
    // Pops the top; the stack must not be empty.
    uint32_t Remove();
    uint32_t Peek() const { return FItems[FCount - 1]; }
    void Assign(const TypePile& APile);
};

class TGestionCourant_ : public TObject
{
public:
    explicit TGestionCourant_(TXiCourant* AXi) : FXi(AXi) {}
    ~TGestionCourant_() override;

    // Each operation that reaches an article answers whether one was found.
    bool ChargerArticle(uint32_t ANumero);
    bool Acceder(uint32_t ANumeroArticle);
    bool AccederParRang(TIndexXi* AIndex, int32_t ARang);
    bool AccederAuPremier(TIndexXi* AIndex);
    bool AccederAuDernier(TIndexXi* AIndex);
    bool Avancer(TIndexXi* AIndex);
    bool Reculer(TIndexXi* AIndex);
    // Reaches the first entry whose key is not below the window's; answers its rank.
    int32_t Chercher(TIndexComparaison_* AIndex);
    // Creates an article from the window and makes it current; 0 when refused.
    uint32_t CreerEtAcceder();
    // True when the window still holds the current article's record (always True with no
    // current article or when the library option verifximodifie is off).
    bool NonModifie();
    void AnnulerModifications();
    void Sauver();
    bool Restaurer();

    uint32_t NumeroArticleCourant() const { return FNumeroArticleCourant; }
    TIndexXi* IndexCourant() const { return FIndexCourant; }
    void* Fenetre() const { return FPointeurFenetre; }
    void OublierIndex() { FIndexCourant = nullptr; }

protected:
    // The two records hold the same field values.
    virtual bool ContenusEgaux(const void* A, const void* B) const = 0;
    void FixerEtat(int32_t AEtat);

    TypePile FPileSauvegarde;
    TXiCourant* FXi;
    TIndexXi* FIndexCourant = nullptr;
    uint32_t FNumeroArticleCourant = 0;
    void* FPointeurFenetre = nullptr; // owned by the subclass
    // The current article deleted through the table, until another load: a rollback that
    // undoes the deletion makes it current again.
    uint32_t FNumeroSupprime = 0;

private:
    friend class TXiCourant;
};

class TXiCourant : public TCustomXi
{
public:
    explicit TXiCourant(const TypeDescriptionArticle& ADescription) : TCustomXi(ADescription) {}
    // The manager goes before the table.
    ~TXiCourant() override;

    // The manager this table class uses; nil here.
    virtual TGestionCourant_* CreerGestionCourant();
    // The manager, made at first use (or after construction through Creer<T>); nil when the
    // table class has none.
    TGestionCourant_* GestionCourant();

    void AfterConstruction() override;

    uint32_t Creer(const void* AEnregistrement) override;
    bool Modifier(uint32_t ANumero, const void* AEnregistrement) override;
    bool Supprimer(uint32_t ANumero) override;
    void Rollback() override;
    void Vider() override;

protected:
    TXiCourant(TypeClone, const TCustomXi& AOriginal) : TCustomXi(TypeClone{}, AOriginal) {}

private:
    // The access state after a change: the table's status.
    void ApresChangement(TGestionCourant_* AGestion);

    TGestionCourant_* FGestionCourant = nullptr;
    bool FGestionCreee = false;
};

} // namespace orv
