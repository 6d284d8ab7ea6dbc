// A helper program of either architecture as a child process, driven one
// command line at a time: link_agent (an agent on kxlink.dll, see its
// source) or agent_game (a game on kxagent.dll, tests/win/kxagent).
#pragma once

#include <memory>
#include <string>

#include "architecture.h"
#include "child_process.h"

namespace kx::test {

class LineChild : public ChildProcess {
 public:
  // Starts the program of `architecture` and reads its "ready" line.
  LineChild(Architecture architecture, const std::wstring& program);
  // Tells the helper to end and gives it a moment before it is killed.
  ~LineChild();
  LineChild(const LineChild&) = delete;
  LineChild& operator=(const LineChild&) = delete;

  // Whether it started from a program built for its architecture and
  // printed its "ready" line.
  bool Ready() const { return ready_; }
  Architecture Arch() const { return architecture_; }
  // Where the program was started from, as a full path.
  const std::wstring& Path() const { return path_; }
  // Writes the command and reads its answer.
  std::string Ask(const std::string& command);
  // The lines of a listing, up to its "end".
  std::string AskListing(const std::string& command);

 private:
  Architecture architecture_;
  std::wstring path_;
  bool ready_ = false;
};

inline std::unique_ptr<LineChild> StartLinkAgent(Architecture architecture) {
  return std::make_unique<LineChild>(architecture, L"link_agent");
}

inline std::unique_ptr<LineChild> StartGame(Architecture architecture) {
  return std::make_unique<LineChild>(architecture, L"agent_game");
}

}  // namespace kx::test
