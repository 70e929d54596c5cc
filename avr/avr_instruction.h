#ifndef QUORVANE_AVR_AVR_INSTRUCTION_H_
#define QUORVANE_AVR_AVR_INSTRUCTION_H_

#include <cstdint>

namespace quorvane {

/// What an instruction does to the flow of the program and to the stack.
enum class InstructionKind : std::uint8_t {
  /// No instruction of the AVR's: an opcode the instruction set leaves
  /// undefined (0xFFFF, erased flash, among them).
  kInvalid,
  /// Goes on at the next instruction and leaves the stack alone.
  kPlain,
  kPush,
  kPop,
  /// rcall, call: to `target`, on at the next instruction on return.
  kCall,
  /// icall, eicall.
  kIndirectCall,
  /// rjmp, jmp: to `target` only.
  kJump,
  /// ijmp, eijmp.
  kIndirectJump,
  /// A conditional branch (brXX, brbs, brbc): to `target` or on.
  kBranch,
  /// cpse, sbrc, sbrs, sbic, sbis: on, or past the next instruction.
  kSkip,
  kReturn,           // ret
  kInterruptReturn,  // reti
  /// sei, or bset 7 (the same word): sets the I flag.
  kSetInterrupts,
};

/// One instruction, decoded from its first word and the word after it.
struct Instruction {
  InstructionKind kind = InstructionKind::kInvalid;
  /// 1, or 2 for call, jmp, lds and sts (the 32-bit forms). An invalid
  /// word counts as 1, so that a walk over the words goes on past it.
  std::uint8_t words = 1;
  /// Whether `target` is an offset from the next instruction's address
  /// (rjmp, rcall, branches) rather than a word address (call, jmp).
  bool relative = false;
  /// For kCall, kJump and kBranch: the offset or address, in words.
  std::int32_t target = 0;
  /// Where the instruction writes one byte of data memory at an address
  /// known from the instruction alone: `out` (its I/O address plus 0x20)
  /// and `sts`. -1 for any other instruction.
  std::int32_t data_write = -1;
};

/// Decodes the instruction whose first word is `word`; `next` is the word
/// after it, read only by the two-word instructions.
Instruction DecodeInstruction(std::uint16_t word, std::uint16_t next);

/// The data addresses of the stack pointer's low and high byte (SPL, SPH
/// at I/O 0x3D and 0x3E), the same on every part with a stack pointer in
/// its I/O space.
constexpr std::int32_t kStackPointerLow = 0x5D;
constexpr std::int32_t kStackPointerHigh = 0x5E;

}  // namespace quorvane

#endif  // QUORVANE_AVR_AVR_INSTRUCTION_H_
