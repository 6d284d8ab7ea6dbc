// The window-system port of the registry and the message protocol, done
// with real windows for one channel.
#pragma once

#include <string>

#include "messaging/message_window_port.h"

namespace kx {

class Win32WindowSystem : public MessageWindowPort {
 public:
  bool IsWindow(uint64_t window) override;
  void BringToForeground(uint64_t window) override;
  bool PostWake(uint64_t window, RegionOffset wakeNode) override;
  void DestroyAgentWindow(uint64_t window) override;
  bool PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                        int64_t lParam) override;
  RequestAnswer SendAgentRequest(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam,
                                 uint32_t limitMilliseconds, LateAnswerSink& late) override;
  void ForgetLateAnswers(const LateAnswerSink& sink) override;

  // The one window DestroyAgentWindow closes: the channel's own, of the
  // window class `className`.
  void Own(uint64_t window, std::wstring className);
  // The channel's own window while it exists; 0 once closed.
  uint64_t OwnWindow() const { return ownWindow_; }

 private:
  uint64_t ownWindow_ = 0;
  std::wstring className_;
};

}  // namespace kx
