// Runs an AVR program in simavr and prints the deepest its stack went, in
// bytes: what the stack test holds the stack analysis's bound against.
//
//   stack_sim PART FILE.hex CYCLES
//
// PART is simavr's name for the part ("atmega328p"); FILE.hex the program
// memory as an assembler writes it in Intel hex. The program runs from reset
// for CYCLES cycles, or until it stops sooner: it sleeps with interrupts off
// (done), or the core crashes. The part's timers run as on the chip, so the
// program's interrupts fire.
//
// The depth counts from where the program itself last set the stack pointer
// (out to SPL or SPH, or sts to their data addresses), as the analysis
// counts the main program from its start-up's writes: the depth is that SP
// value less the lowest SP seen after it. The SP is read after each step,
// and each step runs one instruction, then enters a due interrupt (which
// pushes the return address): no instruction pushes and pops at once, so no
// deeper point hides inside a step. A program that never writes SP counts
// from the SP reset leaves.
//
// Exit status 0 with the depth on stdout; 1 when the part is unknown, the
// file cannot be read or the core crashed; 2 on bad usage.

#include <sim_avr.h>
#include <sim_hex.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint16_t kSpLow = 0x5D;   // SPL's data address
constexpr std::uint16_t kSpHigh = 0x5E;  // SPH's

// simavr's messages go to stderr whatever their level: stdout holds the
// depth alone.
void LogToStderr(avr_t* avr, const int level, const char* format,
                 va_list args) {
  if (avr == nullptr || avr->log >= level) std::vfprintf(stderr, format, args);
}

// simavr sleeps in real time while the part sleeps; the run need not wait.
void SkipSleep(avr_t* /*avr*/, avr_cycle_count_t /*cycles*/) {}

std::uint16_t FlashWord(const avr_t* avr, std::uint32_t byte_address) {
  if (byte_address + 1 > avr->flashend) return 0xFFFF;
  return static_cast<std::uint16_t>(avr->flash[byte_address] |
                                    avr->flash[byte_address + 1] << 8);
}

// Whether the instruction at the byte address `pc` writes SPL or SPH.
bool WritesStackPointer(const avr_t* avr, std::uint32_t pc) {
  std::uint16_t word = FlashWord(avr, pc);
  if ((word & 0xF800) == 0xB800) {  // out A, Rr
    int io = ((word >> 5) & 0x30) | (word & 0x0F);
    return io + 0x20 == kSpLow || io + 0x20 == kSpHigh;
  }
  if ((word & 0xFE0F) == 0x9200) {  // sts k, Rr: k in the next word
    std::uint16_t address = FlashWord(avr, pc + 2);
    return address == kSpLow || address == kSpHigh;
  }
  return false;
}

std::uint16_t StackPointer(const avr_t* avr) {
  return static_cast<std::uint16_t>(avr->data[kSpLow] |
                                    avr->data[kSpHigh] << 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stack_sim PART FILE.hex CYCLES\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long long cycles = std::strtoull(argv[3], &end, 10);
  if (*argv[3] == '\0' || *end != '\0') {
    std::fprintf(stderr, "stack_sim: CYCLES is no number: '%s'\n", argv[3]);
    return 2;
  }
  avr_global_logger_set(LogToStderr);

  avr_t* avr = avr_make_mcu_by_name(argv[1]);
  if (avr == nullptr) {
    std::fprintf(stderr, "stack_sim: simavr knows no part '%s'\n", argv[1]);
    return 1;
  }
  avr_init(avr);
  avr->log = LOG_WARNING;
  avr->sleep = SkipSleep;
  if (avr->frequency == 0) avr->frequency = 8000000;

  // An assembler's .org leaves gaps; each run of bytes is a chunk of its
  // own, loaded where it belongs.
  ihex_chunk_p chunks = nullptr;
  int count = read_ihex_chunks(argv[2], &chunks);
  if (count <= 0) {
    std::fprintf(stderr, "stack_sim: cannot read '%s' as Intel hex\n",
                 argv[2]);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    if (chunks[i].baseaddr + chunks[i].size > avr->flashend + 1) {
      std::fprintf(stderr, "stack_sim: '%s' does not fit the flash of %s\n",
                   argv[2], argv[1]);
      return 1;
    }
    avr_loadcode(avr, chunks[i].data, chunks[i].size, chunks[i].baseaddr);
  }
  free_ihex_chunks(chunks);
  // Jumps beyond the loaded code are the program's own to make.
  avr->codeend = avr->flashend;

  std::uint16_t base = StackPointer(avr);
  std::uint16_t lowest = base;
  while (avr->cycle < cycles) {
    bool sets_base =
        avr->state == cpu_Running && WritesStackPointer(avr, avr->pc);
    int state = avr_run(avr);
    if (state == cpu_Crashed) {
      std::fprintf(stderr, "stack_sim: the core crashed at 0x%04x\n",
                   static_cast<unsigned>(avr->pc / 2));
      return 1;
    }
    std::uint16_t sp = StackPointer(avr);
    if (sets_base) {
      base = sp;
      lowest = sp;
    } else if (sp < lowest) {
      lowest = sp;
    }
    if (state == cpu_Done) break;
  }
  std::printf("%d\n", base - lowest);
  avr_terminate(avr);
  return 0;
}
