// Documentation of the utility modules: classifier, documentCreator, io.fs,
// io.net.http, internal, locale, io.settings, sharedData, io.sql, tables, ui
// and util.
// The texts are the system's own, kept as users know them, misspellings included.
#include "jsclassifier.h"
#include "jsdocumentcreator.h"
#include "jsfilesystem.h"
#include "jshttp.h"
#include "jsinternal.h"
#include "jslocale.h"
#include "jssettings.h"
#include "jsshareddata.h"
#include "jssql.h"
#include "jstablesmethods.h"
#include "jsui.h"
#include "jsutilmethods.h"
#include "scriptapitypedocs.h"

#include <kelo/scripting/scriptapimoduledocs.h>

namespace kelo::backend {

// Each entry in the function list is positional: function name, parameters as pairs of name and
// text, an optional text for a special outcome, the result texts, the brief and the details. Keep
// that order, because neighbours such as brief and details are both plain strings and would still
// compile when swapped. The help built by addModuleHelp() takes the function's name, brief and
// details and the parameters' names and types. Parameter texts, the optional text and the result
// texts don't reach it, so a fact needed there belongs in brief or details.
ScriptApiModuleDoc classifierModuleDoc()
{
    // The entries give no parameter types, yet scriptApiFunctionTopic() prints parameter.type, so
    // the type texts have to come in through withTypeTexts() and the class named as its template
    // argument. The braces hold the module path, the module description and the function list, in
    // that order.
    return withTypeTexts<JsClassifier>({
        "classifier",
        "Classification of file types",
        {
            { "classify", { { "data", "Data to classify" } }, std::nullopt, { "Value of enum `InputType`" },
                "Classify content",
                "This function is used to determine the content type of byte streams like input files.\n" },
        },
    });
}

// The texts describe two ways to a document. clear, addRow and pdf work on one current document,
// so the result of pdf depends on the calls made before it. renderIntoPdf and renderIntoHtml get
// their rows as an argument instead. Keep that difference visible when rewording.
ScriptApiModuleDoc documentCreatorModuleDoc()
{
    // The details of renderIntoHtml are three adjacent literals that the compiler joins into one
    // string, so each piece needs its own blank at the joint and no comma may stand between them.
    // In the module overview the longest names here have 14 characters, which gives a name column
    // of 18: pdf is followed by 15 blanks and renderIntoHtml by 4.
    return withTypeTexts<JsDocumentCreator>({
        "documentCreator",
        "Functions for generating documents",
        {
            { "clear", {}, std::nullopt, {}, "Clear current document", "" },
            { "addRow", { { "row", "Document-`Item`s to add" } }, std::nullopt, {}, "Add row to document", "" },
            { "pdf", {}, std::nullopt, { "PDF file content" }, "Generate PDF out of underlying document", "" },
            { "renderIntoPdf",
                { { "rows", "`Item` rows forming the document" }, { "format", "Document format properties" } },
                std::nullopt, { "PDF file content" }, "Create PDF document from rows", "" },
            { "renderIntoHtml",
                { { "rows", "`Item` rows forming the document" },
                    { "format", "Document format properties: `orientation` (`portrait` or `landscape`)" } },
                std::nullopt, { "`string` holding the HTML page" }, "Render rows into HTML",
                "The return value is the text of one HTML page, 210 mm wide in `portrait` and 297 mm in `landscape` "
                "`orientation`.  Images and the barcode font are embedded in the page as data URLs, so the page "
                "needs no other files.\n" },
        },
    });
}

// Failure is described differently from function to function, so check the entry before copying
// its wording. mkpath, writeFile and symlink report success as a truth value, readFile has the
// optional text for the error case, the two canonical functions give an empty path for a file that
// does not exist, and fileNames is undefined for a path that is no directory. rm also counts as
// true when the path was not there to begin with.
ScriptApiModuleDoc fileSystemModuleDoc()
{
    // The two base name examples differ in which dot ends the name. For file.step.xz, baseName
    // stops at the first dot and gives file, while completeBaseName stops at the last one and
    // gives file.step. Both drop the directory /tmp. The longest names have 20 characters, so the
    // overview's name column is 24 wide and rm is padded with 22 blanks.
    return withTypeTexts<JsFileSystem>({
        "io.fs",
        "Filesystem based input and output",
        {
            { "exists", { { "path", "Path of directory" } }, std::nullopt, { "True if `path` already exists" },
                "Check, if `path` already exists", "" },
            { "mkpath", { { "path", "Path to create" } }, std::nullopt, { "True if successful" },
                "Create missing sub-directories in path", "Note: Path separator is `/`\n" },
            { "cleanFileName",
                { { "name", "Name that should be cleaned" }, { "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`name` where all illegal characters have been replaced by `replacement`" },
                "Replace illegal characters from `name` by `replacement`",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "cleanRelativeDirPath",
                { { "path", "Path that should be cleaned" }, { "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`path` where all illegal characters have been replaced by `replacement`" },
                "Remove illegal characters from path",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "cleanAbsoluteDirPath",
                { { "path", "Path that sould be cleaned" }, { "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`path` where all illegal characters have been replaced by `replacement`" },
                "Remove illegal characters from path",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "readFile", { { "path", "Path to file that should be read" } }, std::string("In case of an error"),
                { "Content of read file" }, "Read file from file system", "Note: Path separator is `/`\n" },
            { "writeFile", { { "path", "Path of file to write" }, { "content", "File content" } }, std::nullopt,
                { "True if successful" }, "Write file to file system",
                "Note: Directory the file should be written to must exist.\n"
                "\n"
                "Note: Path separator is `/`\n" },
            { "symlink",
                { { "targetPath", "Path of the file the link should point to" },
                    { "linkPath", "Path to link that should be created" } },
                std::nullopt, { "True if successful" }, "Create symboblic link", "Note: Path separator is `/`\n" },
            { "rm", { { "path", "The path to remove" } }, std::nullopt, { "True if `path` does not exists (any more)" },
                "Remove path",
                "Description:\n"
                "Note: If path is a directory it will be removed recursively.\n"
                "\n"
                "Note: Path separator is `/`\n" },
            { "canonicalFilePath", { { "path", "The path to canonize" } }, std::nullopt,
                { "Canonical version of `path`" }, "Canonize a file path",
                "Note: The resulting path does include the path's file name.\n"
                "Note: If the file `path` does not exist, the resulting path is empty.\n" },
            { "canonicalPath", { { "path", "The path to canonize" } }, std::nullopt, { "Canonical version of `path`" },
                "Canonize a file path",
                "Note: The resulting path does not include the path's file name.\n"
                "Note: If the file `path` does not exist, the resulting path is empty.\n" },
            { "baseName", { { "path", "The input file path" } }, std::nullopt, { "The base name" },
                "Extract base name from file path", "Example: path = \"/tmp/file.step.xz\"; baseName = \"file\"\n" },
            { "completeBaseName", { { "path", "The input file path" } }, std::nullopt, { "The complete base name" },
                "Extract complete base name from file path",
                "Example: path = \"/tmp/file.step.xz\"; completeBaseName = \"file.step\"\n" },
            { "createTmpDir", {}, std::nullopt, { "Path to temporary directory" }, "Create temporary directory", "" },
            { "fileNames", { { "path", "The directory to list" } }, std::nullopt,
                { "Names of the files in `path`, sorted; undefined if `path` is no directory" },
                "List the files of a directory", "Note: Directories and hidden files are not listed.\n" },
        },
    });
}

// post and put take the same three parameters in the same order, url, mimeType and data, while get
// and del take the url alone. A change to the shared wording has to be made in both places. The
// script name is del, as delete is a reserved word in JavaScript; the brief still names the HTTP
// method DELETE.
ScriptApiModuleDoc httpModuleDoc()
{
    // The module path is one string with dots in it. The help code puts it between the root name
    // and the function name without splitting it, so the topic of get contains .io.net.http.get(
    // followed by its parameter. With four functions, addModuleHelp() adds five entries for this
    // module: one for the module itself and one for each function.
    return withTypeTexts<JsHttp>({
        "io.net.http",
        "Network access via HTTP",
        {
            { "get", { { "url", "Request-URL" } }, std::nullopt, { "Result of the request" }, "HTTP GET request", "" },
            { "post",
                { { "url", "Request-URL" }, { "mimeType", "Request-Body MIME type" }, { "data", "Request body" } },
                std::nullopt, { "Result of the request" }, "HTTP POST request", "" },
            { "put", { { "url", "Request-URL" }, { "mimeType", "Request-Body MIME type" }, { "data", "Request body" } },
                std::nullopt, { "Result of the request" }, "HTTP PUT request", "" },
            { "del", { { "url", "Request-URL" } }, std::nullopt, { "Result of the request" }, "HTTP DELETE request",
                "" },
        },
    });
}

// Being internal does not keep this module out of the help: addModuleHelp() has no filter, so
// emitGuiData gets its own entry and a line in the module overview like any other function.
ScriptApiModuleDoc internalModuleDoc()
{
    // The notice about third-party scripts stands in the brief, and overview lines are made of
    // name and brief only. Moved to the details, it would vanish from the module's function list
    // and show up only in the function's own entry.
    return withTypeTexts<JsInternal>({
        "internal",
        "",
        {
            { "emitGuiData", { { "guiData", "Gui data" } }, std::nullopt, {},
                "Internal API; should not be used in third-party scripts.", "" },
        },
    });
}

// system takes no parameters, so its topic ends in empty parentheses. The other two get the locale
// as an argument, and the text returned by system names the locale of the machine, not one chosen
// by the script.
ScriptApiModuleDoc localeModuleDoc()
{
    // Parameters are printed in the order listed here, so floatToString shows value, locale and
    // precision in that sequence; the list has to follow the order in which a script passes them.
    // floatToString has 13 characters, which makes the overview's name column 17 wide: system gets
    // 11 blanks and decimalPoint gets 5.
    return withTypeTexts<JsLocale>({
        "locale",
        "Locale utility functions",
        {
            { "system", {}, std::nullopt, { "System locale" }, "Get system locale", "" },
            { "floatToString",
                { { "value", "The value to convert" }, { "locale", "Locale to use" },
                    { "precision", "Precision to use" } },
                std::nullopt, { "`value` converted to type `string` in the respective locale" },
                "Convert `number` to `string` in the respective locale", "" },
            { "decimalPoint", { { "locale", "Locale to use" } }, std::nullopt,
                { "Get character of decimal point in respective locale" },
                "Get character of decimal point in respective locale", "" },
        },
    });
}

// For read, the optional text and the result text belong together: one names the value returned if
// successful, the other covers the remaining case. write has no result text, which is expressed by
// an empty list and not by the optional before it.
ScriptApiModuleDoc settingsModuleDoc()
{
    // Case-insensitive keys mean that Width and width address the same value, so a write under one
    // spelling replaces what was stored under the other. The rule is repeated in both details
    // because each function becomes a help entry of its own and shows nothing of its neighbour's
    // text.
    return withTypeTexts<JsSettings>({
        "io.settings",
        "Access to persistent storage",
        {
            { "read", { { "key", "" } }, std::string("Else"), { "The value for given key if successful" },
                "Read value from persistent settings storage", "`key` is case-insensitive\n" },
            { "write",
                { { "key", "Key for the value in persistent settings storage" },
                    { "value", "Value that should be written" } },
                std::nullopt, {}, "Write value to persistent settings storage.", "`key` is case-insensitive\n" },
        },
    });
}

// read and write are described as two sides of the same data object. positionalArguments and
// scriptArgs are separate from it: they hand out strings from the command line and have no
// counterpart for writing.
ScriptApiModuleDoc sharedDataModuleDoc()
{
    // Only write has a parameter, so the topics of the other three end in empty parentheses. The
    // name column is set by positionalArguments with 19 characters and is 23 wide, which leaves 19
    // blanks after read and 13 after scriptArgs. A longer name added here would move the briefs of
    // all lines in this overview.
    return withTypeTexts<JsSharedData>({
        "sharedData",
        "Read / write data that is submitted to script hooks",
        {
            { "read", {}, std::nullopt, { "Shared data `Object`" }, "Return current data object", "" },
            { "positionalArguments", {}, std::nullopt, { "`String`s submitted as positional command line arguments" },
                "Return positional arguments", "" },
            { "write", { { "data", "An `Object`" } }, std::nullopt, {}, "Write shared data `Object`", "" },
            { "scriptArgs", {}, std::nullopt, { "`String`s submitted via `--script-arg` command-line option" },
                "Return values submitted via `--script-arg` command-line option", "" },
        },
    });
}

// The calls have an order: connect comes first, because the values that execQuery accepts for
// connection are defined by it. The two also report trouble differently. connect gives false,
// while execQuery has the optional text for errors such as a wrong connection.
ScriptApiModuleDoc sqlModuleDoc()
{
    // Details are handed to the help entry unchanged, so line breaks have to be written out. A
    // literal holding nothing but a line break, placed after a line that already ends in one,
    // gives a blank line between paragraphs. The note on the experimental state is repeated in
    // each of the three entries and has to be changed in all of them together.
    return withTypeTexts<JsSql>({
        "io.sql",
        "SQL database access",
        {
            { "connect", { { "properties", "Object holding connection data" } }, std::nullopt,
                { "True if connection could be established; false otherwise." },
                "Connect to a database using provided connection properties", "Experimental feature\n" },
            { "execQuery",
                { { "connection", "Identifier for the connection to use" },
                    { "queryString", "The SQL query that should be executed" } },
                std::string("In case of an error such as wrong `connection`"),
                { "For SELECT queries an Array of objects is returned where each object represents one table row" },
                "Execute a SQL query using given connection",
                "Experimental feature\n"
                "\n"
                "Possible values for `connection` are defined when calling connect().\n"
                "\n"
                "Example for `queryString`: `SELECT name, salary FROM employees;`\n" },
            { "listDrivers", {}, std::nullopt, { "List of drivers" }, "Get list of drivers", "Experimental feature\n" },
        },
    });
}

// The texts describe two independent sets of tables. Internal ones are persistent, editable in the
// Gui and written to the database by commit; external ones are not persistent, not editable there
// and take precedence. If a type has both, the external table is the one in effect, and the
// internal one stays unchanged behind it. Keep the paragraphs of setInternalTable and
// setExternalTable in step, since they state the same properties from opposite sides.
ScriptApiModuleDoc tablesModuleDoc()
{
    // For deserialize and parseJson the optional holds a string, which is not the same as
    // std::nullopt: code that tests whether the optional is set tells them apart, whatever the
    // text says. Several entries, isInternalTable among them, have an empty result list and
    // describe the result in the brief. Both remove functions ignore a type without a table, so a
    // script can call them without asking first.
    return withTypeTexts<JsTables>({
        "tables",
        "Read operation on the user tables",
        {
            { "get", { { "identifier", "Identifier of the table that should be returned" } }, std::nullopt,
                { "Requested table" }, "Get table with given identifier", "" },
            { "getDefault", { { "identifier", "Identifier of the table the default should be returned" } },
                std::nullopt, { "Requested table" }, "Get default for table with given identifier",
                "If there is no default table an empty table will be returned.\n" },
            { "setInternalTable", { { "anyTable", "Table to set" } }, std::nullopt, {}, "Set internal table",
                "The table submitted must conform to the associated UserTable's interface.\n"
                "\n"
                "Tables set via this function are editable via the Gui's table widget.\n"
                "\n"
                "Tables set via this function are persistent and available among all clients using the same Kelo "
                "account.\n"
                "\n"
                "The maximum table size for an internal table is limited\n"
                "\n"
                "External tables remain unchanged when calling this function.\n" },
            { "setExternalTable", { { "anyTable", "Table to set" } }, std::nullopt, {},
                "Override table for given identifier",
                "The table submitted must conform to the associated UserTable's interface.\n"
                "\n"
                "Tables set via this function are not editable via the Gui's table widget.\n"
                "\n"
                "Tables set via this function take precedence over internal (built-in) tables.\n"
                "\n"
                "Tables set via this function are *not* persistent.\n"
                "\n"
                "Internal tables remain unchanged when calling this function.\n" },
            { "removeInternalTable", { { "type", "Table type" } }, std::nullopt, {}, "Remove internal table",
                "If there is no internal table for type it is ignored.\n" },
            { "removeExternalTable", { { "type", "Table type" } }, std::nullopt, {}, "Remove external table(s)",
                "If there is no external table for a type it is ignored.\n" },
            { "isInternalTable", { { "type", "Table type" } }, std::nullopt, {},
                "Returns true if table is set as internal table", "" },
            { "isExternalTable", { { "type", "Table type" } }, std::nullopt, {},
                "Returns true if table is set as external table", "" },
            { "serialize", { { "tableTypes", "Tables to serialize" } }, std::nullopt, {},
                "Create versioned serialization of internal tables",
                "Resulting serialization is versioned to make it more robust with respect to API changes.\n" },
            { "deserialize", { { "data", "Serialized tables" } }, std::string(""), {}, "Returns deserialized tables",
                "" },
            { "findErrors", {}, std::nullopt, {}, "Find errors in current tables", "" },
            { "commit", {}, std::nullopt, {}, "Write internal tables to database",
                "Note:  If internal tables are unchanged, the database is *not* updated.\n" },
            { "name", { { "tableType", "The table type" } }, std::nullopt, {},
                "Return translated table name for the submitted type", "" },
            { "toJson", { { "tableType", "The table type" } }, std::nullopt, {},
                "Create (versioned) JSON serialization",
                "This function utilizes QVariantOutputArchive's archive versioning.\n" },
            { "parseJson", { { "tableType", "The table type" }, { "json", "The JSON to parse" } }, std::string(""), {},
                "Load table from JSON string",
                "If successful, then the result's type is guaranteed to be consistent with the input type.\n"
                "This function utilizes QVariantInputArchive's archive versioning.\n" },
            { "permissions", {}, std::nullopt, {}, "Database permissions for currently active license and account",
                "" },
        },
    });
}

// show has two outcomes that a script must tell apart: the widget result, and the case named by
// the optional text when the user cancels. openUrl lists no result.
ScriptApiModuleDoc uiModuleDoc()
{
    // The name config appears both as parameter name and in backticks within the brief, so
    // renaming it takes two edits. openUrl is the longer name with 7 characters, giving a column
    // of 11, and both briefs start after 13 characters: two blanks of indent plus the column.
    return withTypeTexts<JsUi>({
        "ui",
        "Request data via ui",
        {
            { "openUrl", { { "url", "Url to open" } }, std::nullopt, {}, "Open url", "" },
            { "show", { { "config", "Widget configuration" } }, std::string("User canceled"), { "Widget result" },
                "Show user input widget defined by `config`", "" },
        },
    });
}

// The base64 functions work on bytes at both ends, so text needs a conversion step. To encode, the
// result of toBase64 goes through arrayBufferToString; to decode, the string goes through
// stringToArrayBuffer before fromBase64. For example, the three bytes of Man become the four bytes
// TWFu, which are still an ArrayBuffer until converted. compress and uncompress likewise take and
// return bytes.
ScriptApiModuleDoc utilModuleDoc()
{
    // Commas matter in the result lists. The text of translate is split over two literals without
    // a comma and counts as one result, whereas getFutureResult separates its literals by commas
    // and has six, one for each kind of future. A comma too many or too few changes the number of
    // results and still compiles. The longest name, createFileContentFromScene, has 26 characters,
    // so the column is 30 wide and warn is followed by 26 blanks.
    return withTypeTexts<JsUtil>({
        "util",
        "General purpose utility functions",
        {
            { "translate", { { "key", "Key to look up in translation table" } }, std::nullopt,
                { "String representing translation for `key` if lookup is successful; `key` itself if lookup is "
                  "unsuccessful" },
                "Get translation of `key`", "" },
            { "toNumberString",
                { { "value", "The value to convert" }, { "digits", "Number of decimal digits to use" } }, std::nullopt,
                { "`value` converted to type `string`" }, "Convert `number` to `string`", "" },
            { "toCurrencyString", { { "value", "The value to convert" }, { "digits", "Number of digits to use" } },
                std::nullopt,
                { "String representing `value` with `digits` decimal places after decimal point and currency symbol "
                  "based on locale" },
                "Convert `number` to `string` with currency symbol", "" },
            { "toXml", { { "json", "JSON string to convert to XML" } }, std::nullopt, { "The string converted to XML" },
                "Convert JSON to XML",
                "Conversion support is limited due to incompatibilities between the two formats.\n" },
            { "toBase64", { { "data", "Bytes to encode" } }, std::nullopt, { "Base64 encoded bytes" },
                "Encode `ArrayBuffer` with base64",
                "To create a base64 `string` value, the result of this function can be converted using "
                "`arrayBufferToString()`.\n" },
            { "fromBase64", { { "data", "Bytes to decode" } }, std::nullopt, { "Decoded bytes" },
                "Decode `ArrayBuffer` from base64",
                "To create a decoded `ArrayBuffer` from a base64 encoded `string`, convert the string value with "
                "`stringToArrayBuffer()` first.\n" },
            { "arrayBufferToString", { { "data", "Data to convert as `ArrayBuffer`" } }, std::nullopt,
                { "`data` converted to `string`" }, "Convert `ArrayBuffer` to `string`", "" },
            { "stringToArrayBuffer", { { "data", "Data to convert as `string`" } }, std::nullopt,
                { "`data` converted to `ArrayBuffer`" }, "Convert `string` to `ArrayBuffer`", "" },
            { "stringToLatin1", { { "data", "Data to convert as `string`" } }, std::nullopt,
                { "Latin-1 representation of `data` converted to `ArrayBuffer`" },
                "Convert `string` to Latin-1 encoded`ArrayBuffer`",
                "Note: \"The returned byte array is undefined if the string contains non-Latin1 characters.\n"
                "Those characters may be suppressed or replaced with a question mark.\" (Qt docs)\n" },
            { "compress", { { "data", "Bytes to compress" } }, std::nullopt, { "Compressed bytes" },
                "Compress `ArrayBuffer` with zlib/Deflate", "" },
            { "uncompress", { { "data", "Bytes to uncompress" } }, std::nullopt, { "Uncompressed bytes" },
                "Extract zlib/Deflate compressed `ArrayBuffer`", "" },
            { "createFileContentFromScene",
                { { "scene", "A `Scene`" }, { "fileType", "Requested `FileType`;  currently `svg` is supported" } },
                std::string("In case of error such as unsupported `fileType`"),
                { "`string` with file contents for text formats, currently used for `dxf` and `svg`" },
                "Create file content from a `Scene`",
                "Note: This function is deprecated. Consider using kelo.geo.util.renderScene() instead.\n" },
            { "toKey", { { "object", "An object" } }, std::nullopt, { "`string` representing `object`" },
                "Get key (string representation) for `object`", "" },
            { "toNumber", { { "object", "An object" } }, std::nullopt, { "`number` representing `object`" },
                "Get numerical representation for `object`",
                "Note: The numerical representation provides the least runtime security as compared to the opaque "
                "objects and the result of `toKey()` so use with care.\n" },
            { "warn", { { "message", "Message to show" } }, std::nullopt, {}, "Print warning message", "" },
            { "error", { { "message", "Message to show" } }, std::nullopt, {}, "Print error message", "" },
            { "info", { { "message", "Message to show" } }, std::nullopt, {}, "Print info message", "" },
            { "programInfo", {}, std::nullopt, { "Name and current version" }, "Get program information", "" },
            { "isDebug", {}, std::nullopt, { "True if debug mode is on" }, "Get debug mode", "" },
            { "setDebug", { { "debugOn", "True if debug mode should be on" } }, std::nullopt, {}, "Set debug mode",
                "" },
            { "parseCsv", { { "input", "CSV string" }, { "delimiter", "Delimiter character of CSV" } },
                std::string("If unsuccessful"),
                { "Parsed CSV where each row is represented by an `Array` of `String`s" }, "Parse CSV string",
                "Note: CSV separator is `delimiter`\n" },
            { "getFutureResult", { { "future", "The future" } }, std::nullopt,
                { "Result of a `ArrayBuffer` future", "Result of a `MeasurementScene` future",
                    "Result of a `Boolean` future", "Result of a `Polygon` future", "Result of a `Nest3Result` future",
                    "Result of a `TwoDimRepOptional` future" },
                "Access result of a future",
                "The future's wrapped type is guaranteed to be the result union's type.\n" },
        },
    });
}

} // namespace kelo::backend
