/*
 * Throws members of the exception family by value and catches them by reference to the root,
 * checking that the text survives. The family stands apart from std::exception, so a handler for
 * the standard classes lets it pass. The last test adds a class of its own to show that the text
 * comes through a virtual call.
 */
#include <nkcore/nkexception.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace {

// E must derive from NKexception; anything else would leave the function uncaught.
template <class E> std::string caughtAsRoot(E thrown)
{
    try {
        throw thrown;
    } catch (const NKexception& e) {
        return e.what();
    }
    return "not caught";
}

TEST(NKexception, EveryClassCarriesItsTextAndIsCaughtAsTheRoot)
{
    EXPECT_EQ(caughtAsRoot(NKexception("Broken istream")), "Broken istream");
    EXPECT_EQ(caughtAsRoot(NKCerealException("Stack empty")), "Stack empty");
    EXPECT_EQ(caughtAsRoot(nkenum::BadString("x")), "x");
    EXPECT_EQ(caughtAsRoot(nkgraph::NotAcyclic()), "");
}

TEST(NKexception, StandardHandlersDoNotCatchTheFamily)
{
    bool caughtByStd = false;
    bool caughtByRoot = false;
    try {
        try {
            throw NKCerealException("boom");
        } catch (const std::exception&) {
            caughtByStd = true;
        }
    } catch (const NKexception&) {
        caughtByRoot = true;
    }
    EXPECT_FALSE(caughtByStd);
    EXPECT_TRUE(caughtByRoot);
}

TEST(NKexception, WhatReturnsTheStoredStringItself)
{
    const NKexception e("text");
    // Equal addresses show that a reference comes back, not a fresh string.
    EXPECT_EQ(&e.what(), &e.what());
    EXPECT_EQ(NKexception().what(), "");
}

// what() is dispatched through the root, so a class may give its own text.
class FixedText : public NKexception {
public:
    const std::string& what() const noexcept override { return m_text; }

private:
    std::string m_text { "fixed" };
};

TEST(NKexception, WhatIsDispatchedThroughTheRoot)
{
    try {
        throw FixedText();
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "fixed");
    }
}

} // namespace
