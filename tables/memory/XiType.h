#pragma once
// Typed access to indexes: compare functions written over a record type, a comparison index
// searched with typed keys, and a cursor that holds the current article.

#include "foundation/ListeGenerique.h"
#include "tables/memory/IndexXi.h"

namespace orv {

template <class T>
class TXi;

// The typed table behind an interface reference. No GUID: never queried, only held.
template <class T>
struct IXiType : IInterface
{
    virtual TXi<T>* GetXi() = 0;

protected:
    ~IXiType() = default;
};

// A compare function of an index from a function (const T&, const T&, level) -> Integer.
template <class T, auto AFonction>
TFonctionComparaison ComparaisonTypee()
{
    return {[](void*, const void* A, const void* B, int32_t ANiveau) -> int32_t {
                return AFonction(*static_cast<const T*>(A), *static_cast<const T*>(B), ANiveau);
            },
            nullptr};
}

// A compare function of two records from a function (const T&, const T&) -> Integer.
template <class T, auto AFonction>
TFonctionComparaisonArticles ComparaisonArticlesTypee()
{
    return {[](void*, const void* A, const void* B) -> int32_t {
                return AFonction(*static_cast<const T*>(A), *static_cast<const T*>(B));
            },
            nullptr};
}

// An index cursor that also holds the current article (the default article, number 0, past
// the end). A range-for over it visits the articles.
template <class T>
struct TEnumerateurXi
{
    void Initialiser(TIndexXi* AIndex)
    {
        FCurseur.Initialiser(AIndex);
        FCurrent = nullptr;
    }
    bool InitialiserSurCle(TIndexComparaison_* AIndex, const T& ACle, int32_t ANiveau = 0)
    {
        FCurrent = nullptr;
        return FCurseur.InitialiserSurCle(AIndex, &ACle, ANiveau);
    }
    bool MoveNext()
    {
        const bool suivant = FCurseur.MoveNext();
        FCurrent = static_cast<TArticle<T>*>(FCurseur.FXi->GetArticleXi(FCurseur.FNumero, ModeArticle_Defaut));
        return suivant;
    }
    TArticle<T>* GetCurrent() const { return FCurrent; }
    TArticle<T>* Current() const { return FCurrent; }
    uint32_t Numero() const { return FCurseur.FNumero; }

    TBoucle<TEnumerateurXi> begin() const { return TBoucle<TEnumerateurXi>(*this); }
    TFinBoucle end() const { return {}; }

    TypeEnumerateur_Index FCurseur;
    TArticle<T>* FCurrent = nullptr;
};

template <class T>
class TIndexComparaison : public TIndexComparaison_
{
public:
    using TEnumerateur = TEnumerateurXi<T>;
    using TIndexComparaison_::ChercherNumeros;
    using TIndexComparaison_::TIndexComparaison_;

    // The number of the first article with an equal key, 0 when none.
    uint32_t Chercher(const T& ACle, int32_t ANiveau = 0) { return ChercherNumero(&ACle, ANiveau); }
    TCardinalDynArray ChercherNumeros(const T& ACle, int32_t ANiveau = 0) { return ChercherNumeros(&ACle, ANiveau); }
    // The number of the first article with an equal key, whose record is then read into ACle.
    uint32_t ChercherEtLire(T& ACle, int32_t ANiveau = 0)
    {
        const uint32_t numero = ChercherNumero(&ACle, ANiveau);
        if (numero != 0)
            FXi->LireArticle(numero, &ACle);
        return numero;
    }

    // Before the first article of the index.
    TEnumerateur GetEnumerator()
    {
        TEnumerateur enumerateur;
        enumerateur.Initialiser(this);
        return enumerateur;
    }
    TBoucle<TEnumerateur> begin() { return TBoucle<TEnumerateur>(GetEnumerator()); }
    TFinBoucle end() const { return {}; }
};

} // namespace orv
