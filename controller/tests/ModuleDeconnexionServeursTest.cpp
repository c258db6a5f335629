/*
 * Checks what the controller's module writes into the user base when it is told that a client
 * connection appeared or went away. The fixture builds a base with a data server and an HTTP
 * server attached to it, publishes it in the extension registry, and only then creates the module.
 * The test is a table: each row puts both servers in one state, calls
 * SurChangementsClientsConnectes directly, then reads both states and the caller's context back.
 * The server is not activated here, so the notification comes from the test and not from a socket.
 */
#include "controller/ModuleServeurLicencesOV.h"
#include "controller/tests/ServeurPairEssai.h"
#include "network/VclCommUdp.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"
#include "userbase/ImplServiceUTI_EtatServeurSecondaire.h"
#include "userbase/tests/ServicesEssaiUTI.h"

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;
using namespace essai_serveur;

namespace {

// A base with one data server and one HTTP server, reached through the registry as the
// running controller's; the module over it.
class DeconnexionServeurs : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        TBaseServicesEssai::SetUp();
        ServiceEtatDonnees = CreerRef<TServiceEtatServeurDonnees>(Liste, BaseXi.get());
        ServiceEtatSecondaire = CreerRef<TServiceEtatServeurSecondaire>(Liste, BaseXi.get());
        // A list the base already holds is kept; Liste is given only when there is none.
        if (BaseXi->ListeProxies() == nullptr)
            BaseXi->SetListeProxies(Liste);
        {
            // The guard covers just the two creations and ends with this block. Their order
            // matters: D1, filled by the first, is the parent passed to the second.
            TPorteeTravailSysteme systeme;
            Liste->GetService<IServiceServeurDonnees>()->Creer(u"S1"_s, D1);
            Liste->GetService<IServiceServeurSecondaire>()->Creer(D1, TypeGenreServeurSecondaire::GSS_ServeurHttp,
                                                                  u"web"_s, QString(), X1);
        }
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionBaseUtilisateurs::IID, Ref<IGestionBaseUtilisateurs>(CreerRef<TGestionBaseEssai>(BaseXi.get())));
        Module.reset(Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
        // Should a test activate it, its discovery stays on the loopback.
        Module->Serveur()->CommunicationUdp()->SetAdresseDiffusion(u"127.0.0.1"_s);
    }
    void TearDown() override
    {
        // The module goes first, while the base is still registered; the registration goes next,
        // before the parent fixture takes down the base it refers to.
        Module.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        TBaseServicesEssai::TearDown();
    }
    // Puts both servers in the same state, so that a row can show which one the module touched.
    // Each article is read whole and only Etat is changed, which keeps the identifiers the
    // notification relies on.
    void DonnerEtats(TypeEtatServeur AEtat)
    {
        TypeServeurDonnees d;
        BaseXi->XiServeurDonnees()->GetArticle(D1, d);
        d.Etat = AEtat;
        BaseXi->XiServeurDonnees()->ModifierArticle(D1, &d);
        TypeServeurSecondaire x;
        BaseXi->XiServeurSecondaire()->GetArticle(X1, x);
        x.Etat = AEtat;
        BaseXi->XiServeurSecondaire()->ModifierArticle(X1, &x);
    }
    TypeEtatServeur EtatDonnees()
    {
        TypeServeurDonnees d;
        BaseXi->XiServeurDonnees()->GetArticle(D1, d);
        return d.Etat;
    }
    TypeEtatServeur EtatSecondaire()
    {
        TypeServeurSecondaire x;
        BaseXi->XiServeurSecondaire()->GetArticle(X1, x);
        return x.Etat;
    }

    Ref<TServiceEtatServeurDonnees> ServiceEtatDonnees;
    Ref<TServiceEtatServeurSecondaire> ServiceEtatSecondaire;
    TObjetPossede<TModuleServeurLicencesOV> Module;
    // Article numbers, used to read and modify the two servers. The notification carries
    // identifiers instead, which the test gets through IdentParNumero.
    uint32_t D1 = 0;
    uint32_t X1 = 0;
};

TEST_F(DeconnexionServeurs, AServerWhoseConnectionGoesIsStoppedOnTheControllersBehalf)
{
    using E = TypeEtatServeur;
    using G = TypeGenreChangementClientsConnectes;
    struct Cas
    {
        const char* Nom;
        G Changement;
        TypeGenreProcess Genre;
        E Avant;
        E DonneesApres;
        E SecondaireApres;
    };
    // In "data server launched", both servers start at ES_Lance; the removal of a GP_Serveur
    // connection takes D1 to ES_Arrete and leaves X1 at ES_Lance. HTTP and web-service processes
    // do the reverse, while a relay or a creation changes neither.
    const Cas cas[] = {
        {"data server in service", G::GCCC_Suppression, TypeGenreProcess::GP_Serveur, E::ES_EnService, E::ES_Arrete,
         E::ES_EnService},
        {"data server launched", G::GCCC_Suppression, TypeGenreProcess::GP_Serveur, E::ES_Lance, E::ES_Arrete,
         E::ES_Lance},
        {"data server already stopped", G::GCCC_Suppression, TypeGenreProcess::GP_Serveur, E::ES_Arrete, E::ES_Arrete,
         E::ES_Arrete},
        {"HTTP server", G::GCCC_Suppression, TypeGenreProcess::GP_ServeurHttp, E::ES_EnService, E::ES_EnService,
         E::ES_Arrete},
        {"web-service server", G::GCCC_Suppression, TypeGenreProcess::GP_ServiceWeb, E::ES_Lance, E::ES_Lance,
         E::ES_Arrete},
        {"relay", G::GCCC_Suppression, TypeGenreProcess::GP_Relais, E::ES_EnService, E::ES_EnService, E::ES_EnService},
        {"a new connection", G::GCCC_Creation, TypeGenreProcess::GP_Serveur, E::ES_EnService, E::ES_EnService,
         E::ES_EnService},
    };
    const uint32_t identD1 = BaseXi->XiServeurDonnees()->IdentParNumero(D1);
    const uint32_t identX1 = BaseXi->XiServeurSecondaire()->IdentParNumero(X1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        DonnerEtats(c.Avant);
        // Emptied after DonnerEtats, so that the writes preparing the row are not taken for the
        // module's.
        Ecoute.Journal.clear();
        // An order of another connection ran last: its context comes back afterwards.
        Gestion->DefinirContexte(11, 0, 0, TypeStatutConnection::AutoriseConsult, 4, Ident(Inv), 0);
        const TypeContexteUtilisateurConnecte avant = Gestion->Contexte;
        // Both identifiers are passed in every row, even where one server is concerned: the kind
        // of process alone must decide which of them is stopped.
        Module->SurChangementsClientsConnectes(c.Changement, {TypeInfosConnexion{5, c.Genre, identD1, identX1}});
        EXPECT_EQ(EtatDonnees(), c.DonneesApres);
        EXPECT_EQ(EtatSecondaire(), c.SecondaireApres);
        EXPECT_EQ(Gestion->Contexte.IdentConnexion, avant.IdentConnexion);
        EXPECT_EQ(Gestion->Contexte.IdentUtilisateur, avant.IdentUtilisateur);
        // Nothing written when nothing changed.
        if (c.Avant == c.DonneesApres && c.Avant == c.SecondaireApres) {
            // Reached by three rows: the server already stopped, the relay and the new connection.
            // Equal states alone would not show that a useless write was avoided.
            EXPECT_TRUE(Ecoute.Journal.isEmpty()) << Ecoute.Journal.join(u' ').toStdString();
        }
    }
}

} // namespace

} // namespace orv
