// Documentation of the utility modules: classifier, documentCreator, io.fs,
// io.net.http, internal, locale, io.settings, sharedData, io.sql, tables, ui
// and util.
// The texts are the system's own, kept as users know them, misspellings included.
#include <kelo/scripting/scriptapimoduledocs.h>

namespace kelo::backend {

ScriptApiModuleDoc classifierModuleDoc()
{
    return {
        "classifier",
        "Classification of file types",
        {
            { "classify", { { "ArrayBuffer", "data", "Data to classify" } }, std::nullopt,
                { "Value of enum `InputType`" }, "Classify content",
                "This function is used to determine the content type of byte streams like input files.\n" },
        },
    };
}

ScriptApiModuleDoc documentCreatorModuleDoc()
{
    return {
        "documentCreator",
        "Functions for generating documents",
        {
            { "clear", {}, std::nullopt, {}, "Clear current document", "" },
            { "addRow", { { "(DocumentItem)[]", "row", "Document-`Item`s to add" } }, std::nullopt, {},
                "Add row to document", "" },
            { "pdf", {}, std::nullopt, { "PDF file content" }, "Generate PDF out of underlying document", "" },
            { "renderIntoPdf",
                { { "((DocumentItem)[])[]", "rows", "`Item` rows forming the document" },
                    { "DocumentFormat", "format", "Document format properties" } },
                std::nullopt, { "PDF file content" }, "Create PDF document from rows", "" },
            { "renderIntoHtml",
                { { "((DocumentItem)[])[]", "rows", "`Item` rows forming the document" },
                    { "DocumentFormat", "format", "Document format properties" } },
                std::nullopt, { "HTML content and resource data" }, "Render rows into HTML",
                "The return value combines the resulting HTML content and a container holding the resources of the "
                "HTML content.\n"
                "`resourcePath` defines the location of resources relative to the HTML. E. g. this is the location "
                "where the resulting resource map should be written to on file system.\n" },
        },
    };
}

ScriptApiModuleDoc fileSystemModuleDoc()
{
    return {
        "io.fs",
        "Filesystem based input and output",
        {
            { "exists", { { "string", "path", "Path of directory" } }, std::nullopt,
                { "True if `path` already exists" }, "Check, if `path` already exists", "" },
            { "mkpath", { { "string", "path", "Path to create" } }, std::nullopt, { "True if successful" },
                "Create missing sub-directories in path", "Note: Path separator is `/`\n" },
            { "cleanFileName",
                { { "string", "name", "Name that should be cleaned" },
                    { "string", "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`name` where all illegal characters have been replaced by `replacement`" },
                "Replace illegal characters from `name` by `replacement`",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "cleanRelativeDirPath",
                { { "string", "path", "Path that should be cleaned" },
                    { "string", "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`path` where all illegal characters have been replaced by `replacement`" },
                "Remove illegal characters from path",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "cleanAbsoluteDirPath",
                { { "string", "path", "Path that sould be cleaned" },
                    { "string", "replacement", "Replacement for illegal characters" } },
                std::nullopt, { "`path` where all illegal characters have been replaced by `replacement`" },
                "Remove illegal characters from path",
                "Deprecated.  Consider using the ts_lib counterpart in util.ts.\n" },
            { "readFile", { { "string", "path", "Path to file that should be read" } },
                std::string("In case of an error"), { "Content of read file" }, "Read file from file system",
                "Note: Path separator is `/`\n" },
            { "writeFile",
                { { "string", "path", "Path of file to write" }, { "ArrayBuffer", "content", "File content" } },
                std::nullopt, { "True if successful" }, "Write file to file system",
                "Note: Directory the file should be written to must exist.\n"
                "\n"
                "Note: Path separator is `/`\n" },
            { "symlink",
                { { "string", "targetPath", "Path of the file the link should point to" },
                    { "string", "linkPath", "Path to link that should be created" } },
                std::nullopt, { "True if successful" }, "Create symboblic link", "Note: Path separator is `/`\n" },
            { "rm", { { "string", "path", "The path to remove" } }, std::nullopt,
                { "True if `path` does not exists (any more)" }, "Remove path",
                "Description:\n"
                "Note: If path is a directory it will be removed recursively.\n"
                "\n"
                "Note: Path separator is `/`\n" },
            { "canonicalFilePath", { { "string", "path", "The path to canonize" } }, std::nullopt,
                { "Canonical version of `path`" }, "Canonize a file path",
                "Note: The resulting path does include the path's file name.\n"
                "Note: If the file `path` does not exist, the resulting path is empty.\n" },
            { "canonicalPath", { { "string", "path", "The path to canonize" } }, std::nullopt,
                { "Canonical version of `path`" }, "Canonize a file path",
                "Note: The resulting path does not include the path's file name.\n"
                "Note: If the file `path` does not exist, the resulting path is empty.\n" },
            { "baseName", { { "string", "path", "The input file path" } }, std::nullopt, { "The base name" },
                "Extract base name from file path", "Example: path = \"/tmp/file.step.xz\"; baseName = \"file\"\n" },
            { "completeBaseName", { { "string", "path", "The input file path" } }, std::nullopt,
                { "The complete base name" }, "Extract complete base name from file path",
                "Example: path = \"/tmp/file.step.xz\"; completeBaseName = \"file.step\"\n" },
            { "createTmpDir", {}, std::nullopt, { "Path to temporary directory" }, "Create temporary directory", "" },
        },
    };
}

ScriptApiModuleDoc httpModuleDoc()
{
    return {
        "io.net.http",
        "Network access via HTTP",
        {
            { "get", { { "string", "url", "Request-URL" } }, std::nullopt, { "Result of the request" },
                "HTTP GET request", "" },
            { "post",
                { { "string", "url", "Request-URL" }, { "string", "mimeType", "Request-Body MIME type" },
                    { "ArrayBuffer", "data", "Request body" } },
                std::nullopt, { "Result of the request" }, "HTTP POST request", "" },
            { "put",
                { { "string", "url", "Request-URL" }, { "string", "mimeType", "Request-Body MIME type" },
                    { "ArrayBuffer", "data", "Request body" } },
                std::nullopt, { "Result of the request" }, "HTTP PUT request", "" },
            { "del", { { "string", "url", "Request-URL" } }, std::nullopt, { "Result of the request" },
                "HTTP DELETE request", "" },
        },
    };
}

ScriptApiModuleDoc internalModuleDoc()
{
    return {
        "internal",
        "",
        {
            { "emitGuiData", { { "PrivateGuiData", "guiData", "Gui data" } }, std::nullopt, {},
                "Internal API; should not be used in third-party scripts.", "" },
        },
    };
}

ScriptApiModuleDoc localeModuleDoc()
{
    return {
        "locale",
        "Locale utility functions",
        {
            { "system", {}, std::nullopt, { "System locale" }, "Get system locale", "" },
            { "floatToString",
                { { "number", "value", "The value to convert" }, { "string", "locale", "Locale to use" },
                    { "number", "precision", "Precision to use" } },
                std::nullopt, { "`value` converted to type `string` in the respective locale" },
                "Convert `number` to `string` in the respective locale", "" },
            { "decimalPoint", { { "string", "locale", "Locale to use" } }, std::nullopt,
                { "Get character of decimal point in respective locale" },
                "Get character of decimal point in respective locale", "" },
        },
    };
}

ScriptApiModuleDoc settingsModuleDoc()
{
    return {
        "io.settings",
        "Access to persistent storage",
        {
            { "read", { { "string", "key", "" } }, std::string("Else"), { "The value for given key if successful" },
                "Read value from persistent settings storage", "`key` is case-insensitive\n" },
            { "write",
                { { "string", "key", "Key for the value in persistent settings storage" },
                    { "string", "value", "Value that should be written" } },
                std::nullopt, {}, "Write value to persistent settings storage.", "`key` is case-insensitive\n" },
        },
    };
}

ScriptApiModuleDoc sharedDataModuleDoc()
{
    return {
        "sharedData",
        "Read / write data that is submitted to script hooks",
        {
            { "read", {}, std::nullopt, { "Shared data `Object`" }, "Return current data object", "" },
            { "positionalArguments", {}, std::nullopt, { "`String`s submitted as positional command line arguments" },
                "Return positional arguments", "" },
            { "write", { { "StringIndexedInterface", "data", "An `Object`" } }, std::nullopt, {},
                "Write shared data `Object`", "" },
            { "scriptArgs", {}, std::nullopt, { "`String`s submitted via `--script-arg` command-line option" },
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
            { "connect", { { "ConnectionProperties", "properties", "Object holding connection data" } }, std::nullopt,
                { "True if connection could be established; false otherwise." },
                "Connect to a database using provided connection properties", "Experimental feature\n" },
            { "execQuery",
                { { "string", "connection", "Identifier for the connection to use" },
                    { "string", "queryString", "The SQL query that should be executed" } },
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
    };
}

ScriptApiModuleDoc tablesModuleDoc()
{
    return {
        "tables",
        "Read operation on the user tables",
        {
            { "get", { { "TableType", "identifier", "Identifier of the table that should be returned" } }, std::nullopt,
                { "Requested table" }, "Get table with given identifier", "" },
            { "getDefault", { { "TableType", "identifier", "Identifier of the table the default should be returned" } },
                std::nullopt, { "Requested table" }, "Get default for table with given identifier",
                "If there is no default table an empty table will be returned.\n" },
            { "setInternalTable", { { "AnyTable", "anyTable", "Table to set" } }, std::nullopt, {},
                "Set internal table",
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
            { "setExternalTable", { { "AnyTable", "anyTable", "Table to set" } }, std::nullopt, {},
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
            { "removeInternalTable", { { "TableType", "type", "Table type" } }, std::nullopt, {},
                "Remove internal table", "If there is no internal table for type it is ignored.\n" },
            { "removeExternalTable", { { "TableType", "type", "Table type" } }, std::nullopt, {},
                "Remove external table(s)", "If there is no external table for a type it is ignored.\n" },
            { "isInternalTable", { { "TableType", "type", "Table type" } }, std::nullopt, {},
                "Returns true if table is set as internal table", "" },
            { "isExternalTable", { { "TableType", "type", "Table type" } }, std::nullopt, {},
                "Returns true if table is set as external table", "" },
            { "serialize", { { "readonly Readonly<TableType>[]", "tableTypes", "Tables to serialize" } }, std::nullopt,
                {}, "Create versioned serialization of internal tables",
                "Resulting serialization is versioned to make it more robust with respect to API changes.\n" },
            { "deserialize", { { "ArrayBuffer", "data", "Serialized tables" } }, std::string(""), {},
                "Returns deserialized tables", "" },
            { "findErrors", {}, std::nullopt, {}, "Find errors in current tables", "" },
            { "commit", {}, std::nullopt, {}, "Write internal tables to database",
                "Note:  If internal tables are unchanged, the database is *not* updated.\n" },
            { "name", { { "TableType", "tableType", "The table type" } }, std::nullopt, {},
                "Return translated table name for the submitted type", "" },
            { "toJson", { { "TableType", "tableType", "The table type" } }, std::nullopt, {},
                "Create (versioned) JSON serialization",
                "This function utilizes QVariantOutputArchive's archive versioning.\n" },
            { "parseJson",
                { { "TableType", "tableType", "The table type" }, { "string", "json", "The JSON to parse" } },
                std::string(""), {}, "Load table from JSON string",
                "If successful, then the result's type is guaranteed to be consistent with the input type.\n"
                "This function utilizes QVariantInputArchive's archive versioning.\n" },
            { "permissions", {}, std::nullopt, {}, "Database permissions for currently active license and account",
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
            { "openUrl", { { "string", "url", "Url to open" } }, std::nullopt, {}, "Open url", "" },
            { "show", { { "WidgetConfig", "config", "Widget configuration" } }, std::string("User canceled"),
                { "Widget result" }, "Show user input widget defined by `config`", "" },
        },
    };
}

ScriptApiModuleDoc utilModuleDoc()
{
    return {
        "util",
        "General purpose utility functions",
        {
            { "translate", { { "string", "key", "Key to look up in translation table" } }, std::nullopt,
                { "String representing translation for `key` if lookup is successful; `key` itself if lookup is "
                  "unsuccessful" },
                "Get translation of `key`", "" },
            { "toNumberString",
                { { "number", "value", "The value to convert" },
                    { "number", "digits", "Number of decimal digits to use" } },
                std::nullopt, { "`value` converted to type `string`" }, "Convert `number` to `string`", "" },
            { "toCurrencyString",
                { { "number", "value", "The value to convert" }, { "number", "digits", "Number of digits to use" } },
                std::nullopt,
                { "String representing `value` with `digits` decimal places after decimal point and currency symbol "
                  "based on locale" },
                "Convert `number` to `string` with currency symbol", "" },
            { "toXml", { { "string", "json", "JSON string to convert to XML" } }, std::nullopt,
                { "The string converted to XML" }, "Convert JSON to XML",
                "Conversion support is limited due to incompatibilities between the two formats.\n" },
            { "toBase64", { { "ArrayBuffer", "data", "Bytes to encode" } }, std::nullopt, { "Base64 encoded bytes" },
                "Encode `ArrayBuffer` with base64",
                "To create a base64 `string` value, the result of this function can be converted using "
                "`arrayBufferToString()`.\n" },
            { "fromBase64", { { "ArrayBuffer", "data", "Bytes to decode" } }, std::nullopt, { "Decoded bytes" },
                "Decode `ArrayBuffer` from base64",
                "To create a decoded `ArrayBuffer` from a base64 encoded `string`, convert the string value with "
                "`stringToArrayBuffer()` first.\n" },
            { "arrayBufferToString", { { "ArrayBuffer", "data", "Data to convert as `ArrayBuffer`" } }, std::nullopt,
                { "`data` converted to `string`" }, "Convert `ArrayBuffer` to `string`", "" },
            { "stringToArrayBuffer", { { "string", "data", "Data to convert as `string`" } }, std::nullopt,
                { "`data` converted to `ArrayBuffer`" }, "Convert `string` to `ArrayBuffer`", "" },
            { "stringToLatin1", { { "string", "data", "Data to convert as `string`" } }, std::nullopt,
                { "Latin-1 representation of `data` converted to `ArrayBuffer`" },
                "Convert `string` to Latin-1 encoded`ArrayBuffer`",
                "Note: \"The returned byte array is undefined if the string contains non-Latin1 characters.\n"
                "Those characters may be suppressed or replaced with a question mark.\" (Qt docs)\n" },
            { "compress", { { "ArrayBuffer", "data", "Bytes to compress" } }, std::nullopt, { "Compressed bytes" },
                "Compress `ArrayBuffer` with zlib/Deflate", "" },
            { "uncompress", { { "ArrayBuffer", "data", "Bytes to uncompress" } }, std::nullopt,
                { "Uncompressed bytes" }, "Extract zlib/Deflate compressed `ArrayBuffer`", "" },
            { "createFileContentFromScene",
                { { "Scene", "scene", "A `Scene`" },
                    { "FileType", "fileType", "Requested `FileType`;  currently `svg` is supported" } },
                std::string("In case of error such as unsupported `fileType`"),
                { "`string` with file contents for text formats, currently used for `dxf` and `svg`" },
                "Create file content from a `Scene`",
                "Note: This function is deprecated. Consider using kelo.geo.util.renderScene() instead.\n" },
            { "toKey",
                { { "Vertex|GraphNodeId|GraphNodeRootId|Assembly|Brep|TwoDimRepresentation", "object", "An object" } },
                std::nullopt, { "`string` representing `object`" }, "Get key (string representation) for `object`",
                "" },
            { "toNumber", { { "Vertex|GraphNodeId|GraphNodeRootId", "object", "An object" } }, std::nullopt,
                { "`number` representing `object`" }, "Get numerical representation for `object`",
                "Note: The numerical representation provides the least runtime security as compared to the opaque "
                "objects and the result of `toKey()` so use with care.\n" },
            { "warn", { { "string", "message", "Message to show" } }, std::nullopt, {}, "Print warning message", "" },
            { "error", { { "string", "message", "Message to show" } }, std::nullopt, {}, "Print error message", "" },
            { "info", { { "string", "message", "Message to show" } }, std::nullopt, {}, "Print info message", "" },
            { "programInfo", {}, std::nullopt, { "Name and current version" }, "Get program information", "" },
            { "isDebug", {}, std::nullopt, { "True if debug mode is on" }, "Get debug mode", "" },
            { "setDebug", { { "boolean", "debugOn", "True if debug mode should be on" } }, std::nullopt, {},
                "Set debug mode", "" },
            { "parseCsv",
                { { "string", "input", "CSV string" }, { "string", "delimiter", "Delimiter character of CSV" } },
                std::string("If unsuccessful"),
                { "Parsed CSV where each row is represented by an `Array` of `String`s" }, "Parse CSV string",
                "Note: CSV separator is `delimiter`\n" },
            { "getFutureResult",
                { { "ArrayBufferFuture|MeasurementScenesFuture|BooleanFuture|PolygonFuture|Nest3ResultFuture|"
                    "TwoDimRepOptionalFuture",
                    "future", "The future" } },
                std::nullopt,
                { "Result of a `ArrayBuffer` future", "Result of a `MeasurementScene` future",
                    "Result of a `Boolean` future", "Result of a `Polygon` future", "Result of a `Nest3Result` future",
                    "Result of a `TwoDimRepOptional` future" },
                "Access result of a future",
                "The future's wrapped type is guaranteed to be the result union's type.\n" },
        },
    };
}

} // namespace kelo::backend
