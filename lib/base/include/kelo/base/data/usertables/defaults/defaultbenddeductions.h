#pragma once
// The default bend deductions, kept as JSON in the embedded resource
// ":/tables/bend_deductions.json", and the same rows as a table blob in
// ":/tables/bend_deductions.blob", which is what is read.

#include <kelo/base/data/usertables/anytable.h>

#include <QByteArray>

#include <optional>

namespace kelo {

// The resource is parsed once per process and each call gets its own copy. An
// unreadable or malformed resource gives an empty table of type bendDeduction.
rowapi::AnyTable defaultBendDeductionTable();

namespace detail {

// The rows of a JSON array of row objects under their current member names;
// nothing when the text is no such array.
std::optional<rowapi::Rows<rowapi::Type::bendDeduction>> bendDeductionsFromJson(const QByteArray& json);

} // namespace detail

} // namespace kelo
