; Not bounded: an indirect call goes where Z points, which the code words
; alone do not tell.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  ldi r30, low(target)
        ldi r31, high(target)
        icall                   ; <-- the reason's line
stop:   rjmp stop

target: ret
