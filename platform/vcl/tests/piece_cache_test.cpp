#include "piece_cache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

namespace {

QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 10, y * 20, x + y));
    return image;
}

TEST(PieceCache, KeepsThePixelsOfThePartWhereThePartLies) {
    PieceCache cache(1 << 20);
    const QImage image = Stripes(12, 9);
    const QRect part(3, 2, 5, 4);
    cache.Keep("ab", image, part);
    const PieceCache::Picture* picture = cache.Find("ab");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->box, part);
    EXPECT_EQ(picture->Image(), image.copy(part));
    EXPECT_EQ(cache.Find("a"), nullptr);
    EXPECT_EQ(cache.Find("abc"), nullptr);
}

TEST(PieceCache, APieceWithoutPixelsIsKeptEmpty) {
    PieceCache cache(1 << 20);
    cache.Keep("blank", Stripes(4, 4), QRect());
    const PieceCache::Picture* picture = cache.Find("blank");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->box.isEmpty());
    EXPECT_TRUE(picture->Image().isNull());
}

TEST(PieceCache, AKeyMetOnceIsMetBeforeTheSecondTimeOnly) {
    PieceCache cache(1 << 20);
    EXPECT_FALSE(cache.MetBefore("x"));
    EXPECT_EQ(cache.Find("x"), nullptr);
    EXPECT_TRUE(cache.MetBefore("x"));
    EXPECT_FALSE(cache.MetBefore("x"));
    cache.Keep("y", Stripes(2, 2), QRect(0, 0, 2, 2));
    EXPECT_FALSE(cache.MetBefore("y"));
    EXPECT_NE(cache.Find("y"), nullptr);
}

// Many more pictures than the budget holds: the bytes stay within it, and a picture used all
// along survives every generation.
TEST(PieceCache, StaysWithinItsBudgetAndKeepsWhatIsUsed) {
    constexpr std::size_t kBudget = 64 << 10;
    PieceCache cache(kBudget);
    const QImage image = Stripes(10, 10);
    cache.Keep("used", image, QRect(0, 0, 10, 10));
    for (int i = 0; i < 5000; ++i) {
        cache.Keep("piece " + std::to_string(i), image, QRect(0, 0, 10, 10));
        cache.MetBefore("once " + std::to_string(i));
        ASSERT_LE(cache.Bytes(), kBudget + 1024) << i;
        const PieceCache::Picture* used = cache.Find("used");
        ASSERT_NE(used, nullptr) << i;
        ASSERT_EQ(used->Image(), image) << i;
    }
    EXPECT_EQ(cache.Find("piece 0"), nullptr);
    EXPECT_NE(cache.Find("piece 4999"), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Find("used"), nullptr);
}

}  // namespace
