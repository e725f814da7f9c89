/*
 * Tells what kind of input a block of bytes holds by trying the known formats in turn and naming
 * the first that accepts it. The bytes are judged by content alone, as no file name is passed in.
 */
#include "jsclassifier.h"

#include "fromqvariant.h"
#include "interruptiblestepread.h"
#include "scriptbytes.h"

#include <kelo/base/documentgraph/importdxf.h>
#include <kelo/base/documentgraph/importgeo.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/inputtype.h>
#include <kelo/base/documentgraph/projectfilebytes.h>

#include <sstream>
#include <string>
#include <type_traits>

namespace kelo::backend {

namespace {

// The order decides when more than one reader would accept the content: the document magic first,
// then DXF, GEO and STEP. The readers really import the content, so an unrecognised input has
// passed through all of them before it is called undefined.
InputType classifyContent(const std::string& content, const nkgeo::kit::StepReadControl& stepControl)
{
    std::istringstream head(content);
    if (hasDocumentFileMagic(head)) {
        return InputType::documentGraph;
    }
    if (importDxf(content).valid) {
        return InputType::layered;
    }
    if (importGeo(content).valid) {
        return InputType::layered;
    }
    if (importStep(content, stepControl).success) {
        return InputType::assembly;
    }
    return InputType::undefined;
}

} // namespace

JsClassifier::JsClassifier(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsClassifier::~JsClassifier() = default;

QVariant JsClassifier::classify(const QVariant& data)
{
    static_assert(std::is_same_v<ScriptArgument<JsClassifier, "classify", 0>, QByteArray>);
    return invoke("classify", [&] {
        // Read as every byte argument is: a text gives its UTF-8 bytes, a
        // value without a byte form gives none (and classifies as nothing).
        const QByteArray bytes = detail::bytesFromQVariant(data);
        // Built from pointer and size, so zero bytes inside binary content are kept and do not cut
        // it short.
        const InputType kind = classifyContent(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            interruptibleStepRead(qjsEngine(this)));
        return QVariant(QString::fromLatin1(toString(kind).data(), static_cast<int>(toString(kind).size())));
    });
}

} // namespace kelo::backend
