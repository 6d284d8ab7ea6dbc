/*
 * Moves typed values into and out of packets and formats a packet's content as text. Writing
 * dispatches on each value's tag; reading asks the packet for the next kind and then calls the
 * matching read. FormatValues repeats that until nothing more decodes, and AnswerByRule uses the
 * writing side for fixed replies.
 */
#include "peer_packet.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kx {

namespace {

void WriteValue(kxlink::Packet& packet, const TypedValue& value) {
  switch (value.tag) {
    case ValueKind::kEmpty:
      packet.WriteEmpty();
      return;
    case ValueKind::kNarrowText:
      packet.WriteText(value.narrow);
      return;
    case ValueKind::kInt32:
      // Values from ParseValueText already fit, as i32 is range-checked there.
      packet.WriteInt32(static_cast<int32_t>(value.number));
      return;
    case ValueKind::kInt64:
      packet.WriteInt64(value.number);
      return;
    case ValueKind::kWideText:
      packet.WriteWide(std::span<const char16_t>(value.wide.data(), value.wide.size()));
      return;
  }
}

// The value at the packet's cursor, taken; nothing at the end of what
// decodes.
std::optional<TypedValue> ReadValue(kxlink::Packet& packet) {
  const std::optional<int32_t> kind = packet.NextKind();
  if (!kind) {
    return std::nullopt;
  }
  TypedValue value;
  value.tag = static_cast<ValueKind>(*kind);
  kxlink::Result read;
  switch (value.tag) {
    case ValueKind::kNarrowText:
      read = packet.ReadText(value.narrow);
      break;
    case ValueKind::kInt32: {
      int32_t number = 0;
      read = packet.ReadInt32(number);
      value.number = number;
      break;
    }
    case ValueKind::kInt64:
      read = packet.ReadInt64(value.number);
      break;
    case ValueKind::kWideText:
      read = packet.ReadWide(value.wide);
      break;
    case ValueKind::kEmpty:
    default:
      // An unknown kind is stepped over but keeps its tag, so FormatTypedValue can print its
      // number and the values after it are still read.
      read = packet.Skip();
      break;
  }
  return read ? std::optional<TypedValue>(std::move(value)) : std::nullopt;
}

}  // namespace

void WriteValues(kxlink::Packet& packet, const std::vector<TypedValue>& values) {
  for (const TypedValue& value : values) {
    WriteValue(packet, value);
  }
}

std::string FormatValues(kxlink::Packet& packet) {
  std::string out;
  // Starts from the first value wherever earlier reads left the cursor. The cursor is not put back
  // afterwards, which is why the packet is not const.
  packet.Rewind();
  while (const std::optional<TypedValue> value = ReadValue(packet)) {
    out += out.empty() ? "" : " ";
    out += FormatTypedValue(*value);
  }
  size_t offset = 0;
  size_t size = 0;
  // The loop ends alike at the end and at a bad value; the position tells them apart. Stopping at
  // 12 of 20 bytes adds a mark for 8 bytes at offset 12.
  if (packet.Position(offset, size) && offset < size) {
    out += out.empty() ? "" : " ";
    out += FormatUndecodable(size - offset, offset);
  }
  return out;
}

std::string DescribePacket(kxlink::Packet& packet) {
  const std::string values = FormatValues(packet);
  return "command " + FormatCommandId(packet.Command()) + (values.empty() ? "" : ": " + values);
}

void AnswerByRule(const ReplyRule& rule, const kxlink::Packet& request, kxlink::Packet& reply) {
  switch (rule.kind) {
    case ReplyRule::Kind::kEmpty:
      // Leaves the reply just as the caller passed it.
      return;
    case ReplyRule::Kind::kEcho:
      reply.CopyFrom(request);
      return;
    case ReplyRule::Kind::kFixed:
      reply.SetCommand(rule.command);
      WriteValues(reply, rule.values);
      return;
  }
}

}  // namespace kx
