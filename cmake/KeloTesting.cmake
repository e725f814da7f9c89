# kelo_add_test(<name> SOURCES <files...> LIBS <targets...> [SANITIZED])
# Builds one GoogleTest executable and registers its tests with CTest. SANITIZED
# tests also run in the AddressSanitizer/UBSan build of CI.
if(KELO_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
  add_custom_target(sanitized_tests)
endif()

function(kelo_add_test name)
  if(NOT KELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SANITIZED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  set(label unit)
  if(ARG_SANITIZED)
    set(label sanitized)
    add_dependencies(sanitized_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
