#include "guidataloader.h"

#include "archiveconfigurations.h"

#include <kelo/scripting/conversionexception.h>
#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkexception.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <cereal/cereal.hpp>

#include <string>
#include <utility>

namespace kelo::backend::detail {

using namespace kelo::api::internal;

namespace {

using Archive = Api<nkqtbase::QVariantInputArchive>;

GuiData loadGuiData(Archive& ar)
{
    // The kind is taken as it comes and compared by its text, so a number or
    // a list names no kind rather than failing on its type.
    QVariant type;
    ar(cereal::make_nvp("type", type));
    const std::string name = type.toString().toStdString();
    if (nkenum::tryFromString<GuiDataType>(name) != GuiDataType::graphRep) {
        throw NKCerealException("Error loading NKenum: bad string");
    }
    GuiDataContent<GuiDataType::graphRep> record;
    ar(cereal::make_nvp("content", static_cast<PrivateGuiDataGraphRep&>(record)));
    return GuiData(std::move(record));
}

} // namespace

GuiData guiDataFromQVariant(const QVariant& value, ApiReferencer* referencer)
{
    const QVariant plain = plainScriptValue(value);
    try {
        Archive ar(plain, referencer);
        GuiData data = loadGuiData(ar);
        ar.nextListElement();
        return data;
    } catch (...) {
        // GuiData is a class of its own only to be declarable ahead; scripts
        // and logs know the argument as the variant.
        throw ConversionException(typeid(GuiDataVariant), &value);
    }
}

} // namespace kelo::backend::detail
