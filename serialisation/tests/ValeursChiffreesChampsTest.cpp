/*
 * Checks how ciphered login and password fields pass through the field-transfer layer. A small
 * account struct lists its fields once, and the same list serves to write bytes, read them back
 * and produce a trace. The tests compare the written bytes with a layout built by hand, then feed
 * damaged counts to the reader, which must raise and leave the login as it was.
 */
#include "foundation/MotDePasseChiffre.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/Serialisation.h"
#include "serialisation/tests/BancBinaire.h"
#include "serialisation/tests/FormateurArbreElements.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

struct TCompteEssai
{
    TypeLoginChiffre Login;
    TypeMotDePasseChiffre MotDePasse;
    int32_t Suite = 7;

    // The order of these calls is the order of the fields in the bytes and in the trace, so moving
    // one breaks the expected layouts below.
    void TransfererChamps(TChampsPersistants& A)
    {
        A.Champ(u"Login"_s, Login);
        A.Champ(u"MotDePasse"_s, MotDePasse);
        A.Champ(u"Suite"_s, Suite);
    }
};

// Gives the four bytes of the integer as they lie in memory, so the expected layouts follow the
// byte order of the host.
QByteArray EntierValeursChiffreesChamps(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

} // namespace

TEST(ValeursChiffreesChamps, BytesRoundTripAndAMaskedTrace)
{
    TCompteEssai compte;
    compte.Login.SetEnClair(u"dupont"_s);
    compte.MotDePasse.SetEnClair(u"Secret"_s);
    TBanc ecriture;
    TChampsPersistants::Ecrire(compte, ecriture.F(), TFSTout::Classe());
    const QByteArray octets = ecriture.Flux.Octets();
    // Each ciphered field is a count, that many bytes and a comparison mode: 4 + 20 + 4. The mode
    // is 1 for the login and 0 for the password. With the 4 bytes of Suite the whole makes 60.
    EXPECT_EQ(octets, EntierValeursChiffreesChamps(20) + compte.Login.FValeurChiffree +
                          EntierValeursChiffreesChamps(1) + EntierValeursChiffreesChamps(20) +
                          compte.MotDePasse.FValeurChiffree + EntierValeursChiffreesChamps(0) +
                          EntierValeursChiffreesChamps(7));

    TCompteEssai lu;
    TBanc lecture(octets);
    TChampsPersistants::Lire(lu, lecture.F(), TFSTout::Classe());
    EXPECT_EQ(lu.Login.GetEnClair(), u"dupont"_s);
    EXPECT_EQ(lu.Login.FModeComparaison, 1u);
    EXPECT_TRUE(lu.MotDePasse.MemeValeurQue(compte.MotDePasse));
    EXPECT_EQ(lecture.Flux.Restant(), 0);

    TBanc trace;
    TChampsPersistants::Tracer(compte, trace.F(), TFSPourTrace::Classe());
    const QByteArray tracee = trace.Flux.Octets();
    EXPECT_TRUE(tracee.contains("********"));
    EXPECT_FALSE(tracee.contains(compte.MotDePasse.FValeurChiffree.Copie().mid(4)));
    EXPECT_FALSE(tracee.contains(compte.Login.FValeurChiffree.Copie().mid(4)));
    TObjetPossede<TFormateurArbreElements> arbre(Creer<TFormateurArbreElements>());
    TChampsPersistants::Tracer(compte, arbre.get(), TFSPourTrace::Classe());
    // The tree holds the field names alone, in transfer order.
    EXPECT_EQ(arbre->Arbre, u"Login MotDePasse Suite"_s);
}

// A count that no ciphered value has, or one beyond the bytes, is refused before it is used.
TEST(ValeursChiffreesChamps, BadCountsAreRefused)
{
    const struct
    {
        const char* Nom;
        QByteArray Octets;
    } cas[] = {
        {"19 bytes", EntierValeursChiffreesChamps(19) + QByteArray(19, 'a') + EntierValeursChiffreesChamps(0)},
        {"21 bytes", EntierValeursChiffreesChamps(21) + QByteArray(21, 'a') + EntierValeursChiffreesChamps(0)},
        {"negative", EntierValeursChiffreesChamps(-20) + EntierValeursChiffreesChamps(0)},
        {"beyond the bytes", EntierValeursChiffreesChamps(0x7FFFFFF4) + QByteArray(20, 'a')},
        {"cut", EntierValeursChiffreesChamps(20) + QByteArray(10, 'a')},
    };
    for (const auto& c : cas) {
        TCompteEssai compte;
        // A known value set beforehand shows whether a failed read has touched the field.
        compte.Login.SetEnClair(u"garde"_s);
        TBanc lecture(c.Octets);
        EXPECT_THROW(TChampsPersistants::Lire(compte, lecture.F(), TFSTout::Classe()), EReadError) << c.Nom;
        EXPECT_EQ(compte.Login.GetEnClair(), u"garde"_s) << c.Nom;
    }
    // A never-set value travels as an empty array.
    TCompteEssai vide;
    TBanc ecriture;
    TChampsPersistants::Ecrire(vide, ecriture.F(), TFSTout::Classe());
    // Two ciphered fields at 8 bytes each, a zero count and a zero mode, then the default 7 of
    // Suite: 20 bytes.
    EXPECT_EQ(ecriture.Flux.Octets(), EntierValeursChiffreesChamps(0) + EntierValeursChiffreesChamps(0) +
                                          EntierValeursChiffreesChamps(0) + EntierValeursChiffreesChamps(0) +
                                          EntierValeursChiffreesChamps(7));
}

} // namespace orv
