#include "avr/avr_instruction.h"

// The opcode map, by the first word's top bits. Bits written d, r, K, A, b,
// s, q, k are operands; any value of them is the same instruction.
//
//   0000 0000 0000 0000  nop; the other 255 words of 0000 0000 are undefined
//   0000 0001 .... ....  movw            0000 0010 .... ....  muls
//   0000 0011 .... ....  mulsu, fmul, fmuls, fmulsu (all 256 words)
//   0000 01.. to 0010 11..  cpc sbc add | cpse cp sub adc | and eor or mov
//   0011 to 0111         cpi sbci subi ori andi
//   10q0 qqsd dddd yqqq  ldd, std (ld, st through Y and Z with q = 0)
//   1001 00sd dddd xxxx  data and program memory transfers, pop, push
//   1001 010d dddd xxxx  one-register operations, and the words without
//                        operands in the 1000, 1001 and 1011 columns
//   1001 010k kkkk 11xk  jmp, call
//   1001 0110, 0111      adiw, sbiw
//   1001 10xx            cbi, sbic, sbi, sbis
//   1001 11rd dddd rrrr  mul
//   1011 xAAd dddd AAAA  in, out
//   1100, 1101           rjmp, rcall
//   1110                 ldi
//   1111 0xkk kkkk ksss  brbs, brbc
//   1111 1xxd dddd xbbb  bld, bst, sbrc, sbrs; undefined with bit 3 set
//
// Undefined, and so kInvalid (1554 words in all):
//   0000 0000 xxxx xxxx  but 0000 (nop)
//   1001 00sd dddd 0011, 1000, 1011  in the loads and in the stores
//   1001 010d dddd 0100
//   1001 0101 xxxx 1000  but ret, reti, sleep, break, wdr, lpm, elpm, spm,
//                        spm Z+
//   1001 010x xxxx 1001  but ijmp, eijmp, icall, eicall
//   1001 0101 xxxx 1011  (1001 0100 KKKK 1011 is des)
//   1111 1xxd dddd 1bbb
//
// The reduced core's one-word lds and sts (1010 xkkk dddd kkkk) are ldd and
// std on every other core; they are read as those, which are plain either
// way. ld and st that change the pointer register they also load or store
// (ld r26, X+) are defined opcodes whose result alone is undefined, and an
// assembler may let them through: plain as well.

namespace quorvane {

namespace {

constexpr Instruction Make(InstructionKind kind) {
  Instruction instruction;
  instruction.kind = kind;
  return instruction;
}

constexpr Instruction kInvalidInstruction = Make(InstructionKind::kInvalid);
constexpr Instruction kPlainInstruction = Make(InstructionKind::kPlain);

// The field of `bits` bits is sign-extended without a signed shift.
constexpr std::int32_t SignExtend(std::uint32_t field, unsigned bits) {
  const std::uint32_t sign = 1u << (bits - 1);
  return static_cast<std::int32_t>(field ^ sign) -
         static_cast<std::int32_t>(sign);
}

constexpr Instruction Relative(InstructionKind kind, std::int32_t offset) {
  Instruction instruction = Make(kind);
  instruction.relative = true;
  instruction.target = offset;
  return instruction;
}

// 1001 00sd dddd xxxx: s = 0 loads, s = 1 stores. Only the columns below
// are defined; 0011, 1000 and 1011 are undefined in both halves, 0100 to
// 0111 are lpm and elpm when loading and xch, las, lac, lat when storing.
Instruction DecodeTransfer(std::uint16_t word, std::uint16_t next) {
  const bool store = (word & 0x0200) != 0;
  switch (word & 0x000F) {
    case 0x0: {
      Instruction instruction = kPlainInstruction;
      instruction.words = 2;
      if (store) instruction.data_write = next;
      return instruction;
    }
    case 0x3:
    case 0x8:
    case 0xB:
      return kInvalidInstruction;
    case 0xF:
      return Make(store ? InstructionKind::kPush : InstructionKind::kPop);
    default:
      return kPlainInstruction;
  }
}

// 1001 010d dddd xxxx.
Instruction DecodeOneRegister(std::uint16_t word, std::uint16_t next) {
  switch (word & 0x000F) {
    case 0x4:
      return kInvalidInstruction;
    case 0x8:
      // bset and bclr take the whole 1001 0100 row.
      if ((word & 0x0100) == 0) {
        return word == 0x9478 ? Make(InstructionKind::kSetInterrupts)
                              : kPlainInstruction;
      }
      switch (word) {
        case 0x9508:
          return Make(InstructionKind::kReturn);
        case 0x9518:
          return Make(InstructionKind::kInterruptReturn);
        case 0x9588:  // sleep
        case 0x9598:  // break
        case 0x95A8:  // wdr
        case 0x95C8:  // lpm
        case 0x95D8:  // elpm
        case 0x95E8:  // spm
        case 0x95F8:  // spm Z+
          return kPlainInstruction;
        default:
          return kInvalidInstruction;
      }
    case 0x9:
      switch (word) {
        case 0x9409:
        case 0x9419:
          return Make(InstructionKind::kIndirectJump);
        case 0x9509:
        case 0x9519:
          return Make(InstructionKind::kIndirectCall);
        default:
          return kInvalidInstruction;
      }
    case 0xB:
      // des K in the 1001 0100 row; nothing in 1001 0101.
      return (word & 0x0100) == 0 ? kPlainInstruction : kInvalidInstruction;
    case 0xC:
    case 0xD:
    case 0xE:
    case 0xF: {
      // 1001 010k kkkk 11xk, then the low 16 bits in the next word.
      const std::uint32_t high =
          ((static_cast<std::uint32_t>(word) >> 3) & 0x3E) | (word & 0x1);
      Instruction instruction = Make(
          (word & 0x2) != 0 ? InstructionKind::kCall : InstructionKind::kJump);
      instruction.words = 2;
      instruction.target = static_cast<std::int32_t>((high << 16) | next);
      return instruction;
    }
    default:
      // com neg swap inc asr lsr ror dec.
      return kPlainInstruction;
  }
}

}  // namespace

Instruction DecodeInstruction(std::uint16_t word, std::uint16_t next) {
  switch (word >> 12) {
    case 0x0:
      // nop is the only word of 0000 0000.
      if ((word & 0xFF00) == 0 && word != 0) return kInvalidInstruction;
      return kPlainInstruction;
    case 0x1:
      return (word & 0x0C00) == 0 ? Make(InstructionKind::kSkip)  // cpse
                                  : kPlainInstruction;
    case 0x9:
      switch ((word >> 9) & 0x7) {
        case 0x0:
        case 0x1:
          return DecodeTransfer(word, next);
        case 0x2:
          return DecodeOneRegister(word, next);
        case 0x4:
        case 0x5:
          // sbic and sbis skip; cbi and sbi do not.
          return (word & 0x0100) != 0 ? Make(InstructionKind::kSkip)
                                      : kPlainInstruction;
        default:
          // adiw, sbiw, mul.
          return kPlainInstruction;
      }
    case 0xB:
      if ((word & 0x0800) != 0) {
        Instruction instruction = kPlainInstruction;
        // The data address of I/O register A is A + 0x20.
        instruction.data_write = (((word >> 5) & 0x30) | (word & 0xF)) + 0x20;
        return instruction;
      }
      return kPlainInstruction;
    case 0xC:
      return Relative(InstructionKind::kJump, SignExtend(word & 0x0FFF, 12));
    case 0xD:
      return Relative(InstructionKind::kCall, SignExtend(word & 0x0FFF, 12));
    case 0xF:
      if ((word & 0x0800) == 0) {
        return Relative(InstructionKind::kBranch,
                        SignExtend((word >> 3) & 0x7F, 7));
      }
      if ((word & 0x0008) != 0) return kInvalidInstruction;
      return (word & 0x0400) != 0 ? Make(InstructionKind::kSkip)  // sbrc, sbrs
                                  : kPlainInstruction;            // bld, bst
    default:
      // and, eor, or, mov; cpi, sbci, subi, ori, andi; ldd, std; ldi.
      return kPlainInstruction;
  }
}

}  // namespace quorvane
