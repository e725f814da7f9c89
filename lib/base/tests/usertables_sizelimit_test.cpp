// The size limit of a stored table: its blob may hold 4 MiB, not a byte more.
#include <kelo/base/data/usertables/sizelimit.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace kelo::rowapi;

// A setting table of one row whose blob is `size` bytes long: flag, row count,
// class version, two text lengths, and the value's bytes.
AnyTable settingOfBlobSize(int size)
{
    const int valueLength = size - (1 + 8 + 4 + 8 + 8);
    return AnyTable(std::in_place_index<27>, Rows<Type::setting> { { "", QString(valueLength, 'x') } });
}

TEST(UserTableSizeLimit, ExactlyFourMebibytesPass)
{
    EXPECT_FALSE(kelo::backend::exceedsSizeLimit(settingOfBlobSize(4194304)));
    EXPECT_TRUE(kelo::backend::exceedsSizeLimit(settingOfBlobSize(4194305)));
    EXPECT_FALSE(kelo::backend::exceedsSizeLimit(AnyTable(std::in_place_index<26>)));
}

TEST(UserTableSizeLimit, ErrorText)
{
    EXPECT_EQ(kelo::backend::sizeLimitErrorText(Type::bendDeduction).toStdString(),
        "Table bendDeduction exceeds size limit.  Tables are not synchronized with DB server.");
}

} // namespace
