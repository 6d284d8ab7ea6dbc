/*
 * Gives each handle type its single table, picked by the type passed to BuiltOnce.
 */
#include "kxlink/link_handles.h"

#include "win32/built_once.h"

namespace kx {

AgentTable& Agents() {
  return BuiltOnce<AgentTable>::Get();
}

PacketTable& Packets() {
  return BuiltOnce<PacketTable>::Get();
}

ListTable& Lists() {
  return BuiltOnce<ListTable>::Get();
}

}  // namespace kx
