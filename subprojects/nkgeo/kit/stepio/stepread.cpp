#include "impl.h"
#include "stepio.h"

#include <nkgeo/kit/step.h>

#include <Quantity_Color.hxx>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Tool.hxx>
#include <HeaderSection_FileName.hxx>
#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_HArray1OfHAsciiString.hxx>
#include <Interface_ReportEntity.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPConstruct_UnitContext.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_UncertaintyMeasureWithUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepGeom_Curve.hxx>
#include <StepGeom_GeometricRepresentationItem.hxx>
#include <StepGeom_Surface.hxx>
#include <StepShape_SolidModel.hxx>
#include <StepShape_TopologicalRepresentationItem.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace nkgeo::kit {
namespace {

// The reader's settings are process-wide in the kit.
std::mutex readerMutex;

// The kit decodes names as UTF-8, and its decoder reads past the end of a
// name whose last character is cut short. Files that are not UTF-8 (names
// in a local code page are common) are read as Latin-1, one character per
// byte, by handing the kit their UTF-8 form.
bool isUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 0;
        } else if (lead >= 0xC2) {
            length = 2;
        } else if (lead >= 0x80) {
            length = 0;
        }
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::string asUtf8(const std::string& text)
{
    if (isUtf8(text)) {
        return text;
    }
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

std::string labelName(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (!label.FindAttribute(TDataStd_Name::GetID(), name)) {
        return {};
    }
    const TCollection_ExtendedString& text = name->Get();
    std::string utf8(static_cast<std::size_t>(text.LengthOfCString()) + 1, '\0');
    Standard_PCharacter buffer = utf8.data();
    const int length = text.ToUTF8CString(buffer);
    utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
    return utf8;
}

std::optional<std::string> headerText(const Handle(TCollection_HAsciiString) & text)
{
    if (text.IsNull()) {
        return std::nullopt;
    }
    return std::string(text->ToCString());
}

std::optional<std::string> firstHeaderText(const Handle(Interface_HArray1OfHAsciiString) & list)
{
    if (list.IsNull() || list->Length() < 1) {
        return std::nullopt;
    }
    return headerText(list->Value(list->Lower()));
}

StepHeaderTexts headerTexts(const Handle(StepData_StepModel) & model)
{
    StepHeaderTexts texts;
    if (model.IsNull()) {
        return texts;
    }
    const auto fileName
        = Handle(HeaderSection_FileName)::DownCast(model->HeaderEntity(STANDARD_TYPE(HeaderSection_FileName)));
    if (fileName.IsNull()) {
        return texts;
    }
    texts[0] = headerText(fileName->Name());
    texts[1] = headerText(fileName->OriginatingSystem());
    texts[2] = headerText(fileName->PreprocessorVersion());
    texts[3] = firstHeaderText(fileName->Author());
    texts[4] = firstHeaderText(fileName->Organization());
    texts[5] = headerText(fileName->Authorisation());
    return texts;
}

// The first positive distance uncertainty the file states, converted from
// its own unit into millimetres; 1e-6 when there is none. Limited so that
// neither a careless nor a hostile file can make every comparison exact or
// every pair of points coincide.
double fileTolerance(const Handle(StepData_StepModel) & model)
{
    double tolerance = 0;
    if (!model.IsNull()) {
        for (int i = 1; i <= model->NbEntities(); ++i) {
            const auto measure = Handle(StepBasic_UncertaintyMeasureWithUnit)::DownCast(model->Value(i));
            if (measure.IsNull()) {
                continue;
            }
            double factor = 1;
            const Handle(StepBasic_NamedUnit) unit = measure->UnitComponent().NamedUnit();
            STEPConstruct_UnitContext units;
            if (!unit.IsNull() && units.ComputeFactors(unit) == 0 && units.LengthDone()) {
                factor = units.LengthFactor();
            }
            const double value = measure->ValueComponent() * factor;
            if (std::isfinite(value) && value > 0) {
                tolerance = value;
                break;
            }
        }
    }
    if (!(tolerance > 0)) {
        tolerance = 1e-6;
    }
    return std::clamp(tolerance, 1e-8, 1e-4);
}

// A file can spell a coordinate the reader turns into an infinity or NaN
// ("1.E999"); the kit's topology and meshing algorithms do not survive such
// points, so the body is refused here.
bool hasFiniteVertices(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next()) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) {
            return false;
        }
    }
    return true;
}

bool acceptedShape(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) {
        return false;
    }
    if (!hasFiniteVertices(shape)) {
        spdlog::warn("STEP body with a non-finite coordinate skipped");
        return false;
    }
    switch (shape.ShapeType()) {
    case TopAbs_SOLID:
    case TopAbs_SHELL:
    case TopAbs_FACE:
    case TopAbs_COMPSOLID:
        return true;
    case TopAbs_COMPOUND:
        return TopExp_Explorer(shape, TopAbs_FACE).More();
    default:
        return false;
    }
}

// Whether the file has anything a body is made of: topology, solid models,
// curves or surfaces. A file of products, placements and points alone has no
// bodies; the reader gives its parts empty shapes, as it does for bodies it
// cannot build.
bool hasShapeEntities(const Handle(StepData_StepModel) & model)
{
    if (model.IsNull()) {
        return false;
    }
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient) entity = model->Value(i);
        if (entity->IsKind(STANDARD_TYPE(StepShape_TopologicalRepresentationItem))
            || entity->IsKind(STANDARD_TYPE(StepShape_SolidModel)) || entity->IsKind(STANDARD_TYPE(StepGeom_Curve))
            || entity->IsKind(STANDARD_TYPE(StepGeom_Surface))) {
            return true;
        }
    }
    return false;
}

// What the reader reports of the entities it could not read. An entity of a
// type it does not know stands in the model as an undefined entity; one whose
// parameters do not read (a reference to such an entity or to one of another
// type, a parameter list cut short) has an error report with the reader's
// failures. Geometry and topology are what the bodies are built from: where
// one of theirs does not read, the reader goes on without the data (a face
// without its curve, a placement without its point), and the bodies come out
// wrong, without faces, or not at all, or the kit's algorithms crash on them.
// A name that is no quoted text ("$") costs nothing: exporters write such
// files and the reader reads them whole.
using detail::StepModuleRead;
using detail::StepUnreadEntity;

class UnreadEntities {
public:
    explicit UnreadEntities(const Handle(StepData_StepModel) & model)
        : m_model(model)
    {
    }

    // The entities of the given kind that do not read, the first of them in
    // full: of the bodies, or of any kind.
    void collect(bool bodiesOnly, StepModuleRead& read)
    {
        read.unread.reset();
        read.unreadCount = 0;
        if (m_model.IsNull()) {
            return;
        }
        for (int i = 1; i <= m_model->NbEntities(); ++i) {
            if (!m_model->IsErrorEntity(i)) {
                continue;
            }
            const Handle(Standard_Transient)& entity = m_model->Value(i);
            if (bodiesOnly && !isBodyEntity(entity)) {
                continue;
            }
            const char* failure = firstFailure(i, bodiesOnly);
            if (failure == nullptr) {
                continue;
            }
            if (++read.unreadCount == 1) {
                read.unread = describe(i, failure);
            }
        }
        // Else an entity of a type the reader does not know that nothing
        // refers to, where the file gives no model.
        for (int i = 1; !bodiesOnly && read.unreadCount == 0 && i <= m_model->NbEntities(); ++i) {
            const auto undefined = Handle(StepData_UndefinedEntity)::DownCast(m_model->Value(i));
            if (!undefined.IsNull() && m_model->IsReportEntity(i)) {
                read.unreadCount = 1;
                read.unread = StepUnreadEntity { idOf(undefined), undefined->StepType(), {}, {} };
            }
        }
        const Handle(Interface_Check)& global = m_model->GlobalCheck(true);
        if (!global.IsNull() && global->NbFails() > 0) {
            read.textFailure = global->CFail(1);
        }
    }

private:
    std::uint64_t idOf(const Handle(Standard_Transient) & entity) const
    {
        return static_cast<std::uint64_t>(std::max(m_model->IdentLabel(entity), 0));
    }

    static bool isBodyEntity(const Handle(Standard_Transient) & entity)
    {
        return entity->IsKind(STANDARD_TYPE(StepGeom_GeometricRepresentationItem))
            || entity->IsKind(STANDARD_TYPE(StepShape_TopologicalRepresentationItem));
    }

    // The reader's first failure on the entity, leaving out the names that
    // are no text where the bodies are asked for.
    const char* firstFailure(int number, bool bodiesOnly) const
    {
        const Handle(Interface_Check)& check = m_model->Check(number, true);
        if (check.IsNull()) {
            return nullptr;
        }
        for (int k = 1; k <= check->NbFails(); ++k) {
            if (!bodiesOnly || std::strcmp(check->CFail(k, false), "Parameter n0.%d (%s) not a quoted String") != 0) {
                return check->CFail(k);
            }
        }
        return nullptr;
    }

    StepUnreadEntity describe(int number, const char* failure)
    {
        const Handle(Standard_Transient)& entity = m_model->Value(number);
        StepUnreadEntity unread;
        unread.id = idOf(entity);
        unread.type = spelling(entity, number);
        unread.failure = failure;
        if (m_graph == nullptr) {
            m_graph = std::make_unique<Interface_Graph>(m_model);
        }
        for (Interface_EntityIterator shared = m_graph->Shareds(entity); shared.More(); shared.Next()) {
            const auto undefined = Handle(StepData_UndefinedEntity)::DownCast(shared.Value());
            if (!undefined.IsNull()) {
                unread.unknown.emplace_back(idOf(undefined), undefined->StepType());
            }
        }
        return unread;
    }

    // The type as the file spells it: the reader keeps the text of an entity
    // that does not read as an undefined entity.
    std::string spelling(const Handle(Standard_Transient) & entity, int number) const
    {
        const Handle(Interface_ReportEntity) report = m_model->ReportEntity(number);
        if (!report.IsNull()) {
            const auto text = Handle(StepData_UndefinedEntity)::DownCast(report->Content());
            if (!text.IsNull() && text->StepType() != nullptr && *text->StepType() != '\0') {
                return text->StepType();
            }
        }
        return entity->DynamicType()->Name();
    }

    Handle(StepData_StepModel) m_model;
    std::unique_ptr<Interface_Graph> m_graph;
};

class TreeReader {
public:
    TreeReader(Handle(XCAFDoc_ShapeTool) shapes, Handle(XCAFDoc_ColorTool) colors, double tolerance)
        : m_shapes(std::move(shapes))
        , m_colors(std::move(colors))
        , m_tolerance(tolerance)
    {
    }

    bool node(const TDF_Label& label, const TopLoc_Location& location, StepNode& out, int depth)
    {
        if (depth > maxStepDepth) {
            return false;
        }
        TDF_Label referred = label;
        if (XCAFDoc_ShapeTool::IsReference(label)) {
            XCAFDoc_ShapeTool::GetReferredShape(label, referred);
        }
        out.name = labelName(referred);
        gp_Trsf trsf = location.Transformation();
        const bool rigid = std::abs(trsf.ScaleFactor() - 1.0) < 1e-12 && !trsf.IsNegative();
        if (rigid) {
            place(trsf, out);
        }
        if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(referred, components);
            for (const TDF_Label& component : components) {
                StepNode child;
                const TopLoc_Location childLocation = rigid ? XCAFDoc_ShapeTool::GetLocation(component)
                                                            : location * XCAFDoc_ShapeTool::GetLocation(component);
                if (!node(component, childLocation, child, depth + 1)) {
                    return false;
                }
                out.children.push_back(std::move(child));
            }
            if (!rigid) {
                out.origin = { 0, 0, 0 };
            }
            return true;
        }
        if (rigid) {
            out.prototype = prototype(referred);
        } else {
            // Scaled or mirrored instances get a body of their own with the placement carried into it.
            out.prototype = transformedPrototype(referred, trsf);
        }
        return true;
    }

    std::vector<StepPrototype> prototypes;

private:
    static void place(const gp_Trsf& trsf, StepNode& out)
    {
        const gp_XYZ t = trsf.TranslationPart();
        out.origin = { t.X(), t.Y(), t.Z() };
        const gp_Mat m = trsf.VectorialPart();
        for (int axis = 0; axis < 3; ++axis) {
            for (int row = 0; row < 3; ++row) {
                out.axes[axis][row] = m.Value(row + 1, axis + 1);
            }
        }
    }

    std::size_t prototype(const TDF_Label& label)
    {
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        const std::string key = entry.ToCString();
        const auto known = m_byLabel.find(key);
        if (known != m_byLabel.end()) {
            return known->second;
        }
        const std::size_t index = add(label, XCAFDoc_ShapeTool::GetShape(label));
        m_byLabel.emplace(key, index);
        return index;
    }

    std::size_t transformedPrototype(const TDF_Label& label, const gp_Trsf& trsf)
    {
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        BRepBuilderAPI_Transform transform(shape, trsf, /*copy*/ true);
        return add(label, transform.IsDone() ? transform.Shape() : TopoDS_Shape());
    }

    bool colorOf(const TopoDS_Shape& shape, Quantity_Color& color) const
    {
        return m_colors->GetColor(shape, XCAFDoc_ColorSurf, color)
            || m_colors->GetColor(shape, XCAFDoc_ColorGen, color);
    }

    std::size_t add(const TDF_Label& label, const TopoDS_Shape& shape)
    {
        StepPrototype p;
        if (acceptedShape(shape)) {
            Body body(m_tolerance);
            body.impl().shape = shape;
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(shape, TopAbs_FACE, faces);
            Quantity_Color partColor;
            const bool hasPartColor = m_colors->GetColor(label, XCAFDoc_ColorSurf, partColor)
                || m_colors->GetColor(label, XCAFDoc_ColorGen, partColor) || colorOf(shape, partColor);
            std::map<const TopoDS_TShape*, Quantity_Color> solidColors;
            for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
                Quantity_Color c;
                if (colorOf(solids.Current(), c)) {
                    for (TopExp_Explorer f(solids.Current(), TopAbs_FACE); f.More(); f.Next()) {
                        solidColors.emplace(f.Current().TShape().get(), c);
                    }
                }
            }
            for (int f = 1; f <= faces.Extent(); ++f) {
                Quantity_Color c;
                Vector3d value = stepDefaultGrey;
                const auto solid = solidColors.find(faces(f).TShape().get());
                if (colorOf(faces(f), c) || (solid != solidColors.end() && (c = solid->second, true))
                    || (hasPartColor && (c = partColor, true))) {
                    double r = 0;
                    double g = 0;
                    double b = 0;
                    c.Values(r, g, b, Quantity_TOC_sRGB);
                    value = Vector3d(r, g, b);
                }
                p.faceColors.push_back(value);
            }
            p.body = std::move(body);
        }
        prototypes.push_back(std::move(p));
        return prototypes.size() - 1;
    }

    Handle(XCAFDoc_ShapeTool) m_shapes;
    Handle(XCAFDoc_ColorTool) m_colors;
    double m_tolerance;
    std::map<std::string, std::size_t> m_byLabel;
};

} // namespace

namespace detail {

StepModuleRead moduleReadStep(const std::string& text)
{
    StepModuleRead read;
    read.model = detail::guarded("readStepText", std::optional<StepModel> {}, [&]() -> std::optional<StepModel> {
        const std::lock_guard<std::mutex> lock(readerMutex);
        Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
        Handle(TDocStd_Document) document;
        application->NewDocument("MDTV-XCAF", document);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.SetLayerMode(false);
        std::istringstream stream(asUtf8(text));
        const IFSelect_ReturnStatus status = reader.ChangeReader().ReadStream("step", stream);
        StepModel model;
        // A file without entities, or without any that make a body, has no
        // bodies: it is read as a model without roots.
        if (status == IFSelect_RetVoid
            || (status == IFSelect_RetDone && !hasShapeEntities(reader.ChangeReader().StepModel()))) {
            const Handle(StepData_StepModel) read = reader.ChangeReader().StepModel();
            const bool headed = !read.IsNull() && !read->HeaderEntity(STANDARD_TYPE(HeaderSection_FileName)).IsNull();
            model.header = headerTexts(read);
            model.tolerance = fileTolerance(read);
            application->Close(document);
            if (!headed) {
                return std::nullopt;
            }
            return model;
        }
        if (status != IFSelect_RetDone) {
            application->Close(document);
            return std::nullopt;
        }
        UnreadEntities unread(reader.ChangeReader().StepModel());
        unread.collect(true, read);
        if (read.unreadCount > 0) {
            read.refused = true;
            application->Close(document);
            return std::nullopt;
        }
        if (!reader.Transfer(document)) {
            // Whatever did not read may be why.
            unread.collect(false, read);
            application->Close(document);
            return std::nullopt;
        }
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        const Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(document->Main());
        model.header = headerTexts(reader.ChangeReader().StepModel());
        model.tolerance = fileTolerance(reader.ChangeReader().StepModel());
        TreeReader tree(shapes, colors, model.tolerance);
        TDF_LabelSequence free;
        shapes->GetFreeShapes(free);
        for (const TDF_Label& label : free) {
            StepNode root;
            if (!tree.node(label, XCAFDoc_ShapeTool::GetLocation(label), root, 0)) {
                application->Close(document);
                return std::nullopt;
            }
            model.roots.push_back(std::move(root));
        }
        model.prototypes = std::move(tree.prototypes);
        application->Close(document);
        return model;
    });
    return read;
}

std::size_t moduleTransferStep(const std::string& text)
{
    return detail::guarded("transferStepOnly", std::size_t { 0 }, [&]() -> std::size_t {
        const std::lock_guard<std::mutex> lock(readerMutex);
        Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
        Handle(TDocStd_Document) document;
        application->NewDocument("MDTV-XCAF", document);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.SetLayerMode(false);
        std::istringstream stream(asUtf8(text));
        std::size_t count = 0;
        const bool read = reader.ChangeReader().ReadStream("step", stream) == IFSelect_RetDone;
        if (read && reader.Transfer(document)) {
            TDF_LabelSequence free;
            XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(free);
            count = static_cast<std::size_t>(free.Length());
        }
        application->Close(document);
        return count;
    });
}

} // namespace detail
} // namespace nkgeo::kit
