// The room model as a compressed binary X file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

// The loader inserts every child after its parent's first child, so the frames are
// written as first child followed by the others in reverse: loaded, they come back
// in the order of the model (wall01 before wall02, and so on).
std::vector<uint8_t> WriteRoomX(const RoomModel& model);

// The order in which the saver's loader links the children written in `fileOrder`.
template <typename T>
std::vector<T> LoadedOrder(const std::vector<T>& fileOrder) {
  std::vector<T> out;
  if (fileOrder.empty()) return out;
  out.push_back(fileOrder[0]);
  for (size_t i = fileOrder.size(); i-- > 1;) out.push_back(fileOrder[i]);
  return out;
}

}  // namespace roomgen
