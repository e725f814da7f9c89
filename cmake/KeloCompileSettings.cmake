# Compile settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Archives run on several threads at once; cereal's class-version registry must be locked.
add_compile_definitions(CEREAL_THREAD_SAFE=1)
# moc needs a target's own headers only. By default CMake makes a target's moc
# step (and so every unit of the target) wait until all the libraries it links
# are built, which runs the libraries' builds one after the other.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The sanitizers' reports need file and line only: line tables instead of full
# debug information keep their builds a fraction of the size on disk.
if(KELO_SANITIZE OR KELO_TSAN)
  add_compile_options(-g1)
  # -Og (after the build type's -O2, so it wins): the instrumented code of a
  # heavy unit compiles in 60-70 % of its time at -O1 (and -O1 in about two
  # thirds of -O2's), and the tests run only a few per cent longer than at -O1.
  add_compile_options(-Og)
endif()

# mold links the large test programs several times faster than ld.bfd.
find_program(KELO_MOLD mold)
if(KELO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(KELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The undefined-behaviour checks keep a record of each place they check,
  # with pointers in it: a position-independent program carries a relocation
  # of 24 bytes for each of those pointers, a quarter of each test program (210
  # of 823 MB in the largest). Their programs are linked at a fixed address.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  # GCC's flow analysis sees the sanitizer's instrumentation, not the code:
  # under it std::optional members draw false "may be used uninitialized".
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(KELO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized -Wno-tsan)
  endif()
endif()

# Headers that most units of a library and its tests include can be parsed
# once per target: each library folder lists them in src/precompiled.h. Off by
# default: on 15 cores a whole release build took as long with them as
# without (248 against 251 s, 4122 against 4146 s of steps), an
# AddressSanitizer build 7 % less (7809 against 8415 s of steps), and they
# took 3.3 GB of disk in the one and 5.2 GB in the other, where the whole
# build without them is 0.6 and 17 GB.
option(KELO_PRECOMPILE_HEADERS "Precompile the headers each library lists in src/precompiled.h" OFF)

# kelo_precompile_headers(<target> [TEST])
# Precompiles src/precompiled.h of the current folder for <target>; a TEST
# target also gets GoogleTest's headers (those alone where the folder has no list). A precompiled header costs about as
# much as a heavy unit, so it pays only where more than three units share it.
function(kelo_precompile_headers target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  set(list "${CMAKE_CURRENT_SOURCE_DIR}/src/precompiled.h")
  if(NOT KELO_PRECOMPILE_HEADERS OR (NOT EXISTS "${list}" AND NOT ARG_TEST))
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources units)
  if(units LESS 4)
    return()
  endif()
  # Named through the include path (the target sees its folder's src/), not by
  # its absolute path: the generated header then reads the same in every
  # checkout, and the compiler cache serves it and its users to any of them.
  if(NOT ARG_TEST)
    target_precompile_headers(${target} PRIVATE <precompiled.h>)
    return()
  endif()
  # The test programs of a folder built at one optimisation level share one
  # precompiled header, made by a target of one empty unit: the header costs
  # as much as a heavy unit to make and up to 350 MB on disk in each build,
  # and theirs are the same.
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  # Folders without a list precompile GoogleTest alone: one header for all of them.
  if(EXISTS "${list}")
    string(MD5 key "${CMAKE_CURRENT_SOURCE_DIR};${options}")
  else()
    string(MD5 key "GoogleTest;${options}")
  endif()
  string(SUBSTRING "${key}" 0 12 key)
  set(owner kelo_test_pch_${key})
  if(NOT TARGET ${owner})
    set(empty "${CMAKE_BINARY_DIR}/kelo_test_pch.cpp")
    if(NOT EXISTS "${empty}")
      file(WRITE "${empty}" "// The unit that makes a folder's shared precompiled header for its test programs.\n")
    endif()
    add_library(${owner} OBJECT "${empty}")
    target_compile_options(${owner} PRIVATE ${options})
    if(NOT EXISTS "${list}")
      target_link_libraries(${owner} PRIVATE GTest::gmock GTest::gtest_main)
      target_precompile_headers(${owner} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
    else()
      get_target_property(libs ${target} LINK_LIBRARIES)
      target_link_libraries(${owner} PRIVATE ${libs})
      target_include_directories(${owner} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
      target_precompile_headers(${owner} PRIVATE <gmock/gmock.h> <gtest/gtest.h> <precompiled.h>)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# Thin archives: a library's archive names its object files instead of holding
# copies of them, which saves a gigabyte of disk in each sanitizer build.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
