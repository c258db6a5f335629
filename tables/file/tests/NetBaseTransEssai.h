/*
 * Sets up a database over an in-memory base and provides the helpers that write it to a file and
 * read it back. The two table classes translate rows between their memory form and their file
 * form, and the users' class goes through the group table to turn group numbers into idents and
 * back. The instantiator creates the memory base first and the database over it; the pair then
 * owns both. CreerBaseJournalisee prepares a file that receives commands, and OuvrirBase reads
 * such a file into another database.
 */
#pragma once
// A transactional database of test over the two tables of test (groups, and users that refer to
// groups), whose table items journal their changes through the database's transactions. It
// notes the commands each commit hands to the file. Shared by the transaction tests and the
// benchmark of transactions.

#include "tables/file/NetBaseTrans.h"
#include "tables/file/NetXiTrans.h"
#include "tables/file/TransactionsBase.h"
#include "tables/file/tests/NetBaseEssai.h"

#include <vector>

namespace orv {

// Memory and file share the same record type here, so both conversions are plain copies and need
// no lookup.
class TNetXiGroupesTransEssai : public TNetXiTrans
{
    ORV_CLASSE(TNetXiGroupesTransEssai, TNetXiTrans)
public:
    using TNetXiTrans::TNetXiTrans;

    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        CreerSerialisateurParTypeInfo(TypeInfo<TypeGroupeEssai>(), ASerialisateur);
    }
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>& AErreur, TypeNetCommande) override
    {
        AErreur = nullptr;
        *static_cast<TypeGroupeEssai*>(ATable) = *static_cast<const TypeGroupeEssai*>(ANet);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>& AErreur, uint32_t, bool) override
    {
        AErreur = nullptr;
        *static_cast<TypeGroupeEssai*>(ANet) = *static_cast<const TypeGroupeEssai*>(ATable);
    }
};

// Groups by ident in the file, by number in memory.
class TNetXiUtilisateursTransEssai : public TNetXiTrans
{
    ORV_CLASSE(TNetXiUtilisateursTransEssai, TNetXiTrans)
public:
    using TNetXiTrans::TNetXiTrans;

    // The serialiser describes the file form of a user, not the memory form, so a field added to
    // that form also has to be carried by both conversions below.
    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        CreerSerialisateurParTypeInfo(TypeInfo<TypeUtilisateurNetEssai>(), ASerialisateur);
    }
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>& AErreur, TypeNetCommande) override
    {
        AErreur = nullptr;
        const auto& net = *static_cast<const TypeUtilisateurNetEssai*>(ANet);
        auto& utilisateur = *static_cast<TypeUtilisateurEssai*>(ATable);
        utilisateur.ident = net.ident;
        utilisateur.Login = net.Login;
        utilisateur.Alias = net.Alias;
        // The number is looked up in the memory group table at the time of the call, so a group
        // has to be loaded before the users that refer to it.
        utilisateur.Groupe = Groupes()->NumeroParIdent(net.IdentGroupe);
        // Slot i of the file goes to slot i in memory. The bound is the file side's size, so
        // Invites needs at least as many slots as IdentsInvites.
        for (size_t i = 0; i < net.IdentsInvites.size(); ++i)
            utilisateur.Invites[i] = Groupes()->NumeroParIdent(net.IdentsInvites[i]);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>& AErreur, uint32_t, bool) override
    {
        AErreur = nullptr;
        const auto& utilisateur = *static_cast<const TypeUtilisateurEssai*>(ATable);
        auto& net = *static_cast<TypeUtilisateurNetEssai*>(ANet);
        net.ident = utilisateur.ident;
        net.Login = utilisateur.Login;
        net.Alias = utilisateur.Alias;
        net.IdentGroupe = Groupes()->IdentParNumero(utilisateur.Groupe);
        // Here the bound is the memory side's size. Together with the loop of the other direction,
        // this requires both arrays to have the same number of slots.
        for (size_t i = 0; i < utilisateur.Invites.size(); ++i)
            net.IdentsInvites[i] = Groupes()->IdentParNumero(utilisateur.Invites[i]);
    }

private:
    // The casts are unchecked: this class works only when bound to a TXiUtilisateursEssai, which
    // is the pairing CreerNetDonnees declares.
    TXiGroupesEssai* Groupes() const { return static_cast<TXiUtilisateursEssai*>(Table())->Groupes; }
};

class TNetBaseTransEssai : public TNetBaseTrans
{
    ORV_CLASSE(TNetBaseTransEssai, TNetBaseTrans)
public:
    using TNetBaseTrans::TNetBaseTrans;

    // The command counts of the commits handed to the file, in order.
    std::vector<size_t> Commits;

    TypeVersion GetVersionApplication() override { return TypeVersion({1, 2, 0, 0}, QStringLiteral("ESSAI")); }
    void CreerNetDonnees() override
    {
        // Each call ties a table class to the memory table type it serves and to its name in the
        // file. Groups come before users, since users are converted through the groups.
        InstancierNetTable(TNetXiGroupesTransEssai::Classe(), typeid(TXiGroupesEssai), {1, 0},
                           QStringLiteral("GROUPES"));
        InstancierNetTable(TNetXiUtilisateursTransEssai::Classe(), typeid(TXiUtilisateursEssai), {1, 1},
                           QStringLiteral("UTILISATEURS"));
        // The inherited step runs last, once both tables have been instantiated.
        TNetBaseTrans::CreerNetDonnees();
    }
    // The size is noted before the commands are passed on, so a commit that fails further down is
    // still counted. An empty list, or a call with AReessayer false, adds nothing to Commits but
    // is still handed to the inherited method. A commit of three commands appends 3.
    void CommitCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer, bool AForcer) override
    {
        if (!ACommandes.empty() && AReessayer)
            Commits.push_back(ACommandes.size());
        TNetBaseTrans::CommitCommandes(ACommandes, AReessayer, AForcer);
    }

    // The cast relies on CreerBases, which builds the database over a TBaseXiEssai.
    TXiGroupesEssai* Groupes() const { return static_cast<TBaseXiEssai*>(GetBaseXi())->Groupes; }
    TXiUtilisateursEssai* Utilisateurs() const { return static_cast<TBaseXiEssai*>(GetBaseXi())->Utilisateurs; }
};

class TInstanciateurBaseTransEssai : public TInstanciateurBaseEssai
{
    ORV_CLASSE(TInstanciateurBaseTransEssai, TInstanciateurBaseEssai)
public:
    // The memory base has to exist first because the database receives it in its constructor. Both
    // come back as raw pointers that the caller must free.
    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override
    {
        ABaseXi = Creer<TBaseXiEssai>();
        ANetBase = Creer<TNetBaseTransEssai>(ATemporaire ? 1u : 0u, nullptr, this, OptionsBase, ABaseXi);
    }
};

// A pair freed in order (the database first).
struct TPaireBasesTransEssai
{
    explicit TPaireBasesTransEssai(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur)
        : Instanciateur(AInstanciateur)
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* base = nullptr;
        Instanciateur->CreerBases(false, baseXi, base);
        // These casts match the concrete classes that CreerBases creates; changing one there means
        // changing it here.
        BaseXi.reset(static_cast<TBaseXiEssai*>(baseXi));
        Base.reset(static_cast<TNetBaseTransEssai*>(base));
    }
    ~TPaireBasesTransEssai()
    {
        // The database was built with pointers to the memory base and to the instantiator, so it
        // goes while both still exist. Instanciateur is released after this body, with the
        // members.
        Base.reset();
        BaseXi.reset();
    }
    // A copy would own the same two objects and free them a second time.
    TPaireBasesTransEssai(const TPaireBasesTransEssai&) = delete;
    TPaireBasesTransEssai& operator=(const TPaireBasesTransEssai&) = delete;

    TNetBaseTransEssai* operator->() const { return Base.get(); }

    Ref<TInstanciateurBaseTransEssai> Instanciateur;
    TObjetPossede<TBaseXiEssai> BaseXi;
    TObjetPossede<TNetBaseTransEssai> Base;
};

// A new loaded base written whole to ANom, kept open there, journaling every change to it.
// Answers the first error.
inline Ref<IErreur> CreerBaseJournalisee(TNetBaseTransEssai* ABase, const QString& ANom)
{
    Ref<IErreur> erreur;
    ABase->NouvelleBase(true, erreur);
    if (erreur)
        return erreur;
    // A refused name comes back as false, without an error object, so one is made here for the
    // caller.
    if (!ABase->SetNomFichier(ANom, false))
        return Ref<IErreur>(CreerRef<TErreur>(QStringLiteral("SetNomFichier")));
    ABase->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    if (erreur)
        return erreur;
    ABase->Ecrire(nullptr, nullptr, erreur);
    if (erreur)
        return erreur;
    // Commands are switched on only after the full write, so what is appended later applies to a
    // file that already holds the complete state.
    ABase->SetJournalisation(true);
    ABase->SetEcritureCommandes(true);
    return nullptr;
}

// The file ANom read into ABase as an opening reads it, left open in AMode; the commands
// appended since the last full write are replayed.
inline void OuvrirBase(TNetBaseTransEssai* ABase, const QString& ANom, TypeModeOuvertureFichier AMode,
                       Ref<IErreur>& AErreur)
{
    ABase->SetNomFichier(ANom, false);
    // A failed opening returns with AErreur set, before anything is read into ABase.
    ABase->GetFichier()->Ouvrir(AMode, false, AErreur);
    if (AErreur)
        return;
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    ABase->LireEtSignaler(source.get(), nullptr, AErreur);
}

} // namespace orv
