/*
 * Checks how a database file is mapped into a skeleton of named elements and copied from it with
 * some items left out. Small builders assemble the bytes of a file in memory, a formatter over
 * that stream builds the skeleton, and the copy takes the bytes from the source stream into a
 * second one. Expected copies come from the same builders, so whole files are compared byte for
 * byte. The source stream's position is shared with the caller and must be found unchanged after a
 * mapping, a failed mapping or a full copy.
 */
#include "tables/file/FichierReseau.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orv {

namespace {

using G = TypeGenreElementSquelette;

// Copies the four bytes as they lie in memory, so the byte order is the machine's own.
QByteArray EntierSqueletteNetFichier(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

QByteArray ChaineSqueletteNetFichier(const QString& ATexte)
{
    // The length in front counts UTF-8 bytes, not characters; the two differ as soon as a letter
    // is accented.
    const QByteArray utf8 = ATexte.toUtf8();
    return EntierSqueletteNetFichier(int32_t(utf8.size())) + utf8;
}

QByteArray SectionDonnee(const QString& ANom, const QByteArray& AContenu)
{
    // Tag, name, class name and content, each behind its length. ARTICLES with 10 bytes takes 8 +
    // 12 + 13 + 4 + 10 = 47 bytes.
    return ChaineSqueletteNetFichier(QStringLiteral("DATA")) + ChaineSqueletteNetFichier(ANom) +
           ChaineSqueletteNetFichier(QStringLiteral("TNetTable")) +
           EntierSqueletteNetFichier(int32_t(AContenu.size())) + AContenu;
}

QByteArray SectionCommande(const QByteArray& AContenu)
{
    return ChaineSqueletteNetFichier(QStringLiteral("CMD")) + EntierSqueletteNetFichier(int32_t(AContenu.size())) +
           AContenu;
}

// A file of version 1.2 whose base header counts ANombre data items (the sections given by
// default), an empty parameters block, then ADonnees and ACommandes.
QByteArray Fichier(const std::vector<QByteArray>& ADonnees, const std::vector<QByteArray>& ACommandes, int ANombre = -1)
{
    TypeEnteteNetFichier entete;
    entete.VersionFichier = 1;
    entete.SousVersionFichier = 2;
    TypeEnteteNetBase base;
    // A count given by the caller may disagree with the sections that follow: three sections with
    // ANombre at 4 make a file that announces one too many.
    base.NombreNetDonnees = ANombre < 0 ? int32_t(ADonnees.size()) : ANombre;
    base.Flags = 0x15;
    base.IdentifiantBase = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    // The headers are copied as raw structures, so their size and field order are the file format
    // itself.
    QByteArray octets(reinterpret_cast<const char*>(&entete), sizeof(entete));
    octets += QByteArray(reinterpret_cast<const char*>(&base), sizeof(base));
    octets += ChaineSqueletteNetFichier(QStringLiteral("PARAM")) + EntierSqueletteNetFichier(0);
    for (const QByteArray& d : ADonnees)
        octets += d;
    for (const QByteArray& c : ACommandes)
        octets += c;
    return octets;
}

TObjetPossede<TFichierReseau> EnMemoireSqueletteNetFichier(const QByteArray& AOctets)
{
    TObjetPossede<TFichierReseau> fichier(
        Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    // Must match the builders, which write their texts in UTF-8.
    fichier->SetEncodage(TEncoding::UTF8());
    return fichier;
}

TObjetPossede<TNetDatabaseFormatter> Lecteur(TFichierReseau* AFichier)
{
    // Ownership passes from the created formatter to the returned holder. The file stays with the
    // caller, who declares it before the reader so that it is destroyed after it.
    return TObjetPossede<TNetDatabaseFormatter>(dynamic_cast<TNetDatabaseFormatter*>(
        TNetFormatter::CreerSurFormateur(TNetDatabaseFormatter::Classe(), AFichier).release()));
}

// The contents differ in length, 10, 7 and 0 bytes, so a swapped or shifted item shows up, and the
// last one covers an item without content.
const std::vector<QByteArray> TroisDonnees = {SectionDonnee(QStringLiteral("ARTICLES"), QByteArray(10, 'a')),
                                              SectionDonnee(QStringLiteral("UTILISATEURS"), QByteArray(7, 'u')),
                                              SectionDonnee(QStringLiteral("NOTIFICATIONS"), QByteArray())};

int32_t NombreEcrit(const QByteArray& AOctets)
{
    int32_t nombre = 0;
    // The count is read right behind the first header, as the first four bytes of the base header.
    std::memcpy(&nombre, AOctets.constData() + sizeof(TypeEnteteNetFichier), 4);
    return nombre;
}

} // namespace

TEST(SqueletteNetFichier, MapsEverySectionAndKeepsThePosition)
{
    const std::vector<QByteArray> commandes = {SectionCommande("un"), SectionCommande("deux"),
                                               SectionCommande(QByteArray())};
    const QByteArray octets = Fichier(TroisDonnees, commandes);
    auto fichier = EnMemoireSqueletteNetFichier(octets);
    // A position other than the start, so that a mapping which merely rewinds the stream would
    // fail the check below.
    fichier->GetFlux()->SetPosition(17);
    auto lecteur = Lecteur(fichier.get());
    auto squelette = lecteur->ConstruireSquelette();
    EXPECT_EQ(fichier->GetFlux()->GetPosition(), 17);

    EXPECT_EQ(squelette->GetEnteteNetBase().NombreNetDonnees, 3);
    EXPECT_TRUE(squelette->GetGestionEnteteNetBase());
    // One parameters block, three data items and one element for the commands, although the file
    // holds three command sections.
    EXPECT_EQ(squelette->GetNombreElements(), 5);
    EXPECT_EQ(squelette->GetNombreElements({G::GES_NetDonnee}), 3);
    EXPECT_EQ(squelette->GetNombreElements({G::GES_Commandes}), 1);
    EXPECT_EQ(squelette->GetNombreElements({G::GES_ParametresBase, G::GES_Commandes}), 2);

    // The elements tile the file after the two headers, the commands as one element.
    int64_t position = 276 + 48;
    // The walk starts at 324. The empty parameters block takes 4 + 5 + 4 = 13 bytes, so ARTICLES
    // begins at 337 and, being 47 bytes long, puts UTILISATEURS at 384.
    const QStringList noms = {"PARAMETRES", "ARTICLES", "UTILISATEURS", "NOTIFICATIONS", "COMMANDES"};
    for (int i = 0; i < squelette->GetNombreElements(); ++i) {
        const TElementSquelette& element = squelette->GetElement(i);
        EXPECT_EQ(element.GetNom(), noms[i]);
        EXPECT_EQ(element.GetDebut(), position) << i;
        position += element.GetTaille();
    }
    // Ending exactly at the file size proves that no byte is left outside the elements, the empty
    // third command included.
    EXPECT_EQ(position, octets.size());
    EXPECT_EQ(squelette->GetElement(1).GetTaille(), TroisDonnees[0].size());
    // Valid indexes run from 0 to 4, so 5 is the first one refused.
    EXPECT_THROW(squelette->GetElement(5), EListError);

    // Without commands, no "COMMANDES" element.
    auto sansCommandes = EnMemoireSqueletteNetFichier(Fichier(TroisDonnees, {}));
    EXPECT_EQ(Lecteur(sansCommandes.get())->ConstruireSquelette()->GetNombreElements({G::GES_Commandes}), 0);
}

TEST(SqueletteNetFichier, ADamagedFileBuildsNoSkeletonAndKeepsThePosition)
{
    const QByteArray complet = Fichier(TroisDonnees, {SectionCommande("un")});
    struct Cas
    {
        const char* Nom;
        QByteArray Octets;
    };
    // The cut header stops at 100 bytes, inside the first header of 276. Chopping one byte leaves
    // a declared size of 3 with only 2 bytes behind it, and the last case declares 1000 bytes with
    // none following.
    const std::vector<Cas> cas = {
        {"vide", QByteArray()},
        {"en-tête coupé", complet.left(100)},
        {"moins de sections que annoncé", Fichier(TroisDonnees, {}, 4)},
        {"taille au-delà de la fin", Fichier({SectionDonnee("A", "abc").chopped(1)}, {})},
        {"taille négative", Fichier({ChaineSqueletteNetFichier("DATA") + ChaineSqueletteNetFichier("A") +
                                     ChaineSqueletteNetFichier("C") + EntierSqueletteNetFichier(-1)},
                                    {})},
        {"commande au-delà de la fin",
         Fichier(TroisDonnees, {ChaineSqueletteNetFichier("CMD") + EntierSqueletteNetFichier(1000)})},
    };
    for (const Cas& c : cas) {
        auto fichier = EnMemoireSqueletteNetFichier(c.Octets);
        auto lecteur = Lecteur(fichier.get());
        EXPECT_THROW(lecteur->ConstruireSquelette(), EExceptionLectureStream) << c.Nom;
        // The exception must not leave the stream where the reading stopped.
        EXPECT_EQ(fichier->GetFlux()->GetPosition(), 0) << c.Nom;
    }
}

TEST(SqueletteNetFichier, TheCopyLeavesOutTheNamedItemsAndCountsWhatItCopies)
{
    const std::vector<QByteArray> commandes = {SectionCommande("un"), SectionCommande("deux")};
    const QByteArray octets = Fichier(TroisDonnees, commandes);
    auto fichier = EnMemoireSqueletteNetFichier(octets);
    auto lecteur = Lecteur(fichier.get());
    auto squelette = lecteur->ConstruireSquelette();

    struct Cas
    {
        const char* Nom;
        QStringList Exclus;
        std::vector<int> Gardees;
    };
    // Gardees holds indexes into TroisDonnees. With ARTICLES named twice, items 1 and 2 remain and
    // the count must be 2; subtracting the number of names would give 1.
    const std::vector<Cas> cas = {
        {"rien d'exclu", {}, {0, 1, 2}},
        {"deux exclues", {"UTILISATEURS", "ARTICLES"}, {2}},
        // A name the file does not hold, or one given twice, must not lower the count.
        {"nom absent", {"INCONNUE", "UTILISATEURS"}, {0, 2}},
        {"nom répété", {"ARTICLES", "ARTICLES"}, {1, 2}},
        {"toutes", {"ARTICLES", "UTILISATEURS", "NOTIFICATIONS"}, {}},
    };
    for (const Cas& c : cas) {
        auto cible = EnMemoireSqueletteNetFichier(QByteArray());
        fichier->GetFlux()->SetPosition(5);
        // An empty set of kinds asks for the complete file: headers, parameters, kept items and
        // commands.
        lecteur->EcrireSquelette(*squelette, cible.get(), {}, c.Exclus);
        EXPECT_EQ(fichier->GetFlux()->GetPosition(), 5) << c.Nom;
        std::vector<QByteArray> gardees;
        for (int i : c.Gardees)
            gardees.push_back(TroisDonnees[size_t(i)]);
        // The builder sets the count from the kept items, so this comparison also covers the
        // rewritten header.
        const QByteArray attendu = Fichier(gardees, commandes);
        const QByteArray ecrit = static_cast<TMemoryStream*>(cible->GetFlux())->Octets();
        EXPECT_EQ(ecrit, attendu) << c.Nom;
        EXPECT_EQ(NombreEcrit(ecrit), int32_t(c.Gardees.size())) << c.Nom;
        // The copy is a file that maps again without the count error.
        auto relu = EnMemoireSqueletteNetFichier(ecrit);
        // Mapping relies on the count in the header, so a count higher than the copied sections
        // would throw here.
        EXPECT_EQ(Lecteur(relu.get())->ConstruireSquelette()->GetNombreElements({G::GES_NetDonnee}),
                  int(c.Gardees.size()))
            << c.Nom;
    }

    // Chosen kinds alone: the data items without the headers nor the commands.
    auto cible = EnMemoireSqueletteNetFichier(QByteArray());
    // Naming a kind leaves the headers out, so the result is bare sections, not a file that could
    // be mapped again. Here it is ARTICLES and NOTIFICATIONS end to end, 47 + 42 = 89 bytes.
    lecteur->EcrireSquelette(*squelette, cible.get(), {G::GES_NetDonnee}, {"UTILISATEURS"});
    EXPECT_EQ(static_cast<TMemoryStream*>(cible->GetFlux())->Octets(), TroisDonnees[0] + TroisDonnees[2]);
}

} // namespace orv
