// CRC-32 as the archive format uses it: reflected, polynomial 0xEDB88320,
// register preset to all ones and complemented at the end by the caller.
#include "media/archive_context.h"

namespace media_internal {

void BuildCrcTable(uint32_t* table) {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
}

uint32_t Crc32(const uint32_t* table, uint32_t crc, const uint8_t* data, uint32_t size) {
  for (uint32_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace media_internal
