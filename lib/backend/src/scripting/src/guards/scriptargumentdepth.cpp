#include "scriptengineconversion.h"

#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/scriptargumentdepth.h>

#include <QJSValue>
#include <QVariant>
#include <QVariantList>

#include <private/qjsvalue_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4object_p.h>
#include <private/qv4scopedvalue_p.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace kelo::backend::detail {

namespace {

// A container the conversions open: an ordinary object or an array. Any other
// object converts as one value (a wrapped native object, a date, a buffer) or
// is read through code (a proxy), and is not walked here.
bool isContainer(const QV4::Object& object)
{
    return object.isArrayObject() || object.vtable() == QV4::Object::staticVTable();
}

// Walked without recursion: the check must not need the stack it protects.
// Nothing runs and nothing is allocated in the engine's heap meanwhile, so
// the containers stay where they are.
bool nestedTooDeep(QV4::ExecutionEngine& engine, const QV4::Value& root)
{
    const QV4::Object* top = root.as<QV4::Object>();
    if (top == nullptr || !isContainer(*top)) {
        return false;
    }
    QV4::Scope scope(&engine);
    QV4::Value* scratch = scope.alloc(1);
    struct Level {
        QV4::Heap::Object* object;
        std::unique_ptr<QV4::OwnPropertyKeyIterator> members;
    };
    std::vector<Level> path;
    std::unordered_set<const QV4::Heap::Object*> onPath;
    const auto enter = [&](const QV4::Object* object) {
        path.push_back(
            Level { object->d(), std::unique_ptr<QV4::OwnPropertyKeyIterator>(object->ownPropertyKeys(scratch)) });
        onPath.insert(object->d());
    };
    enter(top);
    QV4::ScopedProperty property(scope);
    while (!path.empty()) {
        Level& level = path.back();
        const QV4::Value container = QV4::Value::fromHeapObject(level.object);
        QV4::PropertyAttributes attributes;
        const QV4::PropertyKey key = level.members->next(container.as<QV4::Object>(), property, &attributes);
        if (!key.isValid()) {
            onPath.erase(level.object);
            path.pop_back();
            continue;
        }
        if (!attributes.isEnumerable() || attributes.isAccessor()) {
            continue;
        }
        const QV4::Object* member = property->value.as<QV4::Object>();
        if (member == nullptr || !isContainer(*member) || onPath.count(member->d()) != 0) {
            continue;
        }
        if (static_cast<int>(path.size()) >= maxConversionDepth) {
            return true;
        }
        enter(member);
    }
    return false;
}

bool nestedTooDeep(const QVariant& argument)
{
    if (argument.userType() == qMetaTypeId<QJSValue>()) {
        const QJSValue script = argument.value<QJSValue>();
        const QV4::Value* value = QJSValuePrivate::getValue(&script);
        QV4::ExecutionEngine* engine = QJSValuePrivate::engine(&script);
        return value != nullptr && engine != nullptr && nestedTooDeep(*engine, *value);
    }
    return (argument.userType() == QMetaType::QVariantList || argument.userType() == QMetaType::QVariantMap)
        && kelo::backend::nestedTooDeep(QVariantList { argument });
}

} // namespace

void checkArgumentDepths(const QMetaMethod& method, void* const* arguments)
{
    for (int i = 0; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        const void* argument = arguments[i + 1];
        if (argument == nullptr) {
            continue;
        }
        const bool deep = type == QMetaType::QVariant ? nestedTooDeep(*static_cast<const QVariant*>(argument))
            : type == qMetaTypeId<QJSValue>()
            ? nestedTooDeep(QVariant::fromValue(*static_cast<const QJSValue*>(argument)))
            : false;
        if (deep) {
            throw NestedTooDeep(maxConversionDepth);
        }
    }
}

} // namespace kelo::backend::detail
