// SPDX-License-Identifier: MIT
// What FileManager and String promise beyond what the whole program shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pixpare/file.hpp"
#include "pixpare/string.hpp"
#include "support.hpp"

using namespace testsupport;

namespace {

Bytes Counting(std::size_t length)
{
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<std::uint8_t>(i + 1);
    }
    return data;
}

TEST(FileManagerTest, ShortReadKeepsTheBytesThatArrived)
{
    ScratchDir dir;
    const auto path = dir.Path("forty");
    WriteFile(path, Counting(40));
    FileManager file;
    ASSERT_EQ(file.ReadOpen(path.c_str()), 1);
    unsigned char data[100] = {};
    EXPECT_EQ(file.Read(data, 100), 0);
    EXPECT_EQ(Bytes(data, data + 40), Counting(40));
    EXPECT_EQ(Bytes(data + 40, data + 100), Bytes(60, 0));
    EXPECT_EQ(file.Error(), 0);
    EXPECT_EQ(file.Close(), 0);
}

TEST(FileManagerTest, GetSizeKeepsThePosition)
{
    ScratchDir dir;
    const auto path = dir.Path("forty");
    WriteFile(path, Counting(40));
    FileManager unopened;
    EXPECT_EQ(unopened.GetSize(), 0);

    FileManager file;
    ASSERT_EQ(file.ReadOpen(path.c_str()), 1);
    ASSERT_EQ(file.Seek(10, FileManager::FromStart), 0);
    EXPECT_EQ(file.GetSize(), 40);
    EXPECT_EQ(file.ReadByte(), 11);
    ASSERT_EQ(file.Seek(-1, FileManager::FromEnd), 0);
    EXPECT_EQ(file.ReadByte(), 40);
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.Close(), 0);
}

TEST(FileManagerTest, ItemReadsAndWritesCountWholeItems)
{
    ScratchDir dir;
    const auto path = dir.Path("items");
    FileManager out;
    ASSERT_EQ(out.WriteOpen(path.c_str()), 1);
    const Bytes data = Counting(10);
    EXPECT_EQ(out.Write(data.data(), 4, 2), 2);
    EXPECT_EQ(out.WriteByte(0x1FF), 0xFF);
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(ReadFile(path), (Bytes {1, 2, 3, 4, 5, 6, 7, 8, 0xFF}));

    FileManager in;
    ASSERT_EQ(in.ReadOpen(path.c_str()), 1);
    unsigned char back[12] = {};
    EXPECT_EQ(in.Read(back, 4, 3), 2);
    EXPECT_EQ(back[8], 0xFF);
    EXPECT_EQ(in.Close(), 0);
}

TEST(FileManagerTest, OpenFailuresAndOverlongNames)
{
    ScratchDir dir;
    FileManager file;
    EXPECT_EQ(file.ReadOpen(dir.Path("missing").c_str()), 0);
    EXPECT_EQ(file.GetSize(), 0);

    // A cut name would open some other file: a name String cannot hold is
    // refused instead.
    const std::string longName = dir.Path(std::string(300, 'a'));
    const std::string cutName = longName.substr(0, String::Capacity);
    EXPECT_EQ(file.WriteOpen(longName.c_str()), 0);
    EXPECT_FALSE(testsupport::Exists(cutName));
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The name arrives as a String copy: the build makes a deprecated implicit
// copy an error for this file.
TEST(FileManagerTest, WrittenFileReplacesTheOldOneOnlyAtClose)
{
    ScratchDir dir;
    String path;
    path = dir.Path("font").c_str();
    WriteFile(path.GetString(), Counting(40));
    FileManager out;
    ASSERT_EQ(out.WriteOpen(path), 1);
    EXPECT_EQ(out.Write(Counting(5).data(), 5), 1);
    EXPECT_EQ(ReadFile(path.GetString()), Counting(40));
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(ReadFile(path.GetString()), Counting(5));

    FileManager in;
    ASSERT_EQ(in.ReadOpen(path), 1);
    EXPECT_EQ(in.ReadByte(), 1);
    EXPECT_EQ(in.Close(), 0);
}

TEST(FileManagerTest, CloseTwiceAndReopeningAreHarmless)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "counts open descriptors in /proc/self/fd, which Windows does not have";
    }
    ScratchDir dir;
    const auto first = dir.Path("first");
    const auto second = dir.Path("second");
    WriteFile(first, Counting(3));
    const std::size_t before = OpenDescriptors();

    FileManager never;
    EXPECT_EQ(never.Close(), 0);

    FileManager file;
    ASSERT_EQ(file.ReadOpen(first.c_str()), 1);
    ASSERT_EQ(file.ReadOpen(first.c_str()), 1); // the first stream is closed, not lost
    EXPECT_EQ(OpenDescriptors(), before + 1);
    // A write that is reopened is closed, and so completed, first.
    ASSERT_EQ(file.WriteOpen(second.c_str()), 1);
    EXPECT_EQ(file.Write(Counting(2).data(), 2), 1);
    ASSERT_EQ(file.WriteOpen(first.c_str()), 1);
    EXPECT_EQ(ReadFile(second), Counting(2));
    EXPECT_EQ(file.WriteByte(9), 9);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFile(first), Bytes {9});
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(StringTest, HoldsCopiesAndClears)
{
    String name;
    EXPECT_STREQ(name.GetString(), "");
    name = "han.fnt";
    String copy;
    copy = name;
    name.Clear();
    EXPECT_STREQ(name.GetString(), "");
    EXPECT_STREQ(copy.GetString(), "han.fnt");
    EXPECT_TRUE(String::Fits(std::string(255, 'x').c_str()));
    EXPECT_FALSE(String::Fits(std::string(256, 'x').c_str()));
    const String constructed(copy);
    EXPECT_STREQ(constructed.GetString(), "han.fnt");
}

} // namespace
