#include "network/FabriqueOrdresReseau.h"
#include "network/OrdreReseau.h"

#include "serialisation/tests/BancBinaire.h"
#include "tables/file/tests/NetBaseEssai.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

QByteArray NotificationsRecues(int32_t ATaille, const QByteArray& AOctets)
{
    const QByteArray nom("TNOTIFICATIONSRESEAU");
    const int32_t tailleNom = int32_t(nom.size());
    return QByteArray(reinterpret_cast<const char*>(&tailleNom), 4) + nom + QByteArray(1, 0) +
           QByteArray(reinterpret_cast<const char*>(&ATaille), 4) + AOctets;
}

TObjetPossede<TOrdreReseau> LireNotifications(const QByteArray& AOctets, IContexteSerialisation* AContexte)
{
    TFabriqueOrdresReseau fabrique;
    fabrique.Autoriser(TNotificationsReseau::Classe());
    TBanc banc(AOctets);
    banc.F()->SetContexte(AContexte);
    return fabrique.LireOrdre(banc.F(), TFSModeRequete::Classe(), 0, 0);
}

} // namespace

// Received on a side whose context holds a database, the commands are replayed on it; their
// size is the peer's word and is checked against what the frame holds before anything is kept.
TEST(NotificationsReseau, ASizeBeyondTheFrameIsRefusedBeforeAnythingIsKept)
{
    TPaireBasesEssai paire(CreerRef<TInstanciateurBaseEssai>());
    IContexteSerialisation* contexte = paire->GetContexteSerialisation().get();
    ASSERT_NE(contexte, nullptr);
    for (int32_t taille : {4, 0x7FFFFFF0, -1, int32_t(0x80000000)}) {
        EXPECT_THROW(LireNotifications(NotificationsRecues(taille, QByteArray("\x01\x02\x03", 3)), contexte),
                     EReadError)
            << taille;
    }
}

TEST(NotificationsReseau, ReceivedCommandsAreReplayedOnTheContextsDatabase)
{
    TPaireBasesEssai paire(CreerRef<TInstanciateurBaseEssai>());
    TObjetPossede<TOrdreReseau> ordre =
        LireNotifications(NotificationsRecues(2, QByteArray("\x01\x02", 2)), paire->GetContexteSerialisation().get());
    auto* notifications = dynamic_cast<TNotificationsReseau*>(ordre.get());
    ASSERT_NE(notifications, nullptr);
    EXPECT_EQ(notifications->FluxRecu().Length(), 2);
    // Two bytes are no command: the replay reports them, and the report is the answer.
    Ref<IResultat> reponse;
    notifications->ExecuterLocalement(reponse);
    ASSERT_TRUE(reponse);
    EXPECT_TRUE(reponse->EstErreur());
    bool trouve = false;
    for (const Ref<IResultat>& sous : reponse->GetTousSousResultats())
        trouve = trouve || sous->GetMessage() == QStringLiteral("2 octets en fin de flux ne forment pas une commande");
    EXPECT_TRUE(trouve);
}

} // namespace orv
