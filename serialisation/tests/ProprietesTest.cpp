/*
 * Exercises a tree of typed values addressed by dotted paths, where a sub-list is itself a value
 * and names are matched without regard to case. The tests build a tree, read it back through typed
 * getters or through the Lier functions, which store or load a variable according to their last
 * argument, and then copy, detach or merge it. Ownership matters throughout: a tree frees the
 * sub-lists handed to it, while a detached one belongs to the caller. The exact error messages are
 * part of what is verified.
 */
#include "serialisation/Proprietes.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
using TypeArbre = std::unique_ptr<TProprietes, TLibererObjet>;
TypeArbre Arbre()
{
    return TypeArbre(Creer<TProprietes>());
}

// E is the exception expected; one of another type passes through and fails the test. When nothing
// is thrown the fixed text comes back, which matches none of the expected messages.
template <class E>
QString MessageDe(const auto& AAppel)
{
    try {
        AAppel();
    } catch (const E& e) {
        return e.Message();
    }
    return u"(rien levé)"_s;
}

// Lists leaves only, so a sub-list without any leaf does not appear.
QStringList Chemins(const TProprietes& AArbre)
{
    QStringList chemins;
    for (const auto& [chemin, valeur] : AArbre.Feuilles())
        chemins << chemin;
    return chemins;
}

// A saver over a tree kept in memory.
class TSauvegardeurMemoire : public TSauvegardeur
{
public:
    // Works on its own copy, so later changes to ASource do not reach what the saver reads.
    explicit TSauvegardeurMemoire(const TProprietes& ASource) : FSource(ASource.CreerCopie()) {}
    int Lire(TProprietes& AProps) override
    {
        // Affecter replaces a value already present, where Ajouter would throw EListError for a
        // duplicate.
        for (const auto& [chemin, valeur] : FSource->Feuilles())
            AProps.Affecter(chemin, valeur);
        return FSource->NbProprietes();
    }
    void Ecrire(const TProprietes& AProps) override { FSource = AProps.CreerCopie(); }
    // Nothing to do, since Lire walks through the whole source again at each call.
    void Rewind() override {}

private:
    TypeArbre FSource;
};
} // namespace

TEST(Proprietes, PathsCreateSubListsAndLookUpWithoutCase)
{
    auto arbre = Arbre();
    // Creates the missing levels on the way: a and a.b become sub-lists and c the leaf.
    arbre->Ajouter(u"a.b.c"_s, TypeValeurProp::De(int32_t(1)));
    EXPECT_TRUE(arbre->ProprieteExiste(u"a.b"_s));
    EXPECT_TRUE(arbre->ProprieteExiste(u"A.B.C"_s));
    // The path goes on beyond a leaf. ProprieteExiste simply answers false, while Get and Ajouter
    // throw for the same path.
    EXPECT_FALSE(arbre->ProprieteExiste(u"a.b.c.d"_s));
    EXPECT_EQ(arbre->Get(u"A.B.C"_s, int32_t(0)), 1);
    EXPECT_EQ(arbre->Get(u"a.x"_s, int32_t(7)), 7);
    // The numbers are type codes: 0 for a 32-bit integer and 6 for a sub-list.
    EXPECT_EQ(MessageDe<EExceptionProprieteTypeMismatch>([&] { (void)arbre->Get(u"a.b"_s, int32_t(0)); }),
              u"Type mismatch : 0 attendu 6 trouvé"_s);
    EXPECT_EQ(MessageDe<EExceptionProprietePathInvalide>([&] { (void)arbre->Get(u".a"_s, int32_t(0)); }),
              u"Séparateur \".\" mal placé dans \".a\""_s);
    // The path is consumed level by level, so the message quotes what is left after "a", not the
    // whole path.
    EXPECT_EQ(MessageDe<EExceptionProprietePathInvalide>([&] { (void)arbre->Get(u"a..b"_s, int32_t(0)); }),
              u"Séparateur \".\" mal placé dans \".b\""_s);
    EXPECT_EQ(MessageDe<EExceptionProprietePathInvalide>([&] { (void)arbre->Get(u"a.b.c.d"_s, int32_t(0)); }),
              u"Path invalide : sous-propriété de type 0 et non 6 (tvProprietes)"_s);
    EXPECT_EQ(
        MessageDe<EExceptionProprietePathInvalide>([&] { arbre->Ajouter(u"a.b.c.d"_s, TypeValeurProp::De(true)); }),
        u"Path invalide : sous-propriete de type 0 et non 6 (tvProprietes)"_s);
    EXPECT_EQ(MessageDe<EListError>([&] { arbre->Ajouter(u"A.b.C"_s, TypeValeurProp::De(int32_t(2))); }),
              u"La liste de chaînes n'autorise pas les doublons"_s);
    // A refused sub-list given by value is freed with its holder (the sanitizer sees a leak
    // otherwise).
    auto* refusee = Creer<TProprietes>();
    refusee->Ajouter(u"z"_s, TypeValeurProp::De(int32_t(1)));
    EXPECT_THROW(arbre->Ajouter(u"a"_s, TypeValeurProp::De(refusee)), EListError);
    // Affecter may change the type as well: the integer becomes a string.
    arbre->Affecter(u"a.b.c"_s, TypeValeurProp::De(u"é"_s));
    EXPECT_EQ(arbre->Get(u"a.b.c"_s, QString()), u"é"_s);
    EXPECT_EQ(MessageDe<EExceptionProprieteInexistante>([&] { (void)arbre->GetAvecException(u"a.q"_s); }),
              u"Propriété non trouvée : a.q"_s);
    QString nom;
    TypeValeurProp valeur;
    // The root has one entry, a, at index 0, so 1 is already out of bounds.
    EXPECT_EQ(MessageDe<EExceptionProprieteInexistante>([&] { arbre->GetPropNumero(1, nom, valeur); }),
              u"Index propriété hors limites (1)"_s);
}

TEST(Proprietes, ArraysSetsBlobsAndTheirCopies)
{
    auto arbre = Arbre();
    std::vector<int32_t> douze;
    // Elements are stored under names such as _0. In alphabetical order _10 would come before _2,
    // so more than ten values are needed to show that the numeric order is kept.
    for (int i = 0; i < 12; ++i)
        douze.push_back(100 - i);
    arbre->AjouterIntegers(u"t"_s, douze);
    EXPECT_EQ(arbre->GetIntegers(u"t"_s, {}), douze);
    arbre->AjouterStrings(u"s"_s, {u"x"_s, u"y"_s});
    EXPECT_EQ(arbre->GetStrings(u"s"_s, {}), (QStringList{u"x"_s, u"y"_s}));
    EXPECT_EQ(arbre->GetStrings(u"absent"_s, {u"d"_s}), QStringList{u"d"_s});
    const uint8_t ensemble[3] = {1, 2, 3};
    arbre->AjouterSet(u"e"_s, ensemble, 3);
    // One byte larger than the stored set and filled with 9: the first three bytes are copied and
    // the extra one must be set to 0.
    uint8_t lu[4] = {9, 9, 9, 9};
    EXPECT_TRUE(arbre->GetSet(u"e"_s, lu, 4));
    EXPECT_EQ(lu[2], 3);
    EXPECT_EQ(lu[3], 0);
    arbre->AjouterBlob(u"b"_s, "abc", 3);
    EXPECT_EQ(arbre->GetBlob(u"b"_s), QByteArray("abc"));
    // A null pointer is accepted with a size of 0 and empties the blob.
    arbre->AffecterBlob(u"b"_s, nullptr, 0);
    EXPECT_TRUE(arbre->GetBlob(u"b"_s).isEmpty());
    arbre->AffecterBlob(u"b"_s, "xyz", 3);

    auto copie = arbre->CreerCopie();
    arbre->Affecter(u"t._0"_s, TypeValeurProp::De(int32_t(-1)));
    // The source is altered, then emptied, so the values read from the copy below cannot be shared
    // with it.
    arbre->Vider();
    EXPECT_EQ(copie->GetIntegers(u"t"_s, {}), douze);
    EXPECT_EQ(copie->GetBlob(u"b"_s), QByteArray("xyz"));
    EXPECT_TRUE(EgalitePropriete(copie->GetAvecException(u"b"_s), copie->GetAvecException(u"B"_s)));
    // Equal numbers of different types are not equal properties.
    EXPECT_FALSE(EgalitePropriete(TypeValeurProp::De(int32_t(1)), TypeValeurProp::De(int64_t(1))));
    EXPECT_TRUE(EgalitePropriete(TypeValeurProp::De(u"a"_s), TypeValeurProp::De(u"a"_s)));
}

TEST(Proprietes, RemovingDetachingEnumeratingAndMerging)
{
    auto arbre = Arbre();
    arbre->Ajouter(u"a.b.c"_s, TypeValeurProp::De(int32_t(1)));
    // With true, parents left empty are removed too, so the whole a branch goes. With false, as
    // for vide.rien.x below, they stay.
    EXPECT_TRUE(arbre->Supprimer(u"a.b.c"_s, true));
    EXPECT_EQ(arbre->NbProprietes(), 0);
    EXPECT_FALSE(arbre->Supprimer(u"a"_s, true));

    arbre->Ajouter(u"x"_s, TypeValeurProp::De(int32_t(1)));
    arbre->Ajouter(u"a.c"_s, TypeValeurProp::De(int32_t(3)));
    arbre->Ajouter(u"a.b"_s, TypeValeurProp::De(int32_t(2)));
    arbre->Ajouter(u"vide.rien.x"_s, TypeValeurProp::De(true));
    arbre->Supprimer(u"vide.rien.x"_s, false);
    // Leaves come out sorted, not in the order they were added, and the emptied vide.rien
    // contributes none.
    EXPECT_EQ(Chemins(*arbre), (QStringList{u"a.b"_s, u"a.c"_s, u"x"_s}));
    EXPECT_FALSE(arbre->Supprimer(u"x.y"_s, true));

    // The sub-list leaves the tree without being freed, so the caller must hold it; a missing name
    // gives a null pointer.
    TypeArbre detache(arbre->DetacherSousPropriete(u"a"_s));
    ASSERT_TRUE(detache);
    EXPECT_EQ(detache->Get(u"b"_s, int32_t(0)), 2);
    EXPECT_FALSE(arbre->ProprieteExiste(u"a"_s));
    EXPECT_EQ(arbre->DetacherSousPropriete(u"q"_s), nullptr);

    int32_t lie = 5;
    arbre->Lier(u"lie"_s, lie, sEcrire);
    // Changed between the two calls so that the 5 can come only from the tree.
    lie = 0;
    arbre->Lier(u"lie"_s, lie, sLire);
    EXPECT_EQ(lie, 5);
    QString absent = u"garde"_s;
    arbre->Lier(u"absent"_s, absent, sLire);
    // Loading a missing property leaves the variable as it was, so its prior content serves as the
    // default.
    EXPECT_EQ(absent, u"garde"_s);

    uint32_t cardinal = 4000000000u;
    uint8_t enumere = 3;
    uint8_t ensemble[2] = {0x81, 0x01};
    // Once stored, the sub-list belongs to arbre. Reading gives back the same pointer and not a
    // copy, so neither sousListe nor sousLue may be freed here.
    auto* sousListe = Creer<TProprietes>();
    sousListe->Ajouter(u"s"_s, TypeValeurProp::De(true));
    TMemoryStream blob(QByteArray("blob"));
    // The blob is taken from the current position: from 1, "blob" gives "lob". The stream that is
    // loaded ends up back at 0, ready to be read.
    blob.SetPosition(1);
    arbre->Lier(u"c"_s, cardinal, sEcrire);
    arbre->LierEnum(u"en"_s, enumere, sEcrire);
    arbre->LierSet(u"set"_s, ensemble, 2, sEcrire);
    arbre->Lier(u"sous"_s, sousListe, sEcrire);
    arbre->LierBlob(u"blob"_s, blob, sEcrire);
    cardinal = 0;
    enumere = 0;
    ensemble[0] = ensemble[1] = 0;
    TProprietes* sousLue = nullptr;
    TMemoryStream relu;
    arbre->Lier(u"c"_s, cardinal, sLire);
    arbre->LierEnum(u"en"_s, enumere, sLire);
    arbre->LierSet(u"set"_s, ensemble, 2, sLire);
    arbre->Lier(u"sous"_s, sousLue, sLire);
    arbre->LierBlob(u"blob"_s, relu, sLire);
    EXPECT_EQ(cardinal, 4000000000u);
    EXPECT_EQ(enumere, 3);
    EXPECT_EQ(ensemble[0], 0x81);
    EXPECT_EQ(ensemble[1], 0x01);
    EXPECT_EQ(sousLue, sousListe);
    EXPECT_EQ(relu.Octets(), QByteArray("lob"));
    EXPECT_EQ(relu.GetPosition(), 0);

    auto reference = Arbre();
    reference->Ajouter(u"x"_s, TypeValeurProp::De(int32_t(1)));
    auto sauve = Arbre();
    sauve->Ajouter(u"x"_s, TypeValeurProp::De(int32_t(2)));
    sauve->Ajouter(u"y"_s, TypeValeurProp::De(int32_t(3)));
    TSauvegardeurMemoire sauvegardeur(*sauve);
    auto inconnues = Arbre();
    inconnues->Ajouter(u"ancien"_s, TypeValeurProp::De(true));
    // Paths known to the reference take the saved value, so x goes from 1 to 2. The others go to
    // inconnues, whose former content is dropped: ancien is gone and only y remains.
    sauvegardeur.MettreAJour(*reference, inconnues.get());
    EXPECT_EQ(reference->Get(u"x"_s, int32_t(0)), 2);
    EXPECT_EQ(Chemins(*inconnues), QStringList{u"y"_s});
    auto reference2 = Arbre();
    reference2->Ajouter(u"y"_s, TypeValeurProp::De(int32_t(0)));
    // The list of unknown paths is optional; x, which reference2 does not have, is then reported
    // nowhere.
    sauvegardeur.MettreAJour(*reference2, nullptr);
    EXPECT_EQ(reference2->Get(u"y"_s, int32_t(0)), 3);
}

} // namespace orv
