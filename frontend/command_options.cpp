#include "frontend/command_options.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace quorvane {

namespace {

constexpr std::string_view kListingOption = "--listing";
constexpr std::string_view kOutputOption = "--output";
constexpr std::string_view kMemoryOption = "--memory";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The long option `word` spells, with its value after "=" if any: "--output"
// and "--output=a.map" both name --output.
bool IsLongOption(std::string_view word, std::string_view option) {
  return word == option ||
         (StartsWith(word, option) && word[option.size()] == '=');
}

}  // namespace

CommandOptions ParseCommandOptions(const std::vector<std::string>& words,
                                   bool slash_question_is_help) {
  CommandOptions options;
  RunArguments& run = options.run;
  std::string path;
  bool path_given = false;
  const auto add_to_path = [&](std::string_view word) {
    if (path_given) path += ' ';
    path += word;
    path_given = true;
  };
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (options_ended || word.empty() ||
        (word[0] != '-' && !(slash_question_is_help && word == "/?"))) {
      add_to_path(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
    } else if (word == "--help" || word == "-h" || word == "/?") {
      options.action = CommandOptions::Action::kHelp;
      return options;
    } else if (word == "--labels-only") {
      run.labels_only = true;
    } else if (word == "--check-stack") {
      run.check_stack = true;
    } else if (IsLongOption(word, kMemoryOption)) {
      // Its file is optional, so, as getopt has it, only "=" gives one: in
      // "--memory x.json" the second word is a path word.
      std::string_view value;
      if (word.size() > kMemoryOption.size()) {
        value = word.substr(kMemoryOption.size() + 1);
        if (value.empty()) {
          run.usage_error =
              "option '" + std::string(kMemoryOption) + "' needs a file name";
          return options;
        }
      }
      run.memory = true;
      run.memory_path = std::string(value);
    } else if (word == "--version") {
      options.action = CommandOptions::Action::kVersion;
      return options;
    } else if (word == "-o" || IsLongOption(word, kOutputOption) ||
               IsLongOption(word, kListingOption)) {
      const bool listing = IsLongOption(word, kListingOption);
      const std::size_t equals = word.find('=');
      const std::string_view name = word.substr(0, equals);
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        value = words[++i];
      }
      // An empty name is never meant: it would open or create nothing.
      if (value.empty()) {
        run.usage_error =
            "option '" + std::string(name) + "' needs a file name";
        return options;
      }
      (listing ? run.listing : run.map) = std::string(value);
    } else if (StartsWith(word, "--")) {
      run.usage_error = "unknown option '" + std::string(word) + "'";
      return options;
    } else {
      // A single dash starts no option but -o and -h: "-old.asm" is a path.
      add_to_path(word);
    }
  }
  // The text alone counts: an empty word stands for no path, as it always
  // has.
  if (!path.empty() && !run.listing.empty()) {
    run.usage_error = "a path ('" + path +
                      "') and --listing given together; give one of them";
    return options;
  }
  run.argument = std::move(path);
  return options;
}

}  // namespace quorvane
