; Not bounded: without .device the part is not known, nor the size of its
; return addresses; no one line shows that.
.cseg
.org 0x0000
        rjmp start
start:  rcall sub_a
stop:   rjmp stop

sub_a:  ret
