// Between the X-file mesh loader and the skin mesh: naming a bone after its SkinWeights.
#pragma once

#include "platform/d3dx8/mesh.h"

namespace platform::d3dx8 {

void SetSkinBoneName(ID3DXSkinMesh* skin, DWORD bone, const char* name);

}  // namespace platform::d3dx8
