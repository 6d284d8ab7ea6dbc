// The object behind a KxLinkList* handle: entries taken at one moment, an
// agent list's with the owner of each window.
#pragma once

#include <vector>

#include "kxlink/link_channel.h"

namespace kx {

struct LinkList {
  std::vector<ListedAgent> entries;
};

}  // namespace kx
