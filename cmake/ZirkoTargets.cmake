# Shared compile settings: warnings everywhere, errors and sanitizers in the test build.
add_library(zirko_options INTERFACE)
if(ZIRKO_WERROR)
  target_compile_options(zirko_options INTERFACE -Werror)
endif()
target_compile_options(zirko_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(ZIRKO_SANITIZE)
  target_compile_options(zirko_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zirko_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZIRKO_TSAN)
  target_compile_options(zirko_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(zirko_options INTERFACE -fsanitize=thread)
endif()
# The fuzz build (clang): every library instrumented for libFuzzer, with the
# same sanitizers; only the fuzz targets link the fuzzer's own main.
if(ZIRKO_FUZZ)
  target_compile_options(zirko_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zirko_options INTERFACE -fsanitize=address,undefined)
endif()

# One static library per source folder; every .cpp in the folder belongs to it.
function(zirko_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC zirko_options ${ARG_DEPS})
endfunction()

# One test binary per test folder, every *Test.cpp in it, registered with ctest per case.
function(zirko_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # Every test binary may reach the software GL driver, so each takes its settings.
  add_executable(${name} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/env/GlTestEnvironment.cpp")
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zirko_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  # Also set for ctest's runs, before the process starts: a static object of
  # another file may reach the driver before the settings above are made.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ENVIRONMENT "MESA_SHADER_CACHE_DISABLE=true")
endfunction()
