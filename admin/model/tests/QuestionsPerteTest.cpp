// Every question whose Yes loses data or access, asked through the screens' presenters: each is
// of the kind whose box opens on the answer that keeps things as they are, and that answer loses
// nothing.

#include "admin/model/ConfigAdminSysteme.h"
#include "admin/model/PresentateurListeUtilisateurs.h"
#include "admin/model/PresentateurProfilsUtilisateurs.h"
#include "admin/model/PresentateurServeursPlanning.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/model/tests/ConfigAdminSystemeFactices.h"
#include "foundation/GestionMessageSimpleStandard.h"
#include "platform/vcl/BoiteMessage.h"

#include <QFile>
#include <functional>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Default proxy settings, handed by address to each presenter that Config builds.
TypeProxySysteme ProxyQuestionsEssai()
{
    return {};
}

// Fixture that holds the presenters under test: the users and profiles ones live as long as the
// fixture, the planning one is rebuilt by each call of PlanningsDe, and the system configuration
// one belongs to whoever calls Config.
class QuestionsPerte : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        Connecte = CreerRef<TUtilisateurConnecteEssai>();
        Connecte->Numero = Spr;
        Utilisateurs.SetUtilisateurConnecte(Connecte.get());
        Utilisateurs.Actualiser();
        Profils.SetUtilisateurConnecte(Spr);
    }
    void TearDown() override
    {
        // The planning presenter goes before the parent takes down what its own SetUp prepared.
        // Utilisateurs and Profils are plain members and last until the fixture itself is
        // destroyed.
        Plannings.reset();
        BaseAdminEssai::TearDown();
    }
    // Searches the list that SetUp filled with Actualiser. Lines count from 1, so 0 tells that the
    // user is not listed; the caller below passes the result straight on without testing it.
    int32_t LigneUtilisateur(uint32_t AUtilisateur) const
    {
        for (int32_t l = 1; l <= Utilisateurs.NombreLignes(); ++l)
            if (Utilisateurs.UtilisateurDeLigne(l) == AUtilisateur)
                return l;
        return 0;
    }
    // Each call replaces the previous presenter, so a reference returned earlier dangles from then
    // on, and none may be used after TearDown. The list is refreshed before the selection is made
    // in it.
    TPresentateurListeServeursPlanning& PlanningsDe(std::vector<uint32_t> AServeurs)
    {
        Plannings = std::make_unique<TPresentateurListeServeursPlanning>(Spr);
        Plannings->Actualiser();
        Plannings->SelectionnerServeurs(AServeurs, {});
        return *Plannings;
    }
    std::unique_ptr<TPresentateurConfigAdminSysteme> Config(Ref<TMagasinConfigFactice> AMagasin)
    {
        // The fixture keeps a reference to each execution until its own end. The presenter is held
        // by a local of the test body, so it is gone before Executions is.
        Executions.push_back(CreerRef<TExecutionFactice>(AMagasin.get()));
        auto p = std::make_unique<TPresentateurConfigAdminSysteme>(
            Ref<IMagasinConfigSysteme>(AMagasin.get()), Ref<IExecutionPrivilegiee>(Executions.back().get()),
            &ProxyQuestionsEssai);
        TypeParamConfigAdminWindows param;
        param.Affichages = cawServeurHttp;
        param.UrlAReserver = u"https://+:8443/orventa/"_s;
        p->Initialiser(param);
        return p;
    }
    // Gives the number back when the record is still in the base and 0 when it is gone, so a guard
    // can compare it with 0 as it does the result of Groupe.
    uint32_t Utilisateur(uint32_t ANumero)
    {
        TypeUtilisateur u;
        return Base->XiUtilisateur()->TryGetArticle(ANumero, u) ? ANumero : 0;
    }

    // Declared before Utilisateurs, which is given its raw pointer in SetUp: members are destroyed
    // in reverse order, so the connected user outlives that presenter.
    Ref<TUtilisateurConnecteEssai> Connecte;
    TPresentateurListeUtilisateurs Utilisateurs;
    TPresentateurProfilsUtilisateurs Profils;
    std::unique_ptr<TPresentateurListeServeursPlanning> Plannings;
    std::vector<Ref<TExecutionFactice>> Executions;
};

// Each case pairs a closure that asks its question with one that looks, after the No, at what a
// Yes would have changed. One loop runs them all and checks the text, the button that keeps, the
// default of the box and the guard.
TEST_F(QuestionsPerte, EveryQuestionThatLosesOpensOnTheAnswerThatKeeps)
{
    struct TCasQuestion
    {
        const char* Nom;
        // Asks the question; the box answers No.
        std::function<void()> Poser;
        QString Debut;
        // After No: what the Yes would have lost is still there.
        std::function<bool()> Garde;
    };
    // This store holds a reservation and a binding, one for each of the two deletion cases, which
    // both act on index 0. The second store has the same reservation but no binding, which is the
    // state the closing question needs.
    Ref<TMagasinConfigFactice> magasin = CreerRef<TMagasinConfigFactice>();
    magasin->AjouterReservation(u"https://+:8443/orventa/"_s);
    magasin->Liaisons.push_back({u"0.0.0.0:8443"_s, u"IP V4"_s, u"CN=essai"_s, u"AB"_s, u"MY"_s});
    Ref<TMagasinConfigFactice> sansLiaison = CreerRef<TMagasinConfigFactice>();
    sansLiaison->AjouterReservation(u"https://+:8443/orventa/"_s);
    // Kept outside the closures because the guard of the last case reads the presenter after the
    // question was asked. Giving it a new presenter destroys that of the case before.
    std::unique_ptr<TPresentateurConfigAdminSysteme> config;
    const QString recuperation = Dossier.filePath(u"SrvLicOV 2012.Profils"_s);
    // The recovery file is copied from disk, so the base is saved first.
    ASSERT_TRUE(Gestion->Enregistrer());
    ASSERT_TRUE(QFile::copy(Gestion->GetNomFichier(), recuperation));
    // Set by the stubbed replacement alone, so it stays false as long as the recovery stops at the
    // question.
    bool remplace = false;
    const auto genre = [this](uint32_t AGroupe) {
        TypeGroupeUtilisateurs g;
        Base->XiGroupeUtilisateurs()->GetArticle(AGroupe, g);
        return g.Autorisations;
    };

    // The closures capture the locals above by reference and run in table order on one base. What
    // a case leaves behind meets the next: the profile without users must come before the case
    // that puts Standard into that same profile.
    const TCasQuestion cas[] = {
        {"a user deleted", [&] { (void)Utilisateurs.Supprimer(LigneUtilisateur(Standard)); },
         u"Voulez-vous vraiment supprimer l'utilisateur 'alice'?"_s, [&] { return Utilisateur(Standard) != 0; }},
        {"the users replaced by a former version's",
         [&] {
             // The choice of the file and the replacement are stubbed, but the check is the real
             // VerifierFichierProfils. The chosen file must therefore be a genuine profiles file,
             // which the copy of the current base is.
             TypeServicesRecuperationProfils s;
             s.ChoisirFichier = [&](const QString&, const QString&, const QString&, QString& AChoix) {
                 AChoix = recuperation;
                 return true;
             };
             s.Verifier = &VerifierFichierProfils;
             s.Remplacer = [&](const QString&) { return remplace = true; };
             Ref<TTraitementImportProfilsDiffere> t =
                 CreerRef<TTraitementImportProfilsDiffere>(u" 2012"_s, Connecte.get(), nullptr, s);
             (void)t->Executer();
         },
         u"Tous les utilisateurs, profils et plannings déjà existants vont être remplacés"_s,
         [&] { return !remplace; }},
        {"a profile switched to CONSULT",
         [&] {
             (void)Profils.Selectionner(1, Profils.LigneDuProfil(GroupeModification));
             (void)Profils.BasculerType(Profils.LigneDuProfil(GroupeModification));
         },
         u"Confirmez-vous cette modification ?"_s,
         [&] { return genre(GroupeModification) == TypeGenreAutorisation::GA_Modif; }},
        {"a profile without users deleted",
         [&] {
             (void)Profils.Selectionner(1, Profils.LigneDuProfil(GroupeModification));
             (void)Profils.Supprimer();
         },
         u"Voulez-vous vraiment supprimer le profil d'utilisation 'Modification'?"_s,
         [&] { return Groupe(u"Modification"_s) != 0; }},
        {"a profile with users deleted",
         [&] {
             // A failed ASSERT leaves only this closure, not the test. No question is then asked,
             // and the count of one message in the loop stops the test.
             ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
             (void)Profils.Selectionner(1, Profils.LigneDuProfil(GroupeModification));
             (void)Profils.Supprimer();
         },
         u"Des utilisateurs sont affectés dans le profil d'utilisation 'Modification'."_s,
         [&] { return Groupe(u"Modification"_s) != 0; }},
        {"a planning deleted", [&] { PlanningsDe({ServeurArrete}).Executer(TypeCommandePlanning::cpSupprimer); },
         u"Voulez-vous vraiment supprimer le(s) planning(s) sélectionné(s) ?"_s,
         [&] {
             TypeServeurDonnees s;
             return Base->XiServeurDonnees()->TryGetArticle(ServeurArrete, s);
         }},
        {"the plannings that may go deleted",
         [&] {
             // ServeurArrete alone gets the plain question of the case above; adding
             // ServeurEnService brings this other one. The guard looks at ServeurArrete, the
             // planning that a Yes would delete.
             PlanningsDe({ServeurArrete, ServeurEnService}).Executer(TypeCommandePlanning::cpSupprimer);
         },
         u"Certains plannings ne peuvent pas être supprimés."_s,
         [&] {
             TypeServeurDonnees s;
             return Base->XiServeurDonnees()->TryGetArticle(ServeurArrete, s);
         }},
        {"a URL reservation deleted",
         [&] {
             config = Config(magasin);
             config->SupprimerReservation(0);
         },
         u"Confirmez-vous la suppression de la réservation du préfixe d'URL https://+:8443/orventa/ ?"_s,
         [&] { return magasin->ListerReservations(false).size() == 1; }},
        {"a certificate binding deleted",
         [&] {
             config = Config(magasin);
             config->SupprimerLiaison(0);
         },
         u"Confirmez-vous la suppression de cette liaison avec le certificat"_s,
         [&] { return magasin->Liaisons.size() == 1; }},
        {"the window closed with a prefix left unbound",
         [&] {
             // The return value of FermetureAutorisee is ignored: the case is judged by the page
             // the presenter is on after the No, which must be 1.
             config = Config(sansLiaison);
             config->SetPortTcp(u"443"_s);
             (void)config->FermetureAutorisee();
         },
         QString(), [&] { return config->PageCourante() == 1; }},
    };
    for (const TCasQuestion& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Emptied for each case, so that a count of one means exactly one question, asked by this
        // case.
        Messages().Messages.clear();
        Messages().Reponse = mrNo;
        c.Poser();
        // An ASSERT because the next line reads the first message. It ends the whole test, whereas
        // the checks below let the remaining cases run.
        ASSERT_EQ(Messages().Messages.size(), 1u);
        const TGestionMessagesFactice::TypeMessage& m = Messages().Messages[0];
        EXPECT_TRUE(m.Texte.startsWith(c.Debut)) << m.Texte.toStdString();
        // The box as the screens show it: its keys on No.
        EXPECT_EQ(BoutonQuiGarde(m.Genre, m.Boutons), TypeBoutonMessage::BMS_Non);
        EXPECT_EQ(DecrireBoiteMessageSimple(m.Texte, m.Titre, m.Boutons, m.Genre).Defaut, mrNo);
        EXPECT_TRUE(c.Garde());
    }
}

} // namespace
