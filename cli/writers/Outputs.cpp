#include "Outputs.h"

#include "AtomicFile.h"
#include "CliError.h"
#include "GeoJsonWriter.h"
#include "KmlWriter.h"
#include "MissionItems.h"
#include "OgrWriter.h"
#include "QgcPlanWriter.h"
#include "SvgWriter.h"
#include "WaypointsWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>

namespace ribbon::cli {
namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<OutputFormat> formatOf(const std::filesystem::path& path) {
  const std::string extension = lowerCase(path.extension().string());
  if (extension == ".geojson" || extension == ".json") return OutputFormat::geoJson;
  if (extension == ".kml") return OutputFormat::kml;
  if (extension == ".gpx") return OutputFormat::gpx;
  if (extension == ".gpkg") return OutputFormat::geoPackage;
  if (extension == ".plan") return OutputFormat::qgcPlan;
  if (extension == ".waypoints") return OutputFormat::waypoints;
  if (extension == ".svg") return OutputFormat::svg;
  return std::nullopt;
}

// The folder `file` goes in: "." for a bare file name.
std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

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

void stage(AtomicFile& file, const PlannedRoute& route, const RouteSummary& summary,
           const OutputTarget& output, const std::string& title) {
  switch (output.format) {
    case OutputFormat::geoJson:
      file.write([&](TextSink& sink) { writeGeoJson(route, sink, output.prettyJson); });
      break;
    case OutputFormat::qgcPlan:
    case OutputFormat::waypoints:
      stageMission(file, route, output, route.mission.parts.at(0));
      break;
    case OutputFormat::svg:
      file.write(svgText(route, summary, title));
      break;
    case OutputFormat::kml:
      file.write([&](TextSink& sink) { writeKml(route, title, sink); });
      break;
    case OutputFormat::gpx:
      writeOgrFile(route, file, OgrFormat::gpx);
      break;
    case OutputFormat::geoPackage:
      writeOgrFile(route, file, OgrFormat::geoPackage);
      break;
  }
}

}  // namespace

bool isMission(OutputFormat format) {
  return format == OutputFormat::qgcPlan || format == OutputFormat::waypoints;
}

std::vector<OutputTarget> parseOutputs(const std::vector<std::string>& arguments) {
  std::vector<OutputTarget> outputs;
  for (const std::string& argument : arguments) {
    if (argument == "-") {
      outputs.push_back({});
      continue;
    }
    const std::filesystem::path path(argument);
    const std::optional<OutputFormat> format = formatOf(path);
    if (!format) {
      throw InputError(argument + ": unknown output format \"" + path.extension().string() +
                       "\" (use .geojson, .json, .kml, .gpx, .gpkg, .plan, .waypoints or .svg, "
                       "or - for GeoJSON on stdout)");
    }
    refuseMissingFolder(argument, path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      throw InputError(argument + ": is a folder, not a file");
    }
    outputs.push_back({path, *format});
  }
  return outputs;
}

void refuseMissingFolder(const std::string& label, const std::filesystem::path& file) {
  const std::filesystem::path folder = folderOf(file);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw InputError(label + ": the folder " + folder.string() + " does not exist");
  }
}

std::filesystem::path pathForFeature(const std::filesystem::path& path, GIntBig featureId) {
  std::filesystem::path named = path;
  named.replace_filename(path.stem().string() + "." + std::to_string(featureId) +
                         path.extension().string());
  return named;
}

std::filesystem::path pathForPart(const std::filesystem::path& path, std::size_t part) {
  return pathForFeature(path, static_cast<GIntBig>(part));
}

namespace {

// The input that `output` is the same file as, or null.
const InputFile* inputAt(const std::filesystem::path& output,
                         const std::vector<InputFile>& inputs) {
  for (const InputFile& input : inputs) {
    std::error_code error;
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
  if (name.size() <= stem.size() + 1 + extension.size() || name.rfind(stem + ".", 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    return std::nullopt;
  }
  const std::string digits =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
  GIntBig id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() ||
      std::to_string(id) != digits) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

void refuseOutputsOverInputs(const std::vector<OutputTarget>& outputs,
                             const std::vector<InputFile>& inputs) {
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    if (const InputFile* input = inputAt(output.path, inputs)) {
      throw overwriteError(output.path, *input);
    }
  }
}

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
    if (error) {
      throw InputError(folder.string() +
                       ": cannot list the folder to check that no route "
                       "replaces an input: " +
                       error.message());
    }
  }
}

void removeAbandonedTemporaries(const std::vector<OutputTarget>& outputs) {
  for (const OutputTarget& output : outputs) {
    if (!output.toStdout()) AtomicFile::removeAbandonedTemporariesBeside(output.path);
  }
}

std::vector<std::filesystem::path> writeOutputs(const PlannedRoute& route,
                                                const RouteSummary& summary,
                                                const std::vector<OutputTarget>& outputs,
                                                std::optional<GIntBig> featureId,
                                                const std::string& title) {
  std::vector<AtomicFile> staged;
  for (const OutputTarget& output : outputs) {
    if (output.toStdout()) continue;
    const std::filesystem::path path =
        featureId ? pathForFeature(output.path, *featureId) : output.path;
    if (isMission(output.format) && route.mission.parts.size() > 1) {
      for (std::size_t part = 0; part < route.mission.parts.size(); ++part) {
        staged.emplace_back(pathForPart(path, part + 1));
        stageMission(staged.back(), route, output, route.mission.parts[part]);
      }
      continue;
    }
    staged.emplace_back(path);
    stage(staged.back(), route, summary, output, title);
  }
  std::vector<std::filesystem::path> written;
  for (AtomicFile& file : staged) {
    file.commit();
    written.push_back(file.finalPath());
  }
  for (const OutputTarget& output : outputs) {
    if (!output.toStdout()) continue;
    TextSink sink(stdout);
    writeGeoJson(route, sink, output.prettyJson);
    if (!sink.finish()) throw PlanningError("stdout: cannot write the GeoJSON");
    break;
  }
  return written;
}

}  // namespace ribbon::cli
