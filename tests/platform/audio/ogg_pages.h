// Ogg streams taken apart page by page and put back together, for tests that
// damage or mend them. Checksums are set with libogg.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <vector>

namespace audio_test {

struct Page {
  std::vector<std::uint8_t> header;  // 27 bytes and the segment table
  std::vector<std::uint8_t> body;
};

// The whole pages from the start, as long as each begins where the one before
// ended; their checksums are not looked at.
inline std::vector<Page> SplitPages(const std::vector<std::uint8_t>& data) {
  std::vector<Page> pages;
  std::size_t at = 0;
  while (data.size() - at >= 27 && data[at] == 'O' && data[at + 1] == 'g' && data[at + 2] == 'g' && data[at + 3] == 'S') {
    const std::size_t segments = data[at + 26];
    if (data.size() - at < 27 + segments) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
    if (data.size() - at < 27 + segments + body) break;
    Page page;
    page.header.assign(data.begin() + at, data.begin() + at + 27 + segments);
    page.body.assign(data.begin() + at + 27 + segments, data.begin() + at + 27 + segments + body);
    pages.push_back(std::move(page));
    at += 27 + segments + body;
  }
  return pages;
}

// The pages back to back, each with its checksum set right.
inline std::vector<std::uint8_t> JoinPages(std::vector<Page> pages) {
  std::vector<std::uint8_t> out;
  for (Page& page : pages) {
    ogg_page og{page.header.data(), static_cast<long>(page.header.size()), page.body.data(),
                static_cast<long>(page.body.size())};
    ogg_page_checksum_set(&og);
    out.insert(out.end(), page.header.begin(), page.header.end());
    out.insert(out.end(), page.body.begin(), page.body.end());
  }
  return out;
}

}  // namespace audio_test
