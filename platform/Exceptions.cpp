/*
 * Stores a message as QString and UTF-8 together, and turns a std::exception back into displayable
 * text.
 */
#include "platform/Exceptions.h"

Exception::Exception(const QString& AMessage)
{
    SetMessage(AMessage);
}

void Exception::SetMessage(const QString& AMessage)
{
    FMessage = AMessage;
    // Both copies change here so they cannot diverge.
    FMessageUtf8 = AMessage.toUtf8();
}

QString MessageException(const std::exception& AException)
{
    if (auto e = dynamic_cast<const Exception*>(&AException))
        return e->Message();
    return QString::fromUtf8(AException.what());
}
