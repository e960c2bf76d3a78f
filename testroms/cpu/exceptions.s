| Exceptions: traps, zero divide, CHK, TRAPV, illegal and unimplemented
| opcodes, a privilege violation from user mode. The start-up code counts
| every exception per vector (exc_counts) and resumes as it documents.
        .text
        .globl  test_main
        .macro  count vec
        move.l  exc_counts+4*\vec,(%a5)+
        .endm
test_main:
        movem.l %d2-%d7/%a2-%a6,-(%sp)
        movea.l 48(%sp),%a5
        trap    #0
        trap    #15
        trap    #15
        moveq   #0,%d1
        moveq   #9,%d0
        divu.w  %d1,%d0                 | zero divide, d0 unchanged
        move.l  %d0,(%a5)+
        moveq   #20,%d0
        chk.w   #10,%d0                 | 20 > 10: trap
        moveq   #5,%d0
        chk.w   #10,%d0                 | in range: no trap
        moveq   #-1,%d0
        chk.w   #10,%d0                 | negative: trap
        move.w  #0x2702,%sr             | V set
        trapv
        move.w  #0x2700,%sr
        trapv                           | V clear: nothing
        illegal
        .word   0xA123                  | line A
        .word   0xF456                  | line F
        | User mode: a privileged instruction traps and the handler returns
        | to supervisor mode; the user stack pointer stays as set.
        lea     user_stack_top,%a0
        move.l  %a0,%usp
        move.w  #0x0700,%sr
        move.l  %a0,%usp                | privileged: vector 8
        move.w  %sr,%d0
        and.l   #0x2000,%d0
        move.l  %d0,(%a5)+              | 0x2000: supervisor again
        move.l  %usp,%a1
        suba.l  #user_stack_top,%a1
        move.l  %a1,(%a5)+              | 0
        | A trap from user mode stacks the user's status register.
        move.w  #0x0700,%sr
        trap    #3                      | returns to user mode
        move.l  %a0,%usp                | so this traps again
        count   32
        count   47
        count   5
        count   6
        count   7
        count   4
        count   10
        count   11
        count   8
        count   35
        move.l  exc_counts+4*2,%d0      | nothing unexpected
        add.l   exc_counts+4*3,%d0
        move.l  %d0,(%a5)+
        moveq   #14,%d0
        movem.l (%sp)+,%d2-%d7/%a2-%a6
        rts

        .bss
        .space  64
user_stack_top:
