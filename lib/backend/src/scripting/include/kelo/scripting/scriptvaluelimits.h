#pragma once
// How large a value a script run may produce or read in: program settings.
// Strings count two bytes a character.

#include <QtGlobal>

namespace kelo::backend {

inline constexpr const char* maxValueBytesSettingKey = "script/max_value_bytes";
inline constexpr const char* maxArrayElementsSettingKey = "script/max_array_elements";
inline constexpr qint64 defaultMaxValueBytes = qint64(1) << 30;
inline constexpr qint64 defaultMaxArrayElements = qint64(1) << 24;

struct ScriptValueLimits {
    // One string, buffer, file read or result.
    qint64 maxValueBytes = defaultMaxValueBytes;
    // One array result.
    qint64 maxArrayElements = defaultMaxArrayElements;
};

// The limits from the program settings; a value that is no positive number
// leaves the default.
ScriptValueLimits configuredScriptValueLimits();

} // namespace kelo::backend
