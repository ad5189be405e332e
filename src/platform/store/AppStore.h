#pragma once
// The platform's app store, reached by web address: https://HOST PATH ? QUERY. The host is
// configuration (data/store.json: {"host": "..."}); the game gives the path and the query.
//
// In a window the page opens with the desktop's URL handler (xdg-open), started directly
// with the address as its one argument, never through a shell. Headless runs and tests only
// log the address (Mode::Log, the default until a window host chooses Desktop). Every
// address asked for is kept in OpenedPages() either way.
#include <string>
#include <string_view>
#include <vector>

namespace vx::AppStore {

enum class Mode { Log, Desktop };
void SetMode(Mode mode);
Mode GetMode();

// The configured host; SetHost overrides it (tests). A host that is not a plain DNS name is
// refused and the store falls back to the default.
std::string Host();
bool SetHost(std::string_view host);
bool IsValidHost(std::string_view host);

// The page's address, or empty when the path or query is unfit for one.
std::string PageUrl(std::string_view path, std::string_view query);
// Opens the page; false when the address was refused or the handler could not start.
bool OpenPage(std::string_view path, std::string_view query);

const std::vector<std::string>& OpenedPages();
void ClearOpenedPages();

}  // namespace vx::AppStore
