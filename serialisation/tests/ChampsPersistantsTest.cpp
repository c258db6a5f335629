/*
 * Checks that one field list, TransfererChamps, serves writing, reading and tracing alike. A
 * sample record is written through a TBanc and compared with bytes laid out by hand, then read
 * back and written again. Other tests swap a single item of those bytes to see what a read keeps,
 * drops or refuses, read over a list that already has parts, and read a value cut short. The
 * fixture declares the travelling classes first, because objects are found again by the class name
 * in the stream.
 */
#include "serialisation/ChampsPersistants.h"
#include "serialisation/SerialisationGenerique.h"
#include "serialisation/tests/BancBinaire.h"
#include "serialisation/tests/FormateurArbreElements.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

using TypeEnsembleModes = TSet<TypeModeParametre>;

// A part of a list: its own fields.
class TLigneChamps : public TObject
{
    ORV_CLASSE(TLigneChamps, TObject)
public:
    int32_t Numero = 0;
    QString Nom;

    // Lines are plain TObject parts, not serialisable objects: in the stream they carry no class
    // name, only the bytes of these two fields.
    void TransfererChamps(TChampsPersistants& AChamps)
    {
        AChamps.Champ(QStringLiteral("Numero"), Numero);
        AChamps.Champ(QStringLiteral("Nom"), Nom);
    }
};

// A record holding every kind of item, declared once.
class TFicheChamps : public TObjetSerialisable
{
    ORV_CLASSE(TFicheChamps, TObjetSerialisable)
public:
    explicit TFicheChamps(bool AAutoLiberation = false) : TObjetSerialisable(AAutoLiberation) {}

    bool Actif = false;
    uint8_t Octet = 0;
    int16_t Court = 0;
    int32_t Entier = 0;
    uint32_t NonSigne = 0;
    int64_t Long = 0;
    double Reel = 0;
    TDateTime Date;
    QString Texte;
    TGUID Guid;
    TypeEnsembleModes Modes;
    TypeEnsembleEtroit Etroit;
    TypeModeParametre Genre = TypeModeParametre::mpEntrant;
    Ref<IEssaiElement> Element;
    Ref<IEssaiElement> Exige;
    // Owned by the record, unlike Sous, whose elements are counted references.
    std::vector<TObjetPossede<TLigneChamps>> Lignes;
    std::vector<Ref<IEssaiElement>> Sous;

    // The order of the calls is the layout of the stream. Moving, adding or removing one changes
    // the bytes, so TOctetsFiche and the expected trace must change with it.
    void TransfererChamps(TChampsPersistants& A) override
    {
        TObjetSerialisable::TransfererChamps(A);
        A.Trace(QStringLiteral("Classe"), ClassName());
        A.Champ(QStringLiteral("Actif"), Actif);
        A.Champ(QStringLiteral("Octet"), Octet);
        A.Champ(QStringLiteral("Court"), Court);
        A.Champ(QStringLiteral("Entier"), Entier);
        A.Champ(QStringLiteral("NonSigne"), NonSigne);
        A.Champ(QStringLiteral("Long"), Long);
        A.Champ(QStringLiteral("Reel"), Reel);
        A.Champ(QStringLiteral("Date"), Date);
        A.Champ(QStringLiteral("Texte"), Texte);
        A.Champ(QStringLiteral("Guid"), Guid);
        A.Champ(QStringLiteral("Modes"), Modes);
        A.Champ(QStringLiteral("Etroit"), Etroit);
        A.Champ(QStringLiteral("Genre"), Genre);
        A.Objet(QStringLiteral("Element"), Element, TypeLectureObjet::loFacultatif);
        // loExige still accepts a nil reference, which travels as the name NIL; what it refuses is
        // an object that lacks the interface, where loFacultatif just leaves the reference empty.
        A.Objet(QStringLiteral("Exige"), Exige, TypeLectureObjet::loExige);
        // The group adds a level to the trace, Lignes(Ligne(...) Ligne(...)), and no byte to the
        // stream. 8 is the least a line can take: 4 bytes for Numero and 4 for the length of an
        // empty Nom.
        A.Groupe(QStringLiteral("Lignes"), [&] { A.Liste(QStringLiteral("Ligne"), Lignes, 8); });
        A.ListeObjets(QStringLiteral("Sous"), Sous);
    }
};

Ref<IEssaiElement> ElementEssai(const QString& ALibelle)
{
    Ref<TElementEssai> element = CreerRef<TElementEssai>();
    element->FLibelle = ALibelle;
    return Ref<IEssaiElement>(element);
}

// Exige stays null and the second line has no Nom, so the sample also covers a nil object and an
// empty string.
TObjetPossede<TFicheChamps> FicheEssai()
{
    TObjetPossede<TFicheChamps> fiche(Creer<TFicheChamps>());
    fiche->Actif = true;
    fiche->Octet = 0xAB;
    fiche->Court = -2;
    fiche->Entier = 5;
    fiche->NonSigne = 0x01020304;
    fiche->Long = -2;
    fiche->Reel = 2.0;
    fiche->Date = TDateTime(3.0);
    fiche->Texte = QStringLiteral("é");
    fiche->Guid = IServiceEssai::IID;
    fiche->Modes = {TypeModeParametre::mpEntrant, TypeModeParametre::mpParReference};
    fiche->Etroit = {9, 15};
    fiche->Genre = TypeModeParametre::mpSortant;
    fiche->Element = ElementEssai(QStringLiteral("x"));
    for (int32_t i : {1, 2}) {
        fiche->Lignes.emplace_back(Creer<TLigneChamps>());
        fiche->Lignes.back()->Numero = i;
    }
    fiche->Lignes[0]->Nom = QStringLiteral("a");
    fiche->Sous.push_back(ElementEssai(QStringLiteral("y")));
    return fiche;
}

// The items of the sample record's bytes, each replaceable by a case.
struct TOctetsFiche
{
    // Numbers are little-endian: FEFF is -2 on 16 bits and 04030201 is 0x01020304. The two doubles
    // are 2.0 and 3.0, the second being the date. Text is a 4-byte length in bytes, not
    // characters, then UTF-8: "é" counts 2. The GUID closes the run with 16 bytes.
    QByteArray Scalaires = Hexa("01 AB FEFF 05000000 04030201 FEFFFFFFFFFFFFFF 0000000000000040 0000000000000840"
                                " 02000000 C3A9 F9506F852E6D7C49A738E84EC884A3B1");
    // One bit per mode: 05 sets bits 0 and 2, for mpEntrant and mpParReference.
    QByteArray Modes = Hexa("05");
    // Bits count from the start of a byte, not from the first value held: 9 and 15 give bits 1 and
    // 7, hence 82, with bit 0 standing for 8.
    QByteArray Etroit = Hexa("82");
    QByteArray Genre = Hexa("01000000");
    // An object is its class name in capitals, preceded by its length (0D is 13), then its own
    // fields, here the one-letter label.
    QByteArray Element = Hexa("0D000000") + "TELEMENTESSAI" + Hexa("01000000") + "x";
    QByteArray Exige = Hexa("03000000") + "NIL";
    // A count of 2, then 1 with "a", then 2 with an empty name.
    QByteArray Lignes = Hexa("02000000 01000000 01000000 61 02000000 00000000");
    QByteArray Sous = Hexa("01000000 0D000000") + "TELEMENTESSAI" + Hexa("01000000") + "y";

    // Joined in the order of TransfererChamps; a replaced item may change length, since nothing in
    // the stream gives positions.
    QByteArray Tout() const { return Scalaires + Modes + Etroit + Genre + Element + Exige + Lignes + Sous; }
};

QByteArray Ecrire(TFicheChamps& AFiche)
{
    TBanc banc;
    AFiche.Serialiser(banc.F(), TFSTout::Classe());
    return banc.Flux.Octets();
}

// Reads with the same formatter class as Ecrire. The check on what remains catches an item that
// takes too few bytes even when the values look right; a refused read throws before reaching it.
TObjetPossede<TFicheChamps> Lire(const QByteArray& AOctets)
{
    TBanc banc(AOctets);
    TObjetPossede<TFicheChamps> fiche(Creer<TFicheChamps>());
    fiche->Deserialiser(banc.F(), TFSTout::Classe());
    EXPECT_EQ(banc.Flux.Restant(), 0);
    return fiche;
}

class ChampsPersistants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read back by name, as unit initialisations declare the classes that travel.
        MetaInfoClasseDeclaree(TElementEssai::Classe());
        // Declared as well, so that the cases naming it fail or pass on its interface and not on
        // an unknown name.
        MetaInfoClasseDeclaree(TAutreObjetEssai::Classe());
    }
};

} // namespace

// Each item goes through the formatter operation of its type, in the order declared.
TEST_F(ChampsPersistants, OneListWritesReadsAndTracesEveryKindOfItem)
{
    TObjetPossede<TFicheChamps> fiche = FicheEssai();
    const QByteArray octets = TOctetsFiche().Tout();
    // Compared as hexadecimal text, so a mismatch prints readable bytes.
    EXPECT_EQ(Ecrire(*fiche).toHex(' ').toStdString(), octets.toHex(' ').toStdString());

    TObjetPossede<TFicheChamps> lue = Lire(octets);
    EXPECT_TRUE(lue->Actif);
    EXPECT_EQ(lue->Octet, 0xAB);
    EXPECT_EQ(lue->Court, -2);
    EXPECT_EQ(lue->Entier, 5);
    EXPECT_EQ(lue->NonSigne, 0x01020304u);
    EXPECT_EQ(lue->Long, -2);
    EXPECT_EQ(lue->Reel, 2.0);
    EXPECT_EQ(lue->Date, TDateTime(3.0));
    EXPECT_EQ(lue->Texte, QStringLiteral("é"));
    EXPECT_EQ(lue->Guid, IServiceEssai::IID);
    EXPECT_EQ(lue->Modes, fiche->Modes);
    EXPECT_EQ(lue->Etroit, fiche->Etroit);
    EXPECT_EQ(lue->Genre, TypeModeParametre::mpSortant);
    // Stops the test here if the reference is null, before the next line goes through it.
    ASSERT_TRUE(lue->Element);
    EXPECT_EQ(lue->Element->Libelle(), QStringLiteral("x"));
    EXPECT_FALSE(lue->Exige);
    ASSERT_EQ(lue->Lignes.size(), 2u);
    EXPECT_EQ(lue->Lignes[1]->Numero, 2);
    EXPECT_EQ(lue->Lignes[0]->Nom, QStringLiteral("a"));
    ASSERT_EQ(lue->Sous.size(), 1u);
    EXPECT_EQ(lue->Sous[0]->Libelle(), QStringLiteral("y"));
    // Writing the copy again also covers what is not compared above, such as the first line's
    // Numero and the second one's Nom.
    EXPECT_EQ(Ecrire(*lue), octets);

    // The trace: each item in an element of its name; counts are not traced.
    TObjetPossede<TFormateurArbreElements> trace(Creer<TFormateurArbreElements>());
    TChampsPersistants::Tracer(*fiche, trace.get(), TFSPourTrace::Classe());
    EXPECT_EQ(trace->Arbre,
              QStringLiteral("Classe Actif Octet Court Entier NonSigne Long Reel Date Texte Guid Modes Etroit Genre "
                             "Element Exige Lignes(Ligne(Numero Nom) Ligne(Numero Nom)) Sous"));
    // The class name is the trace's alone: written and read, it takes no byte.
    EXPECT_EQ(octets.indexOf("TFICHECHAMPS"), -1);
}

TEST_F(ChampsPersistants, ReadingKeepsTheBoundsOfItsItems)
{
    struct TCas
    {
        const char* Nom;
        TOctetsFiche Octets;
        // Nothing when the read must be refused.
        std::function<void(TFicheChamps&)> Verifier;
        // With neither flag set the read must succeed and Verifier is called, so it can't be empty
        // then. The flags are given by position: "false, true" asks for the conversion error.
        bool EchecLecture = false;
        bool EchecConversion = false;
    };
    // Each case starts from a fresh sample and alters one item, so the items after it must still
    // be read at the right place.
    const auto avec = [](auto AModifier) {
        TOctetsFiche octets;
        AModifier(octets);
        return octets;
    };
    // A name of 16 letters with no field after it.
    const QByteArray autre = Hexa("10000000") + "TAUTREOBJETESSAI";
    // In the last two cases the count comes first in the item: FFFFFFFF reads as -1, and 00000010
    // as 268435456 lines, which at 8 bytes each could never fit in the 43 bytes that follow.
    const TCas cas[] = {
        {"a set keeps the bits of its bounds alone", avec([](TOctetsFiche& o) { o.Modes = Hexa("FF"); }),
         [](TFicheChamps& f) {
             // FF has eight bits set, but only bits 0 to 2 match a mode.
             EXPECT_EQ(f.Modes, (TypeEnsembleModes{TypeModeParametre::mpEntrant, TypeModeParametre::mpSortant,
                                                   TypeModeParametre::mpParReference}));
         }},
        {"an optional object of another interface is dropped", avec([&](TOctetsFiche& o) { o.Element = autre; }),
         [](TFicheChamps& f) { EXPECT_FALSE(f.Element); }},
        {"objects of another interface are dropped from a list", avec([&](TOctetsFiche& o) {
             // The count says 2 and one element is dropped, so the list ends with one; the dropped
             // object's bytes are still consumed, or "z" would not be found.
             o.Sous = Hexa("02000000") + autre + Hexa("0D000000") + "TELEMENTESSAI" + Hexa("01000000") + "z";
         }),
         [](TFicheChamps& f) {
             ASSERT_EQ(f.Sous.size(), 1u);
             EXPECT_EQ(f.Sous[0]->Libelle(), QStringLiteral("z"));
         }},
        {"a required object of another interface is refused", avec([&](TOctetsFiche& o) { o.Exige = autre; }), nullptr,
         false, true},
        {"a negative count", avec([](TOctetsFiche& o) { o.Lignes = Hexa("FFFFFFFF"); }), nullptr, true},
        {"a count of more parts than the bytes left hold",
         avec([](TOctetsFiche& o) { o.Lignes = Hexa("00000010 01000000 01000000 61 02000000 00000000"); }), nullptr,
         true},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QByteArray octets = c.Octets.Tout();
        if (c.EchecLecture) {
            EXPECT_THROW(Lire(octets), EReadError);
        } else if (c.EchecConversion) {
            EXPECT_THROW(Lire(octets), EIntfCastError);
        } else {
            TObjetPossede<TFicheChamps> lue = Lire(octets);
            c.Verifier(*lue);
        }
    }
}

// Read over parts already there, a list keeps the first ones, frees the surplus, and makes the
// missing ones only as their turn comes.
TEST_F(ChampsPersistants, AListReadOverAnotherReusesItsParts)
{
    TObjetPossede<TFicheChamps> fiche = FicheEssai();
    const QByteArray octets = Ecrire(*fiche);
    // The sample has two lines: from 0 both are made, from 1 the first is reused and the second
    // made, from 3 the last goes.
    for (int32_t nombre : {0, 1, 3}) {
        SCOPED_TRACE(nombre);
        TObjetPossede<TFicheChamps> cible(Creer<TFicheChamps>());
        std::vector<TLigneChamps*> avant;
        for (int32_t i = 0; i < nombre; ++i) {
            cible->Lignes.emplace_back(Creer<TLigneChamps>());
            avant.push_back(cible->Lignes.back().get());
        }
        TBanc banc(octets);
        cible->Deserialiser(banc.F(), TFSTout::Classe());
        ASSERT_EQ(cible->Lignes.size(), 2u);
        // Only addresses are compared, and never the third, whose line no longer exists after the
        // read.
        for (size_t i = 0; i < std::min<size_t>(avant.size(), 2); ++i) {
            EXPECT_EQ(cible->Lignes[i].get(), avant[i]);
        }
        EXPECT_EQ(cible->Lignes[0]->Nom, QStringLiteral("a"));
        EXPECT_EQ(cible->Lignes[1]->Numero, 2);
    }
}

// With the raise mode off, a value read short is answered as such.
TEST_F(ChampsPersistants, AShortValueIsAnsweredWhenTheFormatterDoesNotRaise)
{
    // Two bytes where an int32_t needs four.
    TBanc banc(Hexa("0500"));
    TSondeFormateur sansException(banc.F());
    TChampsPersistants champs(TypeSensChamps::scLecture, banc.F(), TFSTout::Classe());
    // Starts away from 5, so the last check proves that the complete read stored its value.
    int32_t entier = 9;
    EXPECT_FALSE(champs.Champ(QStringLiteral("Entier"), entier));
    TBanc complet(Hexa("05000000"));
    TChampsPersistants lecture(TypeSensChamps::scLecture, complet.F(), TFSTout::Classe());
    EXPECT_TRUE(lecture.Champ(QStringLiteral("Entier"), entier));
    EXPECT_EQ(entier, 5);
}

} // namespace orv
