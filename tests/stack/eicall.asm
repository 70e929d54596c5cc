; Not bounded: an extended indirect call goes where EIND and Z point,
; which the code words alone do not tell.
.device ATmega2560
.equ EIND = 0x3c

.cseg
.org 0x0000
        jmp start

.org 0x0072
start:  ldi r16, 0
        out EIND, r16
        ldi r30, low(target)
        ldi r31, high(target)
        eicall                  ; <-- the reason's line
stop:   rjmp stop

target: ret
