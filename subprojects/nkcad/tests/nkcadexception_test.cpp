/*
 * Throws nkcad::Exception and catches it by reference as NKexception, which checks both the
 * inheritance and the unchanged text.
 */
#include <nkcad/nkcadexception.h>

#include <gtest/gtest.h>

namespace {

TEST(NkcadException, CarriesItsTextAndIsCaughtAsTheRoot)
{
    try {
        throw nkcad::Exception("Multi-dimensional part");
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Multi-dimensional part");
        return;
    }
    ADD_FAILURE() << "not caught as NKexception";
}

} // namespace
