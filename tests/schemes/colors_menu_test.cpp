#include "colors_menu.h"
#include "scheme_editor.h"
#include "schemes_dialog.h"
#include "temp_store.h"

#include <gelvane.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace
{

// A Colors popup as the viewer builds it: "&Standard", a separator, "&Color Schemes...".
struct ColorsPopup {
    ColorsPopup()
    {
        QAction *standard = menu.addAction("&Standard");
        standard->setData(3000);
        menu.addSeparator();
        menu.addAction("&Color Schemes...")->setData(514);
    }
    QStringList texts() const
    {
        QStringList out;
        for (QAction *a : menu.actions())
            out << a->text();
        return out;
    }
    // The commands of the checked items.
    std::vector<int> checked() const
    {
        std::vector<int> out;
        for (QAction *a : menu.actions())
            if (a->isChecked())
                out.push_back(a->data().toInt());
        return out;
    }
    QAction *at(int i) const { return menu.actions().at(i); }

    QMenu menu;
};

class ColorsMenu : public ::testing::Test
{
  protected:
    TempStore store;
    ColorsPopup popup;
    int refreshes = 0;
    std::function<void()> refresh = [this] { ++refreshes; };
};

TEST_F(ColorsMenu, EmptyStoreLeavesOnlyTheFixedItems)
{
    InitSchemeMenu(&popup.menu);
    EXPECT_EQ(popup.texts(), (QStringList{"&Standard", "", "&Color Schemes..."}));
    EXPECT_EQ(schemeMenuCount, 1);
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});
    RebuildSchemeMenu(&popup.menu);
    EXPECT_EQ(popup.texts().size(), 3);
}

TEST_F(ColorsMenu, SchemeItemsFollowTheStoreOrder)
{
    for (const char *name : {"One", "Two", "One"})
        AddScheme(name);
    InitSchemeMenu(&popup.menu);
    EXPECT_EQ(popup.texts(),
              (QStringList{"One", "Two", "One", "&Standard", "", "&Color Schemes..."}));
    EXPECT_EQ(schemeMenuCount, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(popup.at(i)->data().toInt(), 3001 + i);
        EXPECT_EQ(popup.at(i)->property(SCHEME_ID_PROPERTY).toInt(), 1 + i);
    }
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});

    {
        SchemeKey key;
        DeleteScheme(2, key);
    }
    AddScheme("Three");
    RebuildSchemeMenu(&popup.menu);
    EXPECT_EQ(popup.texts(),
              (QStringList{"One", "One", "Three", "&Standard", "", "&Color Schemes..."}));
    EXPECT_EQ(schemeMenuCount, 4);
    EXPECT_EQ(popup.at(1)->data().toInt(), 3002);
    EXPECT_EQ(popup.at(1)->property(SCHEME_ID_PROPERTY).toInt(), 3);
    EXPECT_EQ(popup.at(2)->property(SCHEME_ID_PROPERTY).toInt(), 4);
}

// A world of one chunk of Grass up to y 63, drawn 16 x 16 at one pixel per block, with
// block top (when not air) on it at (8, 64, 8).
struct GrassWorld {
    explicit GrassWorld(uint8_t top = 0) : dir(fixture::TempDir("gelvane-scheme-world")), world(dir)
    {
        world.chunk(0, 0).layer(0, 63, 2);
        world.chunk(0, 0).set(8, 64, 8, top);
        EXPECT_TRUE(world.write());
        CloseAll();
    }
    ~GrassWorld()
    {
        CloseAll();
        std::filesystem::remove_all(dir);
    }
    // The colour of the pixel over block (8, 8).
    std::array<int, 4> pixel() const
    {
        std::vector<unsigned char> bits(16 * 16 * 4);
        DrawMap(dir.c_str(), 8, 8, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        const unsigned char *p = &bits[(8 * 16 + 8) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    std::string dir;
    fixture::World world;
};

// Grass at the level of flat ground in the built-in colours, and in grey 0x787878.
constexpr std::array<int, 4> STANDARD_GRASS = {90, 149, 47, 255};
constexpr std::array<int, 4> GREY_GRASS = {96, 96, 96, 255};
constexpr std::array<int, 4> BLACK_GRASS = {0, 0, 0, 255};

int32_t AddGrassScheme(const char *name, uint32_t grass)
{
    int32_t id = AddScheme(name);
    ColorScheme scheme = StoredScheme(id);
    scheme.colors[2] = grass;
    SchemeKey key;
    EXPECT_TRUE(WriteScheme(scheme, key));
    return id;
}

TEST_F(ColorsMenu, ChoosingASchemeRecoloursTheMap)
{
    GrassWorld world;
    // Two schemes of the same name, each with its own Grass.
    AddGrassScheme("Same", 0x787878ff);
    AddGrassScheme("Same", 0x000000ff);
    InitSchemeMenu(&popup.menu);
    EXPECT_EQ(world.pixel(), STANDARD_GRASS);

    SelectColorScheme(&popup.menu, 3001, refresh);
    EXPECT_EQ(popup.checked(), std::vector<int>{3001});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(world.pixel(), GREY_GRASS);

    SelectColorScheme(&popup.menu, 3002, refresh);
    EXPECT_EQ(popup.checked(), std::vector<int>{3002});
    EXPECT_EQ(world.pixel(), BLACK_GRASS);

    SelectColorScheme(&popup.menu, 3000, refresh);
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});
    EXPECT_EQ(world.pixel(), STANDARD_GRASS);
    EXPECT_EQ(refreshes, 3);

    // Commands past the range handed here change nothing, and choosing an item sets no
    // mark of its own before its command is handled.
    SelectColorScheme(&popup.menu, 4000, refresh);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});
    popup.at(0)->trigger();
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});

    // A scheme another viewer removed gives the standard colours, and the mark says so.
    SelectColorScheme(&popup.menu, 3002, refresh);
    {
        SchemeKey key;
        DeleteScheme(1, key);
    }
    SelectColorScheme(&popup.menu, 3001, refresh);
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});
    EXPECT_EQ(world.pixel(), STANDARD_GRASS);
}

// A scheme stored before ids 146 to 255 had rows holds 0 there: it recolours the blocks
// it names and still draws a hay bale as the built-in table does, unless it gives the
// bale a word of its own.
TEST_F(ColorsMenu, OldSchemeStillDrawsTheLaterBlocks)
{
    GrassWorld world(170);
    InitSchemeMenu(&popup.menu);
    const std::array<int, 4> standardHay = world.pixel();
    EXPECT_NE(standardHay, STANDARD_GRASS);

    const int32_t id = AddGrassScheme("old", 0x787878ff);
    ColorScheme scheme = StoredScheme(id);
    for (int i = 146; i < 256; ++i)
        scheme.colors[i] = 0;
    {
        SchemeKey key;
        ASSERT_TRUE(WriteScheme(scheme, key));
    }
    RebuildSchemeMenu(&popup.menu);
    SelectColorScheme(&popup.menu, 3001, refresh);
    EXPECT_EQ(world.pixel(), standardHay);
    world.world.chunk(0, 0).set(8, 64, 8, 0);
    ASSERT_TRUE(world.world.write());
    CloseAll();
    EXPECT_EQ(world.pixel(), GREY_GRASS);

    world.world.chunk(0, 0).set(8, 64, 8, 170);
    ASSERT_TRUE(world.world.write());
    CloseAll();
    scheme.colors[170] = 0x000000ff;
    {
        SchemeKey key;
        ASSERT_TRUE(WriteScheme(scheme, key));
    }
    SelectColorScheme(&popup.menu, 3001, refresh);
    EXPECT_EQ(world.pixel(), BLACK_GRASS);
}

TEST_F(ColorsMenu, SchemeMadeInTheDialogsIsAppliedAfterThem)
{
    GrassWorld world;
    AddGrassScheme("in use", 0x000000ff);
    InitSchemeMenu(&popup.menu);
    SelectColorScheme(&popup.menu, 3001, refresh);
    EXPECT_EQ(world.pixel(), BLACK_GRASS);

    // In the dialog: Add, then open the new scheme and recolour its Grass.
    QWidget owner;
    bool edited = false;
    QTimer::singleShot(0, &owner, [&] {
        auto *dialog = owner.findChild<SchemesDialog *>();
        if (!dialog)
            return;
        QTest::mouseClick(dialog->findChild<QPushButton *>("addButton"), Qt::LeftButton);
        auto *list = dialog->findChild<QListWidget *>("schemeList");
        list->findItems("Color Scheme", Qt::MatchExactly).value(0)->setSelected(true);
        QTimer::singleShot(0, dialog, [&, dialog] {
            auto *editor = dialog->findChild<SchemeEditor *>();
            if (!editor)
                return;
            editor->findChild<QLineEdit *>("schemeName")->setText("Grey grass");
            editor->findChild<QTableView *>("schemeBlocks")->selectRow(2);
            editor->findChild<QLineEdit *>("schemeColor")->setText("#787878");
            edited = true;
            editor->close();
        });
        QTest::mouseClick(dialog->findChild<QPushButton *>("editButton"), Qt::LeftButton);
        dialog->close();
    });
    RunColorSchemesDialog(&owner, &popup.menu, refresh);
    EXPECT_TRUE(edited);

    // The menu lists the new scheme, and the standard colours are back whatever was in use.
    EXPECT_EQ(popup.texts(),
              (QStringList{"in use", "Grey grass", "&Standard", "", "&Color Schemes..."}));
    EXPECT_EQ(popup.checked(), std::vector<int>{3000});
    EXPECT_EQ(world.pixel(), STANDARD_GRASS);
    EXPECT_EQ(refreshes, 2);

    SelectColorScheme(&popup.menu, 3002, refresh);
    EXPECT_EQ(world.pixel(), GREY_GRASS);
}

} // namespace
