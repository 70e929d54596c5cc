; Not bounded: sub_a calls sub_b, which calls sub_a again; how often is
; up to r16, which the code words alone do not tell.
.device ATmega328P

.cseg
.org 0x0000
        rjmp start
start:  ldi r16, 3
        rcall sub_a
stop:   rjmp stop

sub_a:  dec r16
        breq done
        rcall sub_b
done:   ret

sub_b:  rcall sub_a             ; <-- the reason's line
        ret
