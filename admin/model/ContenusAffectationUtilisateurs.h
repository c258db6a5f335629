#pragma once
// The two list contents of the assignments: the plannings the connected user administers, and
// for one planning its profiles, each followed by the users assigned to it there. Both decide
// what the lists show and what a click, a deletion or a drag writes; the frames around them
// (admin/widgets) only place the lists and open the user picker when asked.
//
// Main thread only.

#include "lists/model/ContenuSelecBalaise.h"
#include "lists/model/SelecXi.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/TableUTI_ServeurDonnees.h"

#include <QImage>
#include <functional>

namespace orv {

class TXiGroupeUtilisateurs;
class TXiUtilisateur;
class TXiAffectationUtilisateur;

ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_Nom, u"Nom")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_NomPublication, u"Nom de publication")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_BaseDonnees, u"Base de données")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_Localisation, u"Localisation")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_Administrateur, u"Administrateur")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_NomLocalisation,
                   u"Adresse du poste sur lequel le serveur a été lancé la dernière fois")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_NomAdministrateur, u"Nom des administrateurs de ce serveur")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_EnService, u"Planning en service")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_Lance, u"Planning arrêté")
ORV_RESOURCESTRING(SupContenuServeurDonnees_RS_Arrete, u"Planning fermé")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_Code, u"Code")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_Nom, u"Nom")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_EchecsSuppression_DD, u"%d/%d affectations n'ont pas pu être supprimées")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_SuppressionImpossible, u"Suppression impossible !")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_AdministrateurRequis,
                   u"Un utilisateur doit être désigné comme administrateur (cf liste des utilisateurs) pour "
                   u"appartenir au profil d'utilisation ")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_Administration, u"Administration")
ORV_RESOURCESTRING(SupContenuUtilisateurs_RS_AffectationImpossible, u"Affectation impossible !")

// The plannings list: one row per planning the connected user administers, by system name.
class TContenuServeurDonnees : public TContenuSelecXiEditable<TypeServeurDonnees>
{
public:
    TContenuServeurDonnees(TXiServeurDonnees* AServeurs, int32_t, const std::vector<uint32_t>& ASelection,
                           uint32_t AUtilisateurConnecte, TXiGroupeUtilisateurs* AGroupes,
                           TXiUtilisateur* AUtilisateurs, TXiAffectationUtilisateur* AAffectations);

    void GetTexteTitre(TListeSelec& AListe, int32_t ACol, QString& ATexte) override;
    void GetHint(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool& AAfficher, QString& AHint) override;
    static QString GetNomColonne(int32_t ACol);
    void GetTexteContenu(uint32_t AArticle, const TypeServeurDonnees& AContenu, int32_t ACol, TypeFondCellule& AFond,
                         QString& ATexte) override;
    bool SaisirCellule(TListeSelec&, int32_t, const QRect&, TypeServeurDonnees&) override { return false; }
    void DessinerContenu(TListeSelec& ASender, uint32_t AArticle, const TypeServeurDonnees& AContenu, int32_t ACol,
                         int32_t ARow, bool ASelectionne, TCanvas& ACanvas, const QRect& ARect) override;
    // The planning articles of the rows selected in AListe.
    std::vector<uint32_t> ServeursSelectionnes(TListeSelec& AListe) const;
    // Column 0's picture by the planning's state.
    static QString NomImageEtat(TypeEtatServeur AEtat);
    // The screen draws the same state pictures as its plannings list; unset, the program's
    // picture named by NomImageEtat, when it has one.
    std::function<QImage(TypeEtatServeur)> ImageEtat;

private:
    TXiUtilisateur* FUtilisateurs;
    TXiAffectationUtilisateur* FAffectations;
};

inline constexpr TypeGenreLigne GenreLigneGroupe = 1;
inline constexpr TypeGenreLigne GenreLigneUtilisateur = 2;

// The profiles of one planning with the users assigned to each. A = the connected user
// administers the planning; without it the list only shows.
class TContenuSelecOV_Utilisateurs : public TContenuSelecBalaise
{
public:
    TContenuSelecOV_Utilisateurs(TXiGroupeUtilisateurs* AGroupes, uint32_t AServeur, TXiUtilisateur* AUtilisateurs,
                                 TXiAffectationUtilisateur* AAffectations);

    void SetUtilisateurConnecte(uint32_t ANumero) { FUtilisateurConnecte = ANumero; }
    bool Administre() const { return FAdministre; }
    uint32_t Serveur() const { return FServeur; }

    // The user picker for a group of this planning; set by the frame (none: a click does nothing).
    std::function<bool(uint32_t AGroupe, uint32_t AServeur)> SelectionnerUtilisateurs;
    TColor CouleurCategorie{0xE8D8C8};

    std::unique_ptr<TContenusLignes> CreerContenusLignes() override;
    bool AutoriserSelection(TListeSelec& AListe, int32_t ALigne, int32_t ACol, bool AEtendre) override;
    bool SupprimerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes) override;
    // Inside the list the point is the one the list gives for a drop (TListeSelec::PointDepot): its
    // y is the data row under the pointer, the row count past the last row; the list alone knows
    // its cells, scrolling and title rows.
    void DeplacerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes, const void* ACible, QPoint APoint,
                        bool ADansLaListe) override;
    void GetMessageSuppression(TListeSelec& AListe, const TypeLignesSelec& ALignes, QString& AMessage) override;
    void GetMessageDeplacement(TListeSelec& AListe, const TypeLignesSelec& ALignes, QString& AMessage) override;
    void GetCouleursFantome(TListeSelec& AListe, const void* ACible, QPoint APoint, bool ADansLaListe,
                            TColor& ACouleurFond, TColor& ACouleurForme) override;
    void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                         QString& ATexte) override;
    void PreparerDessinCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                               QString& ATexte, QRect& ARect, uint32_t& AFormat) override;
    void GetTexteTitre(TListeSelec& AListe, int32_t ACol, QString& ATexte) override;
    void DessinerCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                         const QRect& ARect) override;

    // The selected rows that are user lines, in row order.
    std::vector<const TContenuLigne*> LignesUtilisateurs(const TypeLignesSelec& ALignes) const;

private:
    QString Libelles(const TypeLignesSelec& ALignes) const;

    TXiGroupeUtilisateurs* FGroupes;
    uint32_t FServeur;
    TXiUtilisateur* FUtilisateurs;
    TXiAffectationUtilisateur* FAffectations;
    uint32_t FUtilisateurConnecte = 0;
    bool FAdministre = false;
};

} // namespace orv
