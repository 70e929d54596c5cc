/*
 * Checks AnalyseStack against small programs built word by word with Program, which stores each
 * word, label and conflicting word with a line number derived from its address, so every line a
 * report names leads back to one address. StartUp supplies the reset code most tests share, and
 * Code() hands the words over sorted by address. The tests then read the report's entries, its
 * overall bound and margin, and the reasons given when no figure can be given. Each call passes
 * 110 as the third argument, and the margins expected match 110 minus the bound.
 */
#include "conversion/stack_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

// Instruction words, as the assembler writes them.
constexpr std::uint16_t kNop = 0x0000;
constexpr std::uint16_t kRet = 0x9508;
constexpr std::uint16_t kReti = 0x9518;
constexpr std::uint16_t kSei = 0x9478;
// kIcall and kIjmp serve the cases whose reasons name an indirect call or jump.
constexpr std::uint16_t kIcall = 0x9509;
constexpr std::uint16_t kIjmp = 0x9409;
// The register number is shifted into bits 4 and up of the fixed pattern: Push(1) gives 0x920F |
// 0x10 = 0x921F, and Pop(30) gives 0x900F | 0x1E0 = 0x91EF.
std::uint16_t Push(int r) { return static_cast<std::uint16_t>(0x920F | r << 4); }
std::uint16_t Pop(int r) { return static_cast<std::uint16_t>(0x900F | r << 4); }
// out SPL, r16.
constexpr std::uint16_t kSetSpl = 0xBF0D;

// A program written word by word at the addresses given; each word's line
// is its address plus 100.
class Program {
 public:
  // Only moves the write position; words already written stay, so a later At can go back below
  // code already written to fill vector slots, as the handler tests do.
  Program& At(std::uint32_t address) {
    next_ = address;
    return *this;
  }
  Program& Words(std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t word : words) {
      code_.words.push_back({next_, word, next_ + 100u});
      // next_ advances one per word, so a two-word instruction written through Words or Call takes
      // two addresses.
      ++next_;
    }
    return *this;
  }
  Program& Label(const char* name) {
    // A label names the address the next word will take, so it must come before the words it
    // labels; reports read these names as handlers and path labels.
    code_.labels.push_back({next_, name});
    return *this;
  }
  // Relative jumps and calls to `target`, from the address they stand at.
  Program& Rjmp(std::uint32_t target) { return Relative(0xC000, target); }
  Program& Rcall(std::uint32_t target) { return Relative(0xD000, target); }
  // Two words, the opcode and then the target cut to 16 bits, so the call advances next_ by two,
  // which the skip test depends on.
  Program& Call(std::uint32_t target) {
    return Words({0x940E, static_cast<std::uint16_t>(target)});
  }
  Program& Conflict(std::uint32_t address, std::uint16_t word) {
    code_.conflicts.push_back({address, word, address + 200u});
    return *this;
  }

  // Sorted, as the scan hands the code over.
  ProgramCode Code() const {
    // Works on a copy, so Code() can be called more than once, as the first test does for two
    // parts.
    ProgramCode code = code_;
    // Words appended out of order, such as vector slots written after the start-up code, come back
    // in ascending address order; conflicts stay as appended.
    std::sort(code.words.begin(), code.words.end(),
              [](const CodeWord& a, const CodeWord& b) {
                return a.address < b.address;
              });
    std::sort(code.labels.begin(), code.labels.end(),
              [](const CodeLabel& a, const CodeLabel& b) {
                return a.address < b.address;
              });
    return code;
  }

 private:
  // The offset counts from the word after the jump: Rjmp(8) at 0 gives 7, so 0xC007; Rjmp(20) at
  // 21 gives -2, kept as 0xFFE, so 0xCFFE.
  Program& Relative(std::uint16_t opcode, std::uint32_t target) {
    const std::int32_t offset =
        static_cast<std::int32_t>(target) - static_cast<std::int32_t>(next_) - 1;
    // Only the low 12 bits of the offset are kept, so a target must lie within that reach of the
    // jump.
    return Words({static_cast<std::uint16_t>(opcode | (offset & 0xFFF))});
  }

  ProgramCode code_;
  // Write position in words, starting at address 0.
  std::uint32_t next_ = 0;
};

// Slot names in vector order; slot 0's name is the one the first test expects for the reset entry.
constexpr std::string_view kTinyVectors[] = {"RESET", "INT0", "INT1",
                                             "TIMER1_CAPT", "TIMER1_COMPA",
                                             "TIMER1_OVF", "TIMER0_OVF",
                                             "USART_RX"};
// 2 KiB of flash, eight one-word slots.
constexpr AvrPart kTiny{"ATtest", 0x60, 128, 128, 2048, 8, 1, kTinyVectors};
// More than 128 KiB of flash: a call pushes three bytes; two-word slots.
constexpr AvrPart kBig{"ATbig", 0x200, 8192, 4096, 262144, 8, 2, kTinyVectors};

// Start-up at 8 sets the stack pointer, calls `main_calls` and loops.
Program StartUp(std::uint32_t main_calls) {
  Program p;
  // Address 0 jumps to 8, where MAIN writes the stack pointer; the rcall takes 9, and the rjmp(10)
  // at 10 jumps to itself (offset -1), so the main level never reaches a ret.
  p.At(0).Rjmp(8).At(8).Label("MAIN").Words({kSetSpl}).Rcall(main_calls);
  p.Rjmp(10);
  return p;
}

// In failure messages ReasonTexts(report)[0] is evaluated only when the expectation of no reasons
// has already failed, so the list is not empty there.
std::vector<std::string> ReasonTexts(const StackReport& report) {
  std::vector<std::string> texts;
  for (const StackReason& reason : report.reasons) texts.push_back(reason.text);
  return texts;
}

TEST(StackAnalysis, NestedCallsAddTheirPushesAndReturnAddresses) {
  // MAIN -> A (two pushes) -> B (one push) -> C: 2 + 2 + 2 + 1 + 2 = 9.
  Program p = StartUp(20);
  p.At(20).Label("A").Words({Push(0), Push(1)}).Rcall(30);
  p.Words({Pop(1), Pop(0), kRet});
  p.At(30).Label("B").Words({Push(2)}).Rcall(40).Words({Pop(2), kRet});
  p.At(40).Label("C").Words({kRet});
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.entries[0].name, "RESET");
  EXPECT_EQ(report.entries[0].handler, "MAIN");
  EXPECT_EQ(report.entries[0].depth, 9u);
  ASSERT_EQ(report.entries[0].path.size(), 3u);
  EXPECT_EQ(report.entries[0].path[0].label, "A");
  EXPECT_EQ(report.entries[0].path[0].address, 20u);
  // A sits at address 20, so its line is 120.
  EXPECT_EQ(report.entries[0].path[0].line, 120u);
  EXPECT_EQ(report.entries[0].path[2].label, "C");
  EXPECT_EQ(report.bound, 9u);
  // 110 - 9 = 101.
  EXPECT_EQ(report.margin, 101);
  EXPECT_EQ(report.return_address, 2u);
  EXPECT_TRUE(report.reasons.empty()) << ReasonTexts(report)[0];

  // The same on a part whose calls push three bytes: 3 + 2 + 3 + 1 + 3.
  const StackReport big = AnalyseStack(p.Code(), &kBig, 8000);
  EXPECT_EQ(big.bound, 12u);
  EXPECT_EQ(big.return_address, 3u);
}

TEST(StackAnalysis, ASkipPassesOverATwoWordInstructionWhole) {
  // sbrc skips the call's two words; landing on its second word, 0x0014,
  // would be no instruction.
  Program p;
  p.At(0).Rjmp(8).At(8).Words({kSetSpl, 0xFD00 /* sbrc r16, 0 */});
  // The call takes 10 and 11, and rjmp(12) at 12 jumps to itself; the bound of 3 is the call's 2
  // bytes plus SUB's one push.
  p.Call(20).Rjmp(12);
  p.At(20).Label("SUB").Words({Push(0), Pop(0), kRet});
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  EXPECT_EQ(report.bound, 3u);
  EXPECT_TRUE(report.reasons.empty()) << ReasonTexts(report)[0];
}

TEST(StackAnalysis, HandlersAddTheirReturnAddressAndTheLargestCountsOnce) {
  Program p = StartUp(40);
  p.At(1).Rjmp(30);             // INT0: a handler with two pushes
  p.At(2).Words({kReti});       // INT1: a bare reti
  p.At(3).Rjmp(0);              // restarts: no entry
  p.At(4).Rjmp(8);              // where reset's jump goes: no entry
  p.At(5).Words({kReti});
  p.At(30).Label("INT0_vect").Words({Push(0), Push(1), Pop(1), Pop(0), kReti});
  p.At(40).Label("SUB").Words({Push(0), Pop(0), kRet});
  // Reset gives 2 + 1 = 3; INT0 gives its 2-byte return address plus two pushes, 4; INT1 gives 2;
  // slots 3 and 4 only lead back into reset's code, so slot 5 is the fourth entry.
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  ASSERT_EQ(report.entries.size(), 4u);
  EXPECT_EQ(report.entries[0].depth, 3u);
  EXPECT_EQ(report.entries[1].vector, 1u);
  EXPECT_EQ(report.entries[1].name, "INT0");
  EXPECT_EQ(report.entries[1].handler, "INT0_vect");
  EXPECT_EQ(report.entries[1].depth, 4u);
  EXPECT_EQ(report.entries[2].vector, 2u);
  EXPECT_EQ(report.entries[2].depth, 2u);
  EXPECT_EQ(report.entries[3].vector, 5u);
  // Reset's 3 plus only the largest handler's 4, not 3 + 4 + 2 + 2.
  EXPECT_EQ(report.bound, 7u);
}

TEST(StackAnalysis, CodeThatRunsOnIntoTheSlotsIsNoEntry) {
  // A program without interrupts, its start-up in the slots themselves;
  // slot 6 holds the second word of an lds.
  Program p;
  p.At(0).Words({kSetSpl, kNop, kNop, Push(0), Pop(0), 0x9100, 0x0060});
  p.Rjmp(7);
  // The only push is on the main level, where no return address is counted, so the bound is 1;
  // slots 1 to 7 add no entries.
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.bound, 1u);
}

TEST(StackAnalysis, OfTwoChainsAsDeepThePathShownRunsThroughTheLowerAddress) {
  Program p;
  // rcall(40) at 9, rcall(30) at 10 and a self-jump at 11; both subroutines reach 2 + 1 = 3, and
  // the path expected runs through LOW at 30 although HIGH is called first.
  p.At(0).Rjmp(8).At(8).Words({kSetSpl}).Rcall(40).Rcall(30).Rjmp(11);
  p.At(30).Label("LOW").Words({Push(0), Pop(0), kRet});
  p.At(40).Label("HIGH").Words({Push(0), Pop(0), kRet});
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  ASSERT_EQ(report.entries.size(), 1u);
  ASSERT_EQ(report.entries[0].path.size(), 1u);
  EXPECT_EQ(report.entries[0].path[0].label, "LOW");
}

TEST(StackAnalysis, ALongChainOfCallsIsFollowedWithoutRecursion) {
  // Each subroutine calls the next and then runs on into it: 20000 calls
  // deep, which a recursive walk would not survive.
  constexpr std::uint32_t kChain = 20000;
  Program p;
  p.At(0).Rjmp(8).At(8).Words({kSetSpl}).Rcall(16).Rjmp(10);
  p.At(16);
  // The rcall at 16 + i targets the very next word, so each offset is 0 and each call nests one
  // deeper; the ret at 16 + 20000 ends the innermost.
  for (std::uint32_t i = 0; i < kChain; ++i) p.Rcall(16 + i + 1);
  p.Words({kRet});
  // 128 KiB of flash: room for the chain, calls still of two bytes.
  constexpr AvrPart kWide{"ATwide", 0x100, 4096, 0, 131072, 8, 2, kTinyVectors};
  const StackReport report = AnalyseStack(p.Code(), &kWide, 110);
  EXPECT_TRUE(report.reasons.empty());
  // 2 for main's call to 16 plus 2 for each of the 20000 chained calls, 40002 bytes, far over 110,
  // hence the negative margin.
  EXPECT_EQ(report.bound, 2u + 2u * kChain);
  EXPECT_LT(report.margin, 0);
}

TEST(StackAnalysis, EachReasonIsGivenWithTheLineWhereItShows) {
  struct Case {
    const char* name;
    Program program;
    const AvrPart* part;
    const char* text;
    std::uint64_t line;
  };
  Program icall = StartUp(20);
  icall.At(20).Words({kIcall, kRet});
  Program ijmp = StartUp(20);
  ijmp.At(20).Words({kIjmp});
  Program recursion = StartUp(20);
  recursion.At(20).Label("A").Rcall(30).Words({kRet});
  recursion.At(30).Label("B").Rcall(20).Words({kRet});
  Program push_loop = StartUp(20);
  push_loop.At(20).Words({Push(0)}).Rjmp(20);
  Program unbalanced = StartUp(20);
  unbalanced.At(20).Words({Push(0), kRet});
  Program popped = StartUp(20);
  popped.At(20).Words({Pop(30), Pop(31), kRet});
  Program main_ret;
  main_ret.At(0).Words({kSetSpl, kRet});
  Program nowhere = StartUp(20);
  nowhere.At(20).Rjmp(100);
  Program erased = StartUp(20);
  erased.At(20).Words({kNop, 0xFFFF});
  Program conflict = StartUp(20);
  conflict.At(20).Words({kRet}).Conflict(20, kNop);
  Program no_reset;
  no_reset.At(5).Words({kRet});
  Program sp_in_sub = StartUp(20);
  sp_in_sub.At(20).Words({kSetSpl, kRet});
  Program sei_in_handler = StartUp(20);
  sei_in_handler.At(20).Words({kRet});
  sei_in_handler.At(1).Rjmp(30).At(30).Rcall(40).Words({kReti});
  sei_in_handler.At(40).Words({kSei, kRet});
  Program unknown_part = StartUp(20);
  unknown_part.At(20).Words({kRet});
  const Case cases[] = {
      {"icall", icall, &kTiny, "indirect call (icall)", 120},
      {"ijmp", ijmp, &kTiny, "indirect jump (ijmp)", 120},
      {"recursion", recursion, &kTiny, "recursion: A -> B -> A", 130},
      {"push in a loop", push_loop, &kTiny, "reached with stack depths 0 and 1",
       120},
      {"ret with a byte left", unbalanced, &kTiny,
       "ret with the stack not back where its subroutine began (+1 bytes)",
       121},
      {"return address popped", popped, &kTiny,
       "ret with the stack not back where its subroutine began (-2 bytes)",
       122},
      {"ret on main's level", main_ret, &kTiny,
       "ret on the main program's level, where nothing called", 101},
      {"jump to no code", nowhere, &kTiny,
       "jump to 0x0064, where no code is listed", 120},
      {"erased flash", erased, &kTiny,
       "0x0015 holds 0xFFFF, a word that is no instruction", 121},
      {"two words", conflict, &kTiny, "two different words listed for 0x0014",
       220},
      {"no reset", no_reset, &kTiny, "no code at address 0", 0},
      {"stack pointer in a subroutine", sp_in_sub, &kTiny,
       "stack pointer written outside start-up", 120},
      {"sei in a handler's subroutine", sei_in_handler, &kTiny,
       "sets the I flag in a handler (sei): interrupts can nest", 140},
      {"part not known", unknown_part, nullptr,
       "part not known: its vectors and return address are unknown", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case passes when any reason matches both text and line; further reasons may appear as
    // well, but bound and margin must both be left unset.
    const StackReport report = AnalyseStack(c.program.Code(), c.part, 110);
    EXPECT_EQ(report.bound, std::nullopt);
    EXPECT_EQ(report.margin, std::nullopt);
    bool found = false;
    for (const StackReason& reason : report.reasons) {
      if (reason.text == c.text && reason.line == c.line) found = true;
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(ReasonTexts(report));
  }
}

TEST(StackAnalysis, AnEntryWithoutAReasonOfItsOwnKeepsItsFigure) {
  // The handler's icall leaves reset's figure standing.
  Program p = StartUp(20);
  p.At(20).Words({Push(0), Pop(0), kRet});
  p.At(1).Rjmp(30).At(30).Words({kIcall, kReti});
  const StackReport report = AnalyseStack(p.Code(), &kTiny, 110);
  ASSERT_EQ(report.entries.size(), 2u);
  EXPECT_EQ(report.entries[0].depth, 3u);
  EXPECT_TRUE(report.entries[0].reasons.empty());
  EXPECT_EQ(report.entries[1].depth, std::nullopt);
  ASSERT_EQ(report.entries[1].reasons.size(), 1u);
  EXPECT_EQ(report.entries[1].reasons[0].line, 130u);
  EXPECT_EQ(report.bound, std::nullopt);
}

}  // namespace
}  // namespace quorvane
