/*
 * Checks that a strong type orders, hashes and indexes like the integer it wraps while staying a
 * distinct type, and that a flag set keeps one bit per enumerator.
 */
#include <nkcore/nkflagset.h>
#include <nkcore/nkstd/vector.h>
#include <nkcore/nkstrongtype.h>

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace {

// Declared but not defined here: the tags serve only to make the two aliases different types.
struct FaceTag;
struct EdgeTag;
using FaceId = NKStrongTypeBaseMinimal<unsigned int, FaceTag>;
using EdgeId = NKStrongTypeBaseMinimal<unsigned int, EdgeTag>;

static_assert(!std::is_convertible_v<FaceId, EdgeId>);
static_assert(!std::is_convertible_v<unsigned int, FaceId>);
static_assert(sizeof(FaceId) == sizeof(unsigned int));

TEST(StrongType, OrdersHashesAndIndexesLikeItsValue)
{
    std::map<FaceId, int> byFace { { FaceId(3), 3 }, { FaceId(1), 1 } };
    EXPECT_EQ(byFace.begin()->first, FaceId(1));
    std::unordered_set<FaceId> set { FaceId(2), FaceId(2) };
    EXPECT_EQ(set.size(), 1u);

    nkstd::IndexedVector<FaceId, char> faces;
    const FaceId a = faces.push_back('a');
    const FaceId b = faces.push_back('b');
    EXPECT_EQ(a, FaceId(0));
    EXPECT_EQ(faces[b], 'b');
}

enum class Code : int { success, commandLine, network, script };

TEST(FlagSet, BitPerMember)
{
    NKflagSet<Code> flags;
    EXPECT_TRUE(flags.none());
    flags |= Code::network;
    flags.set(Code::success);
    // success is 0 and network is 2, so bits 0 and 2 are set: 1 + 4 = 0b101.
    EXPECT_EQ(flags.toUInt64(), 0b101u);
    EXPECT_TRUE(flags.test(Code::network));
    EXPECT_FALSE(flags.test(Code::script));
    // script adds bit 3 to the union only; flags must still hold 0b101 for the next check.
    EXPECT_EQ((NKflagSet<Code> { Code::script } | flags).count(), 3u);
    EXPECT_EQ(NKflagSet<Code>::fromUInt64(0b101), flags);
}

} // namespace
