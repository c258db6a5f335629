#include "platform/rtl/Object.h"
#include "platform/Unites.h"
#include "platform/crypto/CleAES128.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Empreinte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ValeurNative.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <exception>
#include <type_traits>

namespace orv {

// An object is an identity, and a holder of a descriptor, a handle or a context owns it: a copy
// (or a move left half-empty) would share it, and the first one destroyed would close it under
// the other, whose writes would then fail unseen.
template <class T>
constexpr bool NonCopiable = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
                             !std::is_move_constructible_v<T> && !std::is_move_assignable_v<T>;
static_assert(NonCopiable<TObject>);
static_assert(NonCopiable<TStream>);
static_assert(NonCopiable<TMemoryStream>);
static_assert(NonCopiable<THandleStream>);
static_assert(NonCopiable<TFileStream>);
static_assert(NonCopiable<TFluxRemplacement>);
static_assert(NonCopiable<TCleAES128>);
static_assert(NonCopiable<THachageCrypto>);
static_assert(NonCopiable<TFournisseurCrypto>);
static_assert(NonCopiable<TValeurNative>);
static_assert(NonCopiable<TStockageElements>);
static_assert(NonCopiable<TPorteeUnites>);
// Raised by value, an exception is copied by the language: it stays a value.
static_assert(std::is_copy_constructible_v<Exception> && std::is_copy_constructible_v<EReadError>);

namespace espace {
class TExemple : public TObject
{};
} // namespace espace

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

// A captured exception comes back as a copy: the same class and message, and a copy changed
// afterwards leaves the original as it was.
TEST(Exceptions, ACopyKeepsTheClassAndTheMessage)
{
    const EConvertError original(QStringLiteral("valeur « 12a »"));
    std::exception_ptr capturee = std::make_exception_ptr(original);
    try {
        std::rethrow_exception(capturee);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
        EXPECT_EQ(e.Message(), original.Message());
        EXPECT_STREQ(e.what(), "valeur « 12a »");
    }
    EConvertError copie(original);
    copie.SetMessage(QStringLiteral("autre"));
    EXPECT_EQ(original.Message(), QStringLiteral("valeur « 12a »"));
    EXPECT_STREQ(original.what(), "valeur « 12a »");
    copie = original;
    EXPECT_STREQ(copie.what(), "valeur « 12a »");
}

} // namespace orv
