#pragma once

#include <QtGlobal>
#include <optional>

// A stored count of whole MB as the day query and a drive's history read it; empty for NULL.
using Megabytes = std::optional<qint64>;
