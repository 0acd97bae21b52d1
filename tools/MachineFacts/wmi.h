// Queries of Windows Management Instrumentation.
#pragma once

#include <QStringList>
#include <optional>

namespace tools {

// A 64-bit property arrives as text.
enum class ValueKind { text, number };

// The property of each object that the WQL query finds in ROOT\CIMV2; nothing when the query fails.
// A property that is unset, unreadable or of another kind is an empty text.
std::optional<QStringList> queryWmi(const wchar_t* query, const wchar_t* property, ValueKind kind);

}  // namespace tools
