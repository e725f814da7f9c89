#include <fmt/core.h>

int main()
{
    fmt::print("kelocli {}\n", KELO_VERSION);
    return 0;
}
