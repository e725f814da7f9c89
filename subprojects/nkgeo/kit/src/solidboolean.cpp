#include "impl.h"

#include <nkgeo/kit/solidboolean.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include <memory>

namespace nkgeo::kit {

bool solidBooleanOperation(Body& a, Body&& b, BooleanType type)
{
    const Body other = std::move(b);
    return detail::guarded("solid Boolean operation", false, [&] {
        std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
        switch (type) {
        case BooleanType::unite:
            op = std::make_unique<BRepAlgoAPI_Fuse>();
            break;
        case BooleanType::intersect:
            op = std::make_unique<BRepAlgoAPI_Common>();
            break;
        case BooleanType::subtract:
            op = std::make_unique<BRepAlgoAPI_Cut>();
            break;
        }
        TopTools_ListOfShape arguments, tools;
        arguments.Append(a.impl().shape);
        tools.Append(other.impl().shape);
        op->SetArguments(arguments);
        op->SetTools(tools);
        op->SetNonDestructive(true);
        op->SetRunParallel(false);
        op->Build();
        if (!op->IsDone() || op->HasErrors()) {
            return false;
        }
        ShapeUpgrade_UnifySameDomain unify(op->Shape(), /*unifyEdges*/ true, /*unifyFaces*/ true,
            /*concatBSplines*/ false);
        unify.Build();
        if (unify.Shape().IsNull()) {
            return false;
        }
        a.impl().shape = unify.Shape();
        return true;
    });
}

} // namespace nkgeo::kit
