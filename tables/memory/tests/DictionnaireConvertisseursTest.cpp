/*
 * Checks a dictionary of named converters in its three uses: translating one number into another,
 * running converters after a read, and running them after the load of a given table class. The
 * test converter writes its name to a shared journal when called, then runs an optional Action
 * that may set an error or throw. Comparing the journal shows which converters ran and in what
 * order, while the returned error shows how their failures were gathered.
 */
#include "tables/memory/DictionnaireConvertisseurs.h"
#include "foundation/OptionsLibrairies.h"
#include "foundation/TraceSimple.h"
#include "tables/memory/tests/OptionEssai.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace orv {

namespace {

// A converter of every kind the test asks for, noting its calls.
class TConvertisseurEssai : public TObjetInterfacable, public IConvertisseurPostLecture, public IConvertisseurPostTable
{
    ORV_CLASSE(TConvertisseurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConvertisseurPostLecture, IConvertisseurPostTable)
public:
    TConvertisseurEssai(const QString& ANom, QStringList* AJournal)
        : TObjetInterfacable(false), FNom(ANom), FJournal(AJournal)
    {}
    // May stay empty, and the converter then only notes its call. Setting AErreur and throwing are
    // the two ways to fail that the tests tell apart.
    std::function<void(Ref<IErreur>&)> Action;

    void TraiterLecture(Ref<IErreur>& AErreur) override
    {
        // Noted before Action runs, so that a converter that throws still appears in the journal.
        FJournal->push_back(FNom);
        if (Action)
            Action(AErreur);
    }
    void TraiterTable(TClassXiCS AClasse, Ref<IErreur>& AErreur) override
    {
        // Adds the class the call was made for, as in "un:TClasseA", since one converter may serve
        // several classes.
        FJournal->push_back(FNom + QStringLiteral(":") + NomDeClasse(AClasse));
        if (Action)
            Action(AErreur);
    }

private:
    QString FNom;
    // Borrowed from the test, which must keep the list alive as long as the converter can be
    // called.
    QStringList* FJournal;
};

// Two table classes, as the converters know them.
struct TClasseA
{};
struct TClasseB
{};

QStringList Messages(const IResultats& AResultats)
{
    // Keeps the order of the results, so a comparison also checks the order in which the failures
    // were gathered.
    QStringList messages;
    for (const Ref<IResultat>& resultat : AResultats)
        messages.push_back(resultat->GetMessage());
    return messages;
}

Ref<IErreur> Erreur(const QString& AMessage)
{
    return Ref<IErreur>(CreerRef<TErreur>(AMessage));
}

} // namespace

TEST(DictionnaireConvertisseurs, TranslatorsAnswerZeroForWhatTheyDoNotKnow)
{
    TDictionnaireConvertisseurs dictionnaire;
    dictionnaire.AjouterTranslateurCardinal(QStringLiteral("ProfilServeurEnServeurDonnees"));
    dictionnaire.AjouterTranslation(QStringLiteral("ProfilServeurEnServeurDonnees"), 7, 3);
    EXPECT_EQ(dictionnaire.Translater(QStringLiteral("ProfilServeurEnServeurDonnees"), 7), 3u);
    EXPECT_EQ(dictionnaire.Translater(QStringLiteral("ProfilServeurEnServeurDonnees"), 0), 0u);
    EXPECT_EQ(dictionnaire.Translater(QStringLiteral("ProfilServeurEnServeurDonnees"), 8), 0u);
    // Converter names are case-sensitive: the same name in lower case is an unknown one and gives
    // 0.
    EXPECT_EQ(dictionnaire.Translater(QStringLiteral("profilserveurenserveurdonnees"), 7), 0u);
    // A source value can be given only one translation; a second one for 7 raises rather than
    // replacing 3.
    EXPECT_THROW(dictionnaire.AjouterTranslation(QStringLiteral("ProfilServeurEnServeurDonnees"), 7, 4), EListError);

    // Not a translator: nothing is added, nothing is translated.
    QStringList journal;
    dictionnaire.AjouterConvertisseur(QStringLiteral("Autre"),
                                      Creer<TConvertisseurEssai>(QStringLiteral("autre"), &journal));
    dictionnaire.AjouterTranslation(QStringLiteral("Autre"), 1, 2);
    EXPECT_EQ(dictionnaire.Translater(QStringLiteral("Autre"), 1), 0u);

    // A used name keeps the first converter.
    dictionnaire.AjouterTranslateurCardinal(QStringLiteral("Autre"));
    // The cast succeeds only if the test converter is still there; a cardinal translator put in
    // its place would give null.
    EXPECT_TRUE(dynamic_cast<TConvertisseurEssai*>(dictionnaire.Get(QStringLiteral("Autre"))));
    dictionnaire.Supprimer(QStringLiteral("Autre"));
    EXPECT_FALSE(dictionnaire.ContainsKey(QStringLiteral("Autre")));
    EXPECT_EQ(dictionnaire.Get(QStringLiteral("Autre")), nullptr);
}

TEST(DictionnaireConvertisseurs, PostReadConvertersRunInOrderAndTheirFailuresAreGathered)
{
    QStringList journal;
    TDictionnaireConvertisseurs dictionnaire;
    auto* un = Creer<TConvertisseurEssai>(QStringLiteral("un"), &journal);
    // One converter reports its failure through the reference and the next one throws, so both
    // paths must end up in the same gathered error.
    un->Action = [](Ref<IErreur>& E) { E = Erreur(QStringLiteral("refus")); };
    auto* deux = Creer<TConvertisseurEssai>(QStringLiteral("deux"), &journal);
    deux->Action = [](Ref<IErreur>&) { throw EConvertError(QStringLiteral("levée")); };
    dictionnaire.AjouterConvertisseur(QStringLiteral("Un"), un);
    dictionnaire.AjouterConvertisseur(QStringLiteral("Deux"), deux);
    dictionnaire.AjouterConvertisseur(QStringLiteral("Trois"),
                                      Creer<TConvertisseurEssai>(QStringLiteral("trois"), &journal));
    // A second converter under a used name is dropped, but its name is listed again.
    dictionnaire.AjouterConvertisseur(QStringLiteral("Un"),
                                      Creer<TConvertisseurEssai>(QStringLiteral("double"), &journal));
    dictionnaire.Supprimer(QStringLiteral("Trois"));

    Ref<IErreur> erreur;
    dictionnaire.TraiterPostLecture(erreur);
    // "Un" is listed twice, so its first converter runs twice; "double" was dropped and "trois"
    // removed, so neither appears.
    EXPECT_EQ(journal, QStringList({"un", "deux", "un"}));
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(),
              QStringLiteral("---------------------------------------\r\nCONVERTISSEURS TraiterPostLecture"));
    // One entry for each failing call, not for each converter: the second run of "un" adds a
    // second "refus", and the exception did not stop the calls after it.
    EXPECT_EQ(Messages(erreur->GetSousResultats()), QStringList({"refus", "levée", "refus"}));
}

TEST(DictionnaireConvertisseurs, PostTableConvertersRunPerClassAndTheirExceptionsAreTracedOutsideDebug)
{
    QStringList journal;
    TDictionnaireConvertisseurs dictionnaire;
    auto* un = Creer<TConvertisseurEssai>(QStringLiteral("un"), &journal);
    un->Action = [](Ref<IErreur>&) { throw EConvertError(QStringLiteral("table illisible")); };
    auto* deux = Creer<TConvertisseurEssai>(QStringLiteral("deux"), &journal);
    deux->Action = [](Ref<IErreur>& E) { E = Erreur(QStringLiteral("refus")); };
    // Registered for both classes, while "Deux" serves TClasseA alone; once "Un" is removed,
    // TClasseB has no converter left.
    dictionnaire.AjouterConvertisseurPostTable(QStringLiteral("Un"), un,
                                               {TClassXiCS(typeid(TClasseA)), TClassXiCS(typeid(TClasseB))});
    dictionnaire.AjouterConvertisseurPostTable(QStringLiteral("Deux"), deux, {TClassXiCS(typeid(TClasseA))});

    Ref<IErreur> erreur;
    {
        TOptionEssai debug(OptionsLibrairies.debug, false);
        QTemporaryDir dossier;
        // Declared after dossier and so destroyed before it: the trace is gone by the time its
        // directory is removed.
        TTraceSimple trace(NomTraceBaseXi, dossier.filePath(QStringLiteral("base.log")), false, 1, false);
        trace.Activer(1);
        dictionnaire.TraiterPostTable(typeid(TClasseA), erreur);
        QFile fichier(trace.NomFichier());
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(fichier.readAll());
        // Searched for as a part of the text, so that whatever else the trace writes around the
        // message does not matter.
        EXPECT_NE(texte.indexOf(QStringLiteral(
                      "Exception d'un convertisseur PostTable ignorée (TClasseA) : EConvertError : table illisible")),
                  -1)
            << texte.toStdString();
    }
    EXPECT_EQ(journal, QStringList({"un:TClasseA", "deux:TClasseA"}));
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Erreurs"));
    // Only the error set by "deux" is returned; the exception of "un" went to the trace and did
    // not keep "deux" from running.
    EXPECT_EQ(Messages(erreur->GetSousResultats()), QStringList({"refus"}));

    {
        TOptionEssai debug(OptionsLibrairies.debug, true);
        // With the debug option on, the exception reaches the caller instead of being traced.
        EXPECT_THROW(dictionnaire.TraiterPostTable(typeid(TClasseB), erreur), EConvertError);
    }
    // A removed converter no longer runs.
    journal.clear();
    dictionnaire.Supprimer(QStringLiteral("Un"));
    dictionnaire.TraiterPostTable(typeid(TClasseB), erreur);
    dictionnaire.TraiterPostTable(typeid(TObject), erreur);
    EXPECT_TRUE(journal.isEmpty());
    // erreur was filled by the first call, so finding it empty shows that a later call reset it
    // instead of leaving the old error in place.
    EXPECT_FALSE(erreur);
}

} // namespace orv
