/*
 * Checks the order in which a data item runs its reading and writing steps, how step errors are
 * gathered into one exception, when partial sending calls its hooks, and what deletion handlers
 * can still see. The test item overrides the steps to append their names to a journal owned by the
 * test, and fails the steps the test lists. Each expected sequence is then compared with that
 * journal.
 */
#include "tables/file/NetDonnee.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetException.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace orv {

namespace {

// A data item whose steps note their call and answer the error the test chose.
class TDonneeEssai : public TCustomNetDonnee
{
    ORV_CLASSE(TDonneeEssai, TCustomNetDonnee)
public:
    // The journal is kept as a plain pointer, so the list has to outlive the item; the tests
    // declare it first.
    TDonneeEssai(TNetBase* ABase, QStringList* AJournal)
        : TCustomNetDonnee(ABase, QStringLiteral("ESSAI")), FJournal(AJournal)
    {}

    // Maps a step's name to the message of the error it answers. A step missing from the map
    // succeeds.
    std::map<QString, QString> Echecs;

    void LireEntete(IFormatter*, Ref<IErreur>& E) override { Etape(QStringLiteral("LireEntete"), E); }
    void LireDonnee(IFormatter*, Ref<IErreur>& E) override { Etape(QStringLiteral("LireDonnee"), E); }
    void AvantLecture(Ref<IErreur>& E) override { Etape(QStringLiteral("AvantLecture"), E); }
    void ApresLecture(Ref<IErreur>& E) override { Etape(QStringLiteral("ApresLecture"), E); }
    void EcrireEntete(IFormatter*, Ref<IErreur>& E) override { Etape(QStringLiteral("EcrireEntete"), E); }
    void EcrireDonnee(IFormatter*, Ref<IErreur>& E) override { Etape(QStringLiteral("EcrireDonnee"), E); }
    void AvantEcriture(Ref<IErreur>& E) override { Etape(QStringLiteral("AvantEcriture"), E); }
    void ApresEcriture(Ref<IErreur>& E) override { Etape(QStringLiteral("ApresEcriture"), E); }
    void InitialiserEnvoiPartiel() override { FJournal->push_back(QStringLiteral("Initialiser")); }
    void TerminerEnvoiPartiel() override { FJournal->push_back(QStringLiteral("Terminer")); }

private:
    // The name is noted before the failure is looked up, so a failing step still appears in the
    // journal. AErreur is overwritten in both cases, and becomes null on success.
    void Etape(const QString& ANom, Ref<IErreur>& AErreur)
    {
        FJournal->push_back(ANom);
        const auto echec = Echecs.find(ANom);
        AErreur = echec == Echecs.end() ? Ref<IErreur>() : Ref<IErreur>(CreerRef<TErreur>(echec->second));
    }

    QStringList* FJournal;
};

QStringList Messages(const IResultats& AResultats)
{
    QStringList messages;
    for (const Ref<IResultat>& resultat : AResultats)
        messages.push_back(resultat->GetMessage());
    return messages;
}

} // namespace

TEST(NetDonnee, EveryStepRunsAndTheErrorsAreRaisedOnce)
{
    TNetBase base;
    QStringList journal;
    TObjetPossede<TDonneeEssai> donnee(Creer<TDonneeEssai>(&base, &journal));
    donnee->Serialiser(nullptr, nullptr);
    donnee->Deserialiser(nullptr, nullptr);
    EXPECT_EQ(journal, QStringList({"AvantEcriture", "EcrireEntete", "EcrireDonnee", "ApresEcriture", "AvantLecture",
                                    "LireEntete", "LireDonnee", "ApresLecture"}));

    journal.clear();
    // The header fails, yet the journal must still show the two steps after it: an error does not
    // stop the sequence. Both errors then arrive in a single exception, in the order of the steps.
    donnee->Echecs = {{"EcrireEntete", "entête"}, {"ApresEcriture", "après"}};
    try {
        donnee->Serialiser(nullptr, nullptr);
        // Reached only if Serialiser returns without raising.
        FAIL() << "no exception";
    } catch (const EExceptionSerializationNetDonnee& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Erreur de sérialisation NetDonnee ESSAI"));
        EXPECT_EQ(Messages(E.Resultat()->GetSousResultats()), QStringList({"entête", "après"}));
    }
    EXPECT_EQ(journal, QStringList({"AvantEcriture", "EcrireEntete", "EcrireDonnee", "ApresEcriture"}));

    // Assigning a new map drops the earlier failures, so only the reading error can be reported.
    donnee->Echecs = {{"LireDonnee", "données"}};
    try {
        donnee->Deserialiser(nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const EExceptionDeserializationNetDonnee& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Erreur de désérialisation NetDonnee ESSAI"));
        EXPECT_EQ(Messages(E.Resultat()->GetSousResultats()), QStringList({"données"}));
    }
}

TEST(NetDonnee, PartialSendRunsItsStepsOnlyOnChange)
{
    QStringList journal;
    TObjetPossede<TDonneeEssai> donnee(Creer<TDonneeEssai>(nullptr, &journal));
    // Declared after the item, so this interface reference is released before the item is freed.
    Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(donnee.get());
    ASSERT_TRUE(envoi);
    // Partial sending starts off, so this call changes nothing. The first true journals
    // Initialiser, the repeated true nothing, and the later false Terminer.
    envoi->SetEnvoiPartiel(false);
    envoi->SetEnvoiPartiel(true);
    envoi->SetEnvoiPartiel(true);
    EXPECT_TRUE(envoi->GetEnvoiPartiel());
    envoi->SetEnvoiPartiel(false);
    // A direct call reaches the hook without going through the state, which gives the third
    // journal entry.
    envoi->InitialiserEnvoiPartiel();
    EXPECT_EQ(journal, QStringList({"Initialiser", "Terminer", "Initialiser"}));
}

namespace {

// Counts its calls and notes whether the item still knew its base information during the latest
// one. The handler is bound to this object's address, so the watcher must stay in place until the
// item is gone.
struct TSurveillant
{
    void Supprimee(TCustomNetDonnee* ADonnee)
    {
        ++Appels;
        InfosPresentes = bool(ADonnee->GetInfosBase());
    }
    TOnDeleteCustomNetDonnee Methode() { return TOnDeleteCustomNetDonnee::De<&TSurveillant::Supprimee>(this); }
    int Appels = 0;
    bool InfosPresentes = false;
};

} // namespace

TEST(NetDonnee, DestructionTellsEachHandlerOnceWhileTheBaseIsStillKnown)
{
    TNetBase base;
    QStringList journal;
    // Held by a raw pointer and freed explicitly, so that the checks can run after the
    // destruction.
    auto* donnee = Creer<TDonneeEssai>(&base, &journal);
    donnee->SetVersion({5, 2, 1});
    EXPECT_EQ(donnee->GetVersion(), TypeVersion({5, 2, 1}));
    EXPECT_EQ(donnee->GetBase(), &base);
    TSurveillant a, b;
    donnee->GetInvocateurSuppression()->Ajouter(a.Methode());
    donnee->GetInvocateurSuppression()->Ajouter(b.Methode());
    TObject::Free(donnee);
    EXPECT_EQ(a.Appels, 1);
    EXPECT_EQ(b.Appels, 1);
    EXPECT_TRUE(a.InfosPresentes);
    // The base's count is back to 0: the destroyed item keeps no hold on it.
    EXPECT_EQ(base.CompteurPropre(), 0);
}

} // namespace orv
