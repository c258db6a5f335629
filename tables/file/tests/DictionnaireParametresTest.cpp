/*
 * Checks a dictionary of typed parameters read by exact name, on one object carried through the
 * whole test, so later steps depend on the contents the earlier ones left. Three outcomes are told
 * apart: a value, an unknown name, which TryGet answers and Get raises, and a name held under
 * another type, which raises in both.
 */
#include "tables/file/DictionnaireParametres.h"

#include "tables/file/NetException.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// P has to be named by the caller, while T follows from AValeur. The interface reference is taken
// before the local one is released, so the parameter survives the return.
template <class P, class T>
Ref<ICustomParametre> Parametre(const QString& ANom, const T& AValeur)
{
    Ref<P> parametre = CreerRef<P>();
    parametre->SetNom(ANom);
    parametre->SetValeur(AValeur);
    return Ref<ICustomParametre>(static_cast<ICustomParametre*>(parametre.get()));
}

} // namespace

TEST(DictionnaireParametres, TypedValuesByExactName)
{
    TDictionnaireParametres dictionnaire;
    dictionnaire.Add(QStringLiteral("Port"), Parametre<TParametreInteger>(QStringLiteral("Port"), 49300));
    dictionnaire.Add(QStringLiteral("Nom"), Parametre<TParametreString>(QStringLiteral("Nom"), QStringLiteral("base")));
    dictionnaire.Add(QStringLiteral("Octets"),
                     Parametre<TParametreByteArray>(QStringLiteral("Octets"), TByteDynArray{1, 2}));
    EXPECT_EQ(dictionnaire.Count(), 3);
    EXPECT_EQ(dictionnaire.GetInteger(QStringLiteral("Port")), 49300);
    EXPECT_EQ(dictionnaire.GetString(QStringLiteral("Nom")), QStringLiteral("base"));
    EXPECT_EQ(dictionnaire.GetByteArray(QStringLiteral("Octets")).Length(), 2);

    // Letter case counts: a TryGet answers False and leaves the value, a Get raises.
    int32_t valeur = 7;
    EXPECT_FALSE(dictionnaire.TryGetInteger(QStringLiteral("port"), valeur));
    EXPECT_EQ(valeur, 7);
    EXPECT_TRUE(dictionnaire.TryGetInteger(QStringLiteral("Port"), valeur));
    EXPECT_EQ(valeur, 49300);
    EXPECT_FALSE(dictionnaire.GetParametre(QStringLiteral("port")));
    try {
        dictionnaire.GetCardinal(QStringLiteral("port"));
        FAIL() << "no exception";
    } catch (const EExceptionLectureFichier& e) {
        // Checked before the next line uses it: the message is carried by the result attached to
        // the exception.
        ASSERT_TRUE(e.Resultat());
        EXPECT_EQ(e.Resultat()->GetMessage(), QStringLiteral("Nom de paramètres inconnu"));
    }

    // Another type: the interface-cast error in both forms.
    EXPECT_THROW(dictionnaire.GetString(QStringLiteral("Port")), EIntfCastError);
    QString texte;
    EXPECT_THROW(dictionnaire.TryGetString(QStringLiteral("Port"), texte), EIntfCastError);

    // A name twice is refused; removal and enumeration.
    try {
        dictionnaire.Add(QStringLiteral("Port"), Parametre<TParametreInteger>(QStringLiteral("Port"), 1));
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Doublons non autorisés"));
    }
    dictionnaire.Remove(QStringLiteral("Octets"));
    QStringList noms;
    for (auto entree = dictionnaire.begin(); entree != dictionnaire.end(); ++entree)
        noms << entree.key();
    // The order of enumeration is not relied on, so the names are sorted. "Port" appears once: the
    // refused second Add left no entry.
    noms.sort();
    EXPECT_EQ(noms, (QStringList{"Nom", "Port"}));
}

} // namespace orv
