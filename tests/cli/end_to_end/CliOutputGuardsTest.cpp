// ribbon-plan end to end: the guards around the files a run writes. The summary file is an output
// like the others: it may not land on an input or on a route's file, and it is checked before
// planning and put in place with the route's files, all or nothing. A write-protected file is
// not replaced, and a replaced file keeps its permissions and owner. Options that cannot be
// right are refused as they are read, naming what was typed.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli::test {
namespace {

namespace fs = std::filesystem;

// The user and group "nobody" and "nogroup" of Debian, as whom the superuser runs some rows.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The effective user id is what permission checks go by, so this tells whether chown to another
// user and a switch of user can be expected to work.
bool runningAsRoot() { return geteuid() == 0; }

// Every path under `folder`, relative to it, sorted; links are not followed.
std::vector<std::string> treeOf(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // fs::relative resolves links in both paths, so a link is listed under the path of what it
    // points to. With summary.json linked to coast.geojson, coast.geojson is listed twice; a run
    // that put a regular file in the link's place would turn one of the two into summary.json, and
    // the list would differ.
    paths.push_back(fs::relative(entry.path(), folder).string());
  }
  // The iterator gives entries in no specified order, so two lists of one unchanged folder compare
  // equal only once they are sorted.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A snapshot of what a refused run must leave alone. Owner and times are not part of it. It can be
// default-constructed, which the map in the guard test needs when it adds a name before assigning
// its state.
struct FileState {
  std::string content;
  fs::perms permissions = fs::perms::none;
  bool operator==(const FileState& other) const {
    return content == other.content && permissions == other.permissions;
  }
};

// Both reads follow links, so the state of a link is that of the file it leads to.
FileState stateOf(const fs::path& file) { return {readText(file), fs::status(file).permissions()}; }

void setMode(const fs::path& file, fs::perms mode) {
  // With replace the mode becomes exactly the bits given, whatever the umask was when the file was
  // created. A failure throws and so ends the test.
  fs::permissions(file, mode, fs::perm_options::replace);
}

void setOwner(const fs::path& file, uid_t user, gid_t group) {
  // ASSERT_EQ needs a function that returns void, and on failure it leaves this helper alone: the
  // caller goes on, with the failure recorded.
  ASSERT_EQ(chown(file.c_str(), user, group), 0) << file;
}

// The folder every row runs in: copies of the radar example's coast and settings, an
// elevation model, an earlier route, a subfolder; writable by everyone, so that rows run as
// an ordinary user can write to it.
void prepareFolder(const fs::path& folder) {
  // The names given here are the ones the rows and runOverTheCoast use. copy_file throws when its
  // destination exists, so the folder must be a fresh one.
  fs::copy_file(example("sardinia-west-coast.geojson"), folder / "coast.geojson");
  fs::copy_file(example("radar-aircraft.json"), folder / "radar.json");
  writeElevationModel(folder / "dem.tif", tiltedGround);
  writeText(folder / "keep.geojson", "an earlier route, to be kept");
  fs::create_directory(folder / "sub");
  // User nobody does not own this folder and could create no file in it without this. The
  // subfolder keeps the mode it was created with, which the row expecting "Permission denied" in
  // sub depends on.
  setMode(folder, fs::perms::all);
}

// Runs ribbon-plan over the coast in `folder` with `arguments` after the target and settings;
// as user nobody when `asOrdinaryUser` (the caller makes sure the tests run as root).
ToolResult runOverTheCoast(const fs::path& folder, const std::vector<std::string>& arguments,
                           bool asOrdinaryUser) {
  // The names are relative, so the tool has to run with the prepared folder as its working folder,
  // and messages repeat the names just as typed.
  std::vector<std::string> all = {"coast.geojson", "-s", "radar.json"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  if (!asOrdinaryUser) return runRibbonPlan(all, folder);
  // setpriv sets the real and effective ids, drops the supplementary groups, then becomes the
  // program, so the status returned is that of ribbon-plan. If the groups were kept, nobody would
  // still have root's group rights and could pass checks that should fail. Arguments after the
  // program's path belong to the program, so its own -s is not taken as an option of setpriv.
  std::vector<std::string> wrapped = {"--reuid=" + std::to_string(kNobody),
                                      "--regid=" + std::to_string(kNogroup), "--clear-groups",
                                      RIBBON_PLAN_EXE};
  wrapped.insert(wrapped.end(), all.begin(), all.end());
  return runTool("setpriv", wrapped, folder);
}

// One refused run and what must hold after it. Rows are filled by position, so a new field belongs
// at the end with a default; otherwise the rows below shift.
struct GuardRow {
  const char* name;
  std::vector<std::string> arguments;  // after TARGET -s SETTINGS
  int status;
  // Looked for anywhere in the error output, so it need not be the whole text.
  std::string message;
  std::vector<std::string> unchanged;  // files whose content and permissions must stay
  // Runs after the mount and before the snapshot. Left empty, nothing more is prepared.
  std::function<void(const fs::path&)> prepare = {};
  const char* mount = nullptr;  // mount options of a tmpfs on the folder "disk", if any
  bool asOrdinaryUser = false;  // run as user nobody: rows that need root to set up
};

// Status 2 stands for a command line that is refused for what it says, status 1 for files that the
// system or their permissions do not let the run write. A new row has to choose between them
// accordingly.
std::vector<GuardRow> guardRows() {
  const std::vector<std::string> routeAndSummary = {"-o", "keep.geojson", "--summary-json"};
  // Adds a summary name to a run that also replaces keep.geojson: with("sub") gives -o
  // keep.geojson --summary-json sub. The route's file is fine in most of these rows, so its
  // staying unchanged shows that one bad output holds back the other.
  const auto with = [&](const std::string& summary) {
    std::vector<std::string> arguments = routeAndSummary;
    arguments.push_back(summary);
    return arguments;
  };
  // The full disk has 262144 bytes, of which 250000 are filled: a file can still be created, and
  // the write is what fails. The write-protected rows expect a refusal even when run as root, whom
  // the system would let write, so the mode itself has to be checked. In the row of another user's
  // output the folder is writable by everyone, so a plain rename over the file would succeed. The
  // row on sub first gives keep.geojson to nobody, so that the refusal comes from sub and not from
  // the route's file.
  return {
      {"summary onto the target file",
       with("coast.geojson"),
       2,
       "--summary-json coast.geojson: is the target file",
       {"coast.geojson", "keep.geojson"}},
      {"summary onto the settings file",
       with("radar.json"),
       2,
       "--summary-json radar.json: is the settings file",
       {"radar.json", "keep.geojson"}},
      {"summary onto the elevation model",
       {"--set", "plan.elevationModel=dem.tif", "-o", "keep.geojson", "--summary-json", "dem.tif"},
       2,
       "--summary-json dem.tif: is the elevation model",
       {"dem.tif", "keep.geojson"}},
      {"summary onto the plug-in library",
       {"--plugin", "planner.so", "-o", "keep.geojson", "--summary-json", "planner.so"},
       2,
       "--summary-json planner.so: is the plug-in library",
       {"planner.so", "keep.geojson"},
       [](const fs::path& folder) { fs::copy_file(RIBBON_FAKE_PLANNER, folder / "planner.so"); }},
      {"summary to an empty name",
       with(""),
       2,
       "--summary-json: needs a file name, or - for stdout",
       {"keep.geojson"}},
      {"summary onto a link to the target file",
       with("summary.json"),
       2,
       "--summary-json summary.json: is the target file",
       {"coast.geojson", "keep.geojson"},
       [](const fs::path& folder) {
         // A relative link target is resolved from the link's own folder, so this leads to the
         // copy of the coast beside it.
         fs::create_symlink("coast.geojson", folder / "summary.json");
       }},
      {"summary onto the route's file",
       with("keep.geojson"),
       2,
       "--summary-json keep.geojson: is a file that -o keep.geojson writes",
       {"keep.geojson"}},
      {"summary onto the route's file named another way",
       with("sub/../keep.geojson"),
       2,
       "--summary-json sub/../keep.geojson: is a file that -o keep.geojson writes",
       {"keep.geojson"}},
      {"summary onto a route's file that does not exist yet",
       {"-o", "route.geojson", "--summary-json", "route.geojson"},
       2,
       "--summary-json route.geojson: is a file that -o route.geojson writes",
       {}},
      {"summary onto a part of a split mission",
       {"-o", "route.plan", "--split", "--summary-json", "route.2.plan"},
       2,
       "--summary-json route.2.plan: is a file that -o route.plan writes",
       {}},
      {"summary onto a feature's file with --all",
       {"--all", "-o", "route.geojson", "--summary-json", "route.0.geojson"},
       2,
       "--summary-json route.0.geojson: is a file that -o route.geojson writes",
       {}},
      {"summary onto a folder",
       with("sub"),
       2,
       "--summary-json sub: is a folder, not a file",
       {"keep.geojson"}},
      {"summary in a folder that is a file",
       with("radar.json/summary.json"),
       2,
       "--summary-json radar.json/summary.json: radar.json is not a folder",
       {"radar.json", "keep.geojson"}},
      {"output in a folder that is a file",
       {"-o", "keep.geojson", "-o", "radar.json/route.svg"},
       2,
       "radar.json/route.svg: radar.json is not a folder",
       {"radar.json", "keep.geojson"}},
      {"summary onto a named pipe",
       with("summary.json"),
       2,
       "--summary-json summary.json: is a device, pipe or socket, not a file",
       {"keep.geojson"},
       [](const fs::path& folder) {
         // Opening a pipe for writing waits for a reader, so a run that opened it before looking
         // at its type would hang rather than fail. For the same reason the pipe is not among the
         // files to compare: reading it would block too.
         ASSERT_EQ(mkfifo((folder / "summary.json").c_str(), 0644), 0);
       }},
      {"output onto a link to a named pipe",
       {"-o", "keep.geojson", "-o", "route.kml"},
       2,
       "route.kml: is a device, pipe or socket, not a file",
       {"keep.geojson"},
       [](const fs::path& folder) {
         ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
         // The link itself is harmless; the refusal must come from the type of what it leads to.
         fs::create_symlink("pipe", folder / "route.kml");
       }},
      {"one file in two formats, through a link",
       {"-o", "keep.geojson", "-o", "route.kml"},
       2,
       "-o route.kml: is a file that -o keep.geojson writes",
       {"keep.geojson"},
       [](const fs::path& folder) { fs::create_symlink("keep.geojson", folder / "route.kml"); }},
      {"an output named as another's mission part",
       {"-o", "route.plan", "--split", "-o", "route.1.plan"},
       2,
       "-o route.1.plan: is a file that -o route.plan writes",
       {}},
      {"summary on a full disk",
       with("disk/summary.json"),
       1,
       "disk/summary.json: cannot write the file: No space left on device",
       {"keep.geojson"},
       [](const fs::path& folder) { writeText(folder / "disk/fill", std::string(250000, 'x')); },
       "size=256k"},
      {"summary on a read-only file system",
       with("disk/summary.json"),
       1,
       "disk/summary.json: cannot write: cannot create a file in disk: Read-only file system",
       {"keep.geojson"},
       {},
       "ro,size=64k"},
      {"output on a read-only file system",
       {"-o", "keep.geojson", "-o", "disk/route.svg"},
       1,
       "disk/route.svg: cannot write: cannot create a file in disk: Read-only file system",
       {"keep.geojson"},
       {},
       "ro,size=64k"},
      {"write-protected output",
       {"-o", "keep.geojson", "-o", "route.svg"},
       1,
       "keep.geojson: cannot replace the file: it is write-protected (mode 0444)",
       {"keep.geojson"},
       [](const fs::path& folder) { setMode(folder / "keep.geojson", fs::perms(0444)); }},
      {"write-protected summary",
       with("summary.json"),
       1,
       "summary.json: cannot replace the file: it is write-protected (mode 0400)",
       {"keep.geojson", "summary.json"},
       [](const fs::path& folder) {
         writeText(folder / "summary.json", "an earlier summary");
         // The mode is set after the text is written, since an ordinary user could not open the
         // file for writing afterwards.
         setMode(folder / "summary.json", fs::perms(0400));
       }},
      {"output of another user, not writable by this one",
       {"-o", "keep.geojson"},
       1,
       "keep.geojson: cannot replace the file: it is write-protected (mode 0644)",
       {"keep.geojson"},
       {},
       nullptr,
       true},
      {"summary in a folder this user may not write to",
       with("sub/summary.json"),
       1,
       "sub/summary.json: cannot write: cannot create a file in sub: Permission denied",
       {"keep.geojson"},
       [](const fs::path& folder) { setOwner(folder / "keep.geojson", kNobody, kNogroup); },
       nullptr,
       true},
      {"coverage of not a number",
       {"-o", "keep.geojson", "--min-coverage", "nan"},
       2,
       "--min-coverage: must be a number from 0 to 100, got nan",
       {"keep.geojson"}},
      {"coverage of infinity",
       {"-o", "keep.geojson", "--min-coverage", "inf"},
       2,
       "--min-coverage: must be a number from 0 to 100, got inf",
       {"keep.geojson"}},
      {"simplification by not a number",
       {"-o", "keep.geojson", "--simplify", "nan"},
       2,
       "--simplify: must be a number from 0 to 1000000, got nan",
       {"keep.geojson"}},
      {"unknown section from --set",
       {"-o", "keep.geojson", "--set", "weather.wind=3"},
       2,
       "ribbon-plan: --set weather.wind=3: unknown section \"weather\"",
       {"keep.geojson"}},
  };
}

// Each row gets its own folder, is prepared, recorded, run and compared. Rows that cannot be set
// up on this machine are reported on stdout and passed over without failing the test.
TEST(RibbonPlanGuards, EachEndsWithItsStatusAndMessageAndLeavesEveryFileAsItWas) {
  for (const GuardRow& row : guardRows()) {
    if (row.asOrdinaryUser && !runningAsRoot()) {
      std::cout << "row not run: \"" << row.name << "\" needs root to set up\n";
      continue;
    }
    ScratchFolder scratch;
    const fs::path& folder = scratch.path();
    prepareFolder(folder);
    // Declared after the scratch folder, so it is destroyed first, while the folder holding its
    // mount point still exists. It stays empty for rows without a mount.
    std::optional<MountedTmpfs> disk;
    if (row.mount != nullptr) {
      disk.emplace(folder / "disk", row.mount);
      if (!disk->mounted()) {
        std::cout << "row not run: \"" << row.name << "\" needs a mount: " << disk->reason();
        continue;
      }
    }
    // This comes after the mount, as a row may write into disk, and before the snapshot, so that
    // the files, links and modes it makes count as the state to be kept.
    if (row.prepare) row.prepare(folder);
    std::map<std::string, FileState> before;
    for (const std::string& name : row.unchanged) before[name] = stateOf(folder / name);
    const std::vector<std::string> treeBefore = treeOf(folder);

    const ToolResult run = runOverTheCoast(folder, row.arguments, row.asOrdinaryUser);

    EXPECT_EQ(run.status, row.status) << row.name << "\n" << run.err;
    // Checked along with the status, because many rows share a status and a run refused for some
    // other reason would otherwise pass.
    EXPECT_NE(run.err.find(row.message), std::string::npos)
        << row.name << ": expected \"" << row.message << "\" in:\n"
        << run.err;
    for (const auto& [name, state] : before) {
      // A plain truth check names the file without printing its content, which may be a whole
      // elevation model or library.
      EXPECT_TRUE(stateOf(folder / name) == state) << row.name << ": " << name << " changed";
    }
    // Content checks cover just the listed files; comparing the tree also finds new outputs and
    // temporaries left behind, in sub and disk as well.
    EXPECT_EQ(treeOf(folder), treeBefore) << row.name << ": files were added or removed";
  }
}

TEST(RibbonPlanGuards, WhatCannotBeWrittenIsFoundBeforePlanning) {
  // A run stopped before planning prints no summary of a route.
  ScratchFolder scratch;
  prepareFolder(scratch.path());
  setMode(scratch / "keep.geojson", fs::perms(0444));
  writeText(scratch / "summary.json", "an earlier summary");
  setMode(scratch / "summary.json", fs::perms(0444));
  // The runs are stopped by a protected summary, by a protected route, and by a protected summary
  // with --all. They share one folder, as none of them may change it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", "route.svg", "--summary-json", "summary.json"},
        std::vector<std::string>{"-o", "keep.geojson", "--summary-json", "new.json"},
        std::vector<std::string>{"--all", "-o", "route.svg", "--summary-json", "summary.json"}}) {
    const ToolResult run = runOverTheCoast(scratch.path(), arguments, false);
    EXPECT_EQ(run.status, 1) << arguments[1] << "\n" << run.err;
    // A planned run prints this line of its summary on stdout, so its absence shows that the run
    // stopped earlier.
    EXPECT_EQ(run.out.find("stripes:"), std::string::npos) << arguments[1] << ": planned first";
  }
  // Neither route.svg nor new.json may appear, although both could have been written: the
  // protected file beside them stops the whole run.
  EXPECT_EQ(folderEntries(scratch.path()),
            (std::vector<std::string>{"coast.geojson", "dem.tif", "keep.geojson", "radar.json",
                                      "sub", "summary.json"}));
}

// One successful run over an existing file. The two flags differ in who runs: with ownedByNobody
// the superuser replaces nobody's file, with asOrdinaryUser nobody replaces a file of root's.
struct KeptModeRow {
  const char* name;
  std::string file;  // replaced by the run
  fs::perms mode;
  std::vector<std::string> arguments;  // after TARGET -s SETTINGS
  bool ownedByNobody = false;          // the file belongs to nobody:nogroup before the run
  bool asOrdinaryUser = false;         // run as nobody, in group nogroup
};

TEST(RibbonPlanReplacedFiles, KeepTheirPermissionsAndOwner) {
  // None of these modes is 0644, the usual one for a new file under umask 022, so a file that was
  // merely created afresh would be noticed. The split row needs a mission of at least two parts,
  // or route.2.plan would stay as it was and fail the content check.
  const std::vector<KeptModeRow> rows = {
      {"private GeoJSON", "route.geojson", fs::perms(0600), {"-o", "route.geojson"}},
      {"GeoPackage readable by the group", "route.gpkg", fs::perms(0640), {"-o", "route.gpkg"}},
      {"private summary",
       "summary.json",
       fs::perms(0600),
       {"-o", "route.svg", "--summary-json", "summary.json"}},
      {"part of a split mission", "route.2.plan", fs::perms(0604), {"-o", "route.plan", "--split"}},
      {"another user's file replaced by the superuser",
       "route.kml",
       fs::perms(0640),
       {"-o", "route.kml"},
       true},
      {"a file the group may write, replaced by a member",
       "route.geojson",
       fs::perms(0660),
       {"-o", "route.geojson"},
       false,
       true},
  };
  for (const KeptModeRow& row : rows) {
    if ((row.ownedByNobody || row.asOrdinaryUser) && !runningAsRoot()) {
      std::cout << "row not run: \"" << row.name << "\" needs root to set up\n";
      continue;
    }
    ScratchFolder scratch;
    prepareFolder(scratch.path());
    const fs::path file = scratch / row.file;
    const std::string earlier = "an earlier file";
    writeText(file, earlier);
    setMode(file, row.mode);
    struct stat owner {};
    if (row.ownedByNobody) setOwner(file, kNobody, kNogroup);
    // The file belongs to root and the group nogroup, so with mode 0660 nobody may write it
    // through the group alone.
    if (row.asOrdinaryUser) setOwner(file, 0, kNogroup);
    // Read after the ownership changes, so that it holds what the run will find.
    ASSERT_EQ(stat(file.c_str(), &owner), 0) << row.name;

    const ToolResult run = runOverTheCoast(scratch.path(), row.arguments, row.asOrdinaryUser);

    // Stops the whole test, since the checks below mean nothing for a run that failed.
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;
    // Without this, a run that never touched the file would pass the checks of mode and owner.
    EXPECT_NE(readText(file), earlier) << row.name << ": not replaced";
    EXPECT_EQ(fs::status(file).permissions(), row.mode) << row.name;
    struct stat after {};
    // The path is looked up again because the replacement may be a different file from the one
    // recorded before.
    ASSERT_EQ(stat(file.c_str(), &after), 0) << row.name;
    // An ordinary user cannot give the file away: it keeps its group, and becomes the user's.
    EXPECT_EQ(after.st_uid, row.asOrdinaryUser ? kNobody : owner.st_uid) << row.name;
    // For the group member's row the ids go from user 0, group 65534 to 65534 for both; for the
    // superuser's row both are 65534 before and after, though a file newly made by root would
    // normally be root's.
    EXPECT_EQ(after.st_gid, owner.st_gid) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli::test
