#pragma once

#include <QString>

// The machine's name as the operating system keeps it.
namespace machinename {

// The name, at most maxLength characters; empty when the system does not tell it.
QString query(int maxLength);

} // namespace machinename
