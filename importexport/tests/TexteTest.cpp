#include "importexport/ImportExportTxt.h"
#include "importexport/ImportParTranches.h"
#include "importexport/tests/ImportEssai.h"

#include "platform/stream/Stream.h"
#include "platform/text/FormatLocale.h"
#include "tests/support/MemoireEssai.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The cells, which the count without making them always agrees with.
QStringList Decoupe(const QString& ALigne, QChar ASep = u';')
{
    QStringList c;
    DecouperLigne(ALigne, ASep, c);
    EXPECT_EQ(CompterCellules(ALigne, ASep), c.size()) << ALigne.toStdString();
    return c;
}

TEST(DecoupageLigne, CellulesEtGuillemets)
{
    struct TCas
    {
        QString Ligne;
        QStringList Cellules;
    } cas[] = {
        {"a;;b;", {"a", "", "b", ""}},
        {"", {}},
        {";", {"", ""}},
        {"\"x;y\";z", {"x;y", "z"}},
        {"\"il dit \"\"oui\"\"\";2", {"il dit \"oui\"", "2"}},
        {" a ; b", {" a ", " b"}},
        {"\"ouvert;sans fin", {"ouvert;sans fin"}},
        {"\"q\"reste;2", {"qreste", "2"}},
        {"sans separateur", {"sans separateur"}},
        {"\"\";\"\"", {"", ""}},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(Decoupe(c.Ligne), c.Cellules) << c.Ligne.toStdString();
        // Joined again, the cells split the same way.
        EXPECT_EQ(Decoupe(JoindreCellules(c.Cellules, u';')), c.Cellules) << c.Ligne.toStdString();
    }
}

// Unmarked bytes are UTF-8 when they are valid UTF-8, the ANSI code page otherwise.
TEST(LecteurTexte, EncodagesEtFinsDeLigne)
{
    struct TCas
    {
        const char* Nom;
        QByteArray Octets;
        QStringList Lignes;
    } cas[] = {
        {"UTF-8 sans marque", "Hélène\r\nZoé", {"Hélène", "Zoé"}},
        {"UTF-8 avec marque",
         "\xEF\xBB\xBF"
         "Hélène\n",
         {"Hélène"}},
        {"Windows-1252", "H\xE9l\xE8ne\r\x80", {"Hélène", "€"}},
        {"UTF-16LE avec marque",
         QByteArray("\xFF\xFE"
                    "A\0\r\0\n\0B\0",
                    10),
         {"A", "B"}},
        {"fins mêlées et ligne vide", "a\r\rb\n\nc\r\n", {"a", "", "b", "", "c"}},
        {"vide", "", {}},
    };
    for (const auto& c : cas) {
        TMemoryStream flux(c.Octets);
        TTextStreamReader lecteur(flux);
        QStringList lignes;
        while (!lecteur.Eof())
            lignes << lecteur.ReadLine();
        EXPECT_EQ(lignes, c.Lignes) << c.Nom;
        EXPECT_EQ(lecteur.ReadLine(), QString()) << c.Nom;
        EXPECT_EQ(lecteur.Curseur(), int(c.Lignes.size())) << c.Nom;
    }
}

TEST(LecteurTexte, TexteTropGrandRefuseSansRienLire)
{
    TMemoryStream flux(QByteArray(2000, 'a'));
    TTextStreamReader lecteur(flux, TypeEncodageSansBOM::Automatique, 1000);
    EXPECT_THROW(lecteur.Eof(), EReadError);
    TOptionsFormatImportExport f;
    EXPECT_THROW(TSourceImportTxt(flux, u';', 1, &f, TypeEncodageSansBOM::Automatique, 1000), EReadError);
}

// A stream that notes the most bytes asked of it at once.
class TFluxLuParMorceaux : public TMemoryStream
{
public:
    using TMemoryStream::TMemoryStream;
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        PlusGrandeLecture = std::max(PlusGrandeLecture, ACount);
        return TMemoryStream::Read(ABuffer, ACount);
    }
    int32_t PlusGrandeLecture = 0;
};

// A large text in UTF-8 is decoded as it is read, a megabyte at a time, never held whole as bytes
// beside its text (3 times the file at the decoding, the window's import over its preview went
// past 4 times it): the text is the one decoded whole, characters of 2 to 4 bytes cut by the
// pieces' bounds at every offset of their bytes. Any other text is decoded whole, as before: a
// stray byte past the first piece, UTF-16 with or without its mark.
TEST(LecteurTexte, Utf8DecodeParMorceauxCommeEntier)
{
    // 3 lines of 1 to 4 bytes a character, each of a length prime to the others: the pieces'
    // bounds fall at every offset of a character somewhere in 3 MB.
    QByteArray lignes;
    for (const QByteArray& l : {QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80;x\r\n"),
                                QByteArray("\xE2\x82\xAC\xE2\x82\xAC" "bb\n"), QByteArray("\xF0\x9F\x98\x80\xC3\xA9" "c\r\n")})
        lignes += l;
    const QByteArray utf8 = lignes.repeated(3 * (1 << 20) / int(lignes.size()));
    QByteArray fautif = utf8;
    fautif[2 * (1 << 20) + 5] = '\xFF';
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray("a\0\r\0\n\0", 6).repeated(1 << 19);
    struct TCas
    {
        const char* Nom;
        QByteArray Octets;
        bool ParMorceaux;
    } cas[] = {
        {"UTF-8 sans marque", utf8, true},
        {"UTF-8 avec marque", "\xEF\xBB\xBF" + utf8, true},
        {"deux marques", "\xEF\xBB\xBF\xEF\xBB\xBF" + utf8, true},
        {"trois marques", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + utf8, true},
        {"octet fautif après le premier morceau", fautif, false},
        {"UTF-16 avec marque", utf16, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeLectureTexte attendue;
        const QString texte = DecoderTexte(c.Octets, TypeEncodageSansBOM::Automatique, &attendue);
        TFluxLuParMorceaux flux(c.Octets);
        TTextStreamReader lecteur(flux);
        EXPECT_TRUE(lecteur.Texte() == texte);
        if (c.ParMorceaux) {
            EXPECT_LE(flux.PlusGrandeLecture, 1 << 20);
        }
        const int ligneFautive = int(std::count(fautif.begin(), fautif.begin() + 2 * (1 << 20) + 5, '\n'));
        EXPECT_EQ(lecteur.LigneFautive(ligneFautive), !attendue.LignesFautives.empty());
        EXPECT_EQ(flux.GetPosition(), 0);
    }
    // UTF-16 without its mark stays refused, its NULs seen in whichever piece.
    TFluxLuParMorceaux sansMarque(utf8 + QByteArray("a\0\r\0\n\0", 6).repeated(1 << 18));
    TTextStreamReader lecteur(sansMarque);
    EXPECT_THROW(lecteur.GetNbLignes(), EReadError);
}

// Where each row ends, asked from every line, first to last and last to first: a quote that
// closes nowhere leaves its row to its own line however the lines after it open and close others.
TEST(LecteurTexte, FinDesEnregistrementsDansLesDeuxSens)
{
    struct TCas
    {
        const char* Nom;
        QByteArray Texte;
        std::vector<int> Fins;
    } cas[] = {
        {"chaque ligne rouvre ce que la suivante ferme", "x\";\"y\nx\";\"y\nx\";\"y\n", {0, 1, 2}},
        {"fermé plus loin", "x\";\"y\nx\";\"y\nz\"\na\n", {2, 2, 2, 3}},
        {"ouvert jusqu'au bout après une ligne fermée", "\"a\nb\"\n\"c\nd;\"\"\"\"\n", {1, 1, 2, 3}},
        {"guillemets doublés seulement", "\"a\n\"\"\n\"\"\n", {0, 1, 2}},
    };
    for (const auto& c : cas) {
        for (const bool avant : {true, false}) {
            TMemoryStream flux(c.Texte);
            TTextStreamReader lecteur(flux);
            const int n = lecteur.GetNbLignes();
            ASSERT_EQ(n, int(c.Fins.size())) << c.Nom;
            std::vector<int> fins(size_t(n), -1);
            for (int k = 0; k < n; ++k) {
                const int l = avant ? k : n - 1 - k;
                fins[size_t(l)] = lecteur.FinEnregistrement(l, u';');
            }
            EXPECT_EQ(fins, c.Fins) << c.Nom << (avant ? " (en avant)" : " (en arrière)");
        }
    }
}

struct TSourceEssai
{
    TMemoryStream Flux;
    TOptionsFormatImportExport Options;
    std::unique_ptr<TSourceImportTxt> Source;
    std::unique_ptr<TCorrespondanceImport> Corresp;
    TSourceEssai(const QByteArray& ATexte, int AEntete, int ALimite = -1) : Flux(ATexte)
    {
        Source = std::make_unique<TSourceImportTxt>(Flux, u';', AEntete, &Options);
        Source->FNombreTuple = ALimite;
        Source->InitialiserCorrespondance(Corresp);
    }
    int Lignes()
    {
        int n = 0;
        Source->InitialiserSource();
        while (Source->ProchainTupleImport()) {
            Source->ImporterTuple(*Corresp);
            ++n;
        }
        return n;
    }
};

QByteArray Lignes(int N, int AColonnes = 3)
{
    QByteArray t;
    for (int i = 0; i < N; ++i) {
        for (int k = 0; k < AColonnes; ++k)
            t += (k ? ";" : "") + QByteArray::number(i * 10 + k);
        t += "\r\n";
    }
    return t;
}

TEST(SourceTexte, LignesColonnesEtLimites)
{
    struct TCas
    {
        const char* Nom;
        QByteArray Texte;
        int Entete, Limite;
        int LignesAttendues, Colonnes;
    } cas[] = {
        {"trois lignes dont une d'en-tête", "a;b;c\n1;2;3\n4;5;6\n", 1, -1, 2, 3},
        {"moins de lignes que d'en-têtes", Lignes(2), 5, -1, 0, 0},
        {"seule la ligne d'en-tête", "Login;Nom;Prenom\r\n", 1, -1, 0, 0},
        {"seules les deux lignes d'en-tête", "Login;Nom;Prenom\r\nlogin;nom;prénom", 2, -1, 0, 0},
        {"colonnes de la ligne la plus large", "a\n1;2;3\nb;c\n", 0, -1, 3, 3},
        {"la limite 10 laisse passer 11 lignes", Lignes(31), 1, 10, 11, 3},
        {"texte vide", "", 1, -1, 0, 0},
        {"colonnes d'après la première ligne de données", "titre\n1;2;3;4\n5\n", 1, -1, 2, 4},
    };
    for (const auto& c : cas) {
        TSourceEssai e(c.Texte, c.Entete, c.Limite);
        EXPECT_EQ(e.Lignes(), c.LignesAttendues) << c.Nom;
        EXPECT_EQ(e.Source->GetNbChampsSources(), c.Colonnes) << c.Nom;
        if (c.Colonnes) {
            EXPECT_EQ(e.Source->GetChampSource(0), QStringLiteral("1")) << c.Nom;
        }
    }
}

// Blank: nothing but blanks of any kind and separators, quoted cells holding nothing but blanks,
// a tab separator being a blank in a quoted cell too; a quote left open is a row.
TEST(DecoupageLigne, LigneBlanche)
{
    struct TCas
    {
        QString Ligne;
        QChar Separateur;
        bool Blanche;
    } cas[] = {
        {"", u';', true},
        {QString::fromUtf16(u" \u00A0\u3000;\t;"), u';', true},
        // Drawn as nothing: a zero-width space, a word joiner, a soft hyphen, a mark of writing
        // direction, a variation selector, a tag character (beyond the basic plane).
        {QString::fromUtf16(u"\u200B"), u';', true},
        {QString::fromUtf16(u"\u2060;\u00AD;\u200E\uFE0F\U000E0020\uFEFF"), u';', true},
        {QString::fromUtf16(u"\"\u200B\";\"\U000E0020\""), u';', true},
        // Letters drawn as nothing, ignorable by their standard as the format characters: the
        // Hangul fillers (a blank name's usual trick) and the Khmer inherent vowels.
        {QString::fromUtf16(u"\u3164"), u';', true},
        {QString::fromUtf16(u"\u115F\u1160;\uFFA0;\u17B4\u17B5"), u';', true},
        {QString::fromUtf16(u"\u3164\u1100"), u';', false},
        {QString::fromUtf16(u"\u200Bx"), u';', false},
        {QString::fromUtf16(u"\U0001F600"), u';', false},
        // A lone half of a pair is no blank.
        {QString(QChar(0xDB40)), u';', false},
        {"\"\";\" \";", u';', true},
        {"\";\"", u';', false},
        {"\"\"\"\"", u';', false},
        {"\" \" \"", u';', false},
        {"\"", u';', false},
        {QString("\";").repeated(1000), u';', false},
        {"\"\t\"\t\"\"", u'\t', true},
        {"\"\t\"\"\t", u'\t', false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(LigneBlanche(c.Ligne, c.Separateur), c.Blanche) << c.Ligne.toStdString();
    }
}

// A blank line (nothing, blanks, separators) holds no row: nothing reaches the fields, nothing is
// refused, and the next row keeps its own line.
TEST(SourceTexte, LigneBlancheNEstPasUneLigne)
{
    auto import = CreerImportExport<TImportPersonnesEssai>();
    TSourceEssai e("login;nom\njd;Dupont\n\n \t\n;;\nmm;Martin\n;Seul\n", 1);
    e.Corresp->Associer(QStringLiteral("1"), import->FLogin);
    e.Corresp->Associer(QStringLiteral("2"), import->FNom);
    TCollecteurEssai col;
    EXPECT_EQ(import->LancerImport(*e.Source, *e.Corresp, col.Handler()), 2);
    // Only the row without its login is refused, as the row it is.
    ASSERT_EQ(col.Rapports.size(), 2u);
    EXPECT_EQ(col.Rapports[0].Code, CVIE_ValeurObligatoire);
    EXPECT_EQ(col.Rapports[1].Code, CVIE_ValeursManquantes);
    EXPECT_EQ(col.Rapports[1].Tuple, 3);
    EXPECT_EQ(import->FLieuTuple, QStringLiteral("ligne 7"));
    EXPECT_EQ(import->Stockes.size(), 2u);
    EXPECT_EQ(e.Source->GetNumeroEntreeCourante(), 7);
}

// A quoted cell over millions of lines as the first row is refused unmade when it is read, and is
// not made when the columns are counted either: the source kept its copy as long as it lived
// (the import window's preview keeps its source while the import reads another).
TEST(SourceTexte, UneCelluleSurDesMillionsDeLignesEnPremiereLigneNEstPasGardee)
{
    const QByteArray cellule = "\"" + QByteArray("x\n").repeated(1 << 22) + "\";Nom\n";
    // What a source of the same bytes holds with the cell below a first row of its own, then with
    // the cell as its first row: the same, give or take far less than the cell.
    std::size_t tenu[2] = {};
    std::unique_ptr<TSourceEssai> sources[2];
    for (int i = 0; i < 2; ++i) {
        const QByteArray texte = i == 0 ? "login;nom\njd;Dupont\n" + cellule : "login;nom\n" + cellule + "jd;Dupont\n";
        const std::size_t avant = essai::MemoireResidente();
        sources[i] = std::make_unique<TSourceEssai>(texte, 1);
        const std::size_t apres = essai::MemoireResidente();
        tenu[i] = apres - std::min(apres, avant);
        ASSERT_NE(sources[i]->Corresp, nullptr);
        EXPECT_EQ(sources[i]->Corresp->NbChampsSources(), 2);
    }
    EXPECT_LT(tenu[1], tenu[0] + std::size_t(cellule.size()))
        << "held with the cell below a row " << tenu[0] << ", with it first " << tenu[1];
}

// Each row feeds the columns by its own cells, and a refused row is reported by the file's line
// with its reason.
TEST(SourceTexte, ChaqueLigneParSesCellulesEtLesRefusParLigneDuFichier)
{
    struct TCas
    {
        const char* Nom;
        QByteArray Texte;
        std::vector<QStringList> Stockes; // login, name, e-mail
        QString Rapport;
    } cas[] = {
        {"première ligne courte, suivantes complètes",
         "login;nom;email\njd;Dupont\nmm;Martin;m@x.fr\n",
         {{"jd", "Dupont", ""}, {"mm", "Martin", "m@x.fr"}},
         "\r\n- "},
        {"première ligne sans séparateur",
         "login;nom;email\nligne-sans-separateur\nmm;Martin;m@x.fr\n",
         {{"mm", "Martin", "m@x.fr"}},
         "\r\n- \r\n\r\nUne ligne a été ignorée\r\nLignes ignorées :\r\n- ligne 2 : colonne Nom vide"},
        {"guillemet non fermé et colonne vide",
         "login;nom;email\n\"pp;Petit\n;Vide;v@x.fr\nmm;Martin;\n",
         {{"mm", "Martin", ""}},
         "\r\n- \r\n\r\nUne ligne a été ignorée\r\nLignes ignorées :\r\n- ligne 3 : colonne Login vide"
         "\r\n\r\nUne ligne n'a pas été traitée correctement\r\nLignes non traitées :\r\n- ligne 2 : "
         "guillemet non fermé"},
        // UTF-8 beside a byte that is not: no line beyond ASCII is read by a guess.
        {"UTF-8 sauf un octet",
         "login;nom;email\nzl;Zo\xC3\xA9;\nhl;H\xC3\xA9l\xC3\xA8ne;\nxx;Bad\xE9;\nyy;Ok;\n",
         {{"yy", "Ok", ""}},
         "L'encodage du fichier est ambigu : il mêle des séquences UTF-8 et des octets qui n'en sont pas "
         "(Windows-1252). Ses lignes qui ont des caractères non ASCII (accents, symboles) ne sont pas importées ; "
         "enregistrez le fichier en UTF-8 puis importez-le de nouveau. Lignes concernées : 2, 3, 4.\r\n\r\n- "
         "\r\n\r\n3 lignes n'ont pas été "
         "traitées correctement\r\nLignes non traitées :\r\n- ligne 2 : l'encodage du fichier est ambigu, cette "
         "ligne non ASCII ne peut être lue sûrement : enregistrez le fichier en UTF-8\r\n- ligne 3 : l'encodage du "
         "fichier est ambigu, cette ligne non ASCII ne peut être lue sûrement : enregistrez le fichier en UTF-8\r\n- "
         "ligne 4 : l'encodage du fichier est ambigu, cette ligne non ASCII ne peut être lue sûrement : enregistrez le "
         "fichier en UTF-8"},
        {"UTF-8 avec marque sauf un octet",
         "\xEF\xBB\xBFlogin;nom;email\nzl;Zo\xC3\xA9;\nxx;Bad\xE9;\n",
         {{"zl", "Zoé", ""}},
         "Le fichier est en UTF-8, mais des octets n'en sont pas : corrigez la ligne 3, puis importez-la de "
         "nouveau.\r\n\r\n- \r\n\r\nUne ligne n'a pas été traitée correctement\r\nLignes non traitées :\r\n- "
         "ligne 3 : la ligne contient des octets qui ne sont pas de l'UTF-8 comme le reste du fichier : E9 colonne 7 "
         "(« é » en Windows-1252)"},
        {"Windows-1252 entier", "login;nom;email\nzl;Zo\xE9;\n", {{"zl", "Zoé", ""}}, "\r\n- "},
    };
    for (const auto& c : cas) {
        auto import = CreerImportExport<TImportPersonnesEssai>();
        TSourceEssai e(c.Texte, 1);
        ASSERT_NE(e.Corresp, nullptr) << c.Nom;
        e.Corresp->Associer(QStringLiteral("1"), import->FLogin);
        e.Corresp->Associer(QStringLiteral("2"), import->FNom);
        e.Corresp->Associer(QStringLiteral("3"), import->FEmail);
        import->LancerImport(*e.Source, *e.Corresp, import->HandlerComptage());
        std::vector<QStringList> stockes;
        for (const QStringList& r : import->Stockes)
            stockes.push_back({r[1], r[2], r[4]});
        EXPECT_EQ(stockes, c.Stockes) << c.Nom;
        EXPECT_EQ(import->RecupererRapportFinal(), c.Rapport) << c.Nom;
    }
}

// An import of 8 columns of 60 characters at most, but the second, of any length; each field
// notes the most the heap held when it was given its value.
class TImportLonguesCellulesEssai : public TImport
{
public:
    class TChampSonde : public TChampImportString
    {
    public:
        TChampSonde(const QString& ANom, int32_t ALongueurMax, int64_t& APic)
            : TChampImportString(ANom, false, ALongueurMax), FPic(APic)
        {}
        void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAuto) override
        {
            FPic = std::max(FPic, essai::OctetsAlloues());
            TChampImportString::SetFrom(AVal, AFormat, AAuto);
        }

    private:
        int64_t& FPic;
    };
    int64_t Pic = 0;
    std::vector<TChampSonde*> Champs;
    std::vector<QStringList> Lignes;
    QStringList Raisons;
    void DeclarerChamps() override
    {
        for (int k = 1; k <= 8; ++k) {
            Champs.push_back(new TChampSonde(QStringLiteral("C%1").arg(k), k == 2 ? 0 : 60, Pic));
            AjouterChamp(Champs.back());
        }
    }
    void InitialiserImport(TCorrespondanceImport&) override {}
    bool ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&) override
    {
        QStringList l;
        for (auto* c : Champs)
            l << c->FVal;
        Lignes.push_back(l);
        return true;
    }
    void ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&) override {}
    TypeHandlerImportExport Handler()
    {
        return [this](TypeCodeValidationImportExport, TObjetImportExport*, const EExceptionImportExport*, int32_t,
                      const QStringList&) { Raisons << FRaisonRefus; };
    }
};

// A row of long cells is read one cell at a time, as its fields take them, and not copied out of
// the text at once; on a worker, the rows waiting for the calling thread hold a share of the text,
// not their cells. The values within the fields' widths are written whole, the others refused as
// before: the row of 8 cells of half a million characters is refused for its first, the next
// one's long quoted second cell is written. Before, the text was read again at each pass
// and every row's cells were made whole: the fields were given their values with all the cells
// of the row (of the slice, on a worker) beside the text.
TEST(SourceTexte, UneLigneDeLonguesCellulesEstLueCelluleParCellule)
{
    constexpr int KLongueur = 1 << 19;
    const QByteArray longue(KLongueur, 'a');
    // A short row first: the columns' count reads the first row, which this one is not.
    QByteArray texte = "c1;c2;c3;c4;c5;c6;c7;c8\nx;x;x;x;x;x;x;x\n";
    for (int k = 0; k < 8; ++k)
        texte += (k ? ";" : "") + longue;
    texte += "\ncourt;\"" + QByteArray(KLongueur, 'b') + "\"\"b\";x;x;x;x;x;x\n";
    const int64_t cellule = int64_t(KLongueur) * 2;
    for (const bool surUnFil : {false, true}) {
        SCOPED_TRACE(surUnFil ? "sur un fil" : "sur le fil appelant");
        auto import = CreerImportExport<TImportLonguesCellulesEssai>();
        TSourceEssai e(texte, 1);
        ASSERT_NE(e.Corresp, nullptr);
        ASSERT_EQ(e.Corresp->NbChampsSources(), 8);
        for (int k = 1; k <= 8; ++k)
            e.Corresp->Associer(QString::number(k), import->Champs[size_t(k - 1)]);
        e.Corresp->FAutoCorrection = false;
        const int64_t avant = essai::OctetsAlloues();
        const int32_t lignes = surUnFil
                                   ? LancerImportParTranches(*import, *e.Source, *e.Corresp, import->Handler(), nullptr)
                                   : import->LancerImport(*e.Source, *e.Corresp, import->Handler());
        EXPECT_EQ(lignes, 2);
        ASSERT_EQ(import->Lignes.size(), 2u);
        EXPECT_EQ(import->Lignes[1][0], QStringLiteral("court"));
        EXPECT_EQ(import->Lignes[1][1], QString(KLongueur, u'b') + QStringLiteral("\"b"));
        EXPECT_EQ(import->Raisons,
                  QStringList{TImport::RaisonCourte(
                      QStringLiteral("C1 : La valeur \"%1\" est trop longue (60 caractères maximum)")
                          .arg(QString::fromLatin1(longue)))});
        // One cell, its copy into the refusal and what the run keeps: far from the row's 8.
        EXPECT_LT(import->Pic - avant, 3 * cellule) << "cells of " << cellule << " bytes";
    }
}

TEST(SourceTexte, PressePapiersVideOuDonne)
{
    TOptionsFormatImportExport f;
    // No graphical application in the tests: the clipboard holds nothing.
    TSourceImportClipboard vide(u'\t', 1, &f);
    std::unique_ptr<TCorrespondanceImport> c;
    vide.InitialiserCorrespondance(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(vide.GetNbChampsSources(), 0);
    vide.InitialiserSource();
    EXPECT_FALSE(vide.ProchainTupleImport());

    TSourceImportClipboard texte(QStringLiteral("Nom\tPrénom\r\nÉtienne\tZoé"), u'\t', 1, &f);
    texte.InitialiserCorrespondance(c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(texte.GetNbChampsSources(), 2);
    texte.InitialiserSource();
    EXPECT_EQ(texte.GetEntreeCourante(), (QStringList{"Étienne", "Zoé"}));
}

} // namespace

namespace {

// Puts the environment's locale variables back as they were.
struct TEnvironnementLocale
{
    std::vector<std::pair<const char*, QByteArray>> Avant;
    TEnvironnementLocale()
    {
        for (const char* v : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"})
            Avant.emplace_back(v, qgetenv(v));
    }
    ~TEnvironnementLocale()
    {
        for (const auto& [v, valeur] : Avant)
            if (valeur.isNull())
                qunsetenv(v);
            else
                qputenv(v, valeur);
    }
};

} // namespace

TEST(SourceTexte, ReglagesDeLUtilisateurRelusAvantChaqueImport)
{
    TEnvironnementLocale sauve;
    qunsetenv("LC_TIME");
    qunsetenv("LC_NUMERIC");
    const QDate jour(2026, 3, 5);
    const TDateTime date = EncodeDate(2026, 3, 5);
    struct TCas
    {
        const char* Environnement;
        // The locale whose settings the import must take: the environment's, or the program's
        // own French when it names none.
        QLocale Attendue;
    } cas[] = {
        {"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany)},
        {"en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"C", QLocale(QLocale::French, QLocale::France)},
        {"fr_FR.UTF-8", QLocale(QLocale::French, QLocale::France)},
        {"", QLocale(QLocale::French, QLocale::France)},
        {"en_GB.UTF-8@euro", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    };
    TSourceEssai e("a;b\n1;2\n", 0);
    for (const auto& c : cas) {
        qputenv("LC_ALL", c.Environnement);
        qputenv("LANG", c.Environnement);
        // Each import reads the environment again: the settings follow it from one to the next.
        e.Source->InitialiserSource();
        const std::shared_ptr<const TFormatSettings> r = TChampImportExport::ReglagesConversion();
        EXPECT_EQ(QString(r->DecimalSeparator), c.Attendue.decimalPoint()) << c.Environnement;
        EXPECT_EQ(FormatDateTime(r->ShortDateFormat, date, *r), c.Attendue.toString(jour, QLocale::ShortFormat))
            << c.Environnement;
        EXPECT_EQ(FormatDateTime(r->LongDateFormat, date, *r), c.Attendue.toString(jour, QLocale::LongFormat))
            << c.Environnement;
    }
    // The program's own French settings give the dates the program always wrote.
    TChampImportExport::SetLocaleMode(QLocale(QLocale::French, QLocale::France));
    const auto r = TChampImportExport::ReglagesConversion();
    EXPECT_EQ(FormatDateTime(r->ShortDateFormat, date, *r), FormatDateTime(FormatSettings().ShortDateFormat, date));
    EXPECT_EQ(r->DecimalSeparator, FormatSettings().DecimalSeparator);
}

// As the C library reads them, each category from its own variable: the decimal separator from
// LC_NUMERIC, the dates from LC_TIME, LC_ALL above both and LANG below; read again by the
// import the windows run (on its worker) before its rows.
TEST(SourceTexte, LesNombresSuiventLcNumericEtLesDatesLcTime)
{
    TEnvironnementLocale sauve;
    const QLocale allemand(QLocale::German, QLocale::Germany);
    const QLocale americain(QLocale::English, QLocale::UnitedStates);
    const QLocale britannique(QLocale::English, QLocale::UnitedKingdom);
    const QDate jour(2026, 3, 5);
    const TDateTime date = EncodeDate(2026, 3, 5);
    struct TCas
    {
        const char* All;
        const char* Numeric;
        const char* Time;
        const char* Lang;
        QLocale Nombres;
        QLocale Dates;
    } cas[] = {
        {"", "de_DE.UTF-8", "en_US.UTF-8", "", allemand, americain},
        {"", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", americain, allemand},
        {"", "de_DE.UTF-8", "", "en_GB.UTF-8", allemand, britannique},
        {"", "", "", "de_DE.UTF-8", allemand, allemand},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "", americain, americain},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.Numeric) + " / " + c.Time);
        for (const auto& [variable, valeur] :
             {std::pair{"LC_ALL", c.All}, {"LC_NUMERIC", c.Numeric}, {"LC_TIME", c.Time}, {"LANG", c.Lang}})
            if (*valeur)
                qputenv(variable, valeur);
            else
                qunsetenv(variable);
        // Settings of another locale, which the import must replace.
        TChampImportExport::SetLocaleMode(QLocale(QLocale::Japanese, QLocale::Japan));
        auto import = CreerImportExport<TImportPersonnesEssai>();
        TSourceEssai e("jd;Dupont\n", 0);
        e.Corresp->Associer(QStringLiteral("1"), import->FLogin);
        e.Corresp->Associer(QStringLiteral("2"), import->FNom);
        EXPECT_EQ(LancerImportParTranches(*import, *e.Source, *e.Corresp, import->HandlerComptage(), nullptr), 1);
        const std::shared_ptr<const TFormatSettings> r = TChampImportExport::ReglagesConversion();
        EXPECT_EQ(QString(r->DecimalSeparator), c.Nombres.decimalPoint());
        EXPECT_EQ(FormatDateTime(r->ShortDateFormat, date, *r), c.Dates.toString(jour, QLocale::ShortFormat));
    }
}
