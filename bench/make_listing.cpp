// Writes a made-up listing for the speed comparisons in bench/compare:
//   make_listing [--label-heavy] [--layout=STYLE] SIZE OUTPUT [SEED]
// SIZE is in bytes, or in KiB or MiB with a K or M after the number. The
// listing is shaped like real firmware, or with --label-heavy has a fifth of
// its bytes in label lines. It is plain and exactly SIZE bytes long (its last
// line may be cut), or with --layout laid out as the named assembler prints
// it: avrasm2-2.1, avrasm2-2.2, avra, gavrasm or xasmavr. Such a listing
// holds the assembler's header, messages and closing summary, and whole
// lines: it is SIZE bytes rounded up to the end of a part of the program,
// plus the summary, a few kilobytes at most.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/listing_generator.h"

namespace {

bool ParseSize(const char* text, std::size_t* size) {
  char* rest = nullptr;
  unsigned long long value = std::strtoull(text, &rest, 10);
  if (rest == text) return false;
  std::string unit = rest;
  if (unit == "K") {
    value <<= 10;
  } else if (unit == "M") {
    value <<= 20;
  } else if (!unit.empty()) {
    return false;
  }
  *size = static_cast<std::size_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto shape = quorvane::ListingShape::kFirmware;
  auto style = quorvane::ListingStyle::kPlain;
  bool usable = true;
  constexpr char kLayout[] = "--layout=";
  while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    if (std::strcmp(argv[1], "--label-heavy") == 0) {
      shape = quorvane::ListingShape::kLabelHeavy;
    } else if (std::strncmp(argv[1], kLayout, sizeof kLayout - 1) == 0) {
      usable =
          quorvane::ParseListingStyle(argv[1] + sizeof kLayout - 1, &style);
    } else {
      usable = false;
    }
    --argc;
    ++argv;
  }
  std::size_t size = 0;
  if (!usable || argc < 3 || argc > 4 || !ParseSize(argv[1], &size)) {
    std::fprintf(stderr,
                 "usage: make_listing [--label-heavy] "
                 "[--layout=avrasm2-2.1|avrasm2-2.2|avra|gavrasm|xasmavr] "
                 "SIZE[K|M] OUTPUT [SEED]\n");
    return 2;
  }
  std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  quorvane::ListingGenerator generator(seed, shape, style);
  bool plain = style == quorvane::ListingStyle::kPlain;
  std::string chunk;
  bool written = true;
  for (std::size_t left = size; left > 0 && written;) {
    chunk.clear();
    std::size_t want = std::size_t{1} << 20;
    // A listing in an assembler's style is cut only at the end of a part.
    if (!plain && left < want) want = left;
    generator.Append(want, &chunk);
    std::size_t n = chunk.size() < left || !plain ? chunk.size() : left;
    written = std::fwrite(chunk.data(), 1, n, out) == n;
    left -= n < left ? n : left;
  }
  if (written && !plain) {
    chunk.clear();
    generator.Finish(&chunk);
    written = std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
  }
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
