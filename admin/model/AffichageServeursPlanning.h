#pragma once
// The rows of the plannings list: one per data server, each followed by its publications (HTTP
// and web-service secondary servers), as a cache of the user base rebuilt by Remplir and patched
// by MettreAJour after each command. A planning can be collapsed to hide its publications; that
// flag is the table's only state of its own and comes back expanded whenever the row is written.
// The selection is kept as server numbers so that it survives rebuilds.
//
// Also AjouterServeurSecondaire, the publication creation with a default name free on the
// planning.
//
// Main thread only.

#include "lists/model/GestionSelectionTableAff.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/ChampsDecrits.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/Xi.h"
#include "tables/memory/XiObj.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <QCollator>
#include <QString>
#include <cstdint>
#include <memory>

namespace orv {

class TXiServeurDonnees;
class TXiServeurSecondaire;

ORV_RESOURCESTRING(SupServeurs_RS_LaCreationHTTPAEchoue, u"Orventa.Net n'a pas pu être ajouté")
ORV_RESOURCESTRING(SupServeurs_RS_LaCreationServiceWebAEchoue, u"Le Service Web n'a pas pu être ajouté")
ORV_RESOURCESTRING(SupServeurs_RS_CreationImpossible, u"Création impossible !")
ORV_RESOURCESTRING(SupServeurs_RS_LibelleHttp, u"ORVENTA.net")
ORV_RESOURCESTRING(SupServeurs_RS_LibelleServiceWeb, u"Service Web ORVENTA")

struct TypeAffichageServeurPlanning
{
    uint32_t FValeurTri = 0;
    bool FVisible = false;
    uint32_t FNumeroArticlePere = 0;
    uint32_t NumeroServeurDonnees = 0;
    uint32_t NumeroServeurDonneesPourSelection = 0;
    QString Nom;
    uint32_t NumeroServeurSecondaire = 0;
    TypeGenreServeurSecondaire Genre = TypeGenreServeurSecondaire::GSS_ServeurHttp;
    TypeEtatServeur EtatServeur = TypeEtatServeur::ES_Arrete;
    bool EstDeploye = false;

    bool operator==(const TypeAffichageServeurPlanning&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeAffichageServeurPlanning, (FValeurTri, FVisible, FNumeroArticlePere,
                                                          NumeroServeurDonnees, NumeroServeurDonneesPourSelection, Nom,
                                                          NumeroServeurSecondaire, Genre, EtatServeur, EstDeploye))

// The label a publication shows while its published name is empty.
QString LibelleGenrePublication(TypeGenreServeurSecondaire AGenre);

class TAffichageListeServeurPlanning : public TXi<TypeAffichageServeurPlanning>
{
public:
    // Both tables are the user base's, borrowed.
    TAffichageListeServeurPlanning(TXiServeurDonnees* AServeursDonnees, TXiServeurSecondaire* AServeursSecondaires);
    ~TAffichageListeServeurPlanning() override;

    void Remplir();
    // The rows of those servers brought in line with the user base: written when the server
    // exists, deleted otherwise (a data server with its publications' rows).
    void MettreAJour(TOpenArray<uint32_t> AServeursDonnees, TOpenArray<uint32_t> AServeursSecondaires);

    int32_t NombreLignes();
    // ALigne untouched when the rank (from 1) is out of range.
    void LireLigne(int32_t ARang, TypeAffichageServeurPlanning& ALigne);
    void BasculerDeploiement(int32_t ARang);

    // Article numbers; 0 when none. A data-server row has secondary server 0.
    uint32_t ChercherLigne(uint32_t AServeurDonnees, uint32_t AServeurSecondaire);
    TCardinalDynArray ChercherLignesServeurDonnees(uint32_t AServeurDonnees);
    uint32_t ChercherLigneServeurSecondaire(uint32_t AServeurSecondaire);
    // With ALigne 0 the row is created; the article number either way.
    uint32_t EcrireLigneServeurDonnees(uint32_t AServeurDonnees, uint32_t ALigne);
    uint32_t EcrireLigneServeurSecondaire(uint32_t AServeurSecondaire, uint32_t AServeurDonnees, uint32_t ALigne,
                                          uint32_t ALignePere);

    IGestionSelectionAvecNumeroArticleExterne* SelectionServeursDonnees() const
    {
        return FSelectionServeursDonnees.get();
    }
    IGestionSelectionAvecNumeroArticleExterne* SelectionServeursSecondaires() const
    {
        return FSelectionServeursSecondaires.get();
    }
    TIndexComparaison<TypeAffichageServeurPlanning>* IndexAffichage() const { return FIndexAffichage; }

    // The order of two brother rows; exposed for the list's typed search.
    int32_t ComparerLignesSoeurs(const TypeAffichageServeurPlanning& A, const TypeAffichageServeurPlanning& B) const;

private:
    bool EstLigneVisible(uint32_t ANumero);
    void Recalculer();

    TXiServeurDonnees* FServeursDonnees;
    TXiServeurSecondaire* FServeursSecondaires;
    TIndexComparaison<TypeAffichageServeurPlanning>* FIndexAffichage = nullptr;
    TIndexComparaison<TypeAffichageServeurPlanning>* FIndexServeur = nullptr;
    TIndexComparaison<TypeAffichageServeurPlanning>* FIndexSecondaire = nullptr;
    Ref<IChampTri> FChampTri;
    Ref<IMajChampBool> FChampVisible;
    std::unique_ptr<TEnsembleNumerosArticles> FEnsembleServeursDonnees;
    std::unique_ptr<TEnsembleNumerosArticles> FEnsembleServeursSecondaires;
    Ref<IGestionSelectionAvecNumeroArticleExterne> FSelectionServeursDonnees;
    Ref<IGestionSelectionAvecNumeroArticleExterne> FSelectionServeursSecondaires;
    QCollator FCollator;
};

// The new publication's number, 0 after the message of its kind when the user base refuses it.
// Its name is the kind's label, or the label and " (k)" for the first k that no publication of
// that kind on the planning bears.
uint32_t AjouterServeurSecondaire(uint32_t AServeurDonnees, TypeGenreServeurSecondaire AGenre);

} // namespace orv
