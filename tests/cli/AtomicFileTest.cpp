// AtomicFile: content appears at the final path complete or not at all.
#include "AtomicFile.h"

#include "CliError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ribbon::cli {
namespace {

class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name comes from a hash of the running test's name, so tests do not share files.
    // The name is the same on the next run, which is why SetUp clears the folder before creating
    // it.
    folder_ = std::filesystem::temp_directory_path() /
              ("ribbon-atomic-test-" +
               std::to_string(std::hash<std::string>()(
                   testing::UnitTest::GetInstance()->current_test_info()->name())));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts what lies directly in the folder, so a temporary file left beside the final one raises
  // the result above 1.
  int entries() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_),
                                          std::filesystem::directory_iterator()));
  }

  std::filesystem::path folder_;
};

TEST_F(AtomicFileTest, UncommittedContentNeverReachesTheFinalPath) {
  const std::filesystem::path path = folder_ / "route.geojson";
  // The unnamed stream closes at the end of the statement, so "old" is on disk before the
  // AtomicFile exists.
  std::ofstream(path) << "old";
  {
    // The block ends without commit(), so the destructor has run before the checks below it.
    AtomicFile file(path);
    file.write("new");
    EXPECT_EQ(read(path), "old");
  }
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(entries(), 1) << "the temporary file is removed";
}

TEST_F(AtomicFileTest, CommitReplacesTheOldFile) {
  const std::filesystem::path path = folder_ / "route.plan";
  std::ofstream(path) << "old";
  AtomicFile file(path);
  EXPECT_EQ(file.temporaryPath().extension(), ".plan") << "drivers choose by extension";
  EXPECT_EQ(file.temporaryPath().parent_path(), folder_) << "renamed within one folder";
  file.write("new");
  file.commit();
  EXPECT_EQ(read(path), "new");
  // Checked while `file` is still alive: commit() itself must leave no temporary file, not the
  // destructor.
  EXPECT_EQ(entries(), 1);
}

TEST_F(AtomicFileTest, MissingFolderIsNamed) {
  try {
    // SetUp never creates "nowhere", and nothing is written or committed here, so the constructor
    // itself has to throw.
    AtomicFile file(folder_ / "nowhere" / "route.svg");
    FAIL() << "no error";
  } catch (const PlanningError& error) {
    EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace ribbon::cli
