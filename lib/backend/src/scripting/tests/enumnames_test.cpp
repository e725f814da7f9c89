// Name tables of the scene-drawing and SQL enums of the script API.
#include "color.h"
#include "databasetype.h"
#include "strokestyle.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Position in the list stands for the value: names[i] must belong to value i in both directions,
// so the list has to follow the values from 0 without a gap. The count is asserted first, so a
// name left out stops the check early.
template <nkenum::Named E> void expectNames(const std::vector<std::string_view>& names)
{
    SCOPED_TRACE(typeid(E).name());
    ASSERT_EQ(nkenum::count<E>(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(toString(static_cast<E>(i)), names[i]) << i;
        EXPECT_EQ(nkenum::fromString<E>(names[i]), static_cast<E>(i)) << names[i];
    }
    // One past the last value has no name: with two names, value 2 gives an empty text.
    EXPECT_EQ(toString(static_cast<E>(names.size())), "");
}

} // namespace

TEST(ScriptEnumNames, EveryNameRoundTripsInValueOrder)
{
    expectNames<kelo::backend::Color>(
        { "black", "white", "green", "yellow", "cyan", "blue", "magenta", "none", "red", "lightgrey", "lime",
            "turquoise", "violet", "saddlebrown", "darkorange", "sienna", "closedContour", "closedInnerContour",
            "closedOuterContour", "openContour", "engraving", "bendLine", "bendLineUp", "bendLineDown" });
    expectNames<kelo::backend::StrokeStyle>({ "continuous", "dashed" });
    expectNames<kelo::backend::DatabaseType>({ "mssql" });
}
