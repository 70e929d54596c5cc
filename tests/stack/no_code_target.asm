; Not bounded: the call goes to 0x0040, where the listing has no code.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  rcall 0x0040            ; <-- the reason's line
stop:   rjmp stop
