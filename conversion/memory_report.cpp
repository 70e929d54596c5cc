#include "conversion/memory_report.h"

namespace quorvane {

ReportFormat ReportFormatForPath(std::string_view) { return ReportFormat::kText; }

std::string FormatMemoryReport(const MemoryReport&, ReportFormat) { return {}; }

}  // namespace quorvane
