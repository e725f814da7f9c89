# kelo_add_test(<name> SOURCES <files...> LIBS <targets...> [SANITIZED] [TSAN] [RELEASE] [OPTIMIZED])
# Builds one GoogleTest executable and registers its tests with CTest. CI runs
# each test program in the builds that find what it checks: SANITIZED programs
# (the unit tests of every library) in the AddressSanitizer/UBSan build, TSAN
# programs (the concurrency tests) in the ThreadSanitizer build, and RELEASE
# programs, and those that run under no sanitizer, in the release build. A
# RELEASE program holds the fixture sweeps, which run every case there and
# only their representatives under the sanitizers (kelo/testing/sweep.h), and
# the checks the sanitizers' own memory use hides; its units are the only ones
# that may ask which build they run in, so that no such check is left to a
# build that skips it. The release build of CI compiles only its own test
# programs (the target release_tests); a plain build compiles every program. A test program's own units are compiled at a low
# optimisation level (none in those builds, -O1 in the release build), which
# cuts their compile time (by 15-50 % a unit under the sanitizers): the work a
# test checks runs in the libraries, which keep their level. An OPTIMIZED
# program keeps the libraries' level too, for test code that computes much
# itself (the exact geometry oracles, the travel and nesting cases).
if(KELO_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
  add_custom_target(sanitized_tests)
  add_custom_target(tsan_tests)
  add_custom_target(release_tests)
endif()

# How many times longer than a release build on an idle machine a test's work
# may take in this build: the sanitizers slow the work down, and a test
# machine may be loaded three times over. Tests read it through
# kelo/testing/timefactor.h (lib/testing); the discovery of a test program's
# tests below is stretched by it too.
if(KELO_TSAN)
  set(KELO_TEST_TIME_FACTOR 30)
elseif(KELO_SANITIZE)
  set(KELO_TEST_TIME_FACTOR 12)
else()
  set(KELO_TEST_TIME_FACTOR 3)
endif()

# A program that may read STEP starts the geometry kit's reading program as
# its child: it is built with the program, so that no stale one is started.
function(kelo_with_step_reader name)
  if(TARGET nkgeo_kit_stepreader)
    add_dependencies(${name} nkgeo_kit_stepreader)
  endif()
endfunction()

function(kelo_add_test name)
  if(NOT KELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SANITIZED;TSAN;RELEASE;OPTIMIZED" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_RELEASE AND ARG_SANITIZED)
    foreach(source IN LISTS ARG_SOURCES)
      if(source MATCHES "\\.cpp$" AND EXISTS "${source}")
        file(STRINGS "${source}" asks REGEX "runsInThisBuild|sanitizedBuild|__SANITIZE_(ADDRESS|THREAD)__")
        if(asks)
          message(FATAL_ERROR "${source} has checks that run only outside the sanitizers' builds: "
            "its test program ${name} must be a RELEASE program, or the unit must move to one")
        endif()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  kelo_with_step_reader(${name})
  # After the build's own level, so it wins; the precompiled header gets it too.
  if((KELO_SANITIZE OR KELO_TSAN) AND NOT ARG_OPTIMIZED)
    target_compile_options(${name} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT ARG_OPTIMIZED)
    target_compile_options(${name} PRIVATE -O1)
  endif()
  kelo_precompile_headers(${name} TEST)
  # A library's tests also see its private headers.
  if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
  # One label only, naming the builds of CI that run the program ("release",
  # "sanitized", "tsan", joined by "-"): a list would break the discovered
  # tests' property pairs, and ctest -L matches by regular expression, so
  # "release-sanitized" answers both.
  set(builds "")
  if(ARG_RELEASE OR NOT ARG_SANITIZED)
    list(APPEND builds release)
    add_dependencies(release_tests ${name})
  endif()
  if(ARG_SANITIZED)
    list(APPEND builds sanitized)
    add_dependencies(sanitized_tests ${name})
  endif()
  if(ARG_TSAN)
    list(APPEND builds tsan)
    add_dependencies(tsan_tests ${name})
  endif()
  list(JOIN builds "-" label)
  # Listing the tests starts the program (under a sanitizer, on a loaded
  # machine): CMake's default of 5 s would fail a test program that is only slow.
  math(EXPR discovery_timeout "10 * ${KELO_TEST_TIME_FACTOR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Every benchmark program, for CI's release build.
add_custom_target(benchmarks)

# kelo_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable; its sources live under bench/. CI builds it but
# does not judge its times.
function(kelo_add_benchmark name)
  if(NOT KELO_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  kelo_with_step_reader(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  add_dependencies(benchmarks ${name})
endfunction()
