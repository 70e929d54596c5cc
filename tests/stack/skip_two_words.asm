; Skips over two-word instructions: the instruction after a skip is 1 or 2
; words long, and the skip lands past all of it. Taken one word too short,
; the skip would land on the second word of `call deep` (deep's address,
; 0x0012) or of `lds r18, 0x0010`, words that are no instruction.
; The loop runs twice: the first pass skips the call and runs the lds, the
; second runs the call and skips the lds. The call's second word is also
; vector slot 4 (0x0008): part of an instruction reset runs, no handler.
;
; The deepest point on the ATmega328P (2-byte return addresses), in bytes:
;   main  call deep     2   return address
;   deep  push r16      1
;         push r17      1
;         rcall leaf    2   return address
;   leaf  push r18      1
;                      --
;   bound               7
.device ATmega328P
.equ SPL = 0x3d
.equ SPH = 0x3e
.equ RAMEND = 0x08ff

.cseg
.org 0x0000
        rjmp start
start:  ldi r16, low(RAMEND)
        out SPL, r16
        ldi r16, high(RAMEND)
        out SPH, r16
        clr r17
again:  sbrc r17, 0
        call deep
        sbrs r17, 0
        lds r18, 0x0010         ; r16, read through the data space
        inc r17
        cpi r17, 2
        brne again
        cli
        sleep
stop:   rjmp stop

deep:   push r16
        push r17
        rcall leaf
        pop r17
        pop r16
        ret

leaf:   push r18
        pop r18
        ret
