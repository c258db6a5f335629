/*
 * Checks how a table's item stores its articles, reads them back and passes on changes. The stored
 * form is the last ident and the number of articles, then a marker and a record for each article;
 * Ecrire and Lire run the item over a memory bench, and constants hold the expected bytes. The
 * groups are read before the users, since a user's groups are looked up by ident. Later tests
 * follow a change down its two paths, through the table's delegate or as a command, and use the
 * item's Journal to see the order of announcement, journaling and completion.
 */
#include "foundation/TraceSimple.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/NetException.h"
#include "tables/file/NetResultat.h"
#include "tables/file/tests/TablesEssai.h"
#include "tables/memory/DictionnaireConvertisseurs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

namespace {

QStringList MessagesNetXi(const IResultats& AResultats)
{
    QStringList messages;
    for (const Ref<IResultat>& resultat : AResultats)
        messages.push_back(resultat->GetMessage());
    return messages;
}

// Every message under a result, depth first, joined by " | ".
std::string TousMessages(const Ref<IResultat>& AResultat)
{
    // A null result gives an empty string, so an exception without a result shows as a failed
    // comparison and not as a crash.
    return (AResultat ? MessagesNetXi(AResultat->GetTousSousResultats()) : QStringList())
        .join(QStringLiteral(" | "))
        .toStdString();
}

QByteArray Ecrire(TCustomNetDonnee* ADonnee)
{
    // If the write raises, the bench and its bytes are lost with it. Tests that need the bytes of
    // a failed write call Serialiser on a bench of their own.
    TBanc banc;
    ADonnee->Serialiser(banc.F(), TFSTout::Classe());
    return banc.Flux.Octets();
}

void Lire(TCustomNetDonnee* ADonnee, const QByteArray& AOctets, bool AAvecException = true)
{
    TBanc banc(AOctets);
    // Decides whether the formatter itself raises on a short read; the item must report the damage
    // in both modes.
    banc.F()->SetAvecException(AAvecException);
    ADonnee->Deserialiser(banc.F(), TFSTout::Classe());
}

// The stored record of one user: strings, an array of strings, and its groups by ident.
QByteArray Utilisateur(const char* AIdent, const char* ALogin, const char* AAlias, const char* AGroupes)
{
    // The parameters are hexadecimal and already contain their length prefixes; the first four
    // bytes spell "ArTi". AGroupes holds three idents, the user's own group and then two
    // invitations, with 0 for none.
    return Hexa("41725469") + Hexa(AIdent) + Hexa(ALogin) + Hexa(AAlias) + Hexa(AGroupes);
}

// Last ident 2 and two articles. The name in the second record has the length 8, because its two
// accented letters take two bytes each.
const QByteArray GroupesAttendus = Hexa("02000000 02000000") + Hexa("41725469 01000000 05000000") + "Profs" +
                                   Hexa("41725469 02000000 08000000 C3896CC3A8766573");

// The counter is 5 for three articles, with idents 2, 3 and 5: it remembers idents given to
// articles since deleted. The articles are stored in ident order.
const QByteArray UtilisateursAttendus =
    Hexa("05000000 03000000") + Utilisateur("02000000", "03000000 626F62", "00000000", "00000000 00000000 00000000") +
    Utilisateur("03000000", "06000000 63686C6FC3A9", "01000000 01000000 63", "01000000 02000000 01000000") +
    Utilisateur("05000000", "03000000 657665", "02000000 01000000 65 02000000 6576", "02000000 01000000 00000000");

} // namespace

TEST(NetXi, ATableIsWrittenToItsStoredFormAndReadBackEqual)
{
    TBaseRemplie base;
    EXPECT_EQ(Ecrire(base.NetGroupes), GroupesAttendus);
    EXPECT_EQ(Ecrire(base.NetUtilisateurs), UtilisateursAttendus);
    EXPECT_EQ(base.NetUtilisateurs->NombreArticlesEntete(), 3);

    TBaseEssai relue;
    // The groups must be there first, otherwise the group idents in the users' records would be
    // reported as unknown.
    Lire(relue.NetGroupes, GroupesAttendus);
    Lire(relue.NetUtilisateurs, UtilisateursAttendus);
    // Creating three users would not lead to 5 by itself without the idents of the file, which are
    // kept as they are.
    EXPECT_EQ(relue.Utilisateurs->DernierIdent(), 5u);
    EXPECT_EQ(relue.Groupes->DernierIdent(), 2u);
    EXPECT_EQ(ParIdent(relue.Utilisateurs), ParIdent(base.Utilisateurs));
    // Reading neither announces nor journals: the articles are created as they were.
    EXPECT_EQ(relue.NetUtilisateurs->Journal, QStringList({"Lu 1", "Lu 2", "Lu 3"}));
    EXPECT_EQ(Ecrire(relue.NetUtilisateurs), UtilisateursAttendus);
}

TEST(NetXi, AnEmptyTableWritesItsCounterAndNoArticle)
{
    TBaseEssai base;
    // The counter is stored even when the table is empty, so an ident used before is not given out
    // again after a reload.
    base.Groupes->SetDernierIdent(9);
    EXPECT_EQ(Ecrire(base.NetGroupes), Hexa("09000000 00000000"));
    TBaseEssai relue;
    Lire(relue.NetGroupes, Hexa("09000000 00000000"));
    EXPECT_EQ(relue.Groupes->DernierIdent(), 9u);
    EXPECT_EQ(relue.Groupes->NombreArticles(), 0);
}

TEST(NetXi, EveryTruncationOfAThreeArticleStreamRaisesTheReadErrors)
{
    for (bool avecException : {true, false}) {
        // Cuts after each byte, from the empty stream to one byte short of the whole. Below 8
        // bytes the header is incomplete and the table is untouched; from 8 on the counter has
        // been taken and whole articles before the cut remain.
        for (int taille = 0; taille < UtilisateursAttendus.size(); ++taille) {
            TBaseEssai relue;
            Lire(relue.NetGroupes, GroupesAttendus);
            try {
                Lire(relue.NetUtilisateurs, UtilisateursAttendus.left(taille), avecException);
                ADD_FAILURE() << "no exception at " << taille;
            } catch (const EExceptionLectureStream& E) {
                // A short header.
                EXPECT_LT(taille, 8);
                EXPECT_EQ(E.Message(), QStringLiteral("UTILISATEURS : Erreur lecture entête")) << taille;
                EXPECT_EQ(relue.Utilisateurs->NombreArticles(), 0);
            } catch (const EExceptionLectureFichier&) {
                // The header's counter was taken; the articles read before the cut were created.
                EXPECT_GE(taille, 8);
                EXPECT_EQ(relue.Utilisateurs->DernierIdent(), 5u) << taille;
                EXPECT_LT(relue.Utilisateurs->NombreArticles(), 3) << taille;
            }
        }
    }
}

TEST(NetXi, MarkersStopAShiftedReadAndReportUnwrittenArticles)
{
    TBaseEssai base;
    // A complete record without its marker: ident 1, length 1, "A". Any failure must therefore
    // come from the marker in front of it.
    const QByteArray groupe = Hexa("01000000 01000000") + "A";
    // "ArTi" in reverse order.
    try {
        Lire(base.NetGroupes, Hexa("05000000 01000000 69547241") + groupe);
        FAIL() << "no exception";
    } catch (const EExceptionLectureFichier& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("GROUPES - Canary article non vérifié (décalage ?)"));
    }

    TBaseEssai autre;
    try {
        // 41 6E 45 63 spells "AnEc", the mark left in place of an article that could not be
        // written. No record follows it, so the next marker comes directly.
        Lire(autre.NetGroupes, Hexa("02000000 02000000 416E4563 41725469 07000000 01000000") + "B");
        FAIL() << "no exception";
    } catch (const EExceptionDeserializationNetDonnee& E) {
        // Unlike a wrong marker, an unwritten article does not stop the read: the rest is read
        // first, and the exception at the end gathers the reports.
        EXPECT_EQ(E.Message(), QStringLiteral("Erreur de désérialisation NetDonnee GROUPES"));
        EXPECT_EQ(TousMessages(E.Resultat()), "LireDonnee GROUPES : Erreur chargement | GROUPES - Article non écrit");
    }
    // The article after the unwritten one is created, and its ident raises the counter.
    ASSERT_EQ(autre.Groupes->NombreArticles(), 1);
    EXPECT_EQ(autre.Groupes->DernierIdent(), 7u);
    // The unwritten article uses up no number, so ident 7 is article 1.
    EXPECT_EQ(autre.Groupes->NumeroParIdent(7), 1u);
}

TEST(NetXi, CountsAndCipherLengthsLargerThanTheStreamAreRefusedBeforeAnyRead)
{
    // A count the bytes left cannot hold fails as the read of its first missing article would,
    // once the header's counter is taken, and before any article is read.
    TypeOptionsStockageNet sansMarqueur;
    // Without markers there is nothing to check for a shift, so the refusal takes the message of a
    // failed read of the stream.
    sansMarqueur.AvecMarqueur = false;
    const QString decalage = QStringLiteral("GROUPES - Canary article non vérifié (décalage ?)");
    struct Cas
    {
        const char* Nom;
        TypeOptionsStockageNet Options;
        QByteArray Octets;
        QString Message;
    };
    // The first case announces 0x7FFFFFFF articles and holds one complete article, which still
    // must not be created. In the second, three markers need 12 bytes and 8 remain. FFFFFFFF is
    // read as -1, and in the last case two articles cannot fit in one byte.
    const Cas cas[] = {
        {"énorme", {}, Hexa("07000000 FFFFFF7F 41725469 01000000 01000000") + "A", decalage},
        {"plus de marqueurs que d'octets", {}, Hexa("07000000 03000000 41725469 01000000"), decalage},
        {"négatif", {}, Hexa("07000000 FFFFFFFF"), decalage},
        {"sans marqueur", sansMarqueur, Hexa("07000000 02000000 00"), QStringLiteral("Erreur de lecture du flux")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TBaseEssai base(c.Options);
        try {
            Lire(base.NetGroupes, c.Octets);
            ADD_FAILURE() << "no exception";
        } catch (const EExceptionLectureFichier& E) {
            EXPECT_EQ(E.Message(), c.Message);
        }
        // The counter stays at 7 after the refusal, as it is taken before the count is checked.
        EXPECT_EQ(base.Groupes->DernierIdent(), 7u);
        EXPECT_EQ(base.Groupes->NombreArticles(), 0);
    }

    TypeOptionsStockageNet chiffre;
    chiffre.Chiffre = true;
    TBaseEssai chiffree(chiffre);
    // With ciphering, a length follows the marker: here 0x7FFFFFFF, far beyond the single byte
    // that remains, then F0FFFFFF, which is -16. Both must fail before a buffer of that size is
    // filled or an article created.
    EXPECT_THROW(Lire(chiffree.NetGroupes, Hexa("00000000 01000000 41725469 FFFFFF7F 00")), EExceptionLectureFichier);
    EXPECT_THROW(Lire(chiffree.NetGroupes, Hexa("00000000 01000000 41725469 F0FFFFFF 00")), EExceptionLectureFichier);
    EXPECT_EQ(chiffree.Groupes->NombreArticles(), 0);
}

TEST(NetXi, CipheredAndOwnFormRecordsReadBackEqual)
{
    struct TCas
    {
        // The fields are in the order of TypeOptionsStockageNet, which is filled from them by
        // position.
        bool Specifique;
        bool Marqueur;
        bool Chiffre;
    } cas[] = {{false, true, true}, {true, true, false}, {true, false, true}, {false, false, false}};
    for (const TCas& c : cas) {
        TypeOptionsStockageNet options{c.Specifique, c.Marqueur, c.Chiffre};
        TBaseEssai base(options);
        TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
        base.Groupes->CreerArticle(groupe);
        groupe = {0, QStringLiteral("Élèves")};
        base.Groupes->CreerArticle(groupe);
        const QByteArray octets = Ecrire(base.NetGroupes);
        // The plain name serves as a probe: it must not be found in ciphered bytes and must be
        // found in the others, whichever form the record has.
        if (c.Chiffre) {
            EXPECT_EQ(octets.indexOf("Profs"), -1);
        } else {
            EXPECT_NE(octets.indexOf("Profs"), -1);
        }

        TBaseEssai relue(options);
        Lire(relue.NetGroupes, octets);
        ASSERT_EQ(relue.Groupes->NombreArticles(), 2);
        TypeGroupeEssai lu;
        relue.Groupes->GetArticle(relue.Groupes->NumeroParIdent(2), lu);
        EXPECT_EQ(lu, (TypeGroupeEssai{2, QStringLiteral("Élèves")}));
        // The kind of exception depends on the options and on where the cut falls, so only the
        // fact of a failure is required.
        for (int taille = 0; taille < octets.size(); ++taille) {
            TBaseEssai tronquee(options);
            EXPECT_ANY_THROW(Lire(tronquee.NetGroupes, octets.left(taille)));
        }
    }
}

TEST(NetXi, RecordsThatCannotBeProducedAreWrittenAsUnwrittenArticles)
{
    TBaseRemplie base;
    // Two ways to fail: bob raises the exception meant for an article, whose result is reported as
    // it is, and eve a general one, whose text is reported behind "Exception = ".
    base.NetUtilisateurs->SurConversionVersNet = [](const TypeUtilisateurEssai& U) {
        if (U.Login == QStringLiteral("bob"))
            throw EExceptionSerialisationArticle(Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("bob illisible"))));
        if (U.Login == QStringLiteral("eve"))
            throw EConvertError(QStringLiteral("eve illisible"));
    };
    TBanc banc;
    try {
        // Serialiser is called directly so that the bench, and what was written before the
        // exception, is still there afterwards.
        base.NetUtilisateurs->Serialiser(banc.F(), TFSTout::Classe());
        FAIL() << "no exception";
    } catch (const EExceptionSerializationNetDonnee& E) {
        EXPECT_EQ(TousMessages(E.Resultat()),
                  "Erreur écriture données de la table UTILISATEURS | bob illisible | Exception = eve illisible");
    }
    const QByteArray octets = banc.Flux.Octets();
    // The header still announces three articles and bob's place holds the unwritten mark, so count
    // and content agree and chloé can be found behind it.
    EXPECT_EQ(octets.left(12), Hexa("05000000 03000000 416E4563"));

    // The file stays readable: the two unwritten articles are reported, chloé is read.
    TBaseEssai relue;
    Lire(relue.NetGroupes, GroupesAttendus);
    try {
        Lire(relue.NetUtilisateurs, octets);
        FAIL() << "no exception";
    } catch (const EExceptionDeserializationNetDonnee& E) {
        EXPECT_EQ(TousMessages(E.Resultat()), "LireDonnee UTILISATEURS : Erreur chargement | UTILISATEURS - Article "
                                              "non écrit | UTILISATEURS - Article non écrit");
    }
    EXPECT_EQ(relue.Utilisateurs->NombreArticles(), 1);
}

TEST(NetXi, ReadArticlesWithConversionErrorsAreCreatedOrSkipped)
{
    TBaseEssai relue;
    Lire(relue.NetGroupes, GroupesAttendus);
    // Plays two outcomes of a conversion: an abandon error skips the article silently, while an
    // exception skips it and is reported. An ordinary error, such as an unknown group, is reported
    // but the article is kept.
    relue.NetUtilisateurs->SurConversionVersTable = [](const TypeUtilisateurNetEssai& U, Ref<IErreur>& E) {
        if (U.Login == QStringLiteral("bob"))
            E = Ref<IErreur>(CreerRef<TErreurAbandonLectureArticle>(QStringLiteral("abandon")));
        if (U.Login == QStringLiteral("eve"))
            throw EExceptionDeserialisationArticle(Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("eve refusée"))));
    };
    // chloé names a group that does not exist.
    QByteArray octets = UtilisateursAttendus;
    // The three idents in this order occur only in chloé's record. Her own group changes from 1 to
    // 9 and her two invitations stay valid.
    octets.replace(Hexa("01000000 02000000 01000000"), Hexa("09000000 02000000 01000000"));
    try {
        Lire(relue.NetUtilisateurs, octets);
        FAIL() << "no exception";
    } catch (const EExceptionDeserializationNetDonnee& E) {
        EXPECT_EQ(TousMessages(E.Resultat()),
                  "LireDonnee UTILISATEURS : Erreur chargement | LireArticle UTILISATEURS : Erreur de convertion | "
                  "Groupe inconnu 9 | LireArticle UTILISATEURS : Erreur de convertion | eve refusée");
    }
    // bob was skipped without a word, chloé created without her group, eve refused.
    ASSERT_EQ(relue.Utilisateurs->NombreArticles(), 1);
    TypeUtilisateurEssai chloe;
    // Her unknown group has become 0, none, while the invitations 2 and 1 are untouched: one bad
    // reference does not cost the article or its other references.
    relue.Utilisateurs->GetArticle(relue.Utilisateurs->NumeroParIdent(3), chloe);
    EXPECT_EQ(chloe.Groupe, 0u);
    EXPECT_EQ(chloe.Invites, (std::array<uint32_t, 2>{2, 1}));
}

TEST(NetXi, ReadArticlesWithoutIdentOrRefusedByAnIndexAreReported)
{
    TBaseEssai relue;
    try {
        // Three records: one with ident 0, which is not allowed in a stored article, then idents 1
        // and 2 with the same name "B". Only the first "B" is created; the second meets the unique
        // index on the name.
        Lire(relue.NetGroupes, Hexa("01000000 03000000") + Hexa("41725469 00000000 01000000") + "A" +
                                   Hexa("41725469 01000000 01000000") + "B" + Hexa("41725469 02000000 01000000") + "B");
        FAIL() << "no exception";
    } catch (const EExceptionDeserializationNetDonnee& E) {
        // The refusal names the unique index on the name.
        const QString creation =
            QStringLiteral("LireArticle GROUPES : Erreur de création - ") + relue.Groupes->ParNom->ToString();
        // The creation message appears twice because the refusal stands below a result with the
        // same text. The index is named through ToString, so the test does not fix its wording.
        EXPECT_EQ(TousMessages(E.Resultat()),
                  "LireDonnee GROUPES : Erreur chargement | LireArticle GROUPES : Erreur de convertion | "
                  "LireArticle GROUPES : Ident = 0 | " +
                      (creation + QStringLiteral(" | ") + creation).toStdString());
    }
    EXPECT_EQ(relue.Groupes->NombreArticles(), 1);
}

TEST(NetXi, APartialSendWritesTheModifiedArticlesThatExist)
{
    TBaseRemplie base;
    Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(base.NetUtilisateurs);
    envoi->SetEnvoiPartiel(true);
    // Ident 4 no longer exists in the table. It is left out of the count as well as of the
    // records, which is why the header announces one article for two modified idents.
    base.NetUtilisateurs->IdentsModifies().Add(3);
    base.NetUtilisateurs->IdentsModifies().Add(4); // deleted
    EXPECT_EQ(Ecrire(base.NetUtilisateurs),
              Hexa("05000000 01000000") + Utilisateur("03000000", "06000000 63686C6FC3A9", "01000000 01000000 63",
                                                      "01000000 02000000 01000000"));
    // Leaving partial mode empties the list, so the next write is complete and these changes are
    // not sent a second time.
    envoi->SetEnvoiPartiel(false);
    EXPECT_EQ(base.NetUtilisateurs->IdentsModifies().Count(), 0);
    EXPECT_EQ(Ecrire(base.NetUtilisateurs), UtilisateursAttendus);
}

namespace {

// The described members drive its serialiser: four bytes for ident, then one for Indexee. Indexee
// doubles as the filter of the ident index below.
struct TypeNoteEssai
{
    uint32_t ident = 0;
    bool Indexee = true;
    bool operator==(const TypeNoteEssai&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeNoteEssai, (), (ident, Indexee))

// Its ident index leaves out the notes that are not indexed.
class TXiNotesEssai : public TXiClientServeur<TypeNoteEssai>
{
public:
    // The last argument names the field that decides whether an article enters the index. A note
    // with Indexee false is in the table but cannot be reached by ident.
    TIndexComparaison_* CreerIndexIdent(bool AUnique) override
    {
        return CreerIndex(AUnique, {QStringLiteral("ident")}, QStringLiteral("Indexee"));
    }
};

// The table and the stored form use the same type, so both conversions are plain copies, with no
// error to report.
class TNetXiNotesEssai : public TNetXiEssai
{
    ORV_CLASSE(TNetXiNotesEssai, TNetXiEssai)
public:
    TNetXiNotesEssai(TNetBase* ABase, TXiNotesEssai* ATable)
        : TNetXiEssai(ABase, QStringLiteral("NOTES"), ATable, nullptr, {}, nullptr)
    {}
    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        CreerSerialisateurParTypeInfo(TypeInfo<TypeNoteEssai>(), ASerialisateur);
    }
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>&, TypeNetCommande) override
    {
        *static_cast<TypeNoteEssai*>(ATable) = *static_cast<const TypeNoteEssai*>(ANet);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>&, uint32_t, bool) override
    {
        *static_cast<TypeNoteEssai*>(ANet) = *static_cast<const TypeNoteEssai*>(ATable);
    }
};

} // namespace

TEST(NetXi, AnIdentIndexThatMissesArticlesFailsTheWriteAfterTheOthers)
{
    // The order of declaration matters: the item refers to the base and the table, and being
    // declared last it is destroyed first.
    TNetBase base;
    TObjetPossede<TXiNotesEssai> notes(Creer<TXiNotesEssai>());
    TObjetPossede<TNetXiNotesEssai> net(Creer<TNetXiNotesEssai>(&base, notes.get()));
    TypeNoteEssai note;
    notes->CreerArticle(note);
    // The new note has Indexee false, so the table counts two articles while the ident index finds
    // one.
    note = {0, false};
    notes->CreerArticle(note);
    TBanc banc;
    // The header has announced two articles before the shortfall is known. The note that can be
    // reached is still written in full, and the exception then tells that the file is incomplete.
    EXPECT_THROW(net->Serialiser(banc.F(), TFSTout::Classe()), EExceptionEcritureFichier);
    EXPECT_EQ(banc.Flux.Octets(), Hexa("02000000 02000000 41725469 01000000 01"));
}

TEST(NetXi, TheItemIsTheTablesDelegateUnlessItsBaseIsACopy)
{
    {
        TBaseEssai base;
        EXPECT_EQ(base.Groupes->GetPersistance().get(), static_cast<IPersistanceXi*>(base.NetGroupes));
        EXPECT_EQ(base.NetGroupes->GetNom(), QStringLiteral("GROUPES"));
        EXPECT_EQ(base.NetGroupes->NomClasseContenu(), base.Groupes->ClassName());
        EXPECT_EQ(base.NetGroupes->MessageArticleInexistant(),
                  QStringLiteral("Article inexistant GROUPES (TNetXiGroupesEssai)"));
        // Freeing the item must clear the table's delegate, which would otherwise point to a
        // destroyed object. A new item is then created so that base.NetGroupes is valid again.
        TObject::Free(base.NetGroupes);
        EXPECT_FALSE(base.Groupes->GetPersistance());
        base.NetGroupes = Creer<TNetXiGroupesEssai>(&base.Base, base.Groupes);
    }
    // An item of a copy leaves its table without a delegate, so changes to that table are not
    // announced or journaled through it.
    TBaseEssai copie({}, uint32_t(1) << OptionNetBase_Copie);
    EXPECT_FALSE(copie.Groupes->GetPersistance());
}

namespace {

// A session that starts, and counts its starts.
class TSessionEssai : public TNetSessionDeTravail
{
    ORV_CLASSE(TSessionEssai, TNetSessionDeTravail)
public:
    TSessionEssai() : TNetSessionDeTravail(nullptr, 0, nullptr) {}
    void Demarrer() override
    {
        // Counted before the inherited start, so a start is seen even if the inherited one raises.
        ++Demarrages;
        TNetSessionDeTravail::Demarrer();
    }
    int Demarrages = 0;
};

// Refuses the deletion of one article.
class THookRefusSuppression : public THookXi
{
public:
    THookRefusSuppression(TCustomXi* AXi, uint32_t ANumero) : THookXi(AXi), FNumero(ANumero) {}
    // ANumero is the number of the article in the table and not its ident. The hook keeps no state
    // of its own, so there is no transaction to open or undo.
    bool AccepterSuppression(uint32_t ANumero, const void*) override { return ANumero != FNumero; }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

private:
    uint32_t FNumero;
};

} // namespace

TEST(NetXi, ChangesThroughTheDelegateAreAnnouncedAppliedAndJournaled)
{
    Ref<TSessionEssai> session = CreerRef<TSessionEssai>();
    TBaseEssai base({}, 0, session.get());
    TXiGroupesEssai* groupes = base.Groupes;
    TNetXiGroupesEssai* net = base.NetGroupes;

    TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
    const uint32_t profs = groupes->CreerArticle(groupe);
    EXPECT_EQ(groupe.ident, 1u);
    groupe = {0, QStringLiteral("Élèves")};
    const uint32_t eleves = groupes->CreerArticle(groupe);
    EXPECT_EQ(groupe.ident, 2u);
    groupe.Nom = QStringLiteral("Étudiants");
    groupes->ModifierArticle(eleves, groupe);
    // A creation is announced with 0, as the article has no number yet; journaling and completion
    // carry the number it received. A modification knows its number from the start.
    EXPECT_EQ(net->Journal, QStringList({"Avant C 0", "Journal C 1", "Apres C 1", "Avant C 0", "Journal C 2",
                                         "Apres C 2", "Avant M 2", "Journal M 2", "Apres M 2"}));
    // One start for each of the three changes.
    EXPECT_EQ(session->Demarrages, 3);

    // A creation refused by the unique index: a cancellation, nothing journaled, the ident
    // counter unchanged.
    net->Journal.clear();
    groupe = {0, QStringLiteral("Profs")};
    try {
        groupes->CreerArticle(groupe);
        FAIL() << "no exception";
    } catch (const EResultatAnnulation& E) {
        auto* refus = dynamic_cast<TResultatBaseCreationImpossible*>(E.Resultat().get());
        ASSERT_NE(refus, nullptr);
        // The refusal carries both the item and the text of the index, which makes it a
        // cancellation and gives a caller what it needs to name the cause.
        EXPECT_EQ(refus->GetNetXi(), net);
        EXPECT_NE(refus->InfosIndex().indexOf(QStringLiteral("Nom")), -1) << refus->InfosIndex().toStdString();
    }
    // An ident is used up only by a creation that succeeds, so refused attempts leave no gap.
    EXPECT_EQ(groupes->DernierIdent(), 2u);
    EXPECT_EQ(net->Journal, QStringList({"Avant C 0"}));

    // A modification refused by the index.
    net->Journal.clear();
    // Ident 2 tries to take the name held by ident 1. The announcement has been made, but neither
    // journaling nor completion follows.
    groupe = {2, QStringLiteral("Profs")};
    EXPECT_THROW(groupes->ModifierArticle(eleves, groupe), EResultatAnnulation);
    EXPECT_EQ(net->Journal, QStringList({"Avant M 2"}));

    // A deletion is journaled while the article exists, and only when it is done.
    net->Journal.clear();
    groupes->AjouterHook(new THookRefusSuppression(groupes, profs));
    try {
        groupes->SupprimerArticle(profs);
        FAIL() << "no exception";
    } catch (const EResultat& E) {
        // A refusal by a hook has no index behind it, so it arrives as an error of the deletion
        // type and not as a cancellation.
        EXPECT_NE(dynamic_cast<TResultatBaseSuppressionImpossible*>(E.Resultat().get()), nullptr);
    }
    EXPECT_TRUE(groupes->Existe(profs));
    EXPECT_EQ(net->Journal, QStringList({"Avant S 1"}));

    // An announcement that raises stops the deletion before anything is done.
    net->Journal.clear();
    // Through the delegate an exception from the announcement reaches the caller and prevents the
    // change. For a command the same exception is only traced.
    net->SurAvantOperation = [](TypeNetCommande, uint32_t) { throw EAbort(); };
    EXPECT_THROW(groupes->SupprimerArticle(eleves), EAbort);
    EXPECT_TRUE(groupes->Existe(eleves));
    EXPECT_EQ(net->Journal, QStringList({"Avant S 2"}));

    net->Journal.clear();
    net->SurAvantOperation = nullptr;
    // The hook is still installed, but it refuses only the number of profs.
    groupes->SupprimerArticle(eleves);
    EXPECT_FALSE(groupes->Existe(eleves));
    EXPECT_EQ(net->Journal, QStringList({"Avant S 2", "Journal S 2", "Apres S 2"}));
}

TEST(NetXi, CommandsAreAppliedWithoutTheDelegate)
{
    TBaseRemplie source;
    TBaseEssai base;
    Lire(base.NetGroupes, GroupesAttendus);
    TNetXiUtilisateursEssai* net = base.NetUtilisateurs;
    // The container holds one record in stored form. The reference below looks straight into it,
    // so a change to enregistrement changes what the next command carries.
    TConteneurParametre* conteneur = net->CreerConteneurNet();
    auto& enregistrement = *static_cast<TypeUtilisateurNetEssai*>(conteneur->FAdresseValeur);

    // chloé, as a command made on the source carries her.
    uint32_t ident = 0;
    // Fills both the ident and the container, turning the groups of the table's record into the
    // idents used in transit.
    source.NetUtilisateurs->ArticleEnConteneur(source.Utilisateurs->NumeroParIdent(3), ident, conteneur);
    EXPECT_EQ(ident, 3u);
    EXPECT_EQ(enregistrement.IdentsInvites, (std::array<uint32_t, 2>{2, 1}));
    Ref<IErreur> erreur;
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::C, erreur, ident);
    EXPECT_FALSE(erreur);
    // The ident comes from the command, and the table's counter rises to it: 0 becomes 3 with a
    // single article.
    EXPECT_EQ(base.Utilisateurs->DernierIdent(), 3u);
    const uint32_t chloe = base.Utilisateurs->NumeroParIdent(3);
    ASSERT_NE(chloe, 0u);

    enregistrement.Login = QStringLiteral("chloe");
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::M, erreur, 3);
    EXPECT_FALSE(erreur);
    TypeUtilisateurEssai lu;
    base.Utilisateurs->GetArticle(chloe, lu);
    EXPECT_EQ(lu.Login, QStringLiteral("chloe"));
    EXPECT_EQ(lu.Groupe, 1u);

    // Unknown idents change nothing and report nothing.
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::M, erreur, 8);
    // An article missing on this side may have been deleted meanwhile, so modifying or deleting it
    // counts as done.
    EXPECT_FALSE(erreur);
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::S, erreur, 8);
    EXPECT_FALSE(erreur);

    // A second creation of the same article is refused by the ident index.
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::C, erreur, 3);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Impossible de créer un article (UTILISATEURS) - Erreur = 2"));

    // erreur still holds the refused creation, so the check that follows also shows that a
    // successful command clears it.
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::S, erreur, 3);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(base.Utilisateurs->NombreArticles(), 0);
    // A command leaves no "Journal" entry, since it does not pass through the delegate. The two
    // commands for ident 8 leave no trace at all, the refused creation leaves only its
    // announcement, and the deletion ends with 0 because the article has no number any more.
    EXPECT_EQ(net->Journal,
              QStringList({"Avant C 0", "Apres C 1", "Avant M 1", "Apres M 1", "Avant C 0", "Avant S 1", "Apres S 0"}));

    // While the base is read, commands are neither announced nor followed by ApresOperation.
    net->Journal.clear();
    base.Base.EntrerEtat(EtatNetBase_Lecture);
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::C, erreur, 3);
    EXPECT_FALSE(erreur);
    // In this state the item treats the creation like an article read from a file, and the number
    // 1 freed by the deletion is used again.
    EXPECT_EQ(net->Journal, QStringList({"Lu 1"}));
    net->DetruireConteneurNet(conteneur);
}

TEST(NetXi, AnAnnouncementThatRaisesOnACommandIsTracedAndTheCommandApplied)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("basexi.log"));
    TObjetPossede<TTraceSimple> trace(new TTraceSimple(NomTraceBaseXi, chemin, false, 1, false));
    trace->Activer(1);
    TBaseEssai base;
    Lire(base.NetGroupes, GroupesAttendus);
    TNetXiGroupesEssai* net = base.NetGroupes;
    // The observer refuses, but a command reports a change already decided elsewhere, so it must
    // be applied all the same to keep both sides equal.
    net->SurAvantOperation = [](TypeNetCommande, uint32_t) { throw EAbort(QStringLiteral("refus de l'observateur")); };
    TConteneurParametre* conteneur = net->CreerConteneurNet();
    *static_cast<TypeGroupeEssai*>(conteneur->FAdresseValeur) = {3, QStringLiteral("Invités")};
    Ref<IErreur> erreur;
    net->AppliquerCommandeArticle(conteneur, TypeNetCommande::C, erreur, 3);
    net->DetruireConteneurNet(conteneur);
    EXPECT_FALSE(erreur);
    EXPECT_NE(base.Groupes->NumeroParIdent(3), 0u);
    // Destroys the trace before the file is opened, so that its content is complete and released.
    trace.reset();
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // The 0 is the number announced for a creation. The line ends with CR LF on every platform,
    // hence the comparison of raw bytes.
    EXPECT_EQ(fichier.readAll().toStdString(),
              "SignalerAvantOperation GROUPES 0 : EAbort : refus de l'observateur\r\n");
}

// Groups whose table keeps no current item: the thread's access state does not follow it.
class TXiGroupesSansCourant : public TXiGroupesEssai
{
public:
    // Without a current item, operations on this table do not update the thread's access state, so
    // a status taken from there would belong to another table.
    TGestionCourant_* CreerGestionCourant() override { return nullptr; }
};

TEST(NetXi, ARefusedCommandTellsTheStatusOfItsOwnOperation)
{
    TNetBase netBase(0, nullptr, nullptr, 0);
    TObjetPossede<TXiGroupesSansCourant> groupes(Creer<TXiGroupesSansCourant>());
    ASSERT_EQ(groupes->GestionCourant(), nullptr);
    TObjetPossede<TNetXiGroupesEssai> net(Creer<TNetXiGroupesEssai>(&netBase, groupes.get()));
    Lire(net.get(), GroupesAttendus);
    // The hook works on numbers, so ident 1 is translated first. It makes the deletion in the
    // third case fail.
    groupes->AjouterHook(new THookRefusSuppression(groupes.get(), groupes->NumeroParIdent(1)));
    // Another table, with a current item, leaves the thread's access state at 1.
    TObjetPossede<TXiGroupesEssai> autre(Creer<TXiGroupesEssai>());
    autre->Creer(TypeGroupeEssai{1, QStringLiteral("Autre")});

    struct Cas
    {
        TypeNetCommande Genre;
        TypeGroupeEssai Groupe;
        const char* Message;
    };
    // Each command fails for its own reason: a new ident with a name in use, a rename to a name in
    // use, and the deletion refused by the hook. The statuses 2, 5 and 3 all differ from the 1
    // left in the thread's state, so a message built from that state would show.
    const Cas cas[] = {
        {TypeNetCommande::C, {3, QStringLiteral("Profs")}, "Impossible de créer un article (GROUPES) - Erreur = 2"},
        {TypeNetCommande::M, {2, QStringLiteral("Profs")}, "Impossible de modifier unarticle (GROUPES) - Erreur = 5"},
        {TypeNetCommande::S, {1, QStringLiteral("Profs")}, "Impossible de supprimer un article (GROUPES) - Erreur = 3"},
    };
    TConteneurParametre* conteneur = net->CreerConteneurNet();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Message);
        // Repeated for each case so that the misleading value 1 is in place just before the
        // command.
        ASSERT_TRUE(autre->GestionCourant()->Acceder(1));
        ASSERT_EQ(EtatAccesCourant(), 1);
        *static_cast<TypeGroupeEssai*>(conteneur->FAdresseValeur) = c.Groupe;
        Ref<IErreur> erreur;
        net->AppliquerCommandeArticle(conteneur, c.Genre, erreur, c.Groupe.ident);
        ASSERT_TRUE(erreur);
        EXPECT_EQ(erreur->GetMessage().toStdString(), c.Message);
    }
    net->DetruireConteneurNet(conteneur);
    // None of the three refused commands may have left a partial change.
    EXPECT_EQ(
        ParIdent<TypeGroupeEssai>(groupes.get()),
        (std::map<uint32_t, TypeGroupeEssai>{{1, {1, QStringLiteral("Profs")}}, {2, {2, QStringLiteral("Élèves")}}}));
}

TEST(NetXi, TheDummyDelegateStillGivesIdents)
{
    TBaseEssai base;
    // The real item must be gone before the dummy takes its place; the pointer is cleared so that
    // it does not refer to a freed object.
    TObject::Free(base.NetGroupes);
    base.NetGroupes = nullptr;
    Ref<IPersistanceXi> bidon = CreerRef<TPersistanceBidonPourIdentsAuto>(base.Groupes);
    base.Groupes->SetPersistance(bidon);
    EXPECT_EQ(bidon->GetNom(), base.Groupes->ClassName() + QStringLiteral("_tmp"));
    TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
    const uint32_t profs = base.Groupes->CreerArticle(groupe);
    EXPECT_EQ(groupe.ident, 1u);
    groupe = {0, QStringLiteral("Profs")};
    // With the dummy a refusal raises the table's own exception and not a result naming an item.
    // The ident prepared for it is not used up, and the counter stays at 1.
    EXPECT_THROW(base.Groupes->CreerArticle(groupe), EExceptionCreationImpossible);
    EXPECT_EQ(base.Groupes->DernierIdent(), 1u);
    groupe = {1, QStringLiteral("Enseignants")};
    base.Groupes->ModifierArticle(profs, groupe);
    base.Groupes->SupprimerArticle(profs);
    EXPECT_EQ(base.Groupes->NombreArticles(), 0);
    // The delegate, called directly with a number that is free again, raises instead of ignoring
    // the request.
    EXPECT_THROW(bidon->SupprimerArticle(profs), EExceptionArticleInexistant);
    // Takes the dummy off again so that the table holds no delegate when the base is taken down.
    base.Groupes->SetPersistance(nullptr);
}

namespace {

// Records the order of its calls as a letter and a value: P for the preparation and C for the
// creation, with 1 while a stream is read and 0 otherwise, then F with the number passed to the
// completion. The list belongs to the test.
class TGestionnaireEssai : public TGestionnaireArticlesInitiaux
{
public:
    explicit TGestionnaireEssai(QStringList* AEtapes) : FEtapes(AEtapes) {}
    void PreparerArticlesInitiaux(bool ALectureStream) override
    {
        FEtapes->push_back(QStringLiteral("P%1").arg(ALectureStream));
    }
    void CreerArticlesInitiaux(bool ALectureStream) override
    {
        FEtapes->push_back(QStringLiteral("C%1").arg(ALectureStream));
    }
    void CompleterArticlesInitiaux(int32_t ANombre) override { FEtapes->push_back(QStringLiteral("F%1").arg(ANombre)); }

private:
    QStringList* FEtapes;
};

class TVerificationEssai : public TObjetInterfacable, public IConvertisseurPostTable
{
    ORV_CLASSE(TVerificationEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConvertisseurPostTable)
public:
    TVerificationEssai() : TObjetInterfacable(false) {}
    void TraiterTable(TClassXiCS, Ref<IErreur>& AErreur) override
    {
        // Fails each time it is run, so its message proves that the converter was called.
        AErreur = Ref<IErreur>(CreerRef<TErreur>(QStringLiteral("refus")));
    }
};

} // namespace

TEST(NetXi, AfterATableIsReadItsBuiltInArticlesAndPostTableConvertersRun)
{
    for (bool flux : {false, true}) {
        TBaseEssai base;
        QStringList etapes;
        base.BaseXi->AjouterGestionnaireArticlesInitiaux(
            typeid(*base.Utilisateurs), Ref<IGestionnaireArticlesInitiaux>(CreerRef<TGestionnaireEssai>(&etapes)));
        TDictionnaireConvertisseurs convertisseurs;
        // Registered for the users' table only. Both items receive the same dictionary, yet
        // reading the groups must raise nothing.
        convertisseurs.AjouterConvertisseurPostTable(QStringLiteral("Verification"), Creer<TVerificationEssai>(),
                                                     {TClassXiCS(typeid(*base.Utilisateurs))});
        base.NetGroupes->SetConvertisseurs(&convertisseurs);
        base.NetUtilisateurs->SetConvertisseurs(&convertisseurs);
        if (flux)
            base.Base.EntrerEtat(EtatNetBase_LectureFlux);
        Lire(base.NetGroupes, GroupesAttendus);
        try {
            Lire(base.NetUtilisateurs, UtilisateursAttendus);
            FAIL() << "no exception";
        } catch (const EExceptionDeserializationNetDonnee& E) {
            // The converter's error does not undo the read; it is gathered and raised once the
            // table and its built-in articles are done.
            EXPECT_EQ(TousMessages(E.Resultat()), "Erreur convertisseurs PostTable UTILISATEURS | Erreurs | refus");
        }
        // While a stream is read the built-in articles are not completed.
        EXPECT_EQ(etapes, flux ? QStringList({"P1", "C1"}) : QStringList({"P0", "C0", "F3"}));
    }
}

} // namespace orv
