// The view matrix from the track player's pose. The look-at is written out rather than
// taken from D3DXMatrixLookAtLH so that its degenerate cases (looking straight up or
// down, or at the eye itself) give a defined view instead of NaNs.
#include <cmath>

#include "scene/track_player.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kShortest = 1e-6f;

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Length(const D3DXVECTOR3& v) { return std::sqrt(Dot(v, v)); }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// up with its part along f removed.
D3DXVECTOR3 Orthogonal(const D3DXVECTOR3& up, const D3DXVECTOR3& f) { return up - Dot(up, f) * f; }

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

D3DXMATRIX LookAtView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
  D3DXVECTOR3 f = target - eye;
  const float distance = Length(f);
  if (!(distance > 0.0f)) return Identity();
  f /= distance;

  D3DXVECTOR3 u = Orthogonal(up, f);
  if (Length(u) < kShortest) u = Orthogonal(D3DXVECTOR3(0, 1, 0), f);
  if (Length(u) < kShortest) u = Orthogonal(D3DXVECTOR3(0, 0, 1), f);
  const float upLength = Length(u);
  if (!(upLength >= kShortest)) return Identity();
  u /= upLength;
  const D3DXVECTOR3 r = Cross(u, f);

  D3DXMATRIX view = Identity();
  view._11 = r.x, view._12 = u.x, view._13 = f.x;
  view._21 = r.y, view._22 = u.y, view._23 = f.y;
  view._31 = r.z, view._32 = u.z, view._33 = f.z;
  view._41 = -Dot(r, eye), view._42 = -Dot(u, eye), view._43 = -Dot(f, eye);
  return view;
}

D3DXMATRIX ViewFromPlayer(const CTrackPlayer& player) {
  const float a = player.Yaw() * kRadiansPerDegree;
  const float b = player.Pitch() * kRadiansPerDegree;
  const D3DXVECTOR3& eye = player.Eye();
  const D3DXVECTOR3 target = eye + D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
  return LookAtView(eye, target, D3DXVECTOR3(0, 1, 0));
}
