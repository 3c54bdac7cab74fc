#include "content/Saver.h"

#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "support/TempDir.h"

using namespace content;

TEST(SaverTest, WritesOnItsOwnThreadAndTellsWhenDone) {
    testsupport::TempDir dir;
    std::string bytes("with\0zero", 9);
    Saver::Save(dir.file("out.bin"), bytes);
    Saver::WaitForWrites();
    EXPECT_TRUE(Saver::hasSaved);
    EXPECT_EQ(platform::AtomicFile::Read(dir.file("out.bin")).bytes, bytes);

    Saver::Save(dir.file("out.bin"), "shorter");
    Saver::WaitForWrites();
    EXPECT_EQ(platform::AtomicFile::Read(dir.file("out.bin")).bytes, "shorter");

    Saver::Save(dir.file("missing-folder/out.bin"), "x");
    Saver::WaitForWrites();
    EXPECT_FALSE(Saver::hasSaved);
}
