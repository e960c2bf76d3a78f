OUTPUT_FORMAT("elf32-m68k")
ENTRY(reset)
SECTIONS
{
  . = 0xC00000;
  .text : { KEEP(*(.vectors)) *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) }
  .bss : { *(.bss .bss.* COMMON) }
  /DISCARD/ : { *(.comment) *(.note*) }
  ASSERT(SIZEOF(.bss) == 0, "the system program keeps its variables at fixed RAM addresses")
  ASSERT(. <= 0xC20000, "the system program must fit in 128 KB")
}
