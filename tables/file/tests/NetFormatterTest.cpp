/*
 * Checks what a formatter does by default, how one is built over a database file or over another
 * formatter, and how a list of classes picks the one that can read a file. Two small formatter
 * classes support this: one recognises a signature and reads a version, the other records what it
 * is offered and is asked first. Most checks run on files held in memory, while identification by
 * path uses a temporary directory. The database file of the tests only borrows its open file,
 * which must therefore outlive it.
 */
#include "tables/file/NetFormatter.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/ListeNetFormatterClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orv {

namespace {

// A file class: the signature "OV", then three 32-bit version numbers.
class TFormateurEssai : public TNetFormatter
{
    ORV_CLASSE(TFormateurEssai, TNetFormatter)
public:
    using TNetFormatter::TNetFormatter;
    // The first two bytes read as a little-endian word: 'O' is 0x4F and gives the low byte, 'V' is
    // 0x56 and gives the high byte.
    static constexpr uint16_t Signature = 0x564F;

    static bool AccepteFichier(uint16_t ASignature, const QString&, IFormatter*) { return ASignature == Signature; }
    static uint8_t GenreBase() { return 7; }

    // Leaves the stream after the header: the caller puts the position back.
    int32_t LireVersionFichier(TypeVersion& AVersion, uint8_t& AGenre) override
    {
        // A file too short for a version is not this class's: answered, not raised.
        TSondeFormateur sonde(this);
        // Skips the two signature bytes. The three numbers fill bytes 2 to 13, so a whole header
        // takes 14 bytes. With only 8 bytes, the first number is read, two bytes remain for the
        // second, and the answer is -1.
        GetFlux()->SetPosition(2);
        uint32_t numeros[3];
        for (uint32_t& numero : numeros)
            if (ReadCardinal(numero) < 0)
                return -1;
        // Set only once the three numbers are read, so a file that is too short leaves both
        // outputs untouched.
        AVersion = TypeVersion{numeros[0], numeros[1], numeros[2]};
        AGenre = GenreBase();
        return 1;
    }
};

// Records what it is offered and accepts only the extension ".temoin".
class TFormateurTemoin : public TNetFormatter
{
    ORV_CLASSE(TFormateurTemoin, TNetFormatter)
public:
    using TNetFormatter::TNetFormatter;
    // Shared by the whole program, so a test has to clear it before counting offers.
    static inline std::vector<std::pair<uint16_t, QString>> Offres;

    // The offer is noted before the decision, so refused files are recorded too.
    static bool AccepteFichier(uint16_t ASignature, const QString& AExtension, IFormatter*)
    {
        Offres.emplace_back(ASignature, AExtension);
        return AExtension == QStringLiteral(".temoin");
    }
    // No version can be read, so a file claimed by this class is identified with its class but
    // with the code -1.
    int32_t LireVersionFichier(TypeVersion&, uint8_t&) override { return -1; }
};

class TListeEssai : public TListeNetFormatterClass
{
    ORV_CLASSE(TListeEssai, TListeNetFormatterClass)
protected:
    // The order of the reading classes matters: the witness comes first, so it sees each file
    // offered and wins on ".temoin" even when the signature would suit the other class.
    void DeclarerClasses() override
    {
        FClasseParDefaut = TFormateurEssai::Classe();
        FClassesLecture = {TFormateurTemoin::Classe(), TFormateurEssai::Classe()};
    }
};

// A database file over an open file that the test owns.
class TFichierNetBaseEssai : public TFichierNetBase
{
    ORV_CLASSE(TFichierNetBaseEssai, TFichierNetBase)
public:
    // AFichier may be null, which gives a database file with nothing open.
    TFichierNetBaseEssai(TFichierReseau* AFichier, const QString& AExtension)
        : TFichierNetBase(nullptr, TBinaryFormatter::Classe())
    {
        SetExtension(AExtension);
        SetFichierReseau(AFichier);
    }
    // Detaches the test's file first, so the inherited destructor no longer holds it.
    ~TFichierNetBaseEssai() override { SetFichierReseau(nullptr); }
};

// Each number is copied as its 4 bytes in memory, in the machine's own order, giving 2 + 12 = 14
// bytes.
QByteArray Entete(uint32_t AMajeur, uint32_t AMineur, uint32_t ARelease)
{
    QByteArray octets("OV");
    for (uint32_t n : {AMajeur, AMineur, ARelease})
        octets.append(reinterpret_cast<const char*>(&n), 4);
    return octets;
}

// The encoding is a parameter so that a test can start from one that differs from the formatter
// class's and see it change.
TObjetPossede<TFichierReseau> EnMemoire(const QByteArray& AOctets, const TEncoding* AEncodage = TEncoding::UTF8())
{
    TObjetPossede<TFichierReseau> fichier(
        Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    fichier->SetEncodage(AEncodage);
    return fichier;
}

} // namespace

TEST(NetFormatter, BaseReadsAndWritesNoSection)
{
    auto fichier = EnMemoire(QByteArray());
    Ref<TFichierNetBaseEssai> base = CreerRef<TFichierNetBaseEssai>(fichier.get(), QStringLiteral(".profils"));
    TObjetPossede<TNetFormatter> formateur(TNetFormatter::CreerSurFichier(TNetFormatter::Classe(), base.get()));
    EXPECT_EQ(formateur->GetFichier(), static_cast<IFichierNetBase*>(base.get()));
    EXPECT_EQ(formateur->GetFlux(), fichier->GetFlux());

    // The error is set beforehand, so finding it null afterwards proves that the call clears it.
    Ref<IErreur> erreur = CreerRef<TErreur>(QStringLiteral("avant"));
    formateur->LireEnteteFichier(erreur);
    EXPECT_FALSE(erreur);
    EXPECT_FALSE(formateur->EstSectionDonnee());
    EXPECT_FALSE(formateur->EstSectionCommande());
    // An address used only as a recognisable non-null value and compared as a pointer.
    // LireNetDonnee must leave it as it is, whereas LireCommande must put null in its own
    // argument.
    auto* donnee = reinterpret_cast<TCustomNetDonnee*>(&erreur);
    formateur->LireNetDonnee(donnee, erreur);
    EXPECT_EQ(donnee, reinterpret_cast<TCustomNetDonnee*>(&erreur));
    auto* commande = reinterpret_cast<TCommandeModification*>(&erreur);
    formateur->LireCommande(commande, erreur);
    EXPECT_EQ(commande, nullptr);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto ecrire : {+[](TNetFormatter&f, Ref<IErreur>&e) { f.EcrireEnteteFichier(e); },
                        +[](TNetFormatter&f, Ref<IErreur>&e) { f.EcrireNetDonnee(nullptr, e); },
                        +[](TNetFormatter&f, Ref<IErreur>&e) { f.EcrireCommande(nullptr, e); }}) {
        erreur = CreerRef<TErreur>(QStringLiteral("avant"));
        ecrire(*formateur, erreur);
        EXPECT_FALSE(erreur);
    }
    // Still empty after the three writing calls: the defaults put nothing in the stream.
    EXPECT_EQ(fichier->GetFlux()->GetSize(), 0);

    QString courant;
    Ref<INetTranslateurNomNetDonnee> traducteur = Supports<INetTranslateurNomNetDonnee>(formateur->AsIInterface());
    ASSERT_TRUE(traducteur);
    // The default translation answers the name it was given.
    traducteur->TraduireNomNetDonnee(QStringLiteral("UTILISATEURS"), courant);
    EXPECT_EQ(courant, QStringLiteral("UTILISATEURS"));
    EXPECT_TRUE(Supports<INetFormatter>(formateur->AsIInterface()));
    EXPECT_EQ(formateur->ValeurFichier(), 0);

    TypeVersion version;
    uint8_t genre = 0;
    // Reading a version and giving a kind have no default: the base class raises for both, and
    // only a derived class such as TFormateurEssai answers.
    EXPECT_THROW(formateur->LireVersionFichier(version, genre), EAbstractError);
    EXPECT_THROW(TNetFormatter::GenreBaseDe(TNetFormatter::Classe()), EAbstractError);
    EXPECT_EQ(TNetFormatter::GenreBaseDe(TFormateurEssai::Classe()), 7);
    EXPECT_EQ(TNetFormatter::EncodageFichierDe(TFormateurEssai::Classe()), TEncoding::UTF8());
    // A class that is not a TNetFormatter is refused by a cast error, not by the abstract one.
    EXPECT_THROW(TNetFormatter::GenreBaseDe(TBinaryFormatter::Classe()), EInvalidCast);
}

TEST(NetFormatter, BuiltOnAFileOrOnAnotherFormatter)
{
    // On a database file: the open file takes the class's encoding, the formatter writes into
    // its stream without owning it.
    auto fichier = EnMemoire(QByteArray(), TEncoding::ASCII());
    Ref<TFichierNetBaseEssai> base = CreerRef<TFichierNetBaseEssai>(fichier.get(), QStringLiteral(".profils"));
    {
        // The inner scope destroys the formatter before the stream is measured, which shows that
        // the stream survives it.
        TObjetPossede<TNetFormatter> formateur(TNetFormatter::CreerSurFichier(TFormateurEssai::Classe(), base.get()));
        EXPECT_EQ(formateur->ClassType(), TFormateurEssai::Classe());
        EXPECT_EQ(fichier->GetEncodage(), TEncoding::UTF8());
        EXPECT_EQ(formateur->GetEncodage(), TEncoding::UTF8());
        formateur->WriteString(QStringLiteral("é"));
    }
    // In UTF-8 "é" takes two bytes, and WriteString adds four of its own. Text left in ASCII would
    // take one byte and give 5, so the size also confirms the encoding.
    EXPECT_EQ(fichier->GetFlux()->GetSize(), 6);

    // On another formatter: its encoding and its stream.
    fichier->SetEncodage(TEncoding::ASCII());
    {
        TObjetPossede<TNetFormatter> formateur(
            TNetFormatter::CreerSurFormateur(TFormateurEssai::Classe(), fichier.get()));
        EXPECT_EQ(formateur->GetEncodage(), TEncoding::ASCII());
        // Built from a formatter, it has no database file behind it.
        EXPECT_EQ(formateur->GetFichier(), nullptr);
        formateur->WriteByte(1);
    }
    // One byte added to the 6 already there: the second formatter wrote to the same stream.
    EXPECT_EQ(fichier->GetFlux()->GetSize(), 7);

    // With no open file there is no stream to write to, so construction must raise.
    Ref<TFichierNetBaseEssai> ferme = CreerRef<TFichierNetBaseEssai>(nullptr, QStringLiteral(".profils"));
    EXPECT_THROW(TNetFormatter::CreerSurFichier(TFormateurEssai::Classe(), ferme.get()), EInvalidOperation);
}

TEST(ListeNetFormatterClass, OffersTheFirstWordToEachClassInOrder)
{
    Ref<IListeNetFormatterClass> liste = CreerRef<TListeEssai>();
    EXPECT_EQ(liste->GetClasseParDefaut(), TFormateurEssai::Classe());
    struct Cas
    {
        QByteArray Octets;
        QString Extension;
        uint16_t Mot;
        TClass Classe;
    };
    // Each case gives the content, the extension, the first word expected and the class expected.
    // Fewer than two bytes count as the word 0, and the bytes 34 12 read as 0x1234. "OVxyz"
    // carries the signature of TFormateurEssai but goes to the witness, which is asked first and
    // accepts its extension.
    const Cas cas[] = {
        {QByteArray(), QStringLiteral(".profils"), 0, nullptr},
        {QByteArray("O"), QStringLiteral(".profils"), 0, nullptr},
        {QByteArray("OV"), QStringLiteral(".profils"), TFormateurEssai::Signature, TFormateurEssai::Classe()},
        {QByteArray("OVxyz"), QStringLiteral(".temoin"), TFormateurEssai::Signature, TFormateurTemoin::Classe()},
        {QByteArray("\x34\x12zz"), QStringLiteral(".profils"), 0x1234, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Octets.toHex().toStdString());
        TFormateurTemoin::Offres.clear();
        auto fichier = EnMemoire(c.Octets);
        // Starting from the middle, for instance position 2 of 5 bytes, makes a search that
        // forgets to restore the position visible wherever this is not 0.
        fichier->GetFlux()->SetPosition(c.Octets.size() / 2);
        EXPECT_EQ(liste->ChercherClasse(fichier.get(), c.Extension), c.Classe);
        EXPECT_EQ(fichier->GetFlux()->GetPosition(), c.Octets.size() / 2);
        // The witness is asked exactly once per search. The assertion also guards the two accesses
        // to element 0 that follow.
        ASSERT_EQ(TFormateurTemoin::Offres.size(), 1u);
        EXPECT_EQ(TFormateurTemoin::Offres[0].first, c.Mot);
        EXPECT_EQ(TFormateurTemoin::Offres[0].second, c.Extension);
    }
    // The same search starting from a database file, with the open file and the extension taken
    // from it.
    auto fichier = EnMemoire(Entete(1, 2, 3));
    Ref<TFichierNetBaseEssai> base = CreerRef<TFichierNetBaseEssai>(fichier.get(), QStringLiteral(".profils"));
    EXPECT_EQ(liste->ChercherClassePourFichier(base.get()), TFormateurEssai::Classe());
}

TEST(ListeNetFormatterClass, IdentifiesFilesWithoutEverRaising)
{
    QTemporaryDir dossier;
    Ref<IListeNetFormatterClass> liste = CreerRef<TListeEssai>();
    // Writes one file and answers its path. The QFile closes at the end of the lambda, so the
    // content is complete and the file is free when it is identified.
    auto ecrire = [&](const QString& ANom, const QByteArray& AOctets) {
        const QString chemin = dossier.filePath(ANom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AOctets);
        return chemin;
    };
    struct Cas
    {
        QString Chemin;
        int32_t Code;
        TClass Classe;
        TypeVersion Version;
    };
    const QString tenu = ecrire(QStringLiteral("tenu.profils"), Entete(5, 1, 0));
    // The code separates an absent file (-3), one that cannot be opened (-2), one without a
    // readable version (-1) and a success (1). The class tells the -1 cases apart: null when no
    // class accepts the file, set when a class accepts it but cannot read its version.
    const Cas cas[] = {
        {dossier.filePath(QStringLiteral("absent.profils")), -3, nullptr, {}},
        {tenu, -2, nullptr, {}},
        {ecrire(QStringLiteral("inconnu.profils"), "ZZZZZZZZZZZZZZ"), -1, nullptr, {}},
        {ecrire(QStringLiteral("court.profils"), Entete(5, 1, 0).left(8)), -1, TFormateurEssai::Classe(), {}},
        {ecrire(QStringLiteral("court.temoin"), "OV"), -1, TFormateurTemoin::Classe(), {}},
        {ecrire(QStringLiteral("bon.profils"), Entete(5, 1, 0)), 1, TFormateurEssai::Classe(), {5, 1, 0}},
    };
    // Taken after the file was written and held to the end of the test. The content of this file
    // is valid, so only the lock explains its -2.
    TFileStream exclusif(tenu, fmOpenReadWrite | fmShareExclusive);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        // The outputs start with wrong values, so the comparisons prove that failures reset the
        // class and the version too. The kind is compared only on success.
        TClass classe = TBinaryFormatter::Classe();
        TypeVersion version{9, 9};
        uint8_t genre = 0;
        EXPECT_EQ(liste->IdentifierFichier(c.Chemin, classe, version, genre), c.Code);
        EXPECT_EQ(classe, c.Classe);
        EXPECT_EQ(version.Numeros, c.Version.Numeros);
        if (c.Code == 1) {
            EXPECT_EQ(genre, 7);
        }
    }
    // Nothing stays open.
    const QString bon = dossier.filePath(QStringLiteral("bon.profils"));
    // An exclusive opening would fail if the identification had kept the file open.
    EXPECT_NO_THROW(TFileStream(bon, fmOpenReadWrite | fmShareExclusive));

    // On a stream: the position is put back after the version was read.
    auto fichier = EnMemoire(Entete(2, 0, 4) + "suite");
    // Position 3 lies inside the first number. Reading the version moves the stream to 14, so
    // finding 3 again shows that the position was restored.
    fichier->GetFlux()->SetPosition(3);
    TClass classe = nullptr;
    TypeVersion version;
    uint8_t genre = 0;
    EXPECT_EQ(liste->IdentifierFlux(fichier.get(), QStringLiteral(".profils"), classe, version, genre), 1);
    EXPECT_EQ(version.Numeros, (std::vector<uint32_t>{2, 0, 4}));
    EXPECT_EQ(fichier->GetFlux()->GetPosition(), 3);
}

} // namespace orv
