#pragma once
// A database of test with what the user base asks of a database object: its own product
// version and accepted product names, the table items of its version made through
// InstancierNetTable, and the hooks it refines, noted in a journal. Its instantiator makes the
// pair (in-memory base of groups and users, database) with the user base's file class, and
// publishes to a fake network party. Shared by the database tests, the fuzz target and the
// benchmark of database files.

#include "serialisation/Erreur.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/OptionsVerification.h"
#include "tables/file/ContexteSerialisationNetBase.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/FournisseurFluxLecture.h"
#include "tables/file/InstanciateurBase.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetFormattersBaseUtilisateurs.h"
#include "tables/file/tests/TablesEssai.h"

#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace orv {

// The table items of the base: each change is journaled as a command, kept by the base until
// it appends them to its file, and replayed commands are applied.
class TNetXiGroupesBaseEssai : public TNetXiAvecCommandes<TNetXiGroupesEssai>
{
    ORV_CLASSE(TNetXiGroupesBaseEssai, TNetXiGroupesEssai)
public:
    using TNetXiAvecCommandes<TNetXiGroupesEssai>::TNetXiAvecCommandes;
};

class TNetXiUtilisateursBaseEssai : public TNetXiAvecCommandes<TNetXiUtilisateursEssai>
{
    ORV_CLASSE(TNetXiUtilisateursBaseEssai, TNetXiUtilisateursEssai)
public:
    using TNetXiAvecCommandes<TNetXiUtilisateursEssai>::TNetXiAvecCommandes;
};

// The users' item exists from version 1.1 on: a base of version 1.0 stores the groups only.
class TNetBaseEssai : public TNetBase
{
    ORV_CLASSE(TNetBaseEssai, TNetBase)
public:
    using TNetBase::TNetBase;

    // 1.2.0.0 of "ESSAI" unless a test sets another.
    TypeVersion VersionApplication{{1, 2, 0, 0}, QStringLiteral("ESSAI")};
    QSet<QString> ProduitsAcceptes;
    QStringList Journal;
    // Given to the table items it makes.
    bool JournalArticles = true;

    TypeVersion GetVersionApplication() override { return VersionApplication; }
    // Accepts the files it recognises, as the user base does (a plain database accepts none).
    int32_t VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur,
                                   uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse) override
    {
        const int32_t reponse = TNetBase::VerifierVersionFichier(AListe, ACode, AErreur, AGenre, AVersion, AClasse);
        return reponse == 0 && ACode == 1 ? 1 : reponse;
    }
    bool EstNomProduitAccepte(const QString& ANomProduit) override
    {
        return TNetBase::EstNomProduitAccepte(ANomProduit) || ProduitsAcceptes.contains(ANomProduit);
    }
    // The commands journaled since the last EnregistrerCommandes.
    std::vector<TypeCommandeSerialisee> Commandes;

    void CreerNetDonnees() override
    {
        Brancher(static_cast<TNetXiGroupesBaseEssai*>(InstancierNetTable(
            TNetXiGroupesBaseEssai::Classe(), typeid(TXiGroupesEssai), {1, 0}, QStringLiteral("GROUPES"))));
        Brancher(static_cast<TNetXiUtilisateursBaseEssai*>(InstancierNetTable(TNetXiUtilisateursBaseEssai::Classe(),
                                                                              typeid(TXiUtilisateursEssai), {1, 1},
                                                                              QStringLiteral("UTILISATEURS"))));
        TNetBase::CreerNetDonnees();
    }
    // The commands journaled so far appended to the file.
    void EnregistrerCommandes()
    {
        Ref<IErreur> erreur;
        GetFichier()->EcrireCommandes(Commandes, erreur);
        Commandes.clear();
    }
    void ApresLectureDonnees(IProgression* AProgression, Ref<IErreur>& AErreur) override
    {
        Journal.push_back(QStringLiteral("ApresLectureDonnees"));
        TNetBase::ApresLectureDonnees(AProgression, AErreur);
    }
    void CopierParametresDe(TNetBase* ASource) override
    {
        TNetBase::CopierParametresDe(ASource);
        if (auto* source = dynamic_cast<TNetBaseEssai*>(ASource))
            VersionApplication = source->VersionApplication;
    }

    template <class T>
    void Brancher(T* ADonnee)
    {
        if (ADonnee) {
            ADonnee->AvecJournalArticles = JournalArticles;
            ADonnee->Lecteur = GetLectureEcritureCommandes();
            ADonnee->Commandes = &Commandes;
        }
    }

    TXiGroupesEssai* Groupes() const { return static_cast<TBaseXiEssai*>(GetBaseXi())->Groupes; }
    TXiUtilisateursEssai* Utilisateurs() const { return static_cast<TBaseXiEssai*>(GetBaseXi())->Utilisateurs; }
};

// The network party a base is published to: notes what it is given.
class TInterlocuteurEssai : public TObjetInterfacable, public IInterlocuteurPublication
{
    ORV_CLASSE(TInterlocuteurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInterlocuteurPublication)
public:
    TInterlocuteurEssai() : TObjetInterfacable(true) {}

    std::vector<TListeProxiesServicesInvocables*> Listes;
    Ref<IContexteSerialisation> Contexte;
    QStringList Journal;

    void AjouterListeProxies(TListeProxiesServicesInvocables* AListe) override
    {
        Listes.push_back(AListe);
        Journal.push_back(QStringLiteral("Ajouter"));
    }
    void SupprimerListeProxies(TListeProxiesServicesInvocables* AListe) override
    {
        std::erase(Listes, AListe);
        Journal.push_back(QStringLiteral("Supprimer"));
    }
    void SetContexteSerialisation(IContexteSerialisation* AContexte) override
    {
        Contexte = AContexte;
        Journal.push_back(AContexte ? QStringLiteral("Contexte") : QStringLiteral("SansContexte"));
    }
};

class TInstanciateurBaseEssai : public TCustomInstanciateurBase
{
    ORV_CLASSE(TInstanciateurBaseEssai, TCustomInstanciateurBase)
public:
    explicit TInstanciateurBaseEssai(bool AAvecProxies = true) : TCustomInstanciateurBase(AAvecProxies) {}

    // What the tests give the bases through their customisation.
    Ref<IInterlocuteurPublication> Interlocuteur;
    Ref<IListeNetFormatterClass> ListeFormatterClass{CreerRef<TListeNetFormatterClassBaseUtilisateurs>().get()};
    TListePatcheursNetBaseDynArray Patcheurs;
    Ref<IControleurPostLecture> Controleur;
    std::function<TObject*()> Verificateur;
    uint32_t OptionsBase = 0;
    // Whether the bases' table items note each article step.
    bool JournalArticles = true;

    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override
    {
        ABaseXi = Creer<TBaseXiEssai>();
        auto* base = Creer<TNetBaseEssai>(ATemporaire ? 1u : 0u, nullptr, this, OptionsBase, ABaseXi);
        base->JournalArticles = JournalArticles;
        ANetBase = base;
    }
    void GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur) override { AInterlocuteur = Interlocuteur; }
    void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) override
    {
        AFichier = Ref<IFichierNetBase>(CreerRef<TNetFichierParametresUtilisateurs>(ABase, TBinaryFormatter::Classe()));
    }
    void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) override { AListe = ListeFormatterClass; }
    void GetPatcheurs(TNetBase*, TListePatcheursNetBaseDynArray& APatcheurs) override { APatcheurs = Patcheurs; }
    void GetControleurPostLecture(TNetBase*, Ref<IControleurPostLecture>& AControleur) override
    {
        AControleur = Controleur;
    }
    TObject* GetVerificateur(TBaseXi*) override { return Verificateur ? Verificateur() : nullptr; }
};

// A pair made by an instantiator, freed in order (the database first).
struct TPaireBasesEssai
{
    explicit TPaireBasesEssai(const Ref<TInstanciateurBaseEssai>& AInstanciateur, bool ATemporaire = false)
        : Instanciateur(AInstanciateur)
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* base = nullptr;
        Instanciateur->CreerBases(ATemporaire, baseXi, base);
        BaseXi.reset(static_cast<TBaseXiEssai*>(baseXi));
        Base.reset(static_cast<TNetBaseEssai*>(base));
    }
    ~TPaireBasesEssai()
    {
        Base.reset();
        BaseXi.reset();
    }
    TPaireBasesEssai(const TPaireBasesEssai&) = delete;
    TPaireBasesEssai& operator=(const TPaireBasesEssai&) = delete;

    TNetBaseEssai* operator->() const { return Base.get(); }

    Ref<TInstanciateurBaseEssai> Instanciateur;
    TObjetPossede<TBaseXiEssai> BaseXi;
    TObjetPossede<TNetBaseEssai> Base;
};

// The built-in article of the users' table: "admin", made when the table has none; notes how
// often it ran.
class TArticlesInitiauxUtilisateursEssai : public TGestionnaireArticlesInitiaux
{
public:
    explicit TArticlesInitiauxUtilisateursEssai(TXiUtilisateursEssai* ATable) : FTable(ATable) {}
    int Appels = 0;
    void CreerArticlesInitiaux(bool) override
    {
        ++Appels;
        if (FTable->NombreArticles() == 0) {
            TypeUtilisateurEssai admin{0, QStringLiteral("admin"), {}, 0, {}};
            FTable->CreerArticle(admin);
        }
    }

private:
    TXiUtilisateursEssai* FTable;
};

// The bytes of a database file read into ABase as an opening reads its locked file: through a
// memory copy of the open file. This is how outside bytes reach the whole reading of a base
// (header, items, commands and the base's steps after them).
inline void LireOctetsFichier(TNetBase* ABase, const QByteArray& AOctets, Ref<IErreur>& AErreur)
{
    TObjetPossede<TFichierReseau> ouvert(
        Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    IFichierNetBase* fichier = ABase->GetFichier().get();
    TFichierReseau* avant = fichier->GetFichierReseau();
    fichier->SetFichierReseau(ouvert.get());
    auto remettre = qScopeGuard([&] { fichier->SetFichierReseau(avant); });
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    ABase->LireEtSignaler(source.get(), nullptr, AErreur);
}

// The bytes of a full write of ABase (no file touched).
inline QByteArray OctetsEcrits(TNetBase* ABase)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> destination(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    ABase->Ecrire(destination.get(), nullptr, erreur);
    return flux.Octets().mid(4);
}

// Reports the idents of the groups whose name marks a broken reference ("?…"), and keeps the
// options of its last run (-1 without options).
class TVerificateurReferencesEssai : public TObjetInterfacable, public IVerifiable
{
    ORV_CLASSE(TVerificateurReferencesEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IVerifiable)
public:
    explicit TVerificateurReferencesEssai(TBaseXi* ABaseXi) : TObjetInterfacable(false), FBaseXi(ABaseXi) {}
    static inline int Mode = -1;

    void Verifier(IOptionsVerification* AOptions, Ref<IResultat>& AResultat) override
    {
        Mode = AOptions ? AOptions->GetOptions() : -1;
        TXiGroupesEssai* groupes = static_cast<TBaseXiEssai*>(FBaseXi)->Groupes;
        QStringList idents;
        for (uint32_t numero : groupes->ListeNumerosParIdent()) {
            TypeGroupeEssai groupe;
            groupes->LireArticle(numero, &groupe);
            if (groupe.Nom.startsWith(u'?'))
                idents << QString::number(groupe.ident);
        }
        if (!idents.isEmpty())
            AResultat = CreerRef<TErreur>(QStringLiteral("Références cassées : ") + idents.join(u' '));
    }

private:
    TBaseXi* FBaseXi;
};

// The events a base signals, in order.
struct TEvenementsEssai
{
    std::vector<TypeEvenementNetBase> Liste;
    void Sur(TNetBase*, TypeEvenementNetBase AEvenement) { Liste.push_back(AEvenement); }
    void Abonner(TNetBase* ABase)
    {
        ABase->GetGestionnaireEvenements()
            ->GetInvocateur(TypeInfo<TEvenementNetBase>())
            ->Ajouter(TEvenementNetBase::De<&TEvenementsEssai::Sur>(this));
    }
    int Nombre(TypeEvenementNetBase AEvenement) const
    {
        return int(std::count(Liste.begin(), Liste.end(), AEvenement));
    }
};

} // namespace orv
