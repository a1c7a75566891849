/*
 * Turns one JSON value into the typed variant Settings stores, or rejects it with a message that
 * quotes it. The kind in the key's schema entry selects the check and also the variant alternative
 * returned; the getters of Settings unpack that alternative without asking, so kind and getter
 * must stay matched. Raster paths go further: they are resolved to a full location and opened with
 * GDAL. All the code here counts on origins.reject not returning, since what follows a call
 * assumes the value passed.
 */
#include "input/SettingValue.h"

#include "base/DiagnosticsCapture.h"

#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

using nlohmann::json;

std::string describeJson(const json& value) {
  // The replace handler swaps invalid UTF-8 for a substitute character; the default handler would
  // throw while the error message is being built.
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  // Long values are cut to 57 bytes plus three dots, 60 in all, so that a huge list does not flood
  // the message.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// Whole numbers are accepted as well as fractions, so 25 in the document becomes 25.0. The type is
// tested first because get<double>() on a string would throw the JSON library's own exception,
// which names no key.
double checkedNumber(const SettingSpec& spec, const json& value, const SettingOrigins& origins) {
  const std::string key = qualifiedName(spec);
  if (!value.is_number()) {
    origins.reject(key, "must be " + describeRange(spec) + ", got " + describeJson(value));
  }
  const double number = value.get<double>();
  if (!inRange(spec, number)) {
    origins.reject(key, "must be " + describeRange(spec) + ", got " + describeJson(value));
  }
  return number;
}

std::filesystem::path resolvedRaster(const SettingSpec& spec, const std::string& text,
                                     const std::filesystem::path& folder,
                                     const SettingOrigins& origins) {
  const std::string key = qualifiedName(spec);
  if (text.empty()) origins.reject(key, "must be the path of an elevation raster, got \"\"");
  std::filesystem::path path(text);
  // With folder /plans, the text ../dem/a.tif becomes /plans/../dem/a.tif and then /dem/a.tif.
  // Normalising works on the text alone and does not follow symbolic links.
  if (path.is_relative()) path = folder / path;
  path = path.lexically_normal();
  std::error_code error;
  // The error_code overload keeps a failed lookup from throwing, so that the problem is reported
  // under the key by the tests below.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    origins.reject(key, "no elevation model at " + path.string());
  }
  if (!std::filesystem::is_regular_file(status)) {
    origins.reject(key, path.string() + " is not a regular file");
  }
  std::string reason;
  GDALDatasetH dataset = nullptr;
  {
    // The capture covers the open call alone, and its text is copied out before the block ends,
    // for use in the message below. GDAL's drivers must be registered before this point, or no
    // file opens.
    DiagnosticsCapture capture;
    dataset = GDALOpenEx(path.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                         nullptr);
    reason = capture.lastProblem();
  }
  if (dataset == nullptr) {
    origins.reject(key, path.string() + " is not a raster GDAL can open" +
                            (reason.empty() ? "" : ": " + reason));
  }
  // All facts are gathered and the dataset closed before any of them is judged, because a
  // rejection in between would leave the handle open.
  const bool hasBand = GDALGetRasterCount(dataset) >= 1;
  double geoTransform[6] = {};
  // The return code is what tells whether there is a geotransform: GDAL fills the array with a
  // default one even when it reports failure.
  const bool georeferenced = GDALGetGeoTransform(dataset, geoTransform) == CE_None;
  const bool hasSpatialReference = GDALGetSpatialRef(dataset) != nullptr;
  GDALClose(dataset);
  if (!hasBand) origins.reject(key, path.string() + " has no raster band");
  if (!georeferenced || !hasSpatialReference) {
    // When both are missing, the message names the geotransform.
    origins.reject(key, path.string() + " has no " +
                            (georeferenced ? "spatial reference" : "geotransform") +
                            ": the ground heights cannot be placed on the Earth");
  }
  return path;
}

}  // namespace

Settings::Value checkedSettingValue(const SettingSpec& spec, const json& value,
                                    const std::filesystem::path& folder,
                                    const SettingOrigins& origins) {
  const std::string key = qualifiedName(spec);
  switch (spec.kind) {
    case SettingKind::text:
      if (!value.is_string()) origins.reject(key, "must be a string, got " + describeJson(value));
      return value.get<std::string>();
    case SettingKind::real:
      return checkedNumber(spec, value, origins);
    case SettingKind::integer: {
      // A number written 3.0 is parsed as a float and refused here, even though its value is
      // whole.
      if (!value.is_number_integer()) {
        origins.reject(key, "must be " + describeRange(spec) + ", got " + describeJson(value));
      }
      // The range is tested on the double before the conversion to int64, so an unsigned value too
      // large for int64 is judged by its real size and not by a wrapped one.
      const double number = value.get<double>();
      if (!inRange(spec, number)) {
        origins.reject(key, "must be " + describeRange(spec) + ", got " + describeJson(value));
      }
      return value.get<std::int64_t>();
    }
    case SettingKind::boolean:
      if (!value.is_boolean()) {
        origins.reject(key, "must be true or false, got " + describeJson(value));
      }
      return value.get<bool>();
    case SettingKind::switchFlag:
      // true and false are stored as the integers 1 and 0, not as bool, so readers of a switch
      // need to handle one alternative only.
      if (value.is_boolean()) return std::int64_t{value.get<bool>() ? 1 : 0};
      // The integer test must come first: it short-circuits, so get<double>() is not reached for
      // text or null.
      if (!value.is_number_integer() || !inRange(spec, value.get<double>())) {
        origins.reject(key, "must be true, false, 0 or 1, got " + describeJson(value));
      }
      return value.get<std::int64_t>();
    case SettingKind::realList: {
      // An empty list is refused, so code that counts the entries gets at least one.
      if (!value.is_array() || value.empty() || value.size() > kMaxListEntries) {
        origins.reject(key, "must be a list of 1 to 10000 numbers, got " + describeJson(value));
      }
      std::vector<double> numbers;
      for (const json& entry : value) {
        if (!entry.is_number() || !inRange(spec, entry.get<double>())) {
          origins.reject(
              key, "every entry must be " + describeRange(spec) + ", got " + describeJson(entry));
        }
        numbers.push_back(entry.get<double>());
      }
      return numbers;
    }
    case SettingKind::position: {
      // The length is settled here, so the indexing of entries 0 and 1 below, and in
      // Settings::homePosition, stays in bounds.
      if (!value.is_array() || value.size() < 2 || value.size() > 3 ||
          !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); })) {
        origins.reject(
            key,
            "must be [longitude, latitude] or [longitude, latitude, height] in degrees and "
            "metres, got " +
                describeJson(value));
      }
      std::vector<double> position = value.get<std::vector<double>>();
      // The limits themselves pass: 180 and 90 are accepted. A swapped pair such as [48, 120] is
      // caught because 120 exceeds the latitude limit, while the height need only be finite.
      if (!std::all_of(position.begin(), position.end(),
                       [](double v) { return std::isfinite(v); }) ||
          std::abs(position[0]) > 180.0 || std::abs(position[1]) > 90.0) {
        origins.reject(key,
                       "longitude must be within [-180, 180] and latitude within [-90, 90], got " +
                           describeJson(value));
      }
      return position;
    }
    case SettingKind::rasterPath:
      if (!value.is_string()) origins.reject(key, "must be a path, got " + describeJson(value));
      // A path typed on the command line is relative to where the command runs.
      return resolvedRaster(spec, value.get<std::string>(),
                            origins.isOverride(key) ? std::filesystem::current_path() : folder,
                            origins)
          .string();
    case SettingKind::choice: {
      // A value of the wrong type and an unknown word both fall through to the same message, which
      // lists the choices.
      if (value.is_string()) {
        if (const char* choice = choiceNamed(spec, value.get<std::string>())) return choice;
      }
      std::string allowed;
      for (const char* choice : spec.choices) {
        // The first choice opens with a quote and later ones with the word or, so px4 and
        // ardupilot give "px4" or "ardupilot".
        allowed += (allowed.empty() ? "\"" : " or \"") + std::string(choice) + "\"";
      }
      origins.reject(key, "must be " + allowed + ", got " + describeJson(value));
    }
  }
  // Each case above returns or rejects, so this is reached only by a kind the switch does not
  // list, such as one newly added to the schema.
  origins.reject(key, "has an unknown kind");
}

}  // namespace ribbon::cli
