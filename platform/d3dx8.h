// The D3DX8 subset the system calls: maths, texture creation from image files, meshes (with
// a reader of their index data) and skinned meshes. Self-contained: includes what it needs.
#pragma once

#include "platform/d3dx8/math.h"
#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/mesh_indices.h"
#include "platform/d3dx8/texture.h"
