; Not bounded: the listing has no code at address 0, where the part starts
; after reset; no one line shows that.
.device ATmega328P

.cseg
.org 0x0034
start:  rjmp start
