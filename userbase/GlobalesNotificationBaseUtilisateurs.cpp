#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "tables/memory/BaseXi.h"

#include <algorithm>
#include <boost/describe/enum_to_string.hpp>
#include <set>
#include <vector>

namespace orv {

namespace {

template <class P>
class TListeNotifications
{
public:
    void Ajouter(P AProc) { FProcs.push_back(AProc); }
    void Supprimer(P AProc)
    {
        const auto entree = std::find(FProcs.begin(), FProcs.end(), AProc);
        if (entree != FProcs.end())
            FProcs.erase(entree);
    }
    // A copy: a handler may add or remove handlers while it is called.
    std::vector<P> Procs() const { return FProcs; }
    void Vider() { FProcs.clear(); }

private:
    std::vector<P> FProcs;
};

TListeNotifications<TypeNotifierChangementAffectationsUtilisateurs>& ListeAffectations()
{
    static TListeNotifications<TypeNotifierChangementAffectationsUtilisateurs> liste;
    return liste;
}
TListeNotifications<TypeNotifierChangementGroupesUtilisateurs>& ListeGroupes()
{
    static TListeNotifications<TypeNotifierChangementGroupesUtilisateurs> liste;
    return liste;
}
TListeNotifications<TypeNotifierChangementServeursDonnees>& ListeServeursDonnees()
{
    static TListeNotifications<TypeNotifierChangementServeursDonnees> liste;
    return liste;
}
TListeNotifications<TypeNotifierChangementServeursSecondaires>& ListeServeursSecondaires()
{
    static TListeNotifications<TypeNotifierChangementServeursSecondaires> liste;
    return liste;
}
TListeNotifications<TypeNotifierChangementUtilisateurs>& ListeUtilisateurs()
{
    static TListeNotifications<TypeNotifierChangementUtilisateurs> liste;
    return liste;
}

// The tables of the muted bases, by address only: never read through.
std::set<const void*>& TablesMuettes()
{
    static std::set<const void*> tables;
    return tables;
}

Ref<IBaseTrans>& Transactions()
{
    static Ref<IBaseTrans> transactions;
    return transactions;
}

// One change, told or waiting.
struct TypeChangement
{
    TypeGenreTableBU Table;
    TypeGenreModifBU Commande;
    uint32_t Ident;
    void* Xi;
};

template <class P, class X>
void AppelerTous(TListeNotifications<P>& AListe, const TypeChangement& AChangement)
{
    for (const P& proc : AListe.Procs())
        proc(AChangement.Commande, AChangement.Ident, static_cast<X*>(AChangement.Xi));
}

template <class P, class X>
void AppelerTousApresValidation(TListeNotifications<P>& AListe, const TypeChangement& AChangement)
{
    for (const P& proc : AListe.Procs()) {
        QString message;
        try {
            proc(AChangement.Commande, AChangement.Ident, static_cast<X*>(AChangement.Xi));
            continue;
        } catch (const std::exception& AException) {
            message = MessageException(AException);
        } catch (...) {
            message = QStringLiteral("exception inconnue");
        }
        // The change is committed: the caller must not hear it failed. The journal keeps it.
        const QString detail = QStringLiteral("%1 %2 IDENT = %3 : %4")
                                   .arg(QString::fromLatin1(boost::describe::enum_to_string(AChangement.Table, "?")),
                                        QString::fromLatin1(boost::describe::enum_to_string(AChangement.Commande, "?")))
                                   .arg(AChangement.Ident)
                                   .arg(message);
        try {
            if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
                journaux->EcrireEvenement(QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteErreur(),
                                          GlobalesNotificationBaseUtilisateurs_RS_EchecNotification(), detail, 1);
            else
                TTraceSimple::Tracer(NomTraceBaseXi, GlobalesNotificationBaseUtilisateurs_RS_EchecNotification() +
                                                         QStringLiteral(" : ") + detail);
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, detail);
        }
    }
}

void Envoyer(const TypeChangement& AChangement, bool AApresValidation)
{
    switch (AChangement.Table) {
    case TypeGenreTableBU::GT_ServeurDonnees:
        return AApresValidation ? AppelerTousApresValidation<TypeNotifierChangementServeursDonnees, TXiServeurDonnees>(
                                      ListeServeursDonnees(), AChangement)
                                : AppelerTous<TypeNotifierChangementServeursDonnees, TXiServeurDonnees>(
                                      ListeServeursDonnees(), AChangement);
    case TypeGenreTableBU::GT_ServeurSecondaire:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementServeursSecondaires, TXiServeurSecondaire>(
                         ListeServeursSecondaires(), AChangement)
                   : AppelerTous<TypeNotifierChangementServeursSecondaires, TXiServeurSecondaire>(
                         ListeServeursSecondaires(), AChangement);
    case TypeGenreTableBU::GT_Utilisateur:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementUtilisateurs, TXiUtilisateur>(ListeUtilisateurs(),
                                                                                                    AChangement)
                   : AppelerTous<TypeNotifierChangementUtilisateurs, TXiUtilisateur>(ListeUtilisateurs(), AChangement);
    case TypeGenreTableBU::GT_GroupeUtilisateurs:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementGroupesUtilisateurs, TXiGroupeUtilisateurs>(
                         ListeGroupes(), AChangement)
                   : AppelerTous<TypeNotifierChangementGroupesUtilisateurs, TXiGroupeUtilisateurs>(ListeGroupes(),
                                                                                                   AChangement);
    case TypeGenreTableBU::GT_AffectationUtilisateur:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementAffectationsUtilisateurs,
                                                TXiAffectationUtilisateur>(ListeAffectations(), AChangement)
                   : AppelerTous<TypeNotifierChangementAffectationsUtilisateurs, TXiAffectationUtilisateur>(
                         ListeAffectations(), AChangement);
    }
}

// The changes waiting on the outermost transaction, which owns this object, in the order they
// were made. They wait there whatever level made them: a transaction layer may tell a nested
// level's information its commit at once or hand it to the parent untold, and either way the
// changes must reach the handlers only at the outermost commit, in order, and once.
class TNotificationsEnAttente : public TInfosTransactionSupplementaire
{
public:
    explicit TNotificationsEnAttente(bool ASimulation)
        : TInfosTransactionSupplementaire(NomNotificationsEnAttenteBaseUtilisateurs), FSimulation(ASimulation)
    {}

    // The waiting object of the outermost transaction ARacine; made when AAjouter, else nil.
    static TNotificationsEnAttente* De(ITransactionBase& ARacine, bool AAjouter)
    {
        if (auto* existant = dynamic_cast<TNotificationsEnAttente*>(
                ARacine.ChercherInfoSupplementaire(NomNotificationsEnAttenteBaseUtilisateurs)))
            return existant;
        if (!AAjouter)
            return nullptr;
        TObjetPossede<TNotificationsEnAttente> nouveau(Creer<TNotificationsEnAttente>(ARacine.EstSimulation()));
        ARacine.AjouterInfosSupplementaires({nouveau.get()});
        // The transaction owns it now.
        return nouveau.release();
    }

    void Ajouter(const TypeChangement& AChangement) { FChangements.push_back(AChangement); }
    size_t Nombre() const { return FChangements.size(); }
    // Drops the changes made from the ANombre-th on: those of a nested level rolled back.
    void Tronquer(size_t ANombre)
    {
        if (FChangements.size() > ANombre)
            FChangements.resize(ANombre);
    }

    void Rollback(bool) override { FChangements.clear(); }

    void Commit() override
    {
        std::vector<TypeChangement> changements = std::move(FChangements);
        FChangements.clear();
        if (FSimulation)
            return;
        // A handler that changes the base meanwhile queues its own changes here, on the
        // transaction being committed: they are told in turn rather than left behind.
        while (!changements.empty()) {
            for (const TypeChangement& changement : changements)
                Envoyer(changement, true);
            changements = std::move(FChangements);
            FChangements.clear();
        }
    }

private:
    bool FSimulation;
    std::vector<TypeChangement> FChangements;
};

const QString NomDebutNiveauNotifications = QStringLiteral("NotificationsBaseUtilisateursNiveau");

Ref<ITransactionBase> Racine(Ref<ITransactionBase> ATransaction)
{
    while (Ref<ITransactionBase> parente = ATransaction->GetTransactionParente())
        ATransaction = parente;
    return ATransaction;
}

// Where the changes of one nested level begin in the outermost transaction's queue: a rollback
// of that level drops them from there on. Whatever the layer does with it at the level's
// commit (tells it, or hands it to the parent), a commit drops nothing.
class TDebutNiveauNotifications : public TInfosTransactionSupplementaire
{
public:
    explicit TDebutNiveauNotifications(size_t ADebut)
        : TInfosTransactionSupplementaire(NomDebutNiveauNotifications), FDebut(ADebut)
    {}

    void Rollback(bool) override
    {
        // The level rolled back is the current one; its outermost transaction still runs.
        Ref<ITransactionBase> courante;
        if (const Ref<IBaseTrans>& transactions = Transactions())
            courante = transactions->GetTransactionCourante();
        if (!courante)
            return;
        if (TNotificationsEnAttente* attente = TNotificationsEnAttente::De(*Racine(courante), false))
            attente->Tronquer(FDebut);
    }

private:
    size_t FDebut;
};

void Notifier(const TypeChangement& AChangement)
{
    // Dropped before it can wait on a transaction of the running base that would tell it.
    if (AChangement.Xi != nullptr && TablesMuettes().count(AChangement.Xi) != 0)
        return;
    Ref<ITransactionBase> transaction;
    if (const Ref<IBaseTrans>& transactions = Transactions())
        transaction = transactions->GetTransactionCourante();
    if (!transaction) {
        Envoyer(AChangement, false);
        return;
    }
    // A simulated change never reaches anyone, at whatever level the simulation was asked.
    for (Ref<ITransactionBase> niveau = transaction; niveau; niveau = niveau->GetTransactionParente())
        if (niveau->EstSimulation())
            return;
    TNotificationsEnAttente& attente = *TNotificationsEnAttente::De(*Racine(transaction), true);
    // Each nested level up from here learns where its changes begin, unless it knows already
    // (then so do the levels above it): nothing was queued since it began.
    Ref<ITransactionBase> niveau = transaction;
    Ref<ITransactionBase> parente = niveau->GetTransactionParente();
    while (parente && !niveau->ChercherInfoSupplementaire(NomDebutNiveauNotifications)) {
        TObjetPossede<TDebutNiveauNotifications> debut(Creer<TDebutNiveauNotifications>(attente.Nombre()));
        niveau->AjouterInfosSupplementaires({debut.get()});
        // The transaction owns it now.
        debut.release();
        niveau = parente;
        parente = niveau->GetTransactionParente();
    }
    attente.Ajouter(AChangement);
}

} // namespace

void AjouterNotifierChangementAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs AProc)
{
    ListeAffectations().Ajouter(AProc);
}
void SupprimerNotifierChangementAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs AProc)
{
    ListeAffectations().Supprimer(AProc);
}
void NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentAffectation,
                                                TXiAffectationUtilisateur* aAffectation)
{
    Notifier({TypeGenreTableBU::GT_AffectationUtilisateur, aCommande, aIdentAffectation, aAffectation});
}

void AjouterNotifierChangementGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs AProc)
{
    ListeGroupes().Ajouter(AProc);
}
void SupprimerNotifierChangementGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs AProc)
{
    ListeGroupes().Supprimer(AProc);
}
void NotifierChangementGroupesUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentGroupe,
                                           TXiGroupeUtilisateurs* AGroupeUtilisateur)
{
    Notifier({TypeGenreTableBU::GT_GroupeUtilisateurs, aCommande, aIdentGroupe, AGroupeUtilisateur});
}

void AjouterNotifierChangementServeursDonnees(TypeNotifierChangementServeursDonnees AProc)
{
    ListeServeursDonnees().Ajouter(AProc);
}
void SupprimerNotifierChangementServeursDonnees(TypeNotifierChangementServeursDonnees AProc)
{
    ListeServeursDonnees().Supprimer(AProc);
}
void NotifierChangementServeursDonnees(TypeGenreModifBU aCommande, uint32_t aIdentServeur, TXiServeurDonnees* aServeur)
{
    Notifier({TypeGenreTableBU::GT_ServeurDonnees, aCommande, aIdentServeur, aServeur});
}

void AjouterNotifierChangementServeursSecondaires(TypeNotifierChangementServeursSecondaires AProc)
{
    ListeServeursSecondaires().Ajouter(AProc);
}
void SupprimerNotifierChangementServeursSecondaires(TypeNotifierChangementServeursSecondaires AProc)
{
    ListeServeursSecondaires().Supprimer(AProc);
}
void NotifierChangementServeursSecondaires(TypeGenreModifBU aCommande, uint32_t aIdentServeur,
                                           TXiServeurSecondaire* aServeur)
{
    Notifier({TypeGenreTableBU::GT_ServeurSecondaire, aCommande, aIdentServeur, aServeur});
}

void AjouterNotifierChangementUtilisateurs(TypeNotifierChangementUtilisateurs AProc)
{
    ListeUtilisateurs().Ajouter(AProc);
}
void SupprimerNotifierChangementUtilisateurs(TypeNotifierChangementUtilisateurs AProc)
{
    ListeUtilisateurs().Supprimer(AProc);
}
void NotifierChangementUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentUtil, TXiUtilisateur* aUtil)
{
    Notifier({TypeGenreTableBU::GT_Utilisateur, aCommande, aIdentUtil, aUtil});
}

void DefinirTableBaseUtilisateursMuette(const void* ATable, bool AMuette)
{
    if (ATable == nullptr)
        return;
    if (AMuette)
        TablesMuettes().insert(ATable);
    else
        TablesMuettes().erase(ATable);
}

bool TableBaseUtilisateursMuette(const void* ATable)
{
    return ATable != nullptr && TablesMuettes().count(ATable) != 0;
}

void DefinirTransactionsNotificationsBaseUtilisateurs(const Ref<IBaseTrans>& ATransactions)
{
    Transactions() = ATransactions;
}

Ref<IBaseTrans> TransactionsNotificationsBaseUtilisateurs()
{
    return Transactions();
}

void FinaliserNotificationsBaseUtilisateurs()
{
    ListeAffectations().Vider();
    ListeGroupes().Vider();
    ListeServeursDonnees().Vider();
    ListeServeursSecondaires().Vider();
    ListeUtilisateurs().Vider();
    Transactions() = nullptr;
    TablesMuettes().clear();
}

} // namespace orv
