/*
 * Encodes two float channels into a complete Ogg Vorbis file in memory. Samples pass through
 * libvorbis as blocks and packets, then through libogg as pages, which Append copies to the
 * result. The three header packets go first, audio follows in chunks, and an empty write marks the
 * end.
 */
#include "tools/musicgen/ogg_writer.h"

#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace music {

namespace {

// The page points into memory owned by the stream, so its bytes are copied before the next libogg
// call can reuse them.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// The length comes from left alone, so right must hold at least as many samples.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& left, const std::vector<float>& right, int rate,
                                  float quality, const std::string& title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the Vorbis encoder rejected the stream settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x56334D53);  // fixed serial number

  std::vector<uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing forces the headers out even if a page is not full, so audio starts on a fresh page as
  // Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  const size_t chunk = 4096;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 10000 samples go in as 4096, 4096 and 1808, and the next round finds 0 left.
    size_t n = std::min(chunk, left.size() - done);
    if (n == 0) {
      // A count of zero declares the end of input. The encoder then marks its last packet, and the
      // page carrying that mark ends the loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buffer[0][i] = left[done + i];
        buffer[1][i] = right[done + i];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here because the bitrate calls below hand them out.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Cleared in reverse order of setup, with vi last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace music
