#include "launcher/ini_file_trust.h"

#include <algorithm>

#include "trace/trace_sink.h"

namespace kx {

namespace {

bool IsInstallerPrincipal(Principal principal) {
  return principal != Principal::kOther;
}

}  // namespace

IniFileJudgement JudgeIniFile(const FileSecurity& security) {
  switch (security.state) {
    case FileSecurity::State::kAbsent:
      return {IniFileVerdict::kAbsent, {}};
    case FileSecurity::State::kUnreadable:
      return {IniFileVerdict::kUnreadable, {}};
    case FileSecurity::State::kRead:
      break;
  }
  if (!IsInstallerPrincipal(security.owner.kind)) {
    return {IniFileVerdict::kForeignOwner, security.owner.name};
  }
  const auto foreign =
      std::find_if(security.writers.begin(), security.writers.end(),
                   [](const NamedPrincipal& writer) { return !IsInstallerPrincipal(writer.kind); });
  if (foreign != security.writers.end()) {
    return {IniFileVerdict::kForeignWriter, foreign->name};
  }
  return {IniFileVerdict::kTrusted, {}};
}

namespace {

FailureNote RefusalNote(const FileSecurity& security, IniFileVerdict verdict) {
  switch (verdict) {
    case IniFileVerdict::kForeignOwner:
      return {TraceReason::kFileOwnerNotInstaller};
    case IniFileVerdict::kForeignWriter:
      return {TraceReason::kFileWritableByOthers};
    case IniFileVerdict::kUnreadable:
      return {TraceReason::kFileSecurityUnreadable, security.error};
    case IniFileVerdict::kAbsent:
    case IniFileVerdict::kTrusted:
      break;
  }
  return {};
}

std::string_view ResultWord(IniFileVerdict verdict) {
  switch (verdict) {
    case IniFileVerdict::kAbsent:
      return "absent";
    case IniFileVerdict::kTrusted:
      return "trusted";
    case IniFileVerdict::kForeignOwner:
    case IniFileVerdict::kForeignWriter:
    case IniFileVerdict::kUnreadable:
      break;
  }
  return "passed-over";
}

}  // namespace

void TraceIniJudgement(const FileSecurity& security, const IniFileJudgement& judgement) {
  TraceSink* sink = ActiveTraceSink();
  if (sink == nullptr) {
    return;
  }
  TraceEvent event;
  event.kind = TraceEventKind::kLauncherFile;
  event.subject = ResultWord(judgement.verdict);
  if (security.state == FileSecurity::State::kRead) {
    event.peer = security.owner.name;
  }
  event.failure = RefusalNote(security, judgement.verdict);
  event.text = judgement.principal;
  sink->Write(event);
}

}  // namespace kx
