// SettingValue: one value of the settings document checked against its key's entry in the
// schema (SettingsSchema.h) and made the typed value Settings holds: text, a number within the
// key's range, a whole number, true or false, a switch (true, false, 0 or 1, held as 0 or 1), a
// list of numbers, a position in degrees (and metres), one of the key's choices in its own
// spelling, or the path of an elevation raster. A raster path is resolved against `folder`
// (against the current folder when --set gave it) and must name a georeferenced raster with a
// band that GDAL opens. A value that does not fit is an InputError naming its origin and key,
// with the value as given.
#pragma once

#include "input/Settings.h"
#include "input/SettingsDocument.h"
#include "input/SettingsSchema.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace ribbon::cli {

Settings::Value checkedSettingValue(const SettingSpec& spec, const nlohmann::json& value,
                                    const std::filesystem::path& folder,
                                    const SettingOrigins& origins);

}  // namespace ribbon::cli
