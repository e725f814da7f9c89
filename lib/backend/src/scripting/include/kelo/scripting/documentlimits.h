#pragma once
// How large a PDF document a script run may have rendered: a program setting.

#include <QtGlobal>

namespace kelo::backend {

// The characters of the texts of one PDF document. The rendering lays each
// paragraph or table out at once (a table alone in its row: some hundred
// rows at a time), holding some 50 bytes a character until the file is
// written, and sees the run's time limit only between them: a
// document of more than 16 Mi characters (thousands of pages of text) has no
// use and would hold the run for long past its limit.
inline constexpr const char* maxPdfCharactersSettingKey = "documents/max_pdf_characters";
inline constexpr qint64 defaultMaxPdfCharacters = qint64(1) << 24;

// The limit from the program settings; a value that is no positive number
// leaves the default.
qint64 configuredMaxPdfCharacters();

} // namespace kelo::backend
