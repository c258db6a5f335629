/*
 * Exercises the services that create, modify and delete data servers and secondary servers, along
 * with the bounds on texts, address lists and rights bytes that they and the group service take. A
 * typical test prepares records through a service, clears the shared journal, makes the call, then
 * reads the table directly and compares the journal with the expected lines. Some tests call the
 * C++ interface, while others build the request bytes by hand and send them through the protocol's
 * reading, at once or ahead on another thread. Refusals are checked from three sides: the error
 * raised, the record left as it was, and a journal that stays empty. The last test walks the
 * native descriptions of seven services and needs no list of methods of its own.
 */
#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/ValeurNative.h"
#include "serialisation/InfoServiceInvocable.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "userbase/ImplServiceCP_Orpheal.h"
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"
#include "userbase/ImplServiceUTI_EtatServeurSecondaire.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>
#include <optional>
#include <thread>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Adds short helpers to the common fixture. Actions go through SD() and SS(), the services as a
// caller gets them, while checks go through the tables D(), X() and A(), so that a service is not
// judged by its own answer.
class ServicesServeurs : public TBaseServicesEssai
{
protected:
    // The services are looked up in the list by interface type on each call, so each use of a
    // helper also passes through the registration.
    Ref<IServiceServeurDonnees> SD() const { return Liste->GetService<IServiceServeurDonnees>(); }
    Ref<IServiceServeurSecondaire> SS() const { return Liste->GetService<IServiceServeurSecondaire>(); }
    TXiServeurDonnees* D() const { return BaseXi->XiServeurDonnees(); }
    TXiServeurSecondaire* X() const { return BaseXi->XiServeurSecondaire(); }
    TXiAffectationUtilisateur* A() const { return BaseXi->XiAffectationUtilisateur(); }

    // The number starts at 0 and is returned as Creer left it. A refusal raised by Creer passes
    // straight through to the test, which the refusal tables rely on.
    uint32_t CreerDonnees(const QString& ANom)
    {
        uint32_t numero = 0;
        SD()->Creer(ANom, numero);
        return numero;
    }
    // The root is fixed to "racine" and the kind defaults to an HTTP server, so callers vary only
    // what their test is about: the owner, the name and, where two servers share a name, the kind.
    uint32_t CreerSecondaire(uint32_t AServeur, const QString& ANom,
                             TypeGenreServeurSecondaire AGenre = TypeGenreServeurSecondaire::GSS_ServeurHttp)
    {
        uint32_t numero = 0;
        SS()->Creer(AServeur, AGenre, ANom, u"racine"_s, numero);
        return numero;
    }
    // Returns a copy of the record, so a value read before a call can be compared whole with one
    // read after it.
    TypeServeurDonnees LireDonnees(uint32_t ANumero)
    {
        TypeServeurDonnees s;
        D()->GetArticle(ANumero, s);
        return s;
    }
    TypeServeurSecondaire LireSecondaire(uint32_t ANumero)
    {
        TypeServeurSecondaire s;
        X()->GetArticle(ANumero, s);
        return s;
    }
    // The state as only the state services set it.
    void DonnerEtat(uint32_t ANumero, TypeEtatServeur AEtat)
    {
        // The whole record is read, changed in one field and written back, because ModifierArticle
        // takes a full record: starting from a blank one would wipe the names and addresses the
        // test has prepared.
        TypeServeurDonnees s = LireDonnees(ANumero);
        s.Etat = AEtat;
        D()->ModifierArticle(ANumero, &s);
    }
    // The same read, change and write as DonnerEtat, for the secondary servers' table. It goes
    // around the service, so no right or state check of the service applies here.
    void DonnerEtatSecondaire(uint32_t ANumero, TypeEtatServeur AEtat)
    {
        TypeServeurSecondaire s = LireSecondaire(ANumero);
        s.Etat = AEtat;
        X()->ModifierArticle(ANumero, &s);
    }
};

// A hook that refuses to let one article of its table go, and keeps no state of its own.
class THookRefus : public THookXi
{
public:
    // The hook is bound to a table at construction but refuses nothing until the test passes it to
    // AjouterHook.
    THookRefus(TCustomXi* AXi, uint32_t ANumero) : THookXi(AXi), FNumero(ANumero) {}
    // Only the chosen number is refused. The other deletions of the same cascade go through, which
    // lets a test place the failure at a precise step.
    bool AccepterSuppression(uint32_t ANumero, const void*) override { return ANumero != FNumero; }
    // With no state to save, a null object is handed out here, and Rollback and Commit have
    // nothing to do with it.
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

private:
    // Record number whose deletion is refused, in the table the hook was built for.
    uint32_t FNumero;
};

} // namespace

TEST_F(ServicesServeurs, BothServicesAreReachedThroughTheListWithMethodsInTableOrder)
{
    Ref<IInfoServiceInvocable> donnees = ServiceServeurDonnees->InfoService();
    Ref<IInfoServiceInvocable> secondaires = ServiceServeurSecondaire->InfoService();
    // The counts are fatal checks because the lines below dereference methods by index: with fewer
    // methods, index 16 would not exist.
    ASSERT_EQ(donnees->GetNombreMethodes(), 17);
    ASSERT_EQ(secondaires->GetNombreMethodes(), 17);
    // Methods are designated by index when a request is invoked, so moving one in the table
    // changes what a given index calls. A few positions, counted from 0, are pinned here, up to
    // 16, the last of the 17 data server methods.
    EXPECT_EQ(donnees->GetInfoMethodeDIndice(3)->FNom, u"Creer"_s);
    EXPECT_EQ(donnees->GetInfoMethodeDIndice(11)->FNom, u"ModifierAdressesIpLocales"_s);
    EXPECT_EQ(donnees->GetInfoMethodeDIndice(16)->FNom, u"Supprimer"_s);
    EXPECT_EQ(secondaires->GetInfoMethodeDIndice(13)->FNom, u"ModifierUrlPubliqueDonnees"_s);
    EXPECT_EQ(secondaires->GetInfoMethodeDIndice(15)->FNom, u"SupprimerAssociationPosteHote"_s);
    // Pairs a number parameter with the table it must refer to. Creer of a secondary server is the
    // telling case: it takes the number of a data server and gives back the number of a secondary
    // one, so its two parameters must name different tables.
    const struct
    {
        IInfoServiceInvocable* Info;
        const char* Methode;
        const char* Parametre;
        TCustomXi* Table;
    } numeros[] = {
        {donnees.get(), "Creer", "ANumeroCree", D()},
        {donnees.get(), "ModifierAdressesIpLocales", "ANumeroServeurDonnees", D()},
        {donnees.get(), "Supprimer", "ANumeroServeurDonnees", D()},
        {secondaires.get(), "Creer", "ANumeroServeurDonnees", D()},
        {secondaires.get(), "Creer", "ANumeroCree", X()},
        {secondaires.get(), "ModifierChiffre", "ANumeroServeurSecondaire", X()},
        {secondaires.get(), "Supprimer", "ANumeroServeurSecondaire", X()},
    };
    for (const auto& n : numeros) {
        SCOPED_TRACE(std::string(n.Methode) + " " + n.Parametre);
        Ref<ISerialisateurParametre> serialisateur = n.Info->GetInfoMethodeDeNom(QString::fromLatin1(n.Methode))
                                                         ->GetSerialisateurParametre(QString::fromLatin1(n.Parametre));
        // The cast gives null when the parameter has another kind of serialiser. The fatal check
        // then stops the test before Table() is called on it.
        auto* numero = dynamic_cast<TSerialisateurNumeroArticle*>(serialisateur.get());
        ASSERT_NE(numero, nullptr);
        EXPECT_EQ(numero->Table(), n.Table);
    }
}

// Covers what a creation fills in by itself, then the creations the tables refuse.
TEST_F(ServicesServeurs, NewServersTakeTheirDefaults)
{
    const uint32_t s = CreerDonnees(u"S1"_s);
    const TypeServeurDonnees d = LireDonnees(s);
    EXPECT_EQ(d.NomSysteme, u"S1"_s);
    EXPECT_EQ(d.ParametresPublication.PortTcpEcoute, u"49500"_s);
    EXPECT_EQ(d.Etat, TypeEtatServeur::ES_Arrete);
    EXPECT_TRUE(d.ParametresPublication.AdresseIPEcoute.isEmpty());
    EXPECT_TRUE(d.ParametresPublication.AdressesIPLocale.empty());
    // A GUID in its braced text form has 38 characters: 32 hexadecimal digits, 4 hyphens and 2
    // braces.
    EXPECT_EQ(d.GUID.size(), 38);
    // The GUID must also lead back to the record, which shows that the lookup by GUID knows the
    // new server.
    EXPECT_EQ(D()->NumeroParGUID(d.GUID), s);

    const uint32_t x = CreerSecondaire(s, u"web"_s);
    const TypeServeurSecondaire sx = LireSecondaire(x);
    EXPECT_EQ(sx.NumeroServeurDonnees, s);
    EXPECT_EQ(sx.Genre, TypeGenreServeurSecondaire::GSS_ServeurHttp);
    EXPECT_EQ(sx.NomPublie, u"web"_s);
    // The default port depends on the table: "49500" for the data server above, "80" for this HTTP
    // server.
    EXPECT_EQ(sx.ParametresPublication.PortTcpEcoute, u"80"_s);
    EXPECT_FALSE(sx.ParametresPublication.Chiffre);
    EXPECT_EQ(sx.ParametresPublication.Racine, u"racine"_s);
    EXPECT_EQ(sx.Etat, TypeEtatServeur::ES_Arrete);
    EXPECT_NE(sx.GUID, d.GUID);
    // A journal line holds a letter for the table, a letter for the operation and the Ident of the
    // record, not its number: D or S for the server, then C for a creation. The order of the two
    // lines is the order of the creations.
    EXPECT_EQ(Ecoute.Journal, (QStringList{u"D C %1"_s.arg(d.Ident), u"S C %1"_s.arg(sx.Ident)}));

    // The tables' refusals come unchanged, and nothing is made or told.
    Ecoute.Journal.clear();
    // The calls are wrapped in functions so that each runs inside EXPECT_ANY_THROW in the loop and
    // not while the table is being built.
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } refus[] = {
        {"system name used", [&] { CreerDonnees(u"S1"_s); }},
        {"secondary server of no data server", [&] { CreerSecondaire(999, u"autre"_s); }},
        {"same data server, kind and name", [&] { CreerSecondaire(s, u"web"_s); }},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.Nom);
        EXPECT_ANY_THROW(r.Appel());
    }
    // One data server and one secondary server were made before the refused calls, so a count of 1
    // in each table shows that none of the three left a record behind.
    EXPECT_EQ(D()->NombreArticles(), 1);
    EXPECT_EQ(X()->NombreArticles(), 1);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // Another kind under the same name is another server.
    EXPECT_NE(CreerSecondaire(s, u"web"_s, TypeGenreServeurSecondaire::GSS_Relais), 0u);
}

TEST_F(ServicesServeurs, DataServerModificationsWriteOneFieldEach)
{
    const uint32_t s = CreerDonnees(u"S1"_s);
    // Each case pairs a call with a check of the field it writes. The call takes the number as a
    // parameter so that the loop can replay it on numbers that exist nowhere. The cases share one
    // server and run in order, each finding the values left by those before it.
    const struct
    {
        const char* Nom;
        std::function<void(uint32_t)> Appel;
        std::function<bool(const TypeServeurDonnees&)> Verifier;
    } cas[] = {
        {"system name", [&](uint32_t n) { SD()->ModifierNomSysteme(n, u"S9"_s); },
         [](auto& d) { return d.NomSysteme == u"S9"_s; }},
        {"published name", [&](uint32_t n) { SD()->ModifierNomPublie(n, u"Pub"_s); },
         [](auto& d) { return d.NomPublie == u"Pub"_s; }},
        {"base file", [&](uint32_t n) { SD()->ModifierNomBaseAssociee(n, u"b.db"_s); },
         [](auto& d) { return d.FichierBase == u"b.db"_s; }},
        {"listening address", [&](uint32_t n) { SD()->ModifierAdresseIpEcoute(n, u"10.0.0.1"_s); },
         [](auto& d) { return d.ParametresPublication.AdresseIPEcoute == u"10.0.0.1"_s; }},
        {"listening port", [&](uint32_t n) { SD()->ModifierPortTcpEcoute(n, u"1234"_s); },
         [](auto& d) { return d.ParametresPublication.PortTcpEcoute == u"1234"_s; }},
        {"admin address", [&](uint32_t n) { SD()->ModifierAdresseIpEcouteAdmin(n, u"10.0.0.2"_s); },
         [](auto& d) { return d.ParametresPublication.AdresseIPEcouteAdmin == u"10.0.0.2"_s; }},
        {"admin port", [&](uint32_t n) { SD()->ModifierPortTcpEcouteAdmin(n, u"99"_s); },
         [](auto& d) { return d.ParametresPublication.PortTcpAdmin == u"99"_s; }},
        {"local addresses",
         [&](uint32_t n) {
             // Two addresses and not one, so that the check also covers their order in the stored
             // list.
             SD()->ModifierAdressesIpLocales(n, {u"10.0.0.3"_s, u"10.0.0.4"_s});
         },
         [](auto& d) {
             return d.ParametresPublication.AdressesIPLocale == std::vector<QString>{u"10.0.0.3"_s, u"10.0.0.4"_s};
         }},
        {"machine name", [&](uint32_t n) { SD()->ModifierNomMachineLocale(n, u"M1"_s); },
         [](auto& d) { return d.ParametresPublication.NomMachineLocal == u"M1"_s; }},
        {"public address", [&](uint32_t n) { SD()->ModifierAdressePublique(n, u"pub.fr"_s); },
         [](auto& d) { return d.ParametresPublication.AdressePublique == u"pub.fr"_s; }},
        {"public port", [&](uint32_t n) { SD()->ModifierPortTcpPublic(n, u"443"_s); },
         [](auto& d) { return d.ParametresPublication.PortTcpPublic == u"443"_s; }},
        {"host binding removed while stopped", [&](uint32_t n) { SD()->SupprimerAssociationPosteHote(n); },
         [](auto& d) {
             // The "local addresses" and "machine name" cases have run by now, so there is a
             // binding to remove. Placed before them, this case would pass without proving
             // anything. The server is still in its initial stopped state, which the removal
             // requires.
             return d.ParametresPublication.AdressesIPLocale.empty() &&
                    d.ParametresPublication.NomMachineLocal.isEmpty();
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        c.Appel(s);
        EXPECT_TRUE(c.Verifier(LireDonnees(s)));
        // One modification gives exactly one line, with M for a modification. The comparison is on
        // the whole list, so a second write or an extra notification would fail here.
        EXPECT_EQ(Ecoute.Journal, QStringList{u"D M %1"_s.arg(D()->IdentParNumero(s))});
        Ecoute.Journal.clear();
        // 0 and 999 are both numbers without a record. They must raise the same exception and
        // leave the journal empty, so existence is settled before anything is told.
        EXPECT_THROW(c.Appel(0), EExceptionArticleInexistant);
        EXPECT_THROW(c.Appel(999), EExceptionArticleInexistant);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
}

TEST_F(ServicesServeurs, SecondaryServerModificationsWriteOneFieldEach)
{
    const uint32_t s = CreerSecondaire(CreerDonnees(u"S1"_s), u"web"_s);
    const struct
    {
        const char* Nom;
        std::function<void(uint32_t)> Appel;
        std::function<bool(const TypeServeurSecondaire&)> Verifier;
    } cas[] = {
        {"published name", [&](uint32_t n) { SS()->ModifierNomPublie(n, u"Pub"_s); },
         [](auto& x) { return x.NomPublie == u"Pub"_s; }},
        {"listening address", [&](uint32_t n) { SS()->ModifierAdresseIpEcouteDonnees(n, u"10.0.0.1"_s); },
         [](auto& x) { return x.ParametresPublication.AdresseIPEcoute == u"10.0.0.1"_s; }},
        {"listening port", [&](uint32_t n) { SS()->ModifierPortTcpEcouteDonnees(n, u"8080"_s); },
         [](auto& x) { return x.ParametresPublication.PortTcpEcoute == u"8080"_s; }},
        {"admin address", [&](uint32_t n) { SS()->ModifierAdresseIpEcouteAdminDonnees(n, u"10.0.0.2"_s); },
         [](auto& x) { return x.ParametresPublication.AdresseIPEcouteAdmin == u"10.0.0.2"_s; }},
        {"admin port", [&](uint32_t n) { SS()->ModifierPortTcpEcouteAdminDonnees(n, u"99"_s); },
         [](auto& x) { return x.ParametresPublication.PortTcpAdmin == u"99"_s; }},
        {"ciphered", [&](uint32_t n) { SS()->ModifierChiffre(n, true); },
         [](auto& x) { return x.ParametresPublication.Chiffre; }},
        {"root", [&](uint32_t n) { SS()->ModifierRacine(n, u"ov"_s); },
         [](auto& x) { return x.ParametresPublication.Racine == u"ov"_s; }},
        {"local addresses", [&](uint32_t n) { SS()->ModifierAdressesIpLocalesDonnees(n, {u"10.0.0.3"_s}); },
         [](auto& x) { return x.ParametresPublication.AdressesIPLocale == std::vector<QString>{u"10.0.0.3"_s}; }},
        {"machine name", [&](uint32_t n) { SS()->ModifierNomMachineLocaleDonnees(n, u"SRV"_s); },
         [](auto& x) { return x.ParametresPublication.NomMachineLocal == u"SRV"_s; }},
        {"public URL, normalised",
         [&](uint32_t n) { SS()->ModifierUrlPubliqueDonnees(n, u"https://Pub.Exemple.FR/ov"_s); },
         [](auto& x) { return x.ParametresPublication.AdressePublique == u"https://pub.exemple.fr/ov/"_s; }},
        {"public URL, the local machine's own",
         [&](uint32_t n) { SS()->ModifierUrlPubliqueDonnees(n, u"https://SRV:8080/ov"_s); },
         [](auto& x) { return x.ParametresPublication.AdressePublique.isEmpty(); }},
        {"public port", [&](uint32_t n) { SS()->ModifierPortTcpPublicDonnees(n, u"443"_s); },
         [](auto& x) { return x.ParametresPublication.PortTcpPublic == u"443"_s; }},
        {"host binding removed", [&](uint32_t n) { SS()->SupprimerAssociationPosteHote(n); },
         [](auto& x) {
             // As with the data server, both fields were filled by earlier cases, so finding them
             // empty shows a real removal.
             return x.ParametresPublication.AdressesIPLocale.empty() &&
                    x.ParametresPublication.NomMachineLocal.isEmpty();
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        c.Appel(s);
        EXPECT_TRUE(c.Verifier(LireSecondaire(s)));
        // The journal letter is S here, and one call again gives a single line, including the
        // calls that store an empty public address.
        EXPECT_EQ(Ecoute.Journal, QStringList{u"S M %1"_s.arg(X()->IdentParNumero(s))});
        Ecoute.Journal.clear();
        EXPECT_THROW(c.Appel(0), EExceptionArticleInexistant);
        EXPECT_THROW(c.Appel(999), EExceptionArticleInexistant);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
    // A text that is no URL is refused and the stored address stays.
    SS()->ModifierUrlPubliqueDonnees(s, u"https://pub.exemple.fr/"_s);
    // "://" has a separator but neither scheme nor host. The valid address stored just before is
    // what lets the next line tell a refusal from an erasure.
    EXPECT_ANY_THROW(SS()->ModifierUrlPubliqueDonnees(s, u"://"_s));
    EXPECT_EQ(LireSecondaire(s).ParametresPublication.AdressePublique, u"https://pub.exemple.fr/"_s);
    // An empty text is not treated like an unreadable one: it is accepted and removes the public
    // address.
    SS()->ModifierUrlPubliqueDonnees(s, QString());
    EXPECT_TRUE(LireSecondaire(s).ParametresPublication.AdressePublique.isEmpty());
}

TEST_F(ServicesServeurs, HostBindingOfADataServerGoesOnlyWhileItIsStopped)
{
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    // Both servers get local addresses first, so that a removal, or its refusal, can be seen in
    // the records.
    SD()->ModifierAdressesIpLocales(d, {u"10.0.0.1"_s});
    SD()->ModifierNomMachineLocale(d, u"M1"_s);
    SS()->ModifierAdressesIpLocalesDonnees(x, {u"10.0.0.1"_s});
    // The message is compared whole, accents and wording included, so any change to the service's
    // text has to be made here too.
    const QString refus = u"Impoosible de supprimer l'association au poste hôte si le Serveur n'est pas arrêté"_s;
    for (const TypeEtatServeur etat : {TypeEtatServeur::ES_Lance, TypeEtatServeur::ES_EnService}) {
        SCOPED_TRACE(int(etat));
        // The states are written through the tables, because the services under test offer no
        // method for it here. The journal is cleared only after this preparation, so what it holds
        // later comes from the refused call.
        DonnerEtat(d, etat);
        DonnerEtatSecondaire(x, etat);
        const TypeServeurDonnees avant = LireDonnees(d);
        Ecoute.Journal.clear();
        EXPECT_EQ(MessageLeve([&] { SD()->SupprimerAssociationPosteHote(d); }), refus);
        // The full record is compared and not just the addresses: a refused removal must not have
        // cleared the machine name either.
        EXPECT_EQ(LireDonnees(d), avant);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        // A secondary server's goes whatever its state.
        SS()->SupprimerAssociationPosteHote(x);
        EXPECT_TRUE(LireSecondaire(x).ParametresPublication.AdressesIPLocale.empty());
        // The addresses are put back for the next turn of the loop. Without this the second state
        // would find an empty list and its check would pass whatever the service did.
        SS()->ModifierAdressesIpLocalesDonnees(x, {u"10.0.0.1"_s});
    }
    // The same call on the same record now succeeds, so the state alone made the difference.
    DonnerEtat(d, TypeEtatServeur::ES_Arrete);
    SD()->SupprimerAssociationPosteHote(d);
    EXPECT_TRUE(LireDonnees(d).ParametresPublication.AdressesIPLocale.empty());
    EXPECT_TRUE(LireDonnees(d).ParametresPublication.NomMachineLocal.isEmpty());
}

TEST_F(ServicesServeurs, LocalAddressListsAreBoundedByWhatAChangeOrderCarries)
{
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    // The two lists sit on either side of the limit: 65535 addresses are taken, 65536 refused. The
    // addresses are identical because only their number matters here, which also shows that
    // duplicates are accepted.
    const std::vector<QString> limite(65535, u"10.0.0.1"_s);
    const std::vector<QString> trop(65536, u"10.0.0.1"_s);
    const QString refus = u"Adresses IP locales refusées : 65536 adresses pour 65535 au plus"_s;
    // A known address is stored first. After the refusals the lists must still hold exactly that
    // one, which tells "left alone" from "emptied" or "cut at the limit".
    SD()->ModifierAdressesIpLocales(d, {u"10.0.0.9"_s});
    SS()->ModifierAdressesIpLocalesDonnees(x, {u"10.0.0.9"_s});
    Ecoute.Journal.clear();
    // The list is refused whole with both figures in the message, and is not shortened to the
    // first 65535 addresses.
    EXPECT_EQ(MessageLeve([&] { SD()->ModifierAdressesIpLocales(d, TOpenArray<QString>(trop)); }), refus);
    EXPECT_EQ(MessageLeve([&] { SS()->ModifierAdressesIpLocalesDonnees(x, TOpenArray<QString>(trop)); }), refus);
    EXPECT_EQ(LireDonnees(d).ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.0.0.9"_s});
    EXPECT_EQ(LireSecondaire(x).ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.0.0.9"_s});
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // The limit itself is taken, and the stored size shows that no address was dropped on the way.
    SD()->ModifierAdressesIpLocales(d, TOpenArray<QString>(limite));
    EXPECT_EQ(LireDonnees(d).ParametresPublication.AdressesIPLocale.size(), 65535u);
}

// Each address within its bound, the list is bounded as a whole too: 65,535 addresses of 1,024
// characters would be 64 Mi characters in one change. Refused before anything is written or told.
TEST_F(ServicesServeurs, LocalAddressListsAreBoundedInTheirTotalLength)
{
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    // Each address is as long as a single address may be, so none is refused for its own length
    // and only the sum can be at fault.
    const QString adresse(LongueurMaxTexteCourt, u'1');
    // Number of full-length addresses that fill the total. The test relies on the total being an
    // exact multiple of the address length: otherwise some room would be left and the one
    // character added below could still fit.
    const int32_t aLaBorne = LongueurMaxListeAdressesIp / LongueurMaxTexteCourt;
    const std::vector<QString> limite(size_t(aLaBorne), adresse);
    std::vector<QString> trop = limite;
    // One more address of a single character takes the sum from the bound to the bound plus one.
    // This gives the smallest excess possible.
    trop.push_back(u"1"_s);
    const QString refus =
        u"Modification de la base utilisateurs refusée : le champ « adresses IP locales » prend %1 caractères au plus"_s
            .arg(LongueurMaxListeAdressesIp);
    SD()->ModifierAdressesIpLocales(d, {u"10.0.0.9"_s});
    SS()->ModifierAdressesIpLocalesDonnees(x, {u"10.0.0.9"_s});
    Ecoute.Journal.clear();
    EXPECT_EQ(MessageLeve([&] { SD()->ModifierAdressesIpLocales(d, TOpenArray<QString>(trop)); }), refus);
    EXPECT_EQ(MessageLeve([&] { SS()->ModifierAdressesIpLocalesDonnees(x, TOpenArray<QString>(trop)); }), refus);
    EXPECT_EQ(LireDonnees(d).ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.0.0.9"_s});
    EXPECT_EQ(LireSecondaire(x).ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.0.0.9"_s});
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    // MessageLeve gives an empty string when the call raises nothing, so this line states that the
    // list at the bound is accepted.
    EXPECT_EQ(MessageLeve([&] { SD()->ModifierAdressesIpLocales(d, TOpenArray<QString>(limite)); }), QString());
    EXPECT_EQ(LireDonnees(d).ParametresPublication.AdressesIPLocale.size(), size_t(aLaBorne));
}

// A list of local addresses its method refuses is refused by the protocol's reading at the address
// that makes it refused, with the body's own answer, read where it lies or ahead on another
// thread: what follows that address is never read (here bytes that cannot be read at all), so that
// 4 million addresses of one byte cost no more than the first 65,536 counted.
TEST_F(ServicesServeurs, ALocalAddressListIsRefusedAsItIsReadNoFurtherThanTheAddressThatMakesItSo)
{
    // Writes an integer as the four bytes it has in memory, the form in which the requests below
    // carry their numbers and lengths.
    const auto entier = [](int32_t AValeur) { return QByteArray(reinterpret_cast<const char*>(&AValeur), 4); };
    // A text is its length in bytes followed by the bytes. With '1' as filling, one byte is one
    // character, so the length on the wire and the length in characters agree.
    const auto texte = [&](qsizetype ATaille) { return entier(int32_t(ATaille)) + QByteArray(ATaille, '1'); };
    // Nothing past the refused address can be read: a text longer than the whole request.
    const QByteArray illisible = entier(INT32_MAX);
    // Layout of the request: the server number, here 0, then the last index of the list and its
    // elements. The list is announced by its last index and not its count, hence the minus one: 3
    // addresses are written as 2. The unreadable text comes right after the elements given, so
    // reading one element too far gives another error and fails the comparison.
    const auto liste = [&](int32_t ANombre, const QByteArray& AElements) {
        // Room for the elements announced, so that the count alone is not refused by the reading.
        return entier(0) + entier(ANombre - 1) + AElements + illisible + QByteArray(qsizetype(ANombre) * 8, '\0');
    };
    // Holds as many full-length addresses as the total allows, already in request form. On its own
    // it is still acceptable; the case that uses it adds one character.
    QByteArray aLaLongueurTotale;
    for (int32_t i = 0; i < LongueurMaxListeAdressesIp / LongueurMaxTexteCourt; ++i)
        aLaLongueurTotale += texte(LongueurMaxTexteCourt);
    const QString tropLongues =
        u"Modification de la base utilisateurs refusée : le champ « adresses IP locales » prend %1 caractères au plus"_s
            .arg(LongueurMaxListeAdressesIp);
    // In the first two cases no element precedes the unreadable text, so the refusal can only come
    // from the announced number: 4000000, or 65535 + 1 = 65536. The third announces 2000
    // addresses, which must stay above the number really carried, so that the total is the cause.
    // In the fourth the first address has 102400 characters against a bound of 1024, out of 3
    // announced.
    const struct
    {
        const char* Nom;
        QByteArray Requete;
        QString Refus;
    } cas[] = {
        {"4 million addresses", liste(4'000'000, {}), u"Adresses IP locales refusées : 4000000 adresses pour 65535 au plus"_s},
        {"one address too many", liste(NombreMaxAdressesIpLocales + 1, {}),
         u"Adresses IP locales refusées : 65536 adresses pour 65535 au plus"_s},
        {"one character too many in all", liste(2000, aLaLongueurTotale + texte(1)), tropLongues},
        {"an address of 100 KiB", liste(3, texte(100 * 1024)),
         u"Modification de la base utilisateurs refusée : le champ « adresse IP » prend 1024 caractères au plus"_s},
    };
    const uint32_t d = CreerDonnees(u"S1"_s);
    CreerSecondaire(d, u"web"_s);
    // The same requests serve both services, since the two methods take the same parameters: a
    // server number and an open list of texts.
    const std::pair<TServiceBaseUtilisateurs*, const char*> methodes[] = {
        {ServiceServeurDonnees.get(), "ModifierAdressesIpLocales"},
        {ServiceServeurSecondaire.get(), "ModifierAdressesIpLocalesDonnees"},
    };
    for (const auto& methode : methodes) {
        TServiceBaseUtilisateurs* service = methode.first;
        const char* nom = methode.second;
        const Ref<IInfoServiceInvocable> description = service->InfoService();
        const TInfoInterfaceInvocable* interface = description->GetInterfaceNative();
        int32_t indice = -1;
        // The number passed to Invoquer is the position in the interface's own methods plus
        // PremierNumero, the number of its first method. Starting from -1 makes a misspelt name
        // stop at the check below instead of calling another method.
        for (size_t m = 0; m < interface->Methodes.size(); ++m)
            if (interface->Methodes[m].Nom == QLatin1StringView(nom))
                indice = interface->PremierNumero + int32_t(m);
        ASSERT_GE(indice, 0) << nom;
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(nom) + ": " + c.Nom);
            // Plays the whole request from its bytes. It is called twice, first with nothing read
            // ahead and then with a reading prepared, and must answer alike both times.
            const auto appeler = [&] {
                QByteArray reponse;
                Invoquer(description.get(), service->AsIInterface(), indice, nullptr, reponse, c.Requete);
            };
            // Both sides are turned into std::string so that a failure shows the two messages as
            // readable text.
            EXPECT_EQ(MessageLeve(appeler).toStdString(), c.Refus.toStdString());
            const std::shared_ptr<TLectureAnticipee> lecture =
                TLectureAnticipee::Preparer(description.get(), indice, c.Requete);
            ASSERT_TRUE(lecture);
            // The thread is joined at once, so the reading is complete before the call begins. The
            // point is that it took place on another thread, not that the two run at the same
            // time.
            std::thread([&] { lecture->Lire(); }).join();
            {
                // The prepared reading is offered to the calls made while this object lives. The
                // refusal met on the other thread must therefore come out here, in the calling
                // thread, with the same text. The block closes before the reading is released, so
                // no call can still be using it.
                const TPorteeLectureAnticipee portee(lecture.get());
                EXPECT_EQ(MessageLeve(appeler).toStdString(), c.Refus.toStdString());
            }
            // Releasing is done on a separate thread as well, after the scope that used the
            // reading has ended.
            std::thread([&] { lecture->Liberer(); }).join();
        }
    }
    // None of the refused lists reached the record, whichever way it was read.
    EXPECT_TRUE(LireDonnees(d).ParametresPublication.AdressesIPLocale.empty());
}

// A group's rights bytes longer than a rights set are refused as they are read, by their count,
// with the body's own refusal, before a byte of them is read: what follows them (here a byte
// more than the method takes, which the reading refuses once every value is read) is never
// reached. Rights within the set's size are taken.
TEST_F(ServicesServeurs, AGroupsRightsBytesAreRefusedByTheirCountBeforeTheyAreRead)
{
    const uint32_t g = Groupe(u"Profil"_s, TypeGenreAutorisation::GA_Modif);
    TypeGroupeUtilisateurs groupe;
    // The record is read for its Ident, since the requests designate the group by Ident and not by
    // the number g.
    BaseXi->XiGroupeUtilisateurs()->GetArticle(g, groupe);
    const auto entier = [](int32_t AValeur) { return QByteArray(reinterpret_cast<const char*>(&AValeur), 4); };
    // Rights are sent as a count followed by that many bytes, here all equal to 1. Unlike the
    // address lists above, the count is written as it is, without taking one away.
    const auto octets = [&](int32_t ANombre) { return entier(ANombre) + QByteArray(ANombre, '\x01'); };
    // Added after the last value of the requests to be refused. If the reading went on to the end
    // it would complain of this byte, so getting the rights message shows that it stopped earlier.
    const QByteArray enTrop(1, '\0');
    // The zero byte between the Ident and the rights selects the client kind whose rights are
    // replaced, the same kind that is read back at the end of the test.
    const auto modifier = [&](int32_t ANombre) { return entier(int32_t(groupe.Ident)) + '\0' + octets(ANombre); };
    const auto creer = [&](int32_t ANombre) {
        // Request for a new group: one byte for the level, the name "abc" with its length, two
        // one-byte values, then two sets of rights. The first set has a single byte and is
        // acceptable, so the size of the second decides the outcome.
        return QByteArray(1, '\0') + entier(3) + QByteArray("abc") + QByteArray(2, '\1') + octets(1) + octets(ANombre);
    };
    // The expected text is built from the service's own message, with the number of bytes
    // announced and the maximum, so the test follows a change of wording or of size.
    const auto refus = [](int32_t ANombre) {
        return Format(ImplServiceUTI_GroupeUtilisateurs_RS_DroitsTropLongs_D(), {ANombre, TailleMaxDroitsGroupe});
    };
    const struct
    {
        const char* Nom;
        const char* Methode;
        QByteArray Requete;
        // Empty: taken.
        QString Refus;
    } cas[] = {
        {"rights of a set's size", "ModifierDroits", modifier(TailleMaxDroitsGroupe), {}},
        {"one byte too many", "ModifierDroits", modifier(TailleMaxDroitsGroupe + 1) + enTrop,
         refus(TailleMaxDroitsGroupe + 1)},
        {"a megabyte", "ModifierDroits", modifier(1024 * 1024) + enTrop, refus(1024 * 1024)},
        {"a new group's rights of a set's size", "Creer", creer(TailleMaxDroitsGroupe), {}},
        {"a new group's megabyte", "Creer", creer(1024 * 1024) + enTrop, refus(1024 * 1024)},
    };
    const Ref<IInfoServiceInvocable> description = ServiceGroupe->InfoService();
    const TInfoInterfaceInvocable* interface = description->GetInterfaceNative();
    // Finds the number of a method by its name, or gives -1, which the check in the loop rejects
    // before any call. This lets one table of cases mix ModifierDroits and Creer.
    const auto indice = [&](const char* ANom) {
        for (size_t m = 0; m < interface->Methodes.size(); ++m)
            if (interface->Methodes[m].Nom == QLatin1StringView(ANom))
                return interface->PremierNumero + int32_t(m);
        return -1;
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const int32_t methode = indice(c.Methode);
        ASSERT_GE(methode, 0);
        const auto appeler = [&] {
            QByteArray reponse;
            Invoquer(description.get(), ServiceGroupe->AsIInterface(), methode, nullptr, reponse, c.Requete);
        };
        EXPECT_EQ(MessageLeve(appeler).toStdString(), c.Refus.toStdString());
        // An accepted request has already been carried out by the call above, so it is not played
        // a second time. Only the refusals are compared along both ways of reading.
        if (c.Refus.isEmpty())
            continue;
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), methode, c.Requete);
        ASSERT_TRUE(lecture);
        std::thread([&] { lecture->Lire(); }).join();
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            EXPECT_EQ(MessageLeve(appeler).toStdString(), c.Refus.toStdString());
        }
        std::thread([&] { lecture->Liberer(); }).join();
    }
    // The record is read again after the loop. It must hold the rights set by the first case, a
    // full set of bytes equal to 1, which also shows that the two larger requests for the same
    // group changed nothing.
    BaseXi->XiGroupeUtilisateurs()->GetArticle(g, groupe);
    EXPECT_EQ(groupe.Droits[TypeGenreClientMetier(0)], std::vector<uint8_t>(size_t(TailleMaxDroitsGroupe), 1));
}

// A new group refused for its rights bytes and for something else too is refused for the same
// cause whichever road it takes: the protocol refuses the bytes as it reads them, before the body
// sees the name or looks for an administrators group, and the body checks them first as well.
TEST_F(ServicesServeurs, ANewGroupRefusedForItsRightsBytesAndMoreIsRefusedAlikeByEveryRoad)
{
    // An administrators group has to exist beforehand, otherwise the second case would have a
    // single cause of refusal and would prove nothing about which one comes first.
    Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
    const auto entier = [](int32_t AValeur) { return QByteArray(reinterpret_cast<const char*>(&AValeur), 4); };
    const int32_t trop = TailleMaxDroitsGroupe + 1;
    // Two sets of rights as the request carries them: the first one empty, the second one byte
    // over the maximum.
    const QByteArray droits = entier(0) + entier(trop) + QByteArray(trop, '\x01');
    const QString refus = Format(ImplServiceUTI_GroupeUtilisateurs_RS_DroitsTropLongs_D(), {trop, TailleMaxDroitsGroupe});
    // Each case adds a second reason for refusal to the excess bytes. The name is one character
    // over its bound; the other group asks for the administrators' level when that level is
    // already taken. The expected message remains the one about the rights.
    const struct
    {
        const char* Nom;
        TypeGenreAutorisation Niveau;
        QString NomGroupe;
    } cas[] = {
        {"a name too long", TypeGenreAutorisation::GA_Modif, QString(champs_uti::NomGroupe.LongueurMax + 1, u'a')},
        {"a second administrators group", TypeGenreAutorisation::GA_Admin, u"Autre"_s},
    };
    const Ref<IInfoServiceInvocable> description = ServiceGroupe->InfoService();
    const TInfoInterfaceInvocable* interface = description->GetInterfaceNative();
    int32_t methode = -1;
    for (size_t m = 0; m < interface->Methodes.size(); ++m)
        if (interface->Methodes[m].Nom == u"Creer"_s)
            methode = interface->PremierNumero + int32_t(m);
    ASSERT_GE(methode, 0);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The length written before the name counts UTF-8 bytes and not characters, so it is taken
        // from the converted text.
        const QByteArray nom = c.NomGroupe.toUtf8();
        // Same layout as the creation request of the previous test, with the level and the name
        // taken from the case. The name comes before the rights, so it has already passed through
        // the reading when their count is met.
        const QByteArray requete =
            QByteArray(1, char(c.Niveau)) + entier(int32_t(nom.size())) + nom + QByteArray(2, '\1') + droits;
        // First road: the request goes through the protocol, which stops at the count of the
        // rights bytes.
        EXPECT_EQ(MessageLeve([&] {
                      QByteArray reponse;
                      Invoquer(description.get(), ServiceGroupe->AsIInterface(), methode, nullptr, reponse, requete);
                  }).toStdString(),
                  refus.toStdString());
        // Second road: the same excess given directly to the service, with no reading in between.
        // The body must then find the excess itself and put it before the name and the level.
        TypeDroitsGenreClientMetier direct;
        direct[TypeGenreClientMetier::GCM_VIESCOLAIRE] = std::vector<uint8_t>(size_t(trop), 1);
        EXPECT_EQ(MessageLeve([&] {
                      uint32_t cree = 0;
                      ServiceGroupe->Creer(c.Niveau, c.NomGroupe, TypeConnexionAutoriseeGenreClientMetier(), direct,
                                           cree);
                  }).toStdString(),
                  refus.toStdString());
    }
}

// Every text the server and group services take has its bound, which names the field in its
// refusal: one character more is refused before anything is written or told, the bound itself is
// taken. Each case is called with a text of the given length.
TEST_F(ServicesServeurs, EveryTextTakenIsBoundedAndTheBoundItselfIsTaken)
{
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    const uint32_t g = Groupe(u"Profil"_s, TypeGenreAutorisation::GA_Modif);
    using Appel = std::function<void(const QString&)>;
    // A case gives the call, the field whose label and bound the refusal must quote, and possibly
    // a fixed beginning. In ModifierAdressesIpLocales the tested text is the second address, after
    // a valid one, so checking only the first element would not be enough to pass.
    const struct
    {
        const char* Nom;
        Appel Faire;
        TypeChampTexte Champ;
        // What the text starts with, for a field whose value must read as what it is.
        QString Debut;
    } cas[] = {
        {"data server, Creer", [&](const QString& T) { uint32_t n = 0; SD()->Creer(T, n); }, champs_uti::NomSysteme},
        {"ModifierNomSysteme", [&](const QString& T) { SD()->ModifierNomSysteme(d, T); }, champs_uti::NomSysteme},
        {"ModifierNomPublie", [&](const QString& T) { SD()->ModifierNomPublie(d, T); }, champs_uti::NomPublie},
        {"ModifierNomBaseAssociee", [&](const QString& T) { SD()->ModifierNomBaseAssociee(d, T); },
         champs_uti::FichierBase},
        {"ModifierAdresseIpEcoute", [&](const QString& T) { SD()->ModifierAdresseIpEcoute(d, T); },
         champs_uti::AdresseIp},
        {"ModifierPortTcpEcoute", [&](const QString& T) { SD()->ModifierPortTcpEcoute(d, T); }, champs_uti::Port},
        {"ModifierAdresseIpEcouteAdmin", [&](const QString& T) { SD()->ModifierAdresseIpEcouteAdmin(d, T); },
         champs_uti::AdresseIp},
        {"ModifierPortTcpEcouteAdmin", [&](const QString& T) { SD()->ModifierPortTcpEcouteAdmin(d, T); },
         champs_uti::Port},
        {"ModifierAdressesIpLocales", [&](const QString& T) { SD()->ModifierAdressesIpLocales(d, {u"10.0.0.1"_s, T}); },
         champs_uti::AdresseIp},
        {"ModifierNomMachineLocale", [&](const QString& T) { SD()->ModifierNomMachineLocale(d, T); },
         champs_uti::NomMachine},
        {"ModifierAdressePublique", [&](const QString& T) { SD()->ModifierAdressePublique(d, T); },
         champs_uti::AdressePublique},
        {"ModifierPortTcpPublic", [&](const QString& T) { SD()->ModifierPortTcpPublic(d, T); }, champs_uti::Port},
        {"secondary server, Creer, name",
         [&](const QString& T) {
             // The creation is made under the relay kind, so that at its bound the name cannot
             // meet the HTTP server "web" prepared above. The number given back is of no use here.
             uint32_t n = 0;
             SS()->Creer(d, TypeGenreServeurSecondaire::GSS_Relais, T, u"r"_s, n);
         },
         champs_uti::NomPublie},
        {"secondary server, Creer, root",
         [&](const QString& T) {
             uint32_t n = 0;
             // Here the name is fixed and the root varies. The kind differs from that of the other
             // servers, so the accepted creation does not clash with one of them over data server,
             // kind and name.
             SS()->Creer(d, TypeGenreServeurSecondaire::GSS_ServeurServiceWeb, u"ws"_s, T, n);
         },
         champs_uti::Racine},
        {"ModifierNomPublie (secondary)", [&](const QString& T) { SS()->ModifierNomPublie(x, T); },
         champs_uti::NomPublie},
        {"ModifierAdresseIpEcouteDonnees", [&](const QString& T) { SS()->ModifierAdresseIpEcouteDonnees(x, T); },
         champs_uti::AdresseIp},
        {"ModifierPortTcpEcouteDonnees", [&](const QString& T) { SS()->ModifierPortTcpEcouteDonnees(x, T); },
         champs_uti::Port},
        {"ModifierAdresseIpEcouteAdminDonnees",
         [&](const QString& T) { SS()->ModifierAdresseIpEcouteAdminDonnees(x, T); }, champs_uti::AdresseIp},
        {"ModifierPortTcpEcouteAdminDonnees", [&](const QString& T) { SS()->ModifierPortTcpEcouteAdminDonnees(x, T); },
         champs_uti::Port},
        {"ModifierRacine", [&](const QString& T) { SS()->ModifierRacine(x, T); }, champs_uti::Racine},
        {"ModifierAdressesIpLocalesDonnees",
         [&](const QString& T) { SS()->ModifierAdressesIpLocalesDonnees(x, {T}); }, champs_uti::AdresseIp},
        {"ModifierNomMachineLocaleDonnees", [&](const QString& T) { SS()->ModifierNomMachineLocaleDonnees(x, T); },
         champs_uti::NomMachine},
        {"ModifierUrlPubliqueDonnees", [&](const QString& T) { SS()->ModifierUrlPubliqueDonnees(x, T); },
         champs_uti::AdressePublique, u"http://edt.exemple.fr/"_s},
        {"ModifierPortTcpPublicDonnees", [&](const QString& T) { SS()->ModifierPortTcpPublicDonnees(x, T); },
         champs_uti::Port},
        {"group, Creer",
         [&](const QString& T) {
             uint32_t n = 0;
             ServiceGroupe->Creer(TypeGenreAutorisation::GA_Consult, T, {}, {}, n);
         },
         champs_uti::NomGroupe},
        {"group, ModifierNom", [&](const QString& T) { ServiceGroupe->ModifierNom(g, T); }, champs_uti::NomGroupe},
    };
    // One letter a case, with no other case: the names taken at their bound stay unique.
    char16_t lettre = u'\u4e00';
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The letter moves on at each case, so two creations accepted at the same length still get
        // different names.
        const QChar remplissage(lettre++);
        const QString refus =
            u"Modification de la base utilisateurs refusée : le champ « %1 » prend %2 caractères au plus"_s
                .arg(QString::fromUtf16(c.Champ.Libelle))
                .arg(c.Champ.LongueurMax);
        // The copies are taken inside the loop and not once before it, because the accepted call
        // at the end of each turn changes a record or adds one.
        const TypeServeurDonnees donnees = LireDonnees(d);
        const TypeServeurSecondaire secondaire = LireSecondaire(x);
        // The sum over the three tables is enough to reveal a creation, whichever of the services
        // made it.
        const int32_t nombres = D()->NombreArticles() + X()->NombreArticles() + BaseXi->XiGroupeUtilisateurs()->NombreArticles();
        Ecoute.Journal.clear();
        const auto texte = [&](int32_t ALongueur) { return c.Debut + QString(ALongueur - c.Debut.size(), remplissage); };
        // The text that is too long comes first, while the records still match the copies just
        // taken. Trying the accepted one before it would make the comparisons below fail.
        EXPECT_EQ(MessageLeve([&] { c.Faire(texte(c.Champ.LongueurMax + 1)); }), refus);
        EXPECT_EQ(LireDonnees(d), donnees);
        EXPECT_EQ(LireSecondaire(x), secondaire);
        EXPECT_EQ(D()->NombreArticles() + X()->NombreArticles() + BaseXi->XiGroupeUtilisateurs()->NombreArticles(),
                  nombres);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        // An empty message means nothing was raised: the bound belongs to the accepted lengths.
        EXPECT_EQ(MessageLeve([&] { c.Faire(texte(c.Champ.LongueurMax)); }), QString());
    }
}

TEST_F(ServicesServeurs, DataServerDeletionCascadesInOrderInOneTransaction)
{
    const uint32_t groupe = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t d = CreerDonnees(u"S1"_s);
    // A second server with its own secondary server and assignment. It stands as a witness that
    // the cascade follows the links of the deleted server only; its secondary server even has the
    // same name, "web".
    const uint32_t autre = CreerDonnees(u"S2"_s);
    const uint32_t x1 = CreerSecondaire(d, u"web"_s);
    const uint32_t x2 = CreerSecondaire(d, u"relais"_s, TypeGenreServeurSecondaire::GSS_Relais);
    const uint32_t xg = CreerSecondaire(autre, u"web"_s);
    std::vector<uint32_t> affectations;
    for (const char16_t* login : {u"a", u"b", u"c"})
        affectations.push_back(Affecter(d, NouvelUtilisateur(login, login), groupe));
    const uint32_t ag = Affecter(autre, NouvelUtilisateur(u"z", u"Z"), groupe);
    // The expected lines are built before the deletion, because the Idents are looked up through
    // records that will be gone afterwards. S as second letter marks a deletion.
    QStringList attendu;
    for (const uint32_t a : affectations)
        attendu << u"A S %1"_s.arg(A()->IdentParNumero(a));
    // What depends on the server goes first: the assignments, then the secondary servers in the
    // order of their creation, and the data server last.
    attendu << u"S S %1"_s.arg(X()->IdentParNumero(x1)) << u"S S %1"_s.arg(X()->IdentParNumero(x2))
            << u"D S %1"_s.arg(D()->IdentParNumero(d));
    Ecoute.Journal.clear();
    SD()->Supprimer(d);
    EXPECT_EQ(Ecoute.Journal, attendu);
    EXPECT_FALSE(D()->Existe(d));
    EXPECT_FALSE(X()->Existe(x1));
    EXPECT_FALSE(X()->Existe(x2));
    for (const uint32_t a : affectations) {
        EXPECT_FALSE(A()->Existe(a));
    }
    EXPECT_TRUE(D()->Existe(autre));
    EXPECT_TRUE(X()->Existe(xg));
    EXPECT_TRUE(A()->Existe(ag));
    // The service has closed the transaction it opened for itself, so later calls do not run
    // inside it by accident.
    EXPECT_FALSE(Base->GetTransactionCourante());
    // The second deletion of the same number is refused like that of a number that never existed;
    // it is not accepted silently.
    EXPECT_THROW(SD()->Supprimer(d), EExceptionArticleInexistant);
    EXPECT_THROW(SD()->Supprimer(0), EExceptionArticleInexistant);
}

TEST_F(ServicesServeurs, InsideACallersTransactionTheCascadeIsToldOnlyOnceItIsValidated)
{
    const uint32_t groupe = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    const uint32_t a = Affecter(d, NouvelUtilisateur(u"a", u"A"), groupe);
    // Prepared before the loop while the records still exist. The same list serves as the expected
    // journal of the validated turn.
    const QStringList attendu{u"A S %1"_s.arg(A()->IdentParNumero(a)), u"S S %1"_s.arg(X()->IdentParNumero(x)),
                              u"D S %1"_s.arg(D()->IdentParNumero(d))};
    // The cancelled turn must come first: it gives the records back, so the second turn can delete
    // the same ones. In the other order nothing would be left to delete.
    for (const bool valider : {false, true}) {
        SCOPED_TRACE(valider ? "validated" : "cancelled");
        Ecoute.Journal.clear();
        const Ref<ITransactionBase> appel = BaseXi->CreerTransaction(false);
        SD()->Supprimer(d);
        // Within the transaction the server is already gone for whoever reads the table, while the
        // journal is still silent: writing and telling are two separate moments.
        EXPECT_FALSE(D()->Existe(d));
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        if (valider)
            appel->Valider();
        else
            appel->Annuler();
        // Validation releases the whole list in the cascade's order; cancelling drops it. The
        // three records must follow the same outcome together.
        EXPECT_EQ(Ecoute.Journal, valider ? attendu : QStringList());
        EXPECT_EQ(D()->Existe(d), !valider);
        EXPECT_EQ(X()->Existe(x), !valider);
        EXPECT_EQ(A()->Existe(a), !valider);
    }
}

TEST_F(ServicesServeurs, AFailedDataServerDeletionLeavesNothingHalfDeleted)
{
    const uint32_t groupe = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    const uint32_t a = Affecter(d, NouvelUtilisateur(u"a", u"A"), groupe);
    // Two points of failure in the cascade. When the secondary server refuses, the assignment's
    // turn has already come; when the data server refuses, both others have gone before it. Each
    // time, what was already deleted has to come back.
    const struct
    {
        const char* Nom;
        TCustomXi* Table;
        uint32_t Numero;
    } echecs[] = {{"the secondary server refuses", X(), x}, {"the data server refuses", D(), d}};
    for (const auto& e : echecs) {
        SCOPED_TRACE(e.Nom);
        // The owning object destroys the hook at the end of each turn, so the hook has to be taken
        // off its table before that, or the table would keep a pointer to a dead object.
        TObjetPossede<THookRefus> hook(::orv::Creer<THookRefus>(e.Table, e.Numero));
        e.Table->AjouterHook(hook.get());
        Ecoute.Journal.clear();
        // A check that is not fatal, so the test goes on after a failure and still reaches the
        // removal of the hook.
        EXPECT_ANY_THROW(SD()->Supprimer(d));
        e.Table->RetirerHook(hook.get());
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        EXPECT_TRUE(D()->Existe(d));
        EXPECT_TRUE(X()->Existe(x));
        EXPECT_TRUE(A()->Existe(a));
        EXPECT_FALSE(Base->GetTransactionCourante());
    }
    // With the hooks gone the same deletion succeeds, which shows that the failed attempts left no
    // lock or half-open state. Three lines are expected: the assignment, the secondary server and
    // the data server.
    SD()->Supprimer(d);
    EXPECT_EQ(Ecoute.Journal.size(), 3);
}

TEST_F(ServicesServeurs, SecondaryServerDeletion)
{
    const uint32_t x = CreerSecondaire(CreerDonnees(u"S1"_s), u"web"_s);
    // The Ident is kept before the deletion, since it can no longer be looked up from the number
    // afterwards.
    const uint32_t ident = X()->IdentParNumero(x);
    Ecoute.Journal.clear();
    // This refusal comes after the journal was cleared, and the final comparison allows a single
    // line, so it also proves that the refused call told nothing.
    EXPECT_THROW(SS()->Supprimer(0), EExceptionArticleInexistant);
    SS()->Supprimer(x);
    EXPECT_FALSE(X()->Existe(x));
    EXPECT_EQ(Ecoute.Journal, QStringList{u"S S %1"_s.arg(ident)});
}

TEST_F(ServicesServeurs, EveryWriteNeedsTheRightOfTheActingUser)
{
    const uint32_t d = CreerDonnees(u"S1"_s);
    const uint32_t x = CreerSecondaire(d, u"web"_s);
    const uint32_t simple = NouvelUtilisateur(u"simple", u"Simple");
    // This user has an assignment on the very server and belongs to a group with the modification
    // level. The refusals below therefore show that this level does not give the right to write
    // servers.
    Affecter(d, simple, Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif));
    // A selection of creations, modifications and deletions from both services, not the full list
    // of their methods. A new method that writes is covered only if it is added here.
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } ecritures[] = {
        {"data server Creer", [&] { CreerDonnees(u"S2"_s); }},
        {"ModifierNomSysteme", [&] { SD()->ModifierNomSysteme(d, u"S9"_s); }},
        {"ModifierAdressesIpLocales", [&] { SD()->ModifierAdressesIpLocales(d, {u"1.2.3.4"_s}); }},
        {"data server SupprimerAssociationPosteHote", [&] { SD()->SupprimerAssociationPosteHote(d); }},
        {"data server Supprimer", [&] { SD()->Supprimer(d); }},
        {"secondary server Creer", [&] { CreerSecondaire(d, u"autre"_s); }},
        {"ModifierChiffre", [&] { SS()->ModifierChiffre(x, true); }},
        {"ModifierUrlPubliqueDonnees", [&] { SS()->ModifierUrlPubliqueDonnees(x, u"http://a.fr/"_s); }},
        {"secondary server SupprimerAssociationPosteHote", [&] { SS()->SupprimerAssociationPosteHote(x); }},
        {"secondary server Supprimer", [&] { SS()->Supprimer(x); }},
    };
    const TypeServeurDonnees avantD = LireDonnees(d);
    const TypeServeurSecondaire avantX = LireSecondaire(x);
    // From here on the calls are made in the name of the given user. The records and copies were
    // prepared earlier, while the acting user still had the right to write.
    for (const uint32_t acteur : {simple, Inv}) {
        Gestion->Agir(acteur);
        for (const auto& e : ecritures) {
            SCOPED_TRACE(e.Nom);
            Ecoute.Journal.clear();
            // The refusal is the same text for each method, so the right is what stops the call
            // and not a check on its values. The deletions can sit in the table among the others
            // because none of them takes effect.
            EXPECT_EQ(MessageLeve(e.Appel), ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
            EXPECT_TRUE(Ecoute.Journal.isEmpty());
        }
    }
    // Counts and full records are compared once, after both users have tried everything; a single
    // write that slipped through would show here.
    EXPECT_EQ(D()->NombreArticles(), 1);
    EXPECT_EQ(X()->NombreArticles(), 1);
    EXPECT_EQ(LireDonnees(d), avantD);
    EXPECT_EQ(LireSecondaire(x), avantX);
}

} // namespace orv

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using BornesTextesServices = essai_uti::TBaseServicesEssai;

// The protocol's reader stands a text one character past its declared bound in for a longer one
// (TPorteeBorneTextesLus): every bound the services declare is one their body refuses, as soon as
// the caller's rights are known, for that stand-in and whatever the other values, naming the bound,
// so that the stand-in is never taken.
TEST_F(BornesTextesServices, EveryDeclaredTextBoundIsOneTheBodyRefusesForTheStandIn)
{
    // Every service that declares bounds, the servers' states and the online accounts too.
    const auto etatDonnees = CreerRef<TServiceEtatServeurDonnees>(Liste, BaseXi.get());
    // The fixture has no ready-made instance of these services, so they are built here on the same
    // list and tables. The references must live as long as the table below, which holds plain
    // pointers to the objects.
    const auto etatSecondaire = CreerRef<TServiceEtatServeurSecondaire>(Liste, BaseXi.get());
    const auto orpheal = CreerRef<TServiceOrpheal>(Liste, BaseXi.get(), BaseXi->XiOrpheal());
    const std::pair<TServiceInvocable*, Ref<IInfoServiceInvocable>> services[] = {
        {ServiceGroupe.get(), ServiceGroupe->InfoService()},
        {Service.get(), Service->InfoService()},
        {ServiceServeurDonnees.get(), ServiceServeurDonnees->InfoService()},
        {ServiceServeurSecondaire.get(), ServiceServeurSecondaire->InfoService()},
        {etatDonnees.get(), etatDonnees->InfoService()},
        {etatSecondaire.get(), etatSecondaire->InfoService()},
        {orpheal.get(), orpheal->InfoService()},
    };
    // Counts the bounds actually met, so that the test cannot pass by finding none.
    int bornes = 0;
    for (const auto& [objet, description] : services) {
        ASSERT_TRUE(description);
        const TInfoInterfaceInvocable* interface = description->GetInterfaceNative();
        void* cible = nullptr;
        // The call needs a pointer to the exact interface described, not just to the object,
        // because the dispatch below uses it as the target.
        ASSERT_EQ(objet->AsIInterface()->QueryInterface(interface->Guid, &cible), S_OK);
        // QueryInterface has already added a reference. Attach takes that one over without adding
        // another, so it is given back at the end of the turn and the target stays alive during
        // the calls.
        const Ref<IInterface> reference = Ref<IInterface>::Attach(interface->VersIInterface(cible));
        for (size_t m = 0; m < interface->Methodes.size(); ++m) {
            const TInfoMethodeInterface& methode = interface->Methodes[m];
            const TInfoMethodeServiceInvocable* decrite = description->GetInfoMethodeDeNom(methode.Nom);
            ASSERT_NE(decrite, nullptr);
            for (size_t p = 0; p < methode.Parametres.size(); ++p) {
                const TInfoParametreServiceInvocable* parametre =
                    decrite->GetInfoParametre(methode.Parametres[p].Nom);
                // A parameter without a service description, or with a bound of 0, declares no
                // limit and is passed over.
                if (parametre == nullptr || parametre->FLongueurMaxTexte == 0)
                    continue;
                SCOPED_TRACE((methode.Nom + u'.' + methode.Parametres[p].Nom).toStdString());
                ++bornes;
                // Each parameter gets a value of its own native type, left at its initial state,
                // and only the one under test is then filled, with one character more than its
                // bound. As the other values, such as a record number, refer to nothing prepared,
                // the refusal must come before they are examined.
                std::vector<std::unique_ptr<TValeurNative>> valeurs;
                // Addresses of the values, in the order of the parameters. The values are held by
                // unique_ptr, so these addresses stay good while the vector grows.
                std::vector<void*> places;
                for (const auto& autre : methode.Parametres) {
                    valeurs.push_back(std::make_unique<TValeurNative>(autre.Type));
                    places.push_back(valeurs.back()->Adresse());
                }
                *static_cast<QString*>(places[p]) = QString(parametre->FLongueurMaxTexte + 1, u'x');
                // Storage for the result exists only when the method has one; otherwise the frame
                // receives a null address.
                std::optional<TValeurNative> resultat;
                if (methode.TypeResultat)
                    resultat.emplace(methode.TypeResultat);
                // The frame holds only pointers to the values above, so these have to outlive the
                // call.
                TCadreAppel cadre;
                cadre.Interface = cible;
                cadre.Parametres = places.data();
                cadre.NombreParametres = int32_t(places.size());
                cadre.Resultat = resultat ? resultat->Adresse() : nullptr;
                // The method is dispatched straight from the frame, without the protocol's
                // reading. The refusal can therefore come only from the body, which is what the
                // test wants to establish.
                const QString message = MessageLeve(
                    [&] { interface->Repartir(cible, interface->PremierNumero + int32_t(m), cadre); });
                // Only the end of the message is compared, because the field's label differs from
                // one parameter to the next. The figure must be the declared bound, so a body with
                // another limit fails even though it refuses.
                EXPECT_TRUE(message.contains(u"prend %1 caractères au plus"_s.arg(parametre->FLongueurMaxTexte)))
                    << message.toStdString();
            }
        }
    }
    // A lower limit and not an equality: new bounds can be declared without touching this line,
    // while losing declarations until fewer than 42 remain makes the test fail.
    EXPECT_GE(bornes, 42);
}

} // namespace

} // namespace orv
