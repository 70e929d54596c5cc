; Calls three deep on the ATmega2560, whose 256 KiB of flash take 3-byte
; return addresses, for calls and interrupts alike: main -> sub_a
; (2 pushes) -> sub_b (1 push) -> sub_c, which waits for a timer overflow.
;
; Main program, in bytes from where start-up sets SP:
;   main   call sub_a    3   return address
;   sub_a  push r16      1
;          push r17      1
;          call sub_b    3   return address
;   sub_b  push r18      1
;          rcall sub_c   3   return address
;   sub_c  (no push)     0
;                       --
;                       12
; Handler, with the return address the interrupt pushes:
;   TIMER0_OVF  3 + push r16, push SREG (r16) = 3 + 2 = 5
; bound = 12 + 5 = 17
;
; sub_c clears the flag and waits for the next overflow, so the handler
; that ends the wait runs at the main program's deepest point.
.device ATmega2560
.equ SPL = 0x3d
.equ SPH = 0x3e
.equ SREG = 0x3f
.equ RAMEND = 0x21ff
.equ TCCR0B = 0x25
.equ TIMSK0 = 0x6e
.equ TOIE0 = 0

.cseg
.org 0x0000
        jmp start               ; RESET
.org 0x002e
        jmp timer0_ovf          ; TIMER0_OVF

.org 0x0072
start:  ldi r16, low(RAMEND)
        out SPL, r16
        ldi r16, high(RAMEND)
        out SPH, r16
        ldi r16, 1              ; the timer at the CPU clock
        out TCCR0B, r16
        ldi r16, 1 << TOIE0
        sts TIMSK0, r16
        sei
        call sub_a
        cli
        sleep
stop:   rjmp stop

sub_a:  push r16
        push r17
        call sub_b
        pop r17
        pop r16
        ret

sub_b:  push r18
        rcall sub_c
        pop r18
        ret

sub_c:  clr r20
wait:   tst r20
        breq wait
        ret

timer0_ovf:
        push r16
        in r16, SREG
        push r16
        ldi r20, 1
        pop r16
        out SREG, r16
        pop r16
        reti
