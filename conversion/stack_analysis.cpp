/*
 * Works out how deep the stack of an AVR program can go, from the listing's words, for reset and
 * for each interrupt vector with a handler of its own. The constructor indexes the listed words by
 * address. Run marks what each entry reaches, then walks every entry and every subroutine found on
 * the way, each once, noting depths, calls and reasons the depth cannot be told. Solve then adds
 * callee depths to callers, deepest first. Reasons live once in reasons_ and are shared by index
 * among functions, entries and the report.
 */
#include "conversion/stack_analysis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "avr/avr_instruction.h"

namespace quorvane {

namespace {

// How many times, at most, the walks of the subroutines may visit each word
// between them: code that subroutines share by jumping into each other's
// middle is walked once for each of them, and a listing made to share it
// endlessly would otherwise take time in proportion to the square of its
// words.
constexpr std::uint64_t kVisitsPerWord = 64;

// The buffer fits any 32-bit value: "0x%04X" pads to four digits, so 0x1A gives "0x001A" and
// larger values simply grow.
std::string Hex(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
  return text;
}

// Only these four encodings get a name; any other word gives an empty string.
const char* MnemonicOf(std::uint16_t word) {
  switch (word) {
    case 0x9509: return "icall";
    case 0x9519: return "eicall";
    case 0x9409: return "ijmp";
    case 0x9419: return "eijmp";
    default: return "";
  }
}

// Every per-address table is sized to the same limit, so a single Listed check guards indexing
// into all of them.
class Analysis {
 public:
  // flash_size is in bytes, so it is halved into words. Parts over 128 KiB push three-byte return
  // addresses. Without a part, flash_words_ stays 0, which means no clipping here and no wrap in
  // TargetOf.
  Analysis(const ProgramCode& code, const AvrPart* part)
      : code_(code), part_(part) {
    if (part_ != nullptr) {
      flash_words_ = part_->flash_size / 2;
      return_bytes_ = part_->flash_size > 128 * 1024 ? 3 : 2;
    }
    // Words beyond the part's flash are none of the part's.
    std::uint32_t limit =
        code.words.empty() ? 0 : code.words.back().address + 1;
    // For example, words ending at 0x7FFF give a limit of 0x8000, which a part of 0x4000 words
    // clips to 0x4000.
    if (flash_words_ > 0) limit = std::min(limit, flash_words_);
    // A gap in the listing keeps -1 here, and Listed treats it as no code.
    position_.assign(limit, -1);
    for (std::size_t i = 0; i < code.words.size(); ++i) {
      // The break relies on words being sorted by address: every later word lies beyond the limit
      // too.
      if (code.words[i].address >= limit) break;
      position_[code.words[i].address] = static_cast<std::int32_t>(i);
    }
    // Flags addresses the listing gives two different words for; Walk looks up the conflicting
    // word's line only where a flag is set.
    conflicted_.assign(limit, 0);
    for (const CodeWord& conflict : code.conflicts) {
      if (conflict.address < limit) conflicted_[conflict.address] = 1;
    }
    // called_ is not sized here; Run sizes it before Reach fills it.
    function_at_.assign(limit, -1);
    owner_.assign(limit, -1);
    stamp_.assign(limit, -1);
    depth_at_.assign(limit, 0);
  }

  StackReport Run(std::optional<std::uint32_t> free);

 private:
  enum class Mode { kMain, kHandler, kSubroutine };

  // depth is relative to the caller's start, so Solve can add it to the caller's own offset.
  struct Call {
    std::uint32_t address;  // of the call, or of the jump for a tail
    std::int32_t depth;     // before it
    std::size_t callee;
    bool tail;              // a jump or fall-through into another's start
  };

  // peak is the highest depth the function's own pushes reach. depth adds the deepest call chain
  // on top of that, and best_call indexes that chain's call in calls, or is -1 where the
  // function's own peak wins.
  struct Function {
    std::uint32_t start;
    Mode mode;
    std::int32_t peak = 0;
    std::vector<Call> calls;
    std::vector<std::size_t> reasons;
    // A sei the function or a subroutine it calls executes, as a reason
    // not yet given; nullptr where there is none.
    const CodeWord* sei = nullptr;
    // Worked out once the calls are.
    int state = 0;  // 0 not yet, 1 under way, 2 done
    std::int64_t depth = 0;
    std::int64_t best_call = -1;
    // Its place on Solve's stack while under way.
    std::size_t frame = 0;
  };

  // Takes a signed 64-bit address so that address + 1 at the top, or a negative target, fails the
  // check instead of wrapping.
  bool Listed(std::int64_t address) const {
    return address >= 0 && address < static_cast<std::int64_t>(position_.size()) &&
           position_[static_cast<std::size_t>(address)] >= 0;
  }
  // The address must be Listed; it has no check of its own.
  const CodeWord& WordAt(std::uint32_t address) const {
    return code_.words[static_cast<std::size_t>(position_[address])];
  }
  // Passes the following word so two-word instructions decode fully; with nothing listed after, 0
  // is passed instead.
  Instruction DecodeAt(std::uint32_t address) const {
    const std::uint16_t next =
        Listed(std::int64_t{address} + 1) ? WordAt(address + 1).word : 0;
    return DecodeInstruction(WordAt(address).word, next);
  }
  // Where a jump, call or branch at `address` goes; relative ones wrap
  // around the part's flash, as its program counter does.
  std::int64_t TargetOf(std::uint32_t address, const Instruction& in) const {
    if (!in.relative) return in.target;
    std::int64_t target = std::int64_t{address} + 1 + in.target;
    if (flash_words_ > 0) {
      const std::int64_t words = flash_words_;
      // With 0x4000 words, a relative -3 at address 1 gives 1 + 1 - 3 = -1, which becomes 16383.
      // Without a part, the -1 stays and Listed rejects it.
      target = ((target % words) + words) % words;
    }
    return target;
  }
  // Binary search, so it needs labels sorted by address; an address with no label gives an empty
  // string.
  std::string LabelAt(std::uint32_t address) const {
    auto found = std::lower_bound(
        code_.labels.begin(), code_.labels.end(), address,
        [](const CodeLabel& label, std::uint32_t a) { return label.address < a; });
    if (found == code_.labels.end() || found->address != address) return {};
    return found->name;
  }
  // Falls back to the start's hex address when there is no label.
  std::string NameOf(std::size_t function) const {
    std::string label = LabelAt(functions_[function].start);
    return label.empty() ? Hex(functions_[function].start) : label;
  }

  std::size_t Reason(std::uint32_t address, std::uint64_t line,
                     std::string text);
  std::size_t ReasonAt(std::uint32_t address, std::string text) {
    return Reason(address, WordAt(address).line, std::move(text));
  }

  // The successors of the instruction at `address` for the flow alone,
  // each with what leads there ("jump", "fall-through").
  struct Edge {
    std::int64_t to;
    const char* how;
  };
  std::size_t Successors(std::uint32_t address, const Instruction& in,
                         Edge out[2]) const;

  void Reach(std::uint32_t start, std::int32_t owner);
  std::size_t FunctionAt(std::uint32_t start, Mode mode);
  void Walk(std::size_t function);
  void Solve(std::size_t root);
  void ReasonsOf(std::size_t root, bool handler, std::vector<std::size_t>* out);
  std::vector<StackStep> PathOf(std::size_t root) const;

  const ProgramCode& code_;
  const AvrPart* const part_;
  std::uint32_t flash_words_ = 0;
  std::uint32_t return_bytes_ = 2;
  // Each address's index in code_.words, or -1.
  std::vector<std::int32_t> position_;
  std::vector<std::uint8_t> conflicted_;
  // The subroutine that starts at each address, or -1.
  std::vector<std::int32_t> function_at_;
  // What reached each address first: 0 reset, a vector's number, or -1.
  std::vector<std::int32_t> owner_;
  // The function whose walk visited each address last, and the depth it
  // found there.
  std::vector<std::int32_t> stamp_;
  std::vector<std::int32_t> depth_at_;
  std::vector<std::uint8_t> called_;
  std::vector<Function> functions_;
  std::vector<StackReason> reasons_;
  std::unordered_map<std::string, std::size_t> reason_index_;
  std::uint64_t visits_ = 0;
  bool too_tangled_ = false;
};

// Keyed by address and text, so a problem met by several walks, or found twice, is stored once.
// Every caller then gets the same index, which later deduplication relies on.
std::size_t Analysis::Reason(std::uint32_t address, std::uint64_t line,
                             std::string text) {
  std::string key = std::to_string(address) + ":" + text;
  auto found = reason_index_.find(key);
  if (found != reason_index_.end()) return found->second;
  reasons_.push_back({line, address, std::move(text)});
  reason_index_.emplace(std::move(key), reasons_.size() - 1);
  return reasons_.size() - 1;
}

// A call is treated as plain fall-through here; callees are followed separately in Reach and Walk.
std::size_t Analysis::Successors(std::uint32_t address, const Instruction& in,
                                 Edge out[2]) const {
  // Adds the instruction's size, so a two-word instruction steps over its second word.
  const std::int64_t next = std::int64_t{address} + in.words;
  switch (in.kind) {
    case InstructionKind::kInvalid:
    case InstructionKind::kIndirectJump:
    case InstructionKind::kReturn:
    case InstructionKind::kInterruptReturn:
      // These end the flow: nothing the listing shows tells where they go.
      return 0;
    case InstructionKind::kJump:
      out[0] = {TargetOf(address, in), "jump"};
      return 1;
    case InstructionKind::kBranch:
      out[0] = {next, "fall-through"};
      out[1] = {TargetOf(address, in), "branch"};
      return 2;
    // Where a skip lands depends on the skipped instruction's size. A skip at 0x10 over a two-word
    // call at 0x11 lands at 0x13.
    case InstructionKind::kSkip: {
      out[0] = {next, "fall-through"};
      // With nothing listed after, only the fall-through is returned, and Walk reports the missing
      // code.
      if (!Listed(next)) return 1;
      const Instruction skipped = DecodeAt(static_cast<std::uint32_t>(next));
      out[1] = {next + skipped.words, "skip"};
      return 2;
    }
    default:
      out[0] = {next, "fall-through"};
      return 1;
  }
}

// Marks what the code from `start` reaches as ordinary code, calls
// followed, as `owner`'s, and every subroutine it calls.
void Analysis::Reach(std::uint32_t start, std::int32_t owner) {
  // Depth-first with an explicit stack. The first owner to reach an address keeps it, so code
  // reset reaches is reset's, and Run skips any vector whose slot is already owned.
  std::vector<std::uint32_t> work{start};
  while (!work.empty()) {
    const std::uint32_t address = work.back();
    work.pop_back();
    if (owner_[address] >= 0) continue;
    owner_[address] = owner;
    const Instruction in = DecodeAt(address);
    // A slot that holds the second word of an instruction is that
    // instruction's, no handler's.
    if (in.words == 2 && Listed(std::int64_t{address} + 1) &&
        owner_[address + 1] < 0) {
      owner_[address + 1] = owner;
    }
    Edge edges[2];
    const std::size_t count = Successors(address, in, edges);
    for (std::size_t i = 0; i < count; ++i) {
      if (Listed(edges[i].to)) {
        work.push_back(static_cast<std::uint32_t>(edges[i].to));
      }
    }
    // Callees are followed with the same owner and marked in called_, which is how Walk later
    // tells a subroutine's start reached by a jump.
    if (in.kind == InstructionKind::kCall) {
      const std::int64_t target = TargetOf(address, in);
      if (Listed(target)) {
        called_[static_cast<std::size_t>(target)] = 1;
        work.push_back(static_cast<std::uint32_t>(target));
      }
    }
  }
}

// Subroutines are shared by start address. The main program and handlers always get a fresh entry.
std::size_t Analysis::FunctionAt(std::uint32_t start, Mode mode) {
  if (mode == Mode::kSubroutine && function_at_[start] >= 0) {
    return static_cast<std::size_t>(function_at_[start]);
  }
  Function function;
  function.start = start;
  function.mode = mode;
  functions_.push_back(std::move(function));
  const std::size_t index = functions_.size() - 1;
  if (mode == Mode::kSubroutine) {
    function_at_[start] = static_cast<std::int32_t>(index);
  }
  return index;
}

// Follows one subroutine, the main program or a handler from its start to
// its returns, keeping the depth at each instruction relative to the start,
// and notes its calls, to be worked out after.
void Analysis::Walk(std::size_t index) {
  const std::uint32_t start = functions_[index].start;
  const Mode mode = functions_[index].mode;
  const auto id = static_cast<std::int32_t>(index);
  std::vector<std::pair<std::uint32_t, std::int32_t>> work{{start, 0}};
  // The budget counts visits_ across all walks. For example, 1000 words give 64 × 1016 = 65,024
  // visits before every walk stops.
  const std::uint64_t most_visits =
      kVisitsPerWord * (code_.words.size() + 16);
  auto reason = [&](std::size_t r) { functions_[index].reasons.push_back(r); };
  while (!work.empty()) {
    const auto [address, depth] = work.back();
    work.pop_back();
    // Each address keeps the first depth this walk found there; a second path at another depth
    // means the depth is not fixed.
    if (stamp_[address] == id) {
      if (depth_at_[address] != depth) {
        const std::int32_t low = std::min(depth, depth_at_[address]);
        const std::int32_t high = std::max(depth, depth_at_[address]);
        reason(ReasonAt(address, "reached with stack depths " +
                                     std::to_string(low) + " and " +
                                     std::to_string(high)));
      }
      continue;
    }
    // Another subroutine's start, reached without a call (a jump to a
    // shared tail, a fall-through into the next subroutine): its code is
    // walked once, as its own, and counts here from this depth.
    if (address != start && called_[address]) {
      const std::size_t callee = FunctionAt(address, Mode::kSubroutine);
      functions_[index].calls.push_back({address, depth, callee, true});
      stamp_[address] = id;
      depth_at_[address] = depth;
      continue;
    }
    stamp_[address] = id;
    depth_at_[address] = depth;
    // Stops this walk, and Run then walks no further functions.
    if (++visits_ > most_visits) {
      too_tangled_ = true;
      return;
    }
    const Instruction in = DecodeAt(address);
    // Checks both this word and a two-word instruction's second word. The lookup always succeeds,
    // because conflicted_ is only set from code_.conflicts.
    if (conflicted_[address] ||
        (in.words == 2 && address + 1 < conflicted_.size() &&
         conflicted_[address + 1])) {
      const std::uint32_t at = conflicted_[address] ? address : address + 1;
      auto conflict = std::lower_bound(
          code_.conflicts.begin(), code_.conflicts.end(), at,
          [](const CodeWord& word, std::uint32_t a) { return word.address < a; });
      reason(Reason(at, conflict->line,
                    "two different words listed for " + Hex(at)));
    }
    if (in.words == 2 && !Listed(std::int64_t{address} + 1)) {
      reason(ReasonAt(address, "fall-through to " + Hex(address + 1) +
                                   ", where no code is listed"));
    }
    // after is the depth once this instruction has run; the instruction's successors start from
    // it.
    std::int32_t after = depth;
    switch (in.kind) {
      case InstructionKind::kInvalid: {
        reason(ReasonAt(address, Hex(address) + " holds " +
                                     Hex(WordAt(address).word) +
                                     ", a word that is no instruction"));
        break;
      }
      case InstructionKind::kPush:
        ++after;
        break;
      case InstructionKind::kPop:
        --after;
        break;
      case InstructionKind::kPlain:
        // A write to either byte of the stack pointer resets the baseline in the main program,
        // where start-up sets it. Anywhere else it makes the depth unknowable.
        if (in.data_write == kStackPointerLow ||
            in.data_write == kStackPointerHigh) {
          if (mode == Mode::kMain) {
            after = 0;
          } else {
            reason(ReasonAt(address, "stack pointer written outside start-up"));
          }
        }
        break;
      // Only the depth before the call is kept; the return address and the callee's depth are
      // added in Solve.
      case InstructionKind::kCall: {
        const std::int64_t target = TargetOf(address, in);
        if (Listed(target)) {
          const std::size_t callee = FunctionAt(
              static_cast<std::uint32_t>(target), Mode::kSubroutine);
          functions_[index].calls.push_back({address, depth, callee, false});
        } else {
          // Masked to 32 bits so that a negative target, possible without a part, still prints.
          reason(ReasonAt(address, "call to " +
                                       Hex(static_cast<std::uint32_t>(
                                           target & 0xFFFFFFFF)) +
                                       ", where no code is listed"));
        }
        break;
      }
      case InstructionKind::kIndirectCall:
      case InstructionKind::kIndirectJump: {
        const bool call = in.kind == InstructionKind::kIndirectCall;
        reason(ReasonAt(address, std::string(call ? "indirect call ("
                                                  : "indirect jump (") +
                                     MnemonicOf(WordAt(address).word) + ")"));
        break;
      }
      case InstructionKind::kReturn:
      case InstructionKind::kInterruptReturn: {
        const char* what =
            in.kind == InstructionKind::kReturn ? "ret" : "reti";
        if (mode == Mode::kMain) {
          reason(ReasonAt(address, std::string(what) +
                                       " on the main program's level, where "
                                       "nothing called"));
        } else if (depth != 0) {
          reason(ReasonAt(
              address,
              std::string(what) + " with the stack not back where its " +
                  (mode == Mode::kHandler ? "handler" : "subroutine") +
                  " began (" + (depth > 0 ? "+" : "") +
                  std::to_string(depth) + " bytes)"));
        }
        break;
      }
      case InstructionKind::kSetInterrupts:
        // Only the first sei in a handler or subroutine is kept; the main program's sei is no
        // problem.
        if (mode != Mode::kMain && functions_[index].sei == nullptr) {
          functions_[index].sei = &WordAt(address);
        }
        break;
      default:
        break;
    }
    // peak takes after, so a push at depth 3 makes the peak 4 even when a pop follows.
    if (after > functions_[index].peak) functions_[index].peak = after;
    Edge edges[2];
    const std::size_t count = Successors(address, in, edges);
    // A skip with a single successor means nothing is listed after it, so the skipped word cannot
    // be sized.
    if (in.kind == InstructionKind::kSkip && count == 1) {
      reason(ReasonAt(address, "skip over " +
                                   Hex(address + in.words) +
                                   ", where no code is listed"));
    }
    // Each unlisted successor becomes a reason, named by how it is reached, such as "branch to
    // 0x0123".
    for (std::size_t i = 0; i < count; ++i) {
      if (Listed(edges[i].to)) {
        work.push_back({static_cast<std::uint32_t>(edges[i].to), after});
      } else {
        reason(ReasonAt(
            address, std::string(edges[i].how) + " to " +
                         Hex(static_cast<std::uint32_t>(edges[i].to &
                                                        0xFFFFFFFF)) +
                         ", where no code is listed"));
      }
    }
  }
}

// Works out each function's depth from its callees', deepest first, with
// no recursion of its own: a listing's call chains may be long.
void Analysis::Solve(std::size_t root) {
  if (functions_[root].state == 2) return;
  struct Frame {
    std::size_t function;
    std::size_t next_call;
  };
  std::vector<Frame> stack{{root, 0}};
  functions_[root].state = 1;
  functions_[root].frame = 0;
  while (!stack.empty()) {
    // These references are not used after push_back moves the stack, since the loop continues at
    // once.
    Frame& frame = stack.back();
    Function& function = functions_[frame.function];
    if (frame.next_call < function.calls.size()) {
      const Call& call = function.calls[frame.next_call++];
      Function& callee = functions_[call.callee];
      // An unvisited callee is pushed and solved before its caller resumes with its next call.
      if (callee.state == 0) {
        callee.state = 1;
        callee.frame = stack.size();
        stack.push_back({call.callee, 0});
      } else if (callee.state == 1) {
        // The cycle runs from the callee's frame to this one; a long one
        // is named by its ends.
        const std::size_t first = callee.frame;
        const std::size_t length = stack.size() - first;
        std::string cycle;
        for (std::size_t i = first; i < stack.size(); ++i) {
          if (length > 8 && i == first + 4) {
            cycle += "... (" + std::to_string(length - 6) + " more) -> ";
            i = stack.size() - 3;
          }
          cycle += NameOf(stack[i].function) + " -> ";
        }
        cycle += NameOf(call.callee);
        // The reason goes to the caller that closes the cycle. ReasonsOf reaches it from every
        // root that runs into the cycle.
        function.reasons.push_back(
            ReasonAt(call.address, "recursion: " + cycle));
      }
      continue;
    }
    // All callees are done, or under way in a cycle already reported.
    std::int64_t depth = std::max<std::int32_t>(0, function.peak);
    std::int64_t best = -1;
    for (std::size_t i = 0; i < function.calls.size(); ++i) {
      const Call& call = function.calls[i];
      const Function& callee = functions_[call.callee];
      // Callees still under way belong to a reported cycle, so their depth is left out.
      if (callee.state != 2) continue;
      if (function.sei == nullptr) function.sei = callee.sei;
      // For example, a call at depth 3 on a part with two-byte returns into a callee of depth 5
      // gives 3 + 2 + 5 = 10. A tail call adds no return bytes.
      const std::int64_t through =
          call.depth + (call.tail ? 0 : return_bytes_) + callee.depth;
      // Of two chains as deep, the one through the lower address; a chain
      // of calls before a depth the function reaches on its own.
      const bool lower =
          best < 0 ||
          callee.start <
              functions_[function.calls[static_cast<std::size_t>(best)].callee]
                  .start;
      if (through > depth || (through == depth && lower)) {
        depth = through;
        best = static_cast<std::int64_t>(i);
      }
    }
    function.depth = depth;
    function.best_call = best;
    function.state = 2;
    stack.pop_back();
  }
}

// The reasons of the code `root` runs, its callees' included, each once.
void Analysis::ReasonsOf(std::size_t root, bool handler,
                         std::vector<std::size_t>* out) {
  std::vector<std::uint8_t> seen(functions_.size(), 0);
  std::vector<std::size_t> work{root};
  seen[root] = 1;
  while (!work.empty()) {
    const std::size_t index = work.back();
    work.pop_back();
    for (std::size_t r : functions_[index].reasons) out->push_back(r);
    for (const Call& call : functions_[index].calls) {
      if (!seen[call.callee]) {
        seen[call.callee] = 1;
        work.push_back(call.callee);
      }
    }
  }
  const Function& function = functions_[root];
  // Reported only for handlers, once, at the sei found by Solve on the root or passed up from its
  // callees.
  if (handler && function.sei != nullptr) {
    out->push_back(Reason(function.sei->address, function.sei->line,
                          "sets the I flag in a handler (sei): interrupts "
                          "can nest"));
  }
  // Sorts by listing line, and by order found within a line. Equal indices end up adjacent, so
  // unique drops the repeats.
  std::sort(out->begin(), out->end(), [this](std::size_t a, std::size_t b) {
    const StackReason& x = reasons_[a];
    const StackReason& y = reasons_[b];
    return x.line != y.line ? x.line < y.line : a < b;
  });
  out->erase(std::unique(out->begin(), out->end()), out->end());
}

// Follows best_call from the root down the deepest chain, naming each callee's start with its
// label and line. The size cap allows at most one step per function.
std::vector<StackStep> Analysis::PathOf(std::size_t root) const {
  std::vector<StackStep> path;
  std::size_t index = root;
  while (functions_[index].best_call >= 0 &&
         path.size() < functions_.size()) {
    const Call& call = functions_[index].calls[static_cast<std::size_t>(
        functions_[index].best_call)];
    index = call.callee;
    const std::uint32_t start = functions_[index].start;
    path.push_back({LabelAt(start), start, WordAt(start).line});
  }
  return path;
}

StackReport Analysis::Run(std::optional<std::uint32_t> free) {
  StackReport report;
  report.free = free;
  // The return address size is reported only when the part is known.
  if (part_ != nullptr) report.return_address = return_bytes_;
  called_.assign(position_.size(), 0);

  // Reasons that stop any bound at all; if one is present, bounded starts false.
  std::vector<std::size_t> global;
  if (part_ == nullptr) {
    // Pushed first, so it is global[0]; the main entry relies on that below.
    global.push_back(Reason(0, 0,
                            "part not known: its vectors and return address "
                            "are unknown"));
  }
  if (code_.cut) {
    global.push_back(Reason(
        code_.cut->address, code_.cut->line,
        "code past the end of " +
            std::string(part_ != nullptr ? "the part's flash" : "any flash") +
            " at " + Hex(code_.cut->address)));
  }

  struct Candidate {
    std::uint32_t vector;
    std::uint32_t address;
  };
  std::vector<Candidate> entries;
  if (Listed(0)) {
    entries.push_back({0, 0});
    Reach(0, 0);
  } else {
    global.push_back(Reason(0, 0, "no code at address 0"));
  }
  // Where reset's own jump goes: a slot that jumps there restarts.
  std::optional<std::int64_t> reset_target;
  if (Listed(0)) {
    const Instruction first = DecodeAt(0);
    if (first.kind == InstructionKind::kJump) reset_target = TargetOf(0, first);
  }
  // A vector's slot is its number times the part's vector size; vector 3 with two-word vectors is
  // word 6. Slots that are unlisted, already reached, or that jump to 0 or to reset's target hold
  // no handler of their own.
  if (part_ != nullptr) {
    for (std::uint32_t vector = 1; vector < part_->vector_count; ++vector) {
      const std::uint32_t slot = vector * part_->vector_words;
      if (!Listed(slot) || owner_[slot] >= 0) continue;
      const Instruction in = DecodeAt(slot);
      if (in.kind == InstructionKind::kJump) {
        const std::int64_t target = TargetOf(slot, in);
        if (target == 0 || (reset_target && target == *reset_target)) continue;
      }
      entries.push_back({vector, slot});
      Reach(slot, static_cast<std::int32_t>(vector));
    }
  }

  // The walks.
  std::vector<std::size_t> roots;
  for (const Candidate& entry : entries) {
    roots.push_back(
        FunctionAt(entry.address, entry.vector == 0 ? Mode::kMain
                                                    : Mode::kHandler));
  }
  // functions_ grows as walks find subroutines; looping by index walks each one found, until the
  // budget runs out.
  for (std::size_t next = 0; next < functions_.size() && !too_tangled_;
       ++next) {
    Walk(next);
  }
  if (too_tangled_) {
    global.push_back(Reason(0, 0,
                            "code shared between subroutines too often to "
                            "follow"));
  }
  // All walks must be done first, since Solve reads every callee's calls and peak.
  for (std::size_t root : roots) Solve(root);

  std::optional<std::int64_t> main_depth;
  std::int64_t deepest_handler = 0;
  bool bounded = global.empty();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Candidate& candidate = entries[i];
    const std::size_t root = roots[i];
    const bool handler = candidate.vector != 0;
    StackEntry entry;
    entry.vector = candidate.vector;
    if (part_ != nullptr && part_->vector_names != nullptr &&
        candidate.vector < part_->vector_count) {
      entry.name = std::string(part_->vector_names[candidate.vector]);
    }
    if (entry.name.empty() && candidate.vector == 0) entry.name = "RESET";
    entry.address = candidate.address;
    const Instruction first = DecodeAt(candidate.address);
    // Where the slot jumps, the handler is named by the jump target's label; otherwise by the
    // slot's own label.
    entry.handler = first.kind == InstructionKind::kJump
                        ? LabelAt(static_cast<std::uint32_t>(
                              TargetOf(candidate.address, first) & 0xFFFFFFFF))
                        : LabelAt(candidate.address);
    std::vector<std::size_t> reasons;
    ReasonsOf(root, handler, &reasons);
    // Without a part, the main entry carries the unknown-part reason too.
    if (!handler && part_ == nullptr) reasons.insert(reasons.begin(), global[0]);
    for (std::size_t r : reasons) entry.reasons.push_back(reasons_[r]);
    if (reasons.empty() && !too_tangled_) {
      // A handler adds the return address the interrupt itself pushes: a handler depth of 6 gives
      // 8 with two-byte returns.
      const std::int64_t depth =
          functions_[root].depth + (handler ? return_bytes_ : 0);
      entry.depth = static_cast<std::uint32_t>(depth);
      entry.path = PathOf(root);
      if (handler) {
        deepest_handler = std::max(deepest_handler, depth);
      } else {
        main_depth = depth;
      }
    } else {
      bounded = false;
    }
    // Each entry's reasons also go into the report's list.
    for (std::size_t r : reasons) global.push_back(r);
    report.entries.push_back(std::move(entry));
  }
  // Removes repeats by index first, then puts the list in listing order.
  std::sort(global.begin(), global.end());
  global.erase(std::unique(global.begin(), global.end()), global.end());
  // In the listing's order; of one line's, the one found first.
  std::sort(global.begin(), global.end(), [this](std::size_t a, std::size_t b) {
    return reasons_[a].line != reasons_[b].line
               ? reasons_[a].line < reasons_[b].line
               : a < b;
  });
  for (std::size_t r : global) report.reasons.push_back(reasons_[r]);
  if (bounded && main_depth) {
    // One handler is counted on top of the main program. For example, main 12 and handlers 8 and
    // 10 give 22; with 100 free, the margin is 78.
    report.bound = static_cast<std::uint32_t>(*main_depth + deepest_handler);
    if (free) {
      report.margin = std::int64_t{*free} - std::int64_t{*report.bound};
    }
  }
  return report;
}

}  // namespace

// A fresh Analysis for each call, so no tables carry over from one listing to the next.
StackReport AnalyseStack(const ProgramCode& code, const AvrPart* part,
                         std::optional<std::uint32_t> free) {
  Analysis analysis(code, part);
  return analysis.Run(free);
}

}  // namespace quorvane
