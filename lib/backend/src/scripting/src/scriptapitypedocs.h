#pragma once
// Gives the records of a script object's methods their parameters' type
// texts, taken from the native types the object's table declares.

#include "scriptmethods.h"
#include "scripttypenames.h"
#include "scripttypetext.h"

#include <kelo/scripting/scriptapidoc.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace kelo::backend {

struct ScriptMethodTypeTexts {
    std::string_view name;
    std::vector<std::string> argumentTypes;
};

template <class Tuple> struct TupleTypeTexts;

template <class... Ts> struct TupleTypeTexts<std::tuple<Ts...>> {
    static std::vector<std::string> get() { return { parameterTypeText<Ts>()... }; }
};

template <class Table> struct TableTypeTexts;

template <class... Methods> struct TableTypeTexts<ScriptMethodList<Methods...>> {
    static std::vector<ScriptMethodTypeTexts> get()
    {
        return { { Methods::name, TupleTypeTexts<typename Methods::ArgumentTypes>::get() }... };
    }
};

// Every method of Object's table with the type texts of its arguments, in
// the table's order.
template <class Object> std::vector<ScriptMethodTypeTexts> scriptMethodTypeTexts()
{
    return TableTypeTexts<ScriptMethodTable<Object>>::get();
}

// A record whose method the table lacks, or lists with another number of
// arguments, keeps empty type texts: the check of the records against the
// script objects reports it.
template <class Object> ScriptApiModuleDoc withTypeTexts(ScriptApiModuleDoc module)
{
    const std::vector<ScriptMethodTypeTexts> table = scriptMethodTypeTexts<Object>();
    for (ScriptApiFunctionDoc& function : module.functions) {
        for (const ScriptMethodTypeTexts& method : table) {
            if (method.name != function.name || method.argumentTypes.size() != function.parameters.size()) {
                continue;
            }
            for (std::size_t i = 0; i < function.parameters.size(); ++i) {
                function.parameters[i].type = method.argumentTypes[i];
            }
        }
    }
    return module;
}

} // namespace kelo::backend
