// Documentation of the table and utility modules: classifier, documentCreator,
// io.fs, io.net.http, internal, locale, io.settings, sharedData, io.sql,
// tables, ui and util.
#include <kelo/scripting/scriptapimoduledocs.h>

#include <string>

namespace kelo::backend {

namespace {

const ScriptApiParameterDoc tableType { "TableType", "type", "" };
const ScriptApiParameterDoc pathParameter { "string", "path", "" };
const ScriptApiParameterDoc arrayBufferData { "ArrayBuffer", "data", "" };

} // namespace

ScriptApiModuleDoc classifierModuleDoc()
{
    return {
        "classifier",
        "Classification of file types",
        {
            { "classify", { arrayBufferData }, {}, { "Input type of the content" }, "Classify file content", "" },
        },
    };
}

ScriptApiModuleDoc documentCreatorModuleDoc()
{
    const ScriptApiParameterDoc rows { "((DocumentItem)[])[]", "rows", "" };
    const ScriptApiParameterDoc format { "DocumentFormat", "format", "" };
    return {
        "documentCreator",
        "Functions for generating documents",
        {
            { "clear", {}, {}, {}, "Remove all rows of the current document", "" },
            { "addRow", { { "(DocumentItem)[]", "row", "" } }, {}, {}, "Append a row to the current document", "" },
            { "pdf", { format }, {}, { "PDF file content" }, "Create PDF document from the current rows", "" },
            { "renderIntoPdf", { rows, format }, {}, { "PDF file content" }, "Create PDF document from rows", "" },
            { "renderIntoHtml", { rows, format }, {}, { "HTML text and its resources" },
                "Create HTML document from rows", "" },
        },
    };
}

ScriptApiModuleDoc fileSystemModuleDoc()
{
    return {
        "io.fs",
        "Filesystem based input and output",
        {
            { "exists", { pathParameter }, {}, { "True if path already exists" }, "Check, if path already exists", "" },
            { "mkpath", { pathParameter }, {}, { "True if successful" }, "Create missing sub-directories in path", "" },
            { "cleanFileName", { { "string", "name", "" }, { "string", "replacement", "" } }, {},
                { "Cleaned file name" }, "Replace characters that file names may not hold", "" },
            { "cleanRelativeDirPath", { pathParameter }, {}, { "Cleaned path" }, "Clean a relative directory path",
                "" },
            { "cleanAbsoluteDirPath", { pathParameter }, {}, { "Cleaned path" }, "Clean an absolute directory path",
                "" },
            { "readFile", { pathParameter }, "In case of an error", { "Content of the file" }, "Read a file",
                "Paths beginning with \":/\" read the embedded resources.\n" },
            { "writeFile", { pathParameter, arrayBufferData }, {}, { "True if successful" }, "Write a file",
                "The directory must exist.\n" },
            { "symlink", { { "string", "target", "" }, { "string", "link", "" } }, {}, { "True if successful" },
                "Create a symbolic link", "" },
            { "rm", { pathParameter }, {}, { "True if path no longer exists" },
                "Remove a file or, recursively, a directory", "" },
            { "canonicalFilePath", { pathParameter }, {}, { "Canonical path; empty if the file does not exist" },
                "Get the canonical path of a file including its name", "" },
            { "canonicalPath", { pathParameter }, {}, { "Canonical path; empty if the file does not exist" },
                "Get the canonical path of a file's directory", "" },
            { "baseName", { pathParameter }, {}, { "File name without any extension" }, "Get the base name of a file",
                "" },
            { "completeBaseName", { pathParameter }, {}, { "File name without its last extension" },
                "Get the complete base name of a file", "" },
            { "createTmpDir", {}, "In case of an error", { "Path of the new directory" },
                "Create a temporary directory", "" },
        },
    };
}

ScriptApiModuleDoc httpModuleDoc()
{
    const ScriptApiParameterDoc url { "string", "url", "" };
    const ScriptApiParameterDoc mimeType { "string", "mimeType", "" };
    return {
        "io.net.http",
        "Network access via HTTP",
        {
            { "get", { url }, {}, { "Result of the request" }, "HTTP GET request", "" },
            { "post", { url, mimeType, arrayBufferData }, {}, { "Result of the request" }, "HTTP POST request", "" },
            { "put", { url, mimeType, arrayBufferData }, {}, { "Result of the request" }, "HTTP PUT request", "" },
            { "del", { url }, {}, { "Result of the request" }, "HTTP DELETE request", "" },
        },
    };
}

ScriptApiModuleDoc internalModuleDoc()
{
    return {
        "internal",
        "",
        {
            { "emitGuiData", { { "PrivateGuiData", "guiData", "" } }, {}, {}, "Hand graph data to the graph widget",
                "" },
        },
    };
}

ScriptApiModuleDoc localeModuleDoc()
{
    const ScriptApiParameterDoc locale { "string", "locale", "" };
    return {
        "locale",
        "Locale utility functions",
        {
            { "system", {}, {}, { "Name of the system locale" }, "Get the system locale", "" },
            { "floatToString", { { "number", "value", "" }, locale, { "number", "precision", "" } }, {},
                { "value in the locale's notation" }, "Convert a number to a string of a locale", "" },
            { "decimalPoint", { locale }, {}, { "Decimal point character" }, "Get the decimal point of a locale", "" },
        },
    };
}

ScriptApiModuleDoc settingsModuleDoc()
{
    const ScriptApiParameterDoc key { "string", "key", "" };
    return {
        "io.settings",
        "Access to persistent storage",
        {
            { "read", { key }, "Else", { "The value for given key if successful" },
                "Read value from persistent settings storage", "`key` is case-insensitive\n" },
            { "write", { key, { "string", "value", "" } }, {}, {}, "Write value to persistent settings storage",
                "`key` is case-insensitive\n" },
        },
    };
}

ScriptApiModuleDoc sharedDataModuleDoc()
{
    return {
        "sharedData",
        "Read / write data that is submitted to script hooks",
        {
            { "read", {}, {}, { "The shared data" }, "Read the data submitted to script hooks", "" },
            { "positionalArguments", {}, {}, { "Positional arguments" }, "Return positional command-line arguments",
                "" },
            { "write", { { "StringIndexedInterface", "data", "" } }, {}, {},
                "Replace the data submitted to script hooks", "" },
            { "scriptArgs", {}, {}, { "Values of the option" },
                "Return values submitted via `--script-arg` command-line option", "" },
        },
    };
}

ScriptApiModuleDoc sqlModuleDoc()
{
    return {
        "io.sql",
        "SQL database access",
        {
            { "connect", { { "SqlConnectionConfig", "config", "" } }, {}, { "True if successful" },
                "Connect to an SQL database", "" },
            { "execQuery", { { "string", "query", "" } }, "In case of an error", { "Rows of the result" },
                "Execute an SQL query", "" },
            { "listDrivers", {}, {}, { "Names of the drivers" }, "List the available SQL drivers", "" },
        },
    };
}

ScriptApiModuleDoc tablesModuleDoc()
{
    const ScriptApiParameterDoc anyTable { "AnyTable", "anyTable", "" };
    return {
        "tables",
        "Read operation on the user tables",
        {
            { "get", { tableType }, {}, { "The current table of type" }, "Get the current table of a type", "" },
            { "getDefault", { tableType }, {}, { "The default table of type" },
                "Get the built-in default table of a type", "" },
            { "setInternalTable", { anyTable }, {}, {}, "Set the internal table of the table's type", "" },
            { "setExternalTable", { anyTable }, {}, {}, "Set the external table of the table's type",
                "External tables are not stored and take precedence over internal ones.\n" },
            { "removeInternalTable", { tableType }, {}, {}, "Remove the internal table of a type", "" },
            { "removeExternalTable", { tableType }, {}, {}, "Remove the external table of a type", "" },
            { "isInternalTable", { tableType }, {}, { "True if an internal table is set" },
                "Check for an internal table of a type", "" },
            { "isExternalTable", { tableType }, {}, { "True if an external table is set" },
                "Check for an external table of a type", "" },
            { "serialize", { { "(TableType)[]", "tableTypes", "" } }, {}, { "Serialized internal tables" },
                "Serialize internal tables", "" },
            { "deserialize", { arrayBufferData }, "If data cannot be read", { "The tables held by data" },
                "Deserialize tables", "" },
            { "findErrors", {}, {}, { "Errors of the current tables" }, "Check the current tables for errors", "" },
            { "commit", {}, {}, {}, "Write the internal tables to the table storage", "" },
            { "name", { tableType }, {}, { "Display name" }, "Get the display name of a table type", "" },
            { "toJson", { tableType }, {}, { "Versioned JSON text" }, "Convert the current table of a type to JSON",
                "" },
            { "parseJson", { tableType, { "string", "json", "" } }, "If json cannot be read", { "The table" },
                "Read a table from versioned JSON", "" },
            { "permissions", {}, {}, { "Read and write permissions" }, "Get the permissions of the current account",
                "" },
        },
    };
}

ScriptApiModuleDoc uiModuleDoc()
{
    return {
        "ui",
        "Request data via ui",
        {
            { "openUrl", { { "string", "url", "" } }, {}, {}, "Open a URL", "" },
            { "show", { { "WidgetConfig", "config", "" } }, "If there is no answer", { "WidgetResult" },
                "Request user input", "" },
        },
    };
}

ScriptApiModuleDoc utilModuleDoc()
{
    const ScriptApiParameterDoc message { "string", "message", "" };
    const ScriptApiParameterDoc decimals { "number", "decimals", "" };
    return {
        "util",
        "General purpose utility functions",
        {
            { "translate", { { "string", "key", "" } }, {}, { "Translated text" }, "Translate a key", "" },
            { "toNumberString", { { "number", "value", "" }, decimals }, {}, { "Number in fixed notation" },
                "Convert a number to a string", "" },
            { "toCurrencyString", { { "number", "value", "" }, decimals }, {}, { "Money text" },
                "Convert a number to a currency string", "" },
            { "toXml", { { "StringIndexedInterface", "object", "" } }, {}, { "XML text" }, "Convert an object to XML",
                "" },
            { "toBase64", { arrayBufferData }, {}, { "Base64 encoded bytes" }, "Encode ArrayBuffer to base64", "" },
            { "fromBase64", { arrayBufferData }, {}, { "Decoded bytes" }, "Decode ArrayBuffer from base64", "" },
            { "arrayBufferToString", { arrayBufferData }, {}, { "data as string" }, "Convert ArrayBuffer to string",
                "" },
            { "stringToArrayBuffer", { { "string", "data", "" } }, {}, { "data converted to ArrayBuffer" },
                "Convert string to ArrayBuffer", "" },
            { "stringToLatin1", { { "string", "data", "" } }, {}, { "Latin-1 bytes" }, "Convert string to Latin-1",
                "" },
            { "compress", { arrayBufferData }, {}, { "Compressed bytes" }, "Compress bytes", "" },
            { "uncompress", { arrayBufferData }, "In case of an error", { "Uncompressed bytes" }, "Uncompress bytes",
                "" },
            { "createFileContentFromScene", { { "Scene", "scene", "" }, { "FileType", "fileType", "" } }, {},
                { "File content" }, "Create file content from a Scene", "" },
            { "toKey", { { "Vertex|GraphNodeId|GraphNodeRootId|Assembly|Brep|TwoDimRepresentation", "object", "" } },
                {}, { "string representing object" }, "Get key (string representation) for `object`", "" },
            { "toNumber", { { "Vertex|GraphNodeId|GraphNodeRootId", "object", "" } }, {},
                { "number representing object" }, "Get numerical representation for object", "" },
            { "warn", { message }, {}, {}, "Print warning message", "" },
            { "error", { message }, {}, {}, "Print error message", "" },
            { "info", { message }, {}, {}, "Print info message", "" },
            { "programInfo", {}, {}, { "Name and version of the program" }, "Get program information", "" },
            { "isDebug", {}, {}, { "True if debug mode is on" }, "Get debug mode", "" },
            { "setDebug", { { "boolean", "debug", "" } }, {}, {}, "Set debug mode", "" },
            { "parseCsv", { { "string", "input", "" }, { "string", "delimiter", "" } }, "If input cannot be parsed",
                { "Rows of cells" }, "Parse CSV text", "" },
            { "getFutureResult",
                { { "ArrayBufferFuture|MeasurementScenesFuture|BooleanFuture|PolygonFuture|Nest3ResultFuture|"
                    "TwoDimRepOptionalFuture",
                    "future", "" } },
                {},
                { "Result of a `ArrayBuffer` future", "Result of a `MeasurementScene` future",
                    "Result of a `Boolean` future", "Result of a `Polygon` future", "Result of a `Nest3Result` future",
                    "Result of a `TwoDimRepOptional` future" },
                "Access result of a future",
                "The future's wrapped type is guaranteed to be the result union's type.\n" },
        },
    };
}

} // namespace kelo::backend
