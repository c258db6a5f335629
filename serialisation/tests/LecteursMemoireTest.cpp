// The memory that reading outside bytes takes: each reader is fed the input that costs it most
// and may hold, at its peak, no more than a small multiple of that input besides what it keeps.

#include "serialisation/BinaryFormatter.h"
#include "serialisation/tests/CompteurAllocations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Room for what a reader sets up whatever its input (a formatter's buffers, an exception).
constexpr int64_t Constante = 64 * 1024;
constexpr int32_t TailleEntree = 1024 * 1024;

void AjouterEntier(QByteArray& AOctets, int32_t AValeur)
{
    AOctets.append(reinterpret_cast<const char*>(&AValeur), 4);
}

struct TMesure
{
    int64_t Pic;
    // Held by what the reading left behind (its result).
    int64_t Garde;
};

// Runs ALire over a formatter of the kind asked reading AOctets, counting from when the stream
// is ready.
TMesure Mesurer(bool AAvecTaille, const QByteArray& AOctets, const std::function<void(TBinaryFormatter&)>& ALire)
{
    TMemoryStream flux(AOctets);
    TObjetPossede<TBinaryFormatter> formateur(AAvecTaille ? Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &flux, false)
                                                          : Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    TCompteurAllocations compteur;
    ALire(*formateur);
    return {compteur.Pic(), compteur.Courant()};
}

} // namespace

TEST(LecteursMemoire, NestedElementsAreReadWhereTheyLie)
{
    // As many elements as may nest, each holding the next and a megabyte after it.
    const int niveaux = TBinaryFormatterWithSize::ProfondeurElementsMaximale;
    QByteArray interieur;
    AjouterEntier(interieur, 4);
    AjouterEntier(interieur, 42);
    interieur.append(TailleEntree, '\0');
    QByteArray octets = interieur;
    for (int i = 0; i < niveaux; ++i) {
        QByteArray niveau;
        AjouterEntier(niveau, int32_t(octets.size()));
        octets = niveau + octets;
    }
    AjouterEntier(octets, 1);
    octets.append('\x07');

    for (bool avecException : {true, false}) {
        SCOPED_TRACE(avecException);
        int32_t valeur = 0;
        uint8_t apres = 0;
        TMesure mesure = Mesurer(true, octets, [&](TBinaryFormatter& F) {
            F.SetAvecException(avecException);
            for (int i = 0; i < niveaux; ++i)
                ASSERT_GE(F.LireDebutElement(QString()), 0);
            EXPECT_EQ(F.ReadInteger(valeur), 8);
            for (int i = 0; i < niveaux; ++i)
                EXPECT_EQ(F.LireFinElement(), 0);
            EXPECT_EQ(F.ReadByte(apres), 5);
        });
        EXPECT_EQ(valeur, 42);
        EXPECT_EQ(apres, 7);
        EXPECT_LE(mesure.Pic, 4 * int64_t(octets.size()) + Constante);
    }
}

namespace {

template <class T>
std::function<void(TBinaryFormatter&)> LireTableau(T& ATableau, bool AAvecException)
{
    return [&ATableau, AAvecException](TBinaryFormatter& F) {
        F.SetAvecException(AAvecException);
        try {
            F.ReadValeur(ATableau);
        } catch (const EReadError&) {
        }
    };
}

} // namespace

TEST(LecteursMemoire, ArrayCountsBeyondWhatTheBytesLeftHoldAllocateNothing)
{
    // A count as large as the bytes left, then zeros (every element as small as it can be).
    struct Cas
    {
        const char* Nom;
        bool AvecTaille;
        std::function<std::function<void(TBinaryFormatter&)>(bool)> Lecteur;
    };
    std::vector<QString> textes;
    std::vector<std::vector<QString>> listes;
    std::vector<std::vector<int32_t>> entiers;
    const Cas cas[] = {
        {"strings", false, [&](bool e) { return LireTableau(textes, e); }},
        {"arrays of strings", false, [&](bool e) { return LireTableau(listes, e); }},
        {"strings with sizes", true, [&](bool e) { return LireTableau(textes, e); }},
        {"arrays of Integers with sizes", true, [&](bool e) { return LireTableau(entiers, e); }},
    };
    for (const Cas& c : cas) {
        for (bool avecException : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Nom << (avecException ? "" : ", without exceptions"));
            QByteArray octets;
            if (c.AvecTaille)
                AjouterEntier(octets, 4);
            AjouterEntier(octets, TailleEntree);
            octets.append(TailleEntree, '\0');
            TMesure mesure = Mesurer(c.AvecTaille, octets, c.Lecteur(avecException));
            EXPECT_LE(mesure.Pic, 4 * int64_t(octets.size()) + Constante);
            EXPECT_TRUE(textes.empty() && listes.empty() && entiers.empty());
        }
    }
}

TEST(LecteursMemoire, AnArrayCutShortCostsNoMoreThanTheWholeArray)
{
    // As many empty strings as the bytes hold, the last one missing or not.
    const int32_t nombre = TailleEntree / 4;
    QByteArray entiere;
    AjouterEntier(entiere, nombre);
    entiere.append(4 * nombre, '\0');
    const QByteArray coupee = entiere.left(entiere.size() - 4);

    std::vector<QString> textes;
    TMesure complete = Mesurer(false, entiere, LireTableau(textes, true));
    ASSERT_EQ(textes.size(), size_t(nombre));
    EXPECT_LE(complete.Pic, complete.Garde + 4 * int64_t(entiere.size()) + Constante);
    textes = {};
    for (bool avecException : {true, false}) {
        SCOPED_TRACE(avecException);
        TMesure mesure = Mesurer(false, coupee, LireTableau(textes, avecException));
        EXPECT_TRUE(textes.empty());
        EXPECT_LE(mesure.Garde, Constante);
        EXPECT_LE(mesure.Pic, complete.Garde + 4 * int64_t(coupee.size()) + Constante);
    }
}
