/* The test cartridge: one screen per part of the board, chosen with P1
 * START (next) and P1 SELECT (previous). Everything on screen follows from
 * the frame count and the inputs, except the time on the calendar screen. */
#include <stdint.h>
#include "sysapi.h"
#include "bank_api.h"

/* Runs a set of test screens at one pass per vertical blank. The main loop waits for on_vblank to
   advance frame_count, samples the inputs, and either redraws everything through enter_screen on a
   START or SELECT press or lets update_screen refresh the changing parts. The interrupt handlers
   and the main program meet in the volatile variables, the timer reload and palette entry 4095.
   Palettes, backup RAM and the first screen are prepared before main opens the interrupt mask,
   since the loop cannot advance without the vertical blank. */
const char cart_title[] = "VARNIX TEST CARTRIDGE";
uint32_t system_version;                /* d0 at the hand-over, set by crt0 */

/* ---- state shared with the interrupt handlers ---- */
static volatile uint32_t frame_count;
/* Set on the backup screen and never cleared, so once it is 1 on_vblank no longer writes WATCHDOG,
   whichever screen is shown. */
static volatile uint8_t watchdog_stopped;
static volatile uint8_t raster_on;
static volatile uint8_t raster_bar;
static volatile uint32_t timer_irqs;
static volatile uint32_t level3_irqs;
/* Indexed by exception vector number; on_exception leaves vectors from 64 up uncounted. */
static volatile uint32_t exception_count[64];
static uint16_t video_mode;             /* shadow of the write-only mode register */

#define MODE_TIMER_IRQ    0x10
#define MODE_TIMER_VBLANK 0x40
#define MODE_TIMER_REPEAT 0x80
#define MODE_ANIM_OFF     0x08

/* Raster bars: the first one 80 lines into the frame, then one every 16. */
#define RASTER_FIRST_RELOAD 39648u      /* (24*768 - 574 + 80*768 - 2) / 2 */
/* Both reloads fit in 16 bits, which is why TIMER_HI is written as 0 wherever one is loaded. */
#define RASTER_BAR_RELOAD   6143u       /* (16*768 - 2) / 2 */
#define RASTER_BARS 8

/* Packs three 5-bit components: the upper four bits of each form a nibble and the lowest bits go
   to bits 14, 13 and 12. rgb(31, 8, 8) gives 0x4F44. Components must be 0 to 31, because nothing
   is masked: a green of 32 would carry into the red nibble. */
static uint16_t rgb(int r, int g, int b)
{
    return (uint16_t)(((r >> 1) << 8) | ((g >> 1) << 4) | (b >> 1) |
                      ((r & 1) << 14) | ((g & 1) << 13) | ((b & 1) << 12));
}

/* Entry 0 is the colour above the first bar, set at the blank; entries 1 to 8 follow from the
   timer interrupts. */
static const uint16_t raster_colours[RASTER_BARS + 1] = {
    0x0004, 0x0F00, 0x0F80, 0x0FF0, 0x00F0, 0x00FF, 0x000F, 0x080F, 0x0F0F,
};

void on_vblank(void)
{
    /* Each handler acknowledges its own bit: 4 here, 2 for the timer and 1 for level 3. main
       writes 7 to cover all three. */
    IRQ_ACK = 4;
    frame_count++;
    if (!watchdog_stopped)
        WATCHDOG = 0;
    if (raster_on) {
        raster_bar = 0;
        PALETTE[4095] = raster_colours[0];
        /* The blank has just armed the timer with the first reload; the
         * reload in force at the first expiry sets the period after it. */
        TIMER_HI = 0;
        TIMER_LO = RASTER_BAR_RELOAD;
    }
}

void on_timer(void)
{
    IRQ_ACK = 2;
    timer_irqs++;
    /* Expiries after the eighth bar are still acknowledged and counted but change no colour until
       on_vblank sets raster_bar back to 0. */
    if (!raster_on || raster_bar >= RASTER_BARS)
        return;
    raster_bar++;
    PALETTE[4095] = raster_colours[raster_bar];
    /* An expiry re-arms the timer before this handler runs, so a reload
     * written here counts from the next expiry on. */
    if (raster_bar == RASTER_BARS) {
        TIMER_HI = 0;
        TIMER_LO = RASTER_FIRST_RELOAD; /* for the arming at the next blank */
    }
}

void on_level3(void)
{
    IRQ_ACK = 1;
    level3_irqs++;
}

static void print(int col, int row, int pal, const char *s) { SYS_PRINT(col, row, pal, s); }
static void print_hex(int col, int row, int pal, uint32_t v, int digits) { SYS_PRINT_HEX(col, row, pal, v, digits); }

/* Builds the digits from the end of the buffer and pads on the left with blanks, so a shorter
   number covers a longer one printed before it. 42 with width 4 gives two blanks and "42". The do
   loop makes 0 print as one digit, and the widest result is 11 characters. */
static void print_dec(int col, int row, int pal, uint32_t v, int width)
{
    char buf[12];
    int i = 11;
    buf[11] = 0;
    do {
        buf[--i] = (char)('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    while (11 - i < width && i > 0)
        buf[--i] = ' ';
    print(col, row, pal, buf + i);
}

/* Counts the exception, then returns for those a program can resume from: zero divide, CHK and
   TRAPV (5 to 7) and the TRAP instructions (32 to 47). The banks screen relies on that return. Any
   other vector ends in the endless loop below. */
void on_exception(uint32_t vector, uint32_t pc)
{
    if (vector < 64)
        exception_count[vector]++;
    if ((vector >= 5 && vector <= 7) || (vector >= 32 && vector <= 47))
        return;
    /* With interrupts masked, on_vblank stops writing WATCHDOG, so the loop at the end calls
       SYS_KICK itself. */
    __asm__ volatile("move.w #0x2700,%%sr" ::: "memory");
    print(2, 26, 2, "CART FAULT VECTOR    AT");
    print_hex(20, 26, 2, vector, 2);
    print_hex(26, 26, 2, pc, 6);
    for (;;)
        SYS_KICK();
}

/* ---- video helpers (main program only: the interrupt handlers never touch
 * the VRAM address) ---- */
static void vram_write(uint16_t addr, uint16_t value)
{
    /* Modulo and address are set on every call, so the result does not depend on where an earlier
       write left the address. */
    VRAM_MOD = 1;
    VRAM_ADDR = addr;
    VRAM_DATA = value;
}

/* The only place that writes VIDEO_MODE. A write elsewhere would leave the shadow stale, and
   enter_screen and the screens derive their next mode from it. */
static void set_video_mode(uint16_t mode)
{
    video_mode = mode;
    VIDEO_MODE = mode;
}

/* Zeroes the words that hold height and the chain bit, which takes every sprite off the screen.
   The tile slots keep their old contents, so a screen calls clear_tiles before it reuses a sprite. */
static void hide_sprites(void)
{
    VRAM_MOD = 1;
    VRAM_ADDR = 0x8200;
    for (int s = 0; s < 381; s++)
        VRAM_DATA = 0;
}

/* Sprite s at screen position (x, y): the control words and nothing else. */
static void sprite_place(int s, int x, int y, int height, int hshrink, int vshrink)
{
    vram_write((uint16_t)(0x8000 + s), (uint16_t)((hshrink << 8) | vshrink));
    /* The vertical position is stored as 496 - y in nine bits above the height. For y = 40 and
       height 4 that is 456 << 7 | 4 = 0xE404. Bit 6 stays clear here; sprite_chain sets it. */
    vram_write((uint16_t)(0x8200 + s), (uint16_t)((((496 - y) & 0x1FF) << 7) | height));
    vram_write((uint16_t)(0x8400 + s), (uint16_t)((x & 0x1FF) << 7));
}

/* A chained sprite gets only its horizontal shrink and the chain bit. Position, height and
   vertical shrink are written for the first sprite of the chain, so sprite_place must have set up
   the one before. */
static void sprite_chain(int s, int hshrink)
{
    vram_write((uint16_t)(0x8000 + s), (uint16_t)(hshrink << 8));
    vram_write((uint16_t)(0x8200 + s), 0x40);
}

static void sprite_tile(int s, int slot, uint32_t tile, int palette, int flags)
{
    /* Each sprite has 64 words, two per slot, which makes 32 slots. Tile bits 16 to 19 move to
       bits 4 to 7 of the second word: tile 0xF0410 with palette 18 and no flags is written as
       0x0410, 0x12F0. The flags fill the low four bits. */
    VRAM_MOD = 1;
    VRAM_ADDR = (uint16_t)(64 * s + 2 * slot);
    VRAM_DATA = (uint16_t)tile;
    VRAM_DATA = (uint16_t)((palette << 8) | ((tile >> 12) & 0xF0) | flags);
}

static void clear_tiles(int s)
{
    VRAM_MOD = 1;
    VRAM_ADDR = (uint16_t)(64 * s);
    for (int i = 0; i < 64; i++)
        VRAM_DATA = 0;
}

/* Tiles of the sprite ROMs (see tools/gfx.py). */
#define T_FLAG 16
#define T_ANIM8 32
#define T_ANIM4 40
#define T_BALL 48
#define T_RAMP 64
#define T_CHECKER 1024
#define T_CRATE 1040

/* A 4x4-tile picture as a chain of four sprites from s on. */
static void picture(int s, int x, int y, uint32_t first_tile, int palette, int hshrink, int vshrink)
{
    /* Tiles are numbered down each column before the next one starts: with first_tile 48, column
       2, row 1 is tile 48 + 8 + 1 = 57. */
    for (int c = 0; c < 4; c++) {
        clear_tiles(s + c);
        for (int r = 0; r < 4; r++)
            sprite_tile(s + c, r, first_tile + 4 * c + r, palette, 0);
        if (c == 0)
            sprite_place(s, x, y, 4, hshrink, vshrink);
        else
            sprite_chain(s + c, hshrink);
    }
}

/* ---- palettes: both banks, the second in other hues ---- */
static void palettes_for_bank(int bank)
{
    /* Writes to whichever bank is selected at the time; the argument only chooses the colours.
       Callers must select the bank with set_palette_bank first. */
    volatile uint16_t *p = PALETTE;
    for (int i = 0; i < 4096; i++)
        p[i] = 0;
    int swap = bank;                    /* bank 1 swaps red and blue */
#define C(r, g, b) (swap ? rgb(b, g, r) : rgb(r, g, b))
    static const uint8_t text_rgb[8][3] = {
        {31, 31, 31}, {31, 31, 0}, {31, 8, 8}, {8, 31, 8},
        {8, 31, 31}, {20, 20, 31}, {31, 16, 0}, {18, 18, 18},
    };
    for (int t = 0; t < 8; t++) {
        p[t * 16 + 1] = C(text_rgb[t][0], text_rgb[t][1], text_rgb[t][2]);
        p[t * 16 + 2] = rgb(4, 4, 4);               /* shadow */
    }
    /* The sprite ramps stay within 0 to 31 by themselves: palette 17 ends at (31, 16, 2). The text
       ramp needs its masks, since i * 5 reaches 35 at i = 7 and wraps to 3. */
    for (int i = 1; i < 16; i++) {
        /* text palette 8: the solid blocks in every colour */
        p[8 * 16 + i] = C((i * 2) & 31, (i * 5) & 31, (31 - i * 2) & 31);
        /* sprite palette 16: a rainbow */
        static const uint8_t hue[15][3] = {
            {31, 0, 0}, {31, 12, 0}, {31, 24, 0}, {24, 31, 0}, {12, 31, 0},
            {0, 31, 0}, {0, 31, 12}, {0, 31, 24}, {0, 24, 31}, {0, 12, 31},
            {0, 0, 31}, {12, 0, 31}, {24, 0, 31}, {31, 0, 24}, {31, 31, 31},
        };
        p[16 * 16 + i] = C(hue[i - 1][0], hue[i - 1][1], hue[i - 1][2]);
        /* 17: the ball, dark to bright orange */
        p[17 * 16 + i] = C(2 * i + 1, i + 1, 2);
        /* 18: the crate, browns */
        p[18 * 16 + i] = C(10 + i, 6 + i / 2, 2 + i / 4);
        /* 19: the flag and other tiles, greys with colour 7 in red */
        p[19 * 16 + i] = i == 7 ? C(31, 0, 0) : C(2 * i, 2 * i, 2 * i);
    }
#undef C
    /* The backdrop colour. enter_screen writes the same two values again after the raster screen
       has changed the entry, so both places must agree. */
    p[4095] = bank ? rgb(0, 6, 0) : rgb(0, 0, 6);
}

static void set_palette_bank(int bank)
{
    LATCH(bank ? LATCH_PAL1 : LATCH_PAL0) = 0;
}

/* ---- sound: one command at a time, each answered through the reply latch ---- */
static int sound_wait(int want_zero)
{
    /* The poll count is bounded, so a silent sound side cannot hang the cartridge. A successful
       wait for zero returns 0, which is why callers test for a negative result. */
    for (int i = 0; i < 20000; i++) {
        uint8_t r = SOUND_CMD;
        if (want_zero ? r == 0 : r != 0)
            return r;
    }
    return -1;
}

/* Sends 0 first and waits for the reply to drop to 0; otherwise the reply to the previous command
   could be taken for the answer to this one. Returns 1 to 255, or -1 if either wait runs out. */
static int sound_command(uint8_t c)
{
    SOUND_CMD = 0;
    if (sound_wait(1) < 0)
        return -1;
    SOUND_CMD = c;
    return sound_wait(0);
}

/* ---- calendar ---- */
static void calendar_lines(int din, int clk, int stb)
{
    /* Only din is masked; clk and stb must be passed as 0 or 1 or they would spill into the
       neighbouring bits. */
    CALENDAR = (uint8_t)((din & 1) | (clk << 1) | (stb << 2));
}

/* Shifts four bits out lowest first, holding each steady while the clock rises and falls, and then
   pulses the strobe. Command 3 goes out as 1, 1, 0, 0. */
static void calendar_command(int cmd)
{
    for (int i = 0; i < 4; i++) {
        int b = (cmd >> i) & 1;
        calendar_lines(b, 0, 0);
        calendar_lines(b, 1, 0);
        calendar_lines(b, 0, 0);
    }
    calendar_lines(0, 0, 1);
    calendar_lines(0, 0, 0);
}

/* Reads the 48-bit time register, putting every bit back in as it goes out. */
static void calendar_read(uint8_t out[6])
{
    calendar_command(3);                /* load the time */
    calendar_command(1);                /* shift it out */
    for (int i = 0; i < 6; i++)
        out[i] = 0;
    for (int i = 0; i < 48; i++) {
        /* Each bit is sampled before the clock pulse that brings up the next. They arrive lowest
           first: bit 10 lands in bit 2 of out[1]. */
        int bit = (STATUS_PORT >> 7) & 1;
        out[i >> 3] |= (uint8_t)(bit << (i & 7));
        calendar_lines(bit, 0, 0);
        calendar_lines(bit, 1, 0);
        calendar_lines(bit, 0, 0);
    }
}

/* ---- backup RAM ---- */
#define BRAM_MAGIC 0x56584252u          /* "VXBR" */
static uint32_t boot_count;
static uint8_t bram_lock_holds, bram_write_lands;

static uint32_t bram_read32(int off)
{
    return ((uint32_t)BACKUP_RAM[off] << 24) | ((uint32_t)BACKUP_RAM[off + 1] << 16) |
           ((uint32_t)BACKUP_RAM[off + 2] << 8) | BACKUP_RAM[off + 3];
}

static void bram_write32(int off, uint32_t v)
{
    BACKUP_RAM[off] = (uint8_t)(v >> 24);
    BACKUP_RAM[off + 1] = (uint8_t)(v >> 16);
    BACKUP_RAM[off + 2] = (uint8_t)(v >> 8);
    BACKUP_RAM[off + 3] = (uint8_t)v;
}

static void backup_ram_boot(void)
{
    /* Without the magic number the contents do not count as a stored counter, and this start
       becomes number 1. */
    uint32_t count = bram_read32(0) == BRAM_MAGIC ? bram_read32(4) + 1 : 1;
    LATCH(LATCH_BRAM_UNLOCK) = 0;
    bram_write32(0, BRAM_MAGIC);
    bram_write32(4, count);
    BACKUP_RAM[16] = 0xA5;
    bram_write_lands = BACKUP_RAM[16] == 0xA5;
    LATCH(LATCH_BRAM_LOCK) = 0;
    BACKUP_RAM[16] = 0x5A;              /* dropped while locked */
    /* Looks for the 0xA5 written while unlocked, so the result is 1 only if that value is in the
       byte and the second write did not replace it. */
    bram_lock_holds = BACKUP_RAM[16] == 0xA5;
    boot_count = count;
}

/* ---- screens ---- */
enum { SCR_MENU, SCR_SPRITES, SCR_SPRITE_EDGES, SCR_TEXT, SCR_RASTER, SCR_INPUTS, SCR_SOUND,
       SCR_BANKS, SCR_BACKUP, SCR_CALENDAR, SCREENS };
static const char *const screen_names[SCREENS] = {
    "MENU", "SPRITES", "SPRITE EDGES", "TEXT LAYER", "RASTER", "INPUTS", "SOUND",
    "BANKS AND VECTORS", "BACKUP RAM AND WATCHDOG", "CALENDAR",
};

static int screen;
static uint32_t screen_frames;          /* frames since the screen was entered */
static uint32_t coins[2];
static int palette_bank;
static int game_text;                   /* 1 while the cartridge's tiles are selected */
/* -1 means no command sent yet, or no reply. Only send_sound records here; the driver queries call
   sound_command directly and leave the displayed command alone. */
static int sound_last_cmd = -1, sound_last_reply = -1;
/* The next variant each button will send. They keep their place when the screen is left and
   entered again. */
static int fm_note, ssg_note, adpcma_ch, adpcmb_smp;
static uint32_t watchdog_stop_frame;

static void header(void)
{
    SYS_CLEAR_TEXT();
    print(2, 2, 1, cart_title);
    print(2, 3, 0, "SCREEN");
    print_dec(9, 3, 0, (uint32_t)screen, 1);
    print(11, 3, 4, screen_names[screen]);
    print(2, 29, 7, "START: NEXT  SELECT: BACK");
}

static void show_sound_reply(void)
{
    print(2, 20, 0, "LAST COMMAND");
    if (sound_last_cmd >= 0)
        print_hex(16, 20, 1, (uint32_t)sound_last_cmd, 2);
    print(2, 21, 0, "REPLY");
    if (sound_last_reply >= 0)
        print_hex(16, 21, 1, (uint32_t)sound_last_reply, 2);
    else
        print(16, 21, 2, "--");
}

static void send_sound(uint8_t c)
{
    sound_last_cmd = c;
    sound_last_reply = sound_command(c);
    show_sound_reply();
}

static void enter_screen(void)
{
    screen_frames = 0;
    /* Cleared before the backdrop is restored below; with it still set, a timer or blank interrupt
       could repaint entry 4095 afterwards. */
    raster_on = 0;
    set_video_mode((uint16_t)(video_mode & ~(MODE_TIMER_IRQ | MODE_TIMER_VBLANK | MODE_TIMER_REPEAT)));
    PALETTE[4095] = palette_bank ? rgb(0, 6, 0) : rgb(0, 0, 6);
    hide_sprites();
    header();
    switch (screen) {
    case SCR_MENU:
        for (int i = 1; i < SCREENS; i++) {
            print_dec(4, 5 + i, 0, (uint32_t)i, 1);
            print(6, 5 + i, 0, screen_names[i]);
        }
        print(2, 17, 0, "SYSTEM VERSION");
        print_hex(20, 17, 1, system_version, 4);
        print(2, 18, 0, "BOOT COUNT");
        print_dec(20, 18, 1, boot_count, 1);
        print(2, 19, 0, "FRAMES");
        break;
    case SCR_SPRITES:
        print(2, 5, 0, "CHAIN");
        print(17, 5, 0, "SHRINK");
        print(2, 13, 0, "FLIPS: NONE X Y XY");
        print(2, 18, 0, "ANIM 8 / 4");
        print(20, 18, 0, "SECOND PAIR");
        print(2, 27, 7, "B: PALETTE BANK");
        print(2, 26, 0, "PALETTE BANK");
        print_dec(16, 26, 1, (uint32_t)palette_bank, 1);
        picture(1, 16, 40, T_BALL, 17, 15, 255);
        /* update_screen places sprites 5 to 8 again on every frame with the same position, so a
           change to 136, 40 has to be made there too. */
        picture(5, 136, 40, T_BALL, 17, 15, 255);
        /* i serves as both the sprite offset and the flip bits, 0 to 3, in the order of the FLIPS
           label. */
        for (int i = 0; i < 4; i++) {
            clear_tiles(9 + i);
            sprite_tile(9 + i, 0, T_FLAG, 19, i);
            sprite_place(9 + i, 16 + 40 * i, 112, 1, 15, 255);
        }
        clear_tiles(13);
        sprite_tile(13, 0, T_ANIM8, 16, 8);
        sprite_place(13, 16, 152, 1, 15, 255);
        clear_tiles(14);
        sprite_tile(14, 0, T_ANIM4, 16, 4);
        sprite_place(14, 48, 152, 1, 15, 255);
        picture(15, 160, 152, T_CRATE, 18, 15, 255);
        clear_tiles(19);
        sprite_tile(19, 0, T_CHECKER, 19, 0);
        sprite_tile(19, 1, T_RAMP, 16, 0);
        sprite_place(19, 240, 152, 2, 15, 255);
        set_video_mode((uint16_t)((video_mode & 0x00F0) | (7 << 8)));   /* a step every 8 frames */
        break;
    case SCR_SPRITE_EDGES:
        /* 100 sprites across lines 120-135: only the first 96 are drawn */
        for (int i = 0; i < 100; i++) {
            clear_tiles(100 + i);
            sprite_tile(100 + i, 0, T_RAMP, 16, 0);
            sprite_place(100 + i, 3 * i, 120, 1, 15, 255);
        }
        /* taller than 32 tiles: on every line, after the row above, so it
         * is itself cut on the row's lines */
        clear_tiles(300);
        for (int slot = 0; slot < 16; slot++)
            sprite_tile(300, slot, (uint32_t)(T_BALL + slot), 17, 0);
        sprite_place(300, 300, 0, 33, 15, 255);
        /* X 500: only its last four columns, at the left edge */
        clear_tiles(301);
        /* X has nine bits, so the sprite's columns 0 to 11 fall on X 500 to 511 and columns 12 to
           15 on X 0 to 3. */
        sprite_tile(301, 0, T_CHECKER, 19, 0);
        sprite_place(301, 500, 40, 1, 15, 255);
        /* tile bits 16-19 from the attribute, beyond the tile count: masked */
        clear_tiles(302);
        sprite_tile(302, 0, 0xF0000u | T_CRATE, 18, 0);
        sprite_place(302, 16, 168, 1, 15, 255);
        print(2, 7, 0, "X 500 WRAPS TO THE LEFT");
        print(2, 14, 0, "100 SPRITES, 96 A LINE");
        print(2, 21, 0, "TILE F0000 + CRATE, MASKED");
        print(2, 24, 0, "RIGHT: 33 TILES HIGH");
        break;
    case SCR_TEXT:
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 16; c++) {
                /* The text map runs down the columns, 32 words each, so a step right adds 32 and a
                   step down adds 1. The palette sits in the top four bits: r = 1, c = 1 writes
                   0x1031, the character 1 in palette 1. */
                vram_write((uint16_t)(TEXT_MAP + 32 * (4 + 2 * c) + 5 + r),
                           (uint16_t)(((r & 7) << 12) | (0x20 + 16 * r + c)));
            }
        for (int i = 0; i < 16; i++)     /* solid blocks in text palette 8 */
            vram_write((uint16_t)(TEXT_MAP + 32 * (4 + 2 * i) + 14), (uint16_t)(0x8000 | (0x80 + i)));
        /* one column written downwards with the modulo at 1 */
        VRAM_MOD = 1;
        VRAM_ADDR = (uint16_t)(TEXT_MAP + 32 * 38 + 5);
        for (const char *s = "MODULO"; *s; s++)
            VRAM_DATA = (uint16_t)(0x3000 | (uint8_t)*s);
        print(2, 27, 7, "A: SWITCH TEXT TILES");
        break;
    case SCR_RASTER:
        print(2, 6, 0, "BACKDROP CHANGES EVERY 16 LINES");
        print(2, 7, 0, "FROM THE VIDEO TIMER INTERRUPT");
        print(2, 24, 0, "TIMER INTERRUPTS");
        print(2, 25, 0, "LINE AFTER BLANK");
        /* The reload, bar index and raster_on are ready before the mode write that enables the
           timer interrupt, so on_timer never starts from another screen's values. */
        TIMER_HI = 0;
        TIMER_LO = RASTER_FIRST_RELOAD;
        raster_bar = 0;
        raster_on = 1;
        set_video_mode((uint16_t)((video_mode & 0xFF0F) | MODE_TIMER_IRQ | MODE_TIMER_VBLANK | MODE_TIMER_REPEAT));
        break;
    case SCR_INPUTS:
        print(2, 6, 0, "P1");
        print(2, 7, 0, "P2");
        print(2, 9, 0, "START SELECT P1");
        print(2, 10, 0, "START SELECT P2");
        print(2, 12, 0, "COIN 1");
        print(2, 13, 0, "COIN 2");
        print(2, 14, 0, "SERVICE");
        print(2, 15, 0, "TEST");
        print(2, 17, 0, "RAW");
        break;
    case SCR_SOUND:
        print(2, 6, 0, "A: FM NOTE      B: SSG TONE");
        print(2, 7, 0, "C: ADPCM-A      D: ADPCM-B");
        print(2, 8, 0, "UP: NOISE       DOWN: STOP");
        print(2, 9, 0, "LEFT: TIMER ON  RIGHT: TICKS");
        print(2, 10, 0, "P2 A: ADPCM FLAGS");
        print(2, 12, 0, "DRIVER");
        {
            int id = sound_command(0x01);
            if (id < 0)
                print(16, 12, 2, "NONE");
            else
                print_hex(16, 12, 1, (uint32_t)id, 2);
        }
        show_sound_reply();
        break;
    case SCR_BANKS: {
        char text[24];
        for (int b = 0; b < 4; b++) {
            BANK_SELECT = (uint8_t)b;
            const struct bank_header *h = (const struct bank_header *)BANK_WINDOW;
            int row = 6 + 2 * b;
            print(2, row, 0, "BANK");
            print_dec(7, row, 0, (uint32_t)b, 1);
            print_hex(9, row, 1, h->magic, 8);
            /* The bank number sits in the low four bits of the magic, so these are masked off.
               Without a match run is not called, as the pointer would be arbitrary data. */
            if ((h->magic & ~0xFu) == BANK_MAGIC) {
                /* Bank 0 counts the primes below 1000, which are 168, shown as 000000A8. Both
                   banks' names fit the 24-byte buffer. */
                uint32_t r = h->run(text, h->id == 0 ? 1000 : 256);
                print(4, row + 1, 3, text);
                print_hex(22, row + 1, 1, r, 8);
            } else {
                print(4, row + 1, 2, "NO BANK HEADER");
            }
        }
        BANK_SELECT = 0;
        uint16_t sr;
        /* Interrupts stay masked while the system's vectors are mapped at address 0; one taken
           then would enter through that table instead of the cartridge's. The saved status
           register is restored once the own vectors are back. */
        __asm__ volatile("move.w %%sr,%0\n\tmove.w #0x2700,%%sr" : "=d"(sr) :: "memory");
        LATCH(LATCH_SYSVEC) = 0;
        uint32_t sys_sp = REG32(0), sys_vbl = REG32(0x64), sys_hdr = REG32(0x100);
        LATCH(LATCH_GAMEVEC) = 0;
        uint32_t own_sp = REG32(0), own_vbl = REG32(0x64), own_hdr = REG32(0x100);
        __asm__ volatile("move.w %0,%%sr" :: "d"(sr) : "memory");
        print(2, 15, 0, "VECTORS   SP       VBLANK   0X100");
        print(2, 16, 0, "SYSTEM");
        print_hex(12, 16, 1, sys_sp, 8);
        print_hex(21, 16, 1, sys_vbl, 8);
        print_hex(30, 16, 1, sys_hdr, 8);
        print(2, 17, 0, "OWN");
        print_hex(12, 17, 1, own_sp, 8);
        print_hex(21, 17, 1, own_vbl, 8);
        print_hex(30, 17, 1, own_hdr, 8);
        /* The counts before the two deliberate exceptions are kept so that only the new ones show,
           normally 1 each. TRAP #5 is vector 32 + 5 = 37. */
        uint32_t traps = exception_count[37], zdiv = exception_count[5];
        __asm__ volatile("trap #5" ::: "memory");
        /* Done in assembly because division by zero is undefined in C and a compiler need not emit
           the instruction. */
        __asm__ volatile("moveq #0,%%d1\n\tmoveq #1,%%d0\n\tdivu.w %%d1,%%d0" ::: "d0", "d1", "cc");
        print(2, 19, 0, "TRAP #5");
        print_dec(16, 19, 1, exception_count[37] - traps, 1);
        print(2, 20, 0, "ZERO DIVIDE");
        print_dec(16, 20, 1, exception_count[5] - zdiv, 1);
        print(2, 21, 0, "LEVEL 3 IRQS");
        print_dec(16, 21, 1, level3_irqs, 1);
        break;
    }
    case SCR_BACKUP:
        print(2, 6, 0, "BOOT COUNT");
        print_dec(20, 6, 1, boot_count, 1);
        print(2, 7, 0, "UNLOCKED WRITE");
        print(20, 7, bram_write_lands ? 3 : 2, bram_write_lands ? "LANDS" : "LOST");
        print(2, 8, 0, "LOCKED WRITE");
        print(20, 8, bram_lock_holds ? 3 : 2, bram_lock_holds ? "DROPPED" : "LANDED");
        print(2, 10, 0, "WATCHDOG");
        print(2, 27, 7, "A: STOP KICKING THE WATCHDOG");
        break;
    case SCR_CALENDAR:
        calendar_command(4);            /* 64 Hz timing pulse */
        print(2, 6, 0, "DATE");
        print(2, 7, 0, "TIME");
        print(2, 8, 0, "WEEKDAY");
        print(2, 10, 0, "TIMING PULSE");
        break;
    }
}

static void update_screen(uint32_t held, uint32_t pressed, uint16_t line)
{
    switch (screen) {
    case SCR_MENU:
        print_dec(20, 19, 1, frame_count, 8);
        break;
    case SCR_SPRITES: {
        /* the shrink demo: horizontal 15..0..15, vertical 255..63..255 */
        uint32_t t = screen_frames % 64;
        int h = t < 32 ? 15 - (int)t / 2 : (int)(t - 32) / 2;
        /* The two halves meet without a jump: at t = 31 and t = 32 h is 0 and v is 69, and t = 63
           is back at 15 and 255. */
        int v = t < 32 ? 255 - 6 * (int)t : 69 + 6 * (int)(t - 32);
        /* Horizontal shrink is stored per sprite, so the chained ones are rewritten as well; the
           vertical value goes only to the first. */
        for (int c = 0; c < 4; c++) {
            if (c == 0)
                sprite_place(5, 136, 40, 4, h, v);
            else
                sprite_chain(5 + c, h);
        }
        print_dec(25, 5, 1, (uint32_t)h, 2);
        print_hex(28, 5, 1, (uint32_t)v, 2);
        if (pressed & IN_B) {
            palette_bank ^= 1;
            set_palette_bank(palette_bank);
            print_dec(16, 26, 1, (uint32_t)palette_bank, 1);
        }
        break;
    }
    case SCR_TEXT:
        if (pressed & IN_A) {
            game_text ^= 1;
            LATCH(game_text ? LATCH_GAMEROMS : LATCH_SYSROMS) = 0;
        }
        print(2, 24, 0, "TEXT TILES");
        print(16, 24, 1, game_text ? "CARTRIDGE" : "SYSTEM   ");
        print(2, 25, 0, "SOUND DRIVER");
        {
            int id = sound_command(0x01);
            /* No answer from the driver is shown as 00. */
            print_hex(16, 25, 1, (uint32_t)(id < 0 ? 0 : id), 2);
        }
        break;
    case SCR_RASTER:
        print_dec(20, 24, 1, timer_irqs, 8);
        print_hex(20, 25, 1, line, 4);
        break;
    case SCR_INPUTS: {
        static const char names[] = "UDLRABCD";
        char p[2][9];
        for (int pl = 0; pl < 2; pl++) {
            /* Player 2's bits lie eight above player 1's, and the letters follow the bit order:
               bit 9 of held is D in the second row. */
            for (int b = 0; b < 8; b++)
                p[pl][b] = (held >> (8 * pl + b)) & 1 ? names[b] : '.';
            p[pl][8] = 0;
            print(6, 6 + pl, 1, p[pl]);
        }
        print(20, 9, 1, held & IN_START1 ? "ON " : "OFF");
        print(24, 9, 1, held & IN_SELECT1 ? "ON " : "OFF");
        print(20, 10, 1, held & IN_START2 ? "ON " : "OFF");
        print(24, 10, 1, held & IN_SELECT2 ? "ON " : "OFF");
        print_dec(20, 12, 1, coins[0], 4);
        print_dec(20, 13, 1, coins[1], 4);
        print(20, 14, 1, held & IN_SERVICE ? "ON " : "OFF");
        print(20, 15, 1, held & IN_TEST ? "ON " : "OFF");
        print_hex(20, 17, 1, held, 8);
        break;
    }
    case SCR_SOUND:
        /* These tests are independent, so buttons pressed in the same frame send their commands
           one after another and the last reply stays on screen. */
        if (pressed & IN_A) {
            send_sound((uint8_t)(0x10 + fm_note));
            fm_note = (fm_note + 1) & 7;
        }
        if (pressed & IN_B) {
            send_sound((uint8_t)(0x20 + ssg_note));
            ssg_note = (ssg_note + 1) & 7;
        }
        if (pressed & IN_C) {
            send_sound((uint8_t)(0x30 + adpcma_ch));
            adpcma_ch = adpcma_ch == 5 ? 0 : adpcma_ch + 1;
        }
        if (pressed & IN_D) {
            send_sound((uint8_t)(0x40 + adpcmb_smp));
            adpcmb_smp ^= 1;
        }
        if (pressed & IN_UP)
            send_sound(0x28);
        if (pressed & IN_DOWN)
            send_sound(0x02);
        if (pressed & IN_LEFT)
            send_sound(0x08);
        if (pressed & IN_RIGHT)
            send_sound(0x09);
        if (pressed & IN_P2(IN_A))
            send_sound(0x03);
        break;
    case SCR_BACKUP:
        if (pressed & IN_A && !watchdog_stopped) {
            watchdog_stopped = 1;
            watchdog_stop_frame = frame_count;
        }
        if (watchdog_stopped) {
            print(12, 10, 2, "STOPPED, FRAMES   ");   /* over all of the longer line */
            print_dec(28, 10, 2, frame_count - watchdog_stop_frame, 3);
        } else {
            print(12, 10, 3, "KICKED EVERY FRAME");
        }
        break;
    case SCR_CALENDAR: {
        uint8_t t[6];
        calendar_read(t);
        /* aligned: gcc initializes a local array with long moves even
         * where it placed it at an odd address */
        char date[11] __attribute__((aligned(2))) = "20YY-MM-DD";
        date[2] = (char)('0' + (t[5] >> 4));
        date[3] = (char)('0' + (t[5] & 15));
        /* The month is a plain binary nibble, unlike the other date and time fields with a decimal
           digit in each nibble. t[4] = 0xC3 gives month 12 and weekday 3, WED. */
        int month = t[4] >> 4;
        date[5] = (char)('0' + month / 10);
        date[6] = (char)('0' + month % 10);
        date[8] = (char)('0' + (t[3] >> 4));
        date[9] = (char)('0' + (t[3] & 15));
        print(16, 6, 1, date);
        char time[9] __attribute__((aligned(2))) = "HH:MM:SS";
        for (int i = 0; i < 3; i++) {
            time[3 * i] = (char)('0' + (t[2 - i] >> 4));
            time[3 * i + 1] = (char)('0' + (t[2 - i] & 15));
        }
        print(16, 7, 1, time);
        static const char *const days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        /* The nibble can hold up to 15, so the remainder keeps the index inside the seven names. */
        print(16, 8, 1, days[(t[4] & 15) % 7]);
        print_dec(16, 10, 1, (uint32_t)((STATUS_PORT >> 6) & 1), 1);
        break;
    }
    }
}

int main(void)
{
    set_video_mode(0);
    IRQ_ACK = 7;
    set_palette_bank(1);
    palettes_for_bank(1);
    /* Bank 0 is filled last and stays selected, matching the initial palette_bank of 0. */
    set_palette_bank(0);
    palettes_for_bank(0);
    SYS_KICK();
    backup_ram_boot();
    game_text = 1;                      /* the system selected our tiles */
    sound_command(0x02);
    screen = SCR_MENU;
    enter_screen();
    /* Lowers the interrupt mask to 0 and stays in supervisor mode. The wait in the loop below
       would never end without it. */
    __asm__ volatile("move.w #0x2000,%%sr" ::: "memory");

    uint32_t last = 0;
    for (;;) {
        /* Waits for a change rather than a particular count, so a pass that takes longer than a
           frame skips frames instead of catching up. */
        uint32_t f = frame_count;
        while (frame_count == f)
            ;
        uint16_t line = LINE_COUNTER;
        uint32_t held = SYS_READ_INPUTS();
        /* Keeps only the bits that were off in the previous pass, so a held button acts once. last
           starts at 0, so a button already down at the start counts as pressed. */
        uint32_t pressed = held & ~last;
        last = held;
        if (pressed & IN_COIN1)
            coins[0]++;
        if (pressed & IN_COIN2)
            coins[1]++;
        screen_frames++;
        if (pressed & (IN_START1 | IN_SELECT1)) {
            /* Wraps both ways over the ten screens: SELECT on screen 0 gives (0 + 9) % 10 = 9.
               START wins if both are pressed. */
            screen = (pressed & IN_START1) ? (screen + 1) % SCREENS : (screen + SCREENS - 1) % SCREENS;
            enter_screen();
            /* Skips the update, so other buttons pressed in the same frame do not act on the
               screen just entered. */
            continue;
        }
        update_screen(held, pressed, line);
    }
}
