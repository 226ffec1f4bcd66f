# Helpers shared by every folder of the build.

# zelo_export_only(<target> [symbols...]): a version script that keeps every
# symbol local but the given C entry points (template instances of the C++
# library would otherwise leave the library with default visibility).
function(zelo_export_only target)
  if(NOT ARGN)
    return()
  endif()
  set(text "{\n  global:\n")
  foreach(sym ${ARGN})
    string(APPEND text "    ${sym};\n")
  endforeach()
  string(APPEND text "  local: *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  # Written only when it changes: the libraries depend on it, and a new
  # time stamp at every configure would link them again.
  file(CONFIGURE OUTPUT ${map} CONTENT "${text}" @ONLY)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# zelo_shared_library(<name> SOURCES ... [LIBS ...] [VERSION x.y.z] [SOVERSION n] [STAGE ON|OFF])
# A deliverable shared library: real file plus relative SONAME links in the
# staging api/ folder. Only symbols marked ZELO_EXPORT leave the library;
# the static libraries linked into it stay hidden.
function(zelo_shared_library name)
  cmake_parse_arguments(Z "" "VERSION;SOVERSION;OUTPUT_DIR" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT Z_VERSION)
    set(Z_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT Z_SOVERSION)
    set(Z_SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  add_library(${name} SHARED ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS})
  set_target_properties(${name} PROPERTIES VERSION ${Z_VERSION} SOVERSION ${Z_SOVERSION})
  zelo_export_only(${name} ${Z_EXPORTS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  # clang keeps its sanitizer runtimes out of shared objects, so undefined
  # symbols are checked only where the runtime is linked in.
  if(NOT ((ZELO_SANITIZE OR ZELO_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  # Modules named by bare file names in the registry are found beside the
  # library that loads them.
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  if(Z_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${Z_OUTPUT_DIR})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION api NAMELINK_COMPONENT Runtime)
endfunction()

# zelo_program(<name> SOURCES ... [LIBS ...]): a console tool in <stage>/bin,
# finding the kit's libraries in ../api at run time.
function(zelo_program name)
  cmake_parse_arguments(Z "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/../api" INSTALL_RPATH "$ORIGIN/../api")
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# zelo_test(<name> SOURCES ... [LIBS ...] [ENV ...] [TIMEOUT s] [THREADED] [OPTIMIZED])
# One GoogleTest executable, run by ctest as one test. THREADED marks a test
# whose threads meet on shared state: it carries the ctest label "threaded"
# and is built by the target threaded_tests (the ThreadSanitizer job).
# OPTIMIZED compiles the test's own code optimised in debug builds too, for
# tests that compute reference frames pixel by pixel (the sanitizers check
# it all the same); such a test precompiles GoogleTest's headers for itself.
function(zelo_test name)
  cmake_parse_arguments(Z "THREADED;OPTIMIZED" "TIMEOUT" "SOURCES;LIBS;ENV;PROPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(Z_OPTIMIZED)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O1>)
    if(TARGET zelo_test_pch)
      get_target_property(headers zelo_test_pch PRECOMPILE_HEADERS)
      target_precompile_headers(${name} PRIVATE ${headers})
    endif()
  elseif(TARGET zelo_test_pch)
    target_precompile_headers(${name} REUSE_FROM zelo_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # Time-outs only end a hung test: they leave room for a loaded or
  # two-core machine running the sanitizer builds, where tests take several
  # times as long as on a quiet one.
  if(NOT Z_TIMEOUT)
    set(Z_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${Z_TIMEOUT} SKIP_RETURN_CODE 77)
  if(Z_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${Z_ENV}")
  endif()
  if(Z_THREADED)
    set_tests_properties(${name} PROPERTIES LABELS threaded)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()

# zelo_tree_libraries(<test> MODULE <camera module target> [GRABBERS ...])
# For a test that loads the front library from an installation tree of its
# own (tests/support/apifront.h): the library files it copies reach it as
# ZELOAPI_LIB, ZELODIG_LIB (the shipped camera module) or E2E_MODULE (a test
# module), and <GRABBER>_LIBRARY per grabber module (GRABSIM_LIBRARY, ...);
# they are built before the test.
function(zelo_tree_libraries name)
  cmake_parse_arguments(Z "" "MODULE" "GRABBERS" ${ARGN})
  set(defs "ZELOAPI_LIB=\"$<TARGET_FILE:zeloapi>\"")
  if(Z_MODULE STREQUAL "zelodig")
    list(APPEND defs "ZELODIG_LIB=\"$<TARGET_FILE:zelodig>\"")
  else()
    list(APPEND defs "E2E_MODULE=\"$<TARGET_FILE:${Z_MODULE}>\"")
  endif()
  foreach(g ${Z_GRABBERS})
    string(TOUPPER ${g} upper)
    list(APPEND defs "${upper}_LIBRARY=\"$<TARGET_FILE:${g}>\"")
  endforeach()
  target_compile_definitions(${name} PRIVATE ${defs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/sim/grabsim)
  add_dependencies(${name} zeloapi ${Z_MODULE} ${Z_GRABBERS})
endfunction()

# zelo_test_module(<name> SOURCES ... [LIBS ...])
# A shared library built only for the tests (simulated grabber modules,
# recording camera modules, ...). Kept out of the staging tree; tests copy
# it into a temporary api/ folder of their own.
function(zelo_test_module name)
  cmake_parse_arguments(Z "" "VERSION;SOVERSION" "SOURCES;LIBS;EXPORTS" ${ARGN})
  add_library(${name} SHARED ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS})
  zelo_export_only(${name} ${Z_EXPORTS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
  if(Z_VERSION)
    set_target_properties(${name} PROPERTIES VERSION ${Z_VERSION})
  endif()
  if(Z_SOVERSION)
    set_target_properties(${name} PROPERTIES SOVERSION ${Z_SOVERSION})
  endif()
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()

# zelo_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target (clang only).
function(zelo_fuzzer name)
  cmake_parse_arguments(Z "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZELO_FUZZ)
    return()
  endif()
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${name})
endfunction()

# zelo_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program,
# with the benchmarks' shared reporter (bench/support).
function(zelo_bench name)
  cmake_parse_arguments(Z "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS} zelo_benchsupport benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zelo_use_std_pch(<dir> <pch target>): every library of the folder and its
# sub-folders compiles with the precompiled header of the given target
# (ZELO_STD_PCH), made with the options the libraries are compiled with; a
# library of another optimisation level (the imaging copies) precompiles
# the same header for itself. Programs keep their own (the tests the
# GoogleTest one).
function(zelo_use_std_pch dir pch)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t STREQUAL pch OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(options ${t} COMPILE_OPTIONS)
    if(options MATCHES "-O")
      target_precompile_headers(${t} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/std_pch.h>")
    else()
      target_precompile_headers(${t} REUSE_FROM ${pch})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    zelo_use_std_pch(${d} ${pch})
  endforeach()
endfunction()

# zelo_add_subdirs(): add every direct sub-folder that has a CMakeLists.txt,
# so each component owns its folder without editing its parent.
function(zelo_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(c ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${c}/CMakeLists.txt)
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
