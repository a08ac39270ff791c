// D3DX8 meshes: ID3DXBuffer, ID3DXMesh and ID3DXSkinMesh with the loader for X-file mesh
// objects. A mesh keeps its vertices, indices and attributes in system memory and mirrors
// them into device buffers when it is drawn, so a mesh made without a device (null) can
// still be built, locked, sorted and measured; only drawing needs the device.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/math.h"

struct IDirectXFileData;

// Mesh creation options.
#define D3DXMESH_32BIT 0x001u
#define D3DXMESH_DONOTCLIP 0x002u
#define D3DXMESH_POINTS 0x004u
#define D3DXMESH_RTPATCHES 0x008u
#define D3DXMESH_VB_SYSTEMMEM 0x010u
#define D3DXMESH_VB_MANAGED 0x020u
#define D3DXMESH_VB_WRITEONLY 0x040u
#define D3DXMESH_VB_DYNAMIC 0x080u
#define D3DXMESH_IB_SYSTEMMEM 0x100u
#define D3DXMESH_IB_MANAGED 0x200u
#define D3DXMESH_IB_WRITEONLY 0x400u
#define D3DXMESH_IB_DYNAMIC 0x800u
#define D3DXMESH_VB_SHARE 0x1000u
#define D3DXMESH_USEHWONLY 0x2000u
#define D3DXMESH_NPATCHES 0x4000u
#define D3DXMESH_VB_SOFTWAREPROCESSING 0x8000u
#define D3DXMESH_IB_SOFTWAREPROCESSING 0x10000u
#define D3DXMESH_SYSTEMMEM 0x110u
#define D3DXMESH_MANAGED 0x220u
#define D3DXMESH_WRITEONLY 0x440u
#define D3DXMESH_DYNAMIC 0x880u
#define D3DXMESH_SOFTWAREPROCESSING 0x18000u

// Optimisation flags.
#define D3DXMESHOPT_SHAREVB 0x00001000u
#define D3DXMESHOPT_COMPACT 0x01000000u
#define D3DXMESHOPT_ATTRSORT 0x02000000u
#define D3DXMESHOPT_VERTEXCACHE 0x04000000u
#define D3DXMESHOPT_STRIPREORDER 0x08000000u
#define D3DXMESHOPT_IGNOREVERTS 0x10000000u

#define MAX_FVF_DECL_SIZE 20

// One subset of an attribute-sorted mesh.
struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};
typedef D3DXATTRIBUTERANGE* LPD3DXATTRIBUTERANGE;

// A material as the mesh loaders return it: colours plus an optional texture file name.
struct D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  LPSTR pTextureFilename;
};
typedef D3DXMATERIAL* LPD3DXMATERIAL;

// One subset of a vertex-blended mesh and the bones of its blend slots. A slot without a
// bone holds UINT_MAX (all bits set).
struct D3DXBONECOMBINATION {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
  DWORD* BoneId;
};
typedef D3DXBONECOMBINATION* LPD3DXBONECOMBINATION;

#define D3DX_METHOD(type, name) virtual type STDMETHODCALLTYPE name

struct ID3DXBuffer : IUnknown {
  D3DX_METHOD(LPVOID, GetBufferPointer)() = 0;
  D3DX_METHOD(DWORD, GetBufferSize)() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

struct ID3DXMesh;
typedef ID3DXMesh* LPD3DXMESH;

struct ID3DXBaseMesh : IUnknown {
  D3DX_METHOD(HRESULT, DrawSubset)(DWORD AttribId) = 0;
  D3DX_METHOD(DWORD, GetNumFaces)() = 0;
  D3DX_METHOD(DWORD, GetNumVertices)() = 0;
  D3DX_METHOD(DWORD, GetFVF)() = 0;
  D3DX_METHOD(HRESULT, GetDeclaration)(DWORD Declaration[MAX_FVF_DECL_SIZE]) = 0;
  D3DX_METHOD(DWORD, GetNumBytesPerVertex)() = 0;
  D3DX_METHOD(DWORD, GetOptions)() = 0;
  D3DX_METHOD(HRESULT, GetDevice)(LPDIRECT3DDEVICE8* ppDevice) = 0;
  D3DX_METHOD(HRESULT, CloneMeshFVF)(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppCloneMesh) = 0;
  D3DX_METHOD(HRESULT, GetVertexBuffer)(LPDIRECT3DVERTEXBUFFER8* ppVB) = 0;
  D3DX_METHOD(HRESULT, GetIndexBuffer)(LPDIRECT3DINDEXBUFFER8* ppIB) = 0;
  D3DX_METHOD(HRESULT, LockVertexBuffer)(DWORD Flags, BYTE** ppData) = 0;
  D3DX_METHOD(HRESULT, UnlockVertexBuffer)() = 0;
  D3DX_METHOD(HRESULT, LockIndexBuffer)(DWORD Flags, BYTE** ppData) = 0;
  D3DX_METHOD(HRESULT, UnlockIndexBuffer)() = 0;
  // With a null table, only the number of entries is returned.
  D3DX_METHOD(HRESULT, GetAttributeTable)(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) = 0;
  // Three neighbour faces per face (edges v0-v1, v1-v2, v2-v0), UINT_MAX where an edge has
  // none. Vertices closer than epsilon on every axis count as one.
  D3DX_METHOD(HRESULT, GenerateAdjacency)(float Epsilon, DWORD* pAdjacency) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh {
  D3DX_METHOD(HRESULT, LockAttributeBuffer)(DWORD Flags, DWORD** ppData) = 0;
  D3DX_METHOD(HRESULT, UnlockAttributeBuffer)() = 0;
  // D3DXMESHOPT_ATTRSORT sorts the faces by attribute (stable) and builds the attribute
  // table; vertices keep their order. The remap outputs are optional.
  D3DX_METHOD(HRESULT, OptimizeInplace)(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                        DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap) = 0;
};

struct ID3DXSkinMesh : IUnknown {
  D3DX_METHOD(DWORD, GetNumFaces)() = 0;
  D3DX_METHOD(DWORD, GetNumVertices)() = 0;
  D3DX_METHOD(DWORD, GetFVF)() = 0;
  D3DX_METHOD(DWORD, GetOptions)() = 0;
  D3DX_METHOD(HRESULT, GetDevice)(LPDIRECT3DDEVICE8* ppDevice) = 0;
  D3DX_METHOD(DWORD, GetNumBones)() = 0;
  // The name of bone i (the frame its SkinWeights name), or null past the last bone.
  D3DX_METHOD(LPCSTR, GetBoneName)(DWORD Bone) = 0;
  // The unskinned mesh, with one added reference.
  D3DX_METHOD(HRESULT, GetOriginalMesh)(LPD3DXMESH* ppMesh) = 0;
  D3DX_METHOD(HRESULT, SetBoneInfluence)(DWORD Bone, DWORD NumInfluences, const DWORD* vertices,
                                         const float* weights) = 0;
  D3DX_METHOD(DWORD, GetNumBoneInfluences)(DWORD Bone) = 0;
  D3DX_METHOD(HRESULT, GetBoneInfluence)(DWORD Bone, DWORD* vertices, float* weights) = 0;
  D3DX_METHOD(HRESULT, GetMaxVertexInfluences)(DWORD* maxVertexInfluences) = 0;
  D3DX_METHOD(HRESULT, GetMaxFaceInfluences)(DWORD* maxFaceInfluences) = 0;
  // Non-indexed vertex blending: faces grouped into bone combinations of at most the
  // maximum face influences (capped at four, the most a blended vertex can carry; extra
  // influences of a face are dropped, weakest first, and the rest renormalised). The new
  // mesh's subset g is combination g; its positions carry (bones per combination − 1)
  // weights, none when one bone suffices.
  D3DX_METHOD(HRESULT, ConvertToBlendedMesh)(DWORD Options, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                             DWORD* pNumBoneCombinations, LPD3DXBUFFER* ppBoneCombinationTable,
                                             DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap, LPD3DXMESH* ppMesh) = 0;
};
typedef ID3DXSkinMesh* LPD3DXSKINMESH;

#undef D3DX_METHOD

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);
UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF);
HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppMesh);
// An empty skin mesh with the given bone count over a new mesh; influences are set with
// SetBoneInfluence.
HRESULT WINAPI D3DXCreateSkinMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD NumBones, DWORD Options, DWORD FVF,
                                     LPDIRECT3DDEVICE8 pDevice, LPD3DXSKINMESH* ppSkinMesh);

// Builds a skin mesh from an X-file Mesh object: positions, faces (polygons split as fans),
// MeshNormals, MeshTextureCoords, MeshVertexColors, MeshMaterialList with Materials and TextureFilename,
// VertexDuplicationIndices, XSkinMeshHeader and SkinWeights. Vertices are split where a
// corner's normal differs from the vertex's. Outputs: adjacency (3 DWORDs per face), the
// materials (D3DXMATERIAL array, names inside the buffer), their count, the bone names
// (array of LPSTR into the buffer), the bone offset matrices (D3DXMATRIX array) and the
// skin mesh. Malformed data (counts that exceed the data, indices out of range) fails with
// D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXLoadSkinMeshFromXof(IDirectXFileData* pXofObjMesh, DWORD Options, LPDIRECT3DDEVICE8 pDevice,
                                       LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials, DWORD* pNumMaterials,
                                       LPD3DXBUFFER* ppBoneNames, LPD3DXBUFFER* ppBoneTransforms,
                                       LPD3DXSKINMESH* ppMesh);
