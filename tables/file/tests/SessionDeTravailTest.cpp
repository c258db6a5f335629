/*
 * Checks when a session changes state and when its subscribers hear of it. The subscriber joins
 * the invoker that the manager holds for the change event, then sessions built on that manager are
 * started and stopped. A notification records the state seen at that moment, so the list shows
 * both number and order.
 */
#include "tables/file/SessionDeTravail.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/NetBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

namespace {

struct TAbonneSession
{
    void Changer(ISessionDeTravail* ASession) { Etats.push_back(ASession->EstDemarree()); }
    TSessionDeTravailChangeEvent Methode() { return TSessionDeTravailChangeEvent::De<&TAbonneSession::Changer>(this); }
    std::vector<bool> Etats;
};

// A session that may start, as the databases of other products have.
class TSessionDemarrable : public TNetSessionDeTravail
{
    ORV_CLASSE(TSessionDemarrable, TNetSessionDeTravail)
public:
    using TNetSessionDeTravail::TNetSessionDeTravail;

protected:
    bool PeutDemarrer() override { return true; }
};

} // namespace

TEST(SessionDeTravail, APlainSessionNeverStartsAndEachMoveIsToldOnce)
{
    TNetBase base;
    TGestionnaireInvocateursMultiples gestionnaire;
    TAbonneSession abonne;
    gestionnaire.GetInvocateur(TypeInfo<TSessionDeTravailChangeEvent>())->Ajouter(abonne.Methode());

    Ref<ISessionDeTravail> simple = CreerRef<TNetSessionDeTravail>(&gestionnaire, 0, &base);
    simple->Demarrer();
    simple->Terminer();
    EXPECT_FALSE(simple->EstDemarree());
    EXPECT_TRUE(abonne.Etats.empty());

    Ref<ISessionDeTravail> session = CreerRef<TSessionDemarrable>(&gestionnaire, 0, &base);
    session->Demarrer();
    session->Demarrer();
    EXPECT_TRUE(session->EstDemarree());
    session->Terminer();
    session->Terminer();
    // Four calls give two entries: the repeated Demarrer and Terminer are not told.
    EXPECT_EQ(abonne.Etats, std::vector<bool>({true, false}));
    // Both references go before the base's count is read, which is expected back at 0.
    simple = nullptr;
    session = nullptr;
    EXPECT_EQ(base.CompteurPropre(), 0);
}

} // namespace orv
