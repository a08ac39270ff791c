/*
 * Brackets one 20 ms sleep with the performance counter and timeGetTime, expecting at least 19 ms
 * from each.
 */
#include <gtest/gtest.h>

#include "platform/win32.h"

TEST(Time, CountersAdvanceAndAgree) {
  LARGE_INTEGER freq{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  DWORD t0 = timeGetTime();
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  DWORD t1 = timeGetTime();
  double counterMs = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
  EXPECT_GE(counterMs, 19.0);
  // DWORD subtraction stays correct even if the millisecond count wraps to zero between the
  // readings.
  EXPECT_GE(t1 - t0, 19u);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}
