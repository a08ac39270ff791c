// The COM objects of the D3DX and DirectX-file layers share one lifetime: each answers
// QueryInterface for IUnknown and for its own interfaces, counts every reference handed
// out, and refuses interfaces it does not have.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "platform/d3dx8.h"
#include "platform/dxfile.h"

namespace {

constexpr GUID kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidNobody = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// Walks one object through QueryInterface and AddRef/Release: every count returned is the
// live number of references, and the last Release ends at 0.
void CheckLifetime(IUnknown* object, const GUID* ownInterface) {
  void* answer = nullptr;
  EXPECT_EQ(object->QueryInterface(kIidNobody, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  ASSERT_EQ(object->QueryInterface(kIidIUnknown, &answer), S_OK);
  EXPECT_EQ(answer, object);
  ULONG expected = 2;
  if (ownInterface) {
    ASSERT_EQ(object->QueryInterface(*ownInterface, &answer), S_OK);
    ++expected;
  }
  EXPECT_EQ(object->AddRef(), expected + 1);
  for (ULONG left = expected; left > 0; --left) EXPECT_EQ(object->Release(), left);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(ComLifetime, D3DXBufferAnswersIUnknownAndCounts) {
  LPD3DXBUFFER buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(16, &buffer), S_OK);
  CheckLifetime(buffer, nullptr);
}

TEST(ComLifetime, DirectXFileObjectsAnswerTheirInterfaces) {
  LPDIRECTXFILE file = nullptr;
  ASSERT_EQ(DirectXFileCreate(&file), DXFILE_OK);
  CheckLifetime(file, &IID_IDirectXFile);
}

// A request the allocator cannot meet comes back as E_OUTOFMEMORY rather than an exception
// thrown into the program. The sanitizers reserve far more address space than the limit
// allows, so the check runs in the plain build only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_UNDER_ASAN 1
#endif
#ifndef VELMORA_UNDER_ASAN
// Asks for 1 GiB with 512 MiB of address space; 0 when the answer is E_OUTOFMEMORY and no
// buffer.
int HugeBufferUnderLimit() {
  const rlimit limit{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limit);
  LPD3DXBUFFER buffer = nullptr;
  const HRESULT hr = D3DXCreateBuffer(1024u << 20, &buffer);
  return hr == E_OUTOFMEMORY && buffer == nullptr ? 0 : 1;
}

TEST(ComLifetime, AllocationFailureBecomesOutOfMemory) {
  EXPECT_EXIT(std::exit(HugeBufferUnderLimit()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
