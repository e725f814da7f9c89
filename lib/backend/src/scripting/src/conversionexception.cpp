#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/scriptapimoduledocs.h>

#include <cxxabi.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kelo::backend::detail {

namespace {

const ScriptApiFunctionDoc* functionDoc(std::string_view objectPath, std::string_view method)
{
    for (const ScriptApiModuleDoc& module : scriptApiModuleDocs()) {
        if (module.path != objectPath) {
            continue;
        }
        for (const ScriptApiFunctionDoc& function : module.functions) {
            if (function.name == method) {
                return &function;
            }
        }
    }
    return nullptr;
}

std::string withoutPrefix(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : std::string();
}

// A script word for a native type that no documentation names: the kinds of
// plain values, lists and references by the name of what they hold.
std::string scriptTypeName(std::string name)
{
    if (name == "QString" || name == "std::string"
        || name == "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >") {
        return "string";
    }
    if (name == "double" || name == "int" || name == "unsigned int" || name == "float" || name == "long"
        || name == "unsigned long" || name == "long long") {
        return "number";
    }
    if (name == "bool") {
        return "boolean";
    }
    if (name == "QByteArray") {
        return "ArrayBuffer";
    }
    if (name == "kelo::ScriptObject<void>" || name == "QMap<QString, QVariant>") {
        return "object";
    }
    for (const char* list : { "kelo::backend::ApiReadonlyVector<", "std::vector<" }) {
        std::string inner = withoutPrefix(name, list);
        if (!inner.empty()) {
            const auto end = inner.find_first_of(",>");
            return scriptTypeName(inner.substr(0, end)) + "[]";
        }
    }
    std::string pointee = withoutPrefix(name, "std::shared_ptr<");
    if (!pointee.empty()) {
        pointee = pointee.substr(0, pointee.find_first_of(">"));
        const auto constPart = pointee.rfind(" const");
        return scriptTypeName(constPart == std::string::npos ? pointee : pointee.substr(0, constPart));
    }
    // The class name without its namespaces and template arguments.
    name = name.substr(0, name.find('<'));
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace

ConversionException::ConversionException(
    const std::type_info& type, const void* source, std::string field, std::string found)
    // Some platforms mark names of types with internal linkage with a leading '*'.
    : m_typeName(type.name()[0] == '*' ? type.name() + 1 : type.name())
    , m_source(source)
    , m_field(std::move(field))
    , m_found(std::move(found))
{
}

NestedTooDeep::NestedTooDeep(int maxDepth)
    : m_message("A value nested deeper than " + std::to_string(maxDepth) + " levels")
{
}

std::string demangledTypeName(const std::string& mangledName)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangledName.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return mangledName;
    }
    return demangled.get();
}

std::string conversionErrorMessage(
    std::string_view objectPath, std::string_view method, const ConversionException& failure, ArgumentPlace place)
{
    const ScriptApiFunctionDoc* doc = functionDoc(objectPath, method);
    // Documentation that lists other parameters than the method has cannot
    // name them.
    if (doc != nullptr && place.count > 0 && static_cast<std::size_t>(place.count) != doc->parameters.size()) {
        doc = nullptr;
    }
    if (place.position == 0 && (place.count == 1 || (doc != nullptr && doc->parameters.size() == 1))) {
        place.position = 1;
    }
    const ScriptApiParameterDoc* parameter
        = doc != nullptr && place.position > 0 && static_cast<std::size_t>(place.position) <= doc->parameters.size()
        ? &doc->parameters[static_cast<std::size_t>(place.position - 1)]
        : nullptr;

    std::string where;
    if (place.position > 0) {
        where = "argument " + std::to_string(place.position);
        if (parameter != nullptr && !parameter->name.empty()) {
            where += " \"" + parameter->name + '"';
        }
    }
    if (!failure.field().empty()) {
        where += where.empty() ? "field \"" : ", field \"";
        where += failure.field();
        where += '"';
    }
    if (!failure.found().empty()) {
        where += where.empty() ? "is " : " is ";
        where += failure.found();
    }
    std::string message = "Error converting script argument of type ";
    message += parameter != nullptr ? parameter->type : scriptTypeName(demangledTypeName(failure.typeName()));
    if (!where.empty()) {
        message += " (" + where + ')';
    }
    message += " for function \"";
    message += method;
    message += '"';
    return message;
}

} // namespace kelo::backend::detail
