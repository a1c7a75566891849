/*
 * Turns the output arguments into files on disk: it picks a format from each file name, refuses
 * paths that clash with an input or with one another, and writes the planned route in each format.
 * writeOutputs repeats none of the clash checks, so they have to run before it. Writing has two
 * stages: each output becomes a job that fills its AtomicFile objects, and these are committed
 * only once every job has succeeded. GeoJSON for stdout comes last, after the commits.
 */
#include "writers/Outputs.h"

#include "base/CliError.h"
#include "mission/MissionItems.h"
#include "writers/AtomicFile.h"
#include "writers/GeoJsonWriter.h"
#include "writers/HtmlPageWriter.h"
#include "writers/KmlWriter.h"
#include "writers/OgrWriter.h"
#include "writers/ProfileSvg.h"
#include "writers/QgcPlanWriter.h"
#include "writers/SvgWriter.h"
#include "writers/WaypointsWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace ribbon::cli {
namespace {

std::string lowerCase(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and a plain char can be negative
  // for bytes outside ASCII; taking the character as unsigned avoids that.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// An output format and an extension that chooses it, matched whatever its letter case: the
// file's own extension (after its last dot), and for an extension of two parts the part before
// it too. A mission for ground-control software is written in parts with --split.
struct OutputFormatRow {
  // Must be in lower case and start with a dot, because formatOf lowers the file name before
  // comparing and searches this text for its last dot.
  const char* extension;
  OutputFormat format;
  bool mission;
};

// Every output format, in the order the tool names them.
constexpr OutputFormatRow kOutputFormats[] = {
    {".geojson", OutputFormat::geoJson, false},
    {".json", OutputFormat::geoJson, false},
    {".kml", OutputFormat::kml, false},
    {".gpx", OutputFormat::gpx, false},
    {".gpkg", OutputFormat::geoPackage, false},
    {".plan", OutputFormat::qgcPlan, true},         // QGroundControl's plan
    {".waypoints", OutputFormat::waypoints, true},  // QGC WPL 110, plain text
    {".svg", OutputFormat::svg, false},
    {".html", OutputFormat::html, false},               // the page for a browser
    {".profile.svg", OutputFormat::profileSvg, false},  // the altitude profile
};

// The format whose extension `path` has; the longest extension wins (".profile.svg" over ".svg").
std::optional<OutputFormat> formatOf(const std::filesystem::path& path) {
  const std::string name = lowerCase(path.filename().string());
  const std::string extension = lowerCase(path.extension().string());
  const OutputFormatRow* found = nullptr;
  for (const OutputFormatRow& row : kOutputFormats) {
    const std::string_view rowExtension = row.extension;
    // Both tests are needed. The suffix test alone would accept a file named just ".svg", which
    // std::filesystem regards as a name without extension. For "Trip.Profile.SVG" the lowered name
    // ends with ".profile.svg" and the extension ".svg" equals that row's last part, so the row
    // matches, as does the ".svg" row; with 12 characters against 4 the longer one is kept,
    // whatever the table's order.
    const bool matches =
        name.ends_with(rowExtension) && extension == rowExtension.substr(rowExtension.rfind('.'));
    if (matches && (found == nullptr || rowExtension.size() > std::strlen(found->extension))) {
      found = &row;
    }
  }
  if (found == nullptr) return std::nullopt;
  return found->format;
}

}  // namespace

std::string outputExtensionList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kOutputFormats); ++i) {
    // The separator goes before each entry but the first: ", " until the last entry, which gets "
    // or ".
    if (i > 0) list += i + 1 < std::size(kOutputFormats) ? ", " : " or ";
    list += kOutputFormats[i].extension;
  }
  return list;
}

namespace {

// The folder `file` goes in: "." for a bare file name.
std::filesystem::path folderOf(const std::filesystem::path& file) {
  // A bare name such as "a.kml" has an empty parent path, which names no folder that status or
  // directory_iterator could look up.
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// Writes the items it is given, whether they are a whole mission or one part. Every format other
// than qgcPlan is written as waypoints, so callers must pass mission formats only.
void stageMission(AtomicFile& file, const PlannedRoute& route, const OutputTarget& output,
                  const std::vector<MissionItem>& items) {
  file.write([&](TextSink& sink) {
    if (output.format == OutputFormat::qgcPlan) {
      writeQgcPlan(route, items, sink, output.prettyJson);
    } else {
      writeWaypoints(route, items, sink);
    }
  });
}

// Fills `file` without committing it; that is left to writeOutputs. A new format needs a case here
// besides its row in kOutputFormats, or the switch passes it by and nothing is written into the
// file.
void stage(AtomicFile& file, const PlannedRoute& route, const RouteSummary& summary,
           const OutputTarget& output, const std::string& title) {
  switch (output.format) {
    case OutputFormat::geoJson:
      file.write([&](TextSink& sink) { writeGeoJson(route, sink, output.prettyJson); });
      break;
    case OutputFormat::qgcPlan:
    case OutputFormat::waypoints:
      // A mission of several parts does not come this way: outputFilesOf gives each of its files a
      // part index, and runJob then calls stageMission itself. For a route without mission parts,
      // at() throws std::out_of_range.
      stageMission(file, route, output, route.mission.parts.at(0));
      break;
    case OutputFormat::svg:
      file.write(svgText(route, summary, title));
      break;
    case OutputFormat::html:
      file.write(htmlPageText(route, summary, title));
      break;
    case OutputFormat::profileSvg:
      file.write(profileSvgText(routeProfileOver(route), title));
      break;
    case OutputFormat::kml:
      file.write([&](TextSink& sink) { writeKml(route, title, sink); });
      break;
    case OutputFormat::gpx:
      writeOgrFile(route, file, OgrFormat::gpx);
      break;
    // The AtomicFile itself is handed over instead of a sink, because GDAL creates the GeoPackage
    // directly at the temporary path.
    case OutputFormat::geoPackage:
      writeOgrFile(route, file, OgrFormat::geoPackage);
      break;
  }
}

}  // namespace

bool isMission(OutputFormat format) {
  return std::any_of(
      std::begin(kOutputFormats), std::end(kOutputFormats),
      [format](const OutputFormatRow& row) { return row.format == format && row.mission; });
}

std::vector<OutputTarget> parseOutputs(const std::vector<std::string>& arguments) {
  std::vector<OutputTarget> outputs;
  for (const std::string& argument : arguments) {
    if (argument == "-") {
      // A dash becomes a default-made target and skips both the format lookup and the folder
      // check.
      outputs.push_back({});
      continue;
    }
    const std::filesystem::path path(argument);
    const std::optional<OutputFormat> format = formatOf(path);
    if (!format) {
      throw InputError(argument + ": unknown output format \"" + path.extension().string() +
                       "\" (use " + outputExtensionList() + ", or - for GeoJSON on stdout)");
    }
    checkOutputPath(argument, path);
    outputs.push_back({path, *format});
  }
  return outputs;
}

void checkOutputPath(const std::string& label, const std::filesystem::path& file) {
  const std::filesystem::path folder = folderOf(file);
  std::error_code error;
  // The overload with an error code does not throw, and the decision rests on the returned status
  // alone. Links are followed, so a link to a folder passes as a folder.
  const std::filesystem::file_status folderStatus = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(folderStatus)) {
    throw InputError(label + ": the folder " + folder.string() + " does not exist");
  }
  if (!std::filesystem::is_directory(folderStatus)) {
    throw InputError(label + ": " + folder.string() + " is not a folder");
  }
  // For a file that does not exist yet, both is_directory and exists give false, so a new output
  // passes.
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::is_directory(status)) throw InputError(label + ": is a folder, not a file");
  // Replacing a device or a pipe by a file would break what uses it (think of /dev/null).
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw InputError(label +
                     ": is a device, pipe or socket, not a file; outputs are written to files "
                     "(or with - to stdout)");
  }
}

// Puts the number before the last extension: "route.plan" with 17 becomes "route.17.plan", and
// "a.profile.svg" becomes "a.profile.17.svg". The format is not looked up again from the new name;
// it stays the one in the OutputTarget. featureIdIn and numbersIn undo this naming, so a change
// here has to be made there too.
std::filesystem::path pathForFeature(const std::filesystem::path& path, GIntBig featureId) {
  std::filesystem::path named = path;
  named.replace_filename(path.stem().string() + "." + std::to_string(featureId) +
                         path.extension().string());
  return named;
}

// Applied after the feature id, so part 2 of feature 17 is "route.17.2.plan". Without a feature,
// part 2 is "route.2.plan", the same name feature 2 would get; the name alone cannot tell them
// apart.
std::filesystem::path pathForPart(const std::filesystem::path& path, std::size_t part) {
  return pathForFeature(path, static_cast<GIntBig>(part));
}

namespace {

// The input that `output` is the same file as, or null.
const InputFile* inputAt(const std::filesystem::path& output,
                         const std::vector<InputFile>& inputs) {
  for (const InputFile& input : inputs) {
    std::error_code error;
    // equivalent compares the files, not the spelling of their paths, so an input reached through
    // a link or a relative path is still found. When the output does not exist it returns false,
    // which is right: there is no input there to overwrite.
    if (std::filesystem::equivalent(output, input.path, error)) return &input;
  }
  return nullptr;
}

InputError overwriteError(const std::filesystem::path& output, const InputFile& input) {
  return InputError(output.string() + ": is " + input.role + " (" + input.path.string() +
                    "); writing the route there would overwrite it");
}

// The feature id in `name` when it is `stem.ID.extension` as pathForFeature writes it.
std::optional<GIntBig> featureIdIn(const std::string& name, const std::string& stem,
                                   const std::string& extension) {
  // The length test comes first: it leaves room for at least one character between the dot and the
  // extension, and keeps the subtractions here and below from wrapping around. For
  // "route.17.plan", 13 is more than 5 + 1 + 5, and the 2 characters from position 6 are "17".
  if (name.size() <= stem.size() + 1 + extension.size() || name.rfind(stem + ".", 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    return std::nullopt;
  }
  const std::string digits =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
  GIntBig id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The number must fill the whole text and print back the same. "17.2" fails because parsing
  // stops at the dot, and "007" because it prints as "7"; pathForFeature writes neither for one
  // id.
  if (error != std::errc() || end != digits.data() + digits.size() ||
      std::to_string(id) != digits) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

// Compares the output paths just as they were given. Where each feature gets a file with its id in
// the name, refuseFeatureOutputsOverInputs looks at those names instead.
void refuseOutputsOverInputs(const std::vector<OutputTarget>& outputs,
                             const std::vector<InputFile>& inputs) {
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    if (const InputFile* input = inputAt(output.path, inputs)) {
      throw overwriteError(output.path, *input);
    }
  }
}

// Starts from the files in the folder, not from the features: a name can only overwrite an input
// if it already exists there. isLineFeature is asked last, just for a name that is an input, since
// a feature that gets no route threatens nothing.
void refuseFeatureOutputsOverInputs(const std::vector<OutputTarget>& outputs,
                                    const std::function<bool(GIntBig)>& isLineFeature,
                                    const std::vector<InputFile>& inputs) {
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    const std::filesystem::path folder = folderOf(output.path);
    const std::string stem = output.path.stem().string();
    const std::string extension = output.path.extension().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::optional<GIntBig> id =
          featureIdIn(entry->path().filename().string(), stem, extension);
      if (!id) continue;
      const std::filesystem::path named = pathForFeature(output.path, *id);
      const InputFile* input = inputAt(named, inputs);
      if (input != nullptr && isLineFeature(*id)) throw overwriteError(named, *input);
    }
    // A failed open or increment ends the loop early. The result is then incomplete, so the run is
    // refused instead of taking the unseen names as free of inputs.
    if (error) {
      throw InputError(folder.string() +
                       ": cannot list the folder to check that no route "
                       "replaces an input: " +
                       error.message());
    }
  }
}

namespace {

// The numbers between `stem` and `extension` in `name` ("route.17.2.plan": 17, 2), as
// pathForFeature and pathForPart add them; none when the name is not the stem's.
std::optional<std::vector<GIntBig>> numbersIn(std::string name, const std::string& stem,
                                              const std::string& extension) {
  // Takes numbers off the right end until the plain output name is left. "route.17.2.plan" yields
  // 2 and becomes "route.17.plan", then yields 17 and becomes "route.plan"; inserting at the front
  // restores the order 17, 2. The output's own name gives an empty list, which differs from
  // nullopt for an unrelated name.
  std::vector<GIntBig> numbers;
  while (name != stem + extension) {
    const std::filesystem::path path(name);
    const std::optional<GIntBig> number = featureIdIn(name, path.stem().stem().string(), extension);
    if (!number) return std::nullopt;
    numbers.insert(numbers.begin(), *number);
    name = path.stem().stem().string() + extension;
  }
  return numbers;
}

// The folder `file` goes in, with its links followed, for comparing folders named differently.
std::filesystem::path canonicalFolder(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(folderOf(file), error);
  return error ? std::filesystem::absolute(folderOf(file)) : folder;
}

// Whether `file` is among the files `output` is written to: itself, or with --split a part of
// its mission; for --all (`isLineFeature` given) its file for a line feature, or a part of it.
bool isWrittenBy(const std::filesystem::path& file, const OutputTarget& output, bool split,
                 const std::function<bool(GIntBig)>& isLineFeature) {
  std::error_code error;
  // This catches existing files under any link or spelling; the comparison of names below also
  // covers files not yet written. With a file per feature the plain output path is not itself
  // written, so the test is left out.
  if (!isLineFeature && std::filesystem::equivalent(file, output.path, error)) return true;
  const std::filesystem::path written = AtomicFile::replacedPathFor(file);
  const std::filesystem::path outputPath = AtomicFile::replacedPathFor(output.path);
  if (canonicalFolder(written) != canonicalFolder(outputPath)) return false;
  const std::optional<std::vector<GIntBig>> numbers = numbersIn(
      written.filename().string(), outputPath.stem().string(), outputPath.extension().string());
  if (!numbers) return false;
  // Counts how many part numbers a name may carry. For one route, "route.plan" has none and fits,
  // while "route.2.plan" fits only a split mission. With features, the first number must be a line
  // feature's id and one more is allowed for a part, as in "route.17.2.plan". How many parts there
  // will be is not known here, so any part number counts.
  const std::size_t parts = split && isMission(output.format) ? 1 : 0;
  if (!isLineFeature) return numbers->size() <= parts;
  return !numbers->empty() && numbers->size() <= 1 + parts && isLineFeature(numbers->front());
}

}  // namespace

void refuseOutputsOverOutputs(const std::vector<OutputTarget>& outputs, bool split) {
  for (const OutputTarget& first : outputs) {
    // Each pair is tried both ways round, because the relation has a direction: with split,
    // "a.plan" may write "a.2.plan" but not the reverse. Elements are told apart by address, so
    // the same path given twice is still compared.
    for (const OutputTarget& second : outputs) {
      if (&first == &second || first.toStdout() || second.toStdout()) continue;
      // The same file twice in one format gets the same content: no harm done.
      const bool sameFile = isWrittenBy(second.path, first, false, {});
      // One file in two formats is refused. A name that only matches as a part of the other's
      // mission is refused even in the same format, since a part and a whole mission differ in
      // content.
      if ((sameFile && first.format != second.format) ||
          (!sameFile && isWrittenBy(second.path, first, split, {}))) {
        throw InputError("-o " + second.path.string() + ": is a file that -o " +
                         first.path.string() + " writes; each output needs a file of its own");
      }
    }
  }
}

void refuseSummaryOverFiles(const std::filesystem::path& summary,
                            const std::vector<OutputTarget>& outputs, bool split,
                            const std::vector<InputFile>& inputs,
                            const std::function<bool(GIntBig)>& isLineFeature) {
  const std::string label = "--summary-json " + summary.string();
  if (const InputFile* input = inputAt(summary, inputs)) {
    throw InputError(label + ": is " + input->role + " (" + input->path.string() +
                     "); writing the summary there would overwrite it");
  }
  for (const OutputTarget& output : outputs) {
    // split and isLineFeature must be those of the run, so that part and feature files are
    // recognised. An empty isLineFeature means one route, with no feature id in its file names.
    if (!output.toStdout() && isWrittenBy(summary, output, split, isLineFeature)) {
      throw InputError(label + ": is a file that -o " + output.path.string() +
                       " writes; the summary and the route each need a file of their own");
    }
  }
}

void checkOutputsWritable(const std::vector<OutputTarget>& outputs, bool split, bool perFeature) {
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    // The final names will or may carry numbers that are not known yet, so only the folder is
    // tested. Otherwise an AtomicFile is made for the real path and dropped without a commit; what
    // counts is whether making it throws.
    if (perFeature || (split && isMission(output.format))) {
      AtomicFile::checkFolderTakesFiles(output.path);
    } else {
      const AtomicFile probe(output.path);
    }
  }
}

void removeAbandonedTemporaries(const std::vector<OutputTarget>& outputs) {
  for (const OutputTarget& output : outputs) {
    if (!output.toStdout()) AtomicFile::removeAbandonedTemporariesBeside(output.path);
  }
}

namespace {

// One file of a route's outputs: the output it is written for and, for a mission in parts, the
// part's index (from 0).
struct OutputFile {
  std::filesystem::path path;
  // Points into the vector given to outputFilesOf, which must therefore outlive this object and
  // keep its elements in place.
  const OutputTarget* output = nullptr;
  std::optional<std::size_t> part;
};

// Keeps the files of one output next to each other, which writeOutputs relies on to group them
// into jobs.
std::vector<OutputFile> outputFilesOf(const PlannedRoute& route,
                                      const std::vector<OutputTarget>& outputs,
                                      std::optional<GIntBig> featureId) {
  std::vector<OutputFile> files;
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    const std::filesystem::path path =
        featureId ? pathForFeature(output.path, *featureId) : output.path;
    // The number of parts in the route decides, not the split option: a mission with a single part
    // keeps its plain name. Names count from 1 and indexes from 0, so parts 0 and 1 of
    // "route.plan" go to "route.1.plan" and "route.2.plan".
    if (isMission(output.format) && route.mission.parts.size() > 1) {
      for (std::size_t part = 0; part < route.mission.parts.size(); ++part) {
        files.push_back({pathForPart(path, part + 1), &output, part});
      }
    } else {
      files.push_back({path, &output, std::nullopt});
    }
  }
  return files;
}

}  // namespace

std::vector<std::filesystem::path> outputFiles(const PlannedRoute& route,
                                               const std::vector<OutputTarget>& outputs,
                                               std::optional<GIntBig> featureId) {
  std::vector<std::filesystem::path> paths;
  for (const OutputFile& file : outputFilesOf(route, outputs, featureId)) {
    paths.push_back(file.path);
  }
  return paths;
}

namespace {

// The files of one output (a mission in parts has several), written one after another.
struct OutputJob {
  const OutputTarget* output = nullptr;
  std::vector<std::pair<AtomicFile, std::optional<std::size_t>>> files;  // with their part
  // Each job has its own times, so writers running side by side do not share one record;
  // writeOutputs adds them up after the threads have ended.
  PhaseTimes times;
  std::exception_ptr failure;
};

void runJob(OutputJob& job, const PlannedRoute& route, const RouteSummary& summary,
            const std::string& title) {
  // No exception may leave this function, since one escaping a thread would end the process
  // through std::terminate. It is kept in the job for writeOutputs to rethrow on the calling
  // thread.
  try {
    const PhaseClock clock(job.times, "write " + job.output->path.filename().string());
    for (auto& [file, part] : job.files) {
      if (part) {
        stageMission(file, route, *job.output, route.mission.parts[*part]);
      } else {
        stage(file, route, summary, *job.output, title);
      }
    }
  } catch (...) {
    job.failure = std::current_exception();
  }
}

}  // namespace

void writeOutputs(const PlannedRoute& route, const RouteSummary& summary,
                  const std::vector<OutputTarget>& outputs, std::optional<GIntBig> featureId,
                  const std::string& title, AtomicFile* companion, PhaseTimes& times,
                  bool concurrently) {
  std::vector<OutputJob> jobs;
  for (const OutputFile& file : outputFilesOf(route, outputs, featureId)) {
    // A new job starts where the output changes: a plan in three parts and a KML file make two
    // jobs, with three files and one. All AtomicFile objects are made here, so an exception from
    // making one ends the call before any writer starts.
    if (jobs.empty() || jobs.back().output != file.output) jobs.emplace_back().output = file.output;
    jobs.back().files.emplace_back(AtomicFile(file.path), file.part);
  }
  if (concurrently && jobs.size() > 1) {
    // Each writer reads the route alone and writes files of its own: they run side by side, a
    // thread each, and the outputs together take about as long as the slowest.
    std::vector<std::thread> writers;
    // The vector is complete by now and must not grow while the threads run, because each holds a
    // pointer to its job.
    for (OutputJob& job : jobs) {
      OutputJob* const own = &job;
      writers.emplace_back(
          [own, &route, &summary, &title] { runJob(*own, route, summary, title); });
    }
    // Every thread is joined before any failure is looked at. They use this function's jobs and
    // its callers' objects, and destroying a thread that is still joinable would terminate the
    // process.
    for (std::thread& writer : writers) writer.join();
  } else {
    for (OutputJob& job : jobs) runJob(job, route, summary, title);
  }
  // Of several failures, the first in output order is thrown, whichever happened first in time.
  // Its times are added beforehand, so the failed job still counts. Leaving here destroys the
  // AtomicFile objects uncommitted.
  for (const OutputJob& job : jobs) {
    times.add(job.times);
    if (job.failure) std::rethrow_exception(job.failure);
  }
  for (OutputJob& job : jobs) {
    for (auto& file : job.files) file.first.commit();
  }
  // Comes after the route's files, so an exception from one of their commits leaves the companion
  // uncommitted.
  if (companion != nullptr) companion->commit();
  for (const OutputTarget& output : outputs) {
    // The loop stops after the first stdout target, so giving "-" twice prints the GeoJSON once. A
    // failure here is thrown when the files are already committed.
    if (!output.toStdout()) continue;
    const PhaseClock clock(times, "write -");
    TextSink sink(stdout);
    writeGeoJson(route, sink, output.prettyJson);
    if (!sink.finish()) throw PlanningError("stdout: cannot write the GeoJSON");
    break;
  }
}

}  // namespace ribbon::cli
