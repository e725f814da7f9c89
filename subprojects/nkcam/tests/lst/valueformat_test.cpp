// The written forms of LST numbers and texts.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/valueformat.h>
#include <nkcam/nkcamexception.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace nkcam::manufacturer::trumpf;

// Half up applies to the magnitude, so -0.0005 becomes -0.001 and not zero. Trailing zeros are
// dropped, but one digit always stays after the point, which keeps a real distinguishable from an
// integer.
TEST(LstValueFormat, RealFormsRoundHalfUpToThreeDigitsWithoutSignOnZero)
{
    struct Case {
        double value;
        const char* written;
    };
    // Rounding may carry into the whole part: 0.9996 is 999.6 thousandths, rounds to 1000 and is
    // written "1.0". A negative value that rounds to nothing, such as -0.0004, loses its sign. The
    // large values must appear with all their digits and no exponent; 18446744073709551616 is one
    // more than an unsigned 64-bit integer can hold, so the whole part cannot pass through such a
    // type.
    const Case cases[] = {
        { 0.0, "0.0" },
        { -0.0, "0.0" },
        { 2.0, "2.0" },
        { 0.7, "0.7" },
        { -1.0, "-1.0" },
        { 2.05, "2.05" },
        { 2.005, "2.005" },
        { 123.456789, "123.457" },
        { 1.9999, "2.0" },
        { -0.0004, "0.0" },
        { -0.0005, "-0.001" },
        { 0.0005, "0.001" },
        { 0.0004, "0.0" },
        { 0.9996, "1.0" },
        { -0.9996, "-1.0" },
        { 1.0005, "1.0" }, // the stored fraction lies just below 0.0005
        { 10.1, "10.1" },
        { 10.01, "10.01" },
        { 10.001, "10.001" },
        { 3000.0, "3000.0" },
        { 1e20, "100000000000000000000.0" },
        { -1e20, "-100000000000000000000.0" },
        { 18446744073709551616.0, "18446744073709551616.0" },
        { 1e300,
            "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704"
            "4438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349707999"
            "45081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.0" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lst::realForm(c.value), c.written) << c.value;
    }
}

TEST(LstValueFormat, NonFiniteRealsHaveNoForm)
{
    for (const double value : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        // The initial "x" shows that a refused value leaves the output exactly as it was, with
        // nothing appended or cleared.
        std::string out = "x";
        EXPECT_THROW(lst::appendReal(out, value), nkcam::Exception) << value;
        EXPECT_EQ(out, "x");
    }
}

TEST(LstValueFormat, RowValuesByKind)
{
    struct Case {
        program::Value value;
        const char* written;
    };
    // The alternative held by the value picks the form, hence the explicit int32_t and
    // std::string. The smallest integer has no positive counterpart in 32 bits, so its sign cannot
    // simply be stripped by negation. A quote inside a text is copied as it is, neither doubled
    // nor escaped.
    const Case cases[] = {
        { program::Value { std::int32_t { 100000 } }, "100000" },
        { program::Value { std::int32_t { -7 } }, "-7" },
        { program::Value { std::int32_t { 0 } }, "0" },
        { program::Value { std::numeric_limits<std::int32_t>::min() }, "-2147483648" },
        { program::Value { 50.0 }, "50.0" }, // a whole real stays a real
        { program::Value { std::string("a'b") }, "'a'b'" },
        { program::Value { std::string() }, "''" },
    };
    for (const Case& c : cases) {
        std::string out;
        lst::appendRowValue(out, c.value);
        EXPECT_EQ(out, c.written);
    }
}

} // namespace
