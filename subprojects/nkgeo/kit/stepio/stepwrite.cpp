#include "impl.h"
#include "stepio.h"

#include <nkgeo/kit/stepwrite.h>

#include <APIHeaderSection_MakeHeader.hxx>
#include <Interface_HArray1OfHAsciiString.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <StepBasic_Product.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <mutex>
#include <set>
#include <sstream>

namespace nkgeo::kit {

namespace {

// The writer's settings are process-wide statics of the kit: set once, and
// one write at a time.
std::mutex writerMutex;

void configureWriter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The settings exist once the controllers have defined them: set
        // before, they would be lost, and a process whose first STEP work is a
        // write would write the controllers' default schema (AP214).
        STEPCAFControl_Controller::Init();
        Interface_Static::SetCVal("write.step.schema", "AP203");
        Interface_Static::SetCVal("write.step.unit", "MM");
        Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    });
}

// The character of the UTF-8 sequence at text[i] that starts with a byte of
// 0x80 or above, and its length in bytes; false where the bytes there are no
// valid sequence.
bool utf8SequenceAt(const std::string& text, std::size_t i, std::uint32_t& code, std::size_t& length)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t min = 0;
    length = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
    }
    bool valid = length != 0 && i + length <= text.size();
    code = length == 0 ? 0 : (c & (0x7F >> length));
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
    }
    return valid && code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

// Invalid sequences become U+FFFD (Latin-1 names of other systems are common).
std::string validUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (utf8SequenceAt(text, i, code, length)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// The exchange structure's strings hold the printable ASCII characters only;
// every other character is written with the control directives of the format:
// \X\hh for U+0080 to U+00FF, \X2\hhhh\X0\ for the rest of the basic
// plane, \X4\hhhhhhhh\X0\ beyond. Written as UTF-8 bytes, a name would be read
// by every reader that takes the file's bytes as Latin-1 (as this program does
// with files that are not UTF-8) as the UTF-8 of its Latin-1 reading. A byte
// that starts no UTF-8 sequence stands for its Latin-1 character.
std::string withControlDirectives(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (!utf8SequenceAt(text, i, code, length)) {
            code = c;
            length = 1;
        }
        const auto digits = [&](std::uint32_t value, int count) {
            for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) {
                out.push_back(hex[(value >> shift) & 0xF]);
            }
        };
        if (code <= 0xFF) {
            out += "\\X\\";
            digits(code, 2);
        } else if (code <= 0xFFFF) {
            out += "\\X2\\";
            digits(code, 4);
            out += "\\X0\\";
        } else {
            out += "\\X4\\";
            digits(code, 8);
            out += "\\X0\\";
        }
        i += length;
    }
    return out;
}

// Control characters, which valid names never carry.
constexpr const char* unnamedMarker = "\x01\x02unnamed\x02\x01";

void clearUnnamed(const Handle(StepData_StepModel) & model)
{
    const Standard_Integer count = model->NbEntities();
    for (Standard_Integer i = 1; i <= count; ++i) {
        const Handle(StepBasic_Product) product = Handle(StepBasic_Product)::DownCast(model->Value(i));
        if (product.IsNull()) {
            continue;
        }
        if (!product->Name().IsNull() && product->Name()->String() == unnamedMarker) {
            product->SetName(new TCollection_HAsciiString(""));
        }
        if (!product->Id().IsNull() && product->Id()->String() == unnamedMarker) {
            product->SetId(new TCollection_HAsciiString(""));
        }
    }
}

// Before it hands the writer the graph of a new model, the work session checks
// every entity once; the check of an edge walks every loop the edge lies in,
// which costs a face of n edges n^2. Nothing reads what the check finds: it
// is done here on a model of one point, which counts as the new model's check.
void checkModelAhead(STEPControl_Writer& writer)
{
    const Handle(XSControl_WorkSession) session = writer.WS();
    if (session.IsNull()) {
        return;
    }
    const Handle(Interface_InterfaceModel) model = session->Model();
    if (model.IsNull() || model->NbEntities() != 0) {
        return;
    }
    Handle(StepGeom_CartesianPoint) point = new StepGeom_CartesianPoint;
    point->Init3D(new TCollection_HAsciiString(""), 0.0, 0.0, 0.0);
    model->AddEntity(point);
    session->ComputeGraph(Standard_True);
    model->ClearEntities();
}

Handle(TCollection_HAsciiString) ascii(const std::string& text)
{
    return new TCollection_HAsciiString(text.c_str());
}

class DocumentBuilder {
public:
    DocumentBuilder(const StepWriteModel& model, Handle(XCAFDoc_ShapeTool) shapes)
        : m_model(model)
        , m_shapes(std::move(shapes))
        , m_labels(model.records.size())
        , m_state(model.records.size(), 0)
    {
    }

    // Children first, iteratively; false for a bad index, a cycle or a placement that is not rigid.
    bool build(std::size_t root)
    {
        if (root >= m_model.records.size()) {
            return false;
        }
        std::vector<std::pair<std::size_t, std::size_t>> stack { { root, 0 } };
        m_state[root] = 1;
        while (!stack.empty()) {
            auto& [record, next] = stack.back();
            const StepRecord& r = m_model.records[record];
            if (next < r.children.size()) {
                const std::size_t child = r.children[next++].record;
                if (child >= m_model.records.size() || m_state[child] == 1) {
                    return false;
                }
                if (m_state[child] == 0) {
                    m_state[child] = 1;
                    stack.push_back({ child, 0 });
                }
                continue;
            }
            if (!make(record)) {
                return false;
            }
            m_state[record] = 2;
            stack.pop_back();
        }
        return true;
    }

    const TDF_Label& label(std::size_t record) const { return m_labels[record]; }

private:
    bool make(std::size_t index)
    {
        const StepRecord& r = m_model.records[index];
        TDF_Label label;
        if (r.children.empty() && r.body) {
            label = m_shapes->AddShape(shapeOf(*r.body), false);
        } else {
            label = m_shapes->NewShape();
            if (r.body) {
                // An assembly holds no shape of its own: its body becomes a part placed in place.
                const TDF_Label part = m_shapes->AddShape(shapeOf(*r.body), false);
                m_shapes->AddComponent(label, part, TopLoc_Location());
            }
            for (const StepInstance& child : r.children) {
                gp_Trsf placement;
                const auto& a = child.axes;
                const auto& o = child.origin;
                if (!rigid(a)) {
                    return false;
                }
                placement.SetValues(
                    a[0][0], a[1][0], a[2][0], o[0], a[0][1], a[1][1], a[2][1], o[1], a[0][2], a[1][2], a[2][2], o[2]);
                m_shapes->AddComponent(label, m_labels[child.record], TopLoc_Location(placement));
            }
        }
        if (label.IsNull()) {
            return false;
        }
        // The writer names unnamed products after itself; a marker that no
        // UTF-8 name can hold is set instead and cleared after the transfer.
        const std::string name = r.name.empty() ? std::string(unnamedMarker) : validUtf8(r.name);
        TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
        m_labels[index] = label;
        return true;
    }

    // A body placed by several records gets its own copy for each: the
    // document would otherwise hand the first record's label to the others.
    TopoDS_Shape shapeOf(const Body& body)
    {
        if (m_bodies.insert(&body).second) {
            return body.impl().shape;
        }
        return detail::deepCopy(body.impl().shape);
    }

    static bool rigid(const std::array<std::array<double, 3>, 3>& a)
    {
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                const double dot = a[i][0] * a[j][0] + a[i][1] * a[j][1] + a[i][2] * a[j][2];
                if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= 1e-9)) {
                    return false;
                }
            }
        }
        return true;
    }

    const StepWriteModel& m_model;
    Handle(XCAFDoc_ShapeTool) m_shapes;
    std::vector<TDF_Label> m_labels;
    std::vector<int> m_state;
    std::set<const Body*> m_bodies;
};

void setHeader(const Handle(StepData_StepModel) & model, const StepHeaderTexts& texts)
{
    APIHeaderSection_MakeHeader header(model);
    if (texts[0]) {
        header.SetName(ascii(*texts[0]));
    }
    if (texts[1]) {
        header.SetOriginatingSystem(ascii(*texts[1]));
    }
    if (texts[2]) {
        header.SetPreprocessorVersion(ascii(*texts[2]));
    }
    if (texts[3]) {
        header.SetAuthorValue(1, ascii(*texts[3]));
    }
    if (texts[4]) {
        header.SetOrganizationValue(1, ascii(*texts[4]));
    }
    if (texts[5]) {
        header.SetAuthorisation(ascii(*texts[5]));
    }
    header.Apply(model);
}

} // namespace

namespace detail {

std::optional<std::string> moduleWriteStep(
    const StepWriteModel& model, const Handle(Message_ProgressIndicator) & progress)
{
    return detail::guarded("writeStepText", std::optional<std::string> {}, [&]() -> std::optional<std::string> {
        const std::lock_guard<std::mutex> lock(writerMutex);
        configureWriter();
        Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
        Handle(TDocStd_Document) document;
        application->NewDocument("MDTV-XCAF", document);
        struct Closer {
            Handle(XCAFApp_Application) application;
            Handle(TDocStd_Document) document;
            ~Closer() { application->Close(document); }
        } closer { application, document };

        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        DocumentBuilder builder(model, shapes);
        if (!builder.build(model.root)) {
            return std::nullopt;
        }
        shapes->UpdateAssemblies();

        STEPCAFControl_Writer writer;
        writer.SetNameMode(true);
        writer.SetColorMode(false);
        writer.SetLayerMode(false);
        checkModelAhead(writer.ChangeWriter());
        const bool transferred = writer.Transfer(
            builder.label(model.root), STEPControl_AsIs, nullptr, Message_ProgressIndicator::Start(progress));
        if (!transferred) {
            return std::nullopt;
        }
        const Handle(StepData_StepModel) stepModel = writer.ChangeWriter().Model();
        if (stepModel.IsNull()) {
            return std::nullopt;
        }
        clearUnnamed(stepModel);
        setHeader(stepModel, model.header);
        const Handle(StepData_Protocol) protocol = Handle(StepData_Protocol)::DownCast(stepModel->Protocol());
        if (protocol.IsNull()) {
            return std::nullopt;
        }
        StepData_StepWriter text(stepModel);
        // All 17 significant digits: the writer's default of 7 moves thin
        // parts' faces enough to change their volume by 1e-5.
        text.FloatWriter().SetFormat("%.16E");
        text.SendModel(protocol);
        std::ostringstream out;
        if (!text.Print(out)) {
            return std::nullopt;
        }
        return withControlDirectives(out.str());
    });
}

std::optional<std::string> moduleWriteStepShapes(const std::vector<const Body*>& bodies)
{
    return detail::guarded("writeStepShapesOnly", std::optional<std::string> {}, [&]() -> std::optional<std::string> {
        const std::lock_guard<std::mutex> lock(writerMutex);
        configureWriter();
        STEPControl_Writer writer;
        for (const Body* body : bodies) {
            if (body && writer.Transfer(body->impl().shape, STEPControl_AsIs) != IFSelect_RetDone) {
                return std::nullopt;
            }
        }
        std::ostringstream out;
        StepData_StepWriter text(writer.Model());
        text.SendModel(Handle(StepData_Protocol)::DownCast(writer.Model()->Protocol()));
        if (!text.Print(out)) {
            return std::nullopt;
        }
        return out.str();
    });
}

} // namespace detail
} // namespace nkgeo::kit
