#include <memory>
#include <string>

#include "kxlink/agent_handle.h"
#include "kxlink/boundary.h"
#include "kxlink/link_handles.h"
#include "kxlink/link_text.h"

namespace {

// The entry of a list at `index`, or the result that refuses the call.
KxLinkResult EntryAt(const KxLinkList* handle, size_t index, const kx::ListedAgent*& entry) {
  kx::LinkList* list = nullptr;
  const KxLinkResult found = kx::FindHandle(kx::Lists(), handle, list);
  if (found != KX_LINK_OK) {
    return found;
  }
  if (index >= list->entries.size()) {
    return KX_LINK_INVALID_ARGUMENT;
  }
  entry = &list->entries[index];
  return KX_LINK_OK;
}

// Gives the caller the list's handle.
KxLinkResult HandOut(std::unique_ptr<kx::LinkList>& made, KxLinkList** list) {
  KxLinkList* handle = kx::AddOwned(kx::Lists(), made);
  if (handle == nullptr) {
    return KX_LINK_OUT_OF_MEMORY;
  }
  *list = handle;
  return KX_LINK_OK;
}

using EntryText = const std::string& (*)(const kx::ListedAgent& entry);

// One text of the entry at `index`, copied into the caller's buffer.
KxLinkResult CopyEntryText(const char* call, const KxLinkList* list, size_t index, EntryText text,
                           char* buffer, size_t size, size_t* needed) {
  return kx::LinkCall({call}, [&] {
    const kx::ListedAgent* entry = nullptr;
    const KxLinkResult found = EntryAt(list, index, entry);
    return found == KX_LINK_OK ? kx::CopyText(text(*entry), buffer, size, needed) : found;
  });
}

}  // namespace

KxLinkResult KxLinkListAgents(KxLinkAgent* handle, KxLinkList** list) {
  return kx::WithAgent({"KxLinkListAgents"}, handle, [&](kx::LinkAgent& agent) {
    if (list == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    auto made = std::make_unique<kx::LinkList>();
    made->entries = agent.Channel().Agents(true);
    return HandOut(made, list);
  });
}

KxLinkResult KxLinkChangeCount(KxLinkAgent* handle, uint64_t* count) {
  return kx::WithAgent({"KxLinkChangeCount"}, handle, [&](kx::LinkAgent& agent) {
    if (count == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    *count = agent.ChangeCount();
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkStoreListKeys(KxLinkAgent* handle, const char* prefix, KxLinkList** list) {
  return kx::WithAgent({"KxLinkStoreListKeys"}, handle, [&](kx::LinkAgent& agent) {
    if (list == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    auto made = std::make_unique<kx::LinkList>();
    for (std::string& key :
         agent.Channel().StoreKeys(prefix == nullptr ? std::string_view() : prefix)) {
      made->entries.emplace_back().name = std::move(key);
    }
    return HandOut(made, list);
  });
}

KxLinkResult KxLinkListCount(const KxLinkList* list, size_t* count) {
  return kx::LinkCall({"KxLinkListCount"}, [&] {
    if (list == nullptr || count == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    kx::LinkList* found = nullptr;
    const KxLinkResult live = kx::FindHandle(kx::Lists(), list, found);
    if (live == KX_LINK_OK) {
      *count = found->entries.size();
    }
    return live;
  });
}

KxLinkResult KxLinkListName(const KxLinkList* list, size_t index, char* buffer, size_t size,
                            size_t* needed) {
  return CopyEntryText(
      "KxLinkListName", list, index,
      [](const kx::ListedAgent& entry) -> const std::string& { return entry.name; }, buffer, size,
      needed);
}

KxLinkResult KxLinkListAgentInfo(const KxLinkList* list, size_t index, KxLinkAgentInfo* info) {
  return kx::LinkCall({"KxLinkListAgentInfo"}, [&] {
    const kx::ListedAgent* entry = nullptr;
    const KxLinkResult found = EntryAt(list, index, entry);
    if (found != KX_LINK_OK) {
      return found;
    }
    if (info == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    info->alive = entry->alive ? 1 : 0;
    info->processId = entry->owner.processId;
    info->node = entry->node;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkListExecutable(const KxLinkList* list, size_t index, char* buffer, size_t size,
                                  size_t* needed) {
  return CopyEntryText(
      "KxLinkListExecutable", list, index,
      [](const kx::ListedAgent& entry) -> const std::string& { return entry.owner.image; }, buffer,
      size, needed);
}

KxLinkResult KxLinkListQueued(const KxLinkList* list, size_t index, size_t* count) {
  return kx::LinkCall({"KxLinkListQueued"}, [&] {
    const kx::ListedAgent* entry = nullptr;
    const KxLinkResult found = EntryAt(list, index, entry);
    if (found != KX_LINK_OK) {
      return found;
    }
    if (count == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    *count = static_cast<size_t>(entry->queuedPosts);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkListFree(KxLinkList* list) {
  return kx::LinkCall({"KxLinkListFree"}, [&] {
    if (list == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    const std::unique_ptr<kx::LinkList> freed(kx::Lists().Remove(list));
    return freed ? KX_LINK_OK : KX_LINK_CLOSED_HANDLE;
  });
}
