// The vertex-buffer pool on a real device.
#include "d3d/vertex_buffer_pool.h"

#include <gtest/gtest.h>

#include "tests/app/saver_test_support.h"

namespace {

// The pool under test is a separate object from the shared Instance and gets the saver's device
// through Init. TearDown clears it while the device still exists, and being declared after the
// saver it is also destroyed first.
class VertexBufferPoolTest : public testing::Test {
 protected:
  void SetUp() override {
    saver.CreateFor("/t");
    ASSERT_NE(saver.MainWindow(), nullptr);
    ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
    pool.Clear();
    pool.Init(saver.Device(), saver.MainWindow());
  }
  void TearDown() override { pool.Clear(); }

  TestSaver saver;
  VertexBufferPool pool;
};

TEST_F(VertexBufferPoolTest, NewIdsCountUpAndReallocationKeepsTheId) {
  int first = -1;
  int second = -1;
  int unknown = 12345;
  ASSERT_TRUE(pool.Allocate(&first, 0x144, 4));
  ASSERT_TRUE(pool.Allocate(&second, 0x152, 8));
  ASSERT_TRUE(pool.Allocate(&unknown, 0x252, 2));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(unknown, 2);  // an id that names no slot takes a new one
  // The stride follows from the format bits. 0x144 is a transformed position (16 bytes), a colour
  // (4) and one texture coordinate pair (8), so 28; 0x152 is position (12), normal (12), colour
  // and one pair, so 36; 0x252 has a second pair, so 44.
  EXPECT_EQ(pool.Slot(0).stride, 28u);
  EXPECT_EQ(pool.Slot(1).stride, 36u);
  EXPECT_EQ(pool.Slot(2).stride, 44u);

  IDirect3DVertexBuffer8* old = pool.Slot(1).buffer;
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(pool.Allocate(&second, 0x144, 4));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(pool.SlotCount(), 3);
  EXPECT_EQ(pool.Slot(1).fvf, 0x144u);
  EXPECT_EQ(pool.Slot(1).stride, 28u);
  EXPECT_TRUE(pool.Slot(1).created);
  D3DVERTEXBUFFER_DESC desc{};
  pool.Slot(1).buffer->GetDesc(&desc);
  // 112 bytes, where the slot was allocated for 8 x 36 = 288 before: the id stays, the buffer is a
  // new one.
  EXPECT_EQ(desc.Size, 4u * 28u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);

  // A format the pool does not know keeps the slot's stride.
  ASSERT_TRUE(pool.Allocate(&second, 0x102, 4));
  EXPECT_EQ(pool.Slot(1).stride, 28u);
}

TEST_F(VertexBufferPoolTest, FillQuadCoversTheRequestedPartOfTheViewport) {
  int id = -1;
  ASSERT_TRUE(pool.Allocate(&id, kScreenVertexFvf, 4));
  const D3DVIEWPORT8& vp = pool.Viewport();
  ASSERT_EQ(vp.Width, 600u);
  ASSERT_EQ(vp.Height, 400u);

  // Fractions of the viewport, then the expected pixel edges. The second row gives left 0.5 x 600
  // = 300, top 0.25 x 400 = 100, right 300 + 0.25 x 600 = 450 and bottom 100 + 0.5 x 400 = 300.
  const struct {
    float x, y, w, h;
    float left, top, right, bottom;
  } cases[] = {
      {0, 0, 1, 1, 0, 0, 600, 400},
      {0.5f, 0.25f, 0.25f, 0.5f, 300, 100, 450, 300},
  };
  // The slot's owner sets depth and rhw once; quads leave them alone.
  auto* owner = static_cast<ScreenVertex*>(pool.Lock(id));
  ASSERT_NE(owner, nullptr);
  for (int i = 0; i < 4; ++i) owner[i].z = 0.5f, owner[i].rhw = 2.0f;
  pool.Unlock(id);

  for (const auto& c : cases) {
    pool.FillQuad(id, c.x, c.y, c.w, c.h, 0x80FF0000, 0.1f, 0.2f, 0.9f, 0.8f);
    const auto* v = static_cast<const ScreenVertex*>(pool.Lock(id));
    ASSERT_NE(v, nullptr);
    const ScreenVertex expected[4] = {{c.left, c.bottom, 0, 0, 0x80FF0000, 0.1f, 0.8f},
                                      {c.left, c.top, 0, 0, 0x80FF0000, 0.1f, 0.2f},
                                      {c.right, c.bottom, 0, 0, 0x80FF0000, 0.9f, 0.8f},
                                      {c.right, c.top, 0, 0, 0x80FF0000, 0.9f, 0.2f}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
      EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
      EXPECT_EQ(v[i].colour, expected[i].colour) << i;
      EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
      EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
      // Compared with the owner's values, not with the zeros in the expected table, which only
      // fill the fields. Both quads go into the same slot, so depth and rhw must survive two
      // fills.
      EXPECT_EQ(v[i].z, 0.5f) << i;
      EXPECT_EQ(v[i].rhw, 2.0f) << i;
    }
    pool.Unlock(id);
  }
}

}  // namespace
