#include "runtime/text_file.h"

#include <filesystem>
#include <regex>

#include "runtime/file_error.h"
#include "tests/system_errors.h"
#include "tests/temp_dir.h"

namespace quorvane {
namespace {

class TextFileTest : public TempDirTest {};

TEST_F(TextFileTest, ReaderReadsLinesAndNamesFileInErrors) {
  WriteFile(Path("a.lst"), "one\r\ntwo");
  TextFileReader reader(Path("a.lst"));
  EXPECT_EQ(reader.size(), 8u);
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(reader.ReadLine(&line));
  reader.Close();

  struct Case {
    std::string path;
    int error;
  };
  std::filesystem::create_directory(FsPath(Path("dir.lst")));
  const Case cases[] = {
      {Path("missing.lst"), kFileNotFound},
      {Path("nodir/a.lst"), kPathNotFound},
      {Path("dir.lst"), kIsDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TextFileReader failing(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const FileError& e) {
      EXPECT_EQ(e.what(),
                "cannot open '" + c.path + "': " + SystemErrorText(c.error));
    }
  }
}

TEST_F(TextFileTest, ReplacementTakesEffectOnlyOnCommit) {
  ForEachTemporaryKind([this](bool named) {
    WriteFile(Path("m.map"), "old map that is longer than the new one");
    {
      ReplacementFile file(Path("m.map"));
      file.WriteLine("abandoned");
      // Only a temporary without a name (Linux) is not in the folder.
#ifdef _WIN32
      const bool listed = true;
#else
      const bool listed = named;
#endif
      const std::regex while_writing(listed ? "m\\.map m\\.map\\.\\w+ "
                                            : "m\\.map ");
      EXPECT_TRUE(std::regex_match(Listing(), while_writing)) << Listing();
    }
    EXPECT_EQ(ReadFile(Path("m.map")),
              "old map that is longer than the new one");
    EXPECT_EQ(Listing(), "m.map ");

    ReplacementFile file(Path("m.map"));
    file.WriteLine("new");
    file.WriteLine("");
    file.Commit();
    EXPECT_EQ(ReadFile(Path("m.map")), "new\r\n\r\n");
    EXPECT_EQ(Listing(), "m.map ");
  });
}

TEST_F(TextFileTest, ReplacementRefusesDirectory) {
  std::filesystem::create_directory(FsPath(Path("m.map")));
  try {
    ReplacementFile file(Path("m.map"));
    ADD_FAILURE() << "created a map over a directory";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(), "cannot create '" + Path("m.map") + "': " +
                            SystemErrorText(kIsDirectory));
  }
  EXPECT_EQ(Listing(), "m.map ");
}

TEST_F(TextFileTest, NonAsciiPathsRoundTrip) {
  // Cyrillic and a character outside the Basic Multilingual Plane, which
  // takes two UTF-16 units on Windows.
  const std::string dir = Path("Проекты \xF0\x9F\x93\x81");
  std::filesystem::create_directory(FsPath(dir));
  WriteFile(dir + "/main.lst", "x:\n");
  TextFileReader reader(dir + "/main.lst");
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "x:");
  reader.Close();
  ReplacementFile file(dir + "/main.map");
  file.WriteLine("y");
  file.Commit();
  EXPECT_EQ(ReadFile(dir + "/main.map"), "y\r\n");
}

}  // namespace
}  // namespace quorvane
