set(VX_TRANSLATOR_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

# vx_translate_module(<name>
#     DESCRIPTOR <symbol> DESCRIPTOR_SOURCES <sources...>
#     ROM_PATH <dir> [BIOS_PATH <dir>] [BIOS <file>]
#     [ROOTS <files...>] [FILES <n>] [STRICT] [DEPENDS <files or targets...>])
#
# Builds the translator program vxtranslate_<name> for the game whose
# descriptor is <symbol>, runs it at build time on the ROM set, and defines
# the object library <name> with the generated routines, the entry table
# and entry_count. The translator rewrites a source only when it changes,
# so a rebuild compiles only the files whose routines moved.
function(vx_translate_module name)
  cmake_parse_arguments(PARSE_ARGV 1 T "STRICT" "DESCRIPTOR;ROM_PATH;BIOS_PATH;BIOS;FILES"
                        "DESCRIPTOR_SOURCES;ROOTS;DEPENDS")
  if(NOT T_DESCRIPTOR OR NOT T_DESCRIPTOR_SOURCES OR NOT T_ROM_PATH)
    message(FATAL_ERROR "vx_translate_module(${name}): DESCRIPTOR, DESCRIPTOR_SOURCES and ROM_PATH are required")
  endif()
  if(NOT T_FILES)
    set(T_FILES 16)
  endif()

  set(tool vxtranslate_${name})
  add_executable(${tool} ${VX_TRANSLATOR_DIR}/main.cpp ${T_DESCRIPTOR_SOURCES})
  target_compile_definitions(${tool} PRIVATE VX_TRANSLATOR_DESCRIPTOR=${T_DESCRIPTOR})
  target_include_directories(${tool} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${tool} PRIVATE vx_translator)

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_generated)
  file(MAKE_DIRECTORY ${out})
  set(sources)
  math(EXPR last "${T_FILES} - 1")
  foreach(k RANGE 0 ${last})
    if(k LESS 10)
      set(k "0${k}")
    endif()
    list(APPEND sources ${out}/${name}_${k}.cpp)
  endforeach()
  list(APPEND sources ${out}/${name}_table.cpp)

  set(args --rom-path ${T_ROM_PATH} --out ${out} --name ${name} --files ${T_FILES})
  if(T_BIOS_PATH)
    list(APPEND args --bios-path ${T_BIOS_PATH})
  endif()
  if(T_BIOS)
    list(APPEND args --bios ${T_BIOS})
  endif()
  foreach(roots ${T_ROOTS})
    list(APPEND args --roots ${roots})
  endforeach()
  if(T_STRICT)
    list(APPEND args --strict)
  endif()

  add_custom_command(
    OUTPUT ${out}/${name}.stamp
    BYPRODUCTS ${sources} ${out}/${name}_map.txt
    COMMAND ${tool} ${args}
    COMMAND ${CMAKE_COMMAND} -E touch ${out}/${name}.stamp
    DEPENDS ${tool} ${T_ROOTS} ${T_DEPENDS}
    COMMENT "Translating ${name}"
    VERBATIM)
  add_custom_target(${name}_translate DEPENDS ${out}/${name}.stamp)

  add_library(${name} OBJECT ${sources})
  add_dependencies(${name} ${name}_translate)
  # Large generated functions: -O2 costs far more compile time than it gains.
  target_compile_options(${name} PRIVATE -O1 -g0)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vx_recompiled_support)
endfunction()
