find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)

# The C library holds the threads (Threads::Threads brings whatever else they take). A package whose
# compile flags add -pthread defines _REENTRANT in its users alone, and GCC then refuses the shared
# precompiled headers (cmake/Plektra.cmake) that the same sources' peers were built with: its users
# compile with the flags every other target has. Its link flags keep -pthread.
function(plektra_threads_as_everywhere target)
  get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -pthread)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${options}")
  endif()
endfunction()

pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET
  flac vorbis vorbisfile vorbisenc ogg libpng libjpeg alsa freetype2 zlib)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
plektra_threads_as_everywhere(PkgConfig::SECRET)
pkg_check_modules(RUBBERBAND IMPORTED_TARGET rubberband)
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(CDIO IMPORTED_TARGET libcdio libcdio_cdda libcdio_paranoia)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(LIBUSB IMPORTED_TARGET libusb-1.0)
if(PLEKTRA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PLEKTRA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
