#ifndef QUORVANE_CONVERSION_MEMORY_REPORT_HTML_H_
#define QUORVANE_CONVERSION_MEMORY_REPORT_HTML_H_

#include <string>

#include "conversion/memory_report.h"

namespace quorvane {

/// The report as one HTML page that needs nothing beyond itself: the use
/// of each memory as bars, SRAM and EEPROM drawn along their addresses with
/// the free bytes and the stack, and the tables of the text report. What
/// FormatMemoryReport gives for ReportFormat::kHtml.
std::string FormatHtmlReport(const MemoryReport& report);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_MEMORY_REPORT_HTML_H_
