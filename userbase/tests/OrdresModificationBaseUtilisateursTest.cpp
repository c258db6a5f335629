// The change orders: their bytes for each table and kind of change, written from the layout
// independently of the code under test; a second base that applies every order received ends
// equal to the first by idents; references the receiver lacks read as 0 and changes of
// articles it lacks are skipped; a user's password goes only to server kinds; the reference
// base journals a received order and applies nothing.

#include "userbase/OrdresModificationBaseUtilisateurs.h"
#include "foundation/DictionnaireExtensions.h"
#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"
#include "tests/support/InformationApplicationEssai.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace orv {
namespace {

using essai_uti::Login;

// The bytes of the layout, written by hand: little-endian integers, strings as a 4-byte byte
// count and UTF-8, dates as doubles.
struct TOctets
{
    // Grows in call order. Each method appends its value and returns the same object, so a chain
    // of calls reads as the field list of an order from first byte to last.
    QByteArray B;

    TOctets& U8(uint8_t V)
    {
        B.append(char(V));
        return *this;
    }
    // Shifting picks the bytes by value, not by their place in memory, so the result is
    // little-endian on any host. 0x1234 gives 34 then 12.
    TOctets& U16(uint16_t V)
    {
        for (int i = 0; i < 2; ++i)
            B.append(char((V >> (8 * i)) & 0xFF));
        return *this;
    }
    // Four bytes, lowest first: 600 is 0x258 and gives 58 02 00 00. Counts of strings and byte
    // tables use this form, while the count of local addresses takes two bytes only.
    TOctets& U32(uint32_t V)
    {
        for (int i = 0; i < 4; ++i)
            B.append(char((V >> (8 * i)) & 0xFF));
        return *this;
    }
    // The conversion to unsigned is modulo 2^32, so a negative value keeps its two's complement
    // bits: -1 gives FF FF FF FF.
    TOctets& I32(int32_t V) { return U32(uint32_t(V)); }
    TOctets& F64(double V)
    {
        // Copying the bytes into an integer of the same size gives the bit pattern of the double
        // without reading it through a pointer of another type. The shifts then put the low byte
        // first.
        uint64_t bits = 0;
        std::memcpy(&bits, &V, 8);
        for (int i = 0; i < 8; ++i)
            B.append(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    TOctets& Str(const QString& V)
    {
        // The count is taken after the conversion, because it counts bytes and not characters:
        // "Lycée" has 5 characters but 6 bytes, so its prefix is 06 00 00 00. An empty string is
        // four zero bytes and nothing more.
        const QByteArray utf8 = V.toUtf8();
        U32(uint32_t(utf8.size()));
        B.append(utf8);
        return *this;
    }
    // Raw bytes behind a 4-byte count: {1, 2, 3} gives 03 00 00 00 01 02 03, and an empty table is
    // its zero count alone.
    TOctets& Tab(const std::vector<uint8_t>& V)
    {
        U32(uint32_t(V.size()));
        for (uint8_t o : V)
            B.append(char(o));
        return *this;
    }
};

// Gives the bytes of an order as it would be sent. The caller sets the base of AOrdre first,
// because the references of an article are numbers in memory but idents in the bytes, and the
// tables of that base hold the link between the two. The inner block releases the formatter before
// the stream's bytes are taken.
QByteArray Requete(TOrdreReseau& AOrdre)
{
    TMemoryStream flux;
    {
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        AOrdre.EcrireModeRequete(formateur.get(), TFSModeRequete::Classe());
    }
    return flux.Octets();
}

// The order of class T read from ARequete on the side of ABase.
template <class T>
TObjetPossede<T> Lire(const QByteArray& ARequete, TBaseXiUTI* ABase)
{
    // The receiving base is set before the reading, not before the run: idents in the bytes become
    // numbers of this base while the order is read. A caller can therefore look at the translated
    // article without running the order.
    TObjetPossede<T> ordre(Creer<T>());
    ordre->SetBase(ABase);
    TMemoryStream flux(ARequete);
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    // The tests of cut and bad requests count on an exception leaving this function when the bytes
    // cannot be read.
    formateur->SetAvecException(true);
    ordre->LireModeRequete(formateur.get(), TFSModeRequete::Classe());
    // An order that reads fewer bytes than were written would otherwise pass unnoticed. This is an
    // expectation, so the order is still returned after a failure and the caller's own checks run
    // too.
    EXPECT_EQ(flux.GetPosition(), flux.GetSize()) << "bytes left after the order";
    return ordre;
}

// Writes AOrdre on the side of ASource, reads it on the side of ACible and runs it there.
template <class T>
void Transmettre(T& AOrdre, TBaseXiUTI* ASource, TBaseXiUTI* ACible)
{
    // AOrdre keeps ASource as its base after the call. Writing has to be done with the source's
    // tables and reading with the target's, since the same article may have a different number in
    // each base.
    AOrdre.SetBase(ASource);
    // T has to be named here, because it appears only in the return type of Lire and cannot be
    // deduced from the arguments.
    TObjetPossede<T> recu = Lire<T>(Requete(AOrdre), ACible);
    Ref<IResultat> reponse;
    recu->Traiter(reponse);
    // A change order answers nothing: the result reference starts empty and must still be so after
    // the run.
    EXPECT_FALSE(reponse);
}

// Turns notifications into short lines that a test can compare as a list, order included. A line
// holds the table's letter, the kind of change and the ident, so the deletion of the user of ident
// 5 reads "U S 5".
struct TEcouteOrdresModificationBaseUtilisateurs
{
    QStringList Journal;
    void Noter(const char* T, TypeGenreModifBU G, uint32_t I)
    {
        // Indexed by the numeric value of the kind, so the letters must stay in the order
        // creation, modification, deletion, and G must be one of these three.
        static const char* const genres[] = {"C", "M", "S"};
        // The first call fills the two letters. The second then replaces the lowest marker left,
        // %3, with the ident.
        Journal << QStringLiteral("%1 %2 %3").arg(QLatin1StringView(T), QLatin1StringView(genres[int(G)])).arg(I);
    }
    // The signatures differ by the table type in the last parameter, as the notification types
    // require. The table itself is ignored, since the letter already names it.
    void A(TypeGenreModifBU G, uint32_t I, TXiAffectationUtilisateur*) { Noter("A", G, I); }
    void U(TypeGenreModifBU G, uint32_t I, TXiUtilisateur*) { Noter("U", G, I); }
    void Gr(TypeGenreModifBU G, uint32_t I, TXiGroupeUtilisateurs*) { Noter("G", G, I); }
    void D(TypeGenreModifBU G, uint32_t I, TXiServeurDonnees*) { Noter("D", G, I); }
    void S(TypeGenreModifBU G, uint32_t I, TXiServeurSecondaire*) { Noter("S", G, I); }
};

// Holds two separate bases: orders are written from Source and run on Cible. The listeners are
// registered through free functions and not on a base, so the journal could receive changes of
// either. In practice the direct table calls of these tests leave it empty and only orders that
// are run and applied add a line.
class OrdresModification : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registrations are global and outlive a test, so the set-up starts by dropping
        // whatever may be left in them.
        FinaliserNotificationsBaseUtilisateurs();
        for (PaireUTI* paire : {&Source, &Cible}) {
            Ref<IErreur> erreur;
            paire->Base->NouvelleBase(true, erreur);
            // A base that cannot be made ends the set-up here, before a listener is registered,
            // and the test body is then not run.
            ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
        }
        // The method is bound at compile time and the object by address, so Ecoute must stay alive
        // as long as the registration. The five tables carried by orders get a listener; the
        // Orpheal accounts, which no order here carries, get none.
        AjouterNotifierChangementAffectationsUtilisateurs(
            TypeNotifierChangementAffectationsUtilisateurs::De<&TEcouteOrdresModificationBaseUtilisateurs::A>(&Ecoute));
        AjouterNotifierChangementUtilisateurs(
            TypeNotifierChangementUtilisateurs::De<&TEcouteOrdresModificationBaseUtilisateurs::U>(&Ecoute));
        AjouterNotifierChangementGroupesUtilisateurs(
            TypeNotifierChangementGroupesUtilisateurs::De<&TEcouteOrdresModificationBaseUtilisateurs::Gr>(&Ecoute));
        AjouterNotifierChangementServeursDonnees(
            TypeNotifierChangementServeursDonnees::De<&TEcouteOrdresModificationBaseUtilisateurs::D>(&Ecoute));
        AjouterNotifierChangementServeursSecondaires(
            TypeNotifierChangementServeursSecondaires::De<&TEcouteOrdresModificationBaseUtilisateurs::S>(&Ecoute));
    }
    // Runs before the members of the fixture are destroyed, so no registration is left pointing at
    // a dead Ecoute.
    void TearDown() override { FinaliserNotificationsBaseUtilisateurs(); }

    // Reads the article back from the source, for an order of its current state.
    template <class T, class TTable>
    T Article(TTable* ATable, uint32_t ANumero)
    {
        // T is written out by the caller, because only the table type can be deduced from the
        // arguments.
        T article;
        ATable->GetArticle(ANumero, article);
        return article;
    }

    TBaseXiUTI& S() { return *Source.BaseXi; }
    TBaseXiUTI& C() { return *Cible.BaseXi; }

    PaireUTI Source;
    PaireUTI Cible;
    TEcouteOrdresModificationBaseUtilisateurs Ecoute;
};

// A data server ready to be created. Its text fields have different values, so two fields swapped
// in an order change the bytes. The accent in "Lycée" tells a byte count from a character count,
// two local addresses exercise the counted list, and 45000.25 has an exact double form, so
// comparing it involves no rounding.
TypeServeurDonnees ServeurDonnees()
{
    TypeServeurDonnees s;
    InitialiserArticle(s);
    s.GUID = QStringLiteral("{0A}");
    s.NomSysteme = QStringLiteral("Planning");
    s.NomPublie = QStringLiteral("Lycée");
    s.FichierBase = QStringLiteral("base.ov");
    s.Etat = TypeEtatServeur::ES_Lance;
    auto& p = s.ParametresPublication;
    p.AdresseIPEcoute = QStringLiteral("10.0.0.1");
    p.PortTcpEcoute = QStringLiteral("49301");
    p.AdresseIPEcouteAdmin = QStringLiteral("10.0.0.2");
    p.PortTcpAdmin = QStringLiteral("49302");
    p.Chiffre = true;
    p.Racine = QStringLiteral("/ov");
    p.AdressesIPLocale = {QStringLiteral("192.168.1.4"), QStringLiteral("fe80::1")};
    p.NomMachineLocal = QStringLiteral("poste");
    p.AdressePublique = QStringLiteral("ov.exemple.fr");
    p.PortTcpPublic = QStringLiteral("443");
    p.DateDerniereUtilisation = TDateTime(45000.25);
    return s;
}

// Fields 9 to 18 of a data server; Chiffre and Racine in the secondary server's place.
void Publication(TOctets& O, const TypeParametresPublication& P, bool AChiffreEtRacine)
{
    O.Str(P.AdresseIPEcoute).Str(P.PortTcpEcoute).Str(P.AdresseIPEcouteAdmin).Str(P.PortTcpAdmin);
    // For a data server these two fields are left out altogether, with no placeholder, and the
    // address list follows the administration port directly. For a secondary server they sit
    // between the two.
    if (AChiffreEtRacine)
        O.U8(P.Chiffre ? 1 : 0).Str(P.Racine);
    // A 2-byte count, unlike the 4-byte counts of strings: the two addresses of the sample server
    // start with 02 00.
    O.U16(uint16_t(P.AdressesIPLocale.size()));
    for (const QString& a : P.AdressesIPLocale)
        O.Str(a);
    O.Str(P.NomMachineLocal).Str(P.AdressePublique).Str(P.PortTcpPublic).F64(P.DateDerniereUtilisation.Valeur);
}

// Creates one article of each table in the source, builds the expected bytes by hand, then
// compares them with what the orders write. Creation goes from referenced to referencing articles,
// because an article needs the numbers of those it points to: account, data server, secondary
// server, group, user, assignment.
TEST_F(OrdresModification, BytesOfEveryOrderForEachKindOfChange)
{
    TypeOrpheal compte;
    InitialiserArticle(compte);
    compte.Email = QStringLiteral("a@b.fr");
    const uint32_t nCompte = S().XiOrpheal()->CreerArticle(compte);
    TypeServeurDonnees serveur = ServeurDonnees();
    const uint32_t nServeur = S().XiServeurDonnees()->CreerArticle(serveur);
    serveur = Article<TypeServeurDonnees>(S().XiServeurDonnees(), nServeur);

    TypeServeurSecondaire secondaire;
    InitialiserArticle(secondaire);
    secondaire.GUID = QStringLiteral("{0B}");
    secondaire.NomPublie = QStringLiteral("web");
    secondaire.Genre = TypeGenreServeurSecondaire::GSS_ServeurServiceWeb;
    secondaire.NumeroServeurDonnees = nServeur;
    secondaire.Etat = TypeEtatServeur::ES_EnService;
    secondaire.ParametresPublication = serveur.ParametresPublication;
    const uint32_t nSecondaire = S().XiServeurSecondaire()->CreerArticle(secondaire);
    secondaire = Article<TypeServeurSecondaire>(S().XiServeurSecondaire(), nSecondaire);

    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Secrétariat");
    groupe.Autorisations = TypeGenreAutorisation::GA_ModifRestreinte;
    groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB] = true;
    // Tables of different lengths, 3 bytes and 1 byte, show that each kind of client writes its
    // own count. A third kind, if written, would make the expected bytes fail.
    groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {1, 2, 3};
    groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {0xFF};
    groupe.DeconnexionAuto = true;
    groupe.DelaiDeconnexion = 600;
    groupe.NumeroOrpheal = nCompte;
    const uint32_t nGroupe = S().XiGroupeUtilisateurs()->CreerArticle(groupe);
    groupe = Article<TypeGroupeUtilisateurs>(S().XiGroupeUtilisateurs(), nGroupe);

    TypeUtilisateur utilisateur;
    InitialiserArticle(utilisateur);
    utilisateur.Civilite = QStringLiteral("Mme");
    utilisateur.Nom = QStringLiteral("Durand");
    utilisateur.Prenom = QStringLiteral("Élise");
    utilisateur.LoginUtilisateur = Login(QStringLiteral("durand"));
    utilisateur.MotDePasse.SetEnClair(QStringLiteral("mdp"));
    utilisateur.MDPModifiable = true;
    utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_SSO;
    utilisateur.Email = QStringLiteral("e@d.fr");
    utilisateur.NumTelephoneFixe = QStringLiteral("01");
    utilisateur.NumTelephonePortable = QStringLiteral("06");
    utilisateur.IdentifiantLDAP = QStringLiteral("ldap");
    utilisateur.IdentifiantCAS = QStringLiteral("cas");
    utilisateur.NumeroOrpheal = nCompte;
    const uint32_t nUtilisateur = S().XiUtilisateur()->CreerArticle(utilisateur);
    utilisateur = Article<TypeUtilisateur>(S().XiUtilisateur(), nUtilisateur);

    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = nServeur;
    affectation.NumeroGroupeUtilisateurs = nGroupe;
    affectation.NumeroUtilisateur = nUtilisateur;
    const uint32_t nAffectation = S().XiAffectationUtilisateur()->CreerArticle(affectation);
    affectation = Article<TypeAffectationUtilisateur>(S().XiAffectationUtilisateur(), nAffectation);

    const uint32_t identCompte = S().XiOrpheal()->IdentParNumero(nCompte);
    const uint32_t identServeur = serveur.Ident;
    // Idents apart from numbers, so that a number written as an ident shows.
    ASSERT_NE(identServeur, 0u);

    TOctets ds;
    ds.U32(serveur.Ident)
        .Str(serveur.GUID)
        .Str(serveur.NomSysteme)
        .Str(serveur.NomPublie)
        .Str(serveur.FichierBase)
        .U8(1);
    Publication(ds, serveur.ParametresPublication, false);
    TOctets ss;
    // NumeroServeurDonnees is a number in the article but leaves as the server's ident, between
    // two one-byte values.
    ss.U32(secondaire.Ident).Str(secondaire.GUID).Str(secondaire.NomPublie).U8(1).U32(identServeur).U8(2);
    Publication(ss, secondaire.ParametresPublication, true);
    TOctets gr;
    // ConnexionAutorisee and NumeroOrpheal were given values above but have no place in these
    // bytes, so writing either one would show as a difference.
    gr.U32(groupe.Ident).Str(groupe.Nom).I32(2).Tab({1, 2, 3}).Tab({0xFF}).U8(1).U32(600);
    TOctets ut;
    // Login and password travel as hexadecimal text, counted like any other string. The text comes
    // from the article itself: this checks where the two values stand, not how they are ciphered.
    // The account closes the article as an ident.
    ut.U32(utilisateur.Ident)
        .Str(QStringLiteral("Mme"))
        .Str(QStringLiteral("Durand"))
        .Str(QStringLiteral("Élise"))
        .Str(utilisateur.LoginUtilisateur.ToStringHexa())
        .Str(utilisateur.MotDePasse.ToStringHexa())
        .U8(1)
        .U8(1)
        .I32(3)
        .Str(QStringLiteral("e@d.fr"))
        .Str(QStringLiteral("01"))
        .Str(QStringLiteral("06"))
        .Str(QStringLiteral("ldap"))
        .Str(QStringLiteral("cas"))
        .U32(identCompte);
    TOctets af;
    // Sixteen bytes in all: the assignment's own ident, then the server, the group and the user,
    // again as idents and not as the numbers held in the article.
    af.U32(affectation.Ident).U32(identServeur).U32(groupe.Ident).U32(utilisateur.Ident);

    struct Cas
    {
        const char* Nom;
        // Returns the common base class, so that one loop can handle five classes of order, with a
        // fresh order for each kind of change.
        std::function<TObjetPossede<TOrdreModificationBaseUtilisateurs>(TypeGenreModifBU)> Creer;
        uint32_t Ident;
        QByteArray Article;
    };
    const Cas cas[] = {
        {"data server",
         [&](TypeGenreModifBU g) {
             return TObjetPossede<TOrdreModificationBaseUtilisateurs>(
                 Creer<TOrdreModificationServeurDonnees>(nullptr, serveur, serveur.Ident, g));
         },
         serveur.Ident, ds.B},
        {"secondary server",
         [&](TypeGenreModifBU g) {
             return TObjetPossede<TOrdreModificationBaseUtilisateurs>(
                 Creer<TOrdreModificationServeurSecondaire>(nullptr, secondaire, secondaire.Ident, g));
         },
         secondaire.Ident, ss.B},
        {"group",
         [&](TypeGenreModifBU g) {
             return TObjetPossede<TOrdreModificationBaseUtilisateurs>(
                 Creer<TOrdreModificationGroupeUtilisateurs>(nullptr, groupe, groupe.Ident, g));
         },
         groupe.Ident, gr.B},
        {"user to a server",
         [&](TypeGenreModifBU g) {
             // Held by its own type until the recipient is set, since ownership then passes to the
             // base type. Without a server as recipient the password would be left out and the
             // bytes would differ from the expected ones.
             auto* ordre = Creer<TOrdreModificationUtilisateur>(nullptr, utilisateur, utilisateur.Ident, g);
             ordre->SetGenreDestinataire(TypeGenreProcess::GP_Serveur);
             return TObjetPossede<TOrdreModificationBaseUtilisateurs>(ordre);
         },
         utilisateur.Ident, ut.B},
        {"assignment",
         [&](TypeGenreModifBU g) {
             return TObjetPossede<TOrdreModificationBaseUtilisateurs>(
                 Creer<TOrdreModificationAffectationUtilisateur>(nullptr, affectation, affectation.Ident, g));
         },
         affectation.Ident, af.B},
    };
    for (const Cas& c : cas)
        for (TypeGenreModifBU genre :
             {TypeGenreModifBU::GM_Creation, TypeGenreModifBU::GM_Modification, TypeGenreModifBU::GM_Suppression}) {
            SCOPED_TRACE(testing::Message() << c.Nom << " " << int(genre));
            TObjetPossede<TOrdreModificationBaseUtilisateurs> ordre = c.Creer(genre);
            // The factories pass a null base, so it has to be set before the order is written.
            ordre->SetBase(&S());
            TOctets attendu;
            // The common head is 9 bytes: one zero byte, the kind on four bytes and the ident on
            // four. A creation or a modification repeats the ident as the first field of the
            // article.
            attendu.U8(0).I32(int32_t(genre)).U32(c.Ident);
            // A deletion carries the kind and the ident alone.
            if (genre != TypeGenreModifBU::GM_Suppression)
                attendu.B.append(c.Article);
            EXPECT_EQ(Requete(*ordre).toHex(), attendu.B.toHex());
        }
}

TEST_F(OrdresModification, FileCommandOfEachKindOfChange)
{
    EXPECT_EQ(GenreNetCommande(TypeGenreModifBU::GM_Creation), TypeNetCommande::C);
    EXPECT_EQ(GenreNetCommande(TypeGenreModifBU::GM_Modification), TypeNetCommande::M);
    EXPECT_EQ(GenreNetCommande(TypeGenreModifBU::GM_Suppression), TypeNetCommande::S);
    // A value outside the three kinds is not refused here: it falls back on the creation command.
    EXPECT_EQ(GenreNetCommande(TypeGenreModifBU(7)), TypeNetCommande::C);
}

// Every table of B holds the articles of A with the same idents, references compared by idents.
void ComparerParIdents(TBaseXiUTI& A, TBaseXiUTI& B)
{
    // Lists the idents of a table in ident order, so two tables compare equal even when the same
    // articles have different numbers in each.
    auto idents = [](TXiClientServeur_* T) {
        std::vector<uint32_t> v;
        for (uint32_t n : T->ListeNumerosParIdent())
            v.push_back(T->IdentParNumero(n));
        return v;
    };
    for (auto [ta, tb] : std::initializer_list<std::pair<TXiClientServeur_*, TXiClientServeur_*>>{
             {A.XiServeurDonnees(), B.XiServeurDonnees()},
             {A.XiServeurSecondaire(), B.XiServeurSecondaire()},
             {A.XiGroupeUtilisateurs(), B.XiGroupeUtilisateurs()},
             {A.XiUtilisateur(), B.XiUtilisateur()},
             {A.XiAffectationUtilisateur(), B.XiAffectationUtilisateur()}}) {
        EXPECT_EQ(idents(ta), idents(tb)) << ta->ClassName().toStdString();
    }

    // The counterpart is found through its ident, because n means something only in A. Login and
    // password are compared in clear, so the check does not depend on the ciphered form each base
    // keeps.
    for (uint32_t n : A.XiUtilisateur()->ListeNumerosParIdent()) {
        TypeUtilisateur ua, ub;
        A.XiUtilisateur()->GetArticle(n, ua);
        B.XiUtilisateur()->GetArticle(B.XiUtilisateur()->NumeroParIdent(ua.Ident), ub);
        EXPECT_EQ(ua.Nom, ub.Nom);
        EXPECT_EQ(ua.LoginUtilisateur.GetEnClair(), ub.LoginUtilisateur.GetEnClair());
        EXPECT_EQ(ua.MotDePasse.GetEnClair(), ub.MotDePasse.GetEnClair());
    }
    for (uint32_t n : A.XiAffectationUtilisateur()->ListeNumerosParIdent()) {
        TypeAffectationUtilisateur aa, ab;
        A.XiAffectationUtilisateur()->GetArticle(n, aa);
        B.XiAffectationUtilisateur()->GetArticle(B.XiAffectationUtilisateur()->NumeroParIdent(aa.Ident), ab);
        // Comparing the two numbers directly would be wrong: each is first turned into an ident by
        // the tables of its own base.
        EXPECT_EQ(A.XiServeurDonnees()->IdentParNumero(aa.NumeroServeurDonnees),
                  B.XiServeurDonnees()->IdentParNumero(ab.NumeroServeurDonnees));
        EXPECT_EQ(A.XiGroupeUtilisateurs()->IdentParNumero(aa.NumeroGroupeUtilisateurs),
                  B.XiGroupeUtilisateurs()->IdentParNumero(ab.NumeroGroupeUtilisateurs));
        EXPECT_EQ(A.XiUtilisateur()->IdentParNumero(aa.NumeroUtilisateur),
                  B.XiUtilisateur()->IdentParNumero(ab.NumeroUtilisateur));
    }
    for (uint32_t n : A.XiServeurSecondaire()->ListeNumerosParIdent()) {
        TypeServeurSecondaire sa, sb;
        A.XiServeurSecondaire()->GetArticle(n, sa);
        B.XiServeurSecondaire()->GetArticle(B.XiServeurSecondaire()->NumeroParIdent(sa.Ident), sb);
        // Secondary servers send their publication settings with Chiffre and Racine, so the whole
        // structure must match. Data servers do not send those two, and only their idents are
        // compared.
        EXPECT_EQ(sa.ParametresPublication, sb.ParametresPublication);
        EXPECT_EQ(A.XiServeurDonnees()->IdentParNumero(sa.NumeroServeurDonnees),
                  B.XiServeurDonnees()->IdentParNumero(sb.NumeroServeurDonnees));
    }
}

TEST_F(OrdresModification, ASecondBaseApplyingTheOrdersEndsEqualByIdents)
{
    // The receiver already holds an article of its own: numbers differ from idents there.
    {
        TypeServeurDonnees autre = ServeurDonnees();
        autre.GUID = QStringLiteral("{99}");
        autre.NomSysteme = QStringLiteral("Autre");
        const uint32_t n = C().XiServeurDonnees()->CreerArticle(autre);
        // Deleting it leaves the receiver's table empty, as the final comparison needs the same
        // idents on both sides, but the table has by then already handed out a number.
        C().XiServeurDonnees()->SupprimerArticle(n);
    }
    // Every source article, created then sent as its creation.
    TypeServeurDonnees serveur = ServeurDonnees();
    const uint32_t nServeur = S().XiServeurDonnees()->CreerArticle(serveur);
    // CreerArticle has put the new ident into serveur. The order carries that ident and the
    // receiver keeps it, instead of choosing its own.
    TOrdreModificationServeurDonnees o1(nullptr, serveur, serveur.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(o1, &S(), &C());

    TypeServeurSecondaire secondaire;
    InitialiserArticle(secondaire);
    secondaire.GUID = QStringLiteral("{0B}");
    // The server went first for this reason: a reference to an article the receiver does not have
    // yet would be read as 0 and stay lost.
    secondaire.NumeroServeurDonnees = nServeur;
    secondaire.ParametresPublication.Racine = QStringLiteral("/web");
    S().XiServeurSecondaire()->CreerArticle(secondaire);
    TOrdreModificationServeurSecondaire o2(nullptr, secondaire, secondaire.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(o2, &S(), &C());

    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Profs");
    const uint32_t nGroupe = S().XiGroupeUtilisateurs()->CreerArticle(groupe);
    TOrdreModificationGroupeUtilisateurs o3(nullptr, groupe, groupe.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(o3, &S(), &C());

    std::vector<uint32_t> utilisateurs;
    for (const char* login : {"durand", "martin"}) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(QString::fromLatin1(login));
        u.Nom = QString::fromLatin1(login);
        u.MotDePasse.SetEnClair(QStringLiteral("pw-") + QString::fromLatin1(login));
        utilisateurs.push_back(S().XiUtilisateur()->CreerArticle(u));
        TOrdreModificationUtilisateur o(nullptr, u, u.Ident, TypeGenreModifBU::GM_Creation);
        // Without a server kind as recipient the password would arrive empty and ComparerParIdents
        // would fail on it.
        o.SetGenreDestinataire(TypeGenreProcess::GP_Serveur);
        Transmettre(o, &S(), &C());
    }
    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = nServeur;
    affectation.NumeroGroupeUtilisateurs = nGroupe;
    // The second user is the assigned one, so the deletion at the end has a reference to clear
    // first.
    affectation.NumeroUtilisateur = utilisateurs[1];
    const uint32_t nAffectation = S().XiAffectationUtilisateur()->CreerArticle(affectation);
    TOrdreModificationAffectationUtilisateur o4(nullptr, affectation, affectation.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(o4, &S(), &C());
    ComparerParIdents(S(), C());

    // A modification, then a deletion (the assignment before its user).
    TypeUtilisateur u = Article<TypeUtilisateur>(S().XiUtilisateur(), utilisateurs[0]);
    u.Nom = QStringLiteral("Durand-Petit");
    S().XiUtilisateur()->ModifierArticle(utilisateurs[0], u);
    TOrdreModificationUtilisateur o5(nullptr, u, u.Ident, TypeGenreModifBU::GM_Modification);
    // A relay also receives passwords. A recipient that does not would leave the receiver with an
    // empty password after this modification.
    o5.SetGenreDestinataire(TypeGenreProcess::GP_Relais);
    Transmettre(o5, &S(), &C());

    const uint32_t identAffectation = affectation.Ident;
    S().XiAffectationUtilisateur()->SupprimerArticle(nAffectation);
    // An empty article is enough for a deletion, since only the kind and the ident are written.
    TOrdreModificationAffectationUtilisateur o6(nullptr, TypeAffectationUtilisateur(), identAffectation,
                                                TypeGenreModifBU::GM_Suppression);
    Transmettre(o6, &S(), &C());
    // Read before the deletion, because the order needs the ident and the table can no longer give
    // it afterwards.
    TypeUtilisateur martin = Article<TypeUtilisateur>(S().XiUtilisateur(), utilisateurs[1]);
    S().XiUtilisateur()->SupprimerArticle(utilisateurs[1]);
    TOrdreModificationUtilisateur o7(nullptr, TypeUtilisateur(), martin.Ident, TypeGenreModifBU::GM_Suppression);
    Transmettre(o7, &S(), &C());

    ComparerParIdents(S(), C());
    EXPECT_EQ(C().XiUtilisateur()->NombreArticles(), 1);
    // Nine lines for nine orders, in sending order. The creations, changes and deletions made
    // directly on the tables, in either base, add no line.
    EXPECT_EQ(Ecoute.Journal,
              (QStringList{QStringLiteral("D C %1").arg(serveur.Ident), QStringLiteral("S C %1").arg(secondaire.Ident),
                           QStringLiteral("G C %1").arg(groupe.Ident),
                           QStringLiteral("U C %1").arg(S().XiUtilisateur()->IdentParNumero(utilisateurs[0])),
                           QStringLiteral("U C %1").arg(martin.Ident), QStringLiteral("A C %1").arg(identAffectation),
                           QStringLiteral("U M %1").arg(u.Ident), QStringLiteral("A S %1").arg(identAffectation),
                           QStringLiteral("U S %1").arg(martin.Ident)}));
    // A later local creation on the receiver takes an ident none of the received ones has.
    EXPECT_GE(C().XiUtilisateur()->DernierIdent(), martin.Ident);
}

TEST_F(OrdresModification, ReferencesTheReceiverLacksReadAsZeroAndChangesOfMissingArticlesAreSkipped)
{
    TypeServeurDonnees serveur = ServeurDonnees();
    const uint32_t nServeur = S().XiServeurDonnees()->CreerArticle(serveur);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Profs");
    const uint32_t nGroupe = S().XiGroupeUtilisateurs()->CreerArticle(groupe);
    TypeUtilisateur u;
    InitialiserArticle(u);
    u.LoginUtilisateur = Login(QStringLiteral("durand"));
    const uint32_t nUtilisateur = S().XiUtilisateur()->CreerArticle(u);
    // The receiver has the user only.
    TOrdreModificationUtilisateur creationU(nullptr, u, u.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(creationU, &S(), &C());

    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = nServeur;
    affectation.NumeroGroupeUtilisateurs = nGroupe;
    affectation.NumeroUtilisateur = nUtilisateur;
    S().XiAffectationUtilisateur()->CreerArticle(affectation);
    TOrdreModificationAffectationUtilisateur ordre(nullptr, affectation, affectation.Ident,
                                                   TypeGenreModifBU::GM_Creation);
    // This order is read on the receiver but not run: the references are already translated once
    // the reading is over.
    ordre.SetBase(&S());
    TObjetPossede<TOrdreModificationAffectationUtilisateur> lu =
        Lire<TOrdreModificationAffectationUtilisateur>(Requete(ordre), &C());
    EXPECT_EQ(lu->Article().NumeroServeurDonnees, 0u);
    EXPECT_EQ(lu->Article().NumeroGroupeUtilisateurs, 0u);
    EXPECT_EQ(lu->Article().NumeroUtilisateur, C().XiUtilisateur()->NumeroParIdent(u.Ident));
    // Rules out that the equality above holds only because both sides are 0.
    EXPECT_NE(lu->Article().NumeroUtilisateur, 0u);

    // A modification and a deletion of a group the receiver does not have change nothing and
    // tell no one.
    Ecoute.Journal.clear();
    for (TypeGenreModifBU genre : {TypeGenreModifBU::GM_Modification, TypeGenreModifBU::GM_Suppression}) {
        TOrdreModificationGroupeUtilisateurs o(nullptr, groupe, groupe.Ident, genre);
        Transmettre(o, &S(), &C());
    }
    // The ident in the head is one that no article has, while the article inside keeps its real
    // one.
    TOrdreModificationServeurDonnees m(nullptr, serveur, serveur.Ident + 50, TypeGenreModifBU::GM_Modification);
    Transmettre(m, &S(), &C());
    EXPECT_EQ(C().XiGroupeUtilisateurs()->NombreArticles(), 0);
    EXPECT_EQ(C().XiServeurDonnees()->NombreArticles(), 0);
    EXPECT_TRUE(Ecoute.Journal.isEmpty()) << Ecoute.Journal.join(u';').toStdString();
}

TEST_F(OrdresModification, AReceivedGroupHasNoConnectionAllowedNorAccount)
{
    TypeOrpheal compte;
    InitialiserArticle(compte);
    compte.Email = QStringLiteral("a@b.fr");
    const uint32_t nCompte = S().XiOrpheal()->CreerArticle(compte);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Vie scolaire");
    groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB] = true;
    groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE] = true;
    groupe.NumeroOrpheal = nCompte;
    S().XiGroupeUtilisateurs()->CreerArticle(groupe);
    TOrdreModificationGroupeUtilisateurs o(nullptr, groupe, groupe.Ident, TypeGenreModifBU::GM_Creation);
    Transmettre(o, &S(), &C());
    TypeGroupeUtilisateurs recu;
    // Found by ident, since the number was chosen by the receiver's own table.
    C().XiGroupeUtilisateurs()->GetArticle(C().XiGroupeUtilisateurs()->NumeroParIdent(groupe.Ident), recu);
    EXPECT_EQ(recu.Nom, groupe.Nom);
    // Both permissions and the account were set at the source but are not among the bytes of a
    // group, so the receiver ends with false and 0.
    EXPECT_FALSE(recu.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB]);
    EXPECT_FALSE(recu.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
    EXPECT_EQ(recu.NumeroOrpheal, 0u);
}

TEST_F(OrdresModification, APasswordGoesOnlyToServerKinds)
{
    TypeUtilisateur u;
    InitialiserArticle(u);
    u.LoginUtilisateur = Login(QStringLiteral("durand"));
    u.MotDePasse.SetEnClair(QStringLiteral("secret"));
    S().XiUtilisateur()->CreerArticle(u);

    struct Cas
    {
        // Empty means that no recipient is set on the order at all, which must withhold the
        // password just like an unknown one.
        std::optional<TypeGenreProcess> Destinataire;
        bool AvecMotDePasse;
    };
    const Cas cas[] = {
        {std::nullopt, false},
        {TypeGenreProcess::GP_Inconnu, false},
        {TypeGenreProcess::GP_Client, false},
        {TypeGenreProcess::GP_ServiceWeb, false},
        {TypeGenreProcess::GP_Controleur, false},
        {TypeGenreProcess::GP_Serveur, true},
        {TypeGenreProcess::GP_ServeurHttp, true},
        {TypeGenreProcess::GP_Relais, true},
    };
    QByteArray avec;
    QByteArray sans;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Destinataire ? int(*c.Destinataire) : -1);
        TOrdreModificationUtilisateur o(nullptr, u, u.Ident, TypeGenreModifBU::GM_Modification);
        if (c.Destinataire)
            o.SetGenreDestinataire(*c.Destinataire);
        o.SetBase(&S());
        const QByteArray octets = Requete(o);
        TObjetPossede<TOrdreModificationUtilisateur> lu = Lire<TOrdreModificationUtilisateur>(octets, &C());
        EXPECT_EQ(lu->Article().MotDePasse.GetEnClair(), c.AvecMotDePasse ? QStringLiteral("secret") : QString());
        EXPECT_EQ(lu->Article().LoginUtilisateur.GetEnClair(), QStringLiteral("durand"));
        // Searches the raw bytes for the hexadecimal text, so a password written in another place
        // than its field would be found too.
        EXPECT_EQ(octets.contains(u.MotDePasse.ToStringHexa().toUtf8()), c.AvecMotDePasse);
        (c.AvecMotDePasse ? avec : sans) = octets;
    }
    // The same layout either way: the empty password is a ciphered value too.
    EXPECT_EQ(avec.size(), sans.size());
}

TEST_F(OrdresModification, TheReferenceBaseJournalsAReceivedOrderAndAppliesNothing)
{
    Ref<TInformationApplicationEssai> information = CreerRef<TInformationApplicationEssai>();
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                       Ref<IInformationApplication>(information));
    // Removes the extension when the test ends in whatever way, because the dictionary is global
    // and would pass the setting on to the tests that follow.
    struct TRetrait
    {
        ~TRetrait() { TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID); }
    } retrait;
    TypeServeurDonnees serveur = ServeurDonnees();
    S().XiServeurDonnees()->CreerArticle(serveur);

    // The order of the two values matters: 5 is the reference base and must leave the table empty,
    // then 2 applies the order and brings the count to 1. The other way round, the article would
    // already be there.
    for (uint8_t genreApplication : {uint8_t(5), uint8_t(2)}) {
        SCOPED_TRACE(int(genreApplication));
        information->GenreApplication = genreApplication;
        Ecoute.Journal.clear();
        TOrdreModificationServeurDonnees o(nullptr, serveur, serveur.Ident, TypeGenreModifBU::GM_Creation);
        Transmettre(o, &S(), &C());
        const bool reference = genreApplication == 5;
        EXPECT_EQ(C().XiServeurDonnees()->NombreArticles(), reference ? 0 : 1);
        EXPECT_EQ(Ecoute.Journal.isEmpty(), reference);
    }
}

TEST_F(OrdresModification, ACutOrBadRequestIsRefused)
{
    TypeServeurDonnees serveur = ServeurDonnees();
    S().XiServeurDonnees()->CreerArticle(serveur);
    TOrdreModificationServeurDonnees o(nullptr, serveur, serveur.Ident, TypeGenreModifBU::GM_Creation);
    o.SetBase(&S());
    const QByteArray octets = Requete(o);
    // The cuts fall in different places: nothing at all, inside the kind of change (bytes 1 to 4),
    // inside the ident (bytes 5 to 8), and one byte short of the final date.
    for (int taille : {0, 3, 8, int(octets.size()) - 1}) {
        EXPECT_ANY_THROW(Lire<TOrdreModificationServeurDonnees>(octets.left(taille), &C())) << taille;
    }
    // A kind of change outside the three, and an address count beyond the bytes left.
    QByteArray genre = octets;
    // Byte 1 is the low byte of the kind, right after the leading byte, so the kind becomes 3. The
    // change works on a copy and leaves octets as it was.
    genre[1] = char(3);
    EXPECT_ANY_THROW(Lire<TOrdreModificationServeurDonnees>(genre, &C()));
    TOctets entete;
    // A minimal data server written by hand, with empty strings throughout, that ends on an
    // address count of 65535 with no byte behind it. The reading must fail there instead of
    // trusting the count.
    entete.U8(0).I32(0).U32(1).U32(1).Str(QString()).Str(QString()).Str(QString()).Str(QString()).U8(0);
    entete.Str(QString()).Str(QString()).Str(QString()).Str(QString()).U16(0xFFFF);
    EXPECT_ANY_THROW(Lire<TOrdreModificationServeurDonnees>(entete.B, &C()));
}

} // namespace
} // namespace orv
