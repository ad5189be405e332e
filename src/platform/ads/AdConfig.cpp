/*
 * Reads advert identifiers from text and accepts them only as a complete set. LoadAdConfig reads
 * the whole file and hands it to ParseAdConfig, which strips comments, splits each line at its
 * first equals sign and looks the key up in a table holding its destination and form check. The
 * first fault ends the parse with an empty config and a message, so a caller gets all the values
 * or none.
 */
#include "platform/ads/AdConfig.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vx::ads {
namespace {

// The length test comes first so that the loop cannot read past the end of the string.
bool Digits(const std::string& s, size_t from, size_t count) {
    if (s.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// "app-pub-" + 16 digits + sep + 10 digits.
bool PubId(const std::string& s, char sep) {
    static const std::string prefix = "app-pub-";
    // 27 is 16 digits, the separator and 10 digits; with the 8-character prefix the whole string
    // must be 35 characters. Testing the size first makes the later indexing valid.
    return s.size() == prefix.size() + 27 && s.compare(0, prefix.size(), prefix) == 0 &&
           Digits(s, prefix.size(), 16) && s[prefix.size() + 16] == sep &&
           Digits(s, prefix.size() + 17, 10);
}

// Carriage returns go too, since the file is opened in binary mode and may have CRLF line ends.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

bool IsApplicationId(const std::string& s) {
    return PubId(s, '~');
}
bool IsAdUnitId(const std::string& s) {
    return PubId(s, '/');
}
bool IsTestDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
    return true;
}
bool IsVideoGameId(const std::string& s) {
    return s.size() == 7 && Digits(s, 0, 7);
}

AdConfigResult ParseAdConfig(const std::string& text, const std::string& source) {
    AdConfigResult r;
    // Each row points into r.config, so a value that passes its check is stored straight into the
    // result.
    struct Key {
        const char* name;
        std::string* single;  // null: the test devices
        bool (*check)(const std::string&);
        const char* form;
        bool seen = false;
    };
    AdConfig& c = r.config;
    Key keys[] = {
        {"application_id", &c.applicationId, IsApplicationId,
         "app-pub- then 16 digits, ~ and 10 digits"},
        {"banner_unit", &c.bannerUnit, IsAdUnitId, "app-pub- then 16 digits, / and 10 digits"},
        {"interstitial_unit", &c.interstitialUnit, IsAdUnitId,
         "app-pub- then 16 digits, / and 10 digits"},
        {"rewarded_unit", &c.rewardedUnit, IsAdUnitId, "app-pub- then 16 digits, / and 10 digits"},
        {"test_device", nullptr, IsTestDeviceId, "32 upper-case hexadecimal digits"},
        {"video_game_id", &c.videoGameId, IsVideoGameId, "7 digits"},
    };
    auto fail = [&](int line, const std::string& why) {
        r.ok = false;
        r.config = AdConfig{};
        r.error = source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
        return r;
    };
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // With no # on the line, find returns npos and substr keeps the whole line.
        std::string body = Trim(line.substr(0, line.find('#')));
        if (body.empty()) continue;
        size_t eq = body.find('=');
        if (eq == std::string::npos) return fail(n, "expected key = value");
        std::string key = Trim(body.substr(0, eq)), value = Trim(body.substr(eq + 1));
        Key* k = nullptr;
        for (Key& candidate : keys)
            if (key == candidate.name) k = &candidate;
        if (!k) return fail(n, "unknown key \"" + key + "\"");
        // The form is checked before the duplicate test, so a malformed repeat is reported for its
        // form. An empty value fails each of the checks.
        if (!k->check(value))
            return fail(n, key + " \"" + value + "\" is not of the form: " + k->form);
        if (k->single) {
            if (k->seen) return fail(n, key + " is given twice");
            *k->single = value;
        } else {
            if (c.testDevices.size() == 4) return fail(n, "more than four test devices");
            c.testDevices.push_back(value);
        }
        k->seen = true;
    }
    // A test_device key that never appears is reported here, and a fifth device was refused in the
    // loop, so the count test below catches one to three devices.
    for (Key& k : keys)
        if (!k.seen) return fail(0, std::string("missing ") + k.name);
    if (c.testDevices.size() != 4)
        return fail(0, "needs four test devices, has " + std::to_string(c.testDevices.size()));
    r.ok = true;
    return r;
}

AdConfigResult LoadAdConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AdConfigResult r;
        r.error = file.string() + ": cannot read the advert configuration";
        return r;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return ParseAdConfig(buf.str(), file.string());
}

}  // namespace vx::ads
