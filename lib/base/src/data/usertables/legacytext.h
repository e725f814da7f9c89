#pragma once
// Texts in cereal's JSON archive as the stored legacy records hold them: a node
// of their own (an object with one member or an array) whose first entry is
// the UTF-8 string. A bare string is refused, as the archive refuses any record
// that is no node.

#include <QString>

#include <cereal/archives/json.hpp>

#include <string>

namespace cereal {

inline void CEREAL_LOAD_FUNCTION_NAME(JSONInputArchive& ar, QString& text)
{
    std::string utf8;
    ar(utf8);
    text = QString::fromStdString(utf8);
}

} // namespace cereal
