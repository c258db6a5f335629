/*
 * Checks the stored form of the user base at byte level, in both directions. Small helpers build
 * the expected file piece by piece; the tests compare that with what OctetsEcrits writes, or hand
 * intact, older and damaged variants to LireOctetsFichier. The offsets patched by the tests follow
 * from one layout: a 276-byte header, the table count at 276, flags at 280, the identifier field
 * at 284, the PARAM block at 324 and the first section at 337. A change in the size of one part
 * moves those behind it, so the numbers must be revised together.
 */
#include "tables/file/tests/NetBaseEssai.h"

#include "tables/file/NetException.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv {

namespace {

// Gives the four bytes in the host's own order, so the expected files hold only on a little-endian
// machine: 2 becomes 02 00 00 00. The QByteArray copies them, which lets the local value go.
QByteArray EntierNetFormattersBaseUtilisateurs(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

QByteArray ChaineNetFormattersBaseUtilisateurs(const QString& ATexte)
{
    // The length in front counts UTF-8 bytes and not characters: "Élèves" has six letters but is
    // stored with the length 8.
    const QByteArray utf8 = ATexte.toUtf8();
    return EntierNetFormattersBaseUtilisateurs(int32_t(utf8.size())) + utf8;
}

// A length byte, the text, zeros up to ATaille bytes in all.
QByteArray ChaineCourte(const QByteArray& ATexte, int ATaille)
{
    // The text may take at most ATaille - 1 bytes, as the length byte counts in the total. "ESSAI"
    // in a 256-byte field gives the byte 5, the five letters and 250 zeros.
    return char(ATexte.size()) + ATexte + QByteArray(ATaille - 1 - ATexte.size(), '\0');
}

// The 276-byte file header of the user base's files.
QByteArray EnteteFichier(uint8_t ASousVersion, const QByteArray& AProduit, std::array<uint32_t, 4> AVersion)
{
    // The sizes add up to 3 + 1 + 256 + 4 * 4 = 276 bytes. The explicit length 3 takes the
    // signature as raw bytes instead of relying on a terminating zero.
    QByteArray octets("\x55\x01\x01", 3);
    octets += char(ASousVersion);
    octets += ChaineCourte(AProduit, 256);
    for (uint32_t numero : AVersion)
        octets += EntierNetFormattersBaseUtilisateurs(int32_t(numero));
    return octets;
}

// A section is three length-prefixed strings, the size of the content and the content itself. The
// size covers only AContenu, which is what lets a reader skip a section it does not know.
QByteArray SectionDonnee(const QString& ANom, const QString& AClasse, const QByteArray& AContenu)
{
    return ChaineNetFormattersBaseUtilisateurs(QStringLiteral("DATA")) + ChaineNetFormattersBaseUtilisateurs(ANom) +
           ChaineNetFormattersBaseUtilisateurs(AClasse) +
           EntierNetFormattersBaseUtilisateurs(int32_t(AContenu.size())) + AContenu;
}

// One group as its table stores it: the marker "ArTi", the ident, the name.
QByteArray ArticleGroupe(uint32_t AIdent, const QString& ANom)
{
    // On a little-endian host 0x69547241 is stored as 41 72 54 69, which reads "ArTi".
    return EntierNetFormattersBaseUtilisateurs(0x69547241) + EntierNetFormattersBaseUtilisateurs(int32_t(AIdent)) +
           ChaineNetFormattersBaseUtilisateurs(ANom);
}

// 36 characters and two braces make 38, the longest identifier the current format accepts; tests
// append to this value to go past the limit.
const QString Identifiant = QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");

// Groups "Profs" and "Élèves"; users alice (no group), chloé (Profs, invited to Élèves and
// Profs) and eve (Élèves).
void Remplir(TNetBaseEssai* ABase)
{
    // Groups come first because the users refer to them through the values CreerArticle returns.
    TypeGroupeEssai profs{0, QStringLiteral("Profs")};
    TypeGroupeEssai eleves{0, QStringLiteral("Élèves")};
    const uint32_t p = ABase->Groupes()->CreerArticle(profs);
    const uint32_t e = ABase->Groupes()->CreerArticle(eleves);
    // Each user is taken by value: the elements of an initializer list are const, while
    // CreerArticle works on a modifiable record, whose ident starts at 0.
    for (TypeUtilisateurEssai utilisateur :
         {TypeUtilisateurEssai{0, QStringLiteral("alice"), {}, 0, {}},
          TypeUtilisateurEssai{0, QStringLiteral("chloé"), {QStringLiteral("c")}, p, {e, p}},
          TypeUtilisateurEssai{0, QStringLiteral("eve"), {}, e, {}}})
        ABase->Utilisateurs()->CreerArticle(utilisateur);
}

// The bases of one test share this Instanciateur, so a change to its OptionsBase affects the bases
// made afterwards. A new fixture is built for each test, and nothing leaks from one to the next.
struct FormatFichier : ::testing::Test
{
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();

    // A base of the application's version with its identifier and both header flags.
    std::unique_ptr<TPaireBasesEssai> NouvelleBase()
    {
        auto paire = std::make_unique<TPaireBasesEssai>(Instanciateur);
        (*paire)->SetVersion((*paire)->GetVersionApplication(), true);
        (*paire)->SetIdentifiant(Identifiant);
        (*paire)->SetDrapeauxEntete(3);
        return paire;
    }
    // The messages of a failed read, from the top down.
    static QStringList MessagesAbandon(TNetBase* ABase, const QByteArray& AOctets)
    {
        // Returns "lu" when the read ends without an abort, so one comparison covers success and
        // failure. Another type of exception is not caught here and fails the test. The non-fatal
        // error left in erreur is ignored; tests interested in it call LireOctetsFichier
        // themselves.
        Ref<IErreur> erreur;
        try {
            LireOctetsFichier(ABase, AOctets, erreur);
        } catch (const EExceptionAbandonLecture& e) {
            // The result's own message goes first because GetTousSousResultats gives only those
            // below it.
            QStringList messages{e.Resultat()->GetMessage()};
            for (const Ref<IResultat>& r : e.Resultat()->GetTousSousResultats())
                messages.push_back(r->GetMessage());
            return messages;
        }
        return {QStringLiteral("lu")};
    }
};

} // namespace

TEST_F(FormatFichier, TheBytesOfAnEmptyBaseFollowTheLayout)
{
    auto paire = NouvelleBase();
    const QByteArray octets = OctetsEcrits(paire->Base.get());

    QByteArray attendu = EnteteFichier(2, "ESSAI", {1, 2, 0, 0});
    ASSERT_EQ(attendu.size(), 276);
    // The table count 2, the flags 3 and the 40-byte identifier field add 48 bytes: 276 + 48 =
    // 324.
    attendu += EntierNetFormattersBaseUtilisateurs(2) + EntierNetFormattersBaseUtilisateurs(3) +
               ChaineCourte(Identifiant.toLatin1(), 40);
    ASSERT_EQ(attendu.size(), 324);
    // "PARAM" takes 4 + 5 bytes and its zero size 4 more, which puts the size field at 333 and the
    // first section at 337.
    attendu += ChaineNetFormattersBaseUtilisateurs(QStringLiteral("PARAM")) + EntierNetFormattersBaseUtilisateurs(0);
    ASSERT_EQ(attendu.size(), 337);
    // Even an empty table has eight bytes of content: its last ident, then its number of articles.
    const QByteArray tableVide = EntierNetFormattersBaseUtilisateurs(0) + EntierNetFormattersBaseUtilisateurs(0);
    attendu += SectionDonnee(QStringLiteral("GROUPES"), QStringLiteral("TNetXiGroupesBaseEssai"), tableVide);
    attendu += SectionDonnee(QStringLiteral("UTILISATEURS"), QStringLiteral("TNetXiUtilisateursBaseEssai"), tableVide);
    // Compared as spaced hex so that a failure shows which byte differs.
    EXPECT_EQ(octets.toHex(' '), attendu.toHex(' '));

    // Without its identifier (option 13) the field is zero.
    Instanciateur->OptionsBase = 1u << OptionNetBase_SansIdentifiant;
    auto sans = NouvelleBase();
    EXPECT_EQ(OctetsEcrits(sans->Base.get()).mid(284, 40), QByteArray(40, '\0'));
}

TEST_F(FormatFichier, WriteReadWriteGivesTheSameBytes)
{
    auto source = NouvelleBase();
    Remplir(source->Base.get());
    const QByteArray premiere = OctetsEcrits(source->Base.get());

    // Reads into a second, empty base, so that what is found there can only come from the bytes.
    TPaireBasesEssai lue(Instanciateur);
    Ref<IErreur> erreur;
    LireOctetsFichier(lue.Base.get(), premiere, erreur);
    // The message is built only when the expectation fails, that is when erreur is set, so the
    // null reference of a good read is never followed.
    EXPECT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_TRUE(lue->EstChargee());
    EXPECT_EQ(lue->GetIdentifiant(), Identifiant);
    EXPECT_EQ(lue->GetDrapeauxEntete(), 3u);
    EXPECT_EQ(lue->GetVersionFichier(), (TypeVersion{1, 2, 0, 0}));
    EXPECT_EQ(ParIdent(lue->Groupes()), ParIdent(source->Base->Groupes()));
    EXPECT_EQ(ParIdent(lue->Utilisateurs()), ParIdent(source->Base->Utilisateurs()));
    EXPECT_EQ(lue->Groupes()->DernierIdent(), 2u);
    // Equal bytes also cover what the comparisons above leave out, such as the order of articles
    // and sections.
    EXPECT_EQ(OctetsEcrits(lue.Base.get()), premiere);
    // The hook has run once for the read, and writing the base again has added nothing to the
    // journal.
    EXPECT_EQ(lue->Journal, QStringList{"ApresLectureDonnees"});
}

TEST_F(FormatFichier, FilesOfVersions10And11AreRead)
{
    // The last ident is 4 although there is one article: the counter comes from the file and is
    // not the number of articles.
    const QByteArray groupes = EntierNetFormattersBaseUtilisateurs(4) + EntierNetFormattersBaseUtilisateurs(1) +
                               ArticleGroupe(4, QStringLiteral("Profs"));
    const QByteArray parametres =
        ChaineNetFormattersBaseUtilisateurs(QStringLiteral("PARAM")) + EntierNetFormattersBaseUtilisateurs(0);

    // 1.0: the count alone; the users' item is not of that version, its table gets its
    // built-in article.
    {
        TPaireBasesEssai base(Instanciateur);
        // The base receives a second reference to the same handler, so the test can still read how
        // often it was called.
        auto initiaux = CreerRef<TArticlesInitiauxUtilisateursEssai>(base->Utilisateurs());
        base->GetBaseXi()->AjouterGestionnaireArticlesInitiaux(typeid(TXiUtilisateursEssai),
                                                               Ref<IGestionnaireArticlesInitiaux>(initiaux.get()));
        // Set before the read so that the 0 expected afterwards proves that a file without flags
        // resets them.
        base->SetDrapeauxEntete(3);
        // The section names the class TNetXiGroupesEssai, where a current write names
        // TNetXiGroupesBaseEssai; the table must be found under the older name too.
        const QByteArray fichier =
            EnteteFichier(0, "ESSAI", {1, 0, 0, 0}) + EntierNetFormattersBaseUtilisateurs(1) + parametres +
            SectionDonnee(QStringLiteral("GROUPES"), QStringLiteral("TNetXiGroupesEssai"), groupes);
        Ref<IErreur> erreur;
        LireOctetsFichier(base.Base.get(), fichier, erreur);
        EXPECT_FALSE(erreur);
        EXPECT_EQ(base->GetVersion(), (TypeVersion{1, 0, 0, 0}));
        EXPECT_TRUE(base->GetIdentifiant().isEmpty());
        EXPECT_EQ(base->GetDrapeauxEntete(), 0u);
        ASSERT_EQ(base->Groupes()->NombreArticles(), 1);
        EXPECT_EQ(base->Groupes()->DernierIdent(), 4u);
        EXPECT_EQ(initiaux->Appels, 1);
        EXPECT_EQ(base->Utilisateurs()->NombreArticles(), 1);
    }
    // 1.1: the count and the identifier, no flags; a table the file holds gets no built-in
    // article from the database.
    {
        TPaireBasesEssai base(Instanciateur);
        auto initiaux = CreerRef<TArticlesInitiauxUtilisateursEssai>(base->Utilisateurs());
        base->GetBaseXi()->AjouterGestionnaireArticlesInitiaux(typeid(TXiUtilisateursEssai),
                                                               Ref<IGestionnaireArticlesInitiaux>(initiaux.get()));
        base->SetDrapeauxEntete(3);
        const QByteArray fichier =
            EnteteFichier(1, "ESSAI", {1, 1, 0, 0}) + EntierNetFormattersBaseUtilisateurs(2) +
            ChaineCourte(Identifiant.toLatin1(), 40) + parametres +
            SectionDonnee(QStringLiteral("GROUPES"), QStringLiteral("TNetXiGroupesEssai"), groupes) +
            SectionDonnee(QStringLiteral("UTILISATEURS"), QStringLiteral("TNetXiUtilisateursEssai"),
                          EntierNetFormattersBaseUtilisateurs(0) + EntierNetFormattersBaseUtilisateurs(0));
        Ref<IErreur> erreur;
        LireOctetsFichier(base.Base.get(), fichier, erreur);
        EXPECT_FALSE(erreur);
        EXPECT_EQ(base->GetIdentifiant(), Identifiant);
        EXPECT_EQ(base->GetDrapeauxEntete(), 0u);
        EXPECT_EQ(base->Groupes()->NombreArticles(), 1);
        // Once, by the users' item itself after its read.
        EXPECT_EQ(initiaux->Appels, 1);
    }
    // 1.1 may fill the identifier's field: it is cut to an identifier's length, where a later
    // version refuses it.
    {
        TPaireBasesEssai base(Instanciateur);
        // With the "X" the text has 39 characters and fills the 40-byte field behind its length
        // byte. The read keeps the first 38, which are Identifiant again.
        const QByteArray fichier =
            EnteteFichier(1, "ESSAI", {1, 1, 0, 0}) + EntierNetFormattersBaseUtilisateurs(1) +
            ChaineCourte(Identifiant.toLatin1() + "X", 40) + parametres +
            SectionDonnee(QStringLiteral("GROUPES"), QStringLiteral("TNetXiGroupesEssai"), groupes);
        Ref<IErreur> erreur;
        LireOctetsFichier(base.Base.get(), fichier, erreur);
        EXPECT_FALSE(erreur);
        EXPECT_EQ(base->GetIdentifiant(), Identifiant);
    }
}

TEST_F(FormatFichier, TheProductNameMustBeTheBases)
{
    auto autre = NouvelleBase();
    autre->Base->VersionApplication = TypeVersion({1, 2, 0, 0}, QStringLiteral("AUTRE"));
    const QByteArray octets = OctetsEcrits(autre->Base.get());

    TPaireBasesEssai base(Instanciateur);
    EXPECT_TRUE(MessagesAbandon(base.Base.get(), octets)
                    .contains(QStringLiteral("Fichier profils avec mauvais nom de produit")));
    EXPECT_FALSE(base->EstChargee());
    // The same base is read again after its refusal, which also shows that an aborted read leaves
    // it usable.
    base->ProduitsAcceptes.insert(QStringLiteral("AUTRE"));
    EXPECT_EQ(MessagesAbandon(base.Base.get(), octets), QStringList{"lu"});

    // The base's own name in any case is accepted.
    autre->Base->VersionApplication.NomApplication = QStringLiteral("essai");
    TPaireBasesEssai minuscule(Instanciateur);
    EXPECT_EQ(MessagesAbandon(minuscule.Base.get(), OctetsEcrits(autre->Base.get())), QStringList{"lu"});
}

TEST_F(FormatFichier, DamagedFilesAreRefusedWithTheirReason)
{
    auto source = NouvelleBase();
    Remplir(source->Base.get());
    const QByteArray bon = OctetsEcrits(source->Base.get());
    const int debutGroupes = 337;
    const int tailleGroupes = debutGroupes + 8 + 11 + 4 + 22; // the size field of the GROUPES section
    // Copied with memcpy because the field, at offset 382, need not be aligned for an int32_t.
    int32_t taille = 0;
    std::memcpy(&taille, bon.constData() + tailleGroupes, 4);
    // Overwrites as many bytes as it is given and keeps the file's length, so the offsets stay
    // valid. It works on a copy, and bon serves each case unchanged.
    auto modifie = [&](int APosition, const QByteArray& AOctets) {
        QByteArray octets = bon;
        octets.replace(APosition, AOctets.size(), AOctets);
        return octets;
    };
    // Header damage shares this message: a file cut at 200 bytes, and a PARAM size that is
    // negative or beyond the end.
    const QString entete = QStringLiteral("LireEnteteFichier %1 : Erreur chargement");
    struct Cas
    {
        const char* Nom;
        QByteArray Octets;
        QString Message;
    };
    // One field is damaged per case. The byte C8 at 284 announces 200 characters and 27 announces
    // 39, one more than allowed. A count of 3 or 1 for two tables gives the same message, as does
    // a section size wrong by one either way. A negative or huge size is refused against the bytes
    // that remain after the size field, hence the - 4. The last case stops at byte 379, with 19 of
    // the 22 letters of the class name.
    const Cas cas[] = {
        {"signature", modifie(0, "\x56\x01"), QStringLiteral("TNetFichier.Lire : Format de fichier inconnu")},
        {"entête court", bon.left(200), entete},
        {"identifiant trop long", modifie(284, "\xC8"),
         QStringLiteral("Identifiant de base de 200 caractères (38 au plus)")},
        {"identifiant remplissant le champ", modifie(284, "\x27"),
         QStringLiteral("Identifiant de base de 39 caractères (38 au plus)")},
        {"paramètres au-delà de la fin", modifie(333, EntierNetFormattersBaseUtilisateurs(1 << 30)), entete},
        {"paramètres négatifs", modifie(333, EntierNetFormattersBaseUtilisateurs(-4)), entete},
        {"plus de tables annoncées", modifie(276, EntierNetFormattersBaseUtilisateurs(3)),
         QStringLiteral("Nombre de tables lues inférieur au nombre de tables écrites")},
        {"moins de tables annoncées", modifie(276, EntierNetFormattersBaseUtilisateurs(1)),
         QStringLiteral("Nombre de tables lues inférieur au nombre de tables écrites")},
        {"taille plus grande", modifie(tailleGroupes, EntierNetFormattersBaseUtilisateurs(taille + 1)),
         QStringLiteral("Différence de taille écrite et lue de la netdonnee GROUPES")},
        {"taille plus petite", modifie(tailleGroupes, EntierNetFormattersBaseUtilisateurs(taille - 1)),
         QStringLiteral("Différence de taille écrite et lue de la netdonnee GROUPES")},
        {"taille négative", modifie(tailleGroupes, EntierNetFormattersBaseUtilisateurs(-1)),
         QStringLiteral("Taille incorrecte de la netdonnee GROUPES : -1 octets annoncés, %1 restent")
             .arg(bon.size() - tailleGroupes - 4)},
        {"taille énorme", modifie(tailleGroupes, EntierNetFormattersBaseUtilisateurs(0x7FFFFFFF)),
         QStringLiteral("Taille incorrecte de la netdonnee GROUPES : 2147483647 octets annoncés, %1 restent")
             .arg(bon.size() - tailleGroupes - 4)},
        {"nom de section coupé", bon.left(tailleGroupes - 3), QStringLiteral("Section de données incomplète dans %1")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TPaireBasesEssai base(Instanciateur);
        const QStringList messages = MessagesAbandon(base.Base.get(), c.Octets);
        // A "%1" still present stands for the file name, known only once the base exists. The
        // messages on sizes have had theirs replaced in the table and are taken as they are.
        const QString attendu =
            c.Message.contains(QStringLiteral("%1")) ? c.Message.arg(base->GetNomFichier()) : c.Message;
        EXPECT_TRUE(messages.contains(attendu)) << messages.join(QStringLiteral(" | ")).toStdString();
        // The general message comes first and the precise reason lies below it, which is why the
        // reason is searched for in the whole list.
        EXPECT_EQ(messages.value(0), QStringLiteral("Erreur lecture base"));
        EXPECT_FALSE(base->EstChargee());
        // A failed read must also leave the reading state, or the base would go on behaving as if
        // it were being read.
        EXPECT_FALSE(base->ContientEtat(EtatNetBase_Lecture));
    }
}

TEST_F(FormatFichier, AnItemNoLongerKnownIsPassedOverWithItsMessage)
{
    auto source = NouvelleBase();
    Remplir(source->Base.get());
    QByteArray octets = OctetsEcrits(source->Base.get());
    const QByteArray ancien = SectionDonnee(QStringLiteral("ANCIEN"), QStringLiteral("TNetAncien"), QByteArray("abc"));
    // Inserted before GROUPES, so the sections behind it are found only if exactly its three
    // content bytes are passed over. The count at 276 lies before the insertion and keeps its
    // place.
    octets.insert(337, ancien);
    octets.replace(276, 4, EntierNetFormattersBaseUtilisateurs(3));

    TPaireBasesEssai base(Instanciateur);
    Ref<IErreur> erreur;
    LireOctetsFichier(base.Base.get(), octets, erreur);
    // An unknown section is reported through erreur without an exception: the read goes on and the
    // base ends up loaded.
    ASSERT_TRUE(erreur);
    QStringList messages;
    for (const Ref<IResultat>& r : erreur->GetTousSousResultats())
        messages.push_back(r->GetMessage());
    EXPECT_TRUE(messages.contains(
        QStringLiteral("La netdonnee ANCIEN est écrite dans le fichier mais n'est plus connue (peut-être normal)")))
        << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(base->EstChargee());
    EXPECT_EQ(ParIdent(base->Utilisateurs()), ParIdent(source->Base->Utilisateurs()));
}

TEST_F(FormatFichier, TheVersionOfAFileIsReadWithoutMovingTheStream)
{
    auto source = NouvelleBase();
    const QByteArray octets = OctetsEcrits(source->Base.get());
    Ref<IListeNetFormatterClass> liste = CreerRef<TListeNetFormatterClassBaseUtilisateurs>();
    TMemoryStream flux(octets);
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    // An arbitrary position past the start: the header must be read from the beginning of the
    // stream and the position put back afterwards.
    flux.SetPosition(9);
    // The outputs start null or zero, so the values checked below must have been set by the call.
    TClass classe = nullptr;
    TypeVersion version;
    uint8_t genre = 0;
    EXPECT_EQ(liste->IdentifierFlux(formateur.get(), QStringLiteral(".profils"), classe, version, genre), 1);
    EXPECT_EQ(classe, TNetFormatterBaseUtilisateurs::Classe());
    EXPECT_EQ(version, (TypeVersion{1, 2, 0, 0}));
    EXPECT_EQ(version.NomApplication, QStringLiteral("ESSAI"));
    EXPECT_EQ(genre, 5);
    EXPECT_EQ(flux.GetPosition(), 9);

    // One byte short of the 276-byte header, the largest cut that must still be answered with -1
    // and not 1.
    TMemoryStream court(octets.left(275));
    TObjetPossede<TBinaryFormatter> surCourt(Creer<TBinaryFormatter>(TEncoding::UTF8(), &court, false));
    EXPECT_EQ(liste->IdentifierFlux(surCourt.get(), QStringLiteral(".profils"), classe, version, genre), -1);
}

} // namespace orv
