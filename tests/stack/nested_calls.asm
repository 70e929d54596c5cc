; Calls three deep, with pushes on the way: main -> sub_a (2 pushes) ->
; sub_b (1 push) -> sub_c. The ATmega328P pushes 2-byte return addresses.
;
; The deepest point, in bytes from where start-up sets SP:
;   main   rcall sub_a   2   return address
;   sub_a  push r16      1
;          push r17      1
;          rcall sub_b   2   return address
;   sub_b  push r18      1
;          rcall sub_c   2   return address
;   sub_c  (no push)     0
;                       --
;   bound                9
; sub_a's first call, of sub_c alone, reaches 2 + 2 = 4 only. No interrupt
; is enabled and no vector slot holds a handler: the code after the reset
; jump fills slots 1 to 12, and reset reaches it as ordinary code.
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
        rcall sub_a
        cli
        sleep
stop:   rjmp stop

sub_a:  rcall sub_c
        push r16
        push r17
        rcall sub_b
        pop r17
        pop r16
        ret

sub_b:  push r18
        rcall sub_c
        pop r18
        ret

sub_c:  inc r19
        ret
