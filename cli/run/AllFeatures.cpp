#include "run/AllFeatures.h"

#include "base/CliError.h"
#include "base/Platform.h"
#include "base/ThreadErrorOptions.h"
#include "input/PlanChecks.h"
#include "plugin/ConsoleCapture.h"
#include "run/FeaturePlan.h"
#include "run/FeatureRun.h"
#include "run/ProgressBar.h"
#include "run/RouteReport.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace ribbon::cli {

int planAllFeatures(const RunOptions& options, const Settings& settings,
                    const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
                    LineFeatureReader& reader, AtomicFile* summaryFile, PhaseTimes& times) {
  // This thread reads the line features while the workers plan them, so that what GDAL
  // allocates and frees as it parses stays on one thread. One slot per line feature in file
  // order, added as the features are read; deques keep the slots where they are as they grow.
  std::deque<CandidateLine> candidates;
  std::deque<FeatureResult> results;
  std::deque<RouteReport> reports;
  std::size_t taken = 0;
  bool readAll = false;
  std::mutex slotsLock;
  std::condition_variable slotAdded;
  const GIntBig featureCount = reader.featureCount();
  ProgressBar progress(static_cast<int>(featureCount), platform::stderrIsTerminal());
  const auto errorOptions = ThreadErrorOptions::processValues();
  const RouteEntry entry = routeEntry(options);
  const auto work = [&]() {
    const ThreadErrorOptions ownErrorOptions(errorOptions);
    platform::reserveThreadHeap();
    for (;;) {
      std::unique_lock<std::mutex> slots(slotsLock);
      slotAdded.wait(slots, [&] { return taken < candidates.size() || readAll; });
      if (taken == candidates.size()) return;
      // Taken under the lock, while the reader may be growing the deques; the slots
      // themselves stay where they are.
      const std::size_t i = taken++;
      CandidateLine& candidate = candidates[i];
      FeatureResult& result = results[i];
      RouteReport& report = reports[i];
      slots.unlock();
      const std::string where = "feature " + std::to_string(candidate.featureId) + ": ";
      std::optional<std::string> problem;
      if (!candidate.line) {
        problem = candidate.problem;
      } else {
        try {
          checkPlanSize(settings, *candidate.line);
        } catch (const InputError& error) {
          problem = where + error.what();
        }
      }
      if (problem) {
        result.featureId = candidate.featureId;
        result.status = ExitStatus::badInput;
        progress.print("ribbon-plan: " + *problem + "\n");
        progress.advance();
        continue;
      }
      // The workers already use the cores: each measures its coverage on its own thread.
      result = planFeature(driver, settings, *candidate.line, entry, options.verbose, 1);
      if (options.verbose) {
        progress.print(
            diagnosticsText(result, "[feature " + std::to_string(result.featureId) + "] "));
      }
      if (result.status == ExitStatus::planned) {
        try {
          // The workers already use the cores: each writes its outputs one after another.
          RouteSummary figures =
              prepareRoute(options, settings, outputs, *result.route, result.times);
          report = finishRoute(options, settings, outputs, *result.route, std::move(figures),
                               result.featureId, nullptr, result.times, false);
          if (!result.route->warnings.empty()) progress.print(warningText(*result.route, where));
        } catch (const InputError& error) {
          result.status = ExitStatus::badInput;
          result.message = error.what();
        } catch (const PlanningError& error) {
          result.status = ExitStatus::planningFailed;
          result.message = error.what();
        }
        result.route.reset();  // written and summarised: memory need not grow with the features
      }
      if (result.status != ExitStatus::planned) progress.print(failureText(result, where));
      candidate.line.reset();
      progress.advance();
    }
  };
  {
    ConsoleCapture console;
    platform::keepFreedMemoryForReuse();
    const unsigned workers = static_cast<unsigned>(
        std::clamp<GIntBig>(options.jobs > 0 ? options.jobs : std::thread::hardware_concurrency(),
                            1, std::max<GIntBig>(1, featureCount)));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i) pool.emplace_back(work);
    const auto endReading = [&] {
      const std::lock_guard<std::mutex> slots(slotsLock);
      readAll = true;
      progress.setTotal(static_cast<int>(candidates.size()));
      slotAdded.notify_all();
    };
    try {
      const PhaseClock readClock(times, "read");
      while (std::optional<CandidateLine> next = reader.next()) {
        const std::lock_guard<std::mutex> slots(slotsLock);
        candidates.push_back(std::move(*next));
        results.emplace_back();
        reports.emplace_back();
        slotAdded.notify_one();
      }
    } catch (...) {
      endReading();
      for (std::thread& thread : pool) thread.join();
      throw;
    }
    endReading();
    for (std::thread& thread : pool) thread.join();
  }
  int status = 0;
  int planned = 0;
  FILE* const summaryOut = options.summaryJson == "-" ? stderr : stdout;
  std::vector<std::string> plannedJson;
  for (std::size_t i = 0; i < results.size(); ++i) {
    times.add(results[i].times);
    status = std::max(status, static_cast<int>(results[i].status));
    if (results[i].status == ExitStatus::planned) {
      ++planned;
      std::fputs(reports[i].text.c_str(), summaryOut);
      plannedJson.push_back(reports[i].json);
    }
  }
  std::fprintf(summaryOut, "planned %d of %zu line features\n", planned, results.size());
  // Each feature's files are in place as it is planned; the summary of them all comes last.
  if (summaryFile != nullptr) {
    summaryFile->write(summaryJsonText(options, plannedJson, results.size()));
    summaryFile->commit();
  }
  printSummaryJson(options, plannedJson, results.size());
  return status;
}
}  // namespace ribbon::cli
