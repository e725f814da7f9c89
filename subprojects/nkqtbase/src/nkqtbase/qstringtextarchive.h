#pragma once
// QString in cereal's text archives (JSON, XML): a node of its own holding the
// UTF-8 text as its one value, so in JSON {"value0": "text"}. This is the form
// of the text members of the stored legacy records, and reading needs it: a
// bare JSON string where a text member belongs is refused.

#include <QString>

#include <cereal/cereal.hpp>

#include <string>

namespace cereal {

template <class Archive>
    requires traits::is_text_archive<Archive>::value
void CEREAL_SAVE_FUNCTION_NAME(Archive& ar, const QString& text)
{
    ar(text.toStdString());
}

template <class Archive>
    requires traits::is_text_archive<Archive>::value
void CEREAL_LOAD_FUNCTION_NAME(Archive& ar, QString& text)
{
    std::string utf8;
    ar(utf8);
    text = QString::fromStdString(utf8);
}

} // namespace cereal
