// AtomicFile: content appears at the final path complete or not at all.
#include "writers/AtomicFile.h"

#include "base/CliError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace ribbon::cli {
namespace {

// Gives each test a folder of its own under the system's temporary directory, named by a hash of
// the test's name, so that tests run at the same time in separate processes do not share files.
class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("ribbon-atomic-test-" +
               std::to_string(std::hash<std::string>()(
                   testing::UnitTest::GetInstance()->current_test_info()->name())));
    // A run that was killed leaves its folder behind, and its files would upset the counts of
    // entries().
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Gives an empty text for a file that cannot be opened, so a missing file shows up as a failed
  // comparison.
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts what lies directly in the folder, links and leftover temporary files included, but not
  // the content of subfolders.
  int entries() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_),
                                          std::filesystem::directory_iterator()));
  }

  std::filesystem::path folder_;
};

TEST_F(AtomicFileTest, UncommittedContentNeverReachesTheFinalPath) {
  const std::filesystem::path path = folder_ / "route.geojson";
  std::ofstream(path) << "old";
  {
    // The inner block ends the object's life without a commit, so the checks after it see what the
    // destructor leaves behind.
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
  // The temporary name has to keep the extension, and it has to lie beside the final file because
  // a rename cannot cross file systems.
  EXPECT_EQ(file.temporaryPath().extension(), ".plan") << "drivers choose by extension";
  EXPECT_EQ(file.temporaryPath().parent_path(), folder_) << "renamed within one folder";
  file.write("new");
  file.commit();
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(entries(), 1);
}

TEST_F(AtomicFileTest, MissingFolderIsNamed) {
  try {
    AtomicFile file(folder_ / "nowhere" / "route.svg");
    // Reached only if the constructor did not throw. The missing folder must be noticed there,
    // before any content is written.
    FAIL() << "no error";
  } catch (const PlanningError& error) {
    EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
  }
}

TEST_F(AtomicFileTest, TemporaryNamesStayShortWhateverTheFinalName) {
  // The longest name has 245 + 8 = 253 characters, just under the 255 that common file systems
  // allow. A temporary name made by adding to it would not fit, so its length must not depend on
  // the final name.
  for (const std::size_t stemLength : {1, 100, 245}) {
    const std::filesystem::path path = folder_ / (std::string(stemLength, 'n') + ".geojson");
    AtomicFile file(path);
    EXPECT_LE(file.temporaryPath().filename().string().size(), 40U) << stemLength;
    file.write("route");
    file.commit();
    EXPECT_EQ(read(path), "route") << stemLength;
  }
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStays) {
  std::filesystem::create_directory(folder_ / "store");
  std::ofstream(folder_ / "store" / "kept.plan") << "old";
  const std::filesystem::path link = folder_ / "route.plan";
  // The link's target is relative and counts from the folder that holds the link, not from the
  // working directory.
  std::filesystem::create_symlink("store/kept.plan", link);
  AtomicFile file(link);
  EXPECT_EQ(file.replacedPath(), folder_ / "store" / "kept.plan");
  EXPECT_EQ(file.temporaryPath().parent_path(), folder_ / "store") << "renamed within one folder";
  file.write("new");
  file.commit();
  // A rename onto the link's own path would have put a plain file in its place and left the file
  // in the store old. The temporary file therefore goes to the target's folder.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(folder_ / "store" / "kept.plan"), "new");
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  struct Row {
    const char* name;
    std::filesystem::perms mode;
    bool throughALink;
  };
  const std::vector<Row> rows = {{"private", std::filesystem::perms(0600), false},
                                 {"readable by the group", std::filesystem::perms(0640), false},
                                 {"executable", std::filesystem::perms(0751), false},
                                 {"private, through a link", std::filesystem::perms(0600), true}};
  for (const Row& row : rows) {
    const std::filesystem::path kept = folder_ / "kept.plan";
    const std::filesystem::path path = row.throughALink ? folder_ / "route.plan" : kept;
    std::ofstream(kept) << "old";
    // Replacing the mode sets exactly these bits, whatever the umask gave the new file.
    std::filesystem::permissions(kept, row.mode, std::filesystem::perm_options::replace);
    if (row.throughALink) std::filesystem::create_symlink("kept.plan", path);
    AtomicFile file(path);
    file.write("new");
    file.commit();
    EXPECT_EQ(read(kept), "new") << row.name;
    // The rename brings in a new file with a mode of its own, so the old mode has to be carried
    // over to it.
    EXPECT_EQ(std::filesystem::status(kept).permissions(), row.mode) << row.name;
    // Removes the link and not its target. Without a link both paths are the same, and the second
    // remove finds nothing, which is no error.
    std::filesystem::remove(path);
    std::filesystem::remove(kept);
  }
}

// On POSIX a rename needs write permission for the folder, not for the file it replaces, so the
// file's own mode would not stop it. The refusal has to come from a check in the constructor.
TEST_F(AtomicFileTest, AWriteProtectedFileIsNotReplaced) {
  for (const auto mode : {std::filesystem::perms(0444), std::filesystem::perms(0400)}) {
    const std::filesystem::path path = folder_ / "route.svg";
    std::ofstream(path) << "old";
    std::filesystem::permissions(path, mode, std::filesystem::perm_options::replace);
    try {
      AtomicFile file(path);
      // Unlike FAIL, this does not leave the test, so the file is still checked and removed and
      // the other mode still runs.
      ADD_FAILURE() << static_cast<unsigned>(mode) << ": no error";
    } catch (const PlanningError& error) {
      EXPECT_NE(std::string(error.what()).find("write-protected"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), 1) << "no temporary file is left";
    std::filesystem::remove(path);
  }
}

TEST_F(AtomicFileTest, APipeIsNotReplacedByAFile) {
  const std::filesystem::path pipe = folder_ / "route.kml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // The pipe is examined without being opened for reading, which would block here as nothing
  // writes to it. The checks that follow look at its type alone for the same reason.
  EXPECT_THROW(AtomicFile file(pipe), PlanningError);
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

TEST_F(AtomicFileTest, ALoopOfLinksIsNamed) {
  // Each link names the other. The first one dangles until the second exists, which is allowed
  // when creating a link.
  std::filesystem::create_symlink("b.svg", folder_ / "a.svg");
  std::filesystem::create_symlink("a.svg", folder_ / "b.svg");
  try {
    AtomicFile file(folder_ / "a.svg");
    FAIL() << "no error";
  } catch (const PlanningError& error) {
    EXPECT_NE(std::string(error.what()).find("too many levels of symbolic links"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace ribbon::cli
