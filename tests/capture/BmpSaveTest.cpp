// The BMP save and the program folder of the Linux file system layer.
#include "platform/PlatformError.h"
#include "platform/linux/LinuxFileSystem.h"
#include "tests/capture/FileTestSupport.h"
#include "tests/support/Xvfb.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinta {
namespace {

namespace fs = std::filesystem;

// Draws in ARGB32 and converts afterwards, so pictures of each format come from the same formula.
// Neighbouring pixels differ in their channels, which exposes swapped rows, columns or colours:
// pixel (1, 1) has red 37, green 53, blue 4 and alpha 243. Alpha stays within 56 to 255, so no
// pixel is fully transparent and premultiplying cannot wipe out a colour.
QImage Pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 37 % 256, y * 53 % 256, (x + 3 * y) % 256, 255 - (x * 11 + y) % 200));
    QImage converted = image.convertToFormat(format);
    // Whatever a row's padding holds must not reach the file.
    const auto pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(converted.depth()) / 8;
    // A 5-pixel BGR888 row has 15 pixel bytes in a 16-byte line, so one byte becomes 0xff. Rows
    // without padding give an empty range and stay as they are.
    for (int y = 0; y < height; ++y)
        std::fill(converted.scanLine(y) + pixelBytes, converted.scanLine(y) + converted.bytesPerLine(), uchar{0xff});
    return converted;
}

// Reads a little-endian number of up to four bytes by starting at its last byte: 36 00 00 00 (hex)
// gives 54. The cast to unsigned char stops bytes above 0x7f from being sign-extended, and at()
// throws when the field lies beyond the end of the file.
std::uint32_t Field(const std::string& file, std::size_t offset, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(file.at(offset + i));
    return value;
}

class BmpSaveTest : public testing::Test {
protected:
    fs::path Folder() const { return folder.Path(); }
    QString PathOf(const std::string& name) const { return QString::fromStdString((Folder() / name).string()); }

    test::TemporaryFolder folder;
    LinuxFileSystem files;
};

// The bits per pixel are those expected in the file, not the depth in memory: a Format_RGB32
// picture takes 32 bits per pixel in memory and is expected as 24.
struct PictureCase {
    const char* name;
    int width, height;
    QImage::Format format;
    int bitsPerPixel;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class BmpFormatTest : public BmpSaveTest, public testing::WithParamInterface<PictureCase> {};

// Checks the file twice: byte by byte against the BMP layout, then through Qt's own reader, so an
// error in the hand-written offsets would not go unnoticed.
TEST_P(BmpFormatTest, WritesAStandardBmpOfThePicture)
{
    const PictureCase& c = GetParam();
    const QImage picture = Pattern(c.width, c.height, c.format);
    files.SavePictureAsBmp(picture, PathOf("shot.bmp"));

    const std::string file = test::ReadFile(Folder() / "shot.bmp");
    // Rounds a row up to a multiple of four bytes: 3 pixels of 24 bits need 9 bytes and take 12,
    // while 4 pixels need exactly 12 and get no padding.
    const std::size_t rowSize = (static_cast<std::size_t>(c.width) * c.bitsPerPixel / 8 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. A wrong size ends the
    // test here, because the offsets below are computed from it.
    ASSERT_EQ(file.size(), 54 + rowSize * c.height);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Field(file, 2, 4), file.size());
    EXPECT_EQ(Field(file, 10, 4), 54u);
    EXPECT_EQ(Field(file, 14, 4), 40u);
    EXPECT_EQ(Field(file, 18, 4), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(Field(file, 22, 4), static_cast<std::uint32_t>(c.height));  // positive: bottom-up
    EXPECT_EQ(Field(file, 26, 2), 1u);
    EXPECT_EQ(Field(file, 28, 2), static_cast<std::uint32_t>(c.bitsPerPixel));
    EXPECT_EQ(Field(file, 30, 4), 0u);  // BI_RGB
    EXPECT_EQ(Field(file, 34, 4), rowSize * c.height);

    // The bottom row comes first; pixels are B, G, R (, A); rows are padded with zeros.
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
    const int bytesPerPixel = c.bitsPerPixel / 8;
    for (int y = 0; y < c.height; ++y) {
        // With two rows of 12 bytes, picture row 0 is found at 54 + 12 = 66 and row 1 at 54.
        const std::size_t row = 54 + rowSize * (c.height - 1 - y);
        for (int x = 0; x < c.width; ++x) {
            const QRgb pixel = expected.pixel(x, y);
            const std::uint32_t stored = Field(file, row + x * bytesPerPixel, bytesPerPixel);
            // Stored bytes B, G, R, A read as a little-endian number give 0xAARRGGBB, which is the
            // layout of QRgb. For 24 bits the alpha byte is masked off, as the file has none.
            const std::uint32_t wanted = bytesPerPixel == 4 ? pixel : pixel & 0xFFFFFF;
            ASSERT_EQ(stored, wanted) << "pixel " << x << "," << y;
        }
        for (std::size_t pad = static_cast<std::size_t>(c.width) * bytesPerPixel; pad < rowSize; ++pad)
            ASSERT_EQ(file.at(row + pad), '\0') << "padding of row " << y;
    }

    QImage read(PathOf("shot.bmp"), "BMP");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), picture.size());
    // The four corners and the centre are enough to reveal a flipped or shifted picture. Only
    // colours are compared here; alpha was already checked in the bytes.
    for (const QPoint p : {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(0, c.height - 1),
                           QPoint(c.width - 1, c.height - 1), QPoint(c.width / 2, c.height / 2)})
        EXPECT_EQ(qRgb(qRed(read.pixel(p)), qGreen(read.pixel(p)), qBlue(read.pixel(p))),
                  qRgb(qRed(expected.pixel(p)), qGreen(expected.pixel(p)), qBlue(expected.pixel(p))));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BmpFormatTest,
    testing::Values(PictureCase{"OnePixel", 1, 1, QImage::Format_RGB32, 24},
                    PictureCase{"OddWidthPadded", 3, 2, QImage::Format_RGB32, 24},
                    PictureCase{"PackedOddWidthPadded", 5, 3, QImage::Format_BGR888, 24},
                    PictureCase{"PackedRowsInManyCalls", 6, 1100, QImage::Format_BGR888, 24},
                    PictureCase{"WidthFillingTheRow", 4, 3, QImage::Format_RGB32, 24},
                    PictureCase{"AlphaIs32Bit", 5, 3, QImage::Format_ARGB32, 32},
                    PictureCase{"PremultipliedAlpha", 2, 3, QImage::Format_ARGB32_Premultiplied, 32},
                    PictureCase{"OtherFormatWithoutAlpha", 7, 5, QImage::Format_RGB888, 24},
                    PictureCase{"ManyBands", 1001, 700, QImage::Format_RGB32, 24},
                    PictureCase{"ManyBandsWithAlpha", 513, 600, QImage::Format_ARGB32, 32}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(BmpSaveTest, FileGetsTheUsualModeForNewFiles)
{
    // New files usually ask for mode 0666, and the mask 027 leaves 0640 of it. The mask belongs to
    // the whole process, so the old one is put back before the check.
    const mode_t old = umask(027);
    files.SavePictureAsBmp(Pattern(2, 2, QImage::Format_RGB32), PathOf("shot.bmp"));
    umask(old);
    EXPECT_EQ(fs::status(Folder() / "shot.bmp").permissions(), static_cast<fs::perms>(0640));
}

// The pictures differ in size, 3 by 3 against 5 by 5, so an overwrite would change the bytes. The
// single entry also shows that the failed save left no extra file behind.
TEST_F(BmpSaveTest, SecondSaveToOneNameFailsAndKeepsTheFirstFile)
{
    files.SavePictureAsBmp(Pattern(3, 3, QImage::Format_RGB32), PathOf("shot.bmp"));
    const std::string first = test::ReadFile(Folder() / "shot.bmp");
    EXPECT_THROW(files.SavePictureAsBmp(Pattern(5, 5, QImage::Format_RGB32), PathOf("shot.bmp")), PlatformError);
    EXPECT_EQ(test::ReadFile(Folder() / "shot.bmp"), first);
    EXPECT_EQ(test::EntriesIn(Folder()), 1u);
}

TEST_F(BmpSaveTest, DoubleSeparatorReachesTheFolder)
{
    files.SavePictureAsBmp(Pattern(2, 2, QImage::Format_RGB32), QString::fromStdString(folder.Path() + "//shot.bmp"));
    EXPECT_TRUE(fs::is_regular_file(Folder() / "shot.bmp"));
}

TEST_F(BmpSaveTest, NullPictureFails)
{
    EXPECT_THROW(files.SavePictureAsBmp(QImage(), PathOf("shot.bmp")), PlatformError);
    EXPECT_EQ(test::EntriesIn(Folder()), 0u);
}

struct BadPath {
    const char* name;
    std::string path;  // within the test's folder
};

void PrintTo(const BadPath& c, std::ostream* out)
{
    *out << c.name;
}

class BadPathTest : public BmpSaveTest, public testing::WithParamInterface<BadPath> {};

// The plain file made first serves as the false parent folder of one case and as the only entry
// that may exist after each failure.
TEST_P(BadPathTest, FailsAndLeavesNothing)
{
    std::ofstream(Folder() / "file") << "x";
    // PathOf("") ends with a separator, so the case's path is appended as plain text. This keeps a
    // trailing slash or an embedded NUL as written.
    const QString path = PathOf("") + QString::fromStdString(GetParam().path);
    EXPECT_THROW(files.SavePictureAsBmp(Pattern(4, 4, QImage::Format_RGB32), path), PlatformError);
    EXPECT_EQ(test::EntriesIn(Folder()), 1u);
    EXPECT_TRUE(fs::is_regular_file(Folder() / "file"));
}

// The explicit length 9 carries the NUL and the ".bmp" after it into the string; without it the
// name would end at "shot". The long name has 304 characters, above the 255 bytes that Linux
// allows for one name.
INSTANTIATE_TEST_SUITE_P(
    Paths, BadPathTest,
    testing::Values(BadPath{"MissingFolder", "missing/shot.bmp"}, BadPath{"MissingFolders", "a/b/shot.bmp"},
                    BadPath{"ParentIsAFile", "file/shot.bmp"}, BadPath{"NoName", "sub/"},
                    BadPath{"NameWithNul", std::string("shot\0.bmp", 9)},
                    BadPath{"NameTooLong", std::string(300, 'n') + ".bmp"}, BadPath{"NameOfAFolder", "."}),
    [](const testing::TestParamInfo<BadPath>& info) { return std::string(info.param.name); });

TEST_F(BmpSaveTest, FileSizeLimitFailsTheSaveAndLeavesNothing)
{
    {
        // The picture needs 54 + 300 * 100 = 30054 bytes, far above the limit of 1000. The inner
        // block ends the limit's lifetime before the folder is examined.
        test::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(files.SavePictureAsBmp(Pattern(100, 100, QImage::Format_RGB32), PathOf("shot.bmp")),
                     PlatformError);
    }
    EXPECT_EQ(test::EntriesIn(Folder()), 0u);
}

TEST_F(BmpSaveTest, ReadOnlyFolderFailsTheSave)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    // Without the owner's write permission no entry can be created in the folder. Full rights
    // return before the count, so that the folder can be changed again afterwards.
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(files.SavePictureAsBmp(Pattern(2, 2, QImage::Format_RGB32), PathOf("shot.bmp")), PlatformError);
    fs::permissions(Folder(), fs::perms::owner_all);
    EXPECT_EQ(test::EntriesIn(Folder()), 0u);
}

// The expected path goes through canonical(), so a build folder reached by a symbolic link still
// compares equal. A trailing slash is ruled out separately.
TEST(ProgramFolderTest, IsTheResolvedFolderOfTheRunningExecutable)
{
    const QString folder = LinuxFileSystem().GetProgramFolder();
    EXPECT_EQ(folder.toStdString(), fs::canonical(ORVINTA_TEST_BINARY_DIR).string());
    EXPECT_FALSE(folder.endsWith(u'/'));
}

}  // namespace
}  // namespace orvinta
