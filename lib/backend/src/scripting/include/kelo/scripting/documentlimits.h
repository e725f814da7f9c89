#pragma once
// How large a PDF document a script run may have rendered: program settings.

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

// The engine lays out one row of a table at once, each cell with all its
// text: the run's time limit is not seen within it. A table of more than 256
// columns (the A4 page's width holds some 90 columns of one character) or a
// table cell of more than 64 Ki characters (some 25 pages of a narrow
// column) has no use, and the largest that the characters' limit lets
// through would hold the run for seconds (20,000 columns: some 5 s) or tens
// of seconds (one cell of 16 Mi characters).
inline constexpr const char* maxPdfTableColumnsSettingKey = "documents/max_pdf_table_columns";
inline constexpr qint64 defaultMaxPdfTableColumns = 256;
inline constexpr const char* maxPdfCellCharactersSettingKey = "documents/max_pdf_cell_characters";
inline constexpr qint64 defaultMaxPdfCellCharacters = qint64(1) << 16;

// A paragraph or a heading is one block, which the engine lays out at once,
// without a look at the run's time limit: a block of 64 Ki characters of
// one word takes about two seconds, a million characters a minute or more.
// A paragraph of more than 64 Ki characters (some 20 pages of the page's
// width) has no use.
inline constexpr const char* maxPdfParagraphCharactersSettingKey = "documents/max_pdf_paragraph_characters";
inline constexpr qint64 defaultMaxPdfParagraphCharacters = qint64(1) << 16;

// The SVG renderer inserts the stops of a gradient one at a time into a
// sorted list, without a look at the run's time limit: 20,000 stops take
// over a second, 100,000 half a minute. An image of more than 4,096 stops
// (counted again for each gradient that refers to another) has no use.
inline constexpr const char* maxSvgGradientStopsSettingKey = "documents/max_svg_gradient_stops";
inline constexpr qint64 defaultMaxSvgGradientStops = 4096;

// The limits from the program settings; a value that is no positive number
// leaves the default.
qint64 configuredMaxPdfCharacters();
qint64 configuredMaxPdfTableColumns();
qint64 configuredMaxPdfCellCharacters();
qint64 configuredMaxPdfParagraphCharacters();
qint64 configuredMaxSvgGradientStops();

} // namespace kelo::backend
