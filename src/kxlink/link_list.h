// The object behind KxLinkList*: entries taken at one moment, an agent list's
// with the owner of each window.
#pragma once

#include <vector>

#include "kxlink.h"
#include "kxlink/link_channel.h"

struct KxLinkList {
  std::vector<kx::ListedAgent> entries;
};
