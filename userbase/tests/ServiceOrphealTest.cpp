/*
 * Tests the online-account service over a base holding both accounts and users, then the service
 * that answers a published list's network identifier. The account tests write through the service
 * and read the rows straight from the table, so what was stored is checked apart from what a call
 * answered. They cover the account's states, changes of missing accounts, the acting user's
 * rights, and the user service's creation of an account linked to a user. The last test builds its
 * own bases and lists, and swaps the current base under a live service.
 */
#include "tables/file/NetException.h"
#include "userbase/ImplServiceCP_Orpheal.h"
#include "userbase/ServiceBasePubliee.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// The user base's services with the online-account service in the same list.
class ServiceOrpheal : public TBaseServicesEssai
{
protected:
    // The service works on the same table that O() returns, which is what lets a test compare a
    // call with the row it left.
    ServiceOrpheal() { Comptes = CreerRef<TServiceOrpheal>(Liste, BaseXi.get(), BaseXi->XiOrpheal()); }

    TypeMotDePasseChiffre MotDePasse(const QString& AClair)
    {
        TypeMotDePasseChiffre mdp;
        mdp.SetEnClair(AClair);
        return mdp;
    }
    // An exception from Creer passes through to the caller, which the rights test relies on to
    // collect the refusal. The number starts at 0, so a test can tell that no account was made.
    uint32_t NouveauCompte(const QString& AEmail)
    {
        uint32_t numero = 0;
        Comptes->Creer(AEmail, MotDePasse(u"secret"_s), numero);
        return numero;
    }
    // Returns a copy of the row as it stands now. It does not follow later writes, so a test must
    // call this again after each change it wants to see.
    TypeOrpheal Compte(uint32_t ANumero)
    {
        TypeOrpheal compte;
        O()->GetArticle(ANumero, compte);
        return compte;
    }
    TXiOrpheal* O() const { return BaseXi->XiOrpheal(); }
    Ref<IServiceUtilisateur> S() const { return Liste->GetService<IServiceUtilisateur>(); }

    Ref<TServiceOrpheal> Comptes;
};

TEST_F(ServiceOrpheal, AnAccountGoesThroughItsLifeAndNoPeerHearsOfIt)
{
    const uint32_t n = NouveauCompte(u"j@d.fr"_s);
    ASSERT_NE(n, 0u);
    TypeOrpheal compte = Compte(n);
    EXPECT_EQ(compte.Email, u"j@d.fr"_s);
    EXPECT_EQ(compte.MotDePasse.GetEnClair(), u"secret"_s);
    EXPECT_EQ(compte.Etat, TypeEtatOrpheal::ELE_DemandeCreation);
    EXPECT_TRUE(compte.Guid.isEmpty());
    EXPECT_TRUE(compte.Details.isEmpty());

    // Each answers nil on success.
    EXPECT_FALSE(Comptes->ModifierSurSuccesCreation(n, u"{G-1}"_s));
    compte = Compte(n);
    EXPECT_EQ(compte.Guid, u"{G-1}"_s);
    EXPECT_EQ(compte.Etat, TypeEtatOrpheal::ELE_Normal);

    EXPECT_FALSE(Comptes->ModifierMotDePasse(n, MotDePasse(u"autre"_s)));
    EXPECT_FALSE(Comptes->ModifierEmail(n, u"k@d.fr"_s));
    compte = Compte(n);
    EXPECT_EQ(compte.MotDePasse.GetEnClair(), u"autre"_s);
    EXPECT_EQ(compte.Email, u"k@d.fr"_s);
    EXPECT_EQ(compte.Etat, TypeEtatOrpheal::ELE_Normal);
    // The journal is never cleared in this test, so it covers the creation as well as the three
    // changes. On failure the entries heard are printed.
    EXPECT_TRUE(Ecoute.Journal.isEmpty()) << Ecoute.Journal.join(u", "_s).toStdString();
}

TEST_F(ServiceOrpheal, AFailedCreationKeepsItsTextAndItsStateThroughLaterChanges)
{
    const uint32_t n = NouveauCompte(u"j@d.fr"_s);
    EXPECT_FALSE(Comptes->ModifierSurEchecCreation(n, u"adresse déjà prise"_s));
    EXPECT_FALSE(Comptes->ModifierEmail(n, u"k@d.fr"_s));
    EXPECT_FALSE(Comptes->ModifierMotDePasse(n, MotDePasse(u"autre"_s)));
    // Read only after all three calls, so a change of address or password that reset the state or
    // wiped the failure text would show here.
    const TypeOrpheal compte = Compte(n);
    EXPECT_TRUE(compte.Guid.isEmpty());
    EXPECT_EQ(compte.Details, u"adresse déjà prise"_s);
    EXPECT_EQ(compte.Etat, TypeEtatOrpheal::ELE_EchecCreation);
    EXPECT_EQ(compte.Email, u"k@d.fr"_s);
}

TEST_F(ServiceOrpheal, AChangeOfAMissingAccountRaisesAndWritesNothing)
{
    const uint32_t n = NouveauCompte(u"j@d.fr"_s);
    const TypeOrpheal avant = Compte(n);
    const TypeMotDePasseChiffre mdp = MotDePasse(u"autre"_s);
    // Each entry takes the number as a parameter, so the same four calls can be run against every
    // absent number.
    const struct
    {
        const char* Nom;
        std::function<void(uint32_t)> Appel;
    } modifications[] = {
        {"ModifierSurSuccesCreation", [&](uint32_t N) { Comptes->ModifierSurSuccesCreation(N, u"{G}"_s); }},
        {"ModifierSurEchecCreation", [&](uint32_t N) { Comptes->ModifierSurEchecCreation(N, u"x"_s); }},
        {"ModifierEmail", [&](uint32_t N) { Comptes->ModifierEmail(N, u"x@y.fr"_s); }},
        {"ModifierMotDePasse", [&](uint32_t N) { Comptes->ModifierMotDePasse(N, mdp); }},
    };
    for (const auto& m : modifications) {
        SCOPED_TRACE(m.Nom);
        // Only account n exists, so both values miss: with n = 1 the numbers tried are 0 and 2.
        for (const uint32_t absent : {0u, n + 1}) {
            EXPECT_THROW(m.Appel(absent), EExceptionArticleInexistant);
        }
        // The count shows that no row was added for the absent number, and the comparison that the
        // existing account was not changed in its place.
        EXPECT_EQ(O()->NombreArticles(), 1);
        EXPECT_EQ(Compte(n), avant);
    }
}

TEST_F(ServiceOrpheal, WritesNeedTheRightOfTheActingUser)
{
    const uint32_t serveur = Serveur(u"S1"_s);
    const uint32_t admin = Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
    const uint32_t modif = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t administrateur = NouvelUtilisateur(u"adm", u"Adm");
    const uint32_t simple = NouvelUtilisateur(u"simple", u"Simple");
    Affecter(serveur, administrateur, admin);
    Affecter(serveur, simple, modif);
    // The guest gets the same administrator group as the user who is allowed below, so his refusal
    // cannot come from a missing assignment.
    Affecter(serveur, Inv, admin);
    const uint32_t n = NouveauCompte(u"j@d.fr"_s);
    const QString refus = ServiceBaseUtilisateurs_RS_DroitEcritureRefuse();
    const TypeMotDePasseChiffre mdp = MotDePasse(u"autre"_s);

    const struct
    {
        const char* Nom;
        std::function<void()> Contexte;
        bool Autorise;
    } cas[] = {
        {"the super user", [&] { Gestion->Agir(Spr); }, true},
        {"an administrator of a server", [&] { Gestion->Agir(administrateur); }, true},
        {"a user who administers no server", [&] { Gestion->Agir(simple); }, false},
        {"the guest", [&] { Gestion->Agir(Inv); }, false},
        {"nobody", [&] { Gestion->Reinitialiser(); }, false},
    };
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } ecritures[] = {
        {"Creer", [&] { NouveauCompte(u"x@y.fr"_s); }},
        {"ModifierSurSuccesCreation", [&] { Comptes->ModifierSurSuccesCreation(n, u"{G}"_s); }},
        {"ModifierSurEchecCreation", [&] { Comptes->ModifierSurEchecCreation(n, u"x"_s); }},
        {"ModifierEmail", [&] { Comptes->ModifierEmail(n, u"x@y.fr"_s); }},
        {"ModifierMotDePasse", [&] { Comptes->ModifierMotDePasse(n, mdp); }},
    };
    // Every acting user is tried with every write, 5 by 5, so 25 pairs run on the same account n.
    for (const auto& c : cas) {
        for (const auto& e : ecritures) {
            SCOPED_TRACE(std::string(c.Nom) + " / " + e.Nom);
            // The previous pair left its own acting user in place, so each pair starts again from
            // the super user.
            Gestion->DefinirSuperUtilisateur();
            // Taken anew for each pair because the allowed writes really change the table: after
            // the two allowed users have run Creer, the count is 3, no longer 1.
            const int32_t comptes = O()->NombreArticles();
            const TypeOrpheal avant = Compte(n);
            c.Contexte();
            const QString message = MessageLeve(e.Appel);
            // An empty message means that nothing was raised.
            EXPECT_EQ(message, c.Autorise ? QString() : refus);
            if (!c.Autorise) {
                EXPECT_EQ(O()->NombreArticles(), comptes);
                EXPECT_EQ(Compte(n), avant);
            }
        }
    }
}

TEST_F(ServiceOrpheal, AUserIsLinkedToANewAccountAndHisChangeIsTold)
{
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    // Drops whatever the user's creation told, so that the journal compared below holds only the
    // effect of the link.
    Ecoute.Journal.clear();
    S()->CreerOrphealUtilisateur(u, u"j@d.fr"_s, MotDePasse(u"secret"_s));
    const uint32_t compte = Lire(u).NumeroOrpheal;
    ASSERT_NE(compte, 0u);
    EXPECT_EQ(Compte(compte).Email, u"j@d.fr"_s);
    EXPECT_EQ(Compte(compte).Etat, TypeEtatOrpheal::ELE_DemandeCreation);
    // Exactly one entry is expected, carrying the user's ident rather than his number; the new
    // account adds none of its own.
    EXPECT_EQ(Ecoute.Journal, QStringList{u"U M %1"_s.arg(Ident(u))});
}

TEST_F(ServiceOrpheal, AUserNotLinkedLeavesNoAccountBehind)
{
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    const TypeUtilisateur avant = Lire(u);
    Ecoute.Journal.clear();
    // No user has number 999. The address and password are the ones the linking test uses
    // successfully, so only the missing user can make the call fail.
    EXPECT_THROW(S()->CreerOrphealUtilisateur(999, u"j@d.fr"_s, MotDePasse(u"secret"_s)), EExceptionArticleInexistant);
    Gestion->Agir(Inv);
    EXPECT_EQ(MessageLeve([&] { S()->CreerOrphealUtilisateur(u, u"j@d.fr"_s, MotDePasse(u"secret"_s)); }),
              ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    // Checked after both failures: neither the missing user nor the refused guest may leave an
    // unlinked account.
    EXPECT_EQ(O()->NombreArticles(), 0);
    EXPECT_EQ(Lire(u), avant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
}

// ---- the published base --------------------------------------------------------------------

TEST(ServiceBasePubliee, AnswersTheIdentifierOfTheListTheBasePublishesAndOnlyOnceThereIsOne)
{
    TObjetPossede<TBaseXiUTI> baseXi{Creer<TBaseXiUTI>(0)};
    TObjetPossede<TNetBaseTrans> base{Creer<TNetBaseTrans>(0u, nullptr, nullptr, 0u, baseXi.get())};
    TObjetPossede<TListeProxiesServicesInvocables> applicatifs{Creer<TListeProxiesServicesInvocables>()};
    // The service's source captures this variable by reference, so assigning it later changes what
    // the same service sees without building it again.
    TNetBase* courante = nullptr;
    const Ref<TServiceBasePublieeBaseUtilisateurs> service =
        CreerRef<TServiceBasePublieeBaseUtilisateurs>(applicatifs.get(), [&] { return courante; });
    const Ref<IServiceBasePubliee> publie = applicatifs->GetService<IServiceBasePubliee>();
    ASSERT_TRUE(publie);
    const QString introuvable = ServiceBasePubliee_RS_BasePublieeIntrouvable();
    EXPECT_EQ(introuvable, u"Base publiée introuvable"_s);

    // No base loaded yet.
    EXPECT_EQ(MessageLeve([&] { publie->IdentifiantReseauBasePubliee(); }), introuvable);
    // A base that publishes no list of its own.
    courante = base.get();
    // The base is now current but has no list, which must give the same message as having no base.
    base->SetProxiesLocaux(nullptr);
    EXPECT_EQ(MessageLeve([&] { publie->IdentifiantReseauBasePubliee(); }), introuvable);

    base->SetProxiesLocaux(Creer<TListeProxiesServicesInvocables>());
    EXPECT_EQ(publie->IdentifiantReseauBasePubliee(), base->GetProxiesLocaux()->GetIdentifiantReseau());
    // The service is registered in this list, yet must answer for the base's list, not for the one
    // that holds it.
    EXPECT_NE(publie->IdentifiantReseauBasePubliee(), applicatifs->GetIdentifiantReseau());

    // No source at all is the same as no base.
    TObjetPossede<TListeProxiesServicesInvocables> autre{Creer<TListeProxiesServicesInvocables>()};
    const Ref<TServiceBasePublieeBaseUtilisateurs> sansSource =
        CreerRef<TServiceBasePublieeBaseUtilisateurs>(autre.get(), nullptr);
    EXPECT_EQ(MessageLeve([&] { sansSource->IdentifiantReseauBasePubliee(); }), introuvable);
}

} // namespace

} // namespace orv
