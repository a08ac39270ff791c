// Frames: ownership, child order, search, hierarchy update and key playback.
#include "model/xframe.h"

#include <cstring>

#include "model/mesh_container.h"

// Keeps a tree of frames linked by first child and next sibling, and animates it. ApplyKeys runs
// on an animation frame and rewrites the transform of the frame it drives; Update then multiplies
// transforms down the tree into combined, so it must follow for new keys to show. Find, Update and
// the destructor treat the frame they are called on as the head of a sibling chain and cover the
// siblings after it as well.
XFrame::XFrame() {
  D3DXMatrixIdentity(&transform);
  D3DXMatrixIdentity(&fileTransform);
  D3DXMatrixIdentity(&combined);
}

XFrame::~XFrame() {
  delete[] name;
  delete meshList;
  delete[] positionKeys;
  delete[] rotationKeys;
  delete[] scaleKeys;
  delete[] matrixKeys;
  // Siblings are deleted iteratively so that a long chain cannot exhaust the stack.
  delete firstChild;
  XFrame* sibling = nextSibling;
  while (sibling) {
    XFrame* following = sibling->nextSibling;
    // Cut loose first, or the sibling's destructor would delete the rest of the chain and leave
    // following dangling.
    sibling->nextSibling = nullptr;
    delete sibling;
    sibling = following;
  }
}

// Places the child directly after the first one, without walking the chain. Adding A, B and C
// gives the order A, C, B. The child's own nextSibling may be overwritten, so it must not belong
// to another chain.
void XFrame::AddChild(XFrame* child) {
  if (!firstChild) {
    firstChild = child;
    return;
  }
  child->nextSibling = firstChild->nextSibling;
  firstChild->nextSibling = child;
}

XFrame* XFrame::Find(const char* text, bool exact) {
  for (XFrame* frame = this; frame; frame = frame->nextSibling) {
    if (frame->name && text) {
      const bool match = exact ? std::strcmp(frame->name, text) == 0 : std::strstr(frame->name, text) != nullptr;
      if (match) return frame;
    }
    if (frame->firstChild)
      if (XFrame* found = frame->firstChild->Find(text, exact)) return found;
  }
  return nullptr;
}

void XFrame::Update(const D3DXMATRIX& parent) {
  for (XFrame* frame = this; frame; frame = frame->nextSibling) {
    D3DXMatrixMultiply(&frame->combined, &frame->transform, &parent);
    if (frame->firstChild) frame->firstChild->Update(frame->combined);
  }
}

namespace {

// The rotation of a key matrix as a quaternion, with any scaling taken out of its rows
// first so that only the rotation is read.
D3DXQUATERNION RotationOf(const D3DXMATRIX& m) {
  D3DXMATRIX r = m;
  for (int row = 0; row < 3; ++row) {
    D3DXVECTOR3 axis(r.m[row][0], r.m[row][1], r.m[row][2]);
    const float length = D3DXVec3Length(&axis);
    // A row of length zero is left as it is to avoid dividing by zero.
    if (length > 0.0f)
      for (int col = 0; col < 3; ++col) r.m[row][col] /= length;
  }
  D3DXQUATERNION q;
  D3DXQuaternionRotationMatrix(&q, &r);
  D3DXQuaternionNormalize(&q, &q);
  return q;
}

D3DXVECTOR3 TranslationOf(const D3DXMATRIX& m) { return D3DXVECTOR3(m._41, m._42, m._43); }

}  // namespace

void XFrame::ApplyKeys(float time) {
  if (!driven) return;
  if (matrixKeyCount > 0) {
    const KeySpan span = FindKeySpan(matrixKeys, matrixKeyCount, time);
    const D3DXMATRIX& m1 = matrixKeys[span.i1].matrix;
    const D3DXMATRIX& m2 = matrixKeys[span.i2].matrix;
    const D3DXQUATERNION q1 = RotationOf(m1), q2 = RotationOf(m2);
    D3DXQUATERNION q;
    D3DXQuaternionSlerp(&q, &q1, &q2, span.s);
    const unsigned last = matrixKeyCount - 1;
    // The neighbours on either side supply the tangents, and indices are clamped at the ends. With
    // 5 keys and a span from 0 to 1, i0 is 0, which makes t1 zero, and i3 is 2.
    const unsigned i0 = span.i1 > 0 ? span.i1 - 1 : 0;
    const unsigned i3 = span.i2 + 1 < last ? span.i2 + 1 : last;
    const D3DXVECTOR3 p1 = TranslationOf(m1), p2 = TranslationOf(m2);
    const D3DXVECTOR3 t1 = p1 - TranslationOf(matrixKeys[i0].matrix);
    const D3DXVECTOR3 t2 = TranslationOf(matrixKeys[i3].matrix) - p2;
    D3DXVECTOR3 position;
    D3DXVec3Hermite(&position, &p1, &t1, &p2, &t2, span.s);
    D3DXMatrixRotationQuaternion(&driven->transform, &q);
    driven->transform._41 = position.x;
    driven->transform._42 = position.y;
    driven->transform._43 = position.z;
    return;
  }
  if (scaleKeyCount == 0 && rotationKeyCount == 0 && positionKeyCount == 0) return;
  D3DXMATRIX m, step;
  D3DXMatrixIdentity(&m);
  if (scaleKeyCount > 0) {
    const KeySpan span = FindKeySpan(scaleKeys, scaleKeyCount, time);
    D3DXVECTOR3 v;
    D3DXVec3Lerp(&v, &scaleKeys[span.i1].value, &scaleKeys[span.i2].value, span.s);
    // With row vectors, multiplying on the right applies scale first, then rotation, then
    // translation.
    m *= *D3DXMatrixScaling(&step, v.x, v.y, v.z);
  }
  if (rotationKeyCount > 0) {
    const KeySpan span = FindKeySpan(rotationKeys, rotationKeyCount, time);
    // The file's quaternions turn the other way round from D3DX's matrices.
    D3DXQUATERNION q1, q2, q;
    D3DXQuaternionConjugate(&q1, &rotationKeys[span.i1].rotation);
    D3DXQuaternionConjugate(&q2, &rotationKeys[span.i2].rotation);
    D3DXQuaternionSlerp(&q, &q1, &q2, span.s);
    m *= *D3DXMatrixRotationQuaternion(&step, &q);
  }
  if (positionKeyCount > 0) {
    const KeySpan span = FindKeySpan(positionKeys, positionKeyCount, time);
    D3DXVECTOR3 v;
    D3DXVec3Lerp(&v, &positionKeys[span.i1].value, &positionKeys[span.i2].value, span.s);
    m *= *D3DXMatrixTranslation(&step, v.x, v.y, v.z);
  } else {
    // Without position keys the frame stays at the place the file gave it instead of jumping to
    // its parent's origin.
    const D3DXMATRIX& file = driven->fileTransform;
    m *= *D3DXMatrixTranslation(&step, file._41, file._42, file._43);
  }
  driven->transform = m;
}
