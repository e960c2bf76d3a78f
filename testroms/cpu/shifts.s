| Shifts, rotates, sign extension, multiplication and division: each case
| leaves the result and CCR & 0x1F, starting from a cleared CCR unless said.
        .text
        .globl  test_main
        .macro  result what
        move.w  %sr,%d7
        move.l  \what,(%a0)+
        and.l   #0x1F,%d7
        move.l  %d7,(%a0)+
        .endm
        .macro  clean
        move.w  #0x2700,%sr
        .endm
test_main:
        movem.l %d2-%d7,-(%sp)
        movea.l 28(%sp),%a0
        move.l  #0x12345678,%d0
        clean
        lsl.l   #4,%d0
        result  %d0
        move.l  #0x00008001,%d0
        clean
        asr.w   #1,%d0
        result  %d0
        moveq   #0x40,%d0
        clean
        asl.b   #1,%d0
        result  %d0
        move.l  #0x12345678,%d0
        clean
        ror.l   #8,%d0
        result  %d0
        move.l  #0x00008000,%d0
        move.w  #0x2710,%sr             | X set
        roxl.w  #1,%d0
        result  %d0
        move.l  #0x80000000,%d0
        moveq   #0,%d1
        move.w  #0x2711,%sr             | X and C set: a count of 0 clears C only
        lsr.l   %d1,%d0
        result  %d0
        moveq   #1,%d0
        moveq   #32,%d1
        clean
        asl.l   %d1,%d0
        result  %d0
        move.l  #0x0000FFFF,%d0
        moveq   #17,%d1
        clean
        lsl.w   %d1,%d0
        result  %d0
        move.l  #0x12345680,%d0
        clean
        ext.w   %d0
        result  %d0
        move.l  #0x0000FFFF,%d0
        clean
        mulu.w  %d0,%d0
        result  %d0
        moveq   #-2,%d0
        moveq   #3,%d1
        clean
        muls.w  %d1,%d0
        result  %d0
        moveq   #-7,%d0
        moveq   #2,%d1
        clean
        divs.w  %d1,%d0
        result  %d0
        move.l  #0x00100000,%d0
        moveq   #1,%d1
        clean
        divu.w  %d1,%d0                 | overflow: d0 unchanged, V set
        result  %d0
        move.l  #0x00000080,%d0
        clean
        swap    %d0
        result  %d0
        move.l  #0x0000F00F,%d0
        moveq   #5,%d1
        clean
        rol.w   %d1,%d0
        result  %d0
        moveq   #26,%d0
        clean
        bchg    #3,%d0                  | bit 3 was set: Z clear
        result  %d0
        moveq   #32,%d0
        movem.l (%sp)+,%d2-%d7
        rts
