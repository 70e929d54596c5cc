; Not bounded: the listing gives two different words for 0x0010, a nop and
; a ret (avra allows it after .overlap), and which one the part holds the
; listing does not tell.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  rcall fill
stop:   rjmp stop

.overlap
.org 0x0010
fill:   nop
        ret
.org 0x0010
        ret                     ; <-- the reason's line
