# Builds the 68000 test programs with Debian's cross compiler and embeds
# their images in a generated header. Each program is compiled at -O0 and
# -O2; the assembly is checked for instructions the 68000 lacks first.
set(VX_M68K_PROGRAMS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VX_M68K_PROGRAMS crc32 sort sieve recursion int64 dispatch)

function(vx_m68k_program_images out_header)
  find_program(M68K_GCC m68k-linux-gnu-gcc REQUIRED)
  find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(dir ${VX_M68K_PROGRAMS_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/m68k)
  file(MAKE_DIRECTORY ${work})
  set(flags -m68000 -ffreestanding -nostdlib -fno-pic -fno-builtin -fno-tree-loop-distribute-patterns)
  set(link_flags -static -Wl,-N -Wl,-Ttext=0x400 -Wl,--build-id=none -Wl,-e,_start -Wl,--no-warn-rwx-segments)
  add_custom_command(OUTPUT ${work}/start.o
    COMMAND ${M68K_GCC} ${flags} -c -o ${work}/start.o ${dir}/start.S
    DEPENDS ${dir}/start.S VERBATIM)
  set(images)
  set(bins)
  foreach(opt O0 O2)
    set(objects ${work}/start.o)
    foreach(name runtime ${VX_M68K_PROGRAMS})
      if(name STREQUAL runtime)
        set(src ${dir}/runtime.c)
      else()
        set(src ${dir}/programs/${name}.c)
      endif()
      set(base ${work}/${name}.${opt})
      add_custom_command(OUTPUT ${base}.o
        COMMAND ${M68K_GCC} ${flags} -${opt} -include stdint.h -S -o ${base}.s ${src}
        COMMAND ${Python3_EXECUTABLE} ${dir}/check_asm.py ${base}.s
        COMMAND ${M68K_GCC} ${flags} -c -o ${base}.o ${base}.s
        DEPENDS ${src} ${dir}/check_asm.py VERBATIM)
      if(name STREQUAL runtime)
        list(APPEND objects ${base}.o)
      else()
        add_custom_command(OUTPUT ${base}.bin
          COMMAND ${M68K_GCC} ${flags} ${link_flags} -o ${base}.elf ${objects} ${base}.o
          COMMAND ${M68K_OBJCOPY} -O binary ${base}.elf ${base}.bin
          DEPENDS ${objects} ${base}.o VERBATIM)
        list(APPEND images ${name}_${opt}=${base}.bin)
        list(APPEND bins ${base}.bin)
      endif()
    endforeach()
  endforeach()
  set(header ${CMAKE_CURRENT_BINARY_DIR}/m68k_program_images.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${Python3_EXECUTABLE} ${dir}/embed.py ${header} ${images}
    DEPENDS ${bins} ${dir}/embed.py VERBATIM)
  set(${out_header} ${header} PARENT_SCOPE)
endfunction()
