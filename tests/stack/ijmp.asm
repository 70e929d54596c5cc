; Not bounded: an indirect jump goes where Z points, which the code words
; alone do not tell.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  ldi r30, low(target)
        ldi r31, high(target)
        ijmp                    ; <-- the reason's line

target: rjmp target
