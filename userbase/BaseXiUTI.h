#pragma once
// The user base in memory: its six tables, built in the order every walk over them follows
// (reading, writing, built-in articles, emptying): online accounts, groups, data servers,
// secondary servers, users, assignments.
//
// A base can be merged from another copy of it without renumbering the articles the running
// program holds: mark every article unsynchronised, copy the other base's articles matched by
// ident (references translated through idents), then delete what stayed unsynchronised.
// Articles present in both keep their numbers; those only in the other get new numbers; those
// only in this one disappear. A copy an index refuses is traced ("BaseXi" trace) with its
// table, its ident and the refusing index, and the article's old version, left unsynchronised,
// goes in the last step.

#include "tables/memory/BaseXi.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/TableCP_Orpheal.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

namespace orv {

// The view queries of the data-server screens. What they hold belongs to the screens that
// show them; the base only creates and owns them.
class TRequetesVisuServeurDonnees : public TRequetesVisu
{
public:
    explicit TRequetesVisuServeurDonnees(TXiServeurDonnees* AServeursDonnees) : FServeursDonnees(AServeursDonnees) {}
    TXiServeurDonnees* ServeursDonnees() const { return FServeursDonnees; }

private:
    TXiServeurDonnees* FServeursDonnees;
};

class TRequetesVisuServeurSecondaire : public TRequetesVisu
{
public:
    TRequetesVisuServeurSecondaire(TXiServeurDonnees* AServeursDonnees, TXiServeurSecondaire* AServeursSecondaires)
        : FServeursDonnees(AServeursDonnees), FServeursSecondaires(AServeursSecondaires)
    {}
    TXiServeurDonnees* ServeursDonnees() const { return FServeursDonnees; }
    TXiServeurSecondaire* ServeursSecondaires() const { return FServeursSecondaires; }

private:
    TXiServeurDonnees* FServeursDonnees;
    TXiServeurSecondaire* FServeursSecondaires;
};

class TBaseXiUTI : public TBaseXi
{
    ORV_CLASSE(TBaseXiUTI, TBaseXi)
public:
    using TBaseXi::TBaseXi;
    // A muted base is unmuted: another base's table may come at the same address later.
    ~TBaseXiUTI() override;

    void CreerTables() override;
    void CreerRequetes() override;

    // The merge's three steps; each visits online accounts, users, groups, data servers,
    // secondary servers, then assignments.
    void MarquerNonSynchronises();
    // ABase: another user base, borrowed, left unchanged.
    void CopierDepuis(TBaseXiUTI& ABase);
    void SupprimerNonSynchronises();

    TRequetesVisuServeurDonnees* RequetesVisuServeurDonnees() const { return FRequetesVisuServeurDonnees; }
    TRequetesVisuServeurSecondaire* RequetesVisuServeurSecondaire() const { return FRequetesVisuServeurSecondaire; }
    TXiAffectationUtilisateur* XiAffectationUtilisateur() const { return FAffectations; }
    TXiGroupeUtilisateurs* XiGroupeUtilisateurs() const { return FGroupes; }
    TXiOrpheal* XiOrpheal() const { return FOrpheal; }
    TXiServeurDonnees* XiServeurDonnees() const { return FServeursDonnees; }
    TXiServeurSecondaire* XiServeurSecondaire() const { return FServeursSecondaires; }
    TXiUtilisateur* XiUtilisateur() const { return FUtilisateurs; }

private:
    // Owned through the base's lists.
    TRequetesVisuServeurDonnees* FRequetesVisuServeurDonnees = nullptr;
    TRequetesVisuServeurSecondaire* FRequetesVisuServeurSecondaire = nullptr;
    TXiAffectationUtilisateur* FAffectations = nullptr;
    TXiGroupeUtilisateurs* FGroupes = nullptr;
    TXiOrpheal* FOrpheal = nullptr;
    TXiServeurDonnees* FServeursDonnees = nullptr;
    TXiServeurSecondaire* FServeursSecondaires = nullptr;
    TXiUtilisateur* FUtilisateurs = nullptr;
};

// The registered manager, nil when none. Neither it nor the table accessors below raise: no
// manager, no base or any failure on the way gives nil.
// A muted base: the changes its services make reach no handler of the base's change lists, at
// once or at a commit. A copy of the running base that the built-in tests change freely is
// muted, so that the live clients never hear of servers and users that exist only in the copy.
void DefinirBaseUtilisateursMuette(const TBaseXiUTI& ABase, bool AMuette);
bool BaseUtilisateursMuette(const TBaseXiUTI& ABase);

Ref<IGestionBaseUtilisateurs> GetGestionBaseUtilisateurs();
TXiServeurDonnees* GetXiServeurDonnees();
TXiServeurSecondaire* GetXiServeurSecondaire();
TXiGroupeUtilisateurs* GetXiGroupeUtilisateurs();
TXiUtilisateur* GetXiUtilisateur();
TXiAffectationUtilisateur* GetXiAffectationUtilisateur();
TXiOrpheal* GetXiOrpheal();

} // namespace orv
