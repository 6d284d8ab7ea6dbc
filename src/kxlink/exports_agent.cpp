#include <memory>
#include <string>

#include "agent/agent_names.h"
#include "kxlink/agent_handle.h"
#include "kxlink/boundary.h"
#include "kxlink/link_handles.h"
#include "kxlink/link_text.h"

namespace {

// The agent name of a role. A game's name needs its suffix: a null one is
// refused, as kxagent.dll's AgentConnectByString refuses it, so that both
// libraries name a game only from a suffix given.
KxLinkResult RoleAgentName(int32_t role, const char* suffix, std::string& name) {
  switch (role) {
    case KX_LINK_ROLE_IM:
      name = kx::kImAgentName;
      return KX_LINK_OK;
    case KX_LINK_ROLE_LAUNCHER:
      name = kx::kLauncherAgentName;
      return KX_LINK_OK;
    case KX_LINK_ROLE_GAME:
      if (suffix == nullptr) {
        return KX_LINK_NULL_ARGUMENT;
      }
      name = kx::GameAgentName(suffix);
      return KX_LINK_OK;
    default:
      return KX_LINK_INVALID_ARGUMENT;
  }
}

KxLinkResult OpenResult(kx::ConnectResult result) {
  switch (result) {
    case kx::ConnectResult::kConnected:
      return KX_LINK_OK;
    case kx::ConnectResult::kNameHeld:
      return KX_LINK_NAME_HELD;
    case kx::ConnectResult::kFailed:
      break;
  }
  return KX_LINK_OPEN_FAILED;
}

KxLinkResult OpenNamed(std::string name, const char* regionName, KxLinkReceiver receiver,
                       void* context, KxLinkAgent** handle) {
  if (handle == nullptr) {
    return KX_LINK_NULL_ARGUMENT;
  }
  KxLinkResult result = kx::CheckAgentName(name.c_str());
  std::u16string region;
  if (result == KX_LINK_OK) {
    result = kx::RegionNameUnits(regionName, region);
  }
  if (result != KX_LINK_OK) {
    return result;
  }
  auto agent = std::make_unique<kx::LinkAgent>(std::move(name), receiver, context);
  const kx::ConnectResult outcome = agent->Open(region);
  if (outcome != kx::ConnectResult::kConnected) {
    return OpenResult(outcome);
  }
  KxLinkAgent* added = kx::AddOwned(kx::Agents(), agent);
  if (added == nullptr) {
    return KX_LINK_OUT_OF_MEMORY;
  }
  *handle = added;
  return KX_LINK_OK;
}

// A peer's name and the packet to send, found.
KxLinkResult CheckSend(const char* peer, const KxLinkPacket* handle, kx::LinkPacket*& packet) {
  const KxLinkResult found = kx::FindHandle(kx::Packets(), handle, packet);
  return found == KX_LINK_OK ? kx::CheckAgentName(peer) : found;
}

}  // namespace

KxLinkResult KxLinkRoleName(int32_t role, const char* suffix, char* buffer, size_t size,
                            size_t* needed) {
  return kx::LinkCall({"KxLinkRoleName"}, [&] {
    std::string name;
    if (const KxLinkResult named = RoleAgentName(role, suffix, name); named != KX_LINK_OK) {
      return named;
    }
    return kx::CopyText(name, buffer, size, needed);
  });
}

KxLinkResult KxLinkOpen(const char* agentName, const char* regionName, KxLinkReceiver receiver,
                        void* context, KxLinkAgent** agent) {
  return kx::LinkCall({"KxLinkOpen", agentName}, [&] {
    if (agentName == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    return OpenNamed(agentName, regionName, receiver, context, agent);
  });
}

KxLinkResult KxLinkOpenRole(int32_t role, const char* suffix, const char* regionName,
                            KxLinkReceiver receiver, void* context, KxLinkAgent** agent) {
  return kx::LinkCall({"KxLinkOpenRole"}, [&] {
    std::string name;
    if (const KxLinkResult named = RoleAgentName(role, suffix, name); named != KX_LINK_OK) {
      return named;
    }
    return OpenNamed(std::move(name), regionName, receiver, context, agent);
  });
}

KxLinkResult KxLinkClose(KxLinkAgent* handle) {
  return kx::WithAgent({"KxLinkClose"}, handle, [&](kx::LinkAgent& agent) {
    if (!agent.OnOpeningThread()) {
      return KX_LINK_WRONG_THREAD;
    }
    if (agent.InCallback()) {
      return KX_LINK_BUSY;
    }
    std::unique_ptr<kx::LinkAgent> closing(kx::Agents().Remove(handle));
    closing->Channel().Close(closing->Name());
    closing.reset();
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkName(KxLinkAgent* handle, char* buffer, size_t size, size_t* needed) {
  return kx::WithAgent({"KxLinkName"}, handle, [&](kx::LinkAgent& agent) {
    return kx::CopyText(agent.Name(), buffer, size, needed);
  });
}

KxLinkResult KxLinkPump(KxLinkAgent* handle, uint32_t waitMilliseconds, uint32_t* dispatched) {
  return kx::WithAgent({"KxLinkPump"}, handle, [&](kx::LinkAgent& agent) {
    if (!agent.OnOpeningThread()) {
      return KX_LINK_WRONG_THREAD;
    }
    const uint32_t count = agent.Channel().Pump(waitMilliseconds);
    if (dispatched != nullptr) {
      *dispatched = count;
    }
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPost(KxLinkAgent* handle, const char* peer, const KxLinkPacket* packet) {
  return kx::WithAgent({"KxLinkPost", peer}, handle, [&](kx::LinkAgent& agent) {
    kx::LinkPacket* found = nullptr;
    if (const KxLinkResult checked = CheckSend(peer, packet, found); checked != KX_LINK_OK) {
      return checked;
    }
    return agent.Channel().Post(peer, *found->content);
  });
}

KxLinkResult KxLinkRequest(KxLinkAgent* handle, const char* peer, const KxLinkPacket* request,
                           KxLinkPacket* reply, uint32_t timeoutMilliseconds) {
  return kx::WithAgent({"KxLinkRequest", peer}, handle, [&](kx::LinkAgent& agent) {
    kx::LinkPacket* asked = nullptr;
    if (const KxLinkResult checked = CheckSend(peer, request, asked); checked != KX_LINK_OK) {
      return checked;
    }
    kx::LinkPacket* answer = nullptr;
    if (const KxLinkResult found = kx::FindHandle(kx::Packets(), reply, answer);
        found != KX_LINK_OK) {
      return found;
    }
    if (answer->writable == nullptr) {
      return KX_LINK_READ_ONLY;
    }
    const KxLinkResult result =
        agent.Channel().Request(peer, *asked->content, *answer->writable, timeoutMilliseconds);
    if (result == KX_LINK_OK) {
      answer->cursor = 0;
    }
    return result;
  });
}
