/* Services of the test system program, at fixed addresses in its ROM, and
 * the board's registers as the cartridge's C code uses them. */
#ifndef VX_SYSAPI_H
#define VX_SYSAPI_H
#include <stdint.h>

/* Each entry is a plain function pointer cast from a fixed address, and the entries sit 6 bytes
   apart (0xC00100, 0xC00106, 0xC0010C). The addresses and signatures are a contract with the ROM,
   and the compiler cannot check either of them. */
#define SYS_PRINT       ((void (*)(int, int, int, const char *))0xC00100)
#define SYS_CLEAR_TEXT  ((void (*)(void))0xC00106)
#define SYS_READ_INPUTS ((uint32_t (*)(void))0xC0010C)
#define SYS_KICK        ((void (*)(void))0xC00112)
#define SYS_PRINT_HEX   ((void (*)(int, int, int, uint32_t, int))0xC00118)
#define SYS_WAIT_VBLANK ((void (*)(void))0xC0011E)
#define SYS_VERSION     ((uint32_t (*)(void))0xC00124)

/* read_inputs() bits */
#define IN_UP      0x01u
#define IN_DOWN    0x02u
#define IN_LEFT    0x04u
#define IN_RIGHT   0x08u
#define IN_A       0x10u
#define IN_B       0x20u
#define IN_C       0x40u
#define IN_D       0x80u
/* Moves a player 1 bit up one byte: IN_P2(IN_A) is 0x1000. It is meant for the bits 0x01 to 0x80
   only; IN_P2(IN_COIN1) would give 0x01000000, which is IN_START1. */
#define IN_P2(b)   ((b) << 8)
#define IN_COIN1   0x010000u
#define IN_COIN2   0x020000u
#define IN_SERVICE 0x040000u
#define IN_TEST    0x080000u
#define IN_START1  0x01000000u
#define IN_SELECT1 0x02000000u
#define IN_START2  0x04000000u
#define IN_SELECT2 0x08000000u

/* The volatile keeps every access in the program, in its written order. On a 68000, REG16 and
   REG32 need an even address, or the access raises an address error. */
#define REG8(a)  (*(volatile uint8_t *)(a))
#define REG16(a) (*(volatile uint16_t *)(a))
#define REG32(a) (*(volatile uint32_t *)(a))

#define WATCHDOG        REG8(0x300001)
#define SOUND_CMD       REG8(0x320000)
#define STATUS_PORT     REG8(0x320001)
#define CALENDAR        REG8(0x380051)
/* The LATCH_ names below are bare addresses, to be used as LATCH(LATCH_PAL1). The two halves of
   each pair differ only by 0x10 in the address. */
#define LATCH(a)        REG8(a)
#define LATCH_SYSVEC      0x3A0003
#define LATCH_GAMEVEC     0x3A0013
#define LATCH_SYSROMS     0x3A000B
#define LATCH_GAMEROMS    0x3A001B
#define LATCH_BRAM_LOCK   0x3A000D
#define LATCH_BRAM_UNLOCK 0x3A001D
#define LATCH_PAL1        0x3A000F
#define LATCH_PAL0        0x3A001F
#define VRAM_ADDR       REG16(0x3C0000)
#define VRAM_DATA       REG16(0x3C0002)
#define VRAM_MOD        REG16(0x3C0004)
/* VIDEO_MODE and LINE_COUNTER are one address under two names, so a read-modify-write through
   either name also reads or writes the other. */
#define VIDEO_MODE      REG16(0x3C0006)
#define LINE_COUNTER    REG16(0x3C0006)
#define TIMER_HI        REG16(0x3C0008)
#define TIMER_LO        REG16(0x3C000A)
#define IRQ_ACK         REG16(0x3C000C)
/* Indexes count 16-bit words here, so PALETTE[1] is at 0x400002, while BACKUP_RAM is indexed in
   bytes. */
#define PALETTE         ((volatile uint16_t *)0x400000)
#define BACKUP_RAM      ((volatile uint8_t *)0xD00000)
#define BANK_SELECT     REG8(0x2FFFF1)
#define BANK_WINDOW     0x200000u

#define TEXT_MAP 0x7000u

/* The place where the 68000 test programs leave their results. */
#define RESULT_BASE   0x10E000u
#define RESULT_MAGIC  0x52534C54u /* "RSLT" */

#endif
