/*
 * Exercises the host platform helpers against a real X display: choosing and decoding the default
 * window icon, setting the title bar's GTK theme variant, and starting URLs through xdg-open. Icon
 * and title-bar results are read back from the X server's window properties, so what is checked is
 * what the server received. Icon tests run in a scratch working directory and restrict the
 * resource search to it. URL tests put a stub xdg-open first on PATH that writes its arguments to
 * a file. They then poll for that file, because it can appear after OpenExternalUrl has returned.
 */
#include "host/platform.h"

#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource_path.h"
#include "resources/resource_search.h"
#include "support/gl_context.h"

namespace KAVRYN {
namespace {

namespace fs = std::filesystem;

// A fresh empty folder made the working directory for the test's lifetime.
class TempWorkingDirectory {
public:
    // The resource search also climbs up to six folders from its bases, so
    // the working directory sits six levels inside the scratch folder: stray
    // files in /tmp or / can never answer a lookup.
    TempWorkingDirectory() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/kavryn-host-XXXXXX";
        root_ = mkdtemp(pattern);
        path_ = root_ / "1" / "2" / "3" / "4" / "5" / "6";
        fs::create_directories(path_);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~TempWorkingDirectory() {
        // Leaves the scratch tree before deleting it. remove_all takes an error_code so that a
        // failed cleanup does not throw out of a destructor.
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    // root_ is the folder mkdtemp made, and the whole tree under it is deleted; path_ is its
    // sixth-level descendant, used as the working directory.
    fs::path root_;
    fs::path path_;
    fs::path previous_;
};

// The icon GLFW handed to the X server: _NET_WM_ICON is width, height, then
// one ARGB value per pixel. Xlib is reached through the copy GLFW loaded.
struct X11Icon {
    long width = 0;
    long height = 0;
    std::vector<unsigned long> argb;
};

// Returns width 0 and no pixels when any of the three Xlib symbols cannot be found, or when the
// window has no 32-bit _NET_WM_ICON with at least its two size values.
X11Icon ReadX11Icon(GLFWwindow* window) {
    using InternAtomFn = Atom (*)(Display*, const char*, Bool);
    using GetPropertyFn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    auto internAtom = reinterpret_cast<InternAtomFn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
    auto getProperty = reinterpret_cast<GetPropertyFn>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
    auto xFree = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "XFree"));
    X11Icon icon;
    if (!internAtom || !getProperty || !xFree) return icon;
    Display* display = glfwGetX11Display();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asks for up to 1 << 20 32-bit units, enough for a 256 x 256 icon plus its width and height
    // (65538 values) in a single read.
    getProperty(display, glfwGetX11Window(window), internAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                AnyPropertyType, &type, &format, &count, &remaining, &data);
    // Xlib hands back format-32 data as an array of C long, so each value is read as a long and
    // masked to its low 32 bits whatever the width of long.
    if (data && format == 32 && count >= 2) {
        const long* values = reinterpret_cast<const long*>(data);
        icon.width = values[0];
        icon.height = values[1];
        for (unsigned long i = 2; i < count; ++i) icon.argb.push_back(static_cast<unsigned long>(values[i]) & 0xFFFFFFFFul);
    }
    if (data) xFree(data);
    return icon;
}

// A 3 x 2 picture with a distinct colour per pixel.
const unsigned char kIconPixels[3 * 2 * 4] = {
    255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255, 255,
    10,  20,  30,  128, 200, 100, 50,  255, 1,   2,   3,   4,
};

// Stores the 3 x 2 RGBA table as a PNG with 12-byte rows (3 pixels x 4 bytes), creating any
// missing parent folders first.
void WritePng(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(stbi_write_png(path.c_str(), 3, 2, 4, kIconPixels, 3 * 4));
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Packs pixel i's RGBA bytes into the ARGB order the X property holds. For example, bytes 0x11,
// 0x22, 0x33, 0x44 become 0x44112233. Alpha is widened to unsigned long before its 24-bit shift so
// it cannot land in an int's sign bit.
unsigned long ExpectedArgb(int pixel) {
    const unsigned char* p = kIconPixels + pixel * 4;
    return (static_cast<unsigned long>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
}

// Members are built in declaration order: cwd first so scratchOnly can name its folder, then the
// hidden window. SetUp limits the resource search to that folder, and TearDown passes nullptr to
// restore the normal bases.
class WindowIcon : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "needs a display (run under xvfb-run)";
        // Search the scratch folder alone: the project's own icon must not
        // answer for the fallbacks under test.
        OverrideResourceSearchBasesForTesting(&scratchOnly);
    }
    void TearDown() override { OverrideResourceSearchBasesForTesting(nullptr); }
    GLFWwindow* w() const { return window.window(); }

    TempWorkingDirectory cwd;
    std::vector<std::string> scratchOnly{cwd.path().string()};
    Testing::HiddenGlWindow window{64, 64};
};

// With nothing in the scratch folder the call fails, the icon property stays unset, and the window
// is not asked to close.
TEST_F(WindowIcon, NoIconAnywhereLeavesTheDefault) {
    EXPECT_FALSE(ApplyDefaultWindowIcon(w(), "docs/icon.svg"));
    EXPECT_EQ(ReadX11Icon(w()).width, 0);
    EXPECT_FALSE(glfwWindowShouldClose(w()));
}

TEST_F(WindowIcon, NullWindow) {
    WritePng(cwd.path() / "icon.png");
    EXPECT_FALSE(ApplyDefaultWindowIcon(nullptr, "icon.png"));
}

// The requested SVG is absent, so the lookup falls back to icon.png at the search root, and all
// six pixels must arrive unchanged in ARGB order.
TEST_F(WindowIcon, LastFallbackPng) {
    WritePng(cwd.path() / "icon.png");
    ASSERT_TRUE(ApplyDefaultWindowIcon(w(), "docs/icon.svg"));
    const X11Icon icon = ReadX11Icon(w());
    ASSERT_EQ(icon.width, 3);
    ASSERT_EQ(icon.height, 2);
    ASSERT_EQ(icon.argb.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(icon.argb[i], ExpectedArgb(i)) << "pixel " << i;
}

// A 16 x 16 SVG is rasterised at 256 x 256 whatever its own size. The centre pixel's index is row
// 128 times 256 plus column 128.
TEST_F(WindowIcon, SvgIsRasterisedAt256) {
    WriteText(cwd.path() / "docs/icon.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
              "<rect width='16' height='16' fill='#ff0000'/></svg>");
    ASSERT_TRUE(ApplyDefaultWindowIcon(w(), "docs/icon.svg"));
    const X11Icon icon = ReadX11Icon(w());
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
    ASSERT_EQ(icon.argb.size(), 256u * 256u);
    EXPECT_EQ(icon.argb[128 * 256 + 128], 0xFFFF0000ul) << "opaque red in the middle";
}

// A PNG beside the requested SVG is used instead of rasterising the SVG; the 3 x 2 size shows
// which file answered.
TEST_F(WindowIcon, PngBesideTheSvgIsPreferred) {
    WriteText(cwd.path() / "docs/icon.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16'/></svg>");
    WritePng(cwd.path() / "docs/icon.png");
    ASSERT_TRUE(ApplyDefaultWindowIcon(w(), "docs/icon.svg"));
    const X11Icon icon = ReadX11Icon(w());
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 2);
}

// Both icon.svg, which holds PNG bytes, and docs/icon.svg, which holds plain text, must be passed
// over so that the 3 x 2 icon.png answers.
TEST_F(WindowIcon, BrokenSvgIsSkippedNotDecodedAsRaster) {
    // A PNG named .svg would decode as a raster image; it must be passed over.
    WritePng(cwd.path() / "icon.svg");
    WriteText(cwd.path() / "docs/icon.svg", "not an svg");
    WritePng(cwd.path() / "icon.png");
    ASSERT_TRUE(ApplyDefaultWindowIcon(w(), "docs/icon.svg"));
    EXPECT_EQ(ReadX11Icon(w()).width, 3);
}

// A requested path that is itself a PNG is taken before the SVG fallback sitting at the search
// root.
TEST_F(WindowIcon, PreferredPathComesFirst) {
    WritePng(cwd.path() / "custom/app.png");
    WriteText(cwd.path() / "icon.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8'/></svg>");
    ASSERT_TRUE(ApplyDefaultWindowIcon(w(), "custom/app.png"));
    EXPECT_EQ(ReadX11Icon(w()).width, 3);
}

// A text property of the window as the X server holds it.
struct X11TextProperty {
    std::string type;  // the type atom's name, empty when the property is absent
    // 8 for byte strings such as UTF8_STRING, and 0 when the property is absent.
    int format = 0;
    std::string bytes;
};

// Reads at most 1024 32-bit units of the named property straight through Xlib; a property that
// does not exist comes back with an empty type and no bytes.
X11TextProperty ReadX11TextProperty(GLFWwindow* window, const char* name) {
    Display* display = glfwGetX11Display();
    X11TextProperty result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, glfwGetX11Window(window), XInternAtom(display, name, False), 0, 1024, False,
                       AnyPropertyType, &type, &format, &count, &remaining, &data);
    // A type atom of 0 means the property does not exist. Both the atom's name and the data are
    // allocated by Xlib and freed once copied.
    if (type != 0) {
        char* typeName = XGetAtomName(display, type);
        result.type = typeName;
        XFree(typeName);
    }
    result.format = format;
    if (data) {
        // For a format-8 property, count is the number of bytes, so the string gets the exact
        // length with no reliance on a terminator.
        result.bytes.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return result;
}

TEST(TitleBarTheme, NullWindow) {
    EXPECT_FALSE(ApplyNativeWindowTitleBarTheme(nullptr, true));
    EXPECT_FALSE(ApplyNativeWindowTitleBarTheme(nullptr, false));
}

// Each call replaces the variant: the property never accumulates values.
TEST(TitleBarTheme, GtkThemeVariantFollowsEachCall) {
    Testing::HiddenGlWindow window(32, 32);
    ASSERT_TRUE(window.ok()) << "needs a display (run under xvfb-run)";
    // Before the first call the window carries no variant property at all.
    ASSERT_EQ(ReadX11TextProperty(window.window(), "_GTK_THEME_VARIANT").type, "");
    const struct {
        bool dark;
        const char* expected;
    } cases[] = {{true, "dark"}, {false, "light"}, {true, "dark"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ApplyNativeWindowTitleBarTheme(window.window(), c.dark));
        const X11TextProperty variant = ReadX11TextProperty(window.window(), "_GTK_THEME_VARIANT");
        EXPECT_EQ(variant.type, "UTF8_STRING");
        EXPECT_EQ(variant.format, 8);
        EXPECT_EQ(variant.bytes, c.expected);
    }
}

// Replaces PATH for the test's lifetime.
class ScopedPath {
public:
    // Records whether PATH existed at all, so the destructor can unset it again rather than leave
    // it set to an empty value.
    explicit ScopedPath(const std::string& value) {
        const char* old = getenv("PATH");
        had_ = old != nullptr;
        if (had_) previous_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (had_) {
            setenv("PATH", previous_.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

private:
    bool had_ = false;
    std::string previous_;
};

// Polls up to 100 times at 50 ms intervals, about 5 s in total. If the file never appears it
// returns an empty string, which then fails the caller's comparison.
std::string ReadFileWhenPresent(const fs::path& path) {
    for (int i = 0; i < 100 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty, or starting with '-' (which xdg-open would take for one of its
// options): refused before any launcher starts.
TEST(OpenExternalUrl, EmptyOrOptionLikeUrlStartsNothing) {
    TempWorkingDirectory cwd;
    const fs::path log = cwd.path() / "calls";
    // The stub appends each first argument it receives to a log, so any launch at all would create
    // the file.
    WriteText(cwd.path() / "bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log.string() + "'\n");
    fs::permissions(cwd.path() / "bin/xdg-open", fs::perms::owner_all);
    ScopedPath path((cwd.path() / "bin").string() + ":/usr/bin:/bin");
    for (const char* url : {"", "-", "-x", "--help", "--manual", "-https://example.com"}) {
        EXPECT_FALSE(OpenExternalUrl(url)) << "url '" << url << "'";
    }
    // Gives a launcher started in the background 200 ms to write before concluding that none ran.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(log));
}

// Only a leading '-' is refused: a dash further in is an ordinary URL.
TEST(OpenExternalUrl, DashInsideTheUrlIsOpened) {
    TempWorkingDirectory cwd;
    const fs::path out = cwd.path() / "args";
    // The stub writes a .tmp file and then renames it, so ReadFileWhenPresent never reads a
    // half-written result.
    WriteText(cwd.path() / "bin/xdg-open",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + out.string() + ".tmp'\nmv '" + out.string() + ".tmp' '" +
                  out.string() + "'\n");
    fs::permissions(cwd.path() / "bin/xdg-open", fs::perms::owner_all);
    const std::string url = "https://example.com/a-b?c=-d";
    bool started = false;
    {
        ScopedPath path((cwd.path() / "bin").string() + ":/usr/bin:/bin");
        started = OpenExternalUrl(url);
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(ReadFileWhenPresent(out), url);
}

// The URL must reach the launcher as one argument, untouched by any shell.
TEST(OpenExternalUrl, UrlIsOneArgumentNeverShellExpanded) {
    TempWorkingDirectory cwd;
    const fs::path out = cwd.path() / "args";
    const fs::path marker = cwd.path() / "pwned";
    // Prints the argument count on one line and then the first argument exactly as received; a URL
    // split into words would show a count above 1.
    WriteText(cwd.path() / "bin/xdg-open",
              "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > '" + out.string() + ".tmp'\nmv '" + out.string() +
                  ".tmp' '" + out.string() + "'\n");
    fs::permissions(cwd.path() / "bin/xdg-open", fs::perms::owner_all);
    // The URL carries a space, &, $(...), quotes, backticks and non-ASCII bytes. A shell reading
    // it would split it into words or run touch, creating the marker file.
    const std::string url = "https://example.com/a b?x=1&y=$(touch " + marker.string() + ");'\"`touch " +
                            marker.string() + "`\xE4\xB8\xAD";
    bool started = false;
    {
        ScopedPath path((cwd.path() / "bin").string() + ":/usr/bin:/bin");
        started = OpenExternalUrl(url);
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(ReadFileWhenPresent(out), "1\n" + url);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(OpenExternalUrl, MissingLauncherReportsFailure) {
    TempWorkingDirectory cwd;
    // PATH names only the empty scratch folder, so no xdg-open can be found and the call has to
    // report failure.
    ScopedPath path(cwd.path().string());
    EXPECT_FALSE(OpenExternalUrl("https://example.com"));
}

}  // namespace
}  // namespace KAVRYN
