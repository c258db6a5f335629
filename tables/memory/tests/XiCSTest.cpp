/*
 * Tests the checked operations of two client/server tables linked by references: idents handed out
 * and taken back, references verified on creation and modification, deletions refused while an
 * article is still referenced, and changes routed through a delegate. Most tests build a TBase,
 * create groups before the members that point to them, then compare the numbers, idents and
 * messages obtained. Numbers and idents both start at 1 but drift apart once a deleted number is
 * reused, so the expected values depend on the order of the calls. The debug option lives outside
 * the tables and changes the message texts, hence its switching inside small blocks.
 */
#include "foundation/OptionsLibrairies.h"
#include "tables/memory/Xi.h"
#include "tables/memory/tests/OptionEssai.h"
#include "tables/memory/tests/TablesEssaiCS.h"

#include <gtest/gtest.h>

#include <array>

namespace orv {

namespace {

using namespace essai_cs;

struct TypeSansIdent
{
    int32_t ident = 0; // not a Cardinal: no ident
    QString Texte;
    bool operator==(const TypeSansIdent&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeSansIdent, (), (ident, Texte))

class TXiSansIdent : public TXiClientServeur<TypeSansIdent>
{};

// The two tables, owned, their references declared.
struct TBase : TAccesEssai
{
    // Both tables must exist before the declarations, since the members' references take the
    // Groupes pointer as destination. Groups declare first, which matches the order in which the
    // deletion test expects the referring tables: groups, then members.
    TBase()
    {
        Groupes = Creer<TXiGroupes>();
        Membres = Creer<TXiMembres>(Groupes);
        Groupes->DeclarerReferencements();
        Membres->DeclarerReferencements();
    }
    // Reverse order of creation: the members go first because their references point at the
    // groups.
    ~TBase()
    {
        TObject::Free(Membres);
        TObject::Free(Groupes);
    }
};

std::vector<uint32_t> Vecteur(const TypeListeCardinal& AListe)
{
    return AListe.Items().VersVector();
}

// E is named by the caller and F deduced. An exception of another type passes through and fails
// the test by itself. When nothing is thrown, the failure is recorded without stopping the test,
// and the null string returned also makes the caller's comparison with a real message fail.
template <class E, class F>
QString MessageDe(F AAction)
{
    try {
        AAction();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception";
    return QString();
}

// A delegate that records what it is asked and applies it to the table itself.
class TPersistanceEssai : public TObjetInterfacable, public IPersistanceXi
{
    ORV_INTERFACES(TObjetInterfacable, IPersistanceXi)
public:
    // The table is borrowed, not owned: it must stay alive for as long as calls can reach this
    // delegate.
    explicit TPersistanceEssai(TXiGroupes* AXi) : FXi(AXi) {}
    uint32_t CreerArticle(void* AEnregistrement) override
    {
        Appels << QStringLiteral("C");
        // The ident is written into the caller's record before Creer runs. The offset of 100 makes
        // the delegate's work visible: a first creation yields 101 where the table alone would
        // give 1. Creer is used rather than the table's CreerArticle, which would call this
        // delegate again without end; the two methods below follow the same rule.
        FXi->AffecterIdent(AEnregistrement, 100 + FXi->NouvelIdent());
        return FXi->Creer(AEnregistrement);
    }
    bool ModifierArticle(uint32_t ANumero, const void* AEnregistrement) override
    {
        Appels << QStringLiteral("M%1").arg(ANumero);
        return FXi->Modifier(ANumero, AEnregistrement);
    }
    bool SupprimerArticle(uint32_t ANumero) override
    {
        Appels << QStringLiteral("S%1").arg(ANumero);
        return FXi->Supprimer(ANumero);
    }
    QString GetNom() override { return QStringLiteral("essai"); }
    QStringList Appels;

private:
    TXiGroupes* FXi;
};

} // namespace

TEST(XiCS, ATableWithoutCardinalIdentHasNoIdents)
{
    TXiSansIdent* xi = Creer<TXiSansIdent>();
    EXPECT_EQ(xi->IndexIdent(), nullptr);
    EXPECT_EQ(xi->ChampIdent(), nullptr);
    TypeSansIdent e{7, QStringLiteral("a")};
    // The value returned is the article's number, which exists even when the table has no idents.
    EXPECT_EQ(xi->CreerArticle(e), 1u);
    EXPECT_EQ(e.ident, 7); // untouched
    EXPECT_EQ(xi->DernierIdent(), 0u);
    // The plain lookups answer 0 for "none", even for 7, the value the record really holds in its
    // ident field.
    EXPECT_EQ(xi->NumeroParIdent(7), 0u);
    EXPECT_EQ(xi->IdentParNumero(1), 0u);
    EXPECT_EQ(xi->ListeNumerosParIdent().Length(), 0);
    EXPECT_THROW(xi->NumeroParIdentOuErreur(7), EExceptionArticleInexistant);
    // Zero stands for "no article" and passes through the raising variant without an exception,
    // unlike the unknown 7 just above.
    EXPECT_EQ(xi->NumeroParIdentOuErreur(0), 0u);
    TObject::Free(xi);
}

TEST(XiCS, CreationsGiveIdentsAndARefusedOneGivesItsIdentBack)
{
    TBase base;
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    // A value already in the record is ignored and overwritten by the creation.
    g.Ident = 55;
    EXPECT_EQ(base.Groupes->CreerArticle(g), 1u);
    EXPECT_EQ(g.Ident, 1u); // the caller's record receives it
    EXPECT_EQ(base.Groupe("b"), 2u);
    EXPECT_EQ(base.Groupes->NumeroParIdent(2), 2u);
    EXPECT_EQ(base.Groupes->IdentParNumero(1), 1u);

    // A duplicate name: the unique index refuses.
    EXPECT_THROW(base.Groupe("a"), EExceptionCreationImpossible);
    // The counter stays at 2 after the refusal, so "c" gets ident 3 with no gap.
    EXPECT_EQ(base.Groupes->DernierIdent(), 2u);
    EXPECT_EQ(base.Groupes->NombreArticles(), 2);
    EXPECT_EQ(base.Groupe("c"), 3u);
    EXPECT_EQ(base.LireGroupe(3).Ident, 3u);
    {
        // With the option on, the table's class name follows the message. The block ends before
        // the next check, which expects the short text again and also catches the refusal under
        // another exception type, EOperationImpossibleCS.
        TOptionEssai debug(OptionsLibrairies.debug, true);
        EXPECT_EQ(MessageDe<EExceptionCreationImpossible>([&] { base.Groupe("c"); }),
                  QStringLiteral("Erreur : création de l'article impossible\n\rTXiGroupes"));
    }
    EXPECT_EQ(MessageDe<EOperationImpossibleCS>([&] { base.Groupe("c"); }),
              QStringLiteral("Erreur : création de l'article impossible"));

    // Idents in order after deletions and reuse of numbers.
    base.Groupes->SupprimerArticle(2);
    // "d" takes the freed number 2, but the ident counter had reached 3, so its ident is 4.
    EXPECT_EQ(base.Groupe("d"), 2u);
    // Sorted by ident, not by number: idents 1, 3 and 4 belong to numbers 1, 3 and 2.
    EXPECT_EQ(base.Groupes->ListeNumerosParIdent().VersVector(), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(base.Groupes->NumeroParIdentOuErreur(4), 2u);
    // Ident 2 disappeared with its article, although number 2 is in use again.
    EXPECT_THROW(base.Groupes->NumeroParIdentOuErreur(2), EExceptionArticleInexistant);
    EXPECT_THROW(base.Groupes->IdentParNumeroOuErreur(9), EExceptionArticleInexistant);
    EXPECT_EQ(base.Groupes->IdentParNumeroOuErreur(0), 0u);
}

TEST(XiCS, ARollbackGivesIdentsBack)
{
    TBase base;
    base.Groupe("a");
    base.Groupes->InitTransaction();
    base.Groupes->InitTransaction();
    base.Groupe("b");
    base.Groupe("c");
    EXPECT_EQ(base.Groupes->DernierIdent(), 3u);
    // Undoes the inner level alone: "b" and "c" go, and the counter drops from 3 to 1. The outer
    // level remains open, so "d" is created inside it with number 2 and ident 2, and the commit
    // keeps both.
    base.Groupes->Rollback();
    EXPECT_EQ(base.Groupes->DernierIdent(), 1u);
    base.Groupe("d");
    base.Groupes->Commit();
    EXPECT_EQ(base.Groupes->DernierIdent(), 2u);
    EXPECT_EQ(base.LireGroupe(2).Ident, 2u);
}

TEST(XiCS, ModificationsKeepIdentsAndReferences)
{
    TBase base;
    const uint32_t a = base.Groupe("a");
    const uint32_t b = base.Groupe("b");
    const uint32_t m = base.Membre("m", a);

    TypeMembre membre = base.LireMembre(m);
    membre.ident = 9;
    EXPECT_EQ(MessageDe<EExceptionModificationIdent>([&] { base.Membres->ModifierArticle(m, membre); }),
              QStringLiteral("Tentative de modification d'un champ protégé (ident)"));

    membre = base.LireMembre(m);
    // No group has number 7. The stored record must still show group a after the refusal.
    membre.Groupe = 7;
    EXPECT_EQ(MessageDe<EExceptionReferencementInvalide>([&] { base.Membres->ModifierArticle(m, membre); }),
              QStringLiteral("Erreur de référencement"));
    EXPECT_EQ(base.LireMembre(m).Groupe, a);
    membre.Groupe = b;
    base.Membres->ModifierArticle(m, membre);
    EXPECT_EQ(base.LireMembre(m).Groupe, b);

    // A reference already broken (through the unchecked operation) may stay as it is.
    ASSERT_TRUE(base.Groupes->Supprimer(b));
    membre.Login = QStringLiteral("n");
    EXPECT_NO_THROW(base.Membres->ModifierArticle(m, membre));
    // The record still carries the broken group, yet the error reported is the missing article 99.
    EXPECT_THROW(base.Membres->ModifierArticle(99, membre), EExceptionArticleInexistant);

    // A refusal by an index after the checks.
    const uint32_t c = base.Groupe("c");
    TypeGroupe groupe = base.LireGroupe(c);
    // The references are valid here, but the name "a" is already taken in the unique index.
    groupe.Nom = QStringLiteral("a");
    EXPECT_EQ(MessageDe<EExceptionModificationImpossible>([&] { base.Groupes->ModifierArticle(c, groupe); }),
              QStringLiteral("Erreur : modification de l'article impossible"));
}

TEST(XiCS, NullReferencesAndForbiddenValues)
{
    TBase base;
    const uint32_t a = base.Groupe("a");
    // Groupe does not allow null.
    EXPECT_THROW(base.Membre("m", 0), EExceptionReferencementInvalide);
    EXPECT_EQ(base.Membres->DernierIdent(), 0u); // checks come before the ident
    // This switch covers the whole table and lets even the required Groupe be 0. It is turned off
    // again so that the following steps meet the strict rule.
    base.Membres->SetReferencesNullesAcceptees(true);
    EXPECT_EQ(base.Membre("m", 0), 1u);
    base.Membres->SetReferencesNullesAcceptees(false);
    // Invites allow null, but not a missing group.
    EXPECT_EQ(base.Membre("n", a, 0, {0, a}), 2u);
    // The first invitation names group 5, which does not exist; the null in the second is
    // accepted.
    EXPECT_THROW(base.Membre("o", a, 0, {5, 0}), EExceptionReferencementInvalide);

    // A forbidden value is never a valid reference, null or not.
    auto* groupe = static_cast<TReferencementSimple*>(base.Membres->ReferencementsSortants()[0]);
    // Group a exists, so the forbidden list is the sole reason for the refusal that follows.
    groupe->AjouterValeurInterdite(a);
    EXPECT_THROW(base.Membre("p", a), EExceptionReferencementInvalide);
    // An array field declared with [*] gives one reference per element, so index 2, after Groupe
    // and Parrain, is Invites[0] and not the whole array.
    auto* invite = static_cast<TReferencementSimple*>(base.Membres->ReferencementsSortants()[2]);
    invite->AjouterValeurInterdite(0);
    // A second group is needed because a is now forbidden as Groupe. With b valid there, the sole
    // fault left is the null in Invites[0]; Invites[1] is null too, but its own reference still
    // allows it, hence one entry in the exception.
    const uint32_t b = base.Groupe("b");
    try {
        base.Membre("q", b);
        FAIL() << "no exception";
    } catch (const EExceptionReferencementInvalide& e) {
        // Each invalid reference is named, in declaration order.
        ASSERT_EQ(e.FReferencements.size(), 1u);
        EXPECT_EQ(e.FReferencements[0], invite);
    }
}

TEST(XiCS, ReferencesByIdentFollowTheIdent)
{
    TBase base;
    const uint32_t a = base.Groupe("a");
    const uint32_t parrain = base.Membre("p", a);
    // The sponsor's ident (1) is stored, not its number: renumber by deleting an earlier one.
    TypeMembre m;
    m.Login = QStringLiteral("x");
    m.Groupe = a;
    // Parrain is declared by ident, so the number has to be converted before it is stored.
    m.Parrain = base.Membres->IdentParNumero(parrain);
    const uint32_t filleul = base.Membres->CreerArticle(m);
    EXPECT_EQ(base.Membres->NumeroParIdent(m.ident), filleul);

    const TInfoChamp* champ = base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Parrain"));
    TXiClientServeur_* table = nullptr;
    uint32_t numero = 0;
    // The lookup reads the ident in the record and answers with the referenced table and the
    // article's number there.
    EXPECT_TRUE(base.Membres->ChercherReferencement(champ, &m, table, numero));
    EXPECT_EQ(table, base.Membres);
    EXPECT_EQ(numero, parrain);
    // The ident field is no reference: the result is false and the table pointer is reset, so the
    // value of the previous call does not linger.
    EXPECT_FALSE(base.Membres->ChercherReferencement(base.Membres->ChampIdent(), &m, table, numero));
    EXPECT_EQ(table, nullptr);

    // An ident no article holds is refused; so is a valid number that is no ident.
    m.Parrain = 42;
    EXPECT_THROW(base.Membres->CreerArticle(m), EExceptionReferencementInvalide);

    // Referring articles are found through the ident.
    TypeListeCardinal referencants;
    base.Membres->NumerosReferencant(base.Membres, parrain, referencants);
    EXPECT_EQ(Vecteur(referencants), std::vector<uint32_t>{filleul});
    EXPECT_TRUE(base.Membres->EstReference(parrain));
    EXPECT_FALSE(base.Membres->EstReference(filleul));
    // A reference from another article of the same table blocks the deletion just as one from
    // another table would.
    EXPECT_THROW(base.Membres->SupprimerArticle(parrain), EExceptionReferencementArticleSurSuppression);

    // Converting references: the function receives the referenced number and the flag.
    const TFonctionConversionReference versNumero{[](void*, TXiClientServeur_*, uint32_t ANumero, bool AParIdent) {
                                                      return AParIdent ? ANumero + 1000 : ANumero;
                                                  },
                                                  nullptr};
    // Replaces the unknown ident 42 with a valid one, since the conversion starts from the article
    // referenced.
    m.Parrain = base.Membres->IdentParNumero(parrain);
    base.Membres->ReferencementsSortants()[1]->ConvertirReference(&m, versNumero);
    EXPECT_EQ(m.Parrain, parrain + 1000);
}

TEST(XiCS, DeletionsOfReferencedArticles)
{
    TBase base;
    const uint32_t a = base.Groupe("a");
    const uint32_t b = base.Groupe("b", a);
    const uint32_t seul = base.Groupe("seul");
    // Referenced only by itself.
    TypeGroupe g = base.LireGroupe(seul);
    // An article that points to itself counts as unreferenced; otherwise it could not be deleted
    // without first being modified.
    g.Parent = seul;
    base.Groupes->ModifierArticle(seul, g);
    EXPECT_FALSE(base.Groupes->EstReference(seul));
    EXPECT_EQ(base.Groupes->NombreReferences(seul), 0);
    EXPECT_NO_THROW(base.Groupes->SupprimerArticle(seul));

    const uint32_t m1 = base.Membre("m1", a, 0, {b, a});
    const uint32_t m2 = base.Membre("m2", b);
    EXPECT_EQ(base.Groupes->NombreReferences(a), 3); // b's parent, m1's group and invitation
    EXPECT_EQ(base.Groupes->TablesReferencant(), (std::vector<TXiClientServeur_*>{base.Groupes, base.Membres}));
    // Asking for one element finds the reference that the [*] declaration made for it.
    EXPECT_EQ(
        base.Membres->TablesReferencees(base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Invites[1]"))),
        (std::vector<TXiClientServeur_*>{base.Groupes}));
    EXPECT_TRUE(
        base.Membres->TablesReferencees(base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Login"))).empty());
    TypeListeCardinal numeros;
    base.Groupes->NumerosReferencant(base.Membres, b, numeros);
    EXPECT_EQ(Vecteur(numeros), (std::vector<uint32_t>{m2, m1})); // by group, then by first invitation

    EXPECT_EQ(MessageDe<EExceptionReferencementArticleSurSuppression>([&] { base.Groupes->SupprimerArticle(a); }),
              QStringLiteral("Tentative de suppression d'un article référencé"));
    {
        TOptionEssai debug(OptionsLibrairies.debug, true);
        try {
            base.Groupes->SupprimerArticle(a);
            FAIL() << "no exception";
        } catch (const EExceptionReferencementArticleSurSuppression& e) {
            // The number in brackets matches the referring article, not the one being deleted: a
            // is 1, while b, whose Parent is a, is 2. The three entries are the three references
            // counted above.
            EXPECT_EQ(e.Message(), QStringLiteral("Tentative de suppression d'un article référencé : "
                                                  "TXiGroupes : (null_ok) Parent -> TXiGroupes[2], "
                                                  "TXiMembres : Groupe -> TXiGroupes[1], "
                                                  "TXiMembres : (null_ok) Invites[1] -> TXiGroupes[1]"));
            EXPECT_EQ(e.FReferencements.size(), 3u);
            EXPECT_EQ(e.FTable, base.Groupes);
            EXPECT_EQ(e.FNumeroArticle, a);
        }
        TypeMembre m = base.LireMembre(m1);
        // Two wrong fields at once: both must be named in a single exception, without a number in
        // brackets. The invitations are unchanged and valid, so they are absent from the text.
        m.Groupe = 77;
        m.Parrain = 77;
        EXPECT_EQ(MessageDe<EExceptionReferencementInvalide>([&] { base.Membres->ModifierArticle(m1, m); }),
                  QStringLiteral("Erreur de référencement : TXiMembres : Groupe -> TXiGroupes, "
                                 "TXiMembres : (par_ident, null_ok) Parrain -> TXiMembres"));
    }
    EXPECT_EQ(base.Groupes->NombreArticles(), 2);
    EXPECT_THROW(base.Groupes->SupprimerArticle(seul), EExceptionArticleInexistant);
    // The order matters: m1 and m2 both hold b, and b holds a through Parent, so each group
    // becomes free once the articles before it are gone.
    base.Membres->SupprimerArticle(m1);
    base.Membres->SupprimerArticle(m2);
    base.Groupes->SupprimerArticle(b);
    EXPECT_NO_THROW(base.Groupes->SupprimerArticle(a));
}

TEST(XiCS, ADelegatePerformsTheChangesAfterTheChecks)
{
    TBase base;
    Ref<TPersistanceEssai> persistance = CreerRef<TPersistanceEssai>(base.Groupes);
    Ref<IXiClientServeur> cs = Supports<IXiClientServeur>(base.Groupes);
    ASSERT_TRUE(cs);
    cs->SetPersistance(Ref<IPersistanceXi>(persistance));
    // The cast compares the same interface pointer on both sides, as the address of a base may
    // differ from that of the object.
    EXPECT_EQ(base.Groupes->GetPersistance().get(), static_cast<IPersistanceXi*>(persistance.get()));
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    EXPECT_EQ(base.Groupes->CreerArticle(g), 1u);
    EXPECT_EQ(g.Ident, 101u);
    g.Parent = 5;
    EXPECT_THROW(base.Groupes->CreerArticle(g), EExceptionReferencementInvalide); // not handed over
    // The article becomes its own parent, which does not prevent its deletion two lines below.
    g.Parent = 1;
    base.Groupes->ModifierArticle(1, g);
    base.Groupes->SupprimerArticle(1);
    EXPECT_EQ(persistance->Appels, (QStringList{"C", "M1", "S1"}));
    // Without a delegate the table performs the changes itself, so the list of calls stays at
    // three.
    cs->SetPersistance(nullptr);
    base.Groupe("b");
    EXPECT_EQ(persistance->Appels.size(), 3);
}

TEST(XiCS, ReferencesOutliveNeitherOfTheirTables)
{
    // The tables are built by hand because this test frees the destination first, the opposite of
    // what TBase does.
    auto* groupes = Creer<TXiGroupes>();
    auto* membres = Creer<TXiMembres>(groupes);
    groupes->DeclarerReferencements();
    membres->DeclarerReferencements();
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    groupes->CreerArticle(g);
    // Parent from the groups, then Groupe, Invites[0] and Invites[1] from the members; Parrain
    // points to the members' own table.
    EXPECT_EQ(groupes->ReferencementsEntrants().size(), 4u);
    TObject::Free(groupes);
    // Without its destination the reference accepts any value.
    TypeMembre m;
    m.Groupe = 9;
    EXPECT_EQ(membres->CreerArticle(m), 1u);
    EXPECT_EQ(membres->ReferencementsSortants()[0]->NomTableDestination(), QStringLiteral("NIL"));
    TObject::Free(membres);

    // A field that cannot hold a reference is refused before anything is declared.
    auto* autres = Creer<TXiGroupes>();
    // Nom exists but is a text, and Absent is no field at all: both raise the same exception and
    // leave the list of references empty.
    EXPECT_THROW(autres->DeclarerReferencement(QStringLiteral("Nom"), autres, true), EArgumentException);
    EXPECT_THROW(autres->DeclarerReferencement(QStringLiteral("Absent"), autres, true), EArgumentException);
    EXPECT_TRUE(autres->ReferencementsSortants().empty());
    TObject::Free(autres);
}

} // namespace orv
