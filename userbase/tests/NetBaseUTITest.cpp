// The user base's database file: a written base reads back into the same tables and writes the
// same bytes again; the file is written once per stored change outside a transaction and once
// at the outermost commit, never for a state-only change; a failed write reaches the caller and
// is tried again; the state blocks refuse a shifted stream before changing anything.

#include "application/ServicesApplication.h"
#include "tables/file/NetException.h"
#include "tables/file/NetXi.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace orv {
namespace {

using essai_uti::Login;

// Counts the writes and fails them on demand; the full write does the work.
class TPolitiqueEssai : public TObjetInterfacable, public IPolitiqueEcritureBaseUTI
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TPolitiqueEssai() : TObjetInterfacable(true) {}
    // Counts attempts, not successes: a write made to fail is counted too, so tests that mix
    // failures and retries must add both.
    int Ecritures = 0;
    // While true, each write throws before it reaches the file; a test sets it back to false to
    // let the pending change through.
    bool Echouer = false;
    // The order matters: the attempt is counted first, then refused if asked, and only then handed
    // to the full write. A refused attempt therefore raises the count but leaves the file's
    // previous content as it was.
    void Ecrire(TNetBaseUTI& ABase) override
    {
        ++Ecritures;
        if (Echouer)
            throw EExceptionEcritureFichier(QStringLiteral("disque plein"));
        TPolitiqueEcritureComplete().Ecrire(ABase);
    }
};

// One article in each table, every reference set.
void Remplir(TBaseXiUTI& ABase)
{
    // The account comes first because the group and the user below refer to it by the number
    // CreerArticle returns. The whole function follows that rule: a record is created only once
    // the ones it names exist and have a number.
    TypeOrpheal compte;
    InitialiserArticle(compte);
    compte.Email = QStringLiteral("compte@exemple.fr");
    compte.MotDePasse.SetEnClair(QStringLiteral("secret"));
    const uint32_t numeroCompte = ABase.XiOrpheal()->CreerArticle(compte);

    TypeServeurDonnees serveur;
    InitialiserArticle(serveur);
    serveur.GUID = QStringLiteral("{0A}");
    serveur.NomSysteme = QStringLiteral("Planning");
    serveur.ParametresPublication.AdressesIPLocale = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};
    serveur.ParametresPublication.PortTcpEcoute = QStringLiteral("49301");
    // This number is kept for the secondary server and the assignment, which both refer to the
    // data server.
    const uint32_t numeroServeur = ABase.XiServeurDonnees()->CreerArticle(serveur);

    TypeServeurSecondaire secondaire;
    InitialiserArticle(secondaire);
    secondaire.GUID = QStringLiteral("{0B}");
    secondaire.NomPublie = QStringLiteral("web");
    secondaire.Genre = TypeGenreServeurSecondaire::GSS_Relais;
    secondaire.NumeroServeurDonnees = numeroServeur;
    ABase.XiServeurSecondaire()->CreerArticle(secondaire);

    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Secrétariat");
    groupe.Autorisations = TypeGenreAutorisation::GA_Consult;
    // The right of access and the list of rights are both keyed by the client kind, so one kind is
    // enough to send a non-empty entry of each through the file.
    groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB] = true;
    groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {1, 2, 3};
    groupe.NumeroOrpheal = numeroCompte;
    const uint32_t numeroGroupe = ABase.XiGroupeUtilisateurs()->CreerArticle(groupe);

    TypeUtilisateur utilisateur;
    InitialiserArticle(utilisateur);
    utilisateur.LoginUtilisateur = Login(QStringLiteral("durand"));
    utilisateur.MotDePasse.SetEnClair(QStringLiteral("mdp"));
    utilisateur.Nom = QStringLiteral("Durand");
    utilisateur.Prenom = QStringLiteral("Élise");
    utilisateur.NumeroOrpheal = numeroCompte;
    const uint32_t numeroUtilisateur = ABase.XiUtilisateur()->CreerArticle(utilisateur);

    // The assignment is created last since it joins three earlier records: the server, the group
    // and the user. It is the record that shows whether the references survive a write and a read.
    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = numeroServeur;
    affectation.NumeroGroupeUtilisateurs = numeroGroupe;
    affectation.NumeroUtilisateur = numeroUtilisateur;
    ABase.XiAffectationUtilisateur()->CreerArticle(affectation);
}

// The check goes in a circle: fill a base, write it to bytes, read them into a second pair, look
// at a few values, then write the second base and compare. The last comparison covers the fields
// that are not looked at by name.
TEST(NetBaseUTI, WrittenBaseReadsBackAndWritesTheSameBytes)
{
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    Remplir(*source.BaseXi);
    // The helper leaves out the first four bytes of the stream, so what is compared and read back
    // here starts after them.
    const QByteArray octets = OctetsEcritsUTI(source.Base.get());
    EXPECT_TRUE(octets.contains("ORVENTA"));
    for (const char* nom : {"Orpheal", "ServeurDonnees", "ServeurSecondaire", "Utilisateur", "GroupeUtilisateurs",
                            "AffectationUtilisateur"}) {
        EXPECT_TRUE(octets.contains(nom)) << nom;
    }
    // The table names above must be in the bytes, while this one must not: the file is to hold no
    // item of that name.
    EXPECT_FALSE(octets.contains("ProfilServeur"));

    PaireUTI relue;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(relue.Base->GetVersionFichier(), TypeVersion({4, 0, 0, 1}, QStringLiteral("ORVENTA")));
    // Remplir made one article per table, so a count of 1 in each shows that nothing was lost,
    // refused or read twice.
    for (TXiClientServeur_* table : std::initializer_list<TXiClientServeur_*>{
             relue.BaseXi->XiOrpheal(), relue.BaseXi->XiServeurDonnees(), relue.BaseXi->XiServeurSecondaire(),
             relue.BaseXi->XiGroupeUtilisateurs(), relue.BaseXi->XiUtilisateur(),
             relue.BaseXi->XiAffectationUtilisateur()}) {
        EXPECT_EQ(table->NombreArticles(), 1) << table->ClassName().toStdString();
    }
    TypeUtilisateur utilisateur;
    relue.BaseXi->XiUtilisateur()->GetArticle(relue.BaseXi->XiUtilisateur()->ListeNumeros()[0], utilisateur);
    EXPECT_EQ(utilisateur.LoginUtilisateur.GetEnClair(), QStringLiteral("durand"));
    EXPECT_EQ(utilisateur.Prenom, QStringLiteral("Élise"));
    // Only a non-zero number is asked for: the reference must have been resolved to an article of
    // the second base, whatever number it has there.
    EXPECT_NE(utilisateur.NumeroOrpheal, 0u);
    // Equal bytes mean that idents, order of records and ciphered values all came through
    // unchanged; a value ciphered afresh on reading or writing would show here.
    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()), octets);
}

// A base read back holds each recurring short text once (the civilities, a first name many
// users bear) and no collation key of a login: what a loaded base costs per user.
TEST(NetBaseUTI, ABaseReadBackSharesRecurringTextsAndKeepsNoLoginKey)
{
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    const QString adresse = QStringLiteral("uid=%1,ou=people,dc=exemple,dc=fr");
    // The forty users are built so that texts recur: 20 are "Mme" and 20 "M.", and "Élise" is the
    // first name of the ten whose index is a multiple of 4 (0, 4, ... 36). The others have a first
    // name of their own, and the LDAP addresses take three values through i % 3.
    for (int i = 0; i < 40; ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(QStringLiteral("u%1").arg(i));
        u.Civilite = i % 2 == 0 ? QStringLiteral("Mme") : QStringLiteral("M.");
        u.Prenom = i % 4 == 0 ? QStringLiteral("Élise") : QStringLiteral("P%1").arg(i);
        u.Nom = QStringLiteral("Nom%1").arg(i);
        u.IdentifiantLDAP = adresse.arg(i % 3);
        source.BaseXi->XiUtilisateur()->CreerArticle(u);
    }
    const QByteArray octets = OctetsEcritsUTI(source.Base.get());

    PaireUTI relue;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    TXiUtilisateur& xi = *relue.BaseXi->XiUtilisateur();
    // For each text, the set of addresses at which its bytes were found. Equal texts held in
    // separate copies would give several addresses, so a set of one element proves that the users
    // share a single copy.
    std::map<QString, std::set<const char*>> blocs;
    int clesGardees = 0;
    int lus = 0;
    // The stored record is read in place through FContenu rather than through GetArticle, which
    // fills a record of the caller's. The test is about the memory the base itself holds: the
    // address of its texts and the key its logins keep.
    for (uint32_t numero : xi.ListeNumeros()) {
        const TypeUtilisateur& u =
            static_cast<TArticle<TypeUtilisateur>*>(xi.GetArticleXi(numero, ModeArticle_Exception))->FContenu;
        if (!u.LoginUtilisateur.GetEnClair().startsWith(u'u'))
            continue; // the built-in users
        // Counting the users that pass the filter keeps the test honest: if the filter let none
        // through, the checks in the loop would never run and only this count would tell.
        ++lus;
        // The index is recovered from the login, so the test does not rely on the order of the
        // numbers. For "u12" it is 12: even, hence "Mme", and 12 % 3 = 0, hence "uid=0" in the
        // address.
        const int i = u.LoginUtilisateur.GetEnClair().mid(1).toInt();
        EXPECT_EQ(u.Civilite, i % 2 == 0 ? QStringLiteral("Mme") : QStringLiteral("M.")) << i;
        EXPECT_EQ(u.Nom, QStringLiteral("Nom%1").arg(i));
        EXPECT_EQ(u.IdentifiantLDAP, adresse.arg(i % 3));
        for (const TTexteCompact* texte : {&u.Civilite, &u.Prenom})
            blocs[texte->Texte()].insert(texte->Octets().data());
        // The login was already decoded several times above, so this also shows that reading it in
        // clear leaves no key behind in the record.
        clesGardees += u.LoginUtilisateur.GardeUneCle() ? 1 : 0;
    }
    EXPECT_EQ(lus, 40);
    // The subscript creates an empty set for a text that was never met, so these lines fail with 0
    // for a missing text as well as with 2 or more for a text held several times.
    EXPECT_EQ(blocs[QStringLiteral("Mme")].size(), 1u);
    EXPECT_EQ(blocs[QStringLiteral("M.")].size(), 1u);
    EXPECT_EQ(blocs[QStringLiteral("Élise")].size(), 1u);
    EXPECT_EQ(clesGardees, 0);
    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()), octets);
}

// The users' ciphered values read back sit in the base's arena, not one block each; one
// changed afterwards gets bytes of its own and leaves its neighbours' alone, and the base
// written again reads back with the change.
TEST(NetBaseUTI, CipheredValuesReadBackSitInTheArenaAndChangeOnTheirOwn)
{
    // Three bases take part: the source gives the first bytes, the second is read from them and
    // changed, and the third is read from what the second writes. The change must be seen in the
    // third, and nothing else may have moved.
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    for (int i = 0; i < 20; ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(QStringLiteral("v%1").arg(i));
        u.Nom = QStringLiteral("Nom%1").arg(i);
        u.MotDePasse.SetEnClair(QStringLiteral("mdp-%1").arg(i));
        // The empty password stays the empty value.
        if (i == 7)
            u.MotDePasse = TypeMotDePasseChiffre();
        source.BaseXi->XiUtilisateur()->CreerArticle(u);
    }
    const QByteArray octets = OctetsEcritsUTI(source.Base.get());

    PaireUTI relue;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    TXiUtilisateur& xi = *relue.BaseXi->XiUtilisateur();
    // Maps the index in the login to the article's number in the second base. The later steps need
    // it to pick users 3 and 4, and to find the same users again in the third base.
    std::map<int, uint32_t> numeros;
    std::set<uintptr_t> blocs;
    for (uint32_t numero : xi.ListeNumeros()) {
        const TypeUtilisateur& u =
            static_cast<TArticle<TypeUtilisateur>*>(xi.GetArticleXi(numero, ModeArticle_Exception))->FContenu;
        const QString login = u.LoginUtilisateur.GetEnClair();
        if (!login.startsWith(u'v'))
            continue;
        const int i = login.mid(1).toInt();
        numeros[i] = numero;
        // User 7 alone was given no password, so its ciphered value must still be empty after
        // reading, and the other nineteen must not be.
        EXPECT_EQ(u.MotDePasse.FValeurChiffree.isEmpty(), i == 7) << i;
        if (i != 7) {
            EXPECT_TRUE(u.MotDePasse.MemeValeurQue(QStringLiteral("mdp-%1").arg(i))) << i;
        }
        // The mask clears the low bits of the address, which gives the start of the block the
        // value lies in; with a block of 0x1000 bytes, say, 0x7f3210 would become 0x7f3000. This
        // works only for a block size that is a power of two and blocks aligned on that size. The
        // empty value is skipped since it has no bytes to locate. There remain 20 logins and 19
        // passwords, hence 39 values.
        for (const TValeurChiffreeBase* v : {static_cast<const TValeurChiffreeBase*>(&u.LoginUtilisateur),
                                             static_cast<const TValeurChiffreeBase*>(&u.MotDePasse)})
            if (!v->FValeurChiffree.isEmpty())
                blocs.insert(reinterpret_cast<uintptr_t>(v->FValeurChiffree.constData()) &
                             ~uintptr_t(TTexteCompact::TailleBloc - 1));
    }
    // This must stop the test on failure: the subscripts below would otherwise insert a missing
    // user with the number 0 and go on with it.
    ASSERT_EQ(numeros.size(), 20u);
    EXPECT_EQ(blocs.size(), 1u) << "39 values of 20 bytes share one block";

    // The change is made on a copy taken out of the base and then stored with ModifierArticle. The
    // new password has another length than "mdp-3", so it could not simply be written over the old
    // bytes.
    TypeUtilisateur change;
    xi.GetArticle(numeros[3], change);
    change.MotDePasse.SetEnClair(QStringLiteral("nouveau"));
    xi.ModifierArticle(numeros[3], &change);
    // User 4 was created right after user 3, which makes it the likely victim if the new value
    // were written into the space the two share.
    TypeUtilisateur voisin;
    xi.GetArticle(numeros[4], voisin);
    EXPECT_TRUE(voisin.MotDePasse.MemeValeurQue(QStringLiteral("mdp-4")));

    const QByteArray reecrits = OctetsEcritsUTI(relue.Base.get());
    // If the bytes were still equal, the change would not have reached the writing and the rest of
    // the test would prove nothing.
    EXPECT_NE(reecrits, octets);
    PaireUTI encore;
    LireOctetsUTI(encore.Base.get(), reecrits, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    // The numbers come from the second base but are used in the third, so this loop also requires
    // an article to keep its number through a write and a read. User 7 has its login checked but
    // not its password, which is empty.
    for (const auto& [i, numero] : numeros) {
        TypeUtilisateur u;
        encore.BaseXi->XiUtilisateur()->GetArticle(numero, u);
        EXPECT_EQ(u.LoginUtilisateur.GetEnClair(), QStringLiteral("v%1").arg(i));
        if (i == 3) {
            EXPECT_TRUE(u.MotDePasse.MemeValeurQue(QStringLiteral("nouveau")));
        } else if (i != 7) {
            EXPECT_TRUE(u.MotDePasse.MemeValeurQue(QStringLiteral("mdp-%1").arg(i))) << i;
        }
    }
    EXPECT_EQ(OctetsEcritsUTI(encore.Base.get()), reecrits);
}

// A name is accepted if it is the application's own or one of the extra names, without regard to
// the case of the letters as "orventa" shows. A name outside the list and the empty name are both
// refused.
TEST(NetBaseUTI, ProductNamesAccepted)
{
    PaireUTI paire;
    // The pair was already given "ORVENTA" with no other name; this second call adds "AUTRE" to
    // the names accepted on reading.
    paire.Base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {QStringLiteral("AUTRE")});
    const struct
    {
        const char* Nom;
        bool Accepte;
    } cas[] = {{"ORVENTA", true}, {"orventa", true}, {"AUTRE", true}, {"ZUB", false}, {"", false}};
    for (const auto& c : cas) {
        EXPECT_EQ(paire.Base->EstNomProduitAccepte(QString::fromUtf8(c.Nom)), c.Accepte) << c.Nom;
    }
    // The extra name widens what is accepted only: the version the base gives as its own still
    // bears "ORVENTA".
    EXPECT_EQ(paire.Base->GetVersionApplication(), TypeVersion({4, 0, 0, 1}, QStringLiteral("ORVENTA")));
}

// A base created in a temporary folder, its writes counted.
struct EcrituresUTI : ::testing::Test
{
    // Declared first, hence destroyed last: the folder and its file are still there while the base
    // is being freed. Moving this member below the pair would delete the folder under a live base.
    QTemporaryDir Dossier;
    PaireUTI Paire;
    Ref<TPolitiqueEssai> Politique = CreerRef<TPolitiqueEssai>();
    // Number of the data server that SetUp creates and that Modifier changes.
    uint32_t Serveur = 0;

    // The order sets the counter's starting point. The base is created with its own policy, so
    // that write is not counted; the counting policy is put in next; the server "S1" is then
    // created through it, and the counter is cleared. Each test thus starts at 0 with one server
    // and nothing waiting to be written.
    void SetUp() override
    {
        Ref<IErreur> erreur;
        Paire.Base->Creer(Dossier.filePath(QStringLiteral("base.profils")), {}, erreur, nullptr, 0, 0, 0, nullptr,
                          nullptr);
        ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
        ASSERT_TRUE(Paire.Base->EstChargee());
        Paire.Base->SetPolitiqueEcriture(Politique.get());
        Serveur = CreerServeur(QStringLiteral("{01}"), QStringLiteral("S1"));
        Politique->Ecritures = 0;
    }
    // Outside a transaction this creation is written at once and adds 1 to the counter; inside one
    // it waits for the commit.
    uint32_t CreerServeur(const QString& AGUID, const QString& ANom)
    {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = AGUID;
        serveur.NomSysteme = ANom;
        return Paire.BaseXi->XiServeurDonnees()->CreerArticle(serveur);
    }
    // Takes a copy of the server, lets the caller change it and stores it back, so each call is
    // exactly one modification. The parameter is a plain function pointer: a lambda passed here
    // cannot capture anything.
    void Modifier(void (*AChangement)(TypeServeurDonnees&))
    {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        AChangement(serveur);
        Paire.BaseXi->XiServeurDonnees()->ModifierArticle(Serveur, serveur);
    }
    // The reference returned must be kept by the caller, who ends the transaction with Valider.
    // Changes made in between through the same base belong to it without being told so.
    Ref<ITransactionBase> Debuter()
    {
        Ref<ITransactionBase> transaction;
        Paire.Base->CreerTransaction(false, transaction);
        return transaction;
    }
};

// The counter goes 1, 1, 2: the published name is stored in the file and is written, the state is
// not and costs nothing, and the deletion is written like any other stored change.
TEST_F(EcrituresUTI, OneWritePerStoredChangeNoneForAStateChange)
{
    Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("Publié"); });
    EXPECT_EQ(Politique->Ecritures, 1);
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_EnService; });
    EXPECT_EQ(Politique->Ecritures, 1);
    // A state-only change must not even mark the base as modified, or a later change or idle time
    // would write the file for nothing.
    EXPECT_FALSE(Paire.Base->EstModifiee());
    Paire.BaseXi->XiServeurDonnees()->SupprimerArticle(Serveur);
    EXPECT_EQ(Politique->Ecritures, 2);
}

// Creating "S2" in the outer transaction and "S3" in the inner one leads to a single write. The
// inner commit only hands its changes to the outer one, so the counter stays at 0 there and goes
// to 1 when the outer one is committed.
TEST_F(EcrituresUTI, OneWriteAtTheOutermostCommitNoneOnRollbackOfNothing)
{
    {
        Ref<ITransactionBase> externe = Debuter();
        CreerServeur(QStringLiteral("{02}"), QStringLiteral("S2"));
        Ref<ITransactionBase> interne;
        // The inner transaction is made from the outer one, not from the base, which is what makes
        // it nested; it has to be committed before the outer one.
        externe->CreerTransactionImbriquee(interne);
        CreerServeur(QStringLiteral("{03}"), QStringLiteral("S3"));
        interne->Valider();
        EXPECT_EQ(Politique->Ecritures, 0);
        externe->Valider();
        EXPECT_EQ(Politique->Ecritures, 1);
    }
    {
        // Committing is not in itself a reason to write: this transaction holds only a state
        // change, and the counter stays at the 1 of the previous block.
        Ref<ITransactionBase> etats = Debuter();
        Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Lance; });
        etats->Valider();
        EXPECT_EQ(Politique->Ecritures, 1);
    }
    // What was committed is what the file holds.
    PaireUTI relue;
    // The file is read from the disk into a separate pair, so the check does not depend on what
    // the first base has in memory. It must hold three servers: "S1" from SetUp, then "S2" and
    // "S3".
    Ref<IErreur> erreur;
    QFile fichier(Paire.Base->GetNomFichier());
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    LireOctetsUTI(relue.Base.get(), fichier.readAll(), erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(relue.BaseXi->XiServeurDonnees()->NombreArticles(), 3);
    // The second pair has its own policy, and reading the file did not make the first base write
    // either.
    EXPECT_EQ(Politique->Ecritures, 1);
}

// A failed write must do two things: throw to whoever made the change, and leave the base marked
// as modified so that a later occasion writes it. Three occasions are tried here: a state-only
// change, a commit that fails in its turn, and the application's idle time.
TEST_F(EcrituresUTI, AFailedWriteReachesTheCallerAndIsRetriedAtTheNextChange)
{
    Politique->Echouer = true;
    EXPECT_THROW(Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("A"); }), EExceptionEcritureFichier);
    EXPECT_TRUE(Paire.Base->EstModifiee());
    Politique->Echouer = false;
    // A state-only change still writes what the failed write left behind.
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Lance; });
    // One failed attempt and one that succeeded. The state change alone would not have written; it
    // did so because the base was still marked.
    EXPECT_EQ(Politique->Ecritures, 2);
    EXPECT_FALSE(Paire.Base->EstModifiee());

    Politique->Echouer = true;
    // In a transaction the change itself does not throw, since nothing is written before the
    // commit; the failure therefore comes out of Valider.
    Ref<ITransactionBase> transaction = Debuter();
    Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("B"); });
    EXPECT_THROW(transaction->Valider(), EExceptionEcritureFichier);
    // The commit threw, yet the change is not forgotten: the mark remains and the next occasion to
    // write will take it.
    EXPECT_TRUE(Paire.Base->EstModifiee());
    // The application's next idle time writes it, once.
    Politique->Echouer = false;
    // Taken after the failed commit, so that only the writes made at idle time are compared from
    // here on.
    const int avant = Politique->Ecritures;
    // The test calls no method of the base here: the base has to react by itself to the idle
    // service, and writes only because it is marked as modified.
    TServicesApplication::Invoquer(TServicesApplication::TypeGenreService::S_OnIdle);
    EXPECT_FALSE(Paire.Base->EstModifiee());
    EXPECT_EQ(Politique->Ecritures, avant + 1);
    // The first idle time cleared the mark, so a second one finds nothing to do. Without this rule
    // an idle application would rewrite its file over and over.
    TServicesApplication::Invoquer(TServicesApplication::TypeGenreService::S_OnIdle);
    EXPECT_EQ(Politique->Ecritures, avant + 1);
}

// The states travel in a stream of their own, outside the database file. The test fixes the exact
// bytes written, then gives three damaged streams that must be refused without touching any state,
// and at last the sound one, which must be applied.
TEST_F(EcrituresUTI, StateBlocksRoundTripAndRefuseAShiftedStream)
{
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_EnService; });
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Paire.Base->EcrireEtatsServeurs(formateur.get());
    const QByteArray octets = flux.Octets();
    // Marker, one data server (ident 1, state 2), marker, no secondary server.
    EXPECT_EQ(octets.toHex().toStdString(), "040302010100000001000000020000000403020100000000");

    // The state is moved away from the one the bytes hold. A refused stream that was partly
    // applied would then be seen, and so will the good one when it is applied at the end.
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Arrete; });
    // Each call builds its own stream and formatter, so a refused read leaves no position behind
    // for the next one.
    const auto lire = [&](const QByteArray& AOctets) {
        TMemoryStream entree(AOctets);
        TObjetPossede<TBinaryFormatter> lecteur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &entree, false));
        Paire.Base->LireEtatsServeurs(lecteur.get());
    };
    const auto etat = [&] {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        return serveur.Etat;
    };
    // Each case spoils one thing. The first byte of the marker is 05 instead of 04; the count is 2
    // although the base has one server; the state is 9, which is no known state. The whole message
    // is compared, so the three refusals cannot be mistaken for one another.
    const struct
    {
        const char* Cas;
        QByteArray Octets;
        const char* Message;
    } refus[] = {
        {"marker", QByteArray::fromHex("05030201010000000100000002000000"), "décalage"},
        {"count", QByteArray::fromHex("040302010200000001000000020000000200000002000000"),
         "décalage entre nombre d'articles"},
        {"state", QByteArray::fromHex("04030201010000000100000009000000"), "État de serveur invalide : 9"},
    };
    for (const auto& r : refus) {
        // Reaching the line after the read means the damaged stream was accepted, and that is
        // reported as a failure of the named case without stopping the others.
        try {
            lire(r.Octets);
            ADD_FAILURE() << r.Cas;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.Message)) << r.Cas;
        }
        // In the last case the marker, count and ident are all good and only the state is wrong:
        // the values have to be checked before the first one is applied.
        EXPECT_EQ(etat(), TypeEtatServeur::ES_Arrete) << r.Cas;
    }
    lire(octets);
    EXPECT_EQ(etat(), TypeEtatServeur::ES_EnService);
    // Neither the state changes, the refused streams nor the accepted one caused a write of the
    // database file.
    EXPECT_EQ(Politique->Ecritures, 0);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// A ciphered value of fixed bytes: the seed is chosen, not drawn.
template <class T>
T ChiffreFige(const QString& ATexte, uint32_t AGraine, uint32_t AMode)
{
    T valeur;
    // The same text and seed give the same bytes each time, which a comparison with fixed bytes
    // needs.
    valeur.FValeurChiffree = ChiffrerOctetsAvecGraine(ATexte.toUtf8(), AGraine);
    // The mode is part of the stored form: it is written as an integer just after the ciphered
    // bytes, 1 for the login and 0 for the password in the test below.
    valeur.FModeComparaison = AMode;
    return valeur;
}

// Writes a single user through its table's item and compares the record byte by byte with one put
// together by hand. It breaks if a field is added, moved or resized, which would make existing
// files unreadable.
TEST(NetBaseUTI, GoldenBytesOfAUserAndItsStoredForm)
{
    PaireUTI paire;
    Ref<IErreur> erreur;
    paire.Base->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur);
    TypeUtilisateur utilisateur;
    InitialiserArticle(utilisateur);
    utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
    utilisateur.Nom = QStringLiteral("Né");
    utilisateur.LoginUtilisateur = ChiffreFige<TypeLoginChiffre>(QStringLiteral("a"), 0x01020304, 1);
    utilisateur.MotDePasse = ChiffreFige<TypeMotDePasseChiffre>(QStringLiteral("b"), 0x05060708, 0);
    utilisateur.AdminPotentiel = false;
    paire.BaseXi->XiUtilisateur()->CreerArticle(utilisateur);

    // The item is looked up by the name it has in the file, and null is caught before it is used.
    TNetXi* item = paire.Base->GetNetTableParNom(QStringLiteral("Utilisateur"));
    ASSERT_NE(item, nullptr);
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    item->EcrireArticle(formateur.get(), paire.BaseXi->XiUtilisateur()->ListeNumeros()[0], erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    const QByteArray login = utilisateur.LoginUtilisateur.FValeurChiffree;
    const QByteArray motDePasse = utilisateur.MotDePasse.FValeurChiffree;
    // Copies the integer as the machine holds it: 1 gives 01 00 00 00 on a little-endian machine,
    // which is the order the other expected bytes show for the format.
    auto entier = [](uint32_t AValeur) { return QByteArray(reinterpret_cast<const char*>(&AValeur), 4); };
    // A string is its length in bytes, then its UTF-8. "Né" has two letters but three bytes, so it
    // gives 03 00 00 00 4E C3 A9; an empty string is just four zero bytes.
    auto chaine = [&](const QByteArray& AUtf8) { return entier(uint32_t(AUtf8.size())) + AUtf8; };
    // The record opens with its marker and its ident, here 1, followed by the kind on one byte, 4
    // for the standard user. Each ciphered value is written as a string and followed by its mode.
    // Fields left empty still take their place, which is why so many empty strings and zeros close
    // the record.
    const QByteArray attendu = QByteArray("ArTi") + entier(1) + QByteArray(1, '\x04') + chaine("") +
                               chaine(QStringLiteral("Né").toUtf8()) + chaine("") + chaine(login) + entier(1) +
                               chaine(motDePasse) + entier(0) + QByteArray(1, '\0') + QByteArray(1, '\0') + chaine("") +
                               chaine("") + chaine("") + chaine("") + chaine("") + entier(0);
    EXPECT_EQ(flux.Octets().toHex().toStdString(), attendu.toHex().toStdString());
    // The fixed seeds make the ciphered parts themselves fixed.
    EXPECT_EQ(login.left(4).toHex().toStdString(), "04030201");
}

// Hand-made stored records that the reading refuses one by one, the others being read.
TEST(NetBaseUTI, BadReferencesAreReportedPerArticleAndTheOthersRead)
{
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    Remplir(*source.BaseXi);
    QByteArray octets = OctetsEcritsUTI(source.Base.get());

    // The assignment's user ident (1) becomes 7, which matches no user; the secondary server's
    // data-server ident (1) becomes 0.
    const int affectation = octets.indexOf("AffectationUtilisateur");
    // A name that is not found gives -1; the test stops there instead of changing bytes at a
    // meaningless position.
    ASSERT_GT(affectation, 0);
    // The search starts at the table's name, so the marker found is that of the table's first
    // record and not of an earlier table's.
    const int article = octets.indexOf("ArTi", affectation);
    ASSERT_GT(article, 0);
    // "ArTi", Ident, IdentServeurDonnees, IdentUtilisateur.
    octets[article + 12] = 7;
    const int secondaire = octets.indexOf("ServeurSecondaire");
    const int articleSecondaire = octets.indexOf("ArTi", secondaire);
    // "ArTi", Ident, GUID "{0B}", NomPublie "web", Genre, then the data server's ident.
    const int identServeur = articleSecondaire + 4 + 4 + 8 + 7 + 1;
    // The offset is 24: marker 4, ident 4, GUID 4 + 4, published name 4 + 3, kind 1. Finding the
    // expected ident 1 there proves that the sum still fits the format before the byte is changed.
    ASSERT_EQ(octets[identServeur], 1);
    octets[identServeur] = 0;

    PaireUTI relue;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_TRUE(erreur);
    const QString texte = MessagesErreurUTI(erreur);
    EXPECT_TRUE(texte.contains(QStringLiteral("Erreur conversion déserialisation"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("IDENT = 7"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Article inexistant"))) << texte.toStdString();
    // Both spoiled records are refused, and as each table held one, both tables end up empty.
    EXPECT_EQ(relue.BaseXi->XiAffectationUtilisateur()->NombreArticles(), 0);
    EXPECT_EQ(relue.BaseXi->XiServeurSecondaire()->NombreArticles(), 0);
    // A refused record does not stop the reading: the user and the data server, which were not
    // damaged, are there.
    EXPECT_EQ(relue.BaseXi->XiUtilisateur()->NombreArticles(), 1);
    EXPECT_EQ(relue.BaseXi->XiServeurDonnees()->NombreArticles(), 1);
    TypeServeurDonnees serveur;
    relue.BaseXi->XiServeurDonnees()->GetArticle(relue.BaseXi->XiServeurDonnees()->ListeNumeros()[0], serveur);
    EXPECT_EQ(serveur.Etat, TypeEtatServeur::ES_Arrete);
}

// While the assignments are read, their users are found among idents with a gap (a user
// deleted before the write) and stored in another order than the users: each finds its own
// user, and the one whose ident names the gap is refused as an unknown reference.
TEST(NetBaseUTI, AssignmentsFindTheirUsersAmongIdentsWithAGapAndRefuseTheMissingOne)
{
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    TBaseXiUTI& base = *source.BaseXi;
    TypeServeurDonnees serveur;
    InitialiserArticle(serveur);
    serveur.GUID = QStringLiteral("{0A}");
    const uint32_t numeroServeur = base.XiServeurDonnees()->CreerArticle(serveur);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Secrétariat");
    const uint32_t numeroGroupe = base.XiGroupeUtilisateurs()->CreerArticle(groupe);
    std::vector<uint32_t> utilisateurs;
    for (int i = 0; i < 6; ++i) {
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.LoginUtilisateur.SetEnClair(QStringLiteral("user.%1").arg(i));
        utilisateur.Nom = QStringLiteral("Nom%1").arg(i);
        utilisateurs.push_back(base.XiUtilisateur()->CreerArticle(utilisateur));
    }
    // The ident has to be asked for before the deletion, as the record it belongs to is gone
    // afterwards.
    const uint32_t identSupprime = base.XiUtilisateur()->IdentParNumero(utilisateurs[2]);
    ASSERT_TRUE(base.XiUtilisateur()->Supprimer(utilisateurs[2]));
    // Keeps the list in step with the table: users 0, 1, 3, 4 and 5 remain, and their idents have
    // a hole where user 2 was.
    utilisateurs.erase(utilisateurs.begin() + 2);
    // The assignments in the reverse order of their users.
    for (auto it = utilisateurs.rbegin(); it != utilisateurs.rend(); ++it) {
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroUtilisateur = *it;
        affectation.NumeroServeurDonnees = numeroServeur;
        affectation.NumeroGroupeUtilisateurs = numeroGroupe;
        ASSERT_NE(base.XiAffectationUtilisateur()->CreerArticle(affectation), 0u);
    }
    QByteArray octets = OctetsEcritsUTI(source.Base.get());
    // The first assignment's user ident becomes the deleted user's: "ArTi", Ident,
    // IdentServeurDonnees, IdentUtilisateur.
    const int article = octets.indexOf("ArTi", octets.indexOf("AffectationUtilisateur"));
    ASSERT_GT(article, 0);
    // Only one byte is replaced below, so the ident must fit in it; under 128 it also keeps its
    // value when converted to a signed char.
    ASSERT_LT(identSupprime, 128u);
    octets[article + 12] = char(identSupprime);

    PaireUTI relue;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_TRUE(erreur);
    const QString texte = MessagesErreurUTI(erreur);
    EXPECT_TRUE(texte.contains(QStringLiteral("IDENT = %1").arg(identSupprime))) << texte.toStdString();
    TXiAffectationUtilisateur& affectations = *relue.BaseXi->XiAffectationUtilisateur();
    // Five assignments were written and one was spoiled, so four must have been read.
    ASSERT_EQ(affectations.NombreArticles(), int32_t(utilisateurs.size()) - 1);
    // Each assignment read names the user it named when written, by login.
    std::vector<QString> attendus;
    // Starts one further than the writing did: the first assignment written, that of "user.5", is
    // the spoiled one. The logins expected are user.4, user.3, user.1 and user.0, in that order.
    for (auto it = utilisateurs.rbegin() + 1; it != utilisateurs.rend(); ++it) {
        TypeUtilisateur utilisateur;
        base.XiUtilisateur()->GetArticle(*it, utilisateur);
        attendus.push_back(utilisateur.LoginUtilisateur.GetEnClair());
    }
    std::vector<QString> obtenus;
    // The user is found by the number that the reading put in the assignment, in the tables of the
    // base read. Logins are compared rather than numbers, so the two bases need not number their
    // users alike.
    for (const uint32_t numero : affectations.ListeNumeros()) {
        TypeAffectationUtilisateur affectation;
        affectations.GetArticle(numero, affectation);
        TypeUtilisateur utilisateur;
        relue.BaseXi->XiUtilisateur()->GetArticle(affectation.NumeroUtilisateur, utilisateur);
        obtenus.push_back(utilisateur.LoginUtilisateur.GetEnClair());
    }
    EXPECT_EQ(obtenus, attendus);
}

// Puts a kind out of range in the stored user whose record holds AMarque ("ArTi", its ident,
// then the kind's byte): that user does not convert.
void AbimerGenre(QByteArray& AOctets, const QByteArray& AMarque)
{
    // Goes to the text that identifies the user, then back to the nearest record marker before it,
    // which opens that user's record.
    const qsizetype article = AOctets.lastIndexOf("ArTi", AOctets.indexOf(AMarque));
    ASSERT_GT(article, 0);
    // Offset 8 is past the marker (4) and the ident (4). Checking that the standard kind is there
    // makes sure the byte to spoil is the right one. Such an assertion leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(AOctets[article + 8], char(TypeGenreUtilisateur::GU_Standard));
    AOctets[article + 8] = 9;
}

// A user whose stored record converts only in part (a field refused before or after the login
// and the password) is left out whole, its field named, and never half-kept with the values a
// new record starts with; the sound users around it are read as they were.
TEST(NetBaseUTI, AUserThatConvertsOnlyInPartIsLeftOutWhole)
{
    enum class Abime { Genre, Login, MotDePasse, MotDePasseCourt, LoginEtMotDePasse };
    struct Cas
    {
        // Names the case in the messages of a failure.
        const char* Nom;
        Abime Champ;
        // Field that the error must name for this case.
        const char* NomChamp;
    };
    const Cas cas[] = {
        {"kind out of range, read before both ciphered values", Abime::Genre, "GenreUtilisateur"},
        {"login whose padding is wrong", Abime::Login, "LoginUtilisateur"},
        {"password whose padding is wrong", Abime::MotDePasse, "MotDePasse"},
        {"password too short to be ciphered", Abime::MotDePasseCourt, "MotDePasse"},
        // Both are checked together: the first in the fields' order is the one named.
        {"login and password both spoiled", Abime::LoginEtMotDePasse, "LoginUtilisateur"},
    };
    for (const Cas& c : cas) {
        // Puts the case's name in each failure reported in this turn of the loop, as the five
        // cases share the same checks.
        SCOPED_TRACE(c.Nom);
        PaireUTI source;
        Ref<IErreur> erreur;
        source.Base->NouvelleBase(true, erreur);
        Remplir(*source.BaseXi);
        TypeUtilisateur abime;
        InitialiserArticle(abime);
        abime.LoginUtilisateur = Login(QStringLiteral("abime"));
        abime.MotDePasse.SetEnClair(QStringLiteral("secret"));
        abime.Nom = QStringLiteral("Abîmé");
        if (c.Champ == Abime::MotDePasseCourt)
            abime.MotDePasse.FValeurChiffree = "abcde";
        // The short password was put in place just before: five raw bytes, stored with their true
        // length. It has to be done before the writing, while the other kinds of damage keep the
        // length and can be done on the bytes already written.
        ASSERT_NE(source.BaseXi->XiUtilisateur()->CreerArticle(abime), 0u);
        QByteArray octets = OctetsEcritsUTI(source.Base.get());
        // The last ciphered byte flipped: the padding it ends with is then above a block.
        auto retourner = [&](const QByteArray& AChiffre) {
            // The ciphered bytes are written to the file as they are, so the record can be damaged
            // by searching for the very value that was stored.
            const qsizetype position = octets.indexOf(AChiffre);
            ASSERT_GT(position, 0);
            const qsizetype dernier = position + AChiffre.size() - 1;
            octets[dernier] = char(octets[dernier] ^ 0x5A);
        };
        // Applies the damage to the written bytes only; the source base stays sound. The short
        // password needs nothing more here, since it was already short when written.
        switch (c.Champ) {
        case Abime::Genre: AbimerGenre(octets, QStringLiteral("Abîmé").toUtf8()); break;
        case Abime::Login: retourner(abime.LoginUtilisateur.FValeurChiffree); break;
        case Abime::MotDePasse: retourner(abime.MotDePasse.FValeurChiffree); break;
        case Abime::MotDePasseCourt: break;
        case Abime::LoginEtMotDePasse:
            retourner(abime.LoginUtilisateur.FValeurChiffree);
            retourner(abime.MotDePasse.FValeurChiffree);
            break;
        }

        PaireUTI relue;
        LireOctetsUTI(relue.Base.get(), octets, erreur);
        ASSERT_TRUE(erreur);
        const QString texte = MessagesErreurUTI(erreur);
        EXPECT_TRUE(texte.contains(QString::fromUtf8(c.NomChamp))) << texte.toStdString();
        // Seeing the login's name is not enough for this case: the password's must be missing, so
        // that one refused user gives one named field.
        if (c.Champ == Abime::LoginEtMotDePasse) {
            EXPECT_FALSE(texte.contains(QStringLiteral("MotDePasse"))) << texte.toStdString();
        }
        TXiUtilisateur* utilisateurs = relue.BaseXi->XiUtilisateur();
        // Remplir's "durand" is the only user that can be left. A count of 2 would mean that the
        // damaged one was kept in part.
        ASSERT_EQ(utilisateurs->NombreArticles(), 1);
        TypeUtilisateur lu;
        utilisateurs->GetArticle(utilisateurs->ListeNumeros()[0], lu);
        EXPECT_EQ(lu.LoginUtilisateur.GetEnClair(), QStringLiteral("durand"));
        EXPECT_TRUE(lu.MotDePasse.MemeValeurQue(QStringLiteral("mdp")));
        EXPECT_TRUE(lu.Synchronise);
    }
}

// A damaged file that holds a unique key twice (two users of one name, of one login in other
// letters, beside a user that does not convert) is read as one by one reads it: the same users
// refused with the same errors in the same order, the others kept under the same numbers.
TEST(NetBaseUTI, AFileHoldingAUniqueKeyTwiceReadsAsOneByOne)
{
    enum class Abime { Nom, Login, NomApresGenre };
    struct Cas
    {
        const char* Nom;
        Abime Dommage;
        // Index whose name the creation error must contain: the one that refuses the second
        // record.
        const char* Index;
    };
    const Cas cas[] = {
        {"two users of one name", Abime::Nom, "Nom"},
        {"two users of one login", Abime::Login, "LoginUtilisateur"},
        {"a twin after a user that does not convert", Abime::NomApresGenre, "Nom"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        PaireUTI source;
        Ref<IErreur> erreur;
        source.Base->NouvelleBase(true, erreur);
        Remplir(*source.BaseXi);
        std::vector<TypeUtilisateur> utilisateurs;
        // Six users are added to the one Remplir creates, so the written file holds seven.
        for (int i = 0; i < 6; ++i) {
            TypeUtilisateur u;
            InitialiserArticle(u);
            // Logins of one length cipher to values of one length: one takes the other's place.
            u.LoginUtilisateur = Login(QStringLiteral("login%1").arg(i));
            u.MotDePasse.SetEnClair(QStringLiteral("mdp"));
            u.Nom = QStringLiteral("Nom%1").arg(i);
            ASSERT_NE(source.BaseXi->XiUtilisateur()->CreerArticle(u), 0u);
            // The copy keeps the ciphered login as it was stored. It is needed later to find these
            // bytes in the file, as ciphering the same login again may give others.
            utilisateurs.push_back(u);
        }
        QByteArray octets = OctetsEcritsUTI(source.Base.get());
        // Replaces the first occurrence, and only by a value of the same size: the lengths and
        // positions written elsewhere in the file would no longer fit otherwise.
        const auto remplacer = [&](const QByteArray& AAvant, const QByteArray& AApres) {
            const qsizetype position = octets.indexOf(AAvant);
            ASSERT_GT(position, 0);
            ASSERT_EQ(AAvant.size(), AApres.size());
            octets.replace(position, AApres.size(), AApres);
        };
        switch (c.Dommage) {
        // User 4 takes the name of user 1, which is read before it, so user 4 is the one refused.
        case Abime::Nom: remplacer("Nom4", "Nom1"); break;
        case Abime::Login:
            remplacer(utilisateurs[3].LoginUtilisateur.FValeurChiffree.Copie(),
                      utilisateurs[1].LoginUtilisateur.FValeurChiffree.Copie());
            break;
        // Two users are lost here: "Nom2" does not convert, and "Nom5", renamed "Nom3", collides
        // with the real one. The twin has to be found although an earlier record of the same table
        // was dropped.
        case Abime::NomApresGenre:
            AbimerGenre(octets, "Nom2");
            remplacer("Nom5", "Nom3");
            break;
        }

        // The same bytes are read twice: first with uniqueness checked at each record, which gives
        // the reference, then with the check at the end of the batch. The setting is static, so it
        // outlives this base and must be put back to true before the second read and for the tests
        // that follow.
        TNetXi::SetUniciteEnFinDeLot(false);
        PaireUTI unParUn;
        Ref<IErreur> erreurUnParUn;
        LireOctetsUTI(unParUn.Base.get(), octets, erreurUnParUn);
        TNetXi::SetUniciteEnFinDeLot(true);
        PaireUTI relue;
        Ref<IErreur> erreurRelue;
        LireOctetsUTI(relue.Base.get(), octets, erreurRelue);

        ASSERT_TRUE(erreurRelue);
        const QString texte = MessagesErreurUTI(erreurRelue);
        // The messages are joined in their order, so this compares both the wording and the
        // sequence of the errors.
        EXPECT_EQ(texte.toStdString(), MessagesErreurUTI(erreurUnParUn).toStdString());
        EXPECT_TRUE(texte.contains(QStringLiteral("Erreur de création"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QString::fromUtf8(c.Index))) << texte.toStdString();
        TXiUtilisateur& lus = *relue.BaseXi->XiUtilisateur();
        TXiUtilisateur& attendus = *unParUn.BaseXi->XiUtilisateur();
        // Of seven users, a single collision leaves six; in the last case the user that does not
        // convert goes too, which leaves five.
        EXPECT_EQ(lus.NombreArticles(), c.Dommage == Abime::NomApresGenre ? 5 : 6);
        const TCardinalDynArray numeros = lus.ListeNumeros();
        const TCardinalDynArray numerosAttendus = attendus.ListeNumeros();
        // The numbers are compared as lists, in order: a kept user must not shift into the place
        // of a refused one.
        ASSERT_EQ(std::vector<uint32_t>(numeros.begin(), numeros.end()),
                  std::vector<uint32_t>(numerosAttendus.begin(), numerosAttendus.end()));
        for (const uint32_t numero : numeros) {
            TypeUtilisateur a, b;
            lus.GetArticle(numero, a);
            attendus.GetArticle(numero, b);
            EXPECT_EQ(a.Nom.Texte(), b.Nom.Texte());
            EXPECT_EQ(a.Ident, b.Ident);
            EXPECT_EQ(a.LoginUtilisateur.GetEnClair(), b.LoginUtilisateur.GetEnClair());
        }
        // The refused records must weigh the same on the ident counter in both ways of reading.
        EXPECT_EQ(lus.DernierIdent(), attendus.DernierIdent());
        // The sound tables after it are read as before.
        EXPECT_EQ(relue.BaseXi->XiAffectationUtilisateur()->NombreArticles(),
                  unParUn.BaseXi->XiAffectationUtilisateur()->NombreArticles());
        // The login index must still be in order after the twins were taken out.
        EXPECT_NO_THROW(lus.IndexLogin()->VerifierTri());
    }
}

} // namespace
} // namespace orv

#include <sys/stat.h>

namespace orv {
namespace {

// Returns the permission bits of a path. lstat describes a link itself and does not follow it, so
// a link cannot pass for the folder it points to. If the call fails, the failure is reported and 0
// is returned, as the structure was cleared first.
uint32_t ModeDe(const QString& AChemin)
{
    struct stat etat
    {};
    EXPECT_EQ(::lstat(QFile::encodeName(AChemin).constData(), &etat), 0) << AChemin.toStdString();
    // Removes the file type and keeps the permissions with the set-id and sticky bits: a folder's
    // 040700 becomes 0700.
    return etat.st_mode & 07777;
}

// Three things are checked in turn: the folder gets its restricted mode whether it is new or
// already there, a write brings the file back to its own mode, and a symbolic link is not taken
// for a folder.
TEST(NetBaseUTI, TheProfilesFileAndItsFolderAreClosedToOthers)
{
    QTemporaryDir racine;
    const QString dossier = racine.filePath(QStringLiteral("donnees"));
    // The folder does not exist yet: the first call creates it, with the expected mode from the
    // start.
    PreparerDossierProfils(dossier);
    EXPECT_EQ(ModeDe(dossier), ModeDossierProfils);
    // An existing folder open to everyone is narrowed.
    ASSERT_EQ(::chmod(QFile::encodeName(dossier).constData(), 0777), 0);
    PreparerDossierProfils(dossier);
    EXPECT_EQ(ModeDe(dossier), ModeDossierProfils);

    PaireUTI paire;
    Ref<IErreur> erreur;
    paire.Base->Creer(dossier + QStringLiteral("/base.profils"), {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    ::chmod(QFile::encodeName(paire.Base->GetNomFichier()).constData(), 0644);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("G");
    // This stored change is what rewrites the file. Its mode was just widened to 0644, so the
    // check that follows shows that each write, not only the creation, restores it.
    paire.BaseXi->XiGroupeUtilisateurs()->CreerArticle(groupe);
    EXPECT_EQ(ModeDe(paire.Base->GetNomFichier()), ModeFichierProfils);

    // A link in the folder's place is refused, never followed.
    const QString lien = racine.filePath(QStringLiteral("lien"));
    ASSERT_TRUE(QFile::link(dossier, lien));
    // The link points to a folder that was accepted a moment ago, so the refusal can come only
    // from its being a link.
    EXPECT_THROW(PreparerDossierProfils(lien), EExceptionEcritureFichier);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// Reading fills the tables through many creations, and none of them may pass for a change by the
// user. The counter must be 0 after the opening, and 1 after the first real change.
TEST(NetBaseUTI, OpeningAFileWritesNothingAndTheFirstChangeWritesOnce)
{
    QTemporaryDir dossier;
    const QString nom = dossier.filePath(QStringLiteral("base.profils"));
    {
        // The block frees this pair before the file is opened again, so the second base finds it
        // closed.
        PaireUTI creee;
        Ref<IErreur> erreur;
        creee.Base->Creer(nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_FALSE(erreur);
        Remplir(*creee.BaseXi);
    }
    PaireUTI ouverte;
    Ref<TPolitiqueEssai> politique = CreerRef<TPolitiqueEssai>();
    // Put in place before the opening, unlike in the fixture above, so that a write made during
    // the opening itself would be counted.
    ouverte.Base->SetPolitiqueEcriture(politique.get());
    Ref<IErreur> erreur;
    ouverte.Base->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    // Shows that the file was really read: an opening that left the base empty would also have
    // written nothing.
    EXPECT_EQ(ouverte.BaseXi->XiAffectationUtilisateur()->NombreArticles(), 1);
    EXPECT_EQ(politique->Ecritures, 0);
    EXPECT_FALSE(ouverte.Base->EstModifiee());
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Nouveau");
    ouverte.BaseXi->XiGroupeUtilisateurs()->CreerArticle(groupe);
    EXPECT_EQ(politique->Ecritures, 1);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// A fresh base without identifier: nothing random is left in its file.
QByteArray FichierNeuf()
{
    // The base is built by hand instead of through PaireUTI, whose instantiator passes no option.
    // The option set here leaves out the identifier, which would otherwise differ between two
    // files.
    Ref<TInstanciateurUTIEssai> instanciateur = CreerRef<TInstanciateurUTIEssai>();
    TObjetPossede<TBaseXiUTI> baseXi(Creer<TBaseXiUTI>(0));
    TObjetPossede<TNetBaseUTI> base(
        Creer<TNetBaseUTI>(0u, nullptr, instanciateur.get(), 1u << OptionNetBase_SansIdentifiant, baseXi.get()));
    base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {});
    Ref<IErreur> erreur;
    base->NouvelleBase(true, erreur);
    EXPECT_FALSE(erreur);
    QByteArray octets = OctetsEcritsUTI(base.get());
    // The database goes before the tables it was built on, the order PaireUTI keeps as well.
    base.reset();
    return octets;
}

// Pins the beginning and the end of an empty base's file. The file opens with 55 01, which is 341
// low byte first, and the 07 just before "ORVENTA" is the length of that name. What lies between
// the two ends is not compared with fixed bytes.
TEST(NetBaseUTI, GoldenBytesOfAFreshFile)
{
    const QByteArray octets = FichierNeuf();
    // Two bases made one after the other must give the same bytes; otherwise something that varies
    // has slipped into the file and the fixed bytes would mean nothing.
    EXPECT_EQ(FichierNeuf(), octets);
    auto entier = [](uint32_t AValeur) { return QByteArray(reinterpret_cast<const char*>(&AValeur), 4); };
    auto chaine = [&](const char* ATexte) { return entier(uint32_t(qstrlen(ATexte))) + QByteArray(ATexte); };
    // The signature 341, then the product name as a short string.
    EXPECT_TRUE(octets.startsWith(QByteArray::fromHex("5501010207") + QByteArray("ORVENTA")))
        << octets.left(16).toHex().toStdString();
    // Every item in the order references need, each empty: its last ident and its count.
    QByteArray donnees = chaine("PARAM") + entier(0);
    // Name in the file and class name of each item. A table stands after those it refers to: the
    // secondary servers after the data servers, the assignments after servers, users and groups.
    // Changing the order would have references read before their targets.
    const char* items[][2] = {{"Orpheal", "TNetOrphealUTI"},
                              {"ServeurDonnees", "TNetServeurDonnees"},
                              {"ServeurSecondaire", "TNetServeurSecondaire"},
                              {"Utilisateur", "TNetUtilisateur"},
                              {"GroupeUtilisateurs", "TNetGroupeUtilisateurs"},
                              {"AffectationUtilisateur", "TNetAffectationUtilisateur"}};
    for (const auto& item : items)
        donnees += chaine("DATA") + chaine(item[0]) + chaine(item[1]) + entier(8) + entier(0) + entier(0);
    // The tables above announce 8 bytes, which are the two integers that follow; this item
    // announces 0 and nothing comes after it.
    donnees += chaine("DATA") + chaine("NOTIFICATIONS") + chaine("TNetDonneeNotification") + entier(0);
    EXPECT_TRUE(octets.endsWith(donnees)) << octets.right(donnees.size()).toHex().toStdString();
}

} // namespace
} // namespace orv

namespace orv {
namespace {

TEST(NetBaseUTI, HeaderCheckRefusesOnlyALaterVersion)
{
    PaireUTI paire;
    const QString orventa = QStringLiteral("ORVENTA");
    const struct
    {
        int32_t Code;
        TypeVersion Version;
        int32_t Reponse;
    } cas[] = {
        {1, TypeVersion({4, 0, 0, 9}, orventa), 1}, // later only in the fourth number
        {1, TypeVersion({1, 0, 0, 1}, orventa), 1},
        {1, TypeVersion({4, 0, 1, 0}, orventa), -1}, // later on three numbers
        {1, TypeVersion({5}, orventa), -1},
        {-1, TypeVersion({4, 0, 0, 1}, orventa), 0}, // not identified: the standard refusal
    };
    for (const auto& c : cas) {
        // A new reference for each case, so that the error of one cannot be taken for that of the
        // next.
        Ref<IErreur> erreur;
        EXPECT_EQ(paire.Base->VerifierVersionFichier(nullptr, c.Code, erreur, 5, c.Version, nullptr), c.Reponse)
            << c.Code << " " << c.Version.Numeros.size();
        // An error goes with the answer -1 and with no other.
        EXPECT_EQ(bool(erreur), c.Reponse == -1);
        if (erreur) {
            EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Lecture de base ultérieure impossible"));
        }
    }
}

} // namespace
} // namespace orv
