// bench_cli: ribbon-plan end to end, as a user runs it. Plans generated coast-like lines
// (CoastLine.h) of 10^3, 10^4 and 10^5 vertices, 4 stripes, aimed, with an orbit radius of 200 m,
// once 500 m apart (no corner routes: the vehicle turns between stripes) and once 300 m apart
// (corner routes join the stripes), into each output format on its own and into four at once
// ("four": GeoJSON, .plan, GeoPackage, KML), and reports per run the wall-clock seconds and peak
// resident memory of the ribbon-plan process, each also per route waypoint, and the phases the
// process timed (--timings). The "none" rows plan without writing (--dry-run): the plan itself,
// above which the writers' memory is counted. Each line and spacing ends with the ratios the
// tool is held to: the dry run against the plug-in's planning (its "plan" phase), the
// GeoPackage and the four formats against the dry run, the four against the slowest format
// alone and their peak memory against the largest alone. With --features N it also plans N
// lines (2000 vertices each, or --feature-vertices) with --all into GeoJSON, once with -j 1 and
// once with -j 15 (or --jobs), and reports the speed-up, and the CPU seconds of each run with the
// cores they kept busy on average (CPU over wall-clock time), which show under load what the
// speed-up alone does not.
#include "CoastLine.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Phase {
  std::string name;
  double wall_s = 0.0;
  double cpu_s = 0.0;
};

struct RunResult {
  double seconds = 0.0;
  double cpu_s = 0.0;  // user and system time of the process, every thread
  double peakRss_MiB = 0.0;
  int waypoints = -1;
  std::vector<Phase> phases;  // what --timings printed, the run's total last

  // The phase's wall-clock seconds; 0 when it was not timed.
  double wall_s(const std::string& name) const {
    for (const Phase& phase : phases) {
      if (phase.name == name) return phase.wall_s;
    }
    return 0.0;
  }
};

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The phases of the --timings table on `err`.
std::vector<Phase> timedPhases(const std::string& err) {
  std::vector<Phase> phases;
  const std::size_t at = err.find("timings");
  if (at == std::string::npos) return phases;
  std::istringstream lines(err.substr(at));
  std::string line;
  std::getline(lines, line);  // the title
  std::getline(lines, line);  // the column heads
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.size() < 3) continue;
    Phase phase;
    for (std::size_t i = 0; i + 2 < parts.size(); ++i) phase.name += (i > 0 ? " " : "") + parts[i];
    phase.wall_s = std::stod(parts[parts.size() - 2]);
    phase.cpu_s = std::stod(parts.back());
    phases.push_back(phase);
  }
  return phases;
}

// Runs ribbon-plan in `folder`, stdout and stderr into files there; its own time, peak RSS and
// the phases it timed (with --timings among `arguments`).
RunResult runTool(const fs::path& program, const std::vector<std::string>& arguments,
                  const fs::path& folder) {
  const fs::path out = folder / "stdout.txt";
  const fs::path err = folder / "stderr.txt";
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + program.string());
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  RunResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakRss_MiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
  };
  result.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("ribbon-plan failed (status " + std::to_string(status) +
                             "): " + readFile(out) + readFile(err));
  }
  result.phases = timedPhases(readFile(err));
  const std::string summary = readFile(out);
  const std::size_t at = summary.find("waypoints:");
  if (at != std::string::npos) result.waypoints = std::stoi(summary.substr(at + 10));
  return result;
}

std::string settingsText(double routeSpacing_m) {
  return R"({
  "vehicle": {"model": "KvFixedWing", "orbitRadius": 200, "minTurnAngle": 60, "cruiseSpeed": 30},
  "payload": {"model": "KvEO", "fov": 20, "frameXRotation": 0, "frameYRotation": -90},
  "target": {"stripeCount": 4, "routeSpacing": )" +
         std::to_string(routeSpacing_m) + R"(, "relativeHeight": 300},
  "planner": {"needTarget": true}
})";
}

// ribbon-plan's outputs for a format of the table: "none" plans without writing, "four" writes
// GeoJSON, .plan, GeoPackage and KML in one run.
std::vector<std::string> outputArguments(const std::string& format) {
  if (format == "none") return {"-o", "route.geojson", "--dry-run"};
  if (format == "four") {
    return {"-o", "route.geojson", "-o", "route.plan", "-o", "route.gpkg", "-o", "route.kml"};
  }
  return {"-o", "route." + format};
}

void printPhases(const RunResult& run) {
  std::printf("    phases, wall/CPU s:");
  for (const Phase& phase : run.phases) {
    std::printf(" %s %.2f/%.2f", phase.name.c_str(), phase.wall_s, phase.cpu_s);
  }
  std::printf("\n");
}

// The goals of one line and spacing, from its runs by format.
void printGoals(const std::map<std::string, RunResult>& runs) {
  const auto found = [&](const char* format) {
    const auto run = runs.find(format);
    return run == runs.end() ? nullptr : &run->second;
  };
  const RunResult* dry = found("none");
  if (dry == nullptr || dry->seconds <= 0.0) return;
  std::printf("    dry run %.2f s = %.2fx the plug-in's planning (plan phase %.2f s; goal 1.5x)\n",
              dry->seconds, dry->seconds / dry->wall_s("plan"), dry->wall_s("plan"));
  if (const RunResult* gpkg = found("gpkg")) {
    std::printf("    gpkg %.2f s = %.2fx the dry run (goal 1.5x)\n", gpkg->seconds,
                gpkg->seconds / dry->seconds);
  }
  const RunResult* four = found("four");
  if (four == nullptr) return;
  double slowest_s = 0.0;
  double largest_MiB = 0.0;
  for (const char* format : {"geojson", "plan", "gpkg", "kml"}) {
    if (const RunResult* alone = found(format)) {
      slowest_s = std::max(slowest_s, alone->seconds);
      largest_MiB = std::max(largest_MiB, alone->peakRss_MiB);
    }
  }
  std::printf("    four formats %.2f s = %.2fx the dry run (goal 2x)", four->seconds,
              four->seconds / dry->seconds);
  if (slowest_s > 0.0) {
    std::printf(
        ", %.2fx the slowest alone (goal 1.3x); peak %.0f MB = %.2fx the largest alone "
        "(goal 1.1x; 550 MB)",
        four->seconds / slowest_s, four->peakRss_MiB * 1.048576, four->peakRss_MiB / largest_MiB);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ribbon-plan end to end over generated coast-like lines", "bench_cli"};
  std::vector<int> sizes = {1000, 10000, 100000};
  std::vector<std::string> formats = {"none", "geojson", "plan", "gpkg", "kml", "four"};
  int features = 0;
  int featureVertices = 2000;
  int jobs = 15;
  std::string program = RIBBON_PLAN_EXE;
  std::string keptFolder;
  app.add_option("--sizes", sizes, "Vertex counts of the lines")->delimiter(',');
  app.add_option("--formats", formats,
                 "Output formats (file extensions), one run each; none: plan without writing; "
                 "four: GeoJSON, .plan, GeoPackage and KML in one run")
      ->delimiter(',');
  app.add_option("--features", features, "Also plan this many lines with --all");
  app.add_option("--feature-vertices", featureVertices, "Vertices of each line planned with --all");
  app.add_option("--jobs", jobs, "Workers of the parallel --all run");
  app.add_option("--program", program, "The ribbon-plan to measure");
  app.add_option("--folder", keptFolder,
                 "Work in this folder and keep its lines, settings and routes (default: a "
                 "temporary folder, removed)");
  CLI11_PARSE(app, argc, argv);

  const fs::path folder =
      keptFolder.empty() ? fs::temp_directory_path() / ("bench_cli." + std::to_string(getpid()))
                         : fs::path(keptFolder);
  fs::create_directories(folder);
  int status = 0;
  try {
    std::printf("%-8s %-8s %-8s %10s %9s %12s %9s %12s\n", "vertices", "corners", "format",
                "waypoints", "seconds", "us/waypoint", "RSS MiB", "KiB/waypoint");
    for (const int size : sizes) {
      writeFile(folder / "line.geojson",
                ribbon::reference::geoJsonOfLines({ribbon::reference::coastLine(size, 42)}));
      for (const bool corners : {false, true}) {
        writeFile(folder / "settings.json", settingsText(corners ? 300.0 : 500.0));
        std::map<std::string, RunResult> runs;
        for (const std::string& format : formats) {
          std::vector<std::string> arguments = {"line.geojson", "-s", "settings.json", "--timings"};
          const std::vector<std::string> outputs = outputArguments(format);
          arguments.insert(arguments.end(), outputs.begin(), outputs.end());
          const RunResult run = runTool(program, arguments, folder);
          runs[format] = run;
          const double perWaypoint = run.waypoints > 0 ? 1.0 / run.waypoints : 0.0;
          std::printf("%-8d %-8s %-8s %10d %9.2f %12.2f %9.1f %12.3f\n", size,
                      corners ? "yes" : "no", format.c_str(), run.waypoints, run.seconds,
                      run.seconds * 1e6 * perWaypoint, run.peakRss_MiB,
                      run.peakRss_MiB * 1024.0 * perWaypoint);
          printPhases(run);
          std::fflush(stdout);
        }
        printGoals(runs);
      }
    }
    if (features > 0) {
      std::vector<std::vector<kv::wen::qel::Coordinate>> lines;
      for (int f = 0; f < features; ++f) {
        lines.push_back(ribbon::reference::coastLine(
            featureVertices, 1000 + static_cast<unsigned>(f), 30.0 + 0.1 * f));
      }
      writeFile(folder / "lines.geojson", ribbon::reference::geoJsonOfLines(lines));
      writeFile(folder / "settings.json", settingsText(500.0));
      double oneWorker_s = 0.0;
      for (const int workers : {1, jobs}) {
        // Each run writes its routes anew rather than replacing the last run's, which costs more.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
          const std::string name = entry.path().filename().string();
          if (name.rfind("route.", 0) == 0) fs::remove(entry.path());
        }
        const RunResult run = runTool(program,
                                      {"lines.geojson", "-s", "settings.json", "--all", "-j",
                                       std::to_string(workers), "-o", "route.geojson"},
                                      folder);
        if (workers == 1) oneWorker_s = run.seconds;
        std::printf(
            "--all over %d features, -j %-3d %8.2f s %9.1f MiB  speed-up %.2fx  CPU %.2f s, "
            "%.1f cores busy\n",
            features, workers, run.seconds, run.peakRss_MiB, oneWorker_s / run.seconds, run.cpu_s,
            run.cpu_s / run.seconds);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_cli: %s\n", error.what());
    status = 1;
  }
  std::error_code ignored;
  if (keptFolder.empty()) fs::remove_all(folder, ignored);
  return status;
}
