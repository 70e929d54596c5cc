; Not bounded: the INT0 handler sets the I flag, so another interrupt may
; enter on top of it, and it again.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start              ; RESET
.org 0x0002
        rjmp int0_handler       ; INT0

.org 0x0034
start:  sei
stop:   rjmp stop

int0_handler:
        push r16
        sei                     ; <-- the reason's line
        pop r16
        reti
