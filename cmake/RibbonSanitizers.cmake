# RIBBON_SANITIZE builds everything under AddressSanitizer and UndefinedBehaviorSanitizer.
option(RIBBON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(RIBBON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis sees the sanitizers' instrumentation as uninitialised reads inside the
  # standard library (std::regex, std::function) and warns falsely; the normal build keeps the
  # warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# RIBBON_FUZZ builds the fuzz target (fuzz/) and gives all code libFuzzer's coverage
# instrumentation. It needs clang and the sanitizers.
option(RIBBON_FUZZ "Build the libFuzzer target (clang, with RIBBON_SANITIZE)" OFF)

if(RIBBON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT RIBBON_SANITIZE)
    message(FATAL_ERROR "RIBBON_FUZZ needs clang (CXX=clang++) and RIBBON_SANITIZE=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
