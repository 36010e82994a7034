# Build helpers shared by every module.

if(TAGLOOM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAGLOOM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAGLOOM_FUZZ needs clang (libFuzzer)")
  endif()
  # Coverage for the fuzzers in every library they link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(tagloom_add_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every sub-folder of DIR that has a CMakeLists.txt, in name order.
function(tagloom_add_children dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(sub ${child} DIRECTORY)
    add_subdirectory(${dir}/${sub})
  endforeach()
endfunction()

# The console programs (tagloom, thesimport, thesrecip) start for every file they handle, so
# they are linked statically: no time goes into loading and relocating shared libraries, and
# they take their memory from huge pages (base/huge_page_heap.cpp): no fault for every page
# they touch. Sanitizer builds need the shared runtime and their own allocator.
function(tagloom_console_program target)
  if(NOT TAGLOOM_SANITIZE AND NOT TAGLOOM_FUZZ)
    target_link_options(${target} PRIVATE -static)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/base/huge_page_heap.cpp)
  endif()
endfunction()

# tagloom_profile_feedback(LIB TRAINER NAME SOURCES driver.cpp ...)
# GCC's profile feedback for the library LIB: its sources are compiled a second time, with
# counters, into the program NAME together with the driver's SOURCES; the build runs NAME
# with a scratch folder of its own as argument and compiles LIB with what the run counted.
# Code the run never reaches is compiled as it would be without a profile. Only with GCC and
# TAGLOOM_PROFILE_FEEDBACK, in optimized builds outside sanitizer, fuzz and cross builds;
# elsewhere LIB is compiled as it is. A change to LIB or to the trainer runs the training
# again, and LIB is compiled again after it. LIB's sources are files of the calling folder.
function(tagloom_profile_feedback lib)
  cmake_parse_arguments(P "" "TRAINER" "SOURCES" ${ARGN})
  if(NOT TAGLOOM_PROFILE_FEEDBACK OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR
     CMAKE_BUILD_TYPE STREQUAL "Debug" OR TAGLOOM_SANITIZE OR TAGLOOM_FUZZ OR
     CMAKE_CROSSCOMPILING)
    return()
  endif()
  get_target_property(sources ${lib} SOURCES)
  add_executable(${P_TRAINER} ${P_SOURCES} ${sources})
  target_include_directories(${P_TRAINER} PRIVATE
    $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  target_link_libraries(${P_TRAINER} PRIVATE $<TARGET_PROPERTY:${lib},LINK_LIBRARIES>)
  # Without value profiles, which record addresses: the counts, and so the library, come out
  # the same on every build.
  target_compile_options(${P_TRAINER} PRIVATE -fprofile-generate -fno-profile-values)
  target_link_options(${P_TRAINER} PRIVATE -fprofile-generate)
  # Both objects of a source take their auxiliary names from one folder: the counts land
  # where the library's compiler looks for them, and functions local to a file, which a
  # profile knows by that name too, are the same functions in both. The driver's counts
  # land there as well, unused.
  set(counts ${CMAKE_CURRENT_BINARY_DIR}/${P_TRAINER}-counts)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${P_TRAINER}-run)
  # Touched by each run and read, empty, by each of the library's compilations, which so
  # come again after every run: the sources of a library do not say what its profile was.
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${P_TRAINER}-profiled.h)
  file(MAKE_DIRECTORY ${counts})
  set(fresh)
  foreach(source ${sources} ${P_SOURCES})
    get_filename_component(name ${source} NAME)
    set_source_files_properties(${source} PROPERTIES
      COMPILE_OPTIONS "-dumpdir;${counts}/;-dumpbase;${name}")
    list(APPEND fresh ${counts}/${name}.gcda)
  endforeach()
  add_custom_command(OUTPUT ${stamp}
    # Counts of an earlier run would add up with this one's.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work} ${fresh}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND ${P_TRAINER} ${work}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${P_TRAINER}
    COMMENT "Training ${lib} for its profile"
    VERBATIM)
  add_custom_target(${P_TRAINER}_run DEPENDS ${stamp})
  add_dependencies(${lib} ${P_TRAINER}_run)
  # A profile that is not found fails the compilation: it would pass unnoticed otherwise.
  target_compile_options(${lib} PRIVATE
    -fprofile-use -fno-profile-values -fprofile-partial-training -Werror=missing-profile
    -include ${stamp})
endfunction()

# tagloom_test(NAME SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest binary; each TEST becomes a CTest test.
function(tagloom_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAGLOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAGLOOM_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TAGLOOM_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/tests/examples")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TAGLOOM_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# tagloom_fuzz(NAME SOURCES f.cpp ... LIBS lib ...)
# A libFuzzer target, run for TAGLOOM_FUZZ_SECONDS as a test. Seeds are taken
# from a folder named corpus/NAME beside the target's CMakeLists.txt when present;
# new inputs go to a scratch corpus in the build tree.
function(tagloom_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(args -max_total_time=${TAGLOOM_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
           -print_final_stats=0 ${work})
  if(EXISTS ${seeds})
    list(APPEND args ${seeds})
  endif()
  file(MAKE_DIRECTORY ${work})
  add_test(NAME fuzz.${name} COMMAND ${name} ${args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# tagloom_bench(NAME SOURCES b.cpp ... LIBS lib ...)
function(tagloom_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# The version as the programs show it, from project(VERSION) alone: link
# tagloom_version and include "tagloom_version.h".
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
               ${PROJECT_BINARY_DIR}/generated/tagloom_version.h @ONLY)
add_library(tagloom_version INTERFACE)
target_include_directories(tagloom_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
