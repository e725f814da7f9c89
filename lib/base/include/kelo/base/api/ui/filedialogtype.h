/*
 * Numbers the modes of a file dialog from 0 and pairs each with its text in one table, which
 * toString searches.
 */
#pragma once
// What a file dialog asks the user for.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::api::ui {

enum class FileDialogType : std::int32_t {
    openFile,
    openFiles,
    saveFile,
    directory,
};

// A new mode needs a row here as well as an enumerator, since toString gets its names from this
// table.
inline constexpr nkenum::Entry<FileDialogType> fileDialogTypeNames[] = {
    { FileDialogType::openFile, "openFile" },
    { FileDialogType::openFiles, "openFiles" },
    { FileDialogType::saveFile, "saveFile" },
    { FileDialogType::directory, "directory" },
};

constexpr std::span<const nkenum::Entry<FileDialogType>> enumEntries(FileDialogType)
{
    return fileDialogTypeNames;
}
constexpr std::string_view toString(FileDialogType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::api::ui
