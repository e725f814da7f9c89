// Which Host and Origin fields a request may carry.
#include "requestorigin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::cli {
namespace {

TEST(RequestOrigin, HostsNameThisServer)
{
    struct Case {
        std::string host;
        std::string localAddress;
        bool allowed;
    };
    const std::vector<Case> cases {
        { "", "127.0.0.1", true },
        { "127.0.0.1", "127.0.0.1", true },
        { "127.0.0.1:8193", "127.0.0.1", true },
        { "localhost:8193", "127.0.0.1", true },
        { "LocalHost", "127.0.0.1", true },
        { "[::1]:8193", "::1", true },
        { "192.168.1.5:8193", "192.168.1.5", true },
        { "127.0.0.1:8194", "127.0.0.1", false },
        { "127.0.0.1:", "127.0.0.1", false },
        { "attacker.example:8193", "127.0.0.1", false },
        { "localhost.attacker.example", "127.0.0.1", false },
        { "127.0.0.2:8193", "127.0.0.1", false },
        { "[::1", "::1", false },
        { "[::1]x", "::1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(hostAllowed(c.host, c.localAddress, 8193), c.allowed);
    }
}

TEST(RequestOrigin, OriginsMustBeListed)
{
    // The first entry has blanks around it and a slash at its end, yet the plain origin below has
    // to match it.
    const QStringList allowed { QStringLiteral(" http://localhost:8080/ "), QStringLiteral("https://shop.example") };
    // With false as the first argument even an empty list lets the request pass; with true the
    // origin must match an entry, and an empty one matches nothing, not even an empty entry.
    EXPECT_TRUE(originAllowed(false, "", {}));
    EXPECT_TRUE(originAllowed(true, "http://localhost:8080", allowed));
    EXPECT_TRUE(originAllowed(true, "HTTPS://SHOP.EXAMPLE", allowed));
    EXPECT_FALSE(originAllowed(true, "http://localhost:8081", allowed));
    EXPECT_FALSE(originAllowed(true, "null", allowed));
    EXPECT_FALSE(originAllowed(true, "", { QString() }));
    EXPECT_FALSE(originAllowed(true, "http://localhost:8080", {}));
}

TEST(RequestOrigin, TheServersOwnPagesAreItsOwnOrigin)
{
    struct Case {
        std::string origin;
        std::uint16_t port;
        bool own;
    };
    // An origin without a port means port 80, the default of http, so the same text is the
    // server's own on 80 and foreign on 8193. The scheme counts too: https on the right port is
    // another origin.
    const std::vector<Case> cases {
        { "http://127.0.0.1:8193", 8193, true },
        { "http://localhost:8193/", 8193, true },
        { "http://localhost", 80, true },
        { "http://localhost", 8193, false },
        { "http://localhost:8194", 8193, false },
        { "https://localhost:8193", 8193, false },
        { "http://attacker.example:8193", 8193, false },
        { "null", 8193, false },
        { "http://", 8193, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        EXPECT_EQ(isOwnOrigin(c.origin, "127.0.0.1", c.port), c.own);
    }
}

} // namespace
} // namespace kelo::cli
