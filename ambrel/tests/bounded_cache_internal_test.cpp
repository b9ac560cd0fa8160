// The first-in-first-out bound of the manager's look-up caches.
#include "mgr_reference.h"

#include <gtest/gtest.h>

TEST(BoundedCache, OldestKeyGoesFirst) {
  ambrel::detail::BoundedCache<uint32_t> cache(300);
  for (uint32_t zip = 1; zip <= 300; ++zip) cache.Store(zip, "ME" + std::to_string(zip));
  std::string value;
  EXPECT_TRUE(cache.Find(1, value));
  cache.Store(5, "replaced");  // an existing key keeps its place
  cache.Store(301, "new");
  EXPECT_EQ(cache.Size(), 300u);
  EXPECT_FALSE(cache.Find(1, value));
  EXPECT_TRUE(value.empty());
  EXPECT_TRUE(cache.Find(5, value));
  EXPECT_EQ(value, "replaced");
  cache.Store(302, "");
  EXPECT_FALSE(cache.Find(2, value));
  EXPECT_TRUE(cache.Find(302, value));
}
