/*
 * Keeps the message together with its UTF-8 bytes, which what() returns.
 */
#include "plattwarterror.h"

PlattwartError::PlattwartError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}
