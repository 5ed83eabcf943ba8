/*
 * Tests how a resource name is resolved to a file. ResolveLocalResourcePath finds names relative
 * to the working directory and its parents, the bases returned by ResourceSearchBases, or an
 * absolute path. It returns an absolute, normalised path spelled with forward slashes, or an empty
 * string. Each fixture test builds files in a fresh temporary tree and may move the working
 * directory. TearDown moves the working directory back before deleting the tree.
 */
#include "resources/resource_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "resources/executable_path.h"
#include "resources/resource_search.h"

namespace KAVRYN {
namespace {

namespace fs = std::filesystem;

// A scratch tree under the temp folder; the working directory is restored
// afterwards because the search starts from it.
class ResourcePathTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX suffix in place and creates the folder, so root_ is read from
    // pattern only after the assert confirms success.
    void SetUp() override {
        savedCwd_ = fs::current_path();
        char pattern[] = "/tmp/kavryn_resources_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = fs::path(pattern);
    }
    // The working directory is restored first, since a test may leave it inside the tree being
    // deleted.
    void TearDown() override {
        fs::current_path(savedCwd_);
        fs::remove_all(root_);
    }
    // Creates any missing parent folders, then writes one byte so the entry exists as a regular
    // file.
    void Touch(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    std::string Root() const { return root_.string(); }

    fs::path savedCwd_;
    fs::path root_;
};

TEST_F(ResourcePathTest, EmptyNameIsNotFound) {
    // An empty name gives the empty string, the same value that signals not found.
    EXPECT_EQ(ResolveLocalResourcePath(""), "");
    EXPECT_EQ(ResolveImagePath(""), "");
}

TEST_F(ResourcePathTest, FileUnderWorkingDirectoryIsReturnedAbsoluteAndNormalised) {
    Touch("font/face.ttf");
    fs::current_path(root_);
    const std::string expected = Root() + "/font/face.ttf";
    EXPECT_EQ(ResolveLocalResourcePath("font/face.ttf"), expected);
    // Dot and dot-dot segments are collapsed, so differently spelled names for one file give the
    // same result.
    EXPECT_EQ(ResolveLocalResourcePath("./font/../font/face.ttf"), expected);
    EXPECT_EQ(ResolveImagePath("font/face.ttf"), expected);
}

// The returned path is absolute, so it still names the file after the working directory moves
// away.
TEST_F(ResourcePathTest, ADirectHitStillOpensAfterTheWorkingDirectoryChanges) {
    Touch("font/face.ttf");
    fs::current_path(root_);
    const std::string found = ResolveLocalResourcePath("font/face.ttf");
    fs::create_directories(root_ / "elsewhere");
    fs::current_path(root_ / "elsewhere");
    EXPECT_TRUE(fs::is_regular_file(found)) << found;
}

TEST_F(ResourcePathTest, FoundFromSubdirectoryThroughParentPrefixes) {
    Touch("font/face.ttf");
    fs::create_directories(root_ / "app/scripts");
    fs::current_path(root_ / "app/scripts");
    // The file sits two levels above the working directory, so only a parent-prefixed candidate
    // can reach it.
    EXPECT_EQ(ResolveLocalResourcePath("font/face.ttf"), Root() + "/font/face.ttf");
}

TEST_F(ResourcePathTest, DirectoryWithTheRequestedNameNeverMatches) {
    // The nearer candidate (a folder) must be passed over for the file one
    // level up.
    Touch("icon.svg");
    fs::create_directories(root_ / "work/icon.svg");
    fs::current_path(root_ / "work");
    EXPECT_EQ(ResolveLocalResourcePath("icon.svg"), Root() + "/icon.svg");

    fs::create_directories(root_ / "only_dirs/asset.png");
    fs::current_path(root_ / "only_dirs");
    // When every candidate with this name is a folder, the result is empty.
    EXPECT_EQ(ResolveLocalResourcePath("asset.png"), "");
}

TEST_F(ResourcePathTest, AbsolutePaths) {
    Touch("abs/file.txt");
    // An absolute name is normalised too; a missing absolute file gives the empty string.
    EXPECT_EQ(ResolveLocalResourcePath(Root() + "/abs/./file.txt"), Root() + "/abs/file.txt");
    EXPECT_EQ(ResolveLocalResourcePath(Root() + "/abs/missing.txt"), "");
}

TEST_F(ResourcePathTest, BackslashesAreTurnedIntoForwardSlashes) {
    // On POSIX a backslash is an ordinary file-name byte; the result is still
    // spelled with forward slashes only, as on Windows.
    Touch("dir/a\\b.txt");
    fs::current_path(root_);
    const std::string found = ResolveLocalResourcePath("dir/a\\b.txt");
    // The file on disk is a single entry with a backslash in its name, yet the returned string
    // shows it as a separator between a and b.
    EXPECT_EQ(found, Root() + "/dir/a/b.txt");
    EXPECT_EQ(found.find('\\'), std::string::npos);
}

TEST_F(ResourcePathTest, SearchBasesInOrder) {
    fs::current_path(root_);
    const std::vector<std::string> bases = ResourceSearchBases();
    const std::string exeDir = ExecutableDirectory();
    ASSERT_FALSE(exeDir.empty());

    ASSERT_GE(bases.size(), 3u);
    EXPECT_EQ(bases[0], Root());
    EXPECT_EQ(bases[1], exeDir);
    // Ancestors of the executable's folder, nearest first.
    fs::path expected(exeDir);
    std::size_t next = 2;
    // Expects at most five ancestors, stopping early at the filesystem root, where parent_path()
    // returns the path itself; afterwards next indexes the one base expected after them.
    for (int step = 0; step < 5 && expected.parent_path() != expected; ++step, ++next) {
        expected = expected.parent_path();
        ASSERT_LT(next, bases.size());
        EXPECT_EQ(bases[next], expected.string());
    }
    // Last: the source tree this program was built from.
    ASSERT_EQ(bases.size(), next + 1);
    // The source-tree base is recognised by a file known to exist in it.
    EXPECT_TRUE(fs::is_regular_file(fs::path(bases.back()) / "src/resources/resource_path.h")) << bases.back();
}

TEST_F(ResourcePathTest, SourceTreeFilesResolveFromAnUnrelatedDirectory) {
    fs::current_path(root_);
    const std::string found = ResolveLocalResourcePath("src/resources/resource_path.h");
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(fs::is_regular_file(found));
    // No dot-dot survives in the result, and its last 29 characters must equal the requested name,
    // which is 29 characters long.
    EXPECT_EQ(found.find(".."), std::string::npos);
    EXPECT_EQ(found.substr(found.size() - 29), "src/resources/resource_path.h");
}

TEST(ExecutableDirectory, IsTheFolderOfThisTestProgram) {
    const std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    // A file called test_resources must lie in the returned folder, which marks it as this test
    // binary's folder.
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "test_resources")) << dir;
}

}  // namespace
}  // namespace KAVRYN
