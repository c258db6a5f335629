#pragma once
// A user base as the controller runs it, for the user import's tests: made by the controller's
// instantiator, loaded from its profiles file in a temporary folder, its manager registered,
// its services reached through the base's own local proxy list, the super user connected. Rows
// are imported from a text (";" between cells) whose columns feed the fields named.

#include "foundation/DictionnaireExtensions.h"
#include "importexport/ImportExportTxt.h"
#include "importexport/ImportParTranches.h"
#include "importexport/utilisateurs/SupImportExportOptionsOV.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "tables/memory/XiObj.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QTemporaryDir>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& ATexte, std::ostream* AFlux)
{
    *AFlux << '"' << ATexte.toStdString() << '"';
}

namespace orv::essai_import {

using namespace essai_uti;

// Refuses the users' changes that APredicat names (the new record); tells nothing else.
class THookRefusUtilisateur : public THookXi
{
public:
    THookRefusUtilisateur(TCustomXi* AXi, std::function<bool(const TypeUtilisateur&)> APredicat)
        : THookXi(AXi), FPredicat(std::move(APredicat))
    {}
    bool AccepterModification(uint32_t, const void*, const void* ANouveau) override
    {
        return !FPredicat(*static_cast<const TypeUtilisateur*>(ANouveau));
    }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

private:
    std::function<bool(const TypeUtilisateur&)> FPredicat;
};

struct TypeLancementEssai
{
    std::unique_ptr<TImportUtilisateurs> Import;
    int32_t Acceptees = 0;
    QString Erreur; // the message of the failure that ended the run
    QString Rapport;
};

// How a test adjusts an import read on a worker and handed over in turns.
using TypeReglageTranches = std::function<void(TSourceImportParTranches&, TImportUtilisateurs&)>;

class TBaseImportEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FinaliserNotificationsBaseUtilisateurs();
        ASSERT_TRUE(Dossier.isValid());
        Gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, NomFichierBase());
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(true));
        Base = Gestion->GetBaseXiUTI();
        ASSERT_EQ(Base->ListeProxies(), Gestion->GetNetBase()->GetProxiesLocaux());
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
        Connecte = CreerRef<TGestionUtilisateurConnecteEssai>(Base->XiUtilisateur());
        Connecte->DefinirSuperUtilisateur();
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Connecte));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
        Ecoute.Ecouter();
    }
    void TearDown() override
    {
        if (Hook) {
            Base->XiUtilisateur()->RetirerHook(Hook.get());
            Hook.reset();
        }
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
        FinaliserNotificationsBaseUtilisateurs();
    }

    QString NomFichierBase() const { return Dossier.filePath(QStringLiteral("controleur.profils")); }

    // A user made by the program itself, with the values given.
    uint32_t Utilisateur(const QString& ANom, const QString& APrenom, const QString& ALogin,
                         const QString& ACas = QString())
    {
        TPorteeTravailSysteme systeme;
        const Ref<IServiceUtilisateur> service = GetServiceUtilisateurDeBase(Base);
        uint32_t numero = 0;
        service->Creer(QString(), ANom, APrenom, Login(ALogin), TypeGenreUtilisateur::GU_Standard, numero);
        if (!ACas.isEmpty())
            service->ModifierIdentifiantCAS(numero, ACas);
        return numero;
    }
    TypeUtilisateur Lire(uint32_t ANumero)
    {
        TypeUtilisateur u;
        Base->XiUtilisateur()->GetArticle(ANumero, u);
        return u;
    }
    uint32_t ParLogin(const QString& ALogin) { return Base->XiUtilisateur()->NumeroParLogin(Login(ALogin)); }
    int32_t NombreUtilisateurs() { return Base->XiUtilisateur()->NombreArticles(); }
    // The changes of users heard since the last call ("U C n", "U M n").
    QStringList Changements() { return std::exchange(Ecoute.Journal, {}); }

    void Refuser(std::function<bool(const TypeUtilisateur&)> APredicat)
    {
        Hook.reset(Creer<THookRefusUtilisateur>(Base->XiUtilisateur(), std::move(APredicat)));
        Base->XiUtilisateur()->AjouterHook(Hook.get());
    }

    // Imports ATexte, column k feeding the field named AChamps[k] (empty: nothing); with
    // ATranches, read on a worker and handed over in turns as the administration runs it, the
    // reading adjusted by ATranches.
    TypeLancementEssai Importer(const QStringList& AChamps, const QString& ATexte, bool ASimulation = false,
                                int32_t ATailleLot = 1000, const TypeReglageTranches& ATranches = {})
    {
        TypeLancementEssai l;
        l.Import = CreerImportExport<TImportUtilisateurs>();
        l.Import->FTailleLot = ATailleLot;
        l.Import->FEnSimulation = ASimulation;
        TOptionsFormatImportOV options;
        TSourceImportClipboard source(ATexte, u';', 0, &options);
        std::unique_ptr<TCorrespondanceImport> correspondance;
        source.InitialiserCorrespondance(correspondance);
        if (!correspondance)
            correspondance = std::make_unique<TCorrespondanceImport>(true);
        for (qsizetype k = 0; k < AChamps.size(); ++k)
            if (!AChamps[k].isEmpty())
                correspondance->Associer(QString::number(k + 1),
                                         dynamic_cast<TChampImport*>(l.Import->ChercherChampParNom(AChamps[k])));
        try {
            if (ATranches)
                l.Acceptees = LancerImportParTranches(
                    *l.Import, source, *correspondance, l.Import->HandlerComptage(), nullptr,
                    [&](TSourceImportParTranches& AReglage) { ATranches(AReglage, *l.Import); });
            else
                l.Acceptees = l.Import->LancerImport(source, *correspondance, l.Import->HandlerComptage());
        } catch (const std::exception& AException) {
            l.Erreur = MessageException(AException);
        }
        l.Rapport = l.Import->RecupererRapportFinal();
        return l;
    }

    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseUTIOVControleur> Instanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TGestionUtilisateurConnecteEssai> Connecte;
    TBaseXiUTI* Base = nullptr;
    TEcouteChangements Ecoute;
    TObjetPossede<THookRefusUtilisateur> Hook;
};

} // namespace orv::essai_import
