#pragma once
// A selection-list content made of typed lines arranged in a tree by indentation: categories
// that fold, items that appear under several categories and are checked together, parents whose
// box sums up their children, lines that cannot be selected and hidden subtrees. A screen
// supplies the lines; this class decides which are shown, in which order, and keeps the lines'
// states in step with the list's check sets, also across rebuilds of the lines.

#include "lists/model/ListeSelec.h"

#include <QVariant>
#include <memory>

namespace orv {

using TypeGenreLigne = int32_t;
using TypeIndentation = int32_t;

class TContenuSelecBalaise : public TContenuSelec
{
public:
    using TypeCliquabiliteLigne = uint8_t;
    static constexpr TypeCliquabiliteLigne cNonSelectionnable = 1u << 0;
    static constexpr TypeCliquabiliteLigne cNonMultiSelectionnable = 1u << 1;
    static constexpr TypeCliquabiliteLigne cCategorie = 1u << 2;
    static constexpr TypeCliquabiliteLigne cDeployee = 1u << 3;
    static constexpr TypeCliquabiliteLigne cCumulableSiCheck = 1u << 4;
    static constexpr TypeCliquabiliteLigne cEchoSelectionVersFils = 1u << 5;
    static constexpr TypeCliquabiliteLigne cColonneCocheRecuperable = 1u << 6;
    static constexpr TypeCliquabiliteLigne cElementMasque = 1u << 7;

    enum TypeSelectionLigne : uint8_t { cSelectionPlus, cSelectionMoins, cSelectionInitiale };

    class TContenuLigne
    {
    public:
        TContenuLigne(TypeGenreLigne AGenreLigne, uint32_t ANumeroRef, const QVariant& AComplementRef,
                      TypeIndentation AIndentation, TypeCliquabiliteLigne ACliquabilite,
                      TypeEtatCoche ACheckInitiale = cEtatDecoche, TypeSelectionLigne ASelection = cSelectionInitiale);
        static std::unique_ptr<TContenuLigne>
        CreateAvecTri(TypeGenreLigne AGenreLigne, uint32_t ANumeroRef, const QVariant& AComplementRef,
                      TypeIndentation AIndentation, TypeCliquabiliteLigne ACliquabilite, const QString& AStringTri,
                      TypeEtatCoche ACheckInitiale = cEtatDecoche, TypeSelectionLigne ASelection = cSelectionInitiale);
        static std::unique_ptr<TContenuLigne> CreateClone(const TContenuLigne& AModele)
        {
            return std::make_unique<TContenuLigne>(AModele);
        }
        bool MemeRefQue(const TContenuLigne* A) const;
        bool A(TypeCliquabiliteLigne AFlag) const { return (Cliquabilite & AFlag) != 0; }

        TypeGenreLigne GenreLigne;
        uint32_t NumeroRef;
        QVariant ComplementRef;
        TypeIndentation Indentation;
        TypeCliquabiliteLigne Cliquabilite;
        TypeSelectionLigne Selection;
        TypeEtatCoche CheckInitiale;
        QVariant InfosLibres{0};
        QString StringTri;
    };
    using TContenusLignes = std::vector<std::unique_ptr<TContenuLigne>>;

    TContenuSelecBalaise() = default;

    // The line shown at a display row, nil when none.
    TContenuLigne* GetContenuLigne(int32_t ALigne) const;
    const TContenusLignes& Lignes() const { return FLignes; }
    // Display row of a line, -1 when not shown.
    int32_t PositionAffichage(int32_t AIndexLigne) const;
    const std::vector<int32_t>& LignesAffichees() const { return FLignesAffichees; }
    bool RecreerLignes() const { return FRecreerLignes; }

    // What the screen supplies: a fresh, fully built line list, or nil to keep the current one.
    virtual std::unique_ptr<TContenusLignes> CreerContenusLignes() = 0;
    virtual void SurSelectionLignes(const TypeLignesSelec& ALignes);
    virtual void GetChaineLigne(int32_t ALigne, QString& AChaine);

    bool Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches) override;
    bool Remplir(TListeSelec& AListe, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                 bool AConserverSelection) override;
    TypeEtatCoche GetEtatCoche(TListeSelec& AListe, int32_t ALigne) override;
    bool ActualiserApresEdition(TListeSelec& AListe, bool AAjout, TypeLignesSelec& ACoches,
                                TypeLignesSelec& ADecoches) override;
    TypeEtatCoche GetEtatCocheGlobal(TListeSelec& AListe) override;
    bool AutoriserSelection(TListeSelec& AListe, int32_t ALigne, int32_t ACol, bool AEtendre) override;
    bool CocherTout(TListeSelec& AListe, TypeEtatCoche AEtatGlobal, TypeLignesSelec& ALignes) override;
    bool DessinerLigneSansCoche(TListeSelec& AListe, int32_t ALigne, const QRect& ARect, TypeEtatCoche AEtat,
                                TCanvas& ACanvas) override;
    bool LigneSansCoche(int32_t ALigne) override;
    bool EstNonSelectionnable(TListeSelec& AListe, int32_t ALigne) override;
    bool SelectionValide(TListeSelec& AListe, const TypeLignesSelec& ACoches,
                         const TypeLignesSelec& ADecoches) override;
    bool AutoriserRechercheSaisie(TListeSelec& AListe, int32_t ALigne) override;
    void SelectionnerLigneSaisie(TListeSelec& AListe, int32_t ALigne) override;

    // 0 unselected, 1 selected, else the line's own state (mixed, pseudo-checked).
    int32_t EtatSelection(const TContenuLigne& ALigne) const;
    // Of the descendants of a line (-1: every selectable line).
    TypeEtatCoche EtatFils(int32_t AIndexLigne) const;
    // The check cell of a display row shows greyed: the row cannot be checked from it.
    bool CocheGrisee(int32_t ALigne) const;

protected:
    // The display rows and their order; answers the row count.
    int32_t ConstruireLignesAffichees();
    // From the list's check sets to the lines; True when the sets were changed.
    bool Synchroniser(TListeSelec& AListe, bool AAjout, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches);
    std::vector<int32_t> Descendants(int32_t AIndexLigne) const;
    // The row to change in the list, -1 when none; a hidden line is changed directly.
    int32_t EtapeLigne(int32_t AIndexLigne, int32_t ACible);
    void SuivreParent(TListeSelec& AListe, int32_t AIndexLigne);
    void CocherCommeCumul(TListeSelec& AListe, int32_t AIndexLigne);
    void SignalerSelection();
    int32_t IndexDeLigne(int32_t ALigne) const;

    TContenusLignes FLignes;
    std::vector<int32_t> FLignesAffichees;
    std::vector<int32_t> FPositionsAffichage;
    bool FRecreerLignes = true;
};

} // namespace orv
