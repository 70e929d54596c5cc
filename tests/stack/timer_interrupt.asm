; A timer overflow handler that saves three bytes, on top of the main
; program waiting in a subroutine; a vector slot holding a bare reti; and
; two that are no handlers of their own: one jumps where reset goes, one
; to address 0. The ATtiny2313 pushes 2-byte return addresses, for calls
; and interrupts alike.
;
; Main program, in bytes from where start-up sets SP:
;   main       rcall wait_tick  2   return address
;   wait_tick  push r16         1
;              push r17         1
;                              --
;                               4
; Handlers, with the return address the interrupt pushes:
;   TIMER0_OVF  2 + push r16, push SREG (r16), push r17 = 2 + 3 = 5
;   INT0        2 (reti alone)
; bound = 4 + max(5, 2) = 9
;
; wait_tick clears the flag after its pushes and waits for the next
; overflow, so the handler that ends the wait runs at the main program's
; deepest point.
.device ATtiny2313
.equ SPL = 0x3d
.equ SREG = 0x3f
.equ RAMEND = 0x00df
.equ TCCR0B = 0x33
.equ TIMSK = 0x39
.equ TOIE0 = 1

.dseg
.org 0x0060
ticked: .byte 1

.cseg
.org 0x0000
        rjmp start              ; RESET
        reti                    ; INT0
        rjmp start              ; INT1
        rjmp 0x0000             ; TIMER1_CAPT
.org 0x0006
        rjmp timer0_ovf         ; TIMER0_OVF

.org 0x0013
start:  ldi r16, RAMEND
        out SPL, r16
        ldi r16, 1              ; the timer at the CPU clock: an overflow
        out TCCR0B, r16         ; every 256 cycles
        ldi r16, 1 << TOIE0
        out TIMSK, r16
        sei
        rcall wait_tick
        cli
        sleep
stop:   rjmp stop

wait_tick:
        push r16
        push r17
        clr r16
        sts ticked, r16
wait:   lds r16, ticked
        tst r16
        breq wait
        pop r17
        pop r16
        ret

timer0_ovf:
        push r16
        in r16, SREG
        push r16
        push r17
        ldi r17, 1
        sts ticked, r17
        pop r17
        pop r16
        out SREG, r16
        pop r16
        reti
