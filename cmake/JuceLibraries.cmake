# JUCE 7.0.5 from Debian's juce-modules-source, compiled once per build tree into three static
# libraries: juce_headless (no window), juce_devices (sound cards) and juce_gui. Every target sees the
# same JUCE_* definitions through juce_config, so all translation units agree on JUCE's classes.
set(JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "Folder holding the juce_* modules")
if(NOT EXISTS ${JUCE_MODULES_DIR}/juce_core/juce_core.h)
  message(FATAL_ERROR "JUCE modules not found in ${JUCE_MODULES_DIR}: install juce-modules-source (scripts/deps.sh)")
endif()

set(_juce_headless_modules juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats)
set(_juce_device_modules juce_audio_devices)
set(_juce_gui_modules juce_graphics juce_gui_basics juce_gui_extra)

add_library(juce_config INTERFACE)
target_include_directories(juce_config SYSTEM INTERFACE ${JUCE_MODULES_DIR})
target_compile_definitions(juce_config INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_CDREADER=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
foreach(m IN LISTS _juce_headless_modules _juce_device_modules _juce_gui_modules)
  target_compile_definitions(juce_config INTERFACE JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()

function(_plektra_juce_lib name)
  set(srcs "")
  foreach(m IN LISTS ARGN)
    list(APPEND srcs ${JUCE_MODULES_DIR}/${m}/${m}.cpp)
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC juce_config)
  # JUCE is third-party code: no warnings, and optimised even in Debug trees except under sanitizers,
  # where its own code should be checked too.
  target_compile_options(${name} PRIVATE -w)
  # The sanitizer and fuzz presets instrument every target, JUCE included (cmake/Warnings.cmake): the
  # fuzz targets hand JUCE the fuzzer's bytes (strings, XML), and its faults must not pass unseen.
  if(PLEKTRA_FUZZ)
    target_compile_options(${name} PRIVATE -O1 -g)
  elseif(NOT PLEKTRA_SANITIZE)
    target_compile_options(${name} PRIVATE -O1 -g0)
  endif()
endfunction()

_plektra_juce_lib(juce_headless ${_juce_headless_modules})
target_link_libraries(juce_headless PUBLIC PkgConfig::JUCE_SYS Threads::Threads ${CMAKE_DL_LIBS} rt)

_plektra_juce_lib(juce_devices ${_juce_device_modules})
target_link_libraries(juce_devices PUBLIC juce_headless)

_plektra_juce_lib(juce_gui ${_juce_gui_modules})
target_link_libraries(juce_gui PUBLIC juce_headless)
# A report can be suppressed only where its check may go on: the one kind of check that
# tests/sanitizers/ubsan-juce.supp names in JUCE's graphics code goes on there, and only there.
if(NOT PLEKTRA_FUZZ AND PLEKTRA_SANITIZE MATCHES "undefined")
  target_compile_options(juce_gui PRIVATE -fsanitize-recover=bounds)
endif()
