#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "tables/memory/BaseXi.h"

#include <algorithm>
#include <boost/describe/enum_to_string.hpp>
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
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementServeursDonnees, TXiServeurDonnees>(
                         ListeServeursDonnees(), AChangement)
                   : AppelerTous<TypeNotifierChangementServeursDonnees, TXiServeurDonnees>(ListeServeursDonnees(),
                                                                                          AChangement);
    case TypeGenreTableBU::GT_ServeurSecondaire:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementServeursSecondaires, TXiServeurSecondaire>(
                         ListeServeursSecondaires(), AChangement)
                   : AppelerTous<TypeNotifierChangementServeursSecondaires, TXiServeurSecondaire>(
                         ListeServeursSecondaires(), AChangement);
    case TypeGenreTableBU::GT_Utilisateur:
        return AApresValidation
                   ? AppelerTousApresValidation<TypeNotifierChangementUtilisateurs, TXiUtilisateur>(
                         ListeUtilisateurs(), AChangement)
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

// The changes waiting on one transaction, which owns this object.
class TNotificationsEnAttente : public TInfosTransactionSupplementaire
{
public:
    // ATransaction: the transaction that receives this object.
    explicit TNotificationsEnAttente(ITransactionBase& ATransaction)
        : TInfosTransactionSupplementaire(NomNotificationsEnAttenteBaseUtilisateurs),
          FSimulation(ATransaction.EstSimulation())
    {
    }

    // The waiting object of ATransaction, made when it has none.
    static TNotificationsEnAttente& De(ITransactionBase& ATransaction)
    {
        if (auto* existant = dynamic_cast<TNotificationsEnAttente*>(
                ATransaction.ChercherInfoSupplementaire(NomNotificationsEnAttenteBaseUtilisateurs)))
            return *existant;
        TObjetPossede<TNotificationsEnAttente> nouveau(Creer<TNotificationsEnAttente>(ATransaction));
        ATransaction.AjouterInfosSupplementaires({nouveau.get()});
        // The transaction owns it now.
        return *nouveau.release();
    }

    void Ajouter(const TypeChangement& AChangement) { FChangements.push_back(AChangement); }

    void Rollback(bool) override { FChangements.clear(); }

    void Commit() override
    {
        std::vector<TypeChangement> changements = std::move(FChangements);
        FChangements.clear();
        if (FSimulation || changements.empty())
            return;
        // The transaction being committed is still the current one. A layer that hands its
        // waiting objects up to the parent at a nested commit calls this only at the outermost
        // commit, on an object made for a nested transaction: its maker's parent is no guide.
        Ref<ITransactionBase> parent;
        if (const Ref<IBaseTrans>& transactions = Transactions())
            if (const Ref<ITransactionNetBase> courante = transactions->GetTransactionCourante())
                parent = courante->GetTransactionParente();
        if (parent) {
            // A failure here would lose the changes the parent's commit must tell: the
            // transaction layer calls this at its commit and hears no exception.
            try {
                TNotificationsEnAttente& parente = De(*parent);
                parente.FChangements.insert(parente.FChangements.end(), changements.begin(), changements.end());
            } catch (...) {
                TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("NotificationsBaseUtilisateurs"));
            }
            return;
        }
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

void Notifier(const TypeChangement& AChangement)
{
    Ref<ITransactionBase> transaction;
    if (const Ref<IBaseTrans>& transactions = Transactions())
        transaction = transactions->GetTransactionCourante();
    if (!transaction) {
        Envoyer(AChangement, false);
        return;
    }
    // A simulated change never reaches anyone.
    if (transaction->EstSimulation())
        return;
    TNotificationsEnAttente::De(*transaction).Ajouter(AChangement);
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
}

} // namespace orv
