# Compile settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Archives run on several threads at once; cereal's class-version registry must be locked.
add_compile_definitions(CEREAL_THREAD_SAFE=1)

# The sanitizers' reports need file and line only: line tables instead of full
# debug information keep their builds a fraction of the size on disk.
if(KELO_SANITIZE OR KELO_TSAN)
  add_compile_options(-g1)
endif()

if(KELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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
