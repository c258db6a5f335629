/*
 * Exercises the user service end to end: calls go in through the proxy list, and their effects are
 * read back from the user table and from a journal of what listeners were told. Many tests walk a
 * table of cases, clearing the journal before a call so that its content can be tied to that call.
 * The fixture's manager decides who is acting, and a test that removes it from the extension
 * dictionary puts it back. The last tests leave the service's behaviour aside and check how its
 * parameters are written to and read from bytes.
 */
#include "network/SuiteAppelService.h"
#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/InfoServiceInvocable.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Fixture of the service tests. The helpers they share come from its base class and from
// essai_uti. Since test bodies are members of classes derived from it, its Creer hides the factory
// function of the same name, which has to be written ::orv::Creer there.
class ServiceUtilisateur : public TBaseServicesEssai
{
protected:
    // The service as local callers reach it: through the base's proxy list.
    Ref<IServiceUtilisateur> S() const { return Liste->GetService<IServiceUtilisateur>(); }

    // Creates a user with only a login, a name and a kind; the two other texts are passed empty. A
    // refusal leaves as an exception, so a returned number means that the service accepted the
    // creation.
    uint32_t Creer(const QString& ALogin, const QString& ANom,
                   TypeGenreUtilisateur AGenre = TypeGenreUtilisateur::GU_Standard)
    {
        // Starts at 0, which names no user, so a service that returned without filling the number
        // in would not hand back a plausible one.
        uint32_t numero = 0;
        S()->Creer(QString(), ANom, QString(), Login(ALogin), AGenre, numero);
        return numero;
    }
};

// A hook that refuses to let one article of its table go, and keeps no state of its own.
class THookRefusSuppression : public THookXi
{
public:
    THookRefusSuppression(TCustomXi* AXi, uint32_t ANumero) : THookXi(AXi), FNumero(ANumero) {}
    // False for the one number given at construction, true for the others, so a deletion over
    // several articles can be made to fail at a chosen one.
    bool AccepterSuppression(uint32_t ANumero, const void*) override { return ANumero != FNumero; }
    // There is nothing to remember per transaction, which is why Rollback and Commit have empty
    // bodies.
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

private:
    uint32_t FNumero;
};

} // namespace

// ---- the frame -----------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, IsReachedThroughTheListAndDescribesNumbersAsIdents)
{
    // Fatal on failure, because the next line and S() in general rely on the list knowing this
    // interface.
    ASSERT_TRUE(Liste->ProxyRecense(IServiceUtilisateur::IID));
    // The list must hand back the very object the fixture holds, not a wrapper. Other tests rely
    // on this when they call Service directly for some checks and S() for others.
    EXPECT_EQ(S().get(), static_cast<IServiceUtilisateur*>(Service.get()));
    Ref<IInfoServiceInvocable> info = Service->InfoService();
    ASSERT_TRUE(info);
    // IInterface's three, then the service's sixteen in slot order.
    ASSERT_EQ(info->GetNombreMethodes(), 19);
    // Slots 0 to 2 belong to IInterface, so the service's first method is at 3 and its last at 3 +
    // 16 - 1 = 18. Adding, removing or moving a method shifts these indices and has to be
    // reflected here.
    EXPECT_EQ(info->GetInfoMethodeDIndice(3)->FNom, u"Creer"_s);
    EXPECT_EQ(info->GetInfoMethodeDIndice(18)->FNom, u"Supprimer"_s);
    // Parameters that carry a user's number, whichever way they travel: Creer's is an output, and
    // the array is described through its Elements entry, since it is each element that needs
    // translating.
    const struct
    {
        const char* Methode;
        const char* Parametre;
    } numeros[] = {{"Creer", "ANumeroCree"},
                   {"ModifierNom", "ANumeroUtilisateur"},
                   {"ModifierMotDePasse", "ANumeroUtilisateur"},
                   {"EffacerIdentifiantCASTableau", "ATableauUtilisateurs.Elements"},
                   {"CreerOrphealUtilisateur", "ANumeroUtilisateur"},
                   {"Supprimer", "ANumeroUtilisateur"}};
    for (const auto& n : numeros) {
        SCOPED_TRACE(n.Methode);
        Ref<ISerialisateurParametre> serialisateur = info->GetInfoMethodeDeNom(QString::fromLatin1(n.Methode))
                                                         ->GetSerialisateurParametre(QString::fromLatin1(n.Parametre));
        // The cast gives null when the parameter has some other serialiser. The fatal check after
        // it keeps the table from being read through that null.
        auto* numero = dynamic_cast<TSerialisateurNumeroArticle*>(serialisateur.get());
        ASSERT_NE(numero, nullptr);
        // The right kind of serialiser is not enough: tied to another table, it would translate
        // the number against that table's idents.
        EXPECT_EQ(numero->Table(), U());
    }
    // A string stays a string.
    EXPECT_EQ(dynamic_cast<TSerialisateurNumeroArticle*>(
                  info->GetInfoMethodeDeNom(u"ModifierNom"_s)->GetSerialisateurParametre(u"ANom"_s).get()),
              nullptr);
}

TEST_F(ServiceUtilisateur, ControlsRefuseMissingAndBuiltInArticles)
{
    const uint32_t dupont = Creer(u"dupont"_s, u"Dupont"_s);
    // The two refusals exclude each other: a missing article raises its own exception type, a
    // built-in one raises a result with a message, and an ordinary user raises nothing.
    const struct
    {
        const char* Nom;
        uint32_t Numero;
        bool Inexistant;
        bool ParDefaut;
    } cas[] = {{"number 0", 0, true, false},
               {"no such user", 999, true, false},
               {"the supervisor", Spr, false, true},
               {"the guest", Inv, false, true},
               {"an ordinary user", dupont, false, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Deletion and modification controls are held to the same expectations, so the five cases
        // give ten checks.
        for (const bool suppression : {true, false}) {
            // Both values keep their initial state when the control lets the article through.
            // Which one has changed afterwards tells which handler ran.
            bool inexistant = false;
            QString message;
            try {
                if (suppression)
                    Service->ControlerSuppression(U(), c.Numero);
                else
                    Service->ControlerModification(U(), c.Numero);
            } catch (const EExceptionArticleInexistant&) {
                inexistant = true;
            } catch (const EResultat& AException) {
                message = AException.Resultat()->GetMessage();
            }
            EXPECT_EQ(inexistant, c.Inexistant);
            EXPECT_EQ(message,
                      c.ParDefaut ? u"Le traitement n'est pas autorisé sur un article par défaut"_s : QString());
        }
    }
}

// ---- creation ------------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, CreationChecksInOrder)
{
    // These two make ENT and SSO already taken, so that the second ones in the table are refused.
    // The super user and the guest need no such step, as the fixture already has them. They are
    // also the two creations counted in the journal at the end.
    Creer(u"ent"_s, u"ENT"_s, TypeGenreUtilisateur::GU_ENT);
    Creer(u"sso"_s, u"SSO"_s, TypeGenreUtilisateur::GU_SSO);
    // Rows with several faults at once show the order of the checks by the message that wins. A
    // guest with neither name nor login is refused for his kind, so kind comes first; a standard
    // user with neither is refused for his name, so name comes before login. A login of three
    // spaces counts as empty.
    const struct
    {
        const char* Nom;
        QString Login;
        QString NomUtilisateur;
        TypeGenreUtilisateur Genre;
        QString Message;
    } cas[] = {
        {"second super user", u"s2"_s, u"S2"_s, TypeGenreUtilisateur::GU_SuperUtilisateur,
         u"Un utilisateur de ce genre \"unique\" existe déjà !!"_s},
        {"second guest", u"i2"_s, u"I2"_s, TypeGenreUtilisateur::GU_Invite,
         u"Un utilisateur de ce genre \"unique\" existe déjà !!"_s},
        {"second ENT", u"e2"_s, u"E2"_s, TypeGenreUtilisateur::GU_ENT,
         u"Un utilisateur de ce genre \"unique\" existe déjà !!"_s},
        {"second SSO", u"o2"_s, u"O2"_s, TypeGenreUtilisateur::GU_SSO,
         u"Un utilisateur de ce genre \"unique\" existe déjà !!"_s},
        {"unique kind before the name", u""_s, u""_s, TypeGenreUtilisateur::GU_Invite,
         u"Un utilisateur de ce genre \"unique\" existe déjà !!"_s},
        {"name before login", u""_s, u""_s, TypeGenreUtilisateur::GU_Standard,
         u"Un utilisateur doit avoir un nom !!"_s},
        {"blank login", u"   "_s, u"Durand"_s, TypeGenreUtilisateur::GU_Standard,
         u"Un utilisateur ne peut pas avoir un login vide !!"_s},
        {"empty login", u""_s, u"Durand"_s, TypeGenreUtilisateur::GU_Standard,
         u"Un utilisateur ne peut pas avoir un login vide !!"_s},
    };
    // Counted after ENT and SSO are in, so the final comparison covers the refused creations
    // alone.
    const int32_t avant = U()->NombreArticles();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(MessageLeve([&] { Creer(c.Login, c.NomUtilisateur, c.Genre); }), c.Message);
    }
    // The service leaves the uniqueness of logins and names to the table, whose refusal goes
    // to the caller unchanged.
    EXPECT_THROW(Creer(u"spr"_s, u"Autre"_s), Exception);
    // The login is free here and the name was taken by the first creation of this test, so the
    // refusal comes from the name.
    EXPECT_THROW(Creer(u"autre"_s, u"ENT"_s), Exception);
    // Eight refusals by the service and two by the table must leave the number of articles as it
    // was.
    EXPECT_EQ(U()->NombreArticles(), avant);
    // Only the creations that succeeded were told.
    EXPECT_EQ(Ecoute.Journal.size(), 2);
}

TEST_F(ServiceUtilisateur, NewUsersTakeTheTableDefaultsAndAreTold)
{
    Ecoute.Journal.clear();
    const uint32_t a = Creer(u"a"_s, u"A"_s);
    const uint32_t b = Creer(u"b"_s, u"B"_s);
    EXPECT_NE(a, b);
    // Creer passes neither of these two flags, so the values read here are the ones a new article
    // gets by default.
    for (const uint32_t numero : {a, b}) {
        const TypeUtilisateur u = Lire(numero);
        EXPECT_FALSE(u.MDPModifiable);
        EXPECT_TRUE(u.AdminPotentiel);
        EXPECT_EQ(u.GenreUtilisateur, TypeGenreUtilisateur::GU_Standard);
    }
    // A journal line is made of the table, the operation and the ident, not the number. Comparing
    // the whole list also checks the order and that nothing else was told.
    EXPECT_EQ(Ecoute.Journal, (QStringList{u"U C %1"_s.arg(Ident(a)), u"U C %1"_s.arg(Ident(b))}));
    // The built-in users were made by the service too: only the super user may change his
    // password from the start.
    const TypeUtilisateur invite = Lire(Inv);
    EXPECT_FALSE(invite.MDPModifiable);
    EXPECT_TRUE(invite.AdminPotentiel);
    EXPECT_TRUE(Lire(Spr).MDPModifiable);
}

// ---- modifications -------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, EachModificationWritesOneFieldAndIsTold)
{
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    TypeLoginChiffre login = Login(u"jdupont"_s);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    // Each call takes the number as an argument so that the same row can be run on the real user
    // and then on 999. The lambdas capture login and mdp by reference, so both must stay declared
    // before the table and outlive it.
    const struct
    {
        const char* Nom;
        std::function<void(uint32_t)> Appel;
        std::function<bool(const TypeUtilisateur&)> Verifier;
    } cas[] = {
        {"civility", [&](uint32_t x) { S()->ModifierCivilite(x, u"M."_s); },
         [](auto& u) { return u.Civilite == u"M."_s; }},
        {"name", [&](uint32_t x) { S()->ModifierNom(x, u"Durand"_s); }, [](auto& u) { return u.Nom == u"Durand"_s; }},
        {"first name", [&](uint32_t x) { S()->ModifierPrenom(x, u"Jean"_s); },
         [](auto& u) { return u.Prenom == u"Jean"_s; }},
        {"login", [&](uint32_t x) { S()->ModifierLogin(x, login); },
         [](auto& u) { return u.LoginUtilisateur.GetEnClair() == u"jdupont"_s; }},
        {"password", [&](uint32_t x) { S()->ModifierMotDePasse(x, mdp); },
         [](auto& u) { return u.MotDePasse.MemeValeurQue(u"secret"_s); }},
        {"potential administrator", [&](uint32_t x) { S()->ModifierAdminPotentiel(x, false); },
         [](auto& u) { return !u.AdminPotentiel; }},
        {"password changeable", [&](uint32_t x) { S()->ModifierMDPModifiable(x, true); },
         [](auto& u) { return u.MDPModifiable; }},
        {"e-mail", [&](uint32_t x) { S()->ModifierEmail(x, u"j@d.fr"_s); },
         [](auto& u) { return u.Email == u"j@d.fr"_s; }},
        {"mobile", [&](uint32_t x) { S()->ModifierTelephonePortable(x, u"06"_s); },
         [](auto& u) { return u.NumTelephonePortable == u"06"_s; }},
        {"phone", [&](uint32_t x) { S()->ModifierTelephoneFixe(x, u"01"_s); },
         [](auto& u) { return u.NumTelephoneFixe == u"01"_s; }},
        {"LDAP", [&](uint32_t x) { S()->ModifierIdentifiantLDAP(x, u"cn=j"_s); },
         [](auto& u) { return u.IdentifiantLDAP == u"cn=j"_s; }},
        {"CAS", [&](uint32_t x) { S()->ModifierIdentifiantCAS(x, u"cas-j"_s); },
         [](auto& u) { return u.IdentifiantCAS == u"cas-j"_s; }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        c.Appel(n);
        // The record is read again from the table, so the check is on what was stored and not on
        // what was passed.
        EXPECT_TRUE(c.Verifier(Lire(n)));
        EXPECT_EQ(Ecoute.Journal, QStringList{u"U M %1"_s.arg(Ident(n))});
        // A number that names no user is refused, and nothing is told; for the CAS identifier
        // the value's owner is looked for first, and here it is another user.
        Ecoute.Journal.clear();
        // The row is recognised by its label: renaming it would send it to the other branch. By
        // now user n carries cas-j, so giving the same value to 999 meets its owner before the
        // missing number is noticed.
        if (QLatin1StringView(c.Nom) == "CAS"_L1) {
            EXPECT_EQ(MessageLeve([&] { c.Appel(999); }),
                      u"Modification de l'identifiant CAS interdite car déjà affecté à un autre utilisateur"_s);
        } else {
            EXPECT_THROW(c.Appel(999), EExceptionArticleInexistant);
        }
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
    // The built-in users are changed like any other.
    S()->ModifierEmail(Inv, u"invite@x.fr"_s);
    // This holds although ControlerModification refuses the same article: these setters do not
    // apply that refusal.
    EXPECT_EQ(Lire(Inv).Email, u"invite@x.fr"_s);
}

TEST_F(ServiceUtilisateur, EmptyNameOrLoginIsRefusedBeforeTheUserIsLookedFor)
{
    // Number 999 names no user, so getting the message about the name, and not the missing article
    // exception, proves which check comes first.
    EXPECT_EQ(MessageLeve([&] { S()->ModifierNom(999, QString()); }), u"Un utilisateur doit avoir un nom !!"_s);
    EXPECT_EQ(MessageLeve([&] { S()->ModifierLogin(999, Login(QString())); }),
              u"Un utilisateur ne peut pas avoir un login vide !!"_s);
    // A login that was never given a value must count as empty just as one ciphered from an empty
    // string does. The user exists here, so only the value can be at fault.
    EXPECT_EQ(MessageLeve([&] { S()->ModifierLogin(Spr, TypeLoginChiffre()); }),
              u"Un utilisateur ne peut pas avoir un login vide !!"_s);
}

TEST_F(ServiceUtilisateur, ACasIdentifierIsSetOnceAndBelongsToOneUser)
{
    const uint32_t a = Creer(u"a"_s, u"A"_s);
    const uint32_t b = Creer(u"b"_s, u"B"_s);
    S()->ModifierIdentifiantCAS(a, u"cas-a"_s);
    // The rows build on one another and cannot be reordered. User a enters with cas-a, keeps it
    // through the refused cas-z, is emptied, and only then accepts cas-z. User b is refused a's
    // value and stays without any.
    const struct
    {
        const char* Nom;
        uint32_t Numero;
        QString Valeur;
        QString Message;
        QString Attendu;
    } cas[] = {
        {"the same value again", a, u"cas-a"_s, QString(), u"cas-a"_s},
        {"one another user carries", b, u"cas-a"_s,
         u"Modification de l'identifiant CAS interdite car déjà affecté à un autre utilisateur"_s, QString()},
        {"another non-empty value", a, u"cas-z"_s,
         u"Modification de l'identifiant CAS interdite car une valeur est déjà renseignée"_s, u"cas-a"_s},
        {"emptied", a, QString(), QString(), QString()},
        {"set anew once empty", a, u"cas-z"_s, QString(), u"cas-z"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        EXPECT_EQ(MessageLeve([&] { S()->ModifierIdentifiantCAS(c.Numero, c.Valeur); }), c.Message);
        EXPECT_EQ(Lire(c.Numero).IdentifiantCAS, c.Attendu);
        // An accepted call is told once even when the value does not change, as in the first row;
        // a refused one is not told at all.
        EXPECT_EQ(Ecoute.Journal.size(), c.Message.isEmpty() ? 1 : 0);
    }
}

TEST_F(ServiceUtilisateur, ClearingCasIdentifiersPassesOverUsersThatCannotBeChanged)
{
    const uint32_t a = Creer(u"a"_s, u"A"_s);
    const uint32_t b = Creer(u"b"_s, u"B"_s);
    S()->ModifierIdentifiantCAS(a, u"cas-a"_s);
    S()->ModifierIdentifiantCAS(b, u"cas-b"_s);
    Ecoute.Journal.clear();
    // An empty list is a valid call that does nothing, not an error.
    S()->EffacerIdentifiantCASTableau({});
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // The two numbers that name nobody stand between a and b, so b being emptied shows that the
    // loop goes on after them instead of stopping or raising.
    EXPECT_NO_THROW(S()->EffacerIdentifiantCASTableau({a, 999, 0, b}));
    EXPECT_TRUE(Lire(a).IdentifiantCAS.isEmpty());
    EXPECT_TRUE(Lire(b).IdentifiantCAS.isEmpty());
    EXPECT_EQ(Ecoute.Journal, (QStringList{u"U M %1"_s.arg(Ident(a)), u"U M %1"_s.arg(Ident(b))}));
}

// Under a scope that lets a call's rest run in turns (a server's loop), the body empties a user
// a turn when each turn's time is spent at its first user: the first in the call, the others in
// the rest it hands, in the order first named, each once, numbers of no user passed over. Without
// such a scope, or with nothing left, it hands none.
TEST_F(ServiceUtilisateur, ClearingCasIdentifiersUnderATurnScopeEmptiesAUserATurnInOrder)
{
    const uint32_t a = Creer(u"a"_s, u"A"_s);
    const uint32_t b = Creer(u"b"_s, u"B"_s);
    const uint32_t c = Creer(u"c"_s, u"C"_s);
    // Puts the three users back to their known values before each case. This passes the set-once
    // rule because a user left by the previous case is either empty or still carries the same
    // value. The journal is cleared last, so that it shows only the emptying.
    const auto remplir = [&] {
        for (const uint32_t n : {a, b, c})
            S()->ModifierIdentifiantCAS(n, u"cas-%1"_s.arg(n));
        Ecoute.Journal.clear();
    };
    const auto m = [&](uint32_t ANumero) { return u"U M %1"_s.arg(Ident(ANumero)); };
    // In the third row the first mentions are a at index 0, b at 4 and c at 7, which gives a, b, c
    // whatever comes in between. In the fourth, 999 costs no turn: c is emptied within the call
    // itself and a is left for the rest.
    const struct
    {
        const char* Cas;
        std::vector<uint32_t> Numeros;
        QStringList Ordre; // what is told, piece after piece
        bool Reste;        // the call hands a rest
    } cas[] = {
        {"empty", {}, {}, false},
        {"one user", {b}, {m(b)}, false},
        {"runs, duplicates, nobody and a number of no user", {a, a, 999, 0, b, a, b, c, c}, {m(a), m(b), m(c)}, true},
        {"a number of no user first", {999, c, a}, {m(c), m(a)}, true},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.Cas);
        remplir();
        // Declared outside the block because the rest is run after the scope has ended, as a loop
        // would do it.
        TTourSuiteAppel reste;
        {
            // With no time allowed at all, the limit is already reached after the first user
            // emptied, which makes the cutting into turns predictable.
            TPorteeSuiteAppel portee(std::chrono::nanoseconds(0));
            S()->EffacerIdentifiantCASTableau(TOpenArray<uint32_t>(k.Numeros.data(), k.Numeros.size()));
            // The rest has to be taken while the scope still exists; it stays empty when the call
            // finished its work.
            reste = portee.Prendre();
        }
        EXPECT_EQ(bool(reste), k.Reste);
        // At most one user a piece.
        QStringList ordre = Ecoute.Journal;
        EXPECT_LE(Ecoute.Journal.size(), 1);
        // The rest returns true once it is finished. The count of 20 only keeps a rest that never
        // says so from hanging the test. In the third row the call empties a, then the turns empty
        // b and c, and it does not matter whether the end is announced with c or one turn later.
        for (int garde = 0; reste && garde < 20; ++garde) {
            Ecoute.Journal.clear();
            const bool fini = reste(std::chrono::nanoseconds(0));
            EXPECT_LE(Ecoute.Journal.size(), 1);
            ordre << Ecoute.Journal;
            if (fini) {
                break;
            }
        }
        EXPECT_EQ(ordre, k.Ordre);
        // Users the case does not name must keep their value: in the last row, b still carries his
        // own.
        for (const uint32_t n : {a, b, c}) {
            const bool nomme = std::find(k.Numeros.begin(), k.Numeros.end(), n) != k.Numeros.end();
            EXPECT_EQ(Lire(n).IdentifiantCAS, nomme ? QString() : u"cas-%1"_s.arg(n)) << n;
        }
    }
    // No scope: whole, at once.
    remplir();
    S()->EffacerIdentifiantCASTableau({a, 999, b, c});
    EXPECT_EQ(Ecoute.Journal, (QStringList{m(a), m(b), m(c)}));
}

// A user another call sets again between two turns is emptied when his turn comes if it had not
// come yet, and keeps the new value if it had.
TEST_F(ServiceUtilisateur, ClearingCasIdentifiersInTurnsTakesEachUserAsHisTurnFindsHim)
{
    // User a is emptied in the call, while b and c are left to the rest. That gives one user
    // already done and one not yet reached to change between the turns.
    const uint32_t a = Creer(u"a"_s, u"A"_s);
    const uint32_t b = Creer(u"b"_s, u"B"_s);
    const uint32_t c = Creer(u"c"_s, u"C"_s);
    for (const uint32_t n : {a, b, c})
        S()->ModifierIdentifiantCAS(n, u"cas-%1"_s.arg(n));
    TTourSuiteAppel reste;
    {
        TPorteeSuiteAppel portee(std::chrono::nanoseconds(0));
        S()->EffacerIdentifiantCASTableau({a, b, c});
        reste = portee.Prendre();
    }
    // Fatal on failure, since the loop further down calls the rest.
    ASSERT_TRUE(reste);
    EXPECT_TRUE(Lire(a).IdentifiantCAS.isEmpty());
    EXPECT_EQ(Lire(c).IdentifiantCAS, u"cas-%1"_s.arg(c));
    // Between the turns: a, done, and c, not reached, set again.
    S()->ModifierIdentifiantCAS(a, u"nouveau-a"_s);
    // User c still carries a value, and replacing it directly by another is refused, so it is
    // emptied first. User a needed no such step, having just been emptied by the call.
    S()->ModifierIdentifiantCAS(c, QString());
    S()->ModifierIdentifiantCAS(c, u"nouveau-c"_s);
    // The loop has no body: each test of its condition runs one turn, and the counter ends it if
    // the rest never reports that it is finished.
    int tours = 0;
    while (!reste(std::chrono::nanoseconds(0)) && ++tours < 10) {
    }
    // A user already dealt with is not visited again, so a value given to him since then survives.
    EXPECT_EQ(Lire(a).IdentifiantCAS, u"nouveau-a"_s);
    EXPECT_TRUE(Lire(b).IdentifiantCAS.isEmpty());
    // His new value goes as well: the rest works on the user as it finds him, not on the value he
    // had when the call was made.
    EXPECT_TRUE(Lire(c).IdentifiantCAS.isEmpty());
}

TEST_F(ServiceUtilisateur, PasswordRule)
{
    const uint32_t libre = Creer(u"libre"_s, u"Libre"_s);
    // Left with the default, which does not allow a change of password. The next line lifts that
    // for the other user only, while the fixture's first acting user is still in place.
    const uint32_t bloque = Creer(u"bloque"_s, u"Bloque"_s);
    S()->ModifierMDPModifiable(libre, true);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"nouveau"_s);
    const QString refus = u"Autorisation de modification du mot de passe refusée"_s;
    // Two ways are open: acting on oneself with the changeable flag set, or being the super user,
    // whose target may even have the flag off. Having the flag gives no right over someone else,
    // and the guest is refused because his own flag is off.
    const struct
    {
        const char* Nom;
        uint32_t Acteur;
        uint32_t Cible;
        QString Message;
    } cas[] = {
        {"his own, changeable", libre, libre, QString()}, {"his own, not changeable", bloque, bloque, refus},
        {"someone else's", libre, bloque, refus},         {"the super user, anyone's", Spr, bloque, QString()},
        {"the guest, his own", Inv, Inv, refus},          {"nobody", 0, libre, refus},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Gestion->Agir(c.Acteur);
        EXPECT_EQ(MessageLeve([&] { S()->ModifierMotDePasse(c.Cible, mdp); }), c.Message);
    }
    // No manager registered: nobody may change a password.
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    EXPECT_EQ(MessageLeve([&] { S()->ModifierMotDePasse(libre, mdp); }), refus);
    // The removal went through static calls and not through the fixture, so the manager is
    // registered again for whatever runs next.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       Ref<IGestionUtilisateurConnecte>(Gestion));
}

TEST_F(ServiceUtilisateur, AnOnlineAccountNeedsItsServiceAndWritesNothingWithoutIt)
{
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    const TypeUtilisateur avant = Lire(n);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    Ecoute.Journal.clear();
    // The user is looked for before the online service: an unknown number gives the missing
    // article exception, and only an existing user gets as far as the message about the service.
    EXPECT_THROW(S()->CreerOrphealUtilisateur(999, u"j@d.fr"_s, mdp), EExceptionArticleInexistant);
    EXPECT_EQ(MessageLeve([&] { S()->CreerOrphealUtilisateur(n, u"j@d.fr"_s, mdp); }),
              u"Service non recensé {F22501D4-FC89-4685-B4D1-AE613E5A7BC7}"_s);
    // The whole record is compared, so neither the e-mail nor the password passed to the call may
    // have been written before the failure.
    EXPECT_EQ(Lire(n), avant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
}

// ---- rights --------------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, WritesNeedTheRightOfTheActingUser)
{
    const uint32_t serveur = Serveur(u"S1"_s);
    // The two groups differ by the kind of right they carry, and the cases rest on that: an
    // administrator on one server is enough to write users, a right to modify is not.
    const uint32_t admin = Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
    const uint32_t modif = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t administrateur = Creer(u"adm"_s, u"Adm"_s);
    const uint32_t simple = Creer(u"simple"_s, u"Simple"_s);
    Affecter(serveur, administrateur, admin);
    Affecter(serveur, simple, modif);
    // The guest is refused even where his assignments would make him an administrator.
    Affecter(serveur, Inv, admin);
    const uint32_t cible = Creer(u"cible"_s, u"Cible"_s);
    const QString refus = ServiceBaseUtilisateurs_RS_DroitEcritureRefuse();

    // Each context is a function because it is applied again just before each attempt. The last
    // two rows differ only in the sixth argument, 4242 and then 0, and both are refused although
    // the connection's status is AutoriseModif: the status alone gives no right to write.
    const struct
    {
        const char* Nom;
        std::function<void()> Contexte;
        bool Autorise;
    } cas[] = {
        {"the super user", [&] { Gestion->Agir(Spr); }, true},
        {"the program acting by itself", [&] { Gestion->DefinirSuperUtilisateur(); }, true},
        {"an administrator of a server", [&] { Gestion->Agir(administrateur); }, true},
        {"a user who administers no server", [&] { Gestion->Agir(simple); }, false},
        {"the guest", [&] { Gestion->Agir(Inv); }, false},
        {"nobody", [&] { Gestion->Reinitialiser(); }, false},
        {"a user the base does not have",
         [&] { Gestion->DefinirContexte(7, 0, 0, TypeStatutConnection::AutoriseModif, 0, 4242, 0); }, false},
        {"no user on a connection",
         [&] { Gestion->DefinirContexte(7, 0, 0, TypeStatutConnection::AutoriseModif, 0, 0, 0); }, false},
    };
    // One write of each sort: creation, plain field, CAS identifier, list and deletion. The list
    // matters here because it passes over users it cannot change, yet a missing right must still
    // be raised and not passed over in the same way.
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } ecritures[] = {
        {"Creer", [&] { Creer(u"nouveau"_s, u"Nouveau"_s); }},
        {"ModifierNom", [&] { S()->ModifierNom(cible, u"Autre"_s); }},
        {"ModifierIdentifiantCAS", [&] { S()->ModifierIdentifiantCAS(cible, u"x"_s); }},
        {"EffacerIdentifiantCASTableau", [&] { S()->EffacerIdentifiantCASTableau({cible}); }},
        {"Supprimer", [&] { S()->Supprimer(cible); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (const auto& e : ecritures) {
            SCOPED_TRACE(e.Nom);
            // Authorised contexts skip these writes, which would really rename and then delete the
            // shared target. They have their own sequence after the loop.
            if (c.Autorise)
                continue;
            c.Contexte();
            Ecoute.Journal.clear();
            const int32_t avant = U()->NombreArticles();
            EXPECT_EQ(MessageLeve(e.Appel), refus);
            EXPECT_EQ(U()->NombreArticles(), avant);
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
        // An authorised context works on a user of its own, named after the case so that logins
        // and names do not clash, and deletes him at the end. The target is thus left alone for
        // the final check.
        if (c.Autorise) {
            c.Contexte();
            const uint32_t n = Creer(u"par-%1"_s.arg(QLatin1StringView(c.Nom)), QString::fromLatin1(c.Nom));
            S()->ModifierNom(n, u"Renomme %1"_s.arg(QLatin1StringView(c.Nom)));
            S()->Supprimer(n);
        }
    }
    // Only refused calls aimed at this user, so his first name in the table must still be there.
    EXPECT_EQ(Lire(cible).Nom, u"Cible"_s);
}

TEST_F(ServiceUtilisateur, WithoutManagerOnlyTheProgramsOwnWorkWrites)
{
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    EXPECT_EQ(MessageLeve([&] { Creer(u"x"_s, u"X"_s); }), ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    {
        // The right lasts as long as this object: the creation after the closing brace is refused
        // again. The login x is free inside the block because the first attempt with it was
        // refused.
        TPorteeTravailSysteme systeme;
        EXPECT_NE(Creer(u"x"_s, u"X"_s), 0u);
    }
    EXPECT_EQ(MessageLeve([&] { Creer(u"y"_s, u"Y"_s); }), ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       Ref<IGestionUtilisateurConnecte>(Gestion));
}

// ---- deletion ------------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, DeletionRefusesBuiltInAndMissingUsers)
{
    EXPECT_EQ(MessageLeve([&] { S()->Supprimer(Spr); }),
              u"Le traitement n'est pas autorisé sur un article par défaut"_s);
    EXPECT_EQ(MessageLeve([&] { S()->Supprimer(Inv); }),
              u"Le traitement n'est pas autorisé sur un article par défaut"_s);
    // Number 0 is reported as missing, not as a built-in article.
    EXPECT_THROW(S()->Supprimer(0), EExceptionArticleInexistant);
    EXPECT_TRUE(U()->Existe(Spr));
    EXPECT_TRUE(U()->Existe(Inv));
}

TEST_F(ServiceUtilisateur, DeletionTakesTheAssignmentsFirstThenTheUser)
{
    const uint32_t groupe = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    const uint32_t autre = Creer(u"autre"_s, u"Autre"_s);
    std::vector<uint32_t> affectations;
    for (const char* serveur : {"S1", "S2", "S3"})
        affectations.push_back(Affecter(Serveur(QString::fromLatin1(serveur)), n, groupe));
    // Another user's assignment with the same group, on an existing server, must survive: the
    // deletion has to choose by user and not by server or group.
    const uint32_t gardee = Affecter(BaseXi->XiServeurDonnees()->NumeroParIdent(1), autre, groupe);
    // Built before the deletion, while the idents can still be read from the tables. It expects
    // the three assignments in the order they were made, then the user.
    QStringList attendu;
    for (const uint32_t a : affectations)
        attendu << u"A S %1"_s.arg(BaseXi->XiAffectationUtilisateur()->IdentParNumero(a));
    attendu << u"U S %1"_s.arg(Ident(n));
    Ecoute.Journal.clear();
    S()->Supprimer(n);
    EXPECT_EQ(Ecoute.Journal, attendu);
    EXPECT_FALSE(U()->Existe(n));
    for (const uint32_t a : affectations) {
        EXPECT_FALSE(BaseXi->XiAffectationUtilisateur()->Existe(a));
    }
    EXPECT_TRUE(BaseXi->XiAffectationUtilisateur()->Existe(gardee));
    // The deletion must have closed the transaction it worked in.
    EXPECT_FALSE(Base->GetTransactionCourante());
}

TEST_F(ServiceUtilisateur, AFailedDeletionKeepsEverythingAndTellsNoOne)
{
    const uint32_t groupe = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    std::vector<uint32_t> affectations;
    for (const char* serveur : {"S1", "S2", "S3"})
        affectations.push_back(Affecter(Serveur(QString::fromLatin1(serveur)), n, groupe));
    const TypeUtilisateur avant = Lire(n);
    TXiAffectationUtilisateur* table = BaseXi->XiAffectationUtilisateur();
    // The second of three assignments is the one refused, so the first has already been accepted
    // when the failure comes and there is something to undo. The qualified name is needed because
    // the fixture's Creer would be found first.
    TObjetPossede<THookRefusSuppression> hook(::orv::Creer<THookRefusSuppression>(table, affectations[1]));
    table->AjouterHook(hook.get());
    Ecoute.Journal.clear();
    EXPECT_ANY_THROW(S()->Supprimer(n));
    // Taken off before the object that owns the hook goes out of scope, and before the second
    // deletion, which it would refuse as well.
    table->RetirerHook(hook.get());
    // Not even the first assignment may be told: listeners hear of nothing until the whole
    // deletion has gone through.
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    EXPECT_TRUE(U()->Existe(n));
    EXPECT_EQ(Lire(n), avant);
    for (const uint32_t a : affectations) {
        EXPECT_TRUE(table->Existe(a));
    }
    EXPECT_FALSE(Base->GetTransactionCourante());
    // The base is sound afterwards: the same deletion now goes through.
    S()->Supprimer(n);
    // Three assignments and the user make four lines.
    EXPECT_EQ(Ecoute.Journal.size(), 4);
}

// ---- simulation ----------------------------------------------------------------------------

TEST_F(ServiceUtilisateur, ACallUnderSimulationKeepsNothingAndTellsNoOne)
{
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    const int32_t nombre = U()->NombreArticles();
    Ref<TGestionDonneesAnnexesBaseXi> annexes = CreerRef<TGestionDonneesAnnexesBaseXi>(BaseXi.get());
    // The size is taken less one to leave out the terminating null of the character array.
    const TByteDynArray simulation(reinterpret_cast<const uint8_t*>(DonneesAnnexesSimulation),
                                   int32_t(sizeof(DonneesAnnexesSimulation) - 1));
    Ecoute.Journal.clear();
    uint32_t cree = 0;
    // Inside the callback the changes are visible, as the check on the name shows; they are undone
    // only when the simulated call ends.
    ExecuterSousTransaction(annexes.get(), simulation, [&] {
        S()->ModifierNom(n, u"Durand"_s);
        S()->Creer(QString(), u"Nouveau"_s, QString(), Login(u"nouveau"_s), TypeGenreUtilisateur::GU_Standard, cree);
        EXPECT_EQ(Lire(n).Nom, u"Durand"_s);
    });
    // The caller still gets a number for the user created under simulation, although that user is
    // not kept. Such a number must not be used afterwards.
    EXPECT_NE(cree, 0u);
    EXPECT_EQ(Lire(n).Nom, u"Dupont"_s);
    EXPECT_EQ(U()->NombreArticles(), nombre);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // The same call, real, is kept and told once it is validated.
    ExecuterSousTransaction(annexes.get(), TByteDynArray(), [&] { S()->ModifierNom(n, u"Durand"_s); });
    EXPECT_EQ(Lire(n).Nom, u"Durand"_s);
    // Exactly one line: the simulated change of name left nothing waiting to be told with this
    // one.
    EXPECT_EQ(Ecoute.Journal, QStringList{u"U M %1"_s.arg(Ident(n))});
}

// ---- the parameters as a call carries them -------------------------------------------------

TEST_F(ServiceUtilisateur, ParametersTravelAsIdentsAndCipheredBytes)
{
    // Idents given elsewhere before, so that numbers and idents differ.
    U()->SetDernierIdent(41);
    const uint32_t n = Creer(u"dupont"_s, u"Dupont"_s);
    // The last ident given was set to 41, so the next is 42. Both checks are fatal because the
    // byte comparisons below would prove nothing if number and ident were equal.
    ASSERT_EQ(Ident(n), 42u);
    ASSERT_NE(n, 42u);
    Ref<IInfoServiceInvocable> info = Service->InfoService();

    // Writes one parameter as a call would and returns the raw bytes. AValeur is untyped, so it
    // must point to a value of exactly the type the parameter describes.
    const auto ecrire = [&](const char16_t* AMethode, const char16_t* AParametre, const void* AValeur) {
        TInfoParametreServiceInvocable* parametre =
            info->GetInfoMethodeDeNom(QString::fromUtf16(AMethode))->GetInfoParametre(QString::fromUtf16(AParametre));
        TConteneurParametre* conteneur = parametre->CreerConteneurEx();
        TMemoryStream flux;
        {
            // The inner block ends the formatter before the bytes are taken, and while the stream
            // it writes to still exists.
            TObjetPossede<TBinaryFormatter> formateur(::orv::Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
            parametre->ValeurVersFormateurEx(AValeur, conteneur, formateur.get(), false);
        }
        parametre->DetruireConteneurEx(conteneur, true);
        return flux.Octets();
    };
    // The reverse path: fills AValeur from bytes, with the same demand on its type. The container
    // has to be given back on both ways out, hence the call in the handler and the one after it.
    const auto lire = [&](const char16_t* AMethode, const char16_t* AParametre, const QByteArray& AOctets,
                          void* AValeur) {
        TInfoParametreServiceInvocable* parametre =
            info->GetInfoMethodeDeNom(QString::fromUtf16(AMethode))->GetInfoParametre(QString::fromUtf16(AParametre));
        TConteneurParametre* conteneur = parametre->CreerConteneurEx();
        TMemoryStream flux(AOctets);
        try {
            TObjetPossede<TBinaryFormatter> formateur(::orv::Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
            parametre->FormateurVersValeurEx(AValeur, conteneur, formateur.get(), false);
        } catch (...) {
            // The container goes with the failed read; the failure is the caller's to see.
            parametre->DetruireConteneurEx(conteneur, true);
            throw;
        }
        parametre->DetruireConteneurEx(conteneur, true);
    };

    const uint32_t ident = Ident(n);
    // The user's number goes in and the four bytes of his ident come out, so 42 is written as 2A
    // 00 00 00 on a little-endian machine.
    EXPECT_EQ(ecrire(u"Supprimer", u"ANumeroUtilisateur", &n), QByteArray(reinterpret_cast<const char*>(&ident), 4));
    uint32_t numero = 0;
    lire(u"Supprimer", u"ANumeroUtilisateur", QByteArray(reinterpret_cast<const char*>(&ident), 4), &numero);
    EXPECT_EQ(numero, n);
    // An ident nobody has fails while the parameter is being read, so such a call would stop
    // before the service's method is reached.
    const uint32_t inconnu = 4242;
    EXPECT_THROW(
        lire(u"Supprimer", u"ANumeroUtilisateur", QByteArray(reinterpret_cast<const char*>(&inconnu), 4), &numero),
        EExceptionArticleInexistant);

    // The expected bytes are put together by hand: a four-byte length, the ciphered value, then
    // the four-byte mode, which makes the value's size plus 8 in all.
    const TypeLoginChiffre login = Login(u"jdupont"_s);
    QByteArray attendu;
    const int32_t taille = int32_t(login.FValeurChiffree.size());
    const uint32_t mode = login.FModeComparaison;
    attendu.append(reinterpret_cast<const char*>(&taille), 4).append(login.FValeurChiffree);
    attendu.append(reinterpret_cast<const char*>(&mode), 4);
    const QByteArray octets = ecrire(u"ModifierLogin", u"ALogin", &login);
    EXPECT_EQ(octets, attendu);
    // Starts empty, so whatever it holds after the reading came from the bytes. The ciphered
    // value, the mode and the clear text must all survive the round trip.
    TypeLoginChiffre lu;
    lire(u"ModifierLogin", u"ALogin", octets, &lu);
    EXPECT_EQ(lu.FValeurChiffree, login.FValeurChiffree);
    EXPECT_EQ(lu.FModeComparaison, ModeComparaisonSansCasse);
    EXPECT_EQ(lu.GetEnClair(), u"jdupont"_s);
}

// ---- the ciphered records in calls ---------------------------------------------------------

TEST(ValeursChiffrees, TravelAsTheirBytesThenTheirMode)
{
    // Both records must have the same shape. The order of their fields is the order in which they
    // are written, so swapping them would change the bytes checked in the previous test.
    for (const TTypeInfo* type : {TypeInfo<TypeLoginChiffre>(), TypeInfo<TypeMotDePasseChiffre>()}) {
        SCOPED_TRACE(type->Nom.toStdString());
        EXPECT_EQ(type->Kind, TTypeKind::tkRecord);
        // Fatal on failure, since the lines after it index both fields.
        ASSERT_EQ(type->Champs.size(), 2u);
        EXPECT_EQ(type->Champs[0].Nom, u"FValeurChiffree"_s);
        EXPECT_EQ(type->Champs[0].Type->Kind, TTypeKind::tkDynArray);
        EXPECT_EQ(type->Champs[0].Type->TypeElement, TypeInfo<uint8_t>());
        EXPECT_EQ(type->Champs[1].Nom, u"FModeComparaison"_s);
        EXPECT_EQ(type->Champs[1].Type, TypeInfo<uint32_t>());
    }
    EXPECT_EQ(TypeInfo<TypeLoginChiffre>()->Nom, u"TypeLoginChiffre"_s);
    EXPECT_EQ(TypeInfo<TypeMotDePasseChiffre>()->Nom, u"TypeMotDePasseChiffre"_s);
}

} // namespace orv
