// The inspector's report as one JSON document for scripts. Narrow texts
// (agent names, keys, str values) are byte strings in the system's code page:
// each byte becomes the code point of the same number (\u00XX above 0x7F).
// Wide texts are written unit for unit, so JSON's \uXXXX gives them exactly.
#pragma once

#include <string>

#include "region_report.h"

namespace kx {

// The document of a region that was found: "running" is true, the figures
// follow (docs/inspect-json.md gives the schema).
std::string FormatReportJson(const RegionReport& report);

// The document when no region exists: {"running":false} and nothing else.
std::string FormatNoRegionJson();

}  // namespace kx
