; Not bounded: after the nop the program runs into 0xFFFF, erased flash,
; a word that is no instruction. avra lists the word on the line after
; the .dw.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  nop
        .dw 0xffff              ; <-- the reason's line
