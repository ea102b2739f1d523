# Project-wide code generation: no fast-math and no contraction, so DSP results match worked values
# bit for bit whatever the optimiser does.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Flags for the project's own targets (JUCE is compiled with -w).
add_library(plektra_warnings INTERFACE)
target_compile_options(plektra_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

set(PLEKTRA_SANITIZE "" CACHE STRING "address;undefined or thread")
if(PLEKTRA_SANITIZE)
  string(REPLACE ";" "," _san "${PLEKTRA_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san})
  if(_san MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# The fuzz tree: every target carries the fuzzer's coverage and the sanitizers, so that the fuzz
# targets (fuzz/) link the program's own libraries and follow their branches, JUCE's included.
if(PLEKTRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
