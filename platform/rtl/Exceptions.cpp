/*
 * Keeps an exception's message in two encodings and gets a text back from whatever was caught.
 */
#include "platform/rtl/Exceptions.h"

namespace orv {

Exception::Exception(const QString& AMessage)
{
    SetMessage(AMessage);
}

void Exception::SetMessage(const QString& AMessage)
{
    FMessage = AMessage;
    // Converted here because what() only returns a pointer into these bytes.
    FMessageUtf8 = AMessage.toUtf8();
}

QString MessageException(const std::exception& AException)
{
    if (auto e = dynamic_cast<const Exception*>(&AException))
        return e->Message();
    return QString::fromUtf8(AException.what());
}

QString TexteException(std::exception_ptr AException)
{
    // AException must not be null. Exception is caught before its base std::exception, which would
    // lose the class name.
    try {
        std::rethrow_exception(AException);
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(" : ") + e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace orv
