; Not bounded: a subroutine sets the stack pointer again, after start-up,
; where the depth counts from.
.device ATmega328P
.equ SPL = 0x3d
.equ SPH = 0x3e
.equ RAMEND = 0x08ff

.cseg
.org 0x0000
        rjmp start
start:  ldi r16, low(RAMEND)
        out SPL, r16
        ldi r16, high(RAMEND)
        out SPH, r16
        rcall move_stack
stop:   rjmp stop

move_stack:
        ldi r16, low(RAMEND - 16)
        out SPL, r16            ; <-- the reason's line
        ret
