/*
 * Exercises record tables that number their articles, hand out idents and check references before
 * a change. Groups refer to groups by number; members refer to groups by number and to members by
 * ident. TBase owns one table of each, declares their references once both exist and offers short
 * creation and reading helpers. The focused tests pin down rules on idents, refusals, deletions,
 * delegates and table lifetime, and the last one applies random changes and compares the tables
 * with answers recomputed from plain copies of the records. Numbers and idents must be kept apart:
 * a deleted article's number is reused while its ident is not.
 */
#include "foundation/OptionsLibrairies.h"
#include "tables/Xi.h"
#include "tables/tests/OptionEssai.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

namespace {

struct TypeGroupe
{
    // The ident field is spelled Ident here and ident in TypeMembre; tables of both types hand out
    // idents.
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Parent = 0; // a group of this table, by number, none allowed
    bool operator==(const TypeGroupe&) const = default;
};
// The strings that declare indexes and references, such as Nom and Parent, name fields listed
// here.
BOOST_DESCRIBE_STRUCT(TypeGroupe, (), (Ident, Nom, Parent))

struct TypeMembre
{
    uint32_t ident = 0;
    QString Login;
    uint32_t Groupe = 0;                // a group by number, required
    uint32_t Parrain = 0;               // a member by ident, none allowed
    std::array<uint32_t, 2> Invites{}; // groups by number, none allowed
    bool operator==(const TypeMembre&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeMembre, (), (ident, Login, Groupe, Parrain, Invites))

struct TypeSansIdent
{
    int32_t ident = 0; // not a Cardinal: no ident
    QString Texte;
    bool operator==(const TypeSansIdent&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeSansIdent, (), (ident, Texte))

class TXiGroupes : public TXiClientServeur<TypeGroupe>
{
public:
    // The unique index on Nom refuses a second group with the same name. Several tests use this to
    // provoke a refusal that comes from the index rather than from the reference checks.
    TXiGroupes() { ParNom = CreerIndex(true, {QStringLiteral("Nom")}); }
    // The last argument allows 0 as a null reference. The reference is by number, since the
    // optional fourth argument is not given.
    void DeclarerReferencements() override { DeclarerReferencement(QStringLiteral("Parent"), this, true); }
    TIndexComparaison<TypeGroupe>* ParNom;
};

class TXiMembres : public TXiClientServeur<TypeMembre>
{
public:
    // The groups table is only pointed to; whoever created it frees it.
    explicit TXiMembres(TXiGroupes* AGroupes) : Groupes(AGroupes) {}
    void DeclarerReferencements() override
    {
        // Declaration order fixes the positions in ReferencementsSortants that the tests use: 0 is
        // Groupe, 1 is Parrain, 2 and 3 are the elements of Invites.
        DeclarerReferencement(QStringLiteral("Groupe"), Groupes, false);
        DeclarerReferencement(QStringLiteral("Parrain"), this, true, true);
        // The [*] declares one reference per array element. Groups therefore have four incoming
        // references: Parent, Groupe, Invites[0] and Invites[1].
        DeclarerReferencement(QStringLiteral("Invites[*]"), Groupes, true);
    }
    TXiGroupes* Groupes;
};

class TXiSansIdent : public TXiClientServeur<TypeSansIdent>
{
};

struct TBase
{
    // Must stay before Membres, whose initialiser uses it.
    TXiGroupes* Groupes = Creer<TXiGroupes>();
    TXiMembres* Membres = Creer<TXiMembres>(Groupes);
    TBase()
    {
        Groupes->DeclarerReferencements();
        Membres->DeclarerReferencements();
    }
    // Frees the referring table before the one it refers to; the opposite order has its own test
    // below.
    ~TBase()
    {
        TObject::Free(Membres);
        TObject::Free(Groupes);
    }
    // Returns the article's number. The ident is written into the local record and lost, so a test
    // that needs it reads it back from the table.
    uint32_t Groupe(const char* ANom, uint32_t AParent = 0)
    {
        TypeGroupe g;
        g.Nom = QString::fromLatin1(ANom);
        g.Parent = AParent;
        return Groupes->CreerArticle(g);
    }
    // AGroupe and AInvites take numbers, but AParrain takes an ident. The two often coincide in
    // small tests, which can hide a mix-up.
    uint32_t Membre(const char* ALogin, uint32_t AGroupe, uint32_t AParrain = 0, std::array<uint32_t, 2> AInvites = {})
    {
        TypeMembre m;
        m.Login = QString::fromLatin1(ALogin);
        m.Groupe = AGroupe;
        m.Parrain = AParrain;
        m.Invites = AInvites;
        return Membres->CreerArticle(m);
    }
    TypeMembre LireMembre(uint32_t ANumero) const
    {
        TypeMembre m;
        Membres->GetArticle(ANumero, m);
        return m;
    }
    TypeGroupe LireGroupe(uint32_t ANumero) const
    {
        TypeGroupe g;
        Groupes->GetArticle(ANumero, g);
        return g;
    }
};

// Keeps the order of the list, so comparisons check the order as well as the content.
std::vector<uint32_t> Vecteur(const TypeListeCardinal& AListe)
{
    return AListe.Items().VersVector();
}

// E is given by the caller and F is deduced. An exception of another type passes through and fails
// the test; with no exception, a failure is recorded and a null string returned.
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
    explicit TPersistanceEssai(TXiGroupes* AXi) : FXi(AXi) {}
    uint32_t CreerArticle(void* AEnregistrement) override
    {
        Appels << QStringLiteral("C");
        // The offset of 100 shows who chose the ident: the first creation gives 101, where the
        // table alone would give 1. The ident is written into the caller's record.
        FXi->AffecterIdent(AEnregistrement, 100 + FXi->NouvelIdent());
        // Uses the unchecked Creer because CreerArticle would hand the request back to this
        // delegate without end.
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
    // Here 7 is ordinary data: the creation does not replace it and it cannot be used to find the
    // article.
    TypeSansIdent e{7, QStringLiteral("a")};
    EXPECT_EQ(xi->CreerArticle(e), 1u);
    EXPECT_EQ(e.ident, 7); // untouched
    EXPECT_EQ(xi->DernierIdent(), 0u);
    // The plain lookups answer 0 when nothing is found, whereas the OuErreur forms throw. Asking
    // the latter for 0 is not an error and gives 0 back.
    EXPECT_EQ(xi->NumeroParIdent(7), 0u);
    EXPECT_EQ(xi->IdentParNumero(1), 0u);
    EXPECT_EQ(xi->ListeNumerosParIdent().Length(), 0);
    EXPECT_THROW(xi->NumeroParIdentOuErreur(7), EExceptionArticleInexistant);
    EXPECT_EQ(xi->NumeroParIdentOuErreur(0), 0u);
    TObject::Free(xi);
}

TEST(XiCS, CreationsGiveIdentsAndARefusedOneGivesItsIdentBack)
{
    TBase base;
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    // A value set beforehand is ignored and replaced with the next ident, 1.
    g.Ident = 55;
    EXPECT_EQ(base.Groupes->CreerArticle(g), 1u);
    EXPECT_EQ(g.Ident, 1u); // the caller's record receives it
    EXPECT_EQ(base.Groupe("b"), 2u);
    EXPECT_EQ(base.Groupes->NumeroParIdent(2), 2u);
    EXPECT_EQ(base.Groupes->IdentParNumero(1), 1u);

    // A duplicate name: the unique index refuses.
    EXPECT_THROW(base.Groupe("a"), EExceptionCreationImpossible);
    // The refused creation must leave no gap: the last ident is still 2 and the next group gets 3.
    EXPECT_EQ(base.Groupes->DernierIdent(), 2u);
    EXPECT_EQ(base.Groupes->NombreArticles(), 2);
    EXPECT_EQ(base.Groupe("c"), 3u);
    EXPECT_EQ(base.LireGroupe(3).Ident, 3u);
    {
        // The debug option adds the table's class name to the message. The inner block limits how
        // long it is set, as the check after it expects the short text again.
        TOptionEssai debug(OptionsLibrairies.debug, true);
        EXPECT_EQ(MessageDe<EExceptionCreationImpossible>([&] { base.Groupe("c"); }),
                  QStringLiteral("Erreur : création de l'article impossible\n\rTXiGroupes"));
    }
    // The same refusal is caught here through EOperationImpossibleCS, the type the random test
    // relies on to recognise refusals.
    EXPECT_EQ(MessageDe<EOperationImpossibleCS>([&] { base.Groupe("c"); }),
              QStringLiteral("Erreur : création de l'article impossible"));

    // Idents in order after deletions and reuse of numbers.
    base.Groupes->SupprimerArticle(2);
    // The new group takes the freed number 2 but receives ident 4. In ident order 1, 3, 4 the
    // numbers are therefore 1, 3, 2.
    EXPECT_EQ(base.Groupe("d"), 2u);
    EXPECT_EQ(base.Groupes->ListeNumerosParIdent().VersVector(), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(base.Groupes->NumeroParIdentOuErreur(4), 2u);
    // Ident 2 disappeared with the deleted group, although number 2 is live again.
    EXPECT_THROW(base.Groupes->NumeroParIdentOuErreur(2), EExceptionArticleInexistant);
    EXPECT_THROW(base.Groupes->IdentParNumeroOuErreur(9), EExceptionArticleInexistant);
    EXPECT_EQ(base.Groupes->IdentParNumeroOuErreur(0), 0u);
}

TEST(XiCS, ARollbackGivesIdentsBack)
{
    TBase base;
    base.Groupe("a");
    // Two nested levels are opened, so that Rollback undoes the inner one while the outer one
    // stays open until Commit.
    base.Groupes->InitTransaction();
    base.Groupes->InitTransaction();
    base.Groupe("b");
    base.Groupe("c");
    EXPECT_EQ(base.Groupes->DernierIdent(), 3u);
    base.Groupes->Rollback();
    // Idents 2 and 3 were handed out inside the level, so the counter falls back to 1 and the next
    // group receives 2 again.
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
    // The value 9 is held by no other member; the change is refused because an ident may not
    // change, not because of a duplicate.
    membre.ident = 9;
    EXPECT_EQ(MessageDe<EExceptionModificationIdent>([&] { base.Membres->ModifierArticle(m, membre); }),
              QStringLiteral("Tentative de modification d'un champ protégé (ident)"));

    membre = base.LireMembre(m);
    // There is no group 7. The refusal must leave the stored record as it was, which the read
    // below confirms.
    membre.Groupe = 7;
    EXPECT_EQ(MessageDe<EExceptionReferencementInvalide>([&] { base.Membres->ModifierArticle(m, membre); }),
              QStringLiteral("Erreur de référencement"));
    EXPECT_EQ(base.LireMembre(m).Groupe, a);
    membre.Groupe = b;
    base.Membres->ModifierArticle(m, membre);
    EXPECT_EQ(base.LireMembre(m).Groupe, b);

    // A reference already broken (through the unchecked operation) may stay as it is.
    ASSERT_TRUE(base.Groupes->Supprimer(b));
    // Only Login differs from the stored record. The reference to the deleted group is unchanged,
    // so it does not block the edit.
    membre.Login = QStringLiteral("n");
    EXPECT_NO_THROW(base.Membres->ModifierArticle(m, membre));
    EXPECT_THROW(base.Membres->ModifierArticle(99, membre), EExceptionArticleInexistant);

    // A refusal by an index after the checks.
    const uint32_t c = base.Groupe("c");
    TypeGroupe groupe = base.LireGroupe(c);
    // Parent is still valid, so the reference checks pass and it is the unique index on Nom that
    // refuses.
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
    // This setting is for the whole table and prevails over the false given when Groupe was
    // declared.
    base.Membres->SetReferencesNullesAcceptees(true);
    EXPECT_EQ(base.Membre("m", 0), 1u);
    base.Membres->SetReferencesNullesAcceptees(false);
    // Invites allow null, but not a missing group.
    EXPECT_EQ(base.Membre("n", a, 0, {0, a}), 2u);
    // Only group 1 exists, so 5 names nothing, and the permission for null does not cover it.
    EXPECT_THROW(base.Membre("o", a, 0, {5, 0}), EExceptionReferencementInvalide);

    // A forbidden value is never a valid reference, null or not.
    auto* groupe = static_cast<TReferencementSimple*>(base.Membres->ReferencementsSortants()[0]);
    // Position 0 is Groupe. The group still exists, but this reference may no longer take it.
    groupe->AjouterValeurInterdite(a);
    EXPECT_THROW(base.Membre("p", a), EExceptionReferencementInvalide);
    auto* invite = static_cast<TReferencementSimple*>(base.Membres->ReferencementsSortants()[2]);
    // Position 2 is Invites[0]. Forbidding 0 overrides its permission for null, while Invites[1]
    // still accepts 0; this is why a single reference is reported below.
    invite->AjouterValeurInterdite(0);
    // A new group is needed because the first is now forbidden for Groupe and would add a second
    // invalid reference.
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
    m.Parrain = base.Membres->IdentParNumero(parrain);
    const uint32_t filleul = base.Membres->CreerArticle(m);
    // CreerArticle wrote the new ident into m, which is why it can be looked up here.
    EXPECT_EQ(base.Membres->NumeroParIdent(m.ident), filleul);

    const TInfoChamp* champ = base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Parrain"));
    TXiClientServeur_* table = nullptr;
    uint32_t numero = 0;
    // Resolves the ident held in the record to the table and article number it designates. For a
    // field that carries no reference the answer is false and the table is reset to null.
    EXPECT_TRUE(base.Membres->ChercherReferencement(champ, &m, table, numero));
    EXPECT_EQ(table, base.Membres);
    EXPECT_EQ(numero, parrain);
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
    EXPECT_THROW(base.Membres->SupprimerArticle(parrain), EExceptionReferencementArticleSurSuppression);

    // Converting references: the function receives the referenced number and the flag.
    const TFonctionConversionReference versNumero{[](void*, TXiClientServeur_*, uint32_t ANumero, bool AParIdent) {
                                                      return AParIdent ? ANumero + 1000 : ANumero;
                                                  },
                                                  nullptr};
    // The refused creation left 42 in m, an ident no member holds. A valid one is put back so that
    // the conversion has an article number to pass on.
    m.Parrain = base.Membres->IdentParNumero(parrain);
    // Position 1 is Parrain. The function receives number 1 with the flag true and returns 1001,
    // which is written into the local record.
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
    // The number is known only after the creation, so the group is made to refer to itself by a
    // modification.
    g.Parent = seul;
    base.Groupes->ModifierArticle(seul, g);
    // A reference from an article to itself does not count and does not prevent its deletion.
    EXPECT_FALSE(base.Groupes->EstReference(seul));
    EXPECT_EQ(base.Groupes->NombreReferences(seul), 0);
    EXPECT_NO_THROW(base.Groupes->SupprimerArticle(seul));

    const uint32_t m1 = base.Membre("m1", a, 0, {b, a});
    const uint32_t m2 = base.Membre("m2", b);
    EXPECT_EQ(base.Groupes->NombreReferences(a), 3); // b's parent, m1's group and invitation
    EXPECT_EQ(base.Groupes->TablesReferencant(), (std::vector<TXiClientServeur_*>{base.Groupes, base.Membres}));
    EXPECT_EQ(base.Membres->TablesReferencees(base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Invites[1]"))),
              (std::vector<TXiClientServeur_*>{base.Groupes}));
    EXPECT_TRUE(base.Membres->TablesReferencees(base.Membres->GetInfosChamps()->GetInfoChamp(QStringLiteral("Login"))).empty());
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
            // The numbers in brackets are those of the referring articles: 2 is b through Parent,
            // and 1 is m1, listed once for Groupe and once for Invites[1].
            EXPECT_EQ(e.Message(), QStringLiteral("Tentative de suppression d'un article référencé : "
                                                  "TXiGroupes : (null_ok) Parent -> TXiGroupes[2], "
                                                  "TXiMembres : Groupe -> TXiGroupes[1], "
                                                  "TXiMembres : (null_ok) Invites[1] -> TXiGroupes[1]"));
            EXPECT_EQ(e.FReferencements.size(), 3u);
            EXPECT_EQ(e.FTable, base.Groupes);
            EXPECT_EQ(e.FNumeroArticle, a);
        }
        TypeMembre m = base.LireMembre(m1);
        // Both references are broken at once to show that the message lists every invalid one, in
        // declaration order and with its flags.
        m.Groupe = 77;
        m.Parrain = 77;
        EXPECT_EQ(MessageDe<EExceptionReferencementInvalide>([&] { base.Membres->ModifierArticle(m1, m); }),
                  QStringLiteral("Erreur de référencement : TXiMembres : Groupe -> TXiGroupes, "
                                 "TXiMembres : (par_ident, null_ok) Parrain -> TXiMembres"));
    }
    EXPECT_EQ(base.Groupes->NombreArticles(), 2);
    EXPECT_THROW(base.Groupes->SupprimerArticle(seul), EExceptionArticleInexistant);
    // Referring articles go first: the two members, then b, whose Parent is a, and only then a.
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
    EXPECT_EQ(base.Groupes->GetPersistance().get(), static_cast<IPersistanceXi*>(persistance.get()));
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    EXPECT_EQ(base.Groupes->CreerArticle(g), 1u);
    EXPECT_EQ(g.Ident, 101u);
    // No group 5 exists, so the check refuses before the delegate is called; the recorded calls
    // therefore contain a single C.
    g.Parent = 5;
    EXPECT_THROW(base.Groupes->CreerArticle(g), EExceptionReferencementInvalide); // not handed over
    // The group now refers to itself, which the checks accept and which does not block the
    // deletion that follows.
    g.Parent = 1;
    base.Groupes->ModifierArticle(1, g);
    base.Groupes->SupprimerArticle(1);
    EXPECT_EQ(persistance->Appels, (QStringList{"C", "M1", "S1"}));
    // Without a delegate the table performs its changes itself again, so the record of calls stays
    // at three.
    cs->SetPersistance(nullptr);
    base.Groupe("b");
    EXPECT_EQ(persistance->Appels.size(), 3);
}

TEST(XiCS, ReferencesOutliveNeitherOfTheirTables)
{
    auto* groupes = Creer<TXiGroupes>();
    auto* membres = Creer<TXiMembres>(groupes);
    groupes->DeclarerReferencements();
    membres->DeclarerReferencements();
    TypeGroupe g;
    g.Nom = QStringLiteral("a");
    groupes->CreerArticle(g);
    EXPECT_EQ(groupes->ReferencementsEntrants().size(), 4u);
    // The destination is freed before the table that refers to it, the reverse of what TBase does.
    TObject::Free(groupes);
    // Without its destination the reference accepts any value.
    TypeMembre m;
    m.Groupe = 9;
    EXPECT_EQ(membres->CreerArticle(m), 1u);
    EXPECT_EQ(membres->ReferencementsSortants()[0]->NomTableDestination(), QStringLiteral("NIL"));
    TObject::Free(membres);

    // A field that cannot hold a reference is refused before anything is declared.
    auto* autres = Creer<TXiGroupes>();
    // Nom holds text and Absent is no field at all; both are refused with the same exception.
    EXPECT_THROW(autres->DeclarerReferencement(QStringLiteral("Nom"), autres, true), EArgumentException);
    EXPECT_THROW(autres->DeclarerReferencement(QStringLiteral("Absent"), autres, true), EArgumentException);
    EXPECT_TRUE(autres->ReferencementsSortants().empty());
    TObject::Free(autres);
}

namespace {

// The state of both tables: each live article's record, and the ident counters.
struct TEtatBase
{
    // Keyed by article number and holding copies, so later changes to the tables do not alter a
    // state already taken.
    std::map<uint32_t, TypeGroupe> Groupes;
    std::map<uint32_t, TypeMembre> Membres;
    uint32_t IdentGroupes = 0;
    uint32_t IdentMembres = 0;
    bool operator==(const TEtatBase&) const = default;
};

TEtatBase Etat(const TBase& ABase)
{
    TEtatBase etat;
    for (uint32_t n : ABase.Groupes->ListeNumeros())
        etat.Groupes[n] = ABase.LireGroupe(n);
    for (uint32_t n : ABase.Membres->ListeNumeros())
        etat.Membres[n] = ABase.LireMembre(n);
    etat.IdentGroupes = ABase.Groupes->DernierIdent();
    etat.IdentMembres = ABase.Membres->DernierIdent();
    return etat;
}

// Every declared reference holds, checked from the records alone; idents are unique and found;
// EstReference agrees with a search of every record.
void VerifierReferences(TBase& ABase)
{
    const TEtatBase etat = Etat(ABase);
    // Maps each ident to its article number. Parrain stores idents, while the counts below are
    // kept by number.
    std::map<uint32_t, uint32_t> membreParIdent;
    for (const auto& [n, m] : etat.Membres) {
        ASSERT_TRUE(membreParIdent.emplace(m.ident, n).second) << "ident " << m.ident << " twice";
        ASSERT_EQ(ABase.Membres->NumeroParIdent(m.ident), n);
    }
    for (const auto& [n, g] : etat.Groupes)
        ASSERT_EQ(ABase.Groupes->NumeroParIdent(g.Ident), n);
    std::map<uint32_t, int> refsGroupe;
    std::map<uint32_t, int> refsMembre;
    for (const auto& [n, g] : etat.Groupes) {
        ASSERT_TRUE(g.Parent == 0 || etat.Groupes.count(g.Parent)) << "group " << n;
        // Self-references are left out, as NombreReferences leaves them out.
        if (g.Parent != 0 && g.Parent != n)
            ++refsGroupe[g.Parent];
    }
    for (const auto& [n, m] : etat.Membres) {
        // Groupe needs no exception for null: 0 is never a key of the map, so a null group fails
        // here.
        ASSERT_TRUE(etat.Groupes.count(m.Groupe)) << "member " << n;
        ++refsGroupe[m.Groupe];
        // Each field counts separately: a member with the same group as Groupe and in both
        // invitations adds 3 to it.
        for (uint32_t invite : m.Invites) {
            ASSERT_TRUE(invite == 0 || etat.Groupes.count(invite)) << "member " << n;
            if (invite != 0)
                ++refsGroupe[invite];
        }
        if (m.Parrain != 0) {
            ASSERT_TRUE(membreParIdent.count(m.Parrain)) << "member " << n;
            if (membreParIdent[m.Parrain] != n)
                ++refsMembre[membreParIdent[m.Parrain]];
        }
    }
    // A group nobody refers to has no entry yet, and the access by key supplies the expected 0.
    for (const auto& [n, g] : etat.Groupes)
        ASSERT_EQ(ABase.Groupes->NombreReferences(n), refsGroupe[n]) << "group " << n;
    for (const auto& [n, m] : etat.Membres)
        ASSERT_EQ(ABase.Membres->EstReference(n), refsMembre[n] > 0) << "member " << n;
}

} // namespace

// Random checked changes with nested transactions over two tables that refer to each other and
// to themselves: after every step each declared reference holds, and a rollback brings back the
// state its level started from, ident counters included.
TEST(XiCS, RandomCheckedChangesKeepEveryReference)
{
    // The fixed seed repeats the same draws on a given build, so a failure reported at some step
    // can be reproduced.
    std::mt19937 aleatoire(20240611);
    TBase base;
    std::vector<TEtatBase> niveaux;
    int refus = 0;
    int reussites = 0;
    // The fallback gives 0 one time in three and otherwise a number from 1 to 40, which may happen
    // to be live. It also serves when the table is empty.
    auto choisir = [&](const TCardinalDynArray& ANumeros) -> uint32_t {
        // Now and then a number that is not live.
        if (ANumeros.Length() == 0 || aleatoire() % 10 == 0)
            return aleatoire() % 3 == 0 ? 0 : 1 + aleatoire() % 40;
        return ANumeros[int32_t(aleatoire() % uint32_t(ANumeros.Length()))];
    };
    for (int pas = 0; pas < 2000; ++pas) {
        const TCardinalDynArray groupes = base.Groupes->ListeNumeros();
        const TCardinalDynArray membres = base.Membres->ListeNumeros();
        const int choix = int(aleatoire() % 100);
        // Serves twice: as the state a refused change must leave intact, and as the snapshot of a
        // transaction level opened in this step.
        const TEtatBase avant = Etat(base);
        try {
            // A branch whose extra condition fails lets the draw fall to a later one. With both
            // tables empty, 45 ends in the deletion of a group; with five levels open, 87 commits
            // one.
            if (choix < 18) {
                // Only 60 names are possible, so duplicates refused by the unique index are
                // frequent.
                base.Groupe(std::to_string(aleatoire() % 60).c_str(), aleatoire() % 2 ? choisir(groupes) : 0);
            } else if (choix < 38) {
                const uint32_t parrain = aleatoire() % 2 ? base.Membres->IdentParNumero(choisir(membres)) : 0;
                base.Membre("m", choisir(groupes), parrain, {aleatoire() % 2 ? choisir(groupes) : 0, 0});
            } else if (choix < 50 && groupes.Length() > 0) {
                const uint32_t n = choisir(groupes);
                TypeGroupe g;
                // The number may not be live; the refusal is then left to ModifierArticle below.
                base.Groupes->TryGetArticle(n, g);
                g.Parent = choisir(groupes);
                if (aleatoire() % 4 == 0)
                    g.Nom = QString::number(aleatoire() % 60);
                base.Groupes->ModifierArticle(n, g);
            } else if (choix < 64 && membres.Length() > 0) {
                const uint32_t n = choisir(membres);
                TypeMembre m;
                base.Membres->TryGetArticle(n, m);
                m.Groupe = choisir(groupes);
                m.Invites[1] = aleatoire() % 2 ? choisir(groupes) : 0;
                // Two times in three the ident comes from a number picked by choisir; otherwise it
                // is a raw value from 0 to 49 that may belong to no member.
                m.Parrain = aleatoire() % 3 ? base.Membres->IdentParNumero(choisir(membres)) : aleatoire() % 50;
                // One time in twenty the ident itself is changed, to provoke the refusal reserved
                // for it.
                if (aleatoire() % 20 == 0)
                    ++m.ident;
                base.Membres->ModifierArticle(n, m);
            } else if (choix < 74) {
                base.Groupes->SupprimerArticle(choisir(groupes));
            } else if (choix < 84) {
                base.Membres->SupprimerArticle(choisir(membres));
            } else if (choix < 90 && niveaux.size() < 5) {
                // niveaux and the transactions of both tables must move together, one level at a
                // time, or a rollback would be compared with the wrong state.
                niveaux.push_back(avant);
                base.Groupes->InitTransaction();
                base.Membres->InitTransaction();
            } else if (choix < 95 && !niveaux.empty()) {
                // Only this level's snapshot is dropped. The committed changes now belong to the
                // enclosing level, whose rollback must still undo them.
                niveaux.pop_back();
                base.Groupes->Commit();
                base.Membres->Commit();
            } else if (!niveaux.empty()) {
                base.Groupes->Rollback();
                base.Membres->Rollback();
                // Compared once both tables are rolled back, and before the snapshot is removed.
                ASSERT_EQ(Etat(base), niveaux.back()) << "step " << pas;
                niveaux.pop_back();
            }
            // Also counts the steps where no branch applied, such as a draw of 97 with no level
            // open.
            ++reussites;
        } catch (const EOperationImpossibleCS&) {
            // A refusal must change nothing, ident counters included. An exception outside the
            // three types caught here ends the test as a failure.
            ++refus;
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        } catch (const EExceptionModificationIdent&) {
            ++refus;
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        } catch (const EExceptionArticleInexistant&) {
            ++refus;
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        }
        VerifierReferences(base);
        // A failed ASSERT in VerifierReferences leaves only that function, so the test has to stop
        // itself here.
        if (HasFatalFailure())
            FAIL() << "step " << pas;
    }
    // These floors make sure the run tested something: enough refusals, enough accepted steps and
    // tables that did not end up nearly empty.
    EXPECT_GT(refus, 250);
    EXPECT_GT(reussites, 750);
    EXPECT_GT(base.Membres->NombreArticles() + base.Groupes->NombreArticles(), 20);
}
