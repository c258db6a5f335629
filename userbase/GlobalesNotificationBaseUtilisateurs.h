#pragma once
// The lists of handlers that hear about every change of the user base's tables: one list per
// table, filled by whoever relays the changes (the client/server endpoint), called by the
// services once a record is written. Main thread only, like the tables.
//
// A change made inside a transaction of the user base is not told at once: it waits on the
// outermost transaction and goes to the handlers when that one commits, in the order the
// changes were made, whether the transaction layer tells a nested level its commit or hands
// its information to the parent. A rollback of the level that made it or of a level above,
// or a simulation at any of them, drops it. Outside a transaction the handlers hear
// the change at once, and the first exception a handler raises goes to the caller, the later
// handlers not called. At a commit the change is done already: a handler that raises is
// journaled, and the other handlers and changes are still told.
//
// The transactions are those of the database registered with
// DefinirTransactionsNotificationsBaseUtilisateurs; none registered, every change is told at
// once.

#include "platform/rtti/Methode.h"
#include "tables/memory/I_TransactionBase.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <cstdint>

namespace orv {

class TXiAffectationUtilisateur;
class TXiGroupeUtilisateurs;
class TXiServeurDonnees;
class TXiServeurSecondaire;
class TXiUtilisateur;

ORV_RESOURCESTRING(GlobalesNotificationBaseUtilisateurs_RS_EchecNotification,
                   u"Échec de la notification d'un changement de la base utilisateurs")

// The handlers: the kind of change, the record's ident and the table where it was made. For
// a deletion, the article no longer exists.
using TypeNotifierChangementAffectationsUtilisateurs =
    TMethode<void(TypeGenreModifBU aCommande, uint32_t aIdentAffectation, TXiAffectationUtilisateur* aAffectation)>;
using TypeNotifierChangementGroupesUtilisateurs =
    TMethode<void(TypeGenreModifBU aCommande, uint32_t aIdentGroupe, TXiGroupeUtilisateurs* AGroupeUtilisateur)>;
using TypeNotifierChangementServeursDonnees =
    TMethode<void(TypeGenreModifBU aCommande, uint32_t aIdentServeur, TXiServeurDonnees* aServeur)>;
using TypeNotifierChangementServeursSecondaires =
    TMethode<void(TypeGenreModifBU aCommande, uint32_t aIdentServeur, TXiServeurSecondaire* aServeur)>;
using TypeNotifierChangementUtilisateurs =
    TMethode<void(TypeGenreModifBU aCommande, uint32_t aIdentUtil, TXiUtilisateur* aUtil)>;

// Ajouter appends (a handler added twice is called twice). Supprimer removes the first entry
// with the same routine and object, none when there is none: with several endpoints alive,
// each takes only its own handler away.
void AjouterNotifierChangementAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs AProc);
void SupprimerNotifierChangementAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs AProc);
void NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentAffectation,
                                                TXiAffectationUtilisateur* aAffectation);

void AjouterNotifierChangementGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs AProc);
void SupprimerNotifierChangementGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs AProc);
void NotifierChangementGroupesUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentGroupe,
                                           TXiGroupeUtilisateurs* AGroupeUtilisateur);

void AjouterNotifierChangementServeursDonnees(TypeNotifierChangementServeursDonnees AProc);
void SupprimerNotifierChangementServeursDonnees(TypeNotifierChangementServeursDonnees AProc);
void NotifierChangementServeursDonnees(TypeGenreModifBU aCommande, uint32_t aIdentServeur, TXiServeurDonnees* aServeur);

void AjouterNotifierChangementServeursSecondaires(TypeNotifierChangementServeursSecondaires AProc);
void SupprimerNotifierChangementServeursSecondaires(TypeNotifierChangementServeursSecondaires AProc);
void NotifierChangementServeursSecondaires(TypeGenreModifBU aCommande, uint32_t aIdentServeur,
                                           TXiServeurSecondaire* aServeur);

void AjouterNotifierChangementUtilisateurs(TypeNotifierChangementUtilisateurs AProc);
void SupprimerNotifierChangementUtilisateurs(TypeNotifierChangementUtilisateurs AProc);
void NotifierChangementUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentUtil, TXiUtilisateur* aUtil);

// A muted table: the changes told with it reach no handler, at once or at a commit. The tables
// are held by address only, never read; a base mutes and unmutes its own
// (DefinirBaseUtilisateursMuette, userbase/BaseXiUTI.h).
void DefinirTableBaseUtilisateursMuette(const void* ATable, bool AMuette);
bool TableBaseUtilisateursMuette(const void* ATable);

// The transaction manager of the user base's database (nil: none); the manager of the base
// sets it when it makes its bases and clears it before freeing them.
void DefinirTransactionsNotificationsBaseUtilisateurs(const Ref<IBaseTrans>& ATransactions);
Ref<IBaseTrans> TransactionsNotificationsBaseUtilisateurs();

// The name of the changes waiting on a transaction, among its extra information.
inline const QString NomNotificationsEnAttenteBaseUtilisateurs = QStringLiteral("NotificationsBaseUtilisateurs");

// The program's end: every list emptied, no transaction manager, no base muted.
void FinaliserNotificationsBaseUtilisateurs();

} // namespace orv
