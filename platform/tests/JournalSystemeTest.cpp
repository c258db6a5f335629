#include "platform/journal/JournalSysteme.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Callers write elsewhere (standard error) when the journal refuses an entry; the system library
// alone answers success on a machine where no journal daemon listens.
TEST(JournalSysteme, UneEntreeSansDemonDuJournalEstRefusee)
{
    if (JournalSystemeDisponible()) {
        GTEST_SKIP() << "a journal daemon runs on this machine";
    }
    TEvenementSysteme evenement;
    evenement.Message = QStringLiteral("essai");
    evenement.Identifiant = QStringLiteral("orventa-essai");
    EXPECT_FALSE(EcrireJournalSysteme(evenement));
    EXPECT_FALSE(EnvoyerJournalSysteme({"MESSAGE=essai"}));
}

} // namespace
} // namespace orv
