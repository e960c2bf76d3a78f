OUTPUT_FORMAT("elf32-m68k")
ENTRY(_start)
MEMORY
{
  rom (rx)  : ORIGIN = 0x000000, LENGTH = 0x100000
  ram (rwx) : ORIGIN = 0x100000, LENGTH = 0xE000
}
SECTIONS
{
  .text : {
    KEEP(*(.vectors))
    . = 0x100;
    KEEP(*(.header))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(2);
  } > rom
  .data : { _data_start = .; *(.data .data.*) . = ALIGN(2); _data_end = .; } > ram AT > rom
  _data_load = LOADADDR(.data);
  .bss (NOLOAD) : { _bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(2); _bss_end = .; } > ram
  _stack_top = 0x10E000;
  ASSERT(_bss_end <= 0x10D000, "work RAM: data and bss overlap the stack")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
