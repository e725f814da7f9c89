#pragma once
// The record by which a script value refers to a native object listed in a
// SharedPtrReferencer.

#include <cereal/cereal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace nkqtbase {

struct SharedPtrReference {
    // The type-info name of the shared pointer to the const object type.
    std::string type;
    // The object's id in the referencer; -1 for a null pointer.
    std::int32_t referenceId = -1;

    template <class Archive> void serialize(Archive& archive)
    {
        archive(cereal::make_nvp("_type", type), cereal::make_nvp("_referenceId", referenceId));
    }
};

// The text that stands for T in the "_type" of a reference: one fixed text
// per type, different for different types.
template <class T> const char* referenceTypeName() noexcept
{
    return typeid(std::shared_ptr<const T>).name();
}

} // namespace nkqtbase
