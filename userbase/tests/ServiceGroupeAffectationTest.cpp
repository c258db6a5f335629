/*
 * Checks the services that create, change and delete user groups and the assignments of users to
 * data servers. A test prepares its articles through the fixture, clears the journal of
 * notifications, makes its call through a service, then reads the tables directly to see what was
 * stored. An accepted write leaves one journal line per changed article and a refused one leaves
 * none, so the clearing has to come after the preparation. Rights are tested by switching the
 * acting user with Agir, which also has to wait until the preparation is done.
 */
#include "serialisation/InfoServiceInvocable.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Expected word for word when the built-in group, marked as a default article in SetUp, is renamed
// or deleted.
const QString ParDefaut = u"Le traitement n'est pas autorisé sur un article par défaut"_s;

// The base with its built-in administrators group, one data server, and users to assign.
class ServiceGroupeAffectation : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        TBaseServicesEssai::SetUp();
        {
            // The system scope covers the making of the first administrators group and ends with
            // the block, so the calls of the tests themselves run outside it.
            TPorteeTravailSysteme systeme;
            Administration = CreerGroupe(TypeGenreAutorisation::GA_Admin, u"Administration"_s);
        }
        // The table is told which group is the administrators' one and that it is a default
        // article. Both need the number, so the group must exist first. The second call is what
        // the refusals with ParDefaut rest on.
        G()->SetNumeroGroupeAdministrateurs(Administration);
        G()->AjouterArticleParDefaut(Administration);
        S1 = Serveur(u"S1"_s);
        Ecoute.Journal.clear();
    }

    Ref<IServiceGroupeUtilisateurs> SG() const { return Liste->GetService<IServiceGroupeUtilisateurs>(); }
    Ref<IServiceAffectationUtilisateur> SA() const { return Liste->GetService<IServiceAffectationUtilisateur>(); }
    TXiGroupeUtilisateurs* G() const { return BaseXi->XiGroupeUtilisateurs(); }
    TXiAffectationUtilisateur* A() const { return BaseXi->XiAffectationUtilisateur(); }

    // Creates through the service, so its rules apply and a refusal leaves as an exception. The
    // connection is allowed for one kind of client and not for the other, which lets a test see
    // that both values are kept.
    uint32_t CreerGroupe(TypeGenreAutorisation ANiveau, const QString& ANom,
                         const TypeDroitsGenreClientMetier& ADroits = TypeDroitsGenreClientMetier())
    {
        TypeConnexionAutoriseeGenreClientMetier connexion;
        connexion[TypeGenreClientMetier::GCM_VIESCOLAIRE] = true;
        uint32_t numero = 0;
        SG()->Creer(ANiveau, ANom, connexion, ADroits, numero);
        return numero;
    }
    // The order is server, user, group. All three are plain integers, so the compiler does not
    // notice a swap.
    uint32_t Assigner(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        uint32_t numero = 0;
        SA()->Creer(AServeur, AUtilisateur, AGroupe, numero);
        return numero;
    }
    // Reads the table and not the service, to check what is really stored.
    TypeGroupeUtilisateurs LireGroupe(uint32_t ANumero)
    {
        TypeGroupeUtilisateurs g;
        G()->GetArticle(ANumero, g);
        return g;
    }
    // Services take numbers while the journal shows idents. For an article about to be deleted,
    // the ident has to be asked for beforehand.
    uint32_t IdentGroupe(uint32_t ANumero) { return G()->IdentParNumero(ANumero); }
    uint32_t IdentAffectation(uint32_t ANumero) { return A()->IdentParNumero(ANumero); }

    uint32_t Administration = 0;
    uint32_t S1 = 0;
};

} // namespace

// ---- groups --------------------------------------------------------------------------------

TEST_F(ServiceGroupeAffectation, BothServicesAreReachedThroughTheListWithNumbersAsIdents)
{
    ASSERT_TRUE(Liste->ProxyRecense(IServiceGroupeUtilisateurs::IID));
    ASSERT_TRUE(Liste->ProxyRecense(IServiceAffectationUtilisateur::IID));
    // IInterface's three, then each service's own in slot order.
    ASSERT_EQ(ServiceGroupe->InfoService()->GetNombreMethodes(), 10);
    EXPECT_EQ(ServiceGroupe->InfoService()->GetInfoMethodeDIndice(3)->FNom, u"Creer"_s);
    EXPECT_EQ(ServiceGroupe->InfoService()->GetInfoMethodeDIndice(9)->FNom, u"Supprimer"_s);
    ASSERT_EQ(ServiceAffectation->InfoService()->GetNombreMethodes(), 6);
    EXPECT_EQ(ServiceAffectation->InfoService()->GetInfoMethodeDIndice(4)->FNom, u"ModifierGroupe"_s);
    // Pairs a parameter with the table whose articles it numbers. One method can mix several
    // tables: the creation of an assignment names four.
    const struct
    {
        IInfoServiceInvocable* Info;
        const char* Methode;
        const char* Parametre;
        TCustomXi* Table;
    } numeros[] = {
        {ServiceGroupe->InfoService().get(), "Creer", "ANumeroCree", G()},
        {ServiceGroupe->InfoService().get(), "ModifierOptionsDeconnexionAutomatique", "ANumeroGroupeUtilisateurs", G()},
        {ServiceGroupe->InfoService().get(), "Supprimer", "ANumeroGroupeUtilisateurs", G()},
        {ServiceAffectation->InfoService().get(), "Creer", "ANumeroServeurDonnees", BaseXi->XiServeurDonnees()},
        {ServiceAffectation->InfoService().get(), "Creer", "ANumeroUtilisateur", U()},
        {ServiceAffectation->InfoService().get(), "Creer", "ANumeroGroupe", G()},
        {ServiceAffectation->InfoService().get(), "Creer", "ANumeroCree", A()},
        {ServiceAffectation->InfoService().get(), "ModifierGroupe", "ANumeroGroupe", G()},
        {ServiceAffectation->InfoService().get(), "Supprimer", "ANumeroAffectationUtilisateur", A()},
    };
    for (const auto& n : numeros) {
        SCOPED_TRACE(std::string(n.Methode) + " " + n.Parametre);
        Ref<ISerialisateurParametre> serialisateur = n.Info->GetInfoMethodeDeNom(QString::fromLatin1(n.Methode))
                                                         ->GetSerialisateurParametre(QString::fromLatin1(n.Parametre));
        // A parameter described as an ordinary integer would have another serialiser and give null
        // here. The table is then compared as well, since a number looked up in the wrong table
        // would stand for an unrelated article.
        auto* numero = dynamic_cast<TSerialisateurNumeroArticle*>(serialisateur.get());
        ASSERT_NE(numero, nullptr);
        EXPECT_EQ(numero->Table(), n.Table);
    }
}

TEST_F(ServiceGroupeAffectation, CreationKeepsOneAdministratorsGroupAndTheGivenValues)
{
    TypeDroitsGenreClientMetier droits;
    // Exactly 32 bytes, the longest table of rights accepted; 33 are refused in the next test.
    droits[TypeGenreClientMetier::GCM_ZUB] = std::vector<uint8_t>(32, 0xFF);
    droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {0x01, 0x80};
    EXPECT_EQ(MessageLeve([&] { CreerGroupe(TypeGenreAutorisation::GA_Admin, u"Admins 2"_s); }),
              u"un groupe utilisateurs de type \"Admin\" existe déjà !!"_s);
    // The name is the table's business, and an empty one is accepted.
    const uint32_t consult = CreerGroupe(TypeGenreAutorisation::GA_Consult, QString(), droits);
    ASSERT_NE(consult, 0u);
    const TypeGroupeUtilisateurs g = LireGroupe(consult);
    EXPECT_EQ(g.Autorisations, TypeGenreAutorisation::GA_Consult);
    EXPECT_TRUE(g.Nom.isEmpty());
    EXPECT_FALSE(g.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB]);
    EXPECT_TRUE(g.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
    EXPECT_EQ(g.Droits, droits);
    // The rest from the table's defaults.
    EXPECT_EQ(g.DelaiDeconnexion, 900u);
    EXPECT_FALSE(g.DeconnexionAuto);
    EXPECT_TRUE(g.Synchronise);
    // A single line also shows that the refused "Admins 2" told nothing.
    EXPECT_EQ(Ecoute.Journal, QStringList{u"G C %1"_s.arg(IdentGroupe(consult))});
    // A name already used is refused by the table, unchanged.
    EXPECT_ANY_THROW(CreerGroupe(TypeGenreAutorisation::GA_Modif, u"administration"_s));
    // Once no group has the level any more, one may be made again.
    SG()->ModifierAutorisation(Administration, TypeGenreAutorisation::GA_Modif);
    EXPECT_NE(CreerGroupe(TypeGenreAutorisation::GA_Admin, u"Admins 2"_s), 0u);
}

TEST_F(ServiceGroupeAffectation, EachModificationWritesItsFieldOrIsRefused)
{
    const uint32_t n = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    const std::vector<uint8_t> trente_deux(32, 0x5A);
    // The rows run in order on the same stored groups and some build on earlier ones: the refusal
    // of 33 bytes expects the 32 written before it, and the refusal of -1 expects the zero delay
    // of the row above. Moving a row can break those after it.
    const struct
    {
        const char* Nom;
        uint32_t Groupe;
        std::function<void(uint32_t)> Appel;
        QString Message; // empty: accepted
        // Runs after a refusal too, where it describes the value that must have stayed.
        std::function<bool(const TypeGroupeUtilisateurs&)> Verifier;
    } cas[] = {
        {"level", n, [&](uint32_t x) { SG()->ModifierAutorisation(x, TypeGenreAutorisation::GA_Consult); }, QString(),
         [](auto& g) { return g.Autorisations == TypeGenreAutorisation::GA_Consult; }},
        {"level of the administrators group", Administration,
         [&](uint32_t x) { SG()->ModifierAutorisation(x, TypeGenreAutorisation::GA_Modif); }, QString(),
         [](auto& g) { return g.Autorisations == TypeGenreAutorisation::GA_Modif; }},
        {"name", n, [&](uint32_t x) { SG()->ModifierNom(x, u"Autre"_s); }, QString(),
         [](auto& g) { return g.Nom == u"Autre"_s; }},
        {"name of the administrators group", Administration, [&](uint32_t x) { SG()->ModifierNom(x, u"Autre 2"_s); },
         ParDefaut, [](auto& g) { return g.Nom == u"Administration"_s; }},
        {"rights of 32 bytes", n,
         [&](uint32_t x) { SG()->ModifierDroits(x, TypeGenreClientMetier::GCM_ZUB, trente_deux); }, QString(),
         [&](auto& g) { return g.Droits[TypeGenreClientMetier::GCM_ZUB] == trente_deux; }},
        {"rights emptied", n, [&](uint32_t x) { SG()->ModifierDroits(x, TypeGenreClientMetier::GCM_VIESCOLAIRE, {}); },
         QString(), [](auto& g) { return g.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE].empty(); }},
        {"rights of 33 bytes", n,
         [&](uint32_t x) { SG()->ModifierDroits(x, TypeGenreClientMetier::GCM_ZUB, std::vector<uint8_t>(33, 1)); },
         u"Droits fonctionnels refusés : 33 octets pour 32 au plus"_s,
         [&](auto& g) { return g.Droits[TypeGenreClientMetier::GCM_ZUB] == trente_deux; }},
        {"connection allowed", n,
         [&](uint32_t x) { SG()->ModifierConnexionAutorisee(x, TypeGenreClientMetier::GCM_ZUB, true); }, QString(),
         [](auto& g) { return g.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB]; }},
        {"disconnection off keeps the delay", n,
         [&](uint32_t x) { SG()->ModifierOptionsDeconnexionAutomatique(x, false, 60); }, QString(),
         [](auto& g) { return !g.DeconnexionAuto && g.DelaiDeconnexion == 60u; }},
        {"disconnection on, zero delay", n,
         [&](uint32_t x) { SG()->ModifierOptionsDeconnexionAutomatique(x, true, 0); }, QString(),
         [](auto& g) { return g.DeconnexionAuto && g.DelaiDeconnexion == 0u; }},
        {"negative delay", n, [&](uint32_t x) { SG()->ModifierOptionsDeconnexionAutomatique(x, true, -1); },
         u"Délai de déconnexion automatique refusé : -1 secondes est négatif"_s,
         [](auto& g) { return g.DeconnexionAuto && g.DelaiDeconnexion == 0u; }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        // An empty message means that nothing was raised, so one comparison serves accepted and
        // refused rows alike.
        EXPECT_EQ(MessageLeve([&] { c.Appel(c.Groupe); }), c.Message);
        EXPECT_TRUE(c.Verifier(LireGroupe(c.Groupe)));
        EXPECT_EQ(Ecoute.Journal,
                  c.Message.isEmpty() ? QStringList{u"G M %1"_s.arg(IdentGroupe(c.Groupe))} : QStringList());
        // A missing group, number 0 included, is refused and nothing is told.
        Ecoute.Journal.clear();
        for (const uint32_t absent : {0u, 999u}) {
            // Rows that are refused anyway are left out, as their own check may stop the call
            // before the group is looked for, with another exception.
            if (c.Message.isEmpty()) {
                EXPECT_THROW(c.Appel(absent), EExceptionArticleInexistant);
            }
        }
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
    // Rights that do not fit are refused at creation too, whichever kind of client carries them.
    for (const TypeGenreClientMetier genre : {TypeGenreClientMetier::GCM_ZUB, TypeGenreClientMetier::GCM_VIESCOLAIRE}) {
        TypeDroitsGenreClientMetier droits;
        // Twice the limit, under one kind of client at a time, so that a check covering only one
        // of them would be caught.
        droits[genre] = std::vector<uint8_t>(64, 0xFF);
        EXPECT_EQ(MessageLeve([&] { CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Trop"_s, droits); }),
                  u"Droits fonctionnels refusés : 64 octets pour 32 au plus"_s);
    }
    // Number 0 means that no group has this name: neither refused creation left one behind.
    EXPECT_EQ(G()->NumeroParNom(u"Trop"_s), 0u);
}

TEST_F(ServiceGroupeAffectation, GroupDeletionTakesTheAssignmentsFirstInOneCommit)
{
    const uint32_t groupe = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    const uint32_t autre = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Autre"_s);
    const uint32_t a = NouvelUtilisateur(u"a", u"A");
    const uint32_t b = NouvelUtilisateur(u"b", u"B");
    const uint32_t s2 = Serveur(u"S2"_s);
    // Two assignments of the group on different servers, and a third on s2 that belongs to another
    // group and must survive. A user may have one assignment per server, so the first user can be
    // on both.
    const uint32_t a1 = Assigner(S1, a, groupe);
    const uint32_t a2 = Assigner(s2, b, groupe);
    const uint32_t gardee = Assigner(s2, a, autre);
    // Built before the deletion, while the idents can still be read. The group comes last, after
    // the assignments that refer to it.
    const QStringList attendu{u"A S %1"_s.arg(IdentAffectation(a1)), u"A S %1"_s.arg(IdentAffectation(a2)),
                              u"G S %1"_s.arg(IdentGroupe(groupe))};
    Ecoute.Journal.clear();
    SG()->Supprimer(groupe);
    EXPECT_EQ(Ecoute.Journal, attendu);
    EXPECT_FALSE(G()->Existe(groupe));
    EXPECT_FALSE(A()->Existe(a1));
    EXPECT_FALSE(A()->Existe(a2));
    EXPECT_TRUE(A()->Existe(gardee));
    // The deletion must also close the transaction it worked in.
    EXPECT_FALSE(Base->GetTransactionCourante());
}

TEST_F(ServiceGroupeAffectation, RefusedGroupDeletionsDeleteNothing)
{
    const uint32_t a = NouvelUtilisateur(u"a", u"A");
    // Gives the built-in group an assignment, so that a refusal coming after the assignments were
    // removed, without undoing that, would be seen.
    const uint32_t adm = Assigner(S1, a, Administration);
    Ecoute.Journal.clear();
    EXPECT_EQ(MessageLeve([&] { SG()->Supprimer(Administration); }), ParDefaut);
    EXPECT_THROW(SG()->Supprimer(0), EExceptionArticleInexistant);
    EXPECT_THROW(SG()->Supprimer(999), EExceptionArticleInexistant);
    EXPECT_TRUE(G()->Existe(Administration));
    EXPECT_TRUE(A()->Existe(adm));
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
}

// A hook that refuses to let one article of its table go, and keeps no state of its own.
class THookRefusSuppressionGroupe : public THookXi
{
public:
    // Tied to one article by its number. Other deletions in the same table are accepted.
    THookRefusSuppressionGroupe(TCustomXi* AXi, uint32_t ANumero) : THookXi(AXi), FNumero(ANumero) {}
    bool AccepterSuppression(uint32_t ANumero, const void*) override { return ANumero != FNumero; }
    // With no state to keep per transaction there is nothing to create here, nor to undo or
    // confirm in the two methods below.
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

private:
    uint32_t FNumero;
};

TEST_F(ServiceGroupeAffectation, AFailedGroupDeletionKeepsEverythingAndTellsNoOne)
{
    const uint32_t groupe = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    std::vector<uint32_t> affectations;
    for (const char16_t* login : {u"a", u"b", u"c"})
        affectations.push_back(Assigner(S1, NouvelUtilisateur(login, login), groupe));
    // The group itself refuses to go, after its assignments went.
    TObjetPossede<THookRefusSuppressionGroupe> hook(::orv::Creer<THookRefusSuppressionGroupe>(G(), groupe));
    // The hook refuses only when the group's turn comes, which makes the deletion fail halfway. It
    // is removed again before the second attempt and before the object is destroyed.
    G()->AjouterHook(hook.get());
    Ecoute.Journal.clear();
    EXPECT_ANY_THROW(SG()->Supprimer(groupe));
    G()->RetirerHook(hook.get());
    // The assignments had already gone inside the transaction when the group refused, yet nothing
    // was told: the rollback has to restore them and drop their notifications as well.
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    EXPECT_TRUE(G()->Existe(groupe));
    for (const uint32_t a : affectations) {
        EXPECT_TRUE(A()->Existe(a));
    }
    EXPECT_FALSE(Base->GetTransactionCourante());
    // The same call succeeds once the hook is gone, which shows that the failure left nothing
    // blocked. Three assignments and the group make four lines.
    SG()->Supprimer(groupe);
    EXPECT_EQ(Ecoute.Journal.size(), 4);
}

TEST_F(ServiceGroupeAffectation, AnAdministratorMayDeleteTheGroupHoldingHisOwnLastAdministration)
{
    // An administrators group of his own, made by promotion, on the only server he administers:
    // his right holds for the whole deletion even once his assignment in it is gone.
    const uint32_t chefs = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Chefs"_s);
    // The built-in group has to give up the level before the other takes it, since only one group
    // may hold it at a time.
    SG()->ModifierAutorisation(Administration, TypeGenreAutorisation::GA_Modif);
    SG()->ModifierAutorisation(chefs, TypeGenreAutorisation::GA_Admin);
    const uint32_t chef = NouvelUtilisateur(u"chef", u"Chef");
    const uint32_t autre = NouvelUtilisateur(u"autre", u"Autre");
    const uint32_t s2 = Serveur(u"S2"_s);
    Assigner(S1, chef, chefs);
    Assigner(s2, autre, chefs);
    // From here on the calls are judged by the rights of this user, so the groups, users and
    // assignments above had to be made first.
    Gestion->Agir(chef);
    Ecoute.Journal.clear();
    SG()->Supprimer(chefs);
    EXPECT_FALSE(G()->Existe(chefs));
    // Two assignments and the group. The acting user's own assignment is among them, so a right
    // checked again at each step could have stopped the deletion midway.
    EXPECT_EQ(Ecoute.Journal.size(), 3);
    // And now he administers nothing.
    EXPECT_EQ(MessageLeve([&] { CreerGroupe(TypeGenreAutorisation::GA_Modif, u"X"_s); }),
              ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
}

// ---- assignments ---------------------------------------------------------------------------

TEST_F(ServiceGroupeAffectation, AssignmentRules)
{
    const uint32_t modif = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    const uint32_t possible = NouvelUtilisateur(u"possible", u"Possible");
    const uint32_t jamais = NouvelUtilisateur(u"jamais", u"Jamais");
    // The other user is left as created and is accepted among the administrators, so a new user
    // may administer unless this is taken away.
    Service->ModifierAdminPotentiel(jamais, false);
    const uint32_t s2 = Serveur(u"S2"_s);
    const QString refus = u"utilisateur non administrateur !!!"_s;
    // A question mark as message stands for any refusal that is not empty, used where the wording
    // belongs to the table. A missing article is told apart by its exception type and has no
    // message here.
    const struct
    {
        const char* Nom;
        uint32_t Serveur;
        uint32_t Utilisateur;
        uint32_t Groupe;
        QString Message;
        bool Inexistant;
    } cas[] = {
        {"a potential administrator into the administrators group", S1, possible, Administration, QString(), false},
        {"a user who may not administer into it", S1, jamais, Administration, refus, false},
        {"the same user into another group", S1, jamais, modif, QString(), false},
        {"a missing user into the administrators group", s2, 999, Administration, QString(), true},
        {"a second assignment on one server", S1, possible, modif, u"?"_s, false},
        {"a missing group", s2, possible, 999, u"?"_s, false},
        {"a missing server", 999, possible, modif, u"?"_s, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        const int32_t avant = A()->NombreArticles();
        // Starts at a value other than 0, so the check after a refusal proves that the service
        // itself sets the number to 0.
        uint32_t cree = 1234;
        QString message;
        bool inexistant = false;
        try {
            SA()->Creer(c.Serveur, c.Utilisateur, c.Groupe, cree);
        } catch (const EExceptionArticleInexistant&) {
            // Caught before the general handler, which would otherwise take it and lose the
            // difference between a missing article and another refusal.
            inexistant = true;
        } catch (const std::exception& AException) {
            message = MessageException(AException);
        }
        EXPECT_EQ(inexistant, c.Inexistant);
        if (c.Message == u"?"_s) {
            // The table's own refusal.
            EXPECT_FALSE(message.isEmpty());
        } else {
            EXPECT_EQ(message, c.Message);
        }
        if (message.isEmpty() && !inexistant) {
            TypeAffectationUtilisateur a;
            A()->GetArticle(cree, a);
            EXPECT_EQ(a.NumeroServeurDonnees, c.Serveur);
            EXPECT_EQ(a.NumeroUtilisateur, c.Utilisateur);
            EXPECT_EQ(a.NumeroGroupeUtilisateurs, c.Groupe);
            EXPECT_TRUE(a.Synchronise);
            EXPECT_EQ(Ecoute.Journal, QStringList{u"A C %1"_s.arg(a.Ident)});
        } else {
            EXPECT_EQ(cree, 0u);
            EXPECT_EQ(A()->NombreArticles(), avant);
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
    }
}

TEST_F(ServiceGroupeAffectation, MovingAnAssignmentNeedsAGroupButNotTheAdministratorRule)
{
    const uint32_t modif = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    const uint32_t jamais = NouvelUtilisateur(u"jamais", u"Jamais");
    Service->ModifierAdminPotentiel(jamais, false);
    // Accepted, as an ordinary group is open to a user who may not administer.
    const uint32_t a = Assigner(S1, jamais, modif);
    Ecoute.Journal.clear();
    // Group 0, an unknown group and an unknown assignment are refused in the same way, before
    // anything is written.
    EXPECT_THROW(SA()->ModifierGroupe(a, 0), EExceptionArticleInexistant);
    EXPECT_THROW(SA()->ModifierGroupe(a, 999), EExceptionArticleInexistant);
    EXPECT_THROW(SA()->ModifierGroupe(999, modif), EExceptionArticleInexistant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // The move the title speaks of: creating this assignment directly among the administrators
    // would be refused, while moving an existing one there passes.
    SA()->ModifierGroupe(a, Administration);
    TypeAffectationUtilisateur lu;
    A()->GetArticle(a, lu);
    EXPECT_EQ(lu.NumeroGroupeUtilisateurs, Administration);
    EXPECT_EQ(Ecoute.Journal, QStringList{u"A M %1"_s.arg(IdentAffectation(a))});
}

TEST_F(ServiceGroupeAffectation, AssignmentDeletion)
{
    const uint32_t a = Assigner(S1, NouvelUtilisateur(u"a", u"A"), Administration);
    // Kept now, because the journal line of the deletion is compared with it once the article is
    // gone.
    const uint32_t ident = IdentAffectation(a);
    Ecoute.Journal.clear();
    EXPECT_THROW(SA()->Supprimer(0), EExceptionArticleInexistant);
    EXPECT_THROW(SA()->Supprimer(999), EExceptionArticleInexistant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    SA()->Supprimer(a);
    EXPECT_FALSE(A()->Existe(a));
    EXPECT_EQ(Ecoute.Journal, QStringList{u"A S %1"_s.arg(ident)});
}

// ---- rights --------------------------------------------------------------------------------

TEST_F(ServiceGroupeAffectation, EveryWriteNeedsTheRightOfTheActingUser)
{
    const uint32_t modif = CreerGroupe(TypeGenreAutorisation::GA_Modif, u"Modif"_s);
    const uint32_t simple = NouvelUtilisateur(u"simple", u"Simple");
    const uint32_t cible = NouvelUtilisateur(u"cible", u"Cible");
    // One actor has an ordinary assignment, without the right to write. The guest is given the
    // strongest one, so his refusal cannot come from a lack of assignment.
    Assigner(S1, simple, modif);
    // The guest is refused even where his assignments would make him an administrator.
    Assigner(S1, Inv, Administration);
    // On a second server, which leaves the target user free on S1. The assignment tried below
    // would thus be valid in itself, and only the right can refuse it.
    const uint32_t affectation = Assigner(Serveur(u"S2"_s), cible, modif);
    const QString refus = ServiceBaseUtilisateurs_RS_DroitEcritureRefuse();
    // Ten writes: the seven of the group service and the three of the assignment service. A new
    // method that writes should get its row here.
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } ecritures[] = {
        {"group Creer", [&] { CreerGroupe(TypeGenreAutorisation::GA_Consult, u"N"_s); }},
        {"ModifierAutorisation", [&] { SG()->ModifierAutorisation(modif, TypeGenreAutorisation::GA_Admin); }},
        {"ModifierNom", [&] { SG()->ModifierNom(modif, u"N"_s); }},
        {"ModifierDroits", [&] { SG()->ModifierDroits(modif, TypeGenreClientMetier::GCM_ZUB, {1}); }},
        {"ModifierConnexionAutorisee",
         [&] { SG()->ModifierConnexionAutorisee(modif, TypeGenreClientMetier::GCM_ZUB, true); }},
        {"ModifierOptionsDeconnexionAutomatique", [&] { SG()->ModifierOptionsDeconnexionAutomatique(modif, true, 5); }},
        {"group Supprimer", [&] { SG()->Supprimer(modif); }},
        {"assignment Creer", [&] { Assigner(S1, cible, modif); }},
        {"ModifierGroupe", [&] { SA()->ModifierGroupe(affectation, Administration); }},
        {"assignment Supprimer", [&] { SA()->Supprimer(affectation); }},
    };
    const TypeGroupeUtilisateurs avant = LireGroupe(modif);
    for (const uint32_t acteur : {simple, Inv}) {
        // Set after the preparation, since neither of these two users could have made the groups
        // and assignments above.
        Gestion->Agir(acteur);
        for (const auto& e : ecritures) {
            SCOPED_TRACE(e.Nom);
            Ecoute.Journal.clear();
            const int32_t groupes = G()->NombreArticles();
            const int32_t affectations = A()->NombreArticles();
            // The exact message matters: another refusal would mean that the call went past the
            // check of rights.
            EXPECT_EQ(MessageLeve(e.Appel), refus);
            EXPECT_EQ(G()->NombreArticles(), groupes);
            EXPECT_EQ(A()->NombreArticles(), affectations);
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
    }
    // Equal counts do not show a changed field, so the whole group is compared with its state
    // before the attempts.
    EXPECT_EQ(LireGroupe(modif), avant);
}

} // namespace orv
