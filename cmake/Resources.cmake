# Embedding resources into the binaries. Each file is pulled in whole by the assembler's .incbin, so
# the build never converts megabytes of images into C array literals. The generated table gives every
# resource a name, a type and a language, looked up by CMBXResource ignoring case.
#
# plektra_embed_resources(<target> ENTRIES <name>|<type>|<language>|<absolute path> ...)
function(plektra_embed_resources target)
  cmake_parse_arguments(A "" "" "ENTRIES" ${ARGN})
  set(asm "")
  set(table "")
  set(decls "")
  set(files "")
  set(i 0)
  foreach(entry IN LISTS A_ENTRIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    list(GET parts 2 lang)
    list(GET parts 3 path)
    list(APPEND files ${path})
    string(APPEND asm
      "    .section .rodata.plektra_res_${i},\"a\"\n"
      "    .balign 16\n"
      "    .global plektra_res_${i}_begin\n"
      "plektra_res_${i}_begin:\n"
      "    .incbin \"${path}\"\n"
      "    .global plektra_res_${i}_end\n"
      "plektra_res_${i}_end:\n"
      "    .byte 0\n")
    string(APPEND decls "extern \"C\" const unsigned char plektra_res_${i}_begin[], plektra_res_${i}_end[];\n")
    string(APPEND table "    { \"${name}\", \"${type}\", ${lang}, plektra_res_${i}_begin, plektra_res_${i}_end },\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  file(MAKE_DIRECTORY ${dir})
  file(CONFIGURE OUTPUT ${dir}/resources.S CONTENT "${asm}")
  file(CONFIGURE OUTPUT ${dir}/table.cpp CONTENT
"#include \"resources/EmbeddedResources.h\"
${decls}
namespace plektra::resources
{
static const RawEntry kEntries[] = {
${table}    { nullptr, nullptr, 0, nullptr, nullptr }
};
const RawEntry* rawEntries() noexcept { return kEntries; }
}
" @ONLY)
  set_source_files_properties(${dir}/resources.S PROPERTIES OBJECT_DEPENDS "${files}")
  add_library(${target} STATIC ${dir}/resources.S ${dir}/table.cpp ${PROJECT_SOURCE_DIR}/resources/EmbeddedResources.cpp)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
