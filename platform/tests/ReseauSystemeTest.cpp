#include "platform/net/ReseauSysteme.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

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
