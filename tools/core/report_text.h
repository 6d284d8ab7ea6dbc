// The inspector's report as text for people.
#pragma once

#include <string>

#include "region_report.h"

namespace kx {

std::string FormatReportText(const RegionReport& report);

}  // namespace kx
