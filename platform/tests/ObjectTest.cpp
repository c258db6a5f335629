#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <gtest/gtest.h>

namespace orv {

namespace espace {
class TExemple : public TObject
{
};
}

TEST(Object, ClassNameIsTheUnqualifiedName)
{
    espace::TExemple e;
    EXPECT_EQ(e.ClassName(), QStringLiteral("TExemple"));
    EReadError err;
    EXPECT_EQ(err.ClassName(), QStringLiteral("EReadError"));
}

TEST(Exceptions, MessagesAndHierarchy)
{
    try {
        throw EReadError();
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur de lecture du flux"));
        EXPECT_STREQ(e.what(), "Erreur de lecture du flux");
    }
    try {
        throw EWriteError();
    } catch (const Exception& e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Erreur d'écriture dans le flux"));
    }
}

} // namespace orv
