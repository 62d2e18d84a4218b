#pragma once

#include <QString>

// Why a connection to a PostgreSQL server failed, told in German with what to do, for the failures that an
// administrator meets first: no server at the address, a missing or wrong password, no answer in time, an
// unknown host, database or user, a login the server's pg_hba.conf refuses, a server that is full, starting
// or stopping. libpq names the failure only in its text, so its text is what is read, in English and in the
// German of libpq's own translation. The text itself follows in every error for the log.
namespace connectfailure {

// One or two sentences, or an empty text for a failure that is none of these.
QString cause(const QString &libpqMessage);

} // namespace connectfailure
