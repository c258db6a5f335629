#pragma once
// The generic tables: declare a record type T and use TXi<T> for typed reads, writes, indexes
// and cursors, TXiC<T> for the same with a current-item manager whose window is a T, or
// TXiClientServeur<T> for a client/server table (idents, references, checked operations) with
// such a manager.
//
// Records that a table with a current-item manager holds compare with operator== (which a
// record may default): the manager tells an edited window from the stored record by the
// values of its fields.

#include "tables/memory/XiCS.h"
#include "tables/memory/XiCourant.h"
#include "tables/memory/XiType.h"

#include <concepts>

namespace orv {

// The typed operations of a table class B (TXiCourant or a descendant) whose records are T.
template <class T, class B>
class TXiTypeBase : public B
{
public:
    using TEnumerateur = TEnumerateurXi<T>;

    // The typed reset of a record.
    virtual void InitialiserEnregistrement(T& AEnregistrement) { AEnregistrement = T{}; }
    void InitialiserContenu(void* AEnregistrement) override
    {
        InitialiserEnregistrement(*static_cast<T*>(AEnregistrement));
    }

    using B::Creer;
    using B::Modifier;
    // The new number, 0 when refused.
    uint32_t Creer(const T& AEnregistrement) { return Creer(static_cast<const void*>(&AEnregistrement)); }
    bool Modifier(uint32_t ANumero, const T& AEnregistrement)
    {
        return Modifier(ANumero, static_cast<const void*>(&AEnregistrement));
    }

    TArticle<T>* GetArticleXi(uint32_t ANumero, int AMode) const
    {
        return static_cast<TArticle<T>*>(B::GetArticleXi(ANumero, AMode));
    }
    bool TryGetArticleXi(uint32_t ANumero, TArticle<T>*& AArticle) const
    {
        AArticle = static_cast<TArticle<T>*>(this->ArticleOuNil(ANumero));
        return AArticle != nullptr;
    }
    // Raises EExceptionArticleInexistant when the article does not exist.
    void GetArticle(uint32_t ANumero, T& AEnregistrement) const
    {
        this->VerifierArticleExiste(ANumero, false);
        this->LireArticle(ANumero, &AEnregistrement);
    }
    // False, and the default record, when the number has no article.
    bool TryGetArticle(uint32_t ANumero, T& AEnregistrement) const
    {
        AEnregistrement = T{};
        return this->LireArticle(ANumero, &AEnregistrement);
    }
    bool TryGetArticleSansInit(uint32_t ANumero, T& AEnregistrement) const
    {
        return this->LireArticle(ANumero, &AEnregistrement);
    }

    // An index of this table keyed by the named fields ("!" before a name: descending; nested
    // names and array elements allowed); AChampFiltre: see CreerFiltreIndexation. The table
    // owns it. An unknown field raises EExceptionErreurCreationIndex.
    TIndexComparaison<T>* CreerIndex(bool AUnique, TOpenArray<QString> AChamps, const QString& AChampFiltre = QString())
    {
        TObjetPossede<TComparateurChamps> comparateur =
            TComparateurChamps::CreerDepuisChamps(AChamps, this->GetInfosChamps());
        const TypeFiltreIndexation filtre = this->CreerFiltreIndexation(AChampFiltre, AUnique);
        return TIndexComparaison_::CreateParChamps<TIndexComparaison<T>>(this, filtre.Filtre, filtre.Mode,
                                                                         std::move(comparateur));
    }
    // The same keyed by a compare function.
    TIndexComparaison<T>* CreerIndex(bool AUnique, TFonctionComparaison AComparaison,
                                     const QString& AChampFiltre = QString())
    {
        const TypeFiltreIndexation filtre = this->CreerFiltreIndexation(AChampFiltre, AUnique);
        return ::orv::Creer<TIndexComparaison<T>>(this, filtre.Filtre, filtre.Mode, AComparaison);
    }

    // Maintained fields on the named record fields (rank and parent: Cardinal; flag: Boolean).
    void CreerChampTri(const QString& ANomChamp, Ref<IChampTri>& AChampTri, TFonctionComparaisonArticles AComparaison)
    {
        AChampTri = Ref<IChampTri>(::orv::Creer<TChampTri>(this, OffsetCardinal(ANomChamp), AComparaison));
    }
    void CreerChampTriAvecParente(const QString& ANomChamp, const QString& ANomChampParent, Ref<IChampTri>& AChampTri,
                                  TFonctionComparaisonArticles AComparaison)
    {
        AChampTri = Ref<IChampTri>(::orv::Creer<TChampTriAvecParente>(this, OffsetCardinal(ANomChamp),
                                                                      OffsetCardinal(ANomChampParent), AComparaison));
    }
    void CreerCalculChampBool(const QString& ANomChamp, Ref<IMajChampBool>& AMaj, TFonctionChampBool AFonction)
    {
        AMaj = Ref<IMajChampBool>(::orv::Creer<TCalculChampBool>(this, OffsetBooleen(ANomChamp), AFonction));
    }
    void CreerCalculChampBoolAvecParente(const QString& ANomChamp, const QString& ANomChampParent,
                                         Ref<IMajChampBool>& AMaj, TFonctionChampBool AFonction)
    {
        AMaj = Ref<IMajChampBool>(::orv::Creer<TCalculChampBoolAvecParente>(
            this, OffsetBooleen(ANomChamp), OffsetCardinal(ANomChampParent), AFonction));
    }

    // Before the first article in numbering order.
    TEnumerateur GetEnumerator()
    {
        TEnumerateur enumerateur;
        enumerateur.Initialiser(this->IndexCreation());
        return enumerateur;
    }
    TBoucle<TEnumerateur> begin() { return TBoucle<TEnumerateur>(GetEnumerator()); }
    TFinBoucle end() const { return {}; }

protected:
    TXiTypeBase() : B(TArticle<T>::DecrireContenu()) {}
    // For the clones of table classes with state of their own (ORV_XI_CLONE).
    TXiTypeBase(typename B::TypeClone, const TCustomXi& AOriginal) : B(typename B::TypeClone{}, AOriginal) {}

private:
    int32_t OffsetCardinal(const QString& ANomChamp) const
    {
        return InfoChampDeType(this, ANomChamp, TypeInfo<uint32_t>())->FOffset;
    }
    int32_t OffsetBooleen(const QString& ANomChamp) const
    {
        return InfoChampDeType(this, ANomChamp, TypeInfo<bool>())->FOffset;
    }
};

template <class T>
class TXi : public TXiTypeBase<T, TXiCourant>, public IXiType<T>
{
    ORV_IINTERFACE(TXiCourant)
public:
    TXi() = default;

    TXi<T>* GetXi() override { return this; }

protected:
    TXi(typename TXiCourant::TypeClone, const TCustomXi& AOriginal)
        : TXiTypeBase<T, TXiCourant>(typename TXiCourant::TypeClone{}, AOriginal)
    {}
};

// The current-item manager whose window is a record of type T.
template <class T>
class TGestionCourant : public TGestionCourant_
{
    static_assert(std::equality_comparable<T>, "the record type needs operator== (it may be defaulted)");

public:
    explicit TGestionCourant(TXiCourant* AXi) : TGestionCourant_(AXi) { FPointeurFenetre = &Contenu; }

    T Contenu{};

protected:
    bool ContenusEgaux(const void* A, const void* B) const override
    {
        return *static_cast<const T*>(A) == *static_cast<const T*>(B);
    }
};

template <class T>
class TXiC : public TXi<T>
{
public:
    TXiC() = default;
    TGestionCourant_* CreerGestionCourant() override { return new TGestionCourant<T>(this); }
    // The typed manager.
    TGestionCourant<T>* Courant() { return static_cast<TGestionCourant<T>*>(this->GestionCourant()); }

protected:
    TXiC(typename TXi<T>::TypeClone, const TCustomXi& AOriginal) : TXi<T>(typename TXi<T>::TypeClone{}, AOriginal) {}
};

template <class T>
class TXiClientServeur : public TXiTypeBase<T, TXiClientServeur_>
{
    using TBase = TXiTypeBase<T, TXiClientServeur_>;

public:
    TXiClientServeur() = default;

    TGestionCourant_* CreerGestionCourant() override { return new TGestionCourant<T>(this); }
    TGestionCourant<T>* Courant() { return static_cast<TGestionCourant<T>*>(this->GestionCourant()); }

    // The index on the record's "ident" field, none without one.
    TIndexComparaison_* CreerIndexIdent(bool AUnique) override
    {
        TInfoChamp* champ = this->ChampIdent();
        return champ ? this->CreerIndex(AUnique, {champ->FNomChamp}) : nullptr;
    }

    // An index by field names whose articles are filed by AModeIndexation.
    TIndexComparaison<T>* CreerIndexAvecMode(TOpenArray<QString> AChamps, TFonctionModeIndexation AModeIndexation)
    {
        return TIndexComparaison_::CreateParChamps<TIndexComparaison<T>>(
            this, nullptr, AModeIndexation, TComparateurChamps::CreerDepuisChamps(AChamps, this->GetInfosChamps()));
    }

    using TXiClientServeur_::CreerArticle;
    using TXiClientServeur_::ModifierArticle;
    // The record receives its ident.
    uint32_t CreerArticle(T& AEnregistrement) { return CreerArticle(static_cast<void*>(&AEnregistrement)); }
    void ModifierArticle(uint32_t ANumero, const T& AEnregistrement)
    {
        ModifierArticle(ANumero, static_cast<const void*>(&AEnregistrement));
    }

protected:
    // Clones hold the ident counter.
    std::unique_ptr<TCustomXi> CreerClone() const override
    {
        return std::unique_ptr<TCustomXi>(new TXiClientServeur(typename TXiClientServeur_::TypeClone{}, *this));
    }
    TXiClientServeur(typename TXiClientServeur_::TypeClone, const TCustomXi& AOriginal)
        : TBase(typename TXiClientServeur_::TypeClone{}, AOriginal)
    {}
};

} // namespace orv
