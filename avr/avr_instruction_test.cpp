#include "avr/avr_instruction.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvane {
namespace {

using Kind = InstructionKind;

// The words of the instructions in these tables are as an assembler wrote
// them for the text beside them; the reduced core's and the xmega's own
// instructions are from an assembler that knows those cores.

TEST(AvrInstruction, DecodesTheFlowOfTheProgram) {
  struct Case {
    const char* text;
    std::uint16_t word;
    std::uint16_t next;
    Kind kind;
    int words;
    bool relative;
    std::int32_t target;
  };
  const Case cases[] = {
      {"push r0", 0x920F, 0, Kind::kPush, 1, false, 0},
      {"push r31", 0x93FF, 0, Kind::kPush, 1, false, 0},
      {"pop r0", 0x900F, 0, Kind::kPop, 1, false, 0},
      {"pop r31", 0x91FF, 0, Kind::kPop, 1, false, 0},
      // The offset counts from the next instruction: PC+1 is 0, PC is -1,
      // and the 12 bits reach from -2048 to 2047.
      {"rcall PC+1", 0xD000, 0, Kind::kCall, 1, true, 0},
      {"rcall PC", 0xDFFF, 0, Kind::kCall, 1, true, -1},
      {"rcall PC+2048", 0xD7FF, 0, Kind::kCall, 1, true, 2047},
      {"rcall PC-2047", 0xD800, 0, Kind::kCall, 1, true, -2048},
      {"rjmp PC+1", 0xC000, 0, Kind::kJump, 1, true, 0},
      {"rjmp PC", 0xCFFF, 0, Kind::kJump, 1, true, -1},
      {"rjmp PC+2048", 0xC7FF, 0, Kind::kJump, 1, true, 2047},
      {"rjmp PC-2047", 0xC800, 0, Kind::kJump, 1, true, -2048},
      {"rjmp PC+0x10", 0xC00F, 0, Kind::kJump, 1, true, 15},
      // The address's top 6 bits are spread over the first word, the low
      // 16 are the next word.
      {"call 0", 0x940E, 0x0000, Kind::kCall, 2, false, 0},
      {"call 0x1ABCD", 0x940F, 0xABCD, Kind::kCall, 2, false, 0x1ABCD},
      {"call 0x200000", 0x950E, 0x0000, Kind::kCall, 2, false, 0x200000},
      {"call 0x3FFFFF", 0x95FF, 0xFFFF, Kind::kCall, 2, false, 0x3FFFFF},
      {"jmp 0x1FFFF", 0x940D, 0xFFFF, Kind::kJump, 2, false, 0x1FFFF},
      {"jmp 0x12345", 0x940D, 0x2345, Kind::kJump, 2, false, 0x12345},
      {"jmp 0x3FFFFF", 0x95FD, 0xFFFF, Kind::kJump, 2, false, 0x3FFFFF},
      {"icall", 0x9509, 0, Kind::kIndirectCall, 1, false, 0},
      {"eicall", 0x9519, 0, Kind::kIndirectCall, 1, false, 0},
      {"ijmp", 0x9409, 0, Kind::kIndirectJump, 1, false, 0},
      {"eijmp", 0x9419, 0, Kind::kIndirectJump, 1, false, 0},
      {"ret", 0x9508, 0, Kind::kReturn, 1, false, 0},
      {"reti", 0x9518, 0, Kind::kInterruptReturn, 1, false, 0},
      // 7 bits of offset: -64 to 63.
      {"brne PC+1", 0xF401, 0, Kind::kBranch, 1, true, 0},
      {"breq PC", 0xF3F9, 0, Kind::kBranch, 1, true, -1},
      {"brne PC+64", 0xF5F9, 0, Kind::kBranch, 1, true, 63},
      {"breq PC-63", 0xF201, 0, Kind::kBranch, 1, true, -64},
      {"brbs 7, PC+5", 0xF027, 0, Kind::kBranch, 1, true, 4},
      {"brbc 0, PC-5", 0xF7D0, 0, Kind::kBranch, 1, true, -6},
      {"brie PC+2", 0xF00F, 0, Kind::kBranch, 1, true, 1},
      {"cpse r0, r31", 0x120F, 0, Kind::kSkip, 1, false, 0},
      {"sbrc r31, 7", 0xFDF7, 0, Kind::kSkip, 1, false, 0},
      {"sbrs r0, 0", 0xFE00, 0, Kind::kSkip, 1, false, 0},
      {"sbic 0x1F, 7", 0x99FF, 0, Kind::kSkip, 1, false, 0},
      {"sbis 0x00, 0", 0x9B00, 0, Kind::kSkip, 1, false, 0},
      // sei and bset 7 are one word.
      {"sei", 0x9478, 0, Kind::kSetInterrupts, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Instruction instruction = DecodeInstruction(c.word, c.next);
    EXPECT_EQ(instruction.kind, c.kind);
    EXPECT_EQ(instruction.words, c.words);
    EXPECT_EQ(instruction.relative, c.relative);
    EXPECT_EQ(instruction.target, c.target);
    EXPECT_EQ(instruction.data_write, -1);
  }
}

TEST(AvrInstruction, GivesTheDataAddressOfOutAndSts) {
  struct Case {
    const char* text;
    std::uint16_t word;
    std::uint16_t next;
    int words;
    std::int32_t data_write;
  };
  const Case cases[] = {
      // I/O 0x3D and 0x3E are SPL and SPH.
      {"out 0x3D, r28", 0xBFCD, 0, 1, kStackPointerLow},
      {"out 0x3E, r29", 0xBFDE, 0, 1, kStackPointerHigh},
      {"out 0x00, r0", 0xB800, 0, 1, 0x20},
      {"out 0x3F, r31", 0xBFFF, 0, 1, 0x5F},
      {"sts 0x0100, r16", 0x9300, 0x0100, 2, 0x0100},
      {"sts 0xFFFF, r31", 0x93F0, 0xFFFF, 2, 0xFFFF},
      {"sts 0x0000, r0", 0x9200, 0x0000, 2, 0x0000},
      // Reading, or writing where the instruction alone does not tell.
      {"in r0, 0x3F", 0xB60F, 0, 1, -1},
      {"lds r16, 0x0100", 0x9100, 0x0100, 2, -1},
      {"lds r31, 0xFFFF", 0x91F0, 0xFFFF, 2, -1},
      {"std Z+63, r31", 0xAFF7, 0, 1, -1},
      {"st -X, r31", 0x93FE, 0, 1, -1},
      {"sbi 0x1F, 7", 0x9AFF, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Instruction instruction = DecodeInstruction(c.word, c.next);
    EXPECT_EQ(instruction.kind, Kind::kPlain);
    EXPECT_EQ(instruction.words, c.words);
    EXPECT_EQ(instruction.data_write, c.data_write);
  }
}

TEST(AvrInstruction, DecodesTheRestAsPlain) {
  struct Case {
    const char* text;
    std::uint16_t word;
  };
  const Case cases[] = {
      {"nop", 0x0000},
      // The neighbours of sei in the bset and bclr row.
      {"cli", 0x94F8},
      {"bset 0", 0x9408},
      {"bclr 7", 0x94F8},
      {"bset 6", 0x9468},
      // The rows that take every word of their range.
      {"movw r30, r0", 0x01F0},
      {"muls r16, r31", 0x020F},
      {"mulsu r23, r16", 0x0370},
      {"fmulsu r23, r23", 0x03FF},
      {"mul r31, r31", 0x9FFF},
      {"adiw r30, 63", 0x96FF},
      {"sbiw r24, 1", 0x9701},
      {"ser r31", 0xEFFF},
      {"cbi 0x00, 0", 0x9800},
      // Beside the skips in their rows.
      {"bld r31, 7", 0xF9F7},
      {"bst r0, 0", 0xFA00},
      {"cp r0, r0", 0x1400},
      // The defined columns of the transfer rows.
      {"ldd r0, Y+63", 0xAC0F},
      {"ld r0, X", 0x900C},
      {"ld r16, Z+", 0x9101},
      {"ld r16, -Y", 0x910A},
      {"st Y+, r16", 0x9309},
      {"lpm r0, Z+", 0x9005},
      {"elpm r31, Z", 0x91F6},
      {"xch Z, r0", 0x9204},
      {"las Z, r31", 0x93F5},
      {"lac Z, r16", 0x9306},
      {"lat Z, r1", 0x9217},
      // The one-register row and its words without operands.
      {"com r0", 0x9400},
      {"dec r31", 0x95FA},
      {"des 0", 0x940B},
      {"des 15", 0x94FB},
      {"sleep", 0x9588},
      {"break", 0x9598},
      {"wdr", 0x95A8},
      {"lpm", 0x95C8},
      {"elpm", 0x95D8},
      {"spm", 0x95E8},
      {"spm Z+", 0x95F8},
      // The reduced core's one-word lds and sts are ldd and std elsewhere:
      // one word, and no data address taken from them.
      {"lds r16, 0x40 (reduced core)", 0xA100},
      {"sts 0x40, r16 (reduced core)", 0xA900},
      {"lds r31, 0xBF (reduced core)", 0xA6FF},
      {"sts 0xBF, r31 (reduced core)", 0xAEFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Instruction instruction = DecodeInstruction(c.word, 0xFFFF);
    EXPECT_EQ(instruction.kind, Kind::kPlain);
    EXPECT_EQ(instruction.words, 1);
    EXPECT_FALSE(instruction.relative);
    EXPECT_EQ(instruction.target, 0);
    EXPECT_EQ(instruction.data_write, -1);
  }
}

TEST(AvrInstruction, RejectsUndefinedWords) {
  struct Case {
    const char* text;
    std::uint16_t word;
  };
  const Case cases[] = {
      {"erased flash", 0xFFFF},
      {"0000 0000 beside nop", 0x0001},
      {"0000 0000 beside nop", 0x00FF},
      {"ld column 0011", 0x9003},
      {"ld column 1000", 0x91F8},
      {"ld column 1011", 0x900B},
      {"st column 0011", 0x93F3},
      {"st column 1000", 0x9208},
      {"st column 1011", 0x920B},
      {"one-register column 0100", 0x9404},
      {"one-register column 0100", 0x95F4},
      {"1001 0101 .... 1000 beside reti", 0x9528},
      {"1001 0101 .... 1000 beside sleep", 0x9578},
      {"1001 0101 .... 1000 beside wdr", 0x95B8},
      {"1001 0100 .... 1001 beside eijmp", 0x9429},
      {"1001 0100 .... 1001", 0x94F9},
      {"1001 0101 .... 1001 beside eicall", 0x9529},
      {"1001 0101 .... 1011 below des", 0x950B},
      {"1001 0101 .... 1011", 0x95FB},
      {"bld with bit 3", 0xF808},
      {"bst with bit 3", 0xFA08},
      {"sbrc with bit 3", 0xFC08},
      {"sbrs with bit 3", 0xFE0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " 0x" << std::hex << c.word);
    const Instruction instruction = DecodeInstruction(c.word, 0);
    EXPECT_EQ(instruction.kind, Kind::kInvalid);
    EXPECT_EQ(instruction.words, 1);
    EXPECT_EQ(instruction.data_write, -1);
  }
}

// The call and jmp words: 1001 010k kkkk 11xk.
bool IsCallOrJmp(unsigned word) { return (word & 0xFE0C) == 0x940C; }
// The 32-bit lds and sts: 1001 00sd dddd 0000.
bool IsLdsOrSts(unsigned word) { return (word & 0xFC0F) == 0x9000; }

TEST(AvrInstruction, DecodesEveryWord) {
  int invalid = 0;
  for (unsigned word = 0; word <= 0xFFFF; ++word) {
    const auto w = static_cast<std::uint16_t>(word);
    const Instruction low = DecodeInstruction(w, 0x0000);
    const Instruction high = DecodeInstruction(w, 0xFFFF);
    SCOPED_TRACE(::testing::Message() << "0x" << std::hex << word);
    ASSERT_TRUE(low.words == 1 || low.words == 2);
    ASSERT_EQ(low.words == 2, IsCallOrJmp(word) || IsLdsOrSts(word));
    ASSERT_EQ(low.kind, high.kind);
    ASSERT_EQ(low.words, high.words);
    if (low.words == 1) {
      // Only a two-word instruction reads the word after it.
      ASSERT_EQ(low.target, high.target);
      ASSERT_EQ(low.data_write, high.data_write);
    }
    const bool is_out = (word & 0xF800) == 0xB800;
    const bool is_sts = (word & 0xFE0F) == 0x9200;
    ASSERT_EQ(low.data_write != -1 || high.data_write != -1, is_out || is_sts);
    if (low.kind == Kind::kInvalid) ++invalid;
  }
  // 255 words of 0000 0000 beside nop; the columns 0011, 1000 and 1011 of
  // 32 registers each, for loads and for stores; the one-register column
  // 0100; the 7 words of 1001 0101 .... 1000 beside its 9 instructions, the
  // 28 of the 1001 column beside ijmp, eijmp, icall and eicall, the 16 of
  // 1001 0101 .... 1011; bld, bst, sbrc and sbrs with bit 3 set.
  EXPECT_EQ(invalid, 255 + 2 * 3 * 32 + 32 + 7 + 28 + 16 + 4 * 256);
}

}  // namespace
}  // namespace quorvane
