# Helpers shared by every area. An area is one folder, one static library named after its path
# (effects/amp -> effects_amp), one test executable under tests/ and one benchmark under bench/.

# plektra_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...] [PCH ...])
function(plektra_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE;PCH" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE} plektra_warnings)
  plektra_pch(${name} ${A_PCH})
endfunction()

# Precompiled standard headers plus the JUCE module headers the target names.
function(plektra_pch target)
  set(hdrs <vector> <string> <memory> <atomic> <mutex> <functional> <algorithm> <cstdint> <cstring>)
  foreach(h IN LISTS ARGN)
    list(APPEND hdrs <${h}/${h}.h>)
  endforeach()
  target_precompile_headers(${target} PRIVATE ${hdrs})
endfunction()

# plektra_test(<name> LABEL <area> [SERIAL] SOURCES ... LIBS ... [PCH ...])
# SERIAL: real-time tests that must not share the machine with the rest of the run.
# Every test process gets its own PLEKTRA_HOME (see tests/support), so tests never touch the user's files.
function(plektra_test name)
  cmake_parse_arguments(A "SERIAL" "LABEL" "SOURCES;LIBS;PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} plektra_test_main plektra_warnings)
  plektra_pch(${name} ${A_PCH})
  # One label per test executable: gtest_discover_tests (CMake 3.25) splits list-valued properties.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${A_LABEL}" RUN_SERIAL ${A_SERIAL})
endfunction()

# plektra_bench(<name> SOURCES ... LIBS ...)
function(plektra_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark_main plektra_warnings)
endfunction()
