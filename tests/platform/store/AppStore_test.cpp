/*
 * Checks that store page addresses are put together from a host, a path and a query, and that
 * unacceptable input gives an empty address or a false return. The host, the mode and the list of
 * opened pages live in the namespace and outlast a single call, so each test sets the state it
 * relies on first. OpenPage runs here in Mode::Log, where the address it would open can be read
 * back from OpenedPages.
 */
#include "platform/store/AppStore.h"

#include <gtest/gtest.h>

namespace store = vx::AppStore;

// An empty query also drops the question mark, as the bare /store row shows.
TEST(AppStoreTest, PageAddressesAreBuiltFromTheHostOrRefused) {
    ASSERT_TRUE(store::SetHost("store.example.org"));
    struct Case {
        const char* path;
        const char* query;
        const char* url;  // empty: refused
    } cases[] = {
        {"/store/apps/developer", "id=Talvo+Games",
         "https://store.example.org/store/apps/developer?id=Talvo+Games"},
        {"/store/apps/details", "id=com.talvogames.vexol",
         "https://store.example.org/store/apps/details?id=com.talvogames.vexol"},
        {"/store", "", "https://store.example.org/store"},
        {"store/apps", "id=x", ""},                                             // not a path
        {"/a b", "id=x", ""},                                                   // a space
        {"/apps", "id=x;rm -rf ~", ""},                                         // shell characters
        {"/apps", "id=x\nother", ""},                                           // a line break
        {"//evil.example/x", "", "https://store.example.org//evil.example/x"},  // stays on the host
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::PageUrl(c.path, c.query), c.url) << c.path << "?" << c.query;
}

TEST(AppStoreTest, OnlyPlainHostNamesAreTaken) {
    for (const char* good : {"play.google.com", "localhost", "a-b.example"})
        EXPECT_TRUE(store::IsValidHost(good)) << good;
    for (const char* bad : {"", "-oProxy", "host/path", "user@host", "host:80", "a b", ".example",
                            "example.", "h;rm"})
        EXPECT_FALSE(store::IsValidHost(bad)) << bad;
    // A valid host goes in first, so the refused call has a known value to leave in place.
    ASSERT_TRUE(store::SetHost("store.example.org"));
    EXPECT_FALSE(store::SetHost("evil.example/x?"));
    EXPECT_EQ(store::Host(), "store.example.org") << "a refused host changes nothing";
}

TEST(AppStoreTest, HeadlessRunsLogTheAddressInsteadOfOpeningIt) {
    store::SetMode(store::Mode::Log);
    // Pages recorded by earlier calls would upset the count of one below.
    store::ClearOpenedPages();
    ASSERT_TRUE(store::SetHost("store.example.org"));
    EXPECT_TRUE(store::OpenPage("/store/apps/developer", "id=Talvo+Games"));
    EXPECT_FALSE(store::OpenPage("/x", "a=$(reboot)"));
    ASSERT_EQ(store::OpenedPages().size(), 1u);
    EXPECT_EQ(store::OpenedPages()[0],
              "https://store.example.org/store/apps/developer?id=Talvo+Games");
}
