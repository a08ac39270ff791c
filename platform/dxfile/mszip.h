// MSZIP, the compression of the "tzip" and "bzip" forms: after the 16-byte
// header a u32 holds 16 + the inflated body size, then blocks follow, each a
// u16 inflated size, a u16 packed size (counting the "CK" signature), "CK" and
// raw deflate data. The deflate history carries over from block to block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::dxfile {

// The largest inflated body accepted: twelve times the room model's, and small enough that
// a file declaring more (a few megabytes of deflated blanks can declare gigabytes) is
// refused before it costs memory or time.
constexpr size_t kMaxInflatedBody = size_t{32} << 20;

// Inflates the data after the header (`data` points at the size field).
// The block headers are checked against the size field before anything is inflated.
// Throws Failure with a position counted from the start of the file.
// The result starts with `prefix` zero bytes, room for a caller's header.
std::vector<uint8_t> InflateMszip(const uint8_t* data, size_t size, size_t prefix = 0);

}  // namespace platform::dxfile
