#pragma once
// The change orders: how one change of the controller's user base reaches the programs that
// keep a copy of it. The controller's server makes one per change notification and sends it
// without waiting; the receiving program applies it to its own copy of the table, between the
// "before" and "after" operations of the table's file object, and calls its own notification
// list of that table. The orders have no order code of their own: they travel in the frames
// of orders that name their class.
//
// Request (after the header of TOrdreReseau):
//   i32 Genre | u32 Ident                          a deletion: nothing more
//   then, for a creation or a modification, the record field by field (each class below).
// References between tables (the online account of a user, the data server, group and user of
// an assignment, the data server of a secondary server) travel as idents: the writer turns its
// article numbers into idents of its own tables, the reader turns them back into its numbers
// (0 for an ident it does not have).
//
// A user's password leaves only towards a program of a server kind: written for any other
// receiver (or one not named), the order carries in its place the storage text of the empty
// password, in the same layout.
//
// A program whose user base is the authoritative copy (the controller's) never applies a change
// order it receives: it journals it and does nothing.

#include "network/OrdreReseau.h"
#include "network/VclCommIp.h"
#include "tables/file/Type_NetCommande.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/Types_BaseUtilisateurs.h"

namespace orv {

class TBaseXiUTI;

ORV_RESOURCESTRING(OrdresModificationBaseUtilisateurs_RS_OrdreIgnore_SS,
                   u"Ordre de modification de la base utilisateurs %s reçu (ident %s) : la base de référence "
                   u"ne l'applique pas")

// The file command of a kind of change: M for a modification, S for a deletion, C otherwise.
TypeNetCommande GenreNetCommande(TypeGenreModifBU AGenre);

// The program kinds to which users' passwords may be sent.
bool EstGenreServeurBU(TypeGenreProcess AGenre);

class TOrdreModificationBaseUtilisateurs : public TCommandeReseau
{
    ORV_CLASSE(TOrdreModificationBaseUtilisateurs, TCommandeReseau)
public:
    // The virtual constructor (re-creation on reception).
    explicit TOrdreModificationBaseUtilisateurs(bool AAutoLiberation = false);
    // The sending side's.
    TOrdreModificationBaseUtilisateurs(IInterlocuteur* AInterlocuteur, uint32_t AIdent, TypeGenreModifBU AGenre);

    // Here nothing, and no answer; the subclasses apply the change to their table.
    void Traiter(Ref<IResultat>& AReponse) override;
    void TransfererModeRequete(TChampsPersistants& AChamps) override;

    TypeGenreModifBU Genre() const { return FGenre; }
    uint32_t Ident() const { return FIdent; }

    // The base whose tables translate numbers into idents on writing and idents into numbers
    // on reading; the running user base when none is given. Borrowed.
    void SetBase(TBaseXiUTI* ABase) { FBase = ABase; }
    TBaseXiUTI* Base() const;

protected:
    // The record's fields, after Genre and Ident; only for a creation or a modification.
    virtual void TransfererArticle(TChampsPersistants& AChamps) { (void)AChamps; }
    // Whether the receiving program must leave the order alone (its base is the reference);
    // journals it then.
    bool IgnorerSurBaseDeReference();

    TypeGenreModifBU FGenre = TypeGenreModifBU::GM_Creation;
    uint32_t FIdent = 0;
    TBaseXiUTI* FBase = nullptr;
};

class TOrdreModificationServeurDonnees : public TOrdreModificationBaseUtilisateurs
{
    ORV_CLASSE(TOrdreModificationServeurDonnees, TOrdreModificationBaseUtilisateurs)
public:
    explicit TOrdreModificationServeurDonnees(bool AAutoLiberation = false);
    TOrdreModificationServeurDonnees(IInterlocuteur* AInterlocuteur, const TypeServeurDonnees& AArticle,
                                     uint32_t AIdent, TypeGenreModifBU AGenre);

    void Traiter(Ref<IResultat>& AReponse) override;
    const TypeServeurDonnees& Article() const { return FArticle; }

protected:
    void TransfererArticle(TChampsPersistants& AChamps) override;

private:
    TypeServeurDonnees FArticle;
};

class TOrdreModificationServeurSecondaire : public TOrdreModificationBaseUtilisateurs
{
    ORV_CLASSE(TOrdreModificationServeurSecondaire, TOrdreModificationBaseUtilisateurs)
public:
    explicit TOrdreModificationServeurSecondaire(bool AAutoLiberation = false);
    TOrdreModificationServeurSecondaire(IInterlocuteur* AInterlocuteur, const TypeServeurSecondaire& AArticle,
                                        uint32_t AIdent, TypeGenreModifBU AGenre);

    void Traiter(Ref<IResultat>& AReponse) override;
    const TypeServeurSecondaire& Article() const { return FArticle; }

protected:
    void TransfererArticle(TChampsPersistants& AChamps) override;

private:
    TypeServeurSecondaire FArticle;
};

class TOrdreModificationUtilisateur : public TOrdreModificationBaseUtilisateurs
{
    ORV_CLASSE(TOrdreModificationUtilisateur, TOrdreModificationBaseUtilisateurs)
public:
    explicit TOrdreModificationUtilisateur(bool AAutoLiberation = false);
    TOrdreModificationUtilisateur(IInterlocuteur* AInterlocuteur, const TypeUtilisateur& AArticle, uint32_t AIdent,
                                  TypeGenreModifBU AGenre);

    void Traiter(Ref<IResultat>& AReponse) override;
    const TypeUtilisateur& Article() const { return FArticle; }

    // The kind of program the order is written for. The password is written only for a server
    // kind (EstGenreServeurBU); for any other kind, and until a kind is given, the storage
    // text of the empty password goes in its place.
    void SetGenreDestinataire(TypeGenreProcess AGenre) { FGenreDestinataire = AGenre; }
    TypeGenreProcess GenreDestinataire() const { return FGenreDestinataire; }

protected:
    void TransfererArticle(TChampsPersistants& AChamps) override;

private:
    TypeUtilisateur FArticle;
    TypeGenreProcess FGenreDestinataire = TypeGenreProcess::GP_Inconnu;
};

class TOrdreModificationGroupeUtilisateurs : public TOrdreModificationBaseUtilisateurs
{
    ORV_CLASSE(TOrdreModificationGroupeUtilisateurs, TOrdreModificationBaseUtilisateurs)
public:
    explicit TOrdreModificationGroupeUtilisateurs(bool AAutoLiberation = false);
    TOrdreModificationGroupeUtilisateurs(IInterlocuteur* AInterlocuteur, const TypeGroupeUtilisateurs& AArticle,
                                         uint32_t AIdent, TypeGenreModifBU AGenre);

    void Traiter(Ref<IResultat>& AReponse) override;
    const TypeGroupeUtilisateurs& Article() const { return FArticle; }

protected:
    void TransfererArticle(TChampsPersistants& AChamps) override;

private:
    TypeGroupeUtilisateurs FArticle;
};

class TOrdreModificationAffectationUtilisateur : public TOrdreModificationBaseUtilisateurs
{
    ORV_CLASSE(TOrdreModificationAffectationUtilisateur, TOrdreModificationBaseUtilisateurs)
public:
    explicit TOrdreModificationAffectationUtilisateur(bool AAutoLiberation = false);
    TOrdreModificationAffectationUtilisateur(IInterlocuteur* AInterlocuteur, const TypeAffectationUtilisateur& AArticle,
                                             uint32_t AIdent, TypeGenreModifBU AGenre);

    void Traiter(Ref<IResultat>& AReponse) override;
    const TypeAffectationUtilisateur& Article() const { return FArticle; }

protected:
    void TransfererArticle(TChampsPersistants& AChamps) override;

private:
    TypeAffectationUtilisateur FArticle;
};

// Registers the five classes by name, so that a receiving program can re-create them.
void InitialiserUniteOrdresModificationBaseUtilisateurs();

} // namespace orv
