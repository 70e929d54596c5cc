#include "conversion/layouts/layout_text.h"

namespace quorvane {

std::vector<std::string_view> FirstLines(std::string_view head,
                                         std::size_t most) {
  std::vector<std::string_view> lines;
  while (!head.empty() && lines.size() < most) {
    std::size_t end = head.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(head);
      break;
    }
    lines.push_back(head.substr(0, end));
    std::size_t next = end + 1;
    if (head[end] == '\r' && next < head.size() && head[next] == '\n') ++next;
    head.remove_prefix(next);
  }
  return lines;
}

std::string_view VersionAfter(std::string_view line, std::string_view word) {
  std::size_t at = line.find(word);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + word.size());
  std::size_t begin = rest.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  rest.remove_prefix(begin);
  return rest.substr(0, rest.find_first_of(" \t"));
}

}  // namespace quorvane
