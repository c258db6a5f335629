#include "platform/net/ReseauSysteme.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/resource.h>

#include <thread>

using namespace orv;

namespace {

uint32_t AdresseEssai(const char* ATexte)
{
    in_addr a{};
    inet_pton(AF_INET, ATexte, &a);
    return a.s_addr;
}

} // namespace

// The last address's text is kept per thread: every address, met again after others or on
// another thread, still reads as its own.
TEST(ReseauSysteme, AddressTextsStayTheirOwnWhenTheyAlternate)
{
    const char* const textes[] = {"127.0.0.1", "10.1.2.3", "127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.2.3"};
    for (const char* texte : textes) {
        EXPECT_EQ(InetNtoa(AdresseEssai(texte)).toStdString(), texte);
    }
    std::string autre;
    std::thread([&] { autre = InetNtoa(AdresseEssai("192.168.0.9")).toStdString(); }).join();
    EXPECT_EQ(autre, "192.168.0.9");
    EXPECT_EQ(InetNtoa(AdresseEssai("10.1.2.3")).toStdString(), "10.1.2.3");
    EXPECT_EQ(InetAddr(InetNtoa(AdresseEssai("172.16.5.4")).toLatin1()), AdresseEssai("172.16.5.4"));
}

// A server's start raises the soft limit of descriptors to the hard one, and says from what to
// what; once there, a second call changes nothing. The process's limits are put back after.
TEST(ReseauSysteme, TheDescriptorLimitIsRaisedToTheHardOneOnce)
{
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    if (limite.rlim_max != RLIM_INFINITY && limite.rlim_max <= 256) {
        GTEST_SKIP() << "the hard limit leaves no room below it";
    }
    rlimit basse = limite;
    basse.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &basse), 0);
    const auto relevee = LeverLimiteDescripteursProcessus();
    const int apres = LimiteDescripteursProcessus();
    const auto encore = LeverLimiteDescripteursProcessus();
    rlimit obtenue{};
    getrlimit(RLIMIT_NOFILE, &obtenue);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limite), 0);

    ASSERT_TRUE(relevee.has_value());
    EXPECT_EQ(relevee->Avant, 256);
    EXPECT_EQ(relevee->Apres, apres);
    EXPECT_GT(apres, 256);
    if (limite.rlim_max != RLIM_INFINITY && limite.rlim_max <= (1u << 30)) {
        EXPECT_LE(obtenue.rlim_cur, limite.rlim_max);
    }
    EXPECT_EQ(obtenue.rlim_max, limite.rlim_max);
    EXPECT_FALSE(encore.has_value());
}
