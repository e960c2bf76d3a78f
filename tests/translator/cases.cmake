# A case module: a program assembled at address 0 into ROM_DIR/BIN and a
# system ROM assembled at 0xC00000 into ROM_DIR/sysbios-e2.rom (each word's
# bytes swapped, as the loader expects), translated with the descriptor.
# Object files are named after the sources so that two modules built in one
# directory do not clash. DEPENDS names further ROM files the descriptor reads.
function(vx_case_module name)
  cmake_parse_arguments(PARSE_ARGV 1 C "STRICT" "ROM_DIR;CASES;SYSTEM;BIN;DESCRIPTOR;DESCRIPTOR_SOURCE;FILES"
                        "ROOTS;DEPENDS")
  set(work ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(cases_stem ${C_CASES} NAME_WE)
  get_filename_component(system_stem ${C_SYSTEM} NAME_WE)
  add_custom_command(
    OUTPUT ${C_ROM_DIR}/${C_BIN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${C_ROM_DIR}
    COMMAND ${VX_M68K_AS} -m68000 -o ${work}/${cases_stem}.o ${C_CASES}
    COMMAND ${VX_M68K_LD} -Ttext=0 -e 0 -o ${work}/${cases_stem}.elf ${work}/${cases_stem}.o
    COMMAND ${VX_M68K_OBJCOPY} -O binary -j .text ${work}/${cases_stem}.elf ${C_ROM_DIR}/${C_BIN}
    DEPENDS ${C_CASES}
    VERBATIM)
  add_custom_command(
    OUTPUT ${C_ROM_DIR}/sysbios-e2.rom
    COMMAND ${CMAKE_COMMAND} -E make_directory ${C_ROM_DIR}
    COMMAND ${VX_M68K_AS} -m68000 -o ${work}/${system_stem}.o ${C_SYSTEM}
    COMMAND ${VX_M68K_LD} -Ttext=0xC00000 -e 0xC00000 -o ${work}/${system_stem}.elf ${work}/${system_stem}.o
    COMMAND ${VX_M68K_OBJCOPY} -O binary -j .text --reverse-bytes=2 ${work}/${system_stem}.elf
            ${C_ROM_DIR}/sysbios-e2.rom
    DEPENDS ${C_SYSTEM}
    VERBATIM)
  set(strict)
  if(C_STRICT)
    set(strict STRICT)
  endif()
  vx_translate_module(${name}
    DESCRIPTOR ${C_DESCRIPTOR}
    DESCRIPTOR_SOURCES ${C_DESCRIPTOR_SOURCE}
    ROM_PATH ${C_ROM_DIR}
    ROOTS ${C_ROOTS}
    FILES ${C_FILES}
    ${strict}
    DEPENDS ${C_ROM_DIR}/${C_BIN} ${C_ROM_DIR}/sysbios-e2.rom ${C_DEPENDS})
endfunction()

# A test of a case module: SOURCES, the shared fixture and the quiet
# neighbours, linked with the module, the support library and the runtime
# (with the interpreter and the comparison harness when INTERP, the real
# disassembler when DISASM), the ROM directory handed in as the definition
# ROM_DEFINE, registered under LABEL.
function(vx_case_test target)
  cmake_parse_arguments(PARSE_ARGV 1 C "INTERP;DISASM" "MODULE;ROM_DEFINE;ROM_DIR;LABEL" "SOURCES;INCLUDES;LIBS")
  add_executable(${target} ${C_SOURCES} ${VX_CASES_DIR}/case_fixture.cpp ${VX_CASES_DIR}/quiet_doubles.cpp)
  if(NOT C_DISASM)
    target_sources(${target} PRIVATE ${VX_CASES_DIR}/quiet_disasm.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${VX_CASES_DIR} ${C_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${C_ROM_DEFINE}="${C_ROM_DIR}")
  # The runtime and its neighbours call one another.
  set(group vx_runtime)
  if(C_INTERP)
    target_sources(${target} PRIVATE ${VX_CASES_DIR}/compare_harness.cpp)
    list(APPEND group vx_interp)
  endif()
  if(C_DISASM)
    list(APPEND group vx_disasm)
  endif()
  list(JOIN group "," members)
  target_link_libraries(${target} PRIVATE ${C_MODULE} vx_recompiled_support ${C_LIBS} "$<LINK_GROUP:RESCAN,${members}>"
    GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${C_LABEL})
endfunction()

# A case module on the flow descriptor and the shared system ROM, compared
# with the interpreter by SOURCES: the module and its test exist only where
# the interpreter is a library of its own. The test is vx_tests_<name>_interp
# and sees its ROM directory as VX_<NAME>_ROM_DIR.
function(vx_compare_case name)
  cmake_parse_arguments(PARSE_ARGV 1 C "" "CASES;ROOTS;FILES" "SOURCES")
  get_target_property(interp_type vx_interp TYPE)
  if(NOT interp_type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  string(TOUPPER ${name} upper)
  set(rom_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_roms)
  vx_case_module(${name}_module
    ROM_DIR ${rom_dir}
    CASES ${C_CASES}
    SYSTEM ${VX_CASES_DIR}/sys_cases.s
    BIN flow.bin
    DESCRIPTOR flow_descriptor
    DESCRIPTOR_SOURCE ${VX_CASES_DIR}/flow_descriptor.cpp
    ROOTS ${C_ROOTS}
    FILES ${C_FILES}
    STRICT)
  vx_case_test(vx_tests_translator_${name}_interp MODULE ${name}_module LABEL integration INTERP
    ROM_DEFINE VX_${upper}_ROM_DIR ROM_DIR ${rom_dir}
    SOURCES ${C_SOURCES} ${VX_CASES_DIR}/flow_descriptor.cpp ${VX_CASES_DIR}/device_doubles.cpp)
endfunction()
