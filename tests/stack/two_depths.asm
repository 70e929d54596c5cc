; Not bounded: `join` is reached with one byte pushed, where the skip
; passes over the second push, and with two: the stack's depth there
; depends on r17.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  push r16
        sbrc r17, 0
        push r17
join:   rjmp join               ; <-- the reason's line
