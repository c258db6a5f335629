/*
 * The read-only content answers the list by row and asks its derived class for text by article
 * number. The editable content owns an editor and gives itself to it as the interface through
 * which the editor reads, enters and stores records. A row entry starts by loading or blanking the
 * editor's record, goes on with cell entries that change only that record, and ends by storing or
 * dropping it. Meanwhile the editor answers the text and drawing requests for that row, ahead of
 * the table. A single-cell edit takes a shorter path and is stored at once.
 */
#pragma once
// Selection-list contents over the articles of an in-memory table, in the order of one of its
// comparison indexes: one row per article, a screen's filter may hide articles, and checks follow
// the articles (not the rows) from one fill to the next. The editable form adds in-place entry,
// row modification and creation of records of type T through an editor that keeps the record
// being entered and shows it in the list while the entry runs.

#include "foundation/EnsembleCardinal.h"
#include "lists/model/ListeSelec.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/XiObj.h"

#include <functional>
#include <memory>

namespace orv {

// The table is the one the index belongs to. Both are plain pointers that this class does not
// delete, so they must outlive it. Row numbers hold only until the next Remplir.
class TContenuSelecXi : public TContenuSelec
{
public:
    // Shows the articles ANumeros (in index order); ASelection is checked at the first fill.
    TContenuSelecXi(TIndexComparaison_* AIndex, const std::vector<uint32_t>& ANumeros,
                    const std::vector<uint32_t>& ASelection);
    // An empty tag whose only use is to pick the constructor below.
    struct TTousLesArticles
    {};
    // Shows every article of the index at each fill.
    TContenuSelecXi(TIndexComparaison_* AIndex, TTousLesArticles, const std::vector<uint32_t>& ASelection);

    // Rows without an article are skipped, so the result may be smaller than ALignes.
    TypeEnsembleCardinal ArticlesDesLignes(const TypeLignesSelec& ALignes) const;
    // The article of a data row, 0 when none.
    uint32_t ArticleDeLigne(int32_t ALigne) const;
    // This is the live vector, which Remplir clears and refills; copy it to keep the articles of
    // one fill.
    const std::vector<uint32_t>& Articles() const { return FArticles; }
    // Holds the constructor's selection until the first Actualiser, then the list's selection at
    // the latest one.
    const TypeEnsembleCardinal& ArticlesCoches() const { return FArticlesCoches; }
    const TypeEnsembleCardinal& ArticlesValidesCoches() const { return FArticlesValidesCoches; }
    const TypeEnsembleCardinal& ArticlesValidesDecoches() const { return FArticlesValidesDecoches; }
    TCustomXi* Table() const { return FTable; }

    // False hides the article; set by the screen.
    std::function<bool(uint32_t AArticle)> FFiltre;

    // Called only for rows that have an article; GetTexteCellule empties the text of the others
    // itself.
    virtual void GetTexteArticle(uint32_t AArticle, int32_t ACol, TypeFondCellule& AFond, QString& ATexte) = 0;
    virtual void PreparerDessinArticle(uint32_t AArticle, int32_t ACol, bool ASelectionne, TCanvas& ACanvas,
                                       QString& ATexte, QRect& ARect, uint32_t& AFormat);

    bool Remplir(TListeSelec& AListe, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                 bool AConserverSelection) override;
    bool Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches) override;
    void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                         QString& ATexte) override;
    void PreparerDessinCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                               QString& ATexte, QRect& ARect, uint32_t& AFormat) override;
    TypeEtatCoche GetEtatCocheGlobal(TListeSelec& AListe) override;
    bool CocherTout(TListeSelec& AListe, TypeEtatCoche AEtatGlobal, TypeLignesSelec& ALignes) override;
    bool AutoriserSelectionLigne(TListeSelec& AListe, int32_t ALigne1, int32_t ALigne2) override;

protected:
    TCustomXi* FTable;
    TIndexComparaison_* FIndex;
    bool FTousLesArticles;
    // The candidates before the filter: the constructor's list, or a fresh copy of the index's
    // numbers at each fill when FTousLesArticles is set.
    std::vector<uint32_t> FNumeros;
    // Row r shows FArticles[r]; hidden articles are left out, so rows have no holes.
    std::vector<uint32_t> FArticles;
    TypeEnsembleCardinal FArticlesCoches;
    TypeEnsembleCardinal FArticlesValidesCoches, FArticlesValidesDecoches;
    // Set by the first fill that yields a row and not set back by the methods here; the initial
    // selection is not used after that.
    bool FDejaAffiche = false;
};

// What the cell editor needs of its content.
template <class T>
class IEditableSelecXi
{
public:
    virtual ~IEditableSelecXi() = default;
    virtual TCustomXi* GetTable() = 0;
    virtual bool EstLigneArticle(int32_t ARow, uint32_t& AArticle) = 0;
    virtual void InitialiserContenu(T& AContenu) = 0;
    // AArticle receives the new article's number, which becomes the result of the editor's
    // creation; 0 reads as nothing created.
    virtual void CreerArticle(const T& AContenu, uint32_t& AArticle) = 0;
    virtual void ModifierArticle(const T& AContenu, uint32_t AArticle) = 0;
    // Receives the whole record, with ACol telling which cell was entered.
    virtual void ModifierCelluleArticle(uint32_t AArticle, const T& AContenu, int32_t ACol) = 0;
    // AArticle is 0 for a record being created.
    virtual void GetTexteContenu(uint32_t AArticle, const T& AContenu, int32_t ACol, TypeFondCellule& AFond,
                                 QString& ATexte) = 0;
    virtual void DessinerContenu(TListeSelec& ASender, uint32_t AArticle, const T& AContenu, int32_t ACol, int32_t ARow,
                                 bool ASelectionne, TCanvas& ACanvas, const QRect& ARect) = 0;
    // True when the record was changed.
    virtual bool SaisirCellule(TListeSelec& ASender, int32_t ACol, const QRect& ARect, T& AContenu) = 0;
};

// The record of a creation entered at once by a screen's own entry (list, rectangle).
template <class T>
using TMethodeSaisieCustom = std::function<std::vector<T>(TListeSelec& AListe, const QRect& ARect)>;

// The largest 32-bit value, distinct from 0 for idle; no real article may carry this number, or
// its modification would be taken for a creation.
inline constexpr uint32_t cArticleEnCreation = 0xFFFFFFFFu;

// Handles one entry at a time. FNumeroArticleEnEdition is the state, and FContenuEdition is the
// record being entered while that number is not 0. OnNouveau and OnMultiEdit open and close an
// entry, and OnEdit fills it in between.
template <class T>
class TEditeurSelecXi
{
public:
    TEditeurSelecXi(IEditableSelecXi<T>& AEditable, TMethodeSaisieCustom<T> ASaisieCustom = nullptr)
        : FEditable(AEditable), FSaisieCustom(std::move(ASaisieCustom))
    {}

    // 0 idle, cArticleEnCreation while a creation runs, else the article being modified.
    uint32_t NumeroArticleEnEdition() const { return FNumeroArticleEnEdition; }
    const T& ContenuEdition() const { return FContenuEdition; }

    // Returns the article concerned, or 0 when nothing was entered. It also returns 0 after a
    // screen's own entry, which has already created its records and reloaded the list.
    uint32_t OnEdit(TListeSelec& ASender, TypeModeEditionSelec AModeEdit, int32_t ARow, int32_t ACol,
                    const QRect& ASenderRect, T& AContenu)
    {
        // This mode works on a copy read from the table into AContenu and leaves FContenuEdition
        // alone, so it needs no opening call.
        if (AModeEdit == cEditSelecCellule) {
            uint32_t article = 0;
            if (!FEditable.EstLigneArticle(ARow, article) || !Lire(article, AContenu))
                return 0;
            if (!FEditable.SaisirCellule(ASender, ACol, ASenderRect, AContenu))
                return 0;
            FEditable.ModifierCelluleArticle(article, AContenu, ACol);
            return article;
        }
        // The screen's entry may return several records, or none. All are created before the
        // single reload, and the record of a staged creation is not touched.
        if (AModeEdit == cEditSelecNouveau && FSaisieCustom) {
            for (const T& contenu : FSaisieCustom(ASender, ASenderRect)) {
                uint32_t article = 0;
                FEditable.CreerArticle(contenu, article);
            }
            ASender.Recharger(true);
            return 0;
        }
        // Only the record in memory changes here; the table is written when the entry is
        // validated.
        if (!FEditable.SaisirCellule(ASender, ACol, ASenderRect, FContenuEdition))
            return 0;
        AContenu = FContenuEdition;
        // During a creation this is cArticleEnCreation, which is not 0, so the caller sees a
        // successful entry although no article exists yet.
        return FNumeroArticleEnEdition;
    }

    uint32_t OnNouveau(TListeSelec&, TypeEtatValidation AEtat)
    {
        if (AEtat == cValidationDebut) {
            FNumeroArticleEnEdition = cArticleEnCreation;
            FContenuEdition = T{};
            // The table initialises the record first and the content second, so the content's
            // values win.
            FEditable.GetTable()->InitialiserContenu(&FContenuEdition);
            FEditable.InitialiserContenu(FContenuEdition);
            return 0;
        }
        // Back to idle whatever the creation does, also when it raises.
        struct TRetour
        {
            uint32_t& Numero;
            ~TRetour() { Numero = 0; }
        } retour{FNumeroArticleEnEdition};
        // Any state other than the start and the abort creates the article.
        if (AEtat == cValidationAbort)
            return 0;
        uint32_t article = 0;
        // The number is still cArticleEnCreation during this call, so a repaint it causes still
        // shows the entered values; retour resets it on the way out.
        FEditable.CreerArticle(FContenuEdition, article);
        return article;
    }

    uint32_t OnMultiEdit(TListeSelec&, TypeEtatValidation AEtat, int32_t ARow)
    {
        if (AEtat == cValidationDebut) {
            uint32_t article = 0;
            if (!FEditable.EstLigneArticle(ARow, article) || article == 0)
                return 0;
            // The number is set before the read and must return to 0 if the read fails, or the row
            // would show a record that was not loaded.
            FNumeroArticleEnEdition = article;
            if (!Lire(article, FContenuEdition)) {
                FNumeroArticleEnEdition = 0;
                return 0;
            }
            return article;
        }
        struct TRetour
        {
            uint32_t& Numero;
            ~TRetour() { Numero = 0; }
        } retour{FNumeroArticleEnEdition};
        // A validation without a successful start has nothing to store and returns 0.
        if (AEtat == cValidationAbort || FNumeroArticleEnEdition == 0)
            return 0;
        FEditable.ModifierArticle(FContenuEdition, FNumeroArticleEnEdition);
        // The result is copied before retour's destructor runs, so the caller receives the
        // article's number and not 0.
        return FNumeroArticleEnEdition;
    }

    // The text of the row being entered; False on any other row.
    bool GetTexte(TListeSelec& ASender, int32_t ACol, int32_t ARow, TypeFondCellule& AFond, QString& ATexte)
    {
        // The creation row is always claimed, blank when no creation runs, so the caller does not
        // look for an article there.
        if (ASender.EstLigneCreation(ARow)) {
            ATexte.clear();
            if (FNumeroArticleEnEdition == cArticleEnCreation)
                FEditable.GetTexteContenu(0, FContenuEdition, ACol, AFond, ATexte);
            return true;
        }
        if (!EnModification(ARow))
            return false;
        FEditable.GetTexteContenu(FNumeroArticleEnEdition, FContenuEdition, ACol, AFond, ATexte);
        return true;
    }

    // True means the cell is dealt with, even when nothing was drawn, and the caller must not draw
    // it from the table.
    bool DessinerCellule(TListeSelec& ASender, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                         const QRect& ARect)
    {
        if (ASender.EstLigneCreation(ARow)) {
            if (FNumeroArticleEnEdition == cArticleEnCreation)
                FEditable.DessinerContenu(ASender, 0, FContenuEdition, ACol, ARow, ASelectionne, ACanvas, ARect);
            return true;
        }
        if (!EnModification(ARow))
            return false;
        FEditable.DessinerContenu(ASender, FNumeroArticleEnEdition, FContenuEdition, ACol, ARow, ASelectionne, ACanvas,
                                  ARect);
        return true;
    }

private:
    bool Lire(uint32_t AArticle, T& AContenu) const
    {
        // 0 is refused before the table is asked, so callers may pass the result of a row lookup
        // directly.
        return AArticle != 0 && FEditable.GetTable()->LireArticle(AArticle, &AContenu);
    }
    bool EnModification(int32_t ARow)
    {
        uint32_t article = 0;
        // The article is compared rather than the row, so the entry follows its article if a
        // refill moves it.
        return FNumeroArticleEnEdition != 0 && FNumeroArticleEnEdition != cArticleEnCreation &&
               FEditable.EstLigneArticle(ARow, article) && article == FNumeroArticleEnEdition;
    }

    T FContenuEdition{};
    uint32_t FNumeroArticleEnEdition = 0;
    IEditableSelecXi<T>& FEditable;
    TMethodeSaisieCustom<T> FSaisieCustom;
};

// The initialising, storing and drawing hooks do nothing by default, so a derived class overrides
// those it supports. GetTexteContenu and SaisirCellule have no default and must be supplied.
template <class T>
class TContenuSelecXiEditable : public TContenuSelecXi, public IEditableSelecXi<T>
{
public:
    using TContenuSelecXi::TContenuSelecXi;

    TEditeurSelecXi<T>& Editeur() { return FEditeur; }

    TCustomXi* GetTable() override { return FTable; }
    bool EstLigneArticle(int32_t ARow, uint32_t& AArticle) override
    {
        // AArticle is written in both cases, so it is 0 when the result is false.
        AArticle = ArticleDeLigne(ARow);
        return ARow >= 0 && ARow < int32_t(FArticles.size());
    }
    void InitialiserContenu(T&) override {}
    void CreerArticle(const T&, uint32_t& AArticle) override { AArticle = 0; }
    void ModifierArticle(const T&, uint32_t) override {}
    void ModifierCelluleArticle(uint32_t, const T&, int32_t) override {}
    void DessinerContenu(TListeSelec&, uint32_t, const T&, int32_t, int32_t, bool, TCanvas&, const QRect&) override {}

    void GetTexteArticle(uint32_t AArticle, int32_t ACol, TypeFondCellule& AFond, QString& ATexte) override
    {
        T contenu{};
        // The call goes through this-> because the method comes from a base that depends on T,
        // where a bare name is not looked up.
        if (AArticle != 0 && FTable->LireArticle(AArticle, &contenu))
            this->GetTexteContenu(AArticle, contenu, ACol, AFond, ATexte);
        else
            ATexte.clear();
    }
    void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                         QString& ATexte) override
    {
        // The editor comes first: for the row being entered, the table still holds the old values.
        if (!FEditeur.GetTexte(AListe, ACol, ARow, AFond, ATexte))
            TContenuSelecXi::GetTexteCellule(AListe, ACol, ARow, AFond, ATexte);
    }
    void DessinerCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                         const QRect& ARect) override
    {
        if (FEditeur.DessinerCellule(AListe, ACol, ARow, ASelectionne, ACanvas, ARect))
            return;
        const uint32_t article = ArticleDeLigne(ARow);
        T contenu{};
        if (article != 0 && FTable->LireArticle(article, &contenu))
            this->DessinerContenu(AListe, article, contenu, ACol, ARow, ASelectionne, ACanvas, ARect);
    }
    uint32_t EditerCellule(TListeSelec& AListe, TypeModeEditionSelec AModeEdit, int32_t ARow, int32_t ACol,
                           const QRect& ARect) override
    {
        // Receives the entered record and is then dropped; only whether the editor returned a
        // number counts here.
        T contenu{};
        return FEditeur.OnEdit(AListe, AModeEdit, ARow, ACol, ARect, contenu) != 0 ? 1 : 0;
    }
    bool ValiderEditionLigne(TListeSelec& AListe, TypeEtatValidation AEtat, int32_t ARow) override
    {
        // An abort gives false, as does a start on a row whose article cannot be read.
        return FEditeur.OnMultiEdit(AListe, AEtat, ARow) != 0;
    }
    void ValiderCreation(TListeSelec& AListe, TypeEtatValidation AEtat) override { FEditeur.OnNouveau(AListe, AEtat); }

private:
    // The editor only stores this reference while the object is being built; its later calls reach
    // the derived class's overrides.
    TEditeurSelecXi<T> FEditeur{*this};
};

} // namespace orv
