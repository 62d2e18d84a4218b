#pragma once

#include <QtGlobal>
#include <optional>
#include <type_traits>

// A stored count of whole MB as the day query and a drive's history read it; empty for NULL. It holds 64
// bits end to end: unlike a std::optional<qint64>, it turns into no optional of a narrower integer, so code
// that would cut a 3 PB volume down to 32 bits does not compile.
class Megabytes
{
public:
    constexpr Megabytes() = default;
    constexpr Megabytes(std::nullopt_t) {}
    constexpr Megabytes(qint64 count) : m_count(count) {}
    // From an optional count of a signed integer that fits.
    template<typename T, typename = std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>>>
    constexpr Megabytes(const std::optional<T> &count)
        : m_count(count ? std::optional<qint64>(*count) : std::nullopt)
    {
    }

    constexpr bool has_value() const { return m_count.has_value(); }
    constexpr explicit operator bool() const { return m_count.has_value(); }
    constexpr const qint64 &operator*() const { return *m_count; }
    constexpr qint64 &operator*() { return *m_count; }
    constexpr qint64 value_or(qint64 fallback) const { return m_count.value_or(fallback); }
    void reset() { m_count.reset(); }

    friend constexpr bool operator==(const Megabytes &a, const Megabytes &b) { return a.m_count == b.m_count; }
    friend constexpr bool operator!=(const Megabytes &a, const Megabytes &b) { return a.m_count != b.m_count; }
    // An empty count is less than any other, as NULL sorts first in the schemas' tie-break of a day's last.
    friend constexpr bool operator<(const Megabytes &a, const Megabytes &b) { return a.m_count < b.m_count; }

private:
    std::optional<qint64> m_count;
};
