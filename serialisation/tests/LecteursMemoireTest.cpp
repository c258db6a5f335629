// The memory that reading outside bytes takes: each reader is fed the input that costs it most
// and may hold, at its peak, no more than a small multiple of that input besides what it keeps.

#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/CompteurAllocations.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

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
    TObjetPossede<TBinaryFormatter> formateur(AAvecTaille
                                                  ? Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &flux, false)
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
            for (int i = 0; i < niveaux; ++i) {
                ASSERT_GE(F.LireDebutElement(QString()), 0);
            }
            EXPECT_EQ(F.ReadInteger(valeur), 8);
            for (int i = 0; i < niveaux; ++i) {
                EXPECT_EQ(F.LireFinElement(), 0);
            }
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
    // As many empty strings as the bytes hold, the last one whole or cut short.
    const int32_t nombre = TailleEntree / 4;
    QByteArray entiere;
    AjouterEntier(entiere, nombre);
    entiere.append(4 * nombre, '\0');
    QByteArray coupee = entiere;
    coupee[coupee.size() - 4] = 1;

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

namespace {

// A service description with no name, as a stream holds it, up to its method count.
QByteArray DebutService(int32_t ANombreMethodes)
{
    QByteArray octets(16, '\x11');
    AjouterEntier(octets, 0);
    AjouterEntier(octets, ANombreMethodes);
    return octets;
}

// A method with no name, up to its parameter count.
QByteArray DebutMethode(int32_t ANombreParametres)
{
    QByteArray octets;
    AjouterEntier(octets, 0);
    AjouterEntier(octets, 8);
    octets.append('\0');
    AjouterEntier(octets, 0);
    AjouterEntier(octets, 0);
    AjouterEntier(octets, ANombreParametres);
    return octets;
}

// A parameter with no name and no serialiser.
QByteArray Parametre()
{
    QByteArray octets;
    AjouterEntier(octets, 0);
    AjouterEntier(octets, 8);
    octets.append('\1');
    AjouterEntier(octets, 3);
    octets.append("NIL");
    octets.append(2, '\0');
    return octets;
}

std::function<void(TBinaryFormatter&)> LireDescription(Ref<IInfoServiceInvocable>& ADescription)
{
    return [&ADescription](TBinaryFormatter& F) {
        try {
            ADescription->Deserialiser(&F, TFSTout::Classe());
        } catch (const Exception&) {
            // What a damaged description gives.
        }
    };
}

} // namespace

TEST(LecteursMemoire, DescriptionCountsBeyondWhatTheBytesLeftHoldMakeNothing)
{
    const QByteArray zeros(TailleEntree, '\0');
    // A record's fields are parameters as well.
    QByteArray record = DebutService(1) + DebutMethode(1) + Parametre().left(9);
    const QByteArray classe("TSERIALISATEURPARAMETRERECORD");
    AjouterEntier(record, int32_t(classe.size()));
    record += classe;
    AjouterEntier(record, 0);
    AjouterEntier(record, TailleEntree);
    const QByteArray entrees[] = {
        DebutService(TailleEntree) + zeros,
        DebutService(1) + DebutMethode(TailleEntree) + zeros,
        record + zeros,
    };
    for (const QByteArray& octets : entrees) {
        SCOPED_TRACE(octets.left(80).toHex().toStdString());
        Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
        TMesure mesure = Mesurer(false, octets, LireDescription(lue));
        EXPECT_LE(mesure.Pic, 4 * int64_t(octets.size()) + Constante);
    }
}

TEST(LecteursMemoire, ADescriptionCutShortCostsNoMoreThanTheWholeDescription)
{
    // As many of the smallest methods, or of the smallest parameters, as a megabyte holds; the
    // last one whole, or cut short (a parameter announced, a Boolean missing).
    const int32_t methodes = TailleEntree / int32_t(DebutMethode(0).size());
    const int32_t parametres = TailleEntree / int32_t(Parametre().size());
    struct Cas
    {
        QByteArray Entiere;
        QByteArray Coupee;
        std::function<int32_t(IInfoServiceInvocable*)> Nombre;
        int32_t NombreAttendu;
    };
    Cas cas[] = {
        {DebutService(methodes), {}, [](IInfoServiceInvocable* D) { return D->GetNombreMethodes(); }, methodes},
        {DebutService(1) + DebutMethode(parametres),
         {},
         [](IInfoServiceInvocable* D) { return D->GetInfoMethodeDIndice(0)->GetNombreParametres(); },
         parametres},
    };
    for (int32_t i = 0; i < methodes; ++i)
        cas[0].Entiere += DebutMethode(0);
    cas[0].Coupee = cas[0].Entiere;
    cas[0].Coupee[cas[0].Coupee.size() - 4] = 1;
    for (int32_t i = 0; i < parametres; ++i)
        cas[1].Entiere += Parametre();
    cas[1].Coupee = cas[1].Entiere.left(cas[1].Entiere.size() - 1);

    for (const Cas& c : cas) {
        SCOPED_TRACE(c.NombreAttendu);
        TMesure complete{};
        {
            Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
            complete = Mesurer(false, c.Entiere, LireDescription(lue));
            ASSERT_EQ(c.Nombre(lue.get()), c.NombreAttendu);
        }
        EXPECT_LE(complete.Pic, complete.Garde + 4 * int64_t(c.Entiere.size()) + Constante);
        Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
        TMesure mesure = Mesurer(false, c.Coupee, LireDescription(lue));
        EXPECT_LE(mesure.Pic, complete.Garde + 4 * int64_t(c.Coupee.size()) + Constante);
    }
}

namespace {

// The far side of the sample service: takes what it is given.
class TServiceMemoire : public TObjetInterfacable, public IServiceEssai
{
    ORV_CLASSE(TServiceMemoire, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceEssai)
public:
    int32_t Ajouter(int32_t, const QString&) override { return 0; }
    QString Nommer(int32_t) override { return {}; }
    void Doubler(int32_t&, QString&) override {}
    int32_t Compter(const TypeFicheEssai&, TOpenArray<int32_t> AValeurs) override { return int32_t(AValeurs.size()); }
    void Echouer() override {}
    void Melanger(const TypeTripleEssai&, const double&, TypeEnsembleLarge, TypeEnsembleEtroit) override {}
    TypeListeFiches Lister(int32_t) override { return {}; }
    void Completer(TObjetEssai*, Ref<IEssaiElement>&) override {}
    int32_t Sommer(const TypeTroisEntiers&, TypeListeFiches& AFiches) override { return int32_t(AFiches.size()); }
};

constexpr int32_t IndiceCompter = 6;
constexpr int32_t IndiceSommer = 11;

// Runs a request on the sample service, counting from when it is ready.
TMesure MesurerRequete(int32_t AIndice, const QByteArray& ARequete)
{
    static Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    auto service = CreerRef<TServiceMemoire>();
    QByteArray reponse;
    TCompteurAllocations compteur;
    try {
        Invoquer(description.get(), service->AsIInterface(), AIndice, nullptr, reponse, ARequete);
    } catch (const EReadError&) {
    }
    return {compteur.Pic(), compteur.Courant()};
}

// A request of Sommer up to its array of records (three Integers, then the count).
QByteArray DebutSommer(int32_t ANombre)
{
    QByteArray octets;
    for (int32_t i : {1, 2, ANombre})
        AjouterEntier(octets, i);
    AjouterEntier(octets, ANombre);
    return octets;
}

} // namespace

TEST(LecteursMemoire, RequestArrayCountsBeyondWhatTheBytesLeftHoldAllocateNothing)
{
    // Counts as large as the former bounds let through, then zeros.
    const QByteArray zeros(TailleEntree, '\0');
    QByteArray compter;
    AjouterEntier(compter, 0);
    AjouterEntier(compter, 0);
    AjouterEntier(compter, TailleEntree - 1);
    struct Cas
    {
        const char* Nom;
        int32_t Indice;
        QByteArray Octets;
    };
    const Cas cas[] = {
        {"dynamic array of records", IndiceSommer, DebutSommer(TailleEntree / 2) + zeros},
        {"open array of Integers", IndiceCompter, compter + zeros},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TMesure mesure = MesurerRequete(c.Indice, c.Octets);
        EXPECT_LE(mesure.Pic, 4 * int64_t(c.Octets.size()) + Constante);
        EXPECT_LE(mesure.Garde, Constante);
    }
}

TEST(LecteursMemoire, ARequestCutShortCostsNoMoreThanTheWholeRequest)
{
    // As many of the smallest records as a megabyte holds, the last one whole or cut short (the
    // whole request costs its answer besides).
    const int32_t nombre = TailleEntree / 8;
    const QByteArray entiere = DebutSommer(nombre) + QByteArray(8 * nombre, '\0');
    QByteArray coupee = entiere;
    coupee[coupee.size() - 4] = 1;
    TMesure complete = MesurerRequete(IndiceSommer, entiere);
    TMesure mesure = MesurerRequete(IndiceSommer, coupee);
    EXPECT_LE(mesure.Pic, complete.Pic + Constante);
    EXPECT_LE(mesure.Garde, Constante);
}

} // namespace orv
