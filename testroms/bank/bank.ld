OUTPUT_FORMAT("elf32-m68k")
ENTRY(bank_header)
SECTIONS
{
  . = 0x200000;
  .text : { KEEP(*(.bankhdr)) *(.text .text.*) *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss : { *(.bss .bss.* COMMON) }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
  ASSERT(SIZEOF(.data) == 0 && SIZEOF(.bss) == 0, "bank code keeps its data on the stack")
  ASSERT(. <= 0x2FFFF0, "bank code must stay clear of the bank register")
}
