#pragma once
// The advert identifiers of the build, read from a data file of "key = value" lines
// ("#" starts a comment):
//
//   application_id     app-pub-<16 digits>~<10 digits>
//   banner_unit        app-pub-<16 digits>/<10 digits>
//   interstitial_unit  same form
//   rewarded_unit      same form
//   test_device        32 upper-case hexadecimal digits; exactly four lines
//   video_game_id      7 digits
//
// Every key is required once (test_device four times). A bad file is refused whole with
// FILE:LINE: why.
#include <filesystem>
#include <string>
#include <vector>

namespace vx::ads {

struct AdConfig {
    std::string applicationId;
    std::string bannerUnit;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::vector<std::string> testDevices;
    std::string videoGameId;
};

struct AdConfigResult {
    bool ok = false;
    AdConfig config;
    std::string error;  // FILE:LINE: why, or FILE: why
};

AdConfigResult ParseAdConfig(const std::string& text, const std::string& sourceName);
AdConfigResult LoadAdConfig(const std::filesystem::path& file);

// Form checks, for the parser and its tests.
bool IsApplicationId(const std::string& s);
bool IsAdUnitId(const std::string& s);
bool IsTestDeviceId(const std::string& s);
bool IsVideoGameId(const std::string& s);

}  // namespace vx::ads
