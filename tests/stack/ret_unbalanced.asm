; Not bounded: `save` returns with a byte still pushed, so its ret takes
; that byte and the return address's first as where to go.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  rcall save
stop:   rjmp stop

save:   push r16
        ret                     ; <-- the reason's line
