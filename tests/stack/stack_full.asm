; A stack that fills the SRAM the variables leave to the last byte: the
; ATtiny2313's 128 bytes less the 122 of `buffer` leave 6, and the stack
; takes 6. The test also assembles it with one byte more in `buffer`, to
; see the stack no longer fit.
;
; The deepest point, in bytes from where start-up sets SP (2-byte return
; addresses):
;   main  rcall fill   2   return address
;   fill  push r16     1
;         push r17     1
;         push r18     1
;         push r19     1
;                     --
;   bound              6
.device ATtiny2313
.equ SPL = 0x3d
.equ RAMEND = 0x00df

.dseg
.org 0x0060
buffer: .byte 122

.cseg
.org 0x0000
        rjmp start
start:  ldi r16, RAMEND
        out SPL, r16
        rcall fill
        cli
        sleep
stop:   rjmp stop

fill:   push r16
        push r17
        push r18
        push r19
        pop r19
        pop r18
        pop r17
        pop r16
        ret
