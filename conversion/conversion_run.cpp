#include "conversion/conversion_run.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion/derive_names.h"
#include "conversion/listing_scanner.h"
#include "conversion/map_writer.h"
#include "conversion/memory_report.h"
#include "runtime/file_identity.h"
#include "runtime/large_pages.h"
#include "runtime/text_file.h"

namespace quorvane {

namespace {

// A block can grow to at most half as large again as the listing: the line
// ":" and its LF become ":" CR LF. Reserving that much address space for
// each block up front means they are never moved as they grow, which would
// need twice their size in memory at once; pages are taken only as lines are
// appended, and large ones, since a fault per small page would cost as much
// as the scan. Where address space is scarce, or the system refuses, the
// blocks grow as usual.
void ReserveBlocks(std::uint64_t listing_size, RunFields* fields) {
  if (sizeof(std::size_t) < 8) return;
  std::uint64_t most = listing_size + listing_size / 2 + 2;
  try {
    for (std::string* block : {&fields->DsegLines, &fields->EsegLines}) {
      block->reserve(most);
      AdviseLargePages(block->data(), block->capacity());
    }
  } catch (const std::exception&) {
  }
}

// Adds `remark` to the run's note, after any made before.
void AddNote(std::string_view remark, std::string* note) {
  if (remark.empty()) return;
  if (!note->empty()) *note += "; ";
  *note += remark;
}

void Convert(const RunArguments& arguments, RunFields* fields,
             RunWindow* window, std::string* note, std::string* memory_text,
             std::string* stack_problem) {
  window->ClearText();
  window->PumpEvents();

  if (!arguments.usage_error.empty()) {
    throw std::runtime_error(arguments.usage_error);
  }
  // A listing named without a path gives the base path, so that its map is
  // written beside it; a path named outright replaces only its own.
  DerivedNames names = DeriveNames(
      arguments.listing.empty() ? arguments.argument : arguments.listing);
  fields->BaseName = std::move(names.BaseName);
  fields->ListPath =
      arguments.listing.empty() ? std::move(names.ListPath) : arguments.listing;
  fields->MapPath =
      arguments.map.empty() ? std::move(names.MapPath) : arguments.map;
  fields->DsegLines.clear();
  fields->EsegLines.clear();

  window->PrintLine(kPassLine);
  window->PrintLine(std::string(kLoadingPrefix) + fields->ListPath);

  MemoryReport report;
  {
    TextFileReader ListFile(fields->ListPath);
    ReserveBlocks(ListFile.size(), fields);
    if (arguments.memory || arguments.check_stack) {
      // One pass reads both, the map the same as without the report.
      if (ScanListingAndReport(&ListFile, arguments.labels_only,
                               &fields->DsegLines, &fields->EsegLines, &report)
              .empty()) {
        throw std::runtime_error(
            std::string(arguments.memory ? "cannot make the memory report"
                                         : "cannot check the stack") +
            ": the assembler that wrote '" + fields->ListPath +
            "' was not recognised");
      }
      report.listing = fields->ListPath;
      if (arguments.memory) AddNote(MemoryReportNote(report), note);
    } else if (!arguments.labels_only) {
      ScanListing(&ListFile, &fields->DsegLines, &fields->EsegLines);
    } else if (ScanListingLabelsOnly(&ListFile, &fields->DsegLines,
                                     &fields->EsegLines)
                   .empty()) {
      AddNote("the assembler that wrote '" + fields->ListPath +
                  "' was not recognised; the map holds every label line, as "
                  "without --labels-only",
              note);
    }
    ListFile.Close();
  }

  // Named outright, or reached through a link, the map may be the listing
  // itself, which replacing would lose.
  if (IsSameFile(fields->MapPath, fields->ListPath)) {
    throw std::runtime_error("cannot write the map to '" + fields->MapPath +
                             "': it is the listing '" + fields->ListPath + "'");
  }
  // So may the report be, or the map: one replacing the other would lose
  // it. Neither need exist yet (-o fw.map --memory=fw.map).
  const std::string& ReportPath = arguments.memory_path;
  const bool report_file = arguments.memory && !ReportPath.empty();
  if (report_file) {
    const std::string refused =
        "cannot write the memory report to '" + ReportPath + "': it is the ";
    if (IsSameFile(ReportPath, fields->ListPath)) {
      throw std::runtime_error(refused + "listing '" + fields->ListPath + "'");
    }
    if (WouldWriteSameFile(ReportPath, fields->MapPath)) {
      throw std::runtime_error(refused + "map '" + fields->MapPath + "'");
    }
  }
  std::string report_text;
  if (arguments.memory) {
    report_text =
        FormatMemoryReport(report, report_file ? ReportFormatForPath(ReportPath)
                                               : ReportFormat::kText);
  }

  // Each file is written beside its final name and only renamed into place
  // once complete, so a failure from here on leaves an earlier one intact.
  // Both are complete before either is renamed: a report that cannot be
  // written leaves the earlier map too.
  ReplacementFile MapFile(fields->MapPath);
  std::optional<ReplacementFile> ReportFile;
  if (report_file) ReportFile.emplace(ReportPath);
  window->PrintLine(std::string(kOutputPrefix) + fields->MapPath);
  WriteMap(&MapFile, fields->DsegLines, fields->EsegLines);
  if (ReportFile) ReportFile->Write(report_text);
  MapFile.Commit();
  if (ReportFile) ReportFile->Commit();

  window->PumpEvents();
  window->Unload();
  if (arguments.memory && !report_file) *memory_text = std::move(report_text);
  if (arguments.check_stack) *stack_problem = StackProblem(report.stack);
}

}  // namespace

std::string MemoryReportNote(const MemoryReport& report) {
  constexpr std::string_view kNoFigures =
      ": the memory report gives no capacity, use or free bytes";
  if (!report.device) {
    return "the listing does not name its part" + std::string(kNoFigures);
  }
  if (!report.segments[0].capacity) {
    return "the part '" + *report.device + "' is not known" +
           std::string(kNoFigures);
  }
  return {};
}

std::string StackProblem(const StackReport& stack) {
  if (stack.bound) {
    const std::string bound = std::to_string(*stack.bound);
    if (!stack.free) {
      return "the stack can take " + bound +
             " bytes, and SRAM's free bytes are not known";
    }
    if (stack.margin && *stack.margin < 0) {
      return "the stack can take " + bound + " bytes, " +
             std::to_string(-*stack.margin) + " more than the " +
             std::to_string(*stack.free) + " bytes SRAM has free";
    }
    return {};
  }
  std::string problem = "the stack's depth is not bounded";
  if (!stack.reasons.empty()) {
    const StackReason& first = stack.reasons.front();
    problem += ": ";
    if (first.line != 0) problem += "line " + std::to_string(first.line) + ": ";
    problem += first.text;
    if (stack.reasons.size() > 1) {
      problem += " (and " + std::to_string(stack.reasons.size() - 1) +
                 " more reasons)";
    }
  }
  return problem;
}

bool ConversionRun(const RunArguments& arguments, RunFields* fields,
                   RunWindow* window, std::string* error, std::string* note,
                   std::string* memory_text, std::string* stack_problem) {
  std::string unused_note;
  if (note == nullptr) note = &unused_note;
  note->clear();
  std::string unused_memory_text;
  if (memory_text == nullptr) memory_text = &unused_memory_text;
  memory_text->clear();
  std::string unused_stack_problem;
  if (stack_problem == nullptr) stack_problem = &unused_stack_problem;
  stack_problem->clear();
  try {
    Convert(arguments, fields, window, note, memory_text, stack_problem);
    return true;
  } catch (const std::bad_alloc&) {
    *error = "out of memory";
  } catch (const std::length_error&) {
    // A label block longer than a string can be, which on a 32-bit system
    // comes before memory runs out: the same lack of address space.
    *error = "out of memory";
  } catch (const std::exception& e) {
    *error = e.what();
  } catch (...) {
    *error = "unknown failure";
  }
  // The files were closed and the temporary removed as the failure unwound.
  try {
    window->PumpEvents();
    window->PrintLine(kErrorLine);
    window->PumpEvents();
  } catch (...) {
    // The window cannot show the failure; the caller still reports it.
  }
  return false;
}

}  // namespace quorvane
