// The sizes of the wire format (docs/wire-format.md) that a batch needs to
// know its flattened size as it grows, and the limits it must keep to. The
// format is the kit's public contract with clients in any language; a test
// holds these numbers to the kit's own.
#ifndef ZENTREL_FEED_WIRE_SIZES_H
#define ZENTREL_FEED_WIRE_SIZES_H

#include <cstddef>

namespace tools::feed {

namespace wire {

// A message's header.
inline constexpr size_t kHeaderSize = 16;
// A field's header: type, flags, a reserved byte, name length, value count.
inline constexpr size_t kFieldHeaderSize = 12;
// The largest flattened message a frame may carry.
inline constexpr size_t kMaxMessageSize = size_t(64) << 20;
// The longest field name.
inline constexpr size_t kMaxNameLength = 0xffff;

} // namespace wire

} // namespace tools::feed

#endif
