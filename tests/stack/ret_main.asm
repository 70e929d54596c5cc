; Not bounded: the main program, which no one called, returns.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  ldi r16, 1
        ret                     ; <-- the reason's line
