// The registry of font families by name, and the GL thread's copy of it.
#include "renderer/text_families.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "renderer/text_internal.h"
#include "resources/resource_path.h"

namespace KAVRYN {

namespace {

struct FamilyFile {
    std::string path;  // resolved; empty while the weight has no file
    std::shared_ptr<FontFace> face;
    bool systemDefault = false;  // found by the system lookup; the application may replace it
};

struct FamilyEntry {
    std::string name;
    FamilyFile weights[2];  // regular, bold
};

std::mutex RegistryMutex;
// Index 0 is the unnamed default family. Entries are never removed, so a
// family's number stays valid for the life of the process.
std::vector<FamilyEntry> Registry = {FamilyEntry{}, FamilyEntry{MonospaceFamilyName, {}}};
std::atomic<unsigned> RegistryGeneration{1};

// The registry as the GL thread last copied it.
std::vector<FamilyFaces> FacesSnapshot;
unsigned SnapshotGeneration = 0;

FontSource SourceOf(const FamilyFile& file) {
    FontSource source;
    source.path = file.path;
    source.face = file.face;
    source.pixelHeight = NamedFontPixelHeight;
    source.useSdf = true;
    source.rejected = file.face == nullptr;
    return source;
}

int FindLocked(const std::string& name) {
    for (std::size_t i = 1; i < Registry.size(); ++i) {
        if (Registry[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool SyncFontFamilies() {
    const unsigned generation = RegistryGeneration.load(std::memory_order_acquire);
    if (generation == SnapshotGeneration) return false;
    {
        const std::lock_guard<std::mutex> lock(RegistryMutex);
        FacesSnapshot.clear();
        for (const FamilyEntry& entry : Registry) {
            FacesSnapshot.push_back({SourceOf(entry.weights[0]), SourceOf(entry.weights[1])});
        }
    }
    SnapshotGeneration = generation;
    return true;
}

FamilyFaces* FacesOfFamily(int family) {
    if (family <= DefaultFontFamily || family >= static_cast<int>(FacesSnapshot.size())) return nullptr;
    return &FacesSnapshot[static_cast<std::size_t>(family)];
}

namespace Renderer {

namespace {

// What registering `resolved` for a weight that holds `file` comes to, the
// file not yet opened: a system default gives way to the application's file.
FontRegistrationResult Precheck(const FamilyFile& file, const std::string& resolved, const std::string& name,
                                bool bold) {
    if (file.path == resolved) return {FontRegistration::Unchanged, ""};
    if (file.path.empty() || file.systemDefault) return {FontRegistration::Added, ""};
    return {FontRegistration::Conflict,
            "font '" + name + "' already has a " + (bold ? "bold" : "regular") + " file: " + file.path};
}

FontRegistrationResult Register(const std::string& name, const std::string& path, bool bold, bool systemDefault) {
    if (name.empty()) return {FontRegistration::BadName, "a font needs a name"};
    const std::string resolved = ResolveLocalResourcePath(path);
    if (resolved.empty()) return {FontRegistration::Missing, "no font file at " + path};
    {
        const std::lock_guard<std::mutex> lock(RegistryMutex);
        const int found = FindLocked(name);
        if (found > 0) {
            const FamilyFile& file = Registry[static_cast<std::size_t>(found)].weights[bold ? 1 : 0];
            if (systemDefault && !file.path.empty()) return {FontRegistration::Unchanged, ""};
            FontRegistrationResult early = Precheck(file, resolved, name, bold);
            if (early.outcome != FontRegistration::Added) return early;
        }
    }
    // Opened outside the lock: parsing a large collection takes a while.
    std::string error;
    std::shared_ptr<FontFace> face = FontFace::Open(resolved, error);
    if (!face) return {FontRegistration::Unreadable, resolved + ": " + error};

    const std::lock_guard<std::mutex> lock(RegistryMutex);
    int family = FindLocked(name);
    if (family < 0) {
        Registry.push_back(FamilyEntry{name, {}});
        family = static_cast<int>(Registry.size()) - 1;
    }
    FamilyFile& file = Registry[static_cast<std::size_t>(family)].weights[bold ? 1 : 0];
    // Another thread may have registered the weight meanwhile.
    if (systemDefault && !file.path.empty()) return {FontRegistration::Unchanged, ""};
    FontRegistrationResult result = Precheck(file, resolved, name, bold);
    if (result.outcome != FontRegistration::Added) return result;
    file = FamilyFile{resolved, std::move(face), systemDefault};
    RegistryGeneration.fetch_add(1, std::memory_order_release);
    return result;
}

}  // namespace

FontRegistrationResult RegisterFontFamily(const std::string& name, const std::string& path, bool bold) {
    return Register(name, path, bold, false);
}

void RegisterDefaultFontFamilyFile(const std::string& name, const std::string& path, bool bold) {
    if (!path.empty()) Register(name, path, bold, true);
}

int FindFontFamily(const std::string& name) {
    const std::lock_guard<std::mutex> lock(RegistryMutex);
    return FindLocked(name);
}

}  // namespace Renderer
}  // namespace KAVRYN
