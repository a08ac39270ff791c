// Writes RAR 2.0 archives (version-20 entries): stored and packed entries
// (methods 0x30 to 0x35), directories, solid chains, the multimedia mode for
// audio-like data and optional RAR 2.0 encryption. The output depends only on
// what the caller passes in (times included), so builds are reproducible.
//
//   velmora::rar::ArchiveOptions options;
//   options.solid = true;
//   options.method = 3;                                   // 0x33
//   velmora::rar::ArchiveWriter writer(options);
//   writer.AddFile("Cam_Tracks.bin", bytes, velmora::rar::DosDateTime(2026, 1, 1, 12, 0, 0));
//   std::vector<uint8_t> archive = writer.Finish();
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/rar/stream_encoder.h"

namespace velmora::rar {

struct ArchiveOptions {
  bool solid = false;        // one stream for all entries; main-header flag 0x0008
  int method = 3;            // 0 stored, 1 fastest .. 5 best (methods 0x30 .. 0x35)
  MultimediaMode multimedia = MultimediaMode::kAuto;
  std::string password;      // empty: not encrypted
  uint32_t dictionarySize = 1u << 20;  // 64 KiB, 128 KiB, ... 1 MiB
};

struct WriterStats {
  uint32_t packedEntries = 0;
  uint32_t storedEntries = 0;
  uint32_t directories = 0;
  EncoderStats blocks;  // table reads in LZ and in multimedia mode
};

// MS-DOS date and time (date in the high word), as file headers store them.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

class ArchiveWriter {
 public:
  explicit ArchiveWriter(const ArchiveOptions& options);
  ~ArchiveWriter();

  // `name` uses "\" between folders ("/" is accepted and converted). Throws
  // std::length_error for what a RAR 2.0 header cannot hold: an entry of
  // 4 GiB or more, a name longer than 65000 bytes.
  void AddFile(const std::string& name, std::span<const uint8_t> data, uint32_t dosTime,
               uint32_t attributes = 0x20);
  void AddDirectory(const std::string& name, uint32_t dosTime, uint32_t attributes = 0x10);

  // The whole archive. Afterwards every call throws std::logic_error.
  std::vector<uint8_t> Finish();

  const WriterStats& Stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::rar
