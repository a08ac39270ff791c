// The DirectX file interface: reads X files (text, binary and MSZIP-compressed
// forms, 32- or 64-bit floats, versions 0302 and 0303) from memory into data
// objects. The saver's own code includes only this header.
//
// Layout of GetData, as the real interface hands it out:
//  * Members follow each other in template order with no padding at all
//    (so a DWORD after a WORD sits at an odd-looking offset: read with memcpy).
//  * WORD/SWORD 2 bytes; DWORD/SDWORD 4; FLOAT 4 (also in "0064" files: the
//    values are converted to single precision); DOUBLE 8; CHAR/UCHAR/BYTE 1;
//    ULONGLONG 8.
//  * STRING, LPSTR, CSTRING and UNICODE members are pointers (sizeof(char*))
//    to NUL-terminated bytes exactly as written in the file (no escape
//    processing: writers double backslashes in paths, "a\\b.bmp"). The
//    pointers stay valid while any object of the file is alive.
//  * A member whose type is a template is that template's members inline.
//  * Arrays are their elements inline, one after another; an array sized by an
//    earlier member takes exactly that many elements (a Mesh is DWORD
//    nVertices, 12 * nVertices bytes of vertices, DWORD nFaces, then each
//    MeshFace as DWORD n followed by n DWORDs).
//  * GetData(NULL, ...) gives the whole object; GetData("member", ...) gives
//    a pointer to that top-level member and the member's size (the whole
//    array for an array member).
// Child objects (nested data objects and references) come from GetNextObject
// in file order; they are not part of GetData. Objects of templates the
// reader does not know (neither built in, registered nor declared in the
// file) are skipped whole, so a file with extra vendor objects still loads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

typedef GUID* LPGUID;

// ---- Load options and formats ----------------------------------------------

typedef DWORD DXFILEFORMAT;
#define DXFILEFORMAT_BINARY 0
#define DXFILEFORMAT_TEXT 1
#define DXFILEFORMAT_COMPRESSED 2

typedef DWORD DXFILELOADOPTIONS;
#define DXFILELOAD_FROMFILE 0x00L
#define DXFILELOAD_FROMRESOURCE 0x01L
#define DXFILELOAD_FROMMEMORY 0x02L
#define DXFILELOAD_FROMSTREAM 0x04L
#define DXFILELOAD_FROMURL 0x08L

struct DXFILELOADMEMORY {
  LPVOID lpMemory;
  DWORD dSize;
};
typedef DXFILELOADMEMORY* LPDXFILELOADMEMORY;

// ---- Result codes -----------------------------------------------------------

#define VELMORA_DXFILE_HRESULT(code) MAKE_HRESULT(1, 0x876, code)
constexpr HRESULT DXFILE_OK = 0;
constexpr HRESULT DXFILEERR_BADOBJECT = VELMORA_DXFILE_HRESULT(850);
constexpr HRESULT DXFILEERR_BADVALUE = VELMORA_DXFILE_HRESULT(851);
constexpr HRESULT DXFILEERR_BADTYPE = VELMORA_DXFILE_HRESULT(852);
constexpr HRESULT DXFILEERR_BADSTREAMHANDLE = VELMORA_DXFILE_HRESULT(853);
constexpr HRESULT DXFILEERR_BADALLOC = VELMORA_DXFILE_HRESULT(854);
constexpr HRESULT DXFILEERR_NOTFOUND = VELMORA_DXFILE_HRESULT(855);
constexpr HRESULT DXFILEERR_NOTDONEYET = VELMORA_DXFILE_HRESULT(856);
constexpr HRESULT DXFILEERR_FILENOTFOUND = VELMORA_DXFILE_HRESULT(857);
constexpr HRESULT DXFILEERR_RESOURCENOTFOUND = VELMORA_DXFILE_HRESULT(858);
constexpr HRESULT DXFILEERR_URLNOTFOUND = VELMORA_DXFILE_HRESULT(859);
constexpr HRESULT DXFILEERR_BADRESOURCE = VELMORA_DXFILE_HRESULT(860);
constexpr HRESULT DXFILEERR_BADFILETYPE = VELMORA_DXFILE_HRESULT(861);
constexpr HRESULT DXFILEERR_BADFILEVERSION = VELMORA_DXFILE_HRESULT(862);
constexpr HRESULT DXFILEERR_BADFILEFLOATSIZE = VELMORA_DXFILE_HRESULT(863);
constexpr HRESULT DXFILEERR_BADFILECOMPRESSIONTYPE = VELMORA_DXFILE_HRESULT(864);
constexpr HRESULT DXFILEERR_BADFILE = VELMORA_DXFILE_HRESULT(865);
constexpr HRESULT DXFILEERR_PARSEERROR = VELMORA_DXFILE_HRESULT(866);
constexpr HRESULT DXFILEERR_NOTEMPLATE = VELMORA_DXFILE_HRESULT(867);
constexpr HRESULT DXFILEERR_BADARRAYSIZE = VELMORA_DXFILE_HRESULT(868);
constexpr HRESULT DXFILEERR_BADDATAREFERENCE = VELMORA_DXFILE_HRESULT(869);
constexpr HRESULT DXFILEERR_INTERNALERROR = VELMORA_DXFILE_HRESULT(870);
constexpr HRESULT DXFILEERR_NOMOREOBJECTS = VELMORA_DXFILE_HRESULT(871);
constexpr HRESULT DXFILEERR_BADINTRINSICS = VELMORA_DXFILE_HRESULT(872);
constexpr HRESULT DXFILEERR_NOMORESTREAMHANDLES = VELMORA_DXFILE_HRESULT(873);
constexpr HRESULT DXFILEERR_NOMOREDATA = VELMORA_DXFILE_HRESULT(874);
constexpr HRESULT DXFILEERR_BADCACHEFILE = VELMORA_DXFILE_HRESULT(875);
constexpr HRESULT DXFILEERR_NOINTERNET = VELMORA_DXFILE_HRESULT(876);
#undef VELMORA_DXFILE_HRESULT

// ---- GUIDs ------------------------------------------------------------------

#define VELMORA_DXFILE_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  inline constexpr GUID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}

// Interfaces.
VELMORA_DXFILE_GUID(IID_IDirectXFile, 0x3D82AB40, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileEnumObject, 0x3D82AB41, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileSaveObject, 0x3D82AB42, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileObject, 0x3D82AB43, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileData, 0x3D82AB44, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileDataReference, 0x3D82AB45, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(IID_IDirectXFileBinary, 0x3D82AB46, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_DXFILEHeader, 0x3D82AB43, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);

// Template identifiers of the retained-mode template set.
VELMORA_DXFILE_GUID(TID_D3DRMInfo, 0x2B957100, 0x9E9A, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMMesh, 0x3D82AB44, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMVector, 0x3D82AB5E, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMMeshFace, 0x3D82AB5F, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMMaterial, 0x3D82AB4D, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialArray, 0x35FF44E1, 0x6C7C, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMFrame, 0x3D82AB46, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMFrameTransformMatrix, 0xF6F23F41, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMeshMaterialList, 0xF6F23F42, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMeshTextureCoords, 0xF6F23F40, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMeshNormals, 0xF6F23F43, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMCoords2d, 0xF6F23F44, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMatrix4x4, 0xF6F23F45, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMAnimation, 0x3D82AB4F, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMAnimationSet, 0x3D82AB50, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMAnimationKey, 0x10DD46A8, 0x775B, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMFloatKeys, 0x10DD46A9, 0x775B, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialAmbientColor, 0x01411840, 0x7786, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialDiffuseColor, 0x01411841, 0x7786, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialSpecularColor, 0x01411842, 0x7786, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialEmissiveColor, 0xD3E16E80, 0x7835, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialPower, 0x01411843, 0x7786, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMColorRGBA, 0x35FF44E0, 0x6C7C, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMColorRGB, 0xD3E16E81, 0x7835, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMGuid, 0xA42790E0, 0x7810, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMTextureFilename, 0xA42790E1, 0x7810, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMTextureReference, 0xA42790E2, 0x7810, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMIndexedColor, 0x1630B820, 0x7842, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMeshVertexColors, 0x1630B821, 0x7842, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMMaterialWrap, 0x4885AE60, 0x78E8, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMBoolean, 0x537DA6A0, 0xCA37, 0x11D0, 0x94, 0x1C, 0x00, 0x80, 0xC8, 0x0C, 0xFA, 0x7B);
VELMORA_DXFILE_GUID(TID_D3DRMMeshFaceWraps, 0xED1EC5C0, 0xC0A8, 0x11D0, 0x94, 0x1C, 0x00, 0x80, 0xC8, 0x0C, 0xFA, 0x7B);
VELMORA_DXFILE_GUID(TID_D3DRMBoolean2d, 0x4885AE63, 0x78E8, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMTimedFloatKeys, 0xF406B180, 0x7B3B, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMAnimationOptions, 0xE2BF56C0, 0x840F, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMFramePosition, 0xE2BF56C1, 0x840F, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMFrameVelocity, 0xE2BF56C2, 0x840F, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMFrameRotation, 0xE2BF56C3, 0x840F, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
VELMORA_DXFILE_GUID(TID_D3DRMLight, 0x3D82AB4A, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMCamera, 0x3D82AB51, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMAppData, 0xE5745280, 0xB24F, 0x11CF, 0x9D, 0xD5, 0x00, 0xAA, 0x00, 0xA7, 0x1A, 0x2F);
VELMORA_DXFILE_GUID(TID_D3DRMLightUmbra, 0xAED22740, 0xB31F, 0x11CF, 0x9D, 0xD5, 0x00, 0xAA, 0x00, 0xA7, 0x1A, 0x2F);
VELMORA_DXFILE_GUID(TID_D3DRMLightRange, 0xAED22742, 0xB31F, 0x11CF, 0x9D, 0xD5, 0x00, 0xAA, 0x00, 0xA7, 0x1A, 0x2F);
VELMORA_DXFILE_GUID(TID_D3DRMLightPenumbra, 0xAED22741, 0xB31F, 0x11CF, 0x9D, 0xD5, 0x00, 0xAA, 0x00, 0xA7, 0x1A, 0x2F);
VELMORA_DXFILE_GUID(TID_D3DRMLightAttenuation, 0xA8A98BA0, 0xC5E5, 0x11CF, 0xB9, 0x41, 0x00, 0x80, 0xC8, 0x0C, 0xFA, 0x7B);
VELMORA_DXFILE_GUID(TID_D3DRMInlineData, 0x3A23EEA0, 0x94B1, 0x11D0, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMUrl, 0x3A23EEA1, 0x94B1, 0x11D0, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
VELMORA_DXFILE_GUID(TID_D3DRMProgressiveMesh, 0x8A63C360, 0x997D, 0x11D0, 0x94, 0x1C, 0x00, 0x80, 0xC8, 0x0C, 0xFA, 0x7B);
VELMORA_DXFILE_GUID(TID_D3DRMExternalVisual, 0x98116AA0, 0xBDBA, 0x11D1, 0x82, 0xC0, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x71);
VELMORA_DXFILE_GUID(TID_D3DRMStringProperty, 0x7F0F21E0, 0xBFE1, 0x11D1, 0x82, 0xC0, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x71);
VELMORA_DXFILE_GUID(TID_D3DRMPropertyBag, 0x7F0F21E1, 0xBFE1, 0x11D1, 0x82, 0xC0, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x71);
VELMORA_DXFILE_GUID(TID_D3DRMRightHanded, 0x7F5D5EA0, 0xD53A, 0x11D1, 0x82, 0xC0, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x71);

// Skinning and animation-rate templates of the D3DX skinned-mesh format.
VELMORA_DXFILE_GUID(DXFILEOBJ_XSkinMeshHeader, 0x3CF169CE, 0xFF7C, 0x44AB, 0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2);
VELMORA_DXFILE_GUID(DXFILEOBJ_VertexDuplicationIndices, 0xB8D65549, 0xD7C9, 0x4995, 0x89, 0xCF, 0x53, 0xA9, 0xA8, 0xB0, 0x31, 0xE3);
VELMORA_DXFILE_GUID(DXFILEOBJ_SkinWeights, 0x6F0D123B, 0xBAD2, 0x4167, 0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB);
VELMORA_DXFILE_GUID(DXFILEOBJ_AnimTicksPerSecond, 0x9E415A43, 0x7BA6, 0x4A73, 0x87, 0x43, 0xB7, 0x3D, 0x47, 0xE8, 0x84, 0x76);
#undef VELMORA_DXFILE_GUID

// ---- Interfaces -------------------------------------------------------------

struct IDirectXFile;
struct IDirectXFileEnumObject;
struct IDirectXFileSaveObject;
struct IDirectXFileObject;
struct IDirectXFileData;
struct IDirectXFileDataReference;
struct IDirectXFileBinary;
typedef IDirectXFile* LPDIRECTXFILE;
typedef IDirectXFileEnumObject* LPDIRECTXFILEENUMOBJECT;
typedef IDirectXFileSaveObject* LPDIRECTXFILESAVEOBJECT;
typedef IDirectXFileObject* LPDIRECTXFILEOBJECT;
typedef IDirectXFileData* LPDIRECTXFILEDATA;
typedef IDirectXFileDataReference* LPDIRECTXFILEDATAREFERENCE;
typedef IDirectXFileBinary* LPDIRECTXFILEBINARY;

struct IDirectXFile : IUnknown {
  // Only DXFILELOAD_FROMMEMORY is supported (pvSource is a DXFILELOADMEMORY*);
  // the other sources return DXFILEERR_BADVALUE. The whole file is parsed
  // here, so a malformed file fails here with its error code.
  virtual HRESULT STDMETHODCALLTYPE CreateEnumObject(LPVOID pvSource, DXFILELOADOPTIONS dwLoadOptions,
                                                     LPDIRECTXFILEENUMOBJECT* ppEnumObj) = 0;
  // Writing goes through the asset pipeline's writer instead: returns E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE CreateSaveObject(LPCSTR szFileName, DXFILEFORMAT dwFileFormat,
                                                     LPDIRECTXFILESAVEOBJECT* ppSaveObj) = 0;
  // pvData/cbSize hold a complete X file ("xof ..." header, any of the four
  // forms) whose templates are added to this object; data objects in it are
  // ignored.
  virtual HRESULT STDMETHODCALLTYPE RegisterTemplates(LPVOID pvData, DWORD cbSize) = 0;

 protected:
  ~IDirectXFile() = default;
};

struct IDirectXFileEnumObject : IUnknown {
  // Top-level data objects in file order; DXFILEERR_NOMOREOBJECTS after the last.
  virtual HRESULT STDMETHODCALLTYPE GetNextDataObject(LPDIRECTXFILEDATA* ppDataObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataObjectById(REFGUID rguid, LPDIRECTXFILEDATA* ppDataObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataObjectByName(LPCSTR szName, LPDIRECTXFILEDATA* ppDataObj) = 0;

 protected:
  ~IDirectXFileEnumObject() = default;
};

struct IDirectXFileObject : IUnknown {
  // Copies the name with its NUL into pstrNameBuf (when not NULL) and stores
  // the size needed, NUL included, in *pdwBufLen; an unnamed object has
  // length 0. A buffer that is too small fails with DXFILEERR_BADVALUE.
  virtual HRESULT STDMETHODCALLTYPE GetName(LPSTR pstrNameBuf, LPDWORD pdwBufLen) = 0;
  // The object's own GUID (all zero when the file gave none).
  virtual HRESULT STDMETHODCALLTYPE GetId(LPGUID pGuid) = 0;

 protected:
  ~IDirectXFileObject() = default;
};

struct IDirectXFileData : IDirectXFileObject {
  virtual HRESULT STDMETHODCALLTYPE GetData(LPCSTR szMember, DWORD* pcbSize, void** ppvData) = 0;
  // The template's GUID; the pointer stays valid while the object lives.
  virtual HRESULT STDMETHODCALLTYPE GetType(const GUID** ppguid) = 0;
  // The next child (an IDirectXFileData, IDirectXFileDataReference or
  // IDirectXFileBinary; tell them apart with QueryInterface), or
  // DXFILEERR_NOMOREOBJECTS.
  virtual HRESULT STDMETHODCALLTYPE GetNextObject(LPDIRECTXFILEOBJECT* ppChildObj) = 0;
  // Building objects for saving is not supported: these return E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE AddDataObject(LPDIRECTXFILEDATA pDataObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddDataReference(LPCSTR szRef, const GUID* pguidRef) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddBinaryObject(LPCSTR szName, const GUID* pguid, LPCSTR szMimeType,
                                                    LPVOID pvData, DWORD cbSize) = 0;

 protected:
  ~IDirectXFileData() = default;
};

struct IDirectXFileDataReference : IDirectXFileObject {
  // The referenced data object: by GUID when the reference has one, otherwise
  // the first object of that name in the file (at any depth). A dangling
  // reference fails with DXFILEERR_BADDATAREFERENCE.
  virtual HRESULT STDMETHODCALLTYPE Resolve(LPDIRECTXFILEDATA* ppDataObj) = 0;

 protected:
  ~IDirectXFileDataReference() = default;
};

// Binary blobs (data of templates restricted to BINARY) occur in no file the
// saver reads; the reader never hands one out, but the interface is here for
// code written against it.
struct IDirectXFileBinary : IDirectXFileObject {
  virtual HRESULT STDMETHODCALLTYPE GetSize(DWORD* pcbSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMimeType(LPCSTR* pszMimeType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Read(LPVOID pvData, DWORD cbSize, LPDWORD pcbRead) = 0;

 protected:
  ~IDirectXFileBinary() = default;
};

struct IDirectXFileSaveObject : IUnknown {
 protected:
  ~IDirectXFileSaveObject() = default;
};

HRESULT WINAPI DirectXFileCreate(LPDIRECTXFILE* lplpDirectXFile);

// ---- Diagnostics beyond the real interface ---------------------------------

namespace platform::dxfile {

// Why the last failing call on this thread failed, and where.
struct ParseError {
  HRESULT code = DXFILE_OK;
  std::string reason;     // "expected '{'", "MSZIP block 3: inflated 2797 of 2800 bytes", ...
  size_t offset = 0;      // byte offset in the file, or in the inflated body for bzip/tzip
  unsigned line = 0;      // 1-based line for text forms, 0 for binary
  bool inBody = false;    // true when offset counts in the inflated body
  bool positioned = false;  // false when the failure has no place in the file
  std::string ToString() const;  // "line 12: expected '{'" / "byte 2816: ..."
};
const ParseError& LastError();

// Where a data object handed out by the reader starts in its file, as
// "line 12" for text forms, "byte 2816" for binary ("... of the inflated
// body" for compressed forms); "" for an object of another origin.
std::string DescribePosition(IDirectXFileObject* object);

// The form of a file header ("txt ", "bin ", "tzip", "bzip") and its float
// size; false when the 16-byte header is not a valid X file header.
bool PeekHeader(const void* data, size_t size, std::string* format, unsigned* floatBits);

}  // namespace platform::dxfile
