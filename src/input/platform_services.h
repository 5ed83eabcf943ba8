// What code below the host needs from the window system, reached through an
// interface the host fills in: widgets never call the windowing library.
//
// Only the loop thread uses it. Without installed services there is no
// clipboard: reads fail and writes do nothing.
#pragma once

#include <string>

namespace KAVRYN {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // False when there is no clipboard or it holds no text.
    virtual bool readClipboard(std::string& out) = 0;
    virtual void writeClipboard(const std::string& text) = 0;
};

// Services whose clipboard is a string of their own, so that the testing
// kit, benchmarks and fuzzers neither read nor overwrite the desktop's. An
// empty clipboard holds no text.
class MemoryClipboard final : public PlatformServices {
public:
    bool readClipboard(std::string& out) override;
    void writeClipboard(const std::string& value) override { text = value; }
    std::string text;
};

// Installs the services (nullptr removes them); the caller keeps ownership.
void InstallPlatformServices(PlatformServices* services);
PlatformServices* InstalledPlatformServices();

bool ReadClipboard(std::string& out);
void WriteClipboard(const std::string& text);

}  // namespace KAVRYN
