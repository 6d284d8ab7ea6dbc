// The damage notes of a report, capped so that a badly corrupt image gives a
// readable report instead of a million lines.
#pragma once

#include <string>
#include <vector>

namespace kx {

inline constexpr size_t kMaxReportNotes = 32;

inline void AddReportNote(std::vector<std::string>& notes, std::string note) {
  if (notes.size() < kMaxReportNotes) {
    notes.push_back(std::move(note));
  } else if (notes.size() == kMaxReportNotes) {
    notes.push_back("further damage not listed");
  }
}

}  // namespace kx
