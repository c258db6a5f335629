/*
 * Pins down how TArrayOfString stores, sorts, searches, copies and streams its strings. The tests
 * build arrays through Tableau, read them back with the iterator in Elements, and compare whole
 * lists, so both order and count are checked. For the binary form, Octets gives what the array
 * writes and Entete rebuilds the expected head by hand; damaged heads built the same way are then
 * fed to Deserialiser. The last test works through the class meta information, creating arrays
 * without naming their type and reading one back from a stream.
 */
#include "serialisation/ArraySerialisable.h"
#include "serialisation/tests/BancBinaire.h"
#include "serialisation/tests/FormateurArbreElements.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

TObjetPossede<TArrayOfString> Tableau(std::initializer_list<QString> AValeurs = {}, bool AToujoursTrie = false,
                                      bool ADoublons = true)
{
    // Capacity starts at 0 with a step of 100, so the first addition takes GetTaille to 100;
    // several tests below count on that number.
    TObjetPossede<TArrayOfString> t(Creer<TArrayOfString>(0, 100));
    // Both flags must be set before the loop, because Ajouter consults them to choose the position
    // and to refuse duplicates.
    t->ToujoursTrie = AToujoursTrie;
    t->DoublonsAutorises = ADoublons;
    for (const QString& v : AValeurs)
        t->Ajouter(v);
    return t;
}

QStringList Elements(const TArrayOfString& ATableau)
{
    QStringList l;
    TIterateurArrayOfString it(ATableau);
    while (it.MoveNext())
        l << it.GetCurrent();
    return l;
}

QByteArray Octets(TCustomArray& ATableau)
{
    TBanc banc;
    ATableau.Serialiser(banc.F(), TFSTout::Classe());
    return banc.Flux.Octets();
}

QByteArray EntierArraySerialisable(int32_t AValeur)
{
    // Copies the four bytes in the host's own order, which matches the stream on a little-endian
    // machine; 100 becomes 64 00 00 00.
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

QByteArray Nil()
{
    // The null interface is written by the formatter itself, so the expected heads follow its
    // encoding instead of repeating it as literal bytes.
    TBanc banc;
    banc.F()->EcrireInterface(nullptr, TFSTout::Classe());
    return banc.Flux.Octets();
}

// The serialised head of an array, up to and with the count.
QByteArray Entete(int32_t ATaille, int32_t AIncrement, int32_t ANombre)
{
    // The order is capacity, step, LibererElements and Trie, comparison mode, comparison
    // parameter, ToujoursTrie and DoublonsAutorises, then count. The first "00 01" therefore says
    // that an array without elements counts as sorted.
    return EntierArraySerialisable(ATaille) + EntierArraySerialisable(AIncrement) + Hexa("00 01") +
           EntierArraySerialisable(0) + Nil() + Hexa("00 01") + EntierArraySerialisable(ANombre);
}

} // namespace

TEST(ArrayOfString, AdditionsAndCapacity)
{
    auto t = Tableau({u"c"_s, u"a"_s, u"b"_s});
    EXPECT_EQ(t->GetTaille(), 100);
    EXPECT_EQ(t->GetNombreElements(), 3);
    EXPECT_FALSE(t->Trie);
    EXPECT_EQ(Elements(*t), (QStringList{u"c"_s, u"a"_s, u"b"_s}));

    // A full storage grows by the step.
    TObjetPossede<TArrayOfString> petit(Creer<TArrayOfString>(2, 3));
    // Capacity 2 is full at the third addition and grows by 3, giving 5.
    for (int i = 0; i < 3; ++i)
        petit->Ajouter(QString::number(i));
    EXPECT_EQ(petit->GetTaille(), 5);
    petit->SetTaille(1); // not below the count
    EXPECT_EQ(petit->GetTaille(), 5);

    // With three elements, positions 3 and -1 are outside the array: reading there gives an empty
    // string and raises nothing.
    EXPECT_TRUE(t->GetElement(3).isEmpty());
    EXPECT_TRUE(t->GetElement(-1).isEmpty());
    EXPECT_TRUE(t->EstValeurNulle(7));
    // Writing at 5 or inserting at 4 is ignored, since both lie past the count of 3. Inserting at
    // 3, exactly the count, is accepted and appends.
    t->SetElement(5, u"x"_s);
    t->Inserer(u"x"_s, 4);
    EXPECT_EQ(t->GetNombreElements(), 3);
    t->Inserer(u"d"_s, 3);
    t->Echanger(0, 3);
    EXPECT_EQ(Elements(*t), (QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s}));
    // Deplacer shifts the elements in between, unlike Echanger: d, a, b, c becomes a, b, c, d.
    t->Deplacer(0, 3);
    EXPECT_EQ(Elements(*t), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

TEST(ArrayOfString, AStepBelowOneIsRefused)
{
    for (int32_t pas : {0, -1}) {
        EXPECT_THROW(Creer<TArrayOfString>(0, pas), EArgumentException) << pas;
        auto t = Tableau();
        // The refused value must not be stored either, so the step is still the 100 given by
        // Tableau.
        EXPECT_THROW(t->SetIncrementTaille(pas), EArgumentException) << pas;
        EXPECT_EQ(t->IncrementTaille(), 100);
    }
}

TEST(ArrayOfString, AlwaysSorted)
{
    auto t = Tableau({}, true, false);
    // Ajouter returns the position taken, not the count: "a" goes in front of "b" and also answers
    // 0.
    EXPECT_EQ(t->Ajouter(u"b"_s), 0);
    EXPECT_EQ(t->Ajouter(u"a"_s), 0);
    EXPECT_EQ(t->Ajouter(u"B"_s), 1); // equal ignoring case: refused, at the equal one
    EXPECT_EQ(Elements(*t), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(t->Trie);

    // No direct placement, and no move: the element could not be put back in its place.
    t->SetElement(0, u"z"_s);
    t->Inserer(u"z"_s, 0);
    t->Deplacer(0, 1);
    EXPECT_EQ(Elements(*t), (QStringList{u"a"_s, u"b"_s}));

    // Only the two ends are checked, because "m", "M" and "m" compare equal and their relative
    // order is not fixed here.
    auto doublons = Tableau({u"m"_s, u"a"_s, u"M"_s, u"z"_s, u"m"_s}, true, true);
    EXPECT_EQ(doublons->GetNombreElements(), 5);
    EXPECT_EQ(doublons->GetElement(0), u"a"_s);
    EXPECT_EQ(doublons->GetElement(4), u"z"_s);
}

TEST(ArrayOfString, Searches)
{
    const struct
    {
        const char* Nom;
        bool Trie;
        bool EnAvant;
        int32_t Depart;
        QString Valeur;
        bool Trouve;
        int32_t Indice;
    } cas[] = {
        // Unsorted: linear.
        {"absent forward", false, true, 0, u"q"_s, false, 5},
        {"absent backward", false, false, 4, u"q"_s, false, -1},
        {"forward from 2", false, true, 2, u"b"_s, true, 2},
        {"backward from 4", false, false, 4, u"b"_s, true, 3},
        {"start out of range", false, true, 5, u"a"_s, false, 5},
        {"negative start", false, true, -1, u"a"_s, false, -1},
        // Sorted ["a", "b", "b", "d", "e"]: by halving.
        {"sorted first equal", true, true, 0, u"b"_s, true, 1},
        {"sorted absent gives its place", true, true, 0, u"c"_s, false, 3},
        {"sorted above all", true, true, 0, u"z"_s, false, 5},
        {"sorted from the start", true, true, 2, u"a"_s, false, 2},
        {"sorted last equal backward", true, false, 4, u"b"_s, true, 2},
        {"sorted backward absent", true, false, 4, u"c"_s, false, 2},
        {"sorted backward below all", true, false, 4, u"0"_s, false, -1},
    };
    // When nothing is found the index still carries meaning. A linear search ends at 5 or -1, one
    // step outside the array, while a start out of range comes back unchanged. In the sorted
    // array, "c" gives 3 going forward, where it would be inserted, and 2 going backward, the last
    // element below it.
    for (const auto& c : cas) {
        auto t = c.Trie ? Tableau({u"d"_s, u"b"_s, u"e"_s, u"a"_s, u"b"_s}, true, true)
                        : Tableau({u"a"_s, u"b"_s, u"b"_s, u"b"_s, u"c"_s});
        // Overwriting position 1 gives a, x, b, b, c, which is out of order, so halving cannot be
        // used; "b" is then at 2 going forward and at 3 going backward.
        if (!c.Trie)
            t->SetElement(1, u"x"_s);
        // -99 is no possible answer, so an index left unwritten would show.
        int32_t indice = -99;
        EXPECT_EQ(t->Chercher(c.Valeur, indice, c.EnAvant, c.Depart), c.Trouve) << c.Nom;
        EXPECT_EQ(indice, c.Indice) << c.Nom;
    }
    // Another mode than the array's searches linearly.
    auto t = Tableau({u"a"_s, u"b"_s}, true);
    int32_t indice = 0;
    EXPECT_TRUE(t->Chercher(u"b"_s, 1, true, 0, indice, nullptr));
    EXPECT_EQ(indice, 1);
}

TEST(ArrayOfString, RemovalsByValue)
{
    // Nombre limits the removals, counted from the front and ignoring case: -1 removes every
    // match, 0 none, and 2 takes "a" and "A" but leaves the last "a".
    const struct
    {
        int32_t Nombre;
        int32_t Supprimes;
        QStringList Reste;
    } cas[] = {
        {-1, 3, {u"b"_s, u"c"_s}},
        {0, 0, {u"a"_s, u"b"_s, u"A"_s, u"c"_s, u"a"_s}},
        {2, 2, {u"b"_s, u"c"_s, u"a"_s}},
    };
    for (const auto& c : cas) {
        auto t = Tableau({u"a"_s, u"b"_s, u"A"_s, u"c"_s, u"a"_s});
        EXPECT_EQ(t->Supprimer(u"a"_s, c.Nombre), c.Supprimes);
        EXPECT_EQ(Elements(*t), c.Reste);
        // Removing elements lowers the count but gives no capacity back.
        EXPECT_EQ(t->GetTaille(), 100);
    }
    auto t = Tableau({u"a"_s, u"b"_s});
    EXPECT_FALSE(t->SupprimerTout(u"z"_s));
    // The cast selects removal by position rather than by value; 7 is past the two elements and
    // changes nothing.
    t->Supprimer(int32_t(7));
    auto autre = Tableau({u"b"_s, u"z"_s});
    t->SupprimerTableau(autre.get());
    EXPECT_EQ(Elements(*t), QStringList{u"a"_s});
    // Adding an array to itself must stop at the count it had on entry, otherwise the elements
    // just added would be added again.
    t->AjouterTableau(t.get());
    EXPECT_EQ(Elements(*t), (QStringList{u"a"_s, u"a"_s}));
}

TEST(ArrayOfString, CopiesAndParameters)
{
    auto t = Tableau({u"x"_s, u"y"_s}, true);
    t->ModeComparaison = 1;
    TObjetPossede<TCustomArray> clone = t->Cloner();
    // Cloner answers the base type, so the cast also proves that the copy has the class of its
    // source.
    auto* copie = dynamic_cast<TArrayOfString*>(clone.get());
    ASSERT_NE(copie, nullptr);
    EXPECT_EQ(Elements(*copie), (QStringList{u"x"_s, u"y"_s}));
    EXPECT_TRUE(copie->ToujoursTrie);
    EXPECT_EQ(copie->ModeComparaison, 1);
    EXPECT_THROW(copie->Assigner(nullptr), EInvalidCast);

    Ref<IParametreString> p = CreerRef<TParametreString>();
    auto u = Tableau({u"a"_s});
    p->SetValeur(u"b"_s);
    EXPECT_EQ(u->AjouterParametre(p.get()), 1);
    // The same parameter object is reused: its "b" is overwritten by element 0.
    u->LireElementParametre(0, p.get());
    EXPECT_EQ(p->GetValeur(), u"a"_s);
    Ref<IParametreInteger> entier = CreerRef<TParametreInteger>();
    // A parameter of another type is refused by exception, not converted to text.
    EXPECT_THROW(u->AjouterParametre(entier.get()), EIntfCastError);
}

TEST(ArrayOfString, SerialisedFormAndRoundTrip)
{
    auto vide = Tableau();
    EXPECT_EQ(Octets(*vide), Entete(0, 100, 0));

    auto t = Tableau({u"é"_s, QString()});
    t->LibererElements = true;
    const QByteArray octets = Octets(*t);
    // Each element is a byte length followed by UTF-8, so "é" has length 2. The null string is
    // written as length 0 and reads back equal to an empty one.
    EXPECT_EQ(octets, EntierArraySerialisable(100) + EntierArraySerialisable(100) + Hexa("01 00") +
                          EntierArraySerialisable(0) + Nil() + Hexa("00 01") + EntierArraySerialisable(2) +
                          EntierArraySerialisable(2) + "\xC3\xA9" + EntierArraySerialisable(0));
    // The array starts with an element so that the round trip also proves that reading replaces
    // the content instead of adding to it.
    auto lu = Tableau({u"ancien"_s});
    TBanc lecture(octets);
    lu->Deserialiser(lecture.F(), TFSTout::Classe());
    EXPECT_EQ(Elements(*lu), (QStringList{u"é"_s, QString()}));
    EXPECT_TRUE(lu->LibererElements);
    EXPECT_FALSE(lu->Trie);
    EXPECT_EQ(lecture.Flux.Restant(), 0);

    TFormateurArbreElements arbre;
    t->SerialiserPourTrace(&arbre, TFSPourTrace::Classe());
    EXPECT_EQ(arbre.Arbre.toStdString(),
              u"Classe NombreElements Taille IncrementTaille LibererElements Trie ModeComparaison "
              u"ToujoursTrie DoublonsAutorises ParamComparaison(Objet(NomMetaInfo)) Elements(Element 0 Element 1)"_s
                  .toStdString());
}

// What a stream says about sizes is checked before it is used; the array is left empty.
TEST(ArrayOfString, ABadStreamIsRefused)
{
    // Each case gets past the earlier checks to reach its own. The first really holds two empty
    // elements, so only the capacity of 1 can refuse it. The second has capacity enough, but
    // 0x10000000 elements need at least four bytes each. The cut element leaves 11 bytes for a
    // minimum of 8, so "a" is read before the failure and must be dropped too.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
    } cas[] = {
        {"count above the capacity", Entete(1, 100, 2) + EntierArraySerialisable(0) + EntierArraySerialisable(0)},
        {"count beyond the bytes left", Entete(0x7FFFFFFF, 100, 0x10000000) + EntierArraySerialisable(0)},
        {"negative count", Entete(10, 100, -1)},
        {"negative capacity", Entete(-1, 100, 0)},
        {"step 0", Entete(10, 0, 0)},
        {"cut in an element",
         Entete(10, 100, 2) + EntierArraySerialisable(1) + "a" + EntierArraySerialisable(5) + "ab"},
        {"cut in the head", Entete(10, 100, 0).left(9)},
    };
    for (const auto& c : cas) {
        auto t = Tableau({u"garde"_s});
        TBanc lecture(c.Octets);
        EXPECT_THROW(t->Deserialiser(lecture.F(), TFSTout::Classe()), EReadError) << c.Nom;
        // Neither "garde" nor elements read before the failure may remain.
        EXPECT_EQ(t->GetNombreElements(), 0) << c.Nom;
    }
    // A large capacity costs nothing until elements come.
    auto t = Tableau();
    TBanc lecture(Entete(0x7FFFFFFF, 100, 0));
    t->Deserialiser(lecture.F(), TFSTout::Classe());
    EXPECT_EQ(t->GetTaille(), 0x7FFFFFFF);
    EXPECT_EQ(t->GetNombreElements(), 0);
}

} // namespace orv

namespace orv {

TEST(ArrayOfString, MetaInformationAndInstantiators)
{
    Ref<IMetaInfoClasse> meta = TCustomArray::GetMetaInfoClasse(TArrayOfString::Classe());
    ASSERT_TRUE(meta);
    Ref<IInstanciateurArray> instanciateur = As<IInstanciateurArray>(meta);
    // The arguments are capacity and step, in the order the constructor takes them; a step of 0 is
    // refused here as well.
    TObjetPossede<TObject> objet(instanciateur->InstancierArray(7, 3));
    auto* tableau = dynamic_cast<TArrayOfString*>(objet.get());
    ASSERT_NE(tableau, nullptr);
    EXPECT_EQ(tableau->GetTaille(), 7);
    EXPECT_EQ(tableau->IncrementTaille(), 3);
    EXPECT_THROW(instanciateur->InstancierArray(0, 0), EArgumentException);
    TObjetPossede<TObject> parDefaut(As<IInstanciateur>(meta)->Instancier());
    EXPECT_EQ(dynamic_cast<TArrayOfString*>(parDefaut.get())->IncrementTaille(), 100);

    // The array class and the element type name each other, the way back uncounted.
    Ref<IInterface> typeElements;
    As<IAvecMetaInfoTypeElements>(meta)->GetMetaInfoTypeElements(typeElements);
    // The test is on identity, not on equal content: both ways must lead to the one registered
    // object.
    EXPECT_EQ(typeElements.get(), VersIInterface(TMethodesString::DeclarerMetaInfo().get()));
    Ref<IInterface> classeArray;
    As<IAvecClasseArray>(typeElements)->GetMetaInfoClasseArray(classeArray);
    EXPECT_EQ(classeArray.get(), static_cast<IInterface*>(meta.get()));

    // Written through its class name, read back as a new array.
    TObjetPossede<TArrayOfString> source(Creer<TArrayOfString>(0, 100));
    source->Ajouter(u"un"_s);
    source->Ajouter(u"deux"_s);
    TBanc ecriture;
    ecriture.F()->EcrireObjet(source.get(), TFSTout::Classe());
    TBanc lecture(ecriture.Flux.Octets());
    // The caller owns the object that LireObjet creates, hence the owning holder around a plain
    // TObject.
    TObjetPossede<TObject> lu(lecture.F()->LireObjet(TFSTout::Classe()));
    auto* luTableau = dynamic_cast<TArrayOfString*>(lu.get());
    ASSERT_NE(luTableau, nullptr);
    EXPECT_EQ(Elements(*luTableau), (QStringList{u"un"_s, u"deux"_s}));
    EXPECT_EQ(luTableau->GetTaille(), 100);
}

} // namespace orv
