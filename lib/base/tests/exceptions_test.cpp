/*
 * Throws exceptions by value and catches them by reference to a root type, checking that the
 * inheritance holds and that what() keeps its text.
 */
#include <kelo/base/cam/camexception.h>
#include <kelo/base/document/projectfileexceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Root is named by the caller and E is deduced; an E not derived from Root escapes and fails the
// test.
template <class Root, class E> std::string caughtAs(E thrown)
{
    try {
        throw thrown;
    } catch (const Root& e) {
        return e.what();
    }
    return "not caught";
}

TEST(BaseExceptions, CamFailuresCarryTheirTextAndAreCaughtAsTheRoot)
{
    EXPECT_EQ(caughtAs<NKexception>(kelo::cam::Exception("invalid")), "invalid");
}

TEST(BaseExceptions, FileHeaderExceptionsAreSerialisationFailures)
{
    EXPECT_EQ(caughtAs<NKCerealException>(kelo::OutdatedStructureException()), "");
    EXPECT_EQ(caughtAs<NKCerealException>(kelo::UnsupportedVersionException("version 2")), "version 2");
    EXPECT_EQ(caughtAs<NKexception>(kelo::UnsupportedVersionException()), "");
}

} // namespace
