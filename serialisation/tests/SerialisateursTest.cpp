#include "serialisation/BinaryFormatter.h"
#include "serialisation/SerialisateursComposes.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

namespace {

// Copies the bytes in the host's own order: on a little-endian machine 9 becomes 09 00 00 00,
// which is the form the expected streams need.
QByteArray EntierSerialisateurs(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

// A parameter description over the serialiser of a type, with its container, and a formatter
// over its own stream.
struct TBancSerialisateur
{
    // With no bytes given the stream starts empty, ready for Ecrire; otherwise Lire starts at the
    // first of the bytes given.
    explicit TBancSerialisateur(const Ref<ISerialisateurParametre>& ASerialisateur, const QByteArray& AOctets = {})
    {
        Info->FNom = QStringLiteral("AValeur");
        Info->FSerialisateur = ASerialisateur;
        // The description can only make a container for the type it serialises, so this comes
        // after FSerialisateur is set.
        Conteneur = Info->CreerConteneurEx();
        Formateur.reset(Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(AOctets), true));
    }
    // The body runs before the members are destroyed, so Info is still there to take its container
    // back.
    ~TBancSerialisateur() { Info->DetruireConteneurEx(Conteneur, true); }
    // A copy would hold the same Conteneur pointer, and both destructors would destroy it.
    TBancSerialisateur(const TBancSerialisateur&) = delete;
    TBancSerialisateur& operator=(const TBancSerialisateur&) = delete;

    template <class T>
    T& Valeur()
    {
        // Nothing checks T here: it must be the exact type the serialiser was made for, or the
        // memory is read as something else.
        return *static_cast<T*>(Conteneur->FAdresseValeur);
    }
    QByteArray Ecrire()
    {
        Info->ConteneurVersFormateurEx(Conteneur, Formateur.get(), false);
        // The cast relies on the constructor, which gives the formatter a TMemoryStream in every
        // case. Octets answers the whole content whatever the position, so the result is not
        // limited to what this call added.
        return static_cast<TMemoryStream*>(Formateur->TCustomFormateur::GetFlux())->Octets();
    }
    void Lire() { Info->FormateurVersConteneurEx(Conteneur, Formateur.get(), false); }

    TObjetPossede<TInfoParametreServiceInvocable> Info{Creer<TInfoParametreServiceInvocable>()};
    TConteneurParametre* Conteneur = nullptr;
    TObjetPossede<TBinaryFormatter> Formateur;
};

template <class T>
Ref<ISerialisateurParametre> Pour()
{
    return SerialisateurPourType(TypeInfo<T>());
}

Ref<ISerialisateurParametre> TableauOuvert(const TTypeInfo* AElement)
{
    // The array serialiser is built by hand from the element type, and its elements need a
    // serialiser of their own before it is used. The value it works on is a TypeTableauOuvert,
    // which holds the last index rather than the count: -1 for no element, 1 for two.
    auto tableau = CreerRef<TSerialisateurParametreTableauOuvert>(AElement);
    tableau->InfoElements()->SetSerialisateur(SerialisateurPourType(AElement));
    return Ref<ISerialisateurParametre>(tableau);
}

// A record of every kind of part: the parts that move where they lie and those that go
// through their containers.
struct TypeCompositeEssai
{
    TypeFicheEssai Fiche;
    TypeListeFiches Liste;
    TypeTroisEntiers Trois{};
    Ref<IEssaiElement> Element;
    TypeEnsembleEtroit Ensemble;
    bool Drapeau = false;
};
// Boost.Describe knows only the members listed here, and their order is the one in which the
// record test joins the parts. A member added to the struct has to be added here and to that
// expected concatenation.
BOOST_DESCRIBE_STRUCT(TypeCompositeEssai, (), (Fiche, Liste, Trois, Element, Ensemble, Drapeau))

// The bytes of one value written alone through its own container.
template <class T>
QByteArray Seul(const T& AValeur)
{
    TBancSerialisateur banc(Pour<T>());
    banc.Valeur<T>() = AValeur;
    return banc.Ecrire();
}

} // namespace

// A record is the concatenation of its parts, each written as alone, and reads back over a
// record that held other values (longer arrays, other strings).
TEST(Serialisateurs, ARecordIsItsPartsWrittenAloneAndReadsBackWhole)
{
    MetaInfoClasseDeclaree(TElementEssai::Classe());
    auto element = CreerRef<TElementEssai>();
    element->FLibelle = QStringLiteral("élément");
    TypeEnsembleEtroit ensemble;
    ensemble.Inclure(9);
    ensemble.Inclure(14);
    // The second record's text is a null QString. Qt compares null and empty strings as equal, so
    // the later comparison holds whichever of the two the reading produces.
    const TypeCompositeEssai original{{7, QStringLiteral("fiche")},
                                      {{1, QStringLiteral("un")}, {2, QString()}, {3, QStringLiteral("trois")}},
                                      {4, 5, 6},
                                      Ref<IEssaiElement>(element),
                                      ensemble,
                                      true};

    TBancSerialisateur banc(Pour<TypeCompositeEssai>());
    banc.Valeur<TypeCompositeEssai>() = original;
    const QByteArray octets = banc.Ecrire();
    // No header or separator surrounds the parts. The first record takes 13 bytes: 4 for the
    // number 7, 4 for the text length and 5 for "fiche". The list takes 35: a count of 4 bytes,
    // then records of 10, 8 and 13.
    EXPECT_EQ(octets, Seul(original.Fiche) + Seul(original.Liste) + Seul(original.Trois) + Seul(original.Element) +
                          Seul(original.Ensemble) + Seul(original.Drapeau));

    TBancSerialisateur relu(Pour<TypeCompositeEssai>(), octets);
    relu.Valeur<TypeCompositeEssai>().Fiche = {1, QStringLiteral("autre")};
    // Five elements are in place where the stream holds three, so a reading that only overwrote
    // the first ones would leave two behind and fail the comparison.
    relu.Valeur<TypeCompositeEssai>().Liste.assign(5, TypeFicheEssai{9, QStringLiteral("x")});
    relu.Lire();
    const TypeCompositeEssai& lu = relu.Valeur<TypeCompositeEssai>();
    EXPECT_EQ(lu.Fiche, original.Fiche);
    EXPECT_EQ(lu.Liste, original.Liste);
    EXPECT_EQ(lu.Trois, original.Trois);
    // The next check dereferences the element, so a nil one has to stop the test here.
    ASSERT_TRUE(lu.Element);
    EXPECT_EQ(lu.Element->Libelle(), QStringLiteral("élément"));
    EXPECT_TRUE(lu.Ensemble == original.Ensemble);
    EXPECT_TRUE(lu.Drapeau);
}

// The two kinds of array mark emptiness differently: an open array writes its last index, hence
// -1, while a dynamic array writes its count, hence 0.
TEST(Serialisateurs, EmptyArraysKeepTheirWrittenForms)
{
    {
        TBancSerialisateur banc(TableauOuvert(TypeInfo<QString>()));
        EXPECT_EQ(banc.Ecrire(), EntierSerialisateurs(-1));
        TBancSerialisateur relu(TableauOuvert(TypeInfo<QString>()), EntierSerialisateurs(-1));
        relu.Lire();
        EXPECT_EQ(relu.Valeur<TypeTableauOuvert>().TailleMoinsUn, -1);
    }
    {
        TBancSerialisateur banc(Pour<TypeListeFiches>());
        EXPECT_EQ(banc.Ecrire(), EntierSerialisateurs(0));
        TBancSerialisateur relu(Pour<TypeListeFiches>(), EntierSerialisateurs(0));
        // The value holds an element beforehand, so that reading a count of zero has something to
        // clear.
        relu.Valeur<TypeListeFiches>() = {{1, QStringLiteral("a")}};
        relu.Lire();
        EXPECT_TRUE(relu.Valeur<TypeListeFiches>().empty());
    }
}

TEST(Serialisateurs, OpenArraysReadOwnTheirElements)
{
    // The first 1 is the last index, so two strings follow: length 1 with "a", then length 2 with
    // "bc".
    TBancSerialisateur banc(TableauOuvert(TypeInfo<QString>()),
                            EntierSerialisateurs(1) + EntierSerialisateurs(1) + "a" + EntierSerialisateurs(2) + "bc");
    banc.Lire();
    const TypeTableauOuvert& tableau = banc.Valeur<TypeTableauOuvert>();
    ASSERT_EQ(tableau.TailleMoinsUn, 1);
    // PtrValeurs carries no element type, so the cast must name the one given to TableauOuvert.
    // Index 1 may be read only because the assertion above ended the test for a shorter array.
    const auto* textes = static_cast<const QString*>(tableau.PtrValeurs);
    EXPECT_EQ(textes[0], QStringLiteral("a"));
    EXPECT_EQ(textes[1], QStringLiteral("bc"));
}

TEST(Serialisateurs, RecordsAndFixedArraysWriteTheirPartsInOrder)
{
    TBancSerialisateur fiche(Pour<TypeFicheEssai>());
    fiche.Valeur<TypeFicheEssai>() = {9, QStringLiteral("é")};
    // The text length counts encoded bytes, not characters: "é" is one character but two bytes in
    // UTF-8, so 2 is written.
    EXPECT_EQ(fiche.Ecrire(), EntierSerialisateurs(9) + EntierSerialisateurs(2) + QByteArray("\xc3\xa9"));

    TBancSerialisateur trois(Pour<TypeTroisEntiers>());
    trois.Valeur<TypeTroisEntiers>() = {4, 5, 6};
    // The size of a fixed array belongs to its type, so no count comes before the three integers.
    EXPECT_EQ(trois.Ecrire(), EntierSerialisateurs(4) + EntierSerialisateurs(5) + EntierSerialisateurs(6));

    TBancSerialisateur relu(Pour<TypeFicheEssai>(), EntierSerialisateurs(3) + EntierSerialisateurs(1) + "z");
    relu.Lire();
    // The extra parentheses keep the comma inside the braces from being taken as a macro argument
    // separator.
    EXPECT_EQ(relu.Valeur<TypeFicheEssai>(), (TypeFicheEssai{3, QStringLiteral("z")}));
}

TEST(Serialisateurs, CopyingAnArrayOntoItselfKeepsIt)
{
    Ref<ISerialisateurParametre> serialisateur = Pour<TypeListeFiches>();
    TypeListeFiches fiches{{1, QStringLiteral("un")}};
    // Source and destination are the same array here: a copy that cleared its destination before
    // reading the source would lose the element.
    serialisateur->CopierMemoire(&fiches, &fiches, true);
    EXPECT_EQ(fiches, TypeListeFiches({{1, QStringLiteral("un")}}));
    TypeListeFiches copie;
    // The source comes first and the destination second; swapped, the empty array would replace
    // the full one.
    serialisateur->CopierMemoire(&fiches, &copie, true);
    EXPECT_EQ(copie, fiches);
    serialisateur->ReinitialiserMemoire(&copie, true);
    EXPECT_TRUE(copie.empty());
}

TEST(Serialisateurs, ElementCountsAreRefusedWhenNegativeOrLargerThanTheStream)
{
    struct TCas
    {
        const char* Nom;
        Ref<ISerialisateurParametre> Serialisateur;
        QByteArray Octets;
    };
    // Each count contradicts the bytes behind it. A count of 100 four-byte integers needs 400
    // bytes where 60 follow, and 9 single bytes are announced where 4 follow. For an open array
    // the number is the last index, so 0x7fffffff would mean a count one above what an int32_t can
    // hold.
    const TCas cas[] = {
        {"negative dynamic length", Pour<std::vector<int32_t>>(), EntierSerialisateurs(-2)},
        {"dynamic length past four times the stream", Pour<std::vector<int32_t>>(),
         EntierSerialisateurs(100) + QByteArray(60, '\0')},
        {"dynamic length past the bytes left", Pour<std::vector<uint8_t>>(),
         EntierSerialisateurs(9) + QByteArray(4, '\0')},
        {"open array below -1", TableauOuvert(TypeInfo<int32_t>()), EntierSerialisateurs(-5)},
        {"open array past the bytes left", TableauOuvert(TypeInfo<QString>()), EntierSerialisateurs(0x7fffffff)},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TBancSerialisateur banc(c.Serialisateur, c.Octets);
        EXPECT_THROW(banc.Lire(), EReadError);
    }
    // A last index of 3 announces four strings with nothing behind it. The refusal must leave the
    // empty form, -1 with a null pointer, since a last index without elements would mislead
    // whoever uses the value next.
    TBancSerialisateur ouvert(TableauOuvert(TypeInfo<QString>()), EntierSerialisateurs(3));
    EXPECT_THROW(ouvert.Lire(), EReadError);
    EXPECT_EQ(ouvert.Valeur<TypeTableauOuvert>().TailleMoinsUn, -1);
    EXPECT_EQ(ouvert.Valeur<TypeTableauOuvert>().PtrValeurs, nullptr);
}

TEST(Serialisateurs, AnArrayThatCannotBeReadWholeIsLeftEmptyAndWhatWasReadReleased)
{
    MetaInfoClasseDeclaree(TObjetEssai::Classe());
    TObjetPossede<TObjetEssai> objet(Creer<TObjetEssai>());
    // Given no stream, the formatter works on a memory stream of its own, which GetFlux gives back
    // for its bytes.
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    f->EcrireObjet(objet.get(), TFSTout::Classe());
    const QByteArray unObjet = static_cast<TMemoryStream*>(f->GetFlux())->Octets();
    struct TCas
    {
        const char* Nom;
        Ref<ISerialisateurParametre> Serialisateur;
        QByteArray Octets;
        // The value's type differs from case to case, so each one brings its own emptiness check.
        std::function<bool(TBancSerialisateur&)> Vide;
    };
    // The argument is a null pointer that only carries a type: it is used inside decltype and not
    // dereferenced. The lambda returned asks the bench for a value of the pointed-to type.
    auto vecteurVide = [](auto* AType) {
        return [](TBancSerialisateur& ABanc) { return ABanc.Valeur<std::remove_pointer_t<decltype(AType)>>().empty(); };
    };
    auto ouvertVide = [](TBancSerialisateur& ABanc) {
        return ABanc.Valeur<TypeTableauOuvert>().TailleMoinsUn == -1 &&
               ABanc.Valeur<TypeTableauOuvert>().PtrValeurs == nullptr;
    };
    // The first two cases fail on the count alone: three strings need 12 bytes where 8 remain, and
    // two records need 16 where 13 remain. The others announce a believable count and break inside
    // the second element, after the first was read whole. "record cut short" has 18 bytes for its
    // two records, but the last text announces 5 bytes and has one.
    const TCas cas[] = {
        // Each string takes 4 bytes at least, each record 8: the count cannot be right.
        {"strings past what the bytes left hold", Pour<std::vector<QString>>(),
         EntierSerialisateurs(3) + EntierSerialisateurs(0) + EntierSerialisateurs(0),
         vecteurVide(static_cast<std::vector<QString>*>(nullptr))},
        {"records past what the bytes left hold", Pour<TypeListeFiches>(),
         EntierSerialisateurs(2) + EntierSerialisateurs(1) + EntierSerialisateurs(1) + "a" + EntierSerialisateurs(2),
         vecteurVide(static_cast<TypeListeFiches*>(nullptr))},
        {"record cut short", Pour<TypeListeFiches>(),
         EntierSerialisateurs(2) + EntierSerialisateurs(1) + EntierSerialisateurs(1) + "a" + EntierSerialisateurs(2) +
             EntierSerialisateurs(5) + "b",
         vecteurVide(static_cast<TypeListeFiches*>(nullptr))},
        {"object cut short", Pour<std::vector<TObjetEssai*>>(),
         EntierSerialisateurs(2) + unObjet + unObjet.left(unObjet.size() - 1),
         vecteurVide(static_cast<std::vector<TObjetEssai*>*>(nullptr))},
        {"open array cut short", TableauOuvert(TypeInfo<QString>()),
         EntierSerialisateurs(1) + EntierSerialisateurs(1) + "a" + EntierSerialisateurs(5) + "b", ouvertVide},
        {"open array of objects cut short", TableauOuvert(TypeInfo<TObjetEssai*>()),
         EntierSerialisateurs(1) + unObjet + unObjet.left(10), ouvertVide},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TBancSerialisateur banc(c.Serialisateur, c.Octets);
        EXPECT_THROW(banc.Lire(), EReadError);
        // The first element may have been read correctly, yet it must not stay: the value is empty
        // or complete.
        EXPECT_TRUE(c.Vide(banc));
    }
}

// The benches lend each other their containers. The description has to compare types before it
// touches the memory: an int32_t value read as a double would run four bytes past its end.
TEST(Serialisateurs, ContainersOfAnotherKindAreRefused)
{
    TBancSerialisateur texte(Pour<QString>());
    TBancSerialisateur entier(Pour<int32_t>());
    TBancSerialisateur reel(Pour<double>());
    EXPECT_THROW(texte.Info->ConteneurVersFormateurEx(entier.Conteneur, texte.Formateur.get(), false), EInvalidCast);
    // Same container class, another value type.
    EXPECT_THROW(reel.Info->ConteneurVersFormateurEx(entier.Conteneur, reel.Formateur.get(), false), EInvalidCast);
}

TEST(Serialisateurs, InterfacesAreKeptOnlyWhenTheySupportTheParameterGuid)
{
    MetaInfoClasseDeclaree(TObjetEssai::Classe());
    QByteArray element;
    {
        TBancSerialisateur banc(Pour<Ref<IEssaiElement>>());
        auto valeur = CreerRef<TElementEssai>();
        valeur->FLibelle = QStringLiteral("lu");
        banc.Valeur<Ref<IEssaiElement>>() = Ref<IEssaiElement>(valeur);
        // The bytes are kept outside the block, so the object read below is made from them alone,
        // after the first bench is gone.
        element = banc.Ecrire();
    }
    {
        TBancSerialisateur banc(Pour<Ref<IEssaiElement>>(), element);
        banc.Lire();
        ASSERT_TRUE(banc.Valeur<Ref<IEssaiElement>>());
        EXPECT_EQ(banc.Valeur<Ref<IEssaiElement>>()->Libelle(), QStringLiteral("lu"));
    }
    {
        // An object that does not support the interface leaves the value nil.
        TBancSerialisateur objet(Pour<TObjetEssai*>());
        TObjetPossede<TObjetEssai> valeur(Creer<TObjetEssai>());
        objet.Valeur<TObjetEssai*>() = valeur.get();
        QByteArray octets = objet.Ecrire();
        // The object belongs to valeur. The bench releases its container's value when destroyed,
        // so the pointer is taken out first, or the object would be freed twice.
        objet.Valeur<TObjetEssai*>() = nullptr;
        TBancSerialisateur banc(Pour<Ref<IEssaiElement>>(), octets);
        banc.Lire();
        // Reading does not raise here: a well-formed object of an unsuitable class simply gives no
        // interface.
        EXPECT_FALSE(banc.Valeur<Ref<IEssaiElement>>());
    }
}

TEST(Serialisateurs, ObjectsReadAreOfTheParameterClassAndFreedWhenReleased)
{
    MetaInfoClasseDeclaree(TAutreObjetEssai::Classe());
    TObjetPossede<TAutreObjetEssai> autre(Creer<TAutreObjetEssai>());
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    f->EcrireObjet(autre.get(), TFSTout::Classe());
    TBancSerialisateur banc(Pour<TObjetEssai*>(), static_cast<TMemoryStream*>(f->GetFlux())->Octets());
    // The stream is well formed, but its object is not of the class the parameter expects. The
    // pointer must stay nil, because the container releases whatever it holds.
    EXPECT_THROW(banc.Lire(), EReadError);
    EXPECT_EQ(banc.Valeur<TObjetEssai*>(), nullptr);

    TObjetPossede<TObjetEssai> objet(Creer<TObjetEssai>());
    objet->Valeur = 12;
    // A second formatter gives a stream that holds this object alone, without the bytes of the
    // refused one before it.
    TObjetPossede<TBinaryFormatter> g(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    g->EcrireObjet(objet.get(), TFSTout::Classe());
    TBancSerialisateur relu(Pour<TObjetEssai*>(), static_cast<TMemoryStream*>(g->GetFlux())->Octets());
    relu.Lire();
    ASSERT_NE(relu.Valeur<TObjetEssai*>(), nullptr);
    EXPECT_EQ(relu.Valeur<TObjetEssai*>()->Valeur, 12);
    // The bench's container is destroyed releasing its value: the object read goes with it.
}

// Arrays of single bytes are read in one piece by the plain binary formatter: the values and
// the place where the next value starts are those of a read byte by byte, whatever the length;
// a formatter that frames each buffer still reads by element.
TEST(Serialisateurs, ByteArraysReadWholeKeepTheirValuesAndTheNextOnesPlace)
{
    // Reads an array through a container made for its type, then the integer that follows. That
    // integer is the probe: if the array took one byte too many or too few, ASuivant would not be
    // the value written after it.
    const auto lire = [](IFormatter* AFormateur, auto& ATableau, int32_t& ASuivant) {
        using T = std::remove_reference_t<decltype(ATableau)>;
        TObjetPossede<TInfoParametreServiceInvocable> info(Creer<TInfoParametreServiceInvocable>());
        info->FNom = QStringLiteral("AValeur");
        info->FSerialisateur = Pour<T>();
        TConteneurParametre* conteneur = info->CreerConteneurEx();
        info->FormateurVersConteneurEx(conteneur, AFormateur, false);
        // The value is copied out before the container is destroyed, since its memory is released
        // with it.
        ATableau = *static_cast<T*>(conteneur->FAdresseValeur);
        info->DetruireConteneurEx(conteneur, true);
        AFormateur->ReadLongInt(ASuivant);
    };
    for (const int32_t longueur : {0, 1, 2, 300}) {
        SCOPED_TRACE(longueur);
        QByteArray octets;
        // The pattern gives 1, 8, 15 and so on. From i = 19 the value is 134, above 127, so the
        // longest array also holds bytes that are negative when read as int8_t.
        for (int32_t i = 0; i < longueur; ++i)
            octets += char(i * 7 + 1);
        const QByteArray flux = EntierSerialisateurs(longueur) + octets + EntierSerialisateurs(4242);
        {
            TObjetPossede<TBinaryFormatter> f(
                Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(flux), true));
            std::vector<uint8_t> lus;
            int32_t suivant = 0;
            lire(f.get(), lus, suivant);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(lus.data()), qsizetype(lus.size())), octets);
            EXPECT_EQ(suivant, 4242);
            std::vector<int8_t> signes;
            // The same stream is read again from its start, this time as signed bytes.
            f->GetFlux()->SetPosition(0);
            lire(f.get(), signes, suivant);
            ASSERT_EQ(signes.size(), size_t(longueur));
            // Calling back on an empty vector is undefined. For 300 elements the last value is 299
            // * 7 + 1 = 2094, whose low byte is 46.
            if (longueur > 0) {
                EXPECT_EQ(signes.back(), int8_t(octets.back()));
            }
            EXPECT_EQ(suivant, 4242);
        }
        // Written and read back by the formatter that frames each buffer.
        TBancSerialisateur ecrit(Pour<std::vector<uint8_t>>());
        ecrit.Valeur<std::vector<uint8_t>>().assign(octets.begin(), octets.end());
        TObjetPossede<TBinaryFormatterWithSize> avecTaille(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), Creer<TMemoryStream>(), true));
        // The bench lends its description and container, but the bytes go to the other formatter;
        // the bench's own stream stays unused.
        ecrit.Info->ConteneurVersFormateurEx(ecrit.Conteneur, avecTaille.get(), false);
        avecTaille->WriteLongInt(4242);
        avecTaille->GetFlux()->SetPosition(0);
        std::vector<uint8_t> relus;
        int32_t suivant = 0;
        lire(avecTaille.get(), relus, suivant);
        EXPECT_EQ(relus, ecrit.Valeur<std::vector<uint8_t>>());
        EXPECT_EQ(suivant, 4242);
    }
}

TEST(Serialisateurs, BooleansReadFromAnyByteAreBooleans)
{
    // A C++ bool holding anything but 0 or 1 has undefined behaviour, so the byte 7 has to be
    // converted to true rather than copied into place.
    TBancSerialisateur banc(Pour<bool>(), QByteArray("\x07", 1));
    banc.Lire();
    EXPECT_TRUE(banc.Valeur<bool>());
}

TEST(Serialisateurs, ARecordSerialiserWritesOnlyItsSizeInTheMemorySizeScope)
{
    Ref<ISerialisateurParametre> fiche = Pour<TypeFicheEssai>();
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    // What is written here is the serialiser itself, not a value, so no container takes part. The
    // scope reduces the output to one integer.
    TFSJustePourTailleMemoire::Classe()->Serialiser(fiche.get(), f.get());
    EXPECT_EQ(static_cast<TMemoryStream*>(f->GetFlux())->Octets(), EntierSerialisateurs(8));
}

} // namespace orv
