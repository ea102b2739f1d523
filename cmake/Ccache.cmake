# ccache keeps a second cold build (a fresh clone on the same machine) to seconds. The sloppiness is
# what lets precompiled headers and JUCE's __DATE__/__TIME__ in juce_Time.cpp hit the cache.
# Without the build folder in the hash, a clone or work tree elsewhere hits the same entries (its debug
# information then names the first folder that compiled the file).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT PLEKTRA_NO_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=12G
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
