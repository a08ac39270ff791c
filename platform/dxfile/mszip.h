// MSZIP, the compression of the "tzip" and "bzip" forms: after the 16-byte
// header a u32 holds 16 + the inflated body size, then blocks follow, each a
// u16 inflated size, a u16 packed size (counting the "CK" signature), "CK" and
// raw deflate data. The deflate history carries over from block to block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::dxfile {

// Inflates the data after the header (`data` points at the size field).
// Throws Failure with a position counted from the start of the file.
std::vector<uint8_t> InflateMszip(const uint8_t* data, size_t size);

}  // namespace platform::dxfile
