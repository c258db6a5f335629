/*
 * Checks the user base as a set of six linked tables: how it is built, how another base is merged
 * into it, and how the global accessors reach its tables. The merge tests fill a base, copy it by
 * merging it into an empty one, alter the copy and merge it back. An article has a number that is
 * local to its base and an ident that the copies share, so comparisons between bases go through
 * idents and translate the references. A merge needs three steps in order: mark everything as
 * unsynchronised, copy, then delete what is still marked. The accessor test registers a small
 * manager in the global extension dictionary and must take it out again.
 */
#include "userbase/BaseXiUTI.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/TraceSimple.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <typeindex>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

using TBase = TObjetPossede<TBaseXiUTI>;

TBase NouvelleBase()
{
    return TBase(Creer<TBaseXiUTI>(0));
}

// Short ways to fill a base through the tables' checked operations.
struct TRemplir
{
    // Held by reference, so the helper must not outlive the base. It keeps nothing else, which
    // lets tests use it as a temporary for a single creation.
    TBaseXiUTI& B;

    uint32_t Compte(const QString& AEmail)
    {
        TypeOrpheal o;
        InitialiserArticle(o);
        o.Email = AEmail;
        return B.XiOrpheal()->CreerArticle(o);
    }
    // Returns the new user's number in this base. An ACompte of 0 leaves the user without an
    // online account; another value must be an account number of the same base.
    uint32_t Utilisateur(const QString& ALogin, const QString& ANom, uint32_t ACompte = 0)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogin);
        u.Nom = ANom;
        u.NumeroOrpheal = ACompte;
        return B.XiUtilisateur()->CreerArticle(u);
    }
    uint32_t Groupe(const QString& ANom, TypeGenreAutorisation ANiveau, uint32_t ACompte = 0)
    {
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = ANom;
        g.Autorisations = ANiveau;
        g.NumeroOrpheal = ACompte;
        return B.XiGroupeUtilisateurs()->CreerArticle(g);
    }
    uint32_t Serveur(const QString& ANom)
    {
        TypeServeurDonnees s;
        InitialiserArticle(s);
        // The identifier is built from the name, "serveur1" giving "{serveur1}", so servers with
        // different names also have different identifiers.
        s.GUID = u"{"_s + ANom + u"}"_s;
        s.NomSysteme = ANom;
        return B.XiServeurDonnees()->CreerArticle(s);
    }
    uint32_t Secondaire(const QString& ANom, uint32_t AServeur)
    {
        TypeServeurSecondaire s;
        InitialiserArticle(s);
        s.GUID = u"{"_s + ANom + u"}"_s;
        s.NomPublie = ANom;
        s.NumeroServeurDonnees = AServeur;
        return B.XiServeurSecondaire()->CreerArticle(s);
    }
    // The server, user and group must already exist in this base, as an unknown number makes the
    // creation throw. Callers therefore create assignments last.
    uint32_t Affectation(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroUtilisateur = AUtilisateur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        return B.XiAffectationUtilisateur()->CreerArticle(a);
    }
};

// Marking comes first so that whatever the copy does not reach can be recognised and deleted at
// the end. Without it, articles missing from AAutre would stay in AIci. As deletion comes last, an
// article about to go still holds its number and its index keys while the others are copied.
void Fusionner(TBaseXiUTI& AIci, TBaseXiUTI& AAutre)
{
    AIci.MarquerNonSynchronises();
    AIci.CopierDepuis(AAutre);
    AIci.SupprimerNonSynchronises();
}

// Every table's number of each ident.
std::map<std::type_index, std::map<uint32_t, uint32_t>> NumerosParIdent(TBaseXiUTI& ABase)
{
    std::map<std::type_index, std::map<uint32_t, uint32_t>> numeros;
    for (int32_t i = 0; i < ABase.NombreTables(); ++i) {
        TXiClientServeur_* table = ABase.GetTableFromIndex(i);
        // The key is the table's real class, read through the dereferenced base pointer. Using
        // operator[] makes an entry even for an empty table, so a later lookup by table finds one
        // in any snapshot.
        auto& parIdent = numeros[std::type_index(typeid(*table))];
        for (const uint32_t numero : table->ListeNumeros())
            parIdent[table->IdentParNumero(numero)] = numero;
    }
    return numeros;
}

// A reference field and the table it refers to, in a given base.
using TTableDe = TXiClientServeur_* (*)(TBaseXiUTI&);
// placeholder
template <class T>
struct TypeReference
{
    // Pairs the member holding a number with a function that finds the target table. The base is a
    // parameter because a reference has to be resolved in both bases.
    uint32_t T::*Champ;
    TTableDe Table;
};
const TTableDe Comptes = [](TBaseXiUTI& B) -> TXiClientServeur_* { return B.XiOrpheal(); };
const TTableDe Utilisateurs = [](TBaseXiUTI& B) -> TXiClientServeur_* { return B.XiUtilisateur(); };
const TTableDe Groupes = [](TBaseXiUTI& B) -> TXiClientServeur_* { return B.XiGroupeUtilisateurs(); };
const TTableDe Serveurs = [](TBaseXiUTI& B) -> TXiClientServeur_* { return B.XiServeurDonnees(); };

// Both tables hold the same idents, and each record of AIci equals the one of AAutre whose
// references name, through idents, the same articles.
template <class T>
void VerifierEgalesParIdents(TBaseXiUTI& AIci, TBaseXiUTI& AAutre, TXiClientServeur<T>* AXiIci,
                             TXiClientServeur<T>* AXiAutre, std::initializer_list<TypeReference<T>> AReferences)
{
    const std::string table = AXiIci->ClassName().toStdString();
    // With equal counts, finding each ident of AAutre here is enough to show that both tables hold
    // the same idents; the reverse walk is not needed.
    EXPECT_EQ(AXiIci->NombreArticles(), AXiAutre->NombreArticles()) << table;
    for (const uint32_t numero : AXiAutre->ListeNumeros()) {
        T autre;
        AXiAutre->GetArticle(numero, autre);
        for (const auto& reference : AReferences) {
            // Refers to a field of the local copy, so rewriting it leaves AAutre unchanged.
            uint32_t& valeur = autre.*reference.Champ;
            // Goes from a number there to its ident, then to the number here. If Martin is 3 there
            // and 2 here, an assignment holding 3 is compared as 2. An unset reference, such as
            // the account of a user who has none, must come through as 0.
            valeur = reference.Table(AIci)->NumeroParIdent(reference.Table(AAutre)->IdentParNumero(valeur));
        }
        const uint32_t numeroIci = AXiIci->NumeroParIdent(autre.Ident);
        // This assertion leaves the helper for this table only; the caller carries on with the
        // next tables.
        ASSERT_NE(numeroIci, 0u) << table << " ident " << autre.Ident;
        T ici;
        AXiIci->GetArticle(numeroIci, ici);
        EXPECT_EQ(ici, autre) << table << " ident " << autre.Ident;
        // The mark is checked on its own: an article of the other base that is still
        // unsynchronised here was not properly copied.
        EXPECT_TRUE(ici.Synchronise) << table << " ident " << autre.Ident;
    }
}

// Accounts and data servers refer to no other table and pass an empty list. A new reference field
// has to be added to its table's list, or it would be compared as a raw number and differ between
// bases numbered differently.
void VerifierBasesEgales(TBaseXiUTI& AIci, TBaseXiUTI& AAutre)
{
    VerifierEgalesParIdents<TypeOrpheal>(AIci, AAutre, AIci.XiOrpheal(), AAutre.XiOrpheal(), {});
    VerifierEgalesParIdents<TypeUtilisateur>(AIci, AAutre, AIci.XiUtilisateur(), AAutre.XiUtilisateur(),
                                             {{&TypeUtilisateur::NumeroOrpheal, Comptes}});
    VerifierEgalesParIdents<TypeGroupeUtilisateurs>(AIci, AAutre, AIci.XiGroupeUtilisateurs(),
                                                    AAutre.XiGroupeUtilisateurs(),
                                                    {{&TypeGroupeUtilisateurs::NumeroOrpheal, Comptes}});
    VerifierEgalesParIdents<TypeServeurDonnees>(AIci, AAutre, AIci.XiServeurDonnees(), AAutre.XiServeurDonnees(), {});
    VerifierEgalesParIdents<TypeServeurSecondaire>(AIci, AAutre, AIci.XiServeurSecondaire(),
                                                   AAutre.XiServeurSecondaire(),
                                                   {{&TypeServeurSecondaire::NumeroServeurDonnees, Serveurs}});
    VerifierEgalesParIdents<TypeAffectationUtilisateur>(
        AIci, AAutre, AIci.XiAffectationUtilisateur(), AAutre.XiAffectationUtilisateur(),
        {{&TypeAffectationUtilisateur::NumeroServeurDonnees, Serveurs},
         {&TypeAffectationUtilisateur::NumeroUtilisateur, Utilisateurs},
         {&TypeAffectationUtilisateur::NumeroGroupeUtilisateurs, Groupes}});
}

// A base with a few articles of every table, some numbers freed so that a copy numbers its
// articles differently.
struct TBaseRemplie
{
    TBaseRemplie() : Base(NouvelleBase())
    {
        TRemplir r{*Base};
        const uint32_t jetable = r.Compte(u"jetable@x.fr"_s);
        Compte = r.Compte(u"compte@x.fr"_s);
        // Deleted after the real account was created, so that account keeps the later number and a
        // gap stays before it. A copy into an empty base has no such gap.
        Base->XiOrpheal()->SupprimerArticle(jetable);
        const uint32_t parti = r.Utilisateur(u"parti"_s, u"Parti"_s);
        Dupont = r.Utilisateur(u"dupont"_s, u"Dupont"_s, Compte);
        Martin = r.Utilisateur(u"martin"_s, u"Martin"_s);
        // The same device for users: Dupont and Martin already have their numbers when the first
        // user goes.
        Base->XiUtilisateur()->SupprimerArticle(parti);
        Admin = r.Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin, Compte);
        Modif = r.Groupe(u"Modification"_s, TypeGenreAutorisation::GA_Modif);
        S1 = r.Serveur(u"serveur1"_s);
        S2 = r.Serveur(u"serveur2"_s);
        Http = r.Secondaire(u"http"_s, S1);
        // Martin gets a different group on each server, Modif on S1 and Admin on S2, so a test can
        // tell assignments apart by user and server together. Dupont has a single one.
        A1 = r.Affectation(S1, Dupont, Admin);
        A2 = r.Affectation(S1, Martin, Modif);
        A3 = r.Affectation(S2, Martin, Admin);
    }

    TBase Base;
    // These are numbers in Base, not idents. To reach the same article in a copy they must first
    // be translated through the ident.
    uint32_t Compte = 0, Dupont = 0, Martin = 0, Admin = 0, Modif = 0, S1 = 0, S2 = 0, Http = 0;
    uint32_t A1 = 0, A2 = 0, A3 = 0;
};

// A copy of ABase with the same idents, made by merging it into an empty base.
TBase Copie(TBaseXiUTI& ABase)
{
    // Starting from nothing, the merge has no article to mark or delete, so the result consists of
    // copies alone.
    TBase copie = NouvelleBase();
    Fusionner(*copie, ABase);
    return copie;
}

} // namespace

TEST(BaseXiUTI, TheSixTablesAreBuiltInTheirOrderWithTheirReferences)
{
    TBase base = NouvelleBase();
    // In this order a table comes after those it refers to: groups and users after accounts,
    // secondary servers after data servers, assignments last.
    const std::type_index attendu[] = {typeid(TXiOrpheal),        typeid(TXiGroupeUtilisateurs),
                                       typeid(TXiServeurDonnees), typeid(TXiServeurSecondaire),
                                       typeid(TXiUtilisateur),    typeid(TXiAffectationUtilisateur)};
    ASSERT_EQ(base->NombreTables(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const TXiClientServeur_& table = *base->GetTableFromIndex(i);
        EXPECT_EQ(std::type_index(typeid(table)), attendu[i]) << i;
    }
    EXPECT_EQ(base->XiAffectationUtilisateur()->Groupes(), base->XiGroupeUtilisateurs());
    EXPECT_EQ(base->XiAffectationUtilisateur()->Utilisateurs(), base->XiUtilisateur());
    EXPECT_EQ(base->XiServeurSecondaire()->ServeursDonnees(), base->XiServeurDonnees());
    EXPECT_EQ(base->RequetesVisuServeurSecondaire()->ServeursSecondaires(), base->XiServeurSecondaire());
    // The references are declared: an assignment must name existing articles.
    TRemplir r{*base};
    // The base is still empty, so none of the three numbers names an article.
    EXPECT_THROW(r.Affectation(1, 1, 1), EOperationImpossibleCS);
}

// ---- merge -------------------------------------------------------------------------------

TEST(BaseXiUTI, MergingAnIdenticalCopyChangesNoNumberAndLeavesEveryArticleSynchronised)
{
    TBaseRemplie a;
    TBase copie = Copie(*a.Base);
    // Establishes that the copy is faithful before it is merged back; otherwise the rest of the
    // test would prove little.
    VerifierBasesEgales(*copie, *a.Base);
    // The copy numbers its articles its own way: the merge must match them by ident.
    EXPECT_NE(copie->XiUtilisateur()->NumeroParIdent(a.Base->XiUtilisateur()->IdentParNumero(a.Dupont)), a.Dupont);

    const auto avant = NumerosParIdent(*a.Base);
    Fusionner(*a.Base, *copie);
    // Equal snapshots rule out a creation, a deletion and a renumbering at once, in all six
    // tables.
    EXPECT_EQ(NumerosParIdent(*a.Base), avant);
    VerifierBasesEgales(*a.Base, *copie);
}

TEST(BaseXiUTI, AfterAMergeTheBasesAreEqualByIdentsAndCommonArticlesKeepTheirNumbers)
{
    TBaseRemplie a;
    TBase autre = Copie(*a.Base);
    TBaseXiUTI& b = *autre;
    // Translates a number of the first base into the second base's number for the same article, by
    // way of the ident.
    const auto numeroLa = [&](TXiClientServeur_* AIci, TXiClientServeur_* ALa, uint32_t ANumero) {
        return ALa->NumeroParIdent(AIci->IdentParNumero(ANumero));
    };
    // There: one user renamed, another deleted with its assignment, one user added with an
    // assignment, an assignment moved to another group, the secondary server deleted and an
    // online account added.
    TRemplir r{b};
    TXiUtilisateur* utilisateurs = b.XiUtilisateur();
    TypeUtilisateur martin;
    utilisateurs->GetArticle(numeroLa(a.Base->XiUtilisateur(), utilisateurs, a.Martin), martin);
    martin.Nom = u"Martin-Durand"_s;
    utilisateurs->ModifierArticle(numeroLa(a.Base->XiUtilisateur(), utilisateurs, a.Martin), martin);
    // Dupont's one assignment goes before the user, so no assignment names the user any more when
    // it is deleted.
    b.XiAffectationUtilisateur()->SupprimerArticle(
        numeroLa(a.Base->XiAffectationUtilisateur(), b.XiAffectationUtilisateur(), a.A1));
    utilisateurs->SupprimerArticle(numeroLa(a.Base->XiUtilisateur(), utilisateurs, a.Dupont));
    const uint32_t petit = r.Utilisateur(u"petit"_s, u"Petit"_s);
    r.Affectation(numeroLa(a.Base->XiServeurDonnees(), b.XiServeurDonnees(), a.S2), petit,
                  numeroLa(a.Base->XiGroupeUtilisateurs(), b.XiGroupeUtilisateurs(), a.Modif));
    TypeAffectationUtilisateur a3;
    const uint32_t a3La = numeroLa(a.Base->XiAffectationUtilisateur(), b.XiAffectationUtilisateur(), a.A3);
    b.XiAffectationUtilisateur()->GetArticle(a3La, a3);
    // The group number must be the copy's own. Using a.Modif directly could name another group
    // there.
    a3.NumeroGroupeUtilisateurs = numeroLa(a.Base->XiGroupeUtilisateurs(), b.XiGroupeUtilisateurs(), a.Modif);
    b.XiAffectationUtilisateur()->ModifierArticle(a3La, a3);
    b.XiServeurSecondaire()->SupprimerArticle(numeroLa(a.Base->XiServeurSecondaire(), b.XiServeurSecondaire(), a.Http));
    r.Compte(u"nouveau@x.fr"_s);

    const auto avant = NumerosParIdent(*a.Base);
    Fusionner(*a.Base, b);
    VerifierBasesEgales(*a.Base, b);
    const auto apres = NumerosParIdent(*a.Base);
    for (const auto& [table, numeros] : apres)
        for (const auto& [ident, numero] : numeros) {
            const auto& numerosAvant = avant.at(table);
            // Idents that are new here, such as Petit's, had no earlier number to keep and are
            // skipped. Deleted ones do not appear in the later snapshot.
            if (numerosAvant.contains(ident)) {
                EXPECT_EQ(numero, numerosAvant.at(ident)) << table.name() << " ident " << ident;
            }
        }
    // Testing by number is sound because the merge deletes last: Petit was added while Dupont
    // still held this number and so could not take it.
    EXPECT_FALSE(a.Base->XiUtilisateur()->Existe(a.Dupont));
    EXPECT_FALSE(a.Base->XiAffectationUtilisateur()->Existe(a.A1));
    EXPECT_FALSE(a.Base->XiServeurSecondaire()->Existe(a.Http));
    EXPECT_EQ(a.Base->XiUtilisateur()->LibelleUtilisateur(a.Martin), u"Martin-Durand"_s);
    // A3 named Admin before the merge. The answer must be this base's number for Modif, not the
    // one stored in the other base.
    EXPECT_EQ(a.Base->XiAffectationUtilisateur()->NumeroGroupe(a.Martin, a.S2), a.Modif);
}

// A copy keeps its ident; the table's counter must then pass it, or the next creation would
// be given that ident again and refused by the ident index, at every later try.
TEST(BaseXiUTI, AfterAMergeTheNextCreationGetsAFreshIdent)
{
    TBaseRemplie a;
    TBase autre = Copie(*a.Base);
    // The new user and group advance the counters of the other base alone, so the merge brings in
    // idents that this base has not given out itself.
    TRemplir{*autre}.Utilisateur(u"petit"_s, u"Petit"_s);
    TRemplir{*autre}.Groupe(u"Consultation"_s, TypeGenreAutorisation::GA_Consult);
    Fusionner(*a.Base, *autre);

    const uint32_t nouveau = TRemplir{*a.Base}.Utilisateur(u"nouveau"_s, u"Nouveau"_s);
    const uint32_t groupe = TRemplir{*a.Base}.Groupe(u"Autre"_s, TypeGenreAutorisation::GA_Modif);
    EXPECT_NE(nouveau, 0u);
    EXPECT_NE(groupe, 0u);
    // Petit is the last user created there. If its ident is 4, the counter here must have reached
    // 4 during the merge, and the new user gets 5.
    EXPECT_EQ(a.Base->XiUtilisateur()->IdentParNumero(nouveau), autre->XiUtilisateur()->DernierIdent() + 1);
}

TEST(BaseXiUTI, ACopyAnIndexRefusesIsTracedWithItsIdentAndItsOldVersionDeleted)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"basexi.log"_s);
    // Opened under the name the merge traces to and directed to a file in the temporary folder,
    // before any merge takes place.
    TObjetPossede<TTraceSimple> trace(new TTraceSimple(NomTraceBaseXi, chemin, false, 1, false));
    trace->Activer(1);

    TBaseRemplie a;
    TBase autre = Copie(*a.Base);
    TXiUtilisateur* utilisateurs = autre->XiUtilisateur();
    // There, Dupont is gone and Martin took its login; here Dupont is not deleted yet when
    // Martin is copied.
    const uint32_t identDupont = a.Base->XiUtilisateur()->IdentParNumero(a.Dupont);
    // Both idents are read before the merge, since afterwards neither user is left here to ask.
    const uint32_t identMartin = a.Base->XiUtilisateur()->IdentParNumero(a.Martin);
    autre->XiAffectationUtilisateur()->SupprimerArticle(
        autre->XiAffectationUtilisateur()->NumeroParIdent(a.Base->XiAffectationUtilisateur()->IdentParNumero(a.A1)));
    // Dupont has to leave the copy before Martin can take its login, which the index allows to one
    // user at a time.
    utilisateurs->SupprimerArticle(utilisateurs->NumeroParIdent(identDupont));
    TypeUtilisateur martin;
    utilisateurs->GetArticle(utilisateurs->NumeroParIdent(identMartin), martin);
    martin.LoginUtilisateur = Login(u"dupont"_s);
    utilisateurs->ModifierArticle(utilisateurs->NumeroParIdent(identMartin), martin);

    // Both users start out marked. Martin's copy arrives with the login "dupont", which Dupont
    // still holds here, so the index refuses it and Martin stays marked. The final deletion then
    // removes both, although Martin exists in the other base.
    Fusionner(*a.Base, *autre);
    EXPECT_FALSE(a.Base->XiUtilisateur()->Existe(a.Dupont));
    EXPECT_FALSE(a.Base->XiUtilisateur()->Existe(a.Martin));

    // The trace is destroyed first so that its file is complete and closed when the test reads it.
    trace.reset();
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(fichier.readAll());
    // One refusal gives one line; Martin's assignments add none of this kind.
    EXPECT_EQ(texte.count(u"Fusion : copie impossible"_s), 1) << texte.toStdString();
    // The trace names the article by ident, which has the same meaning in both bases, where a
    // number would not.
    EXPECT_TRUE(texte.contains(u"TXiUtilisateur - IDENT = %1 ("_s.arg(identMartin))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"LoginUtilisateur"_s)) << texte.toStdString();
}

// ---- accessors ---------------------------------------------------------------------------

namespace {

class TGestionBaseEssai : public TObjetInterfacable, public IGestionBaseUtilisateurs
{
    ORV_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
public:
    TBaseXiUTI* GetBaseXiUTI() override
    {
        if (Lever)
            throw Exception(u"base indisponible"_s);
        return Base;
    }

    // Not owned; the test keeps the base alive for as long as the manager can be asked for it.
    TBaseXiUTI* Base = nullptr;
    bool Lever = false;
};

} // namespace

TEST(BaseXiUTI, TheAccessorsAnswerTheRunningTablesOrNilAndNeverRaise)
{
    // The first three cases are the ways of having no tables: no manager, a manager without a
    // base, and a manager that throws. Only the last gives the accessors something to return.
    enum Gestion : uint8_t { NonEnregistre, SansBase, Leve, AvecBase };
    TBase base = NouvelleBase();
    for (const Gestion cas : {NonEnregistre, SansBase, Leve, AvecBase}) {
        Ref<TGestionBaseEssai> gestion = CreerRef<TGestionBaseEssai>();
        gestion->Base = cas == AvecBase ? base.get() : nullptr;
        gestion->Lever = cas == Leve;
        if (cas != NonEnregistre)
            TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                               Ref<IGestionBaseUtilisateurs>(gestion.get()));
        const bool attendu = cas == AvecBase;
        // The manager itself is found as soon as it is registered, even when it has no base or
        // throws. The table accessors below must turn those same cases into null, with no
        // exception reaching the caller.
        EXPECT_EQ(bool(GetGestionBaseUtilisateurs()), cas != NonEnregistre) << int(cas);
        EXPECT_EQ(GetXiServeurDonnees(), attendu ? base->XiServeurDonnees() : nullptr) << int(cas);
        EXPECT_EQ(GetXiServeurSecondaire(), attendu ? base->XiServeurSecondaire() : nullptr) << int(cas);
        EXPECT_EQ(GetXiGroupeUtilisateurs(), attendu ? base->XiGroupeUtilisateurs() : nullptr) << int(cas);
        EXPECT_EQ(GetXiUtilisateur(), attendu ? base->XiUtilisateur() : nullptr) << int(cas);
        EXPECT_EQ(GetXiAffectationUtilisateur(), attendu ? base->XiAffectationUtilisateur() : nullptr) << int(cas);
        EXPECT_EQ(GetXiOrpheal(), attendu ? base->XiOrpheal() : nullptr) << int(cas);
        // The dictionary is shared by the whole process, so the entry is removed before the next
        // case registers its own manager and before other tests run.
        if (cas != NonEnregistre)
            TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
    }
}

} // namespace orv
