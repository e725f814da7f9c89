# Third-party packages, found once for the whole tree (all from Debian).
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(cereal REQUIRED)
find_package(Boost 1.74 CONFIG REQUIRED COMPONENTS headers iostreams)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(draco CONFIG REQUIRED)

if(KELO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Qml Svg Sql Network Concurrent)
# Open CASCADE: no version (the check is exact) and no COMPONENTS (a subset fails).
find_package(OpenCASCADE CONFIG REQUIRED)
