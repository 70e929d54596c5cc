/*
 * Drives ParseCommandOptions through a table of cases, each giving the command-line words, whether
 * "/?" asks for help, and the action and run fields expected. The loop compares the action for
 * every case but the run fields only for runs, since help and version return before the path is
 * stored. The cases cover plain paths, the options and their values, help and version, and usage
 * errors, each traced through the parser's single pass over the words.
 */
#include "frontend/command_options.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ParseCommandOptions, ReadsOptionsAnywhereAndJoinsTheRest) {
  using Action = CommandOptions::Action;
  // The fields after usage_error have defaults, so a case that stops after usage_error leaves "/?"
  // a path word and expects no --memory and no memory file.
  struct Case {
    const char* name;
    std::vector<std::string> words;
    Action action;
    std::string argument;
    std::string listing;
    std::string map;
    // Empty when the command line can be used; otherwise the exact message, built from the option
    // as written, as in "option '-o' needs a file name".
    std::string usage_error;
    // Where "/?" asks for help, as on Windows.
    bool slash_question_is_help = false;
    bool memory = false;
    // Set only by "--memory=FILE"; a bare "--memory" leaves it empty even after an earlier one
    // gave a file.
    std::string memory_path;
  };
  // The shared tail of each missing-value message; the parser puts "option '<name>' " before it
  // with the name cut at any "=", so "--output=" reports '--output'.
  const std::string kNoValue = "needs a file name";
  // Traced examples: "-ofw.map" is a path because only the exact word "-o" is an option; after
  // "--" every word, "--help" included, joins the path with one blank; "--bogus" returns its error
  // before "--help" is read, so the action stays kRun.
  const Case cases[] = {
      // Every call without options reads as it always has.
      {"no words", {}, Action::kRun, "", "", "", ""},
      {"empty word", {""}, Action::kRun, "", "", "", ""},
      {"one path", {"src/main.asm"}, Action::kRun, "src/main.asm", "", "", ""},
      {"path in words", {"C:\\my", "files\\main.asm"}, Action::kRun,
       "C:\\my files\\main.asm", "", "", ""},
      {"single dash starts a path", {"-old.asm"}, Action::kRun, "-old.asm", "",
       "", ""},
      {"lone dash", {"-"}, Action::kRun, "-", "", "", ""},
      {"-o glued to its value is a path", {"-ofw.map"}, Action::kRun,
       "-ofw.map", "", "", ""},
      {"/? is a path on POSIX", {"/?"}, Action::kRun, "/?", "", "", ""},
      // The options.
      {"listing and map",
       {"--listing", "Debug/fw.production.lss", "-o", "Debug/fw.labels.map"},
       Action::kRun, "", "Debug/fw.production.lss", "Debug/fw.labels.map", ""},
      {"values after =",
       {"--listing=Debug/fw.lss", "--output=Debug/fw.labels.map"}, Action::kRun,
       "", "Debug/fw.lss", "Debug/fw.labels.map", ""},
      {"--output with a separate value", {"--output", "a b.map", "main"},
       Action::kRun, "main", "", "a b.map", ""},
      {"options after the path words", {"my", "files/main", "-o", "x.map"},
       Action::kRun, "my files/main", "", "x.map", ""},
      {"options between the path words", {"my", "-o", "x.map", "files/main"},
       Action::kRun, "my files/main", "", "x.map", ""},
      {"value beginning with a dash", {"-o", "-x.map", "main"}, Action::kRun,
       "main", "", "-x.map", ""},
      {"value holding =", {"--output=a=b.map"}, Action::kRun, "", "", "a=b.map",
       ""},
      {"later option wins", {"-o", "a.map", "--output", "b.map"}, Action::kRun,
       "", "", "b.map", ""},
      {"-- ends the options", {"--", "-old.asm"}, Action::kRun, "-old.asm", "",
       "", ""},
      {"option words after --", {"-o", "x.map", "--", "--help", "-o", "--"},
       Action::kRun, "--help -o --", "", "x.map", ""},
      {"-- alone", {"--"}, Action::kRun, "", "", "", ""},
      {"--memory alone", {"main.asm", "--memory"}, Action::kRun, "main.asm",
       "", "", "", false, true, ""},
      {"--memory=FILE", {"--memory=fw.memory.json", "main.asm"}, Action::kRun,
       "main.asm", "", "", "", false, true, "fw.memory.json"},
      // Its file is optional, so the next word is no value but a path word.
      {"--memory FILE", {"--memory", "fw.json"}, Action::kRun, "fw.json", "",
       "", "", false, true, ""},
      {"--memory among the other options",
       {"--labels-only", "--listing", "fw.lss", "--memory=fw.csv", "-o",
        "fw.labels.map"},
       Action::kRun, "", "fw.lss", "fw.labels.map", "", false, true, "fw.csv"},
      {"--memory value holding =", {"--memory=a=b.txt"}, Action::kRun, "", "",
       "", "", false, true, "a=b.txt"},
      {"later --memory=FILE wins", {"--memory=a.json", "--memory=b.csv"},
       Action::kRun, "", "", "", "", false, true, "b.csv"},
      {"later --memory drops the file", {"--memory=a.json", "--memory"},
       Action::kRun, "", "", "", "", false, true, ""},
      {"--memory after --", {"--", "--memory"}, Action::kRun, "--memory", "",
       "", ""},
      // Help and version.
      {"--help", {"--help"}, Action::kHelp, "", "", "", ""},
      {"-h", {"-h"}, Action::kHelp, "", "", "", ""},
      {"help among other words", {"main.asm", "-o", "x.map", "--help"},
       Action::kHelp, "", "", "", ""},
      {"--version", {"--version"}, Action::kVersion, "", "", "", ""},
      {"the first of help and version", {"--version", "-h"}, Action::kVersion,
       "", "", "", ""},
      {"/? on Windows", {"/?"}, Action::kHelp, "", "", "", "", true},
      {"/? after -- on Windows", {"--", "/?"}, Action::kRun, "/?", "", "", "",
       true},
      {"Windows path words", {"C:\\Проекты\\fw.asm", "-o", "C:\\a b\\fw.map"},
       Action::kRun, "C:\\Проекты\\fw.asm", "", "C:\\a b\\fw.map", "", true},
      // Usage errors.
      {"path and --listing", {"main.asm", "--listing", "fw.lss"}, Action::kRun,
       "", "fw.lss", "", "a path ('main.asm') and --listing given together; "
       "give one of them"},
      {"-o without its value", {"main", "-o"}, Action::kRun, "", "", "",
       "option '-o' " + kNoValue},
      {"--listing without its value", {"--listing"}, Action::kRun, "", "", "",
       "option '--listing' " + kNoValue},
      {"--output= empty", {"--output=", "main"}, Action::kRun, "", "", "",
       "option '--output' " + kNoValue},
      {"empty --listing value", {"--listing", ""}, Action::kRun, "", "", "",
       "option '--listing' " + kNoValue},
      {"--memory= empty", {"main", "--memory="}, Action::kRun, "", "", "",
       "option '--memory' " + kNoValue},
      {"--memory abbreviated", {"--mem"}, Action::kRun, "", "", "",
       "unknown option '--mem'"},
      {"--memory run on", {"--memoryfile"}, Action::kRun, "", "", "",
       "unknown option '--memoryfile'"},
      {"unknown long option", {"main", "--lsiting", "fw.lss"}, Action::kRun, "",
       "", "", "unknown option '--lsiting'"},
      {"abbreviation", {"--list=fw.lss"}, Action::kRun, "", "", "",
       "unknown option '--list=fw.lss'"},
      {"value for --help", {"--help=all"}, Action::kRun, "", "", "",
       "unknown option '--help=all'"},
      {"error before help", {"--bogus", "--help"}, Action::kRun, "", "", "",
       "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOptions options =
        ParseCommandOptions(c.words, c.slash_question_is_help);
    EXPECT_EQ(options.action, c.action);
    // Help and the version use nothing else.
    if (c.action != Action::kRun) continue;
    // Path words are joined with one blank even when options stand between them: "my", "-o",
    // "x.map", "files/main" gives "my files/main".
    EXPECT_EQ(options.run.argument, c.argument);
    EXPECT_EQ(options.run.listing, c.listing);
    EXPECT_EQ(options.run.map, c.map);
    // A usage error keeps the action kRun and leaves the fields set before it as they were, which
    // is why "path and --listing" still expects listing "fw.lss" and an empty argument.
    EXPECT_EQ(options.run.usage_error, c.usage_error);
    EXPECT_EQ(options.run.memory, c.memory);
    EXPECT_EQ(options.run.memory_path, c.memory_path);
  }
}

}  // namespace
}  // namespace quorvane
