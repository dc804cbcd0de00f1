// gelvane-render --scheme reads the colours of a scheme from the viewer's store, in a
// store folder of the test's own.
#include "fixture.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef GELVANE_TEST_SCHEMES
#include "color_scheme.h"
#endif

namespace
{

class SchemeOption : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = fixture::TempDir("gelvane-render-scheme");
        fixture::World w(root + "/world");
        w.chunk(0, 0).layer(0, 63, 1);
        ASSERT_TRUE(w.write());
        // The value is copied into a string before setenv runs, because a later setenv or unsetenv
        // may invalidate the pointer getenv returned.
        const char *old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        hadConfig = old != nullptr;
        // RunTool's child inherits this environment, so the tool looks under the same folder as
        // the store calls made in the test itself.
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(root);
    }
    std::string root, saved;
    // Tells a variable that was set but empty from one that was not set; saved is "" in both
    // cases, and TearDown must unset the second.
    bool hadConfig = false;
};

#ifdef GELVANE_TEST_SCHEMES
TEST_F(SchemeOption, TakesTheColoursOfAStoredScheme)
{
    {
        SchemeKey key;
        ASSERT_TRUE(key.get());
        ColorScheme scheme{};
        const std::u16string name = u"Blue stone";
        // u16string::copy writes no terminator. The zeros from scheme{} end the name after its 10
        // characters.
        name.copy(scheme.name, name.size());
        ASSERT_TRUE(CreateScheme(scheme, key));
        // Index 1 is the id of the block SetUp lays. The bytes read R, G, B, A from the top: 00,
        // 00, FF, FF is opaque blue.
        scheme.colors[1] = 0x0000FFFF;
        ASSERT_TRUE(WriteScheme(scheme, key));
    }
    const std::string png = root + "/scheme.png";
    ToolRun r = RunTool(GELVANE_RENDER_PATH,
                        {root + "/world", "-o", png, "--scheme", "Blue stone", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p = ReadPng(png);
    ASSERT_TRUE(p.ok);
    const uint8_t *stone = p.at(8, 8);
    EXPECT_EQ(stone[0], 0);
    EXPECT_EQ(stone[1], 0);
    // Shading can darken a channel, so blue has a lower bound instead of an exact 255, while a
    // channel of 0 stays 0.
    EXPECT_GT(stone[2], 200);
    ToolRun missing = RunTool(GELVANE_RENDER_PATH, {root + "/world", "-o", png, "--scheme", "Red"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no colour scheme called Red"), std::string::npos) << missing.err;
}
#else
TEST_F(SchemeOption, SaysThatThisBuildHasNoStore)
{
    ToolRun r =
        RunTool(GELVANE_RENDER_PATH, {root + "/world", "-o", root + "/x.png", "--scheme", "Any"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no colour scheme store"), std::string::npos) << r.err;
}
#endif

} // namespace
