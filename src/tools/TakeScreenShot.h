#pragma once
// The S key saves a screenshot (desktop and development use). The file is named from the
// product name, the active scene and the time of day: "Vexol_Level3_14-5-9-.png", in the
// user's pictures folder or else the data folder. Characters that could leave the folder or
// trouble a file system are replaced by "_", and a second shot in the same second gets a
// number ("..._14-5-9-2.png") instead of overwriting the first.
#include <filesystem>
#include <string>

#include "platform/core/Component.h"

// One per run: the first one created keeps its object across scene loads; later copies
// remove theirs.
class TakeScreenShot : public vx::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // The file name for a scene at a time of day (no folder).
    static std::string FileName(const std::string& product, const std::string& scene, int hour,
                                int minute, int second);
    // A path in dir that no file holds yet, from that name.
    static std::filesystem::path FreePath(const std::filesystem::path& dir,
                                          const std::string& name);
    // Saves a shot now; the path written, or empty on failure.
    static std::filesystem::path Take();

private:
    static TakeScreenShot* instance;
};
