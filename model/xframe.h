// A frame of a loaded X-file hierarchy. Animation frames (made for Animation objects) carry
// key lists and drive another frame; plain frames carry transforms and mesh containers.
#pragma once

#include <cmath>

#include "model/animation_keys.h"
#include "platform/d3dx8.h"

struct XMeshContainer;

struct XFrame {
  XMeshContainer* meshList = nullptr;  // owned; new containers go to the front
  D3DXMATRIX transform;                // relative to the parent, row-vector convention
  D3DXMATRIX fileTransform;            // the transform as read from the file
  D3DXMATRIX combined;                 // world matrix after the last update

  VectorKey* positionKeys = nullptr;
  unsigned positionKeyCount = 0;
  RotationKey* rotationKeys = nullptr;
  unsigned rotationKeyCount = 0;
  VectorKey* scaleKeys = nullptr;
  unsigned scaleKeyCount = 0;
  MatrixKey* matrixKeys = nullptr;
  unsigned matrixKeyCount = 0;

  XFrame* nextAnimated = nullptr;  // link of the record's animated-frame list
  XFrame* driven = nullptr;        // the frame this animation frame's keys write to; not owned
  XFrame* nextSibling = nullptr;   // owned
  XFrame* firstChild = nullptr;    // owned
  char* name = nullptr;            // owned, may be null

  XFrame();
  // Deletes the name, the mesh containers, the key lists, the first child and the next
  // sibling, so a whole subtree (and the siblings after it) goes with it.
  ~XFrame();
  XFrame(const XFrame&) = delete;
  XFrame& operator=(const XFrame&) = delete;

  // Links a new child: the first child stays first, later children follow it in reverse
  // order of adding.
  void AddChild(XFrame* child);
  // Depth first, a frame before its children and its children before its next sibling.
  // Exact mode compares whole names; otherwise a name containing `text` matches.
  XFrame* Find(const char* text, bool exact);
  // combined = transform × parent, then the same for the children and next siblings.
  void Update(const D3DXMATRIX& parent);
  // Writes the keys at `time` ticks into the driven frame's transform.
  void ApplyKeys(float time);
};

// Key search over one list: u = time modulo the last key's time; i2 = the first key later
// than u, i1 the one before it (both the last key when none is later); s = the fraction of
// the way from i1 to i2 (0 when their times are equal).
struct KeySpan {
  unsigned i1, i2;
  float s;
};
template <typename Key>
KeySpan FindKeySpan(const Key* keys, unsigned count, float time) {
  const unsigned last = count - 1;
  const float lastTime = static_cast<float>(keys[last].time);
  // A list whose keys all sit at time 0 holds its last key (and avoids a remainder by 0).
  const float u = lastTime > 0.0f ? std::fmod(time, lastTime) : 0.0f;
  unsigned i2 = 0;
  while (i2 < count && !(static_cast<float>(keys[i2].time) > u)) ++i2;
  if (i2 == count) return KeySpan{last, last, 0.0f};
  const unsigned i1 = i2 == 0 ? 0 : i2 - 1;
  const float t1 = static_cast<float>(keys[i1].time), t2 = static_cast<float>(keys[i2].time);
  return KeySpan{i1, i2, t1 == t2 ? 0.0f : (u - t1) / (t2 - t1)};
}
