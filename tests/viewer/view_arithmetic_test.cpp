// The arithmetic behind the viewer's frames and input: byte order, keys, drag, wheel, slider,
// accelerators, the world list and the world path.
#include "accelerators.h"
#include "device_pointer.h"
#include "fixture.h"
#include "map_view.h"
#include "navigation.h"
#include "qt_keys.h"
#include "view_commands.h"
#include "world_list.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cstring>

// Checks the viewer's input and frame arithmetic by calling plain functions on local MapView and
// NavState values, with no window or event loop. Qt Test runs the private slots as tests, and a
// slot whose name ends in _data fills the table that its namesake then fetches row by row. Key,
// drag and wheel tests pass a view and, where keys or dragging are involved, the navigation state
// through successive calls, so later expectations build on earlier ones. The world list tests work
// on real temporary directories, which they remove at the end.
class ViewArithmeticTest : public QObject
{
    Q_OBJECT

  private slots:
    void swapGivesTheScreenOrder();
    void zoomKeys_data();
    void zoomKeys();
    void panKeys();
    void keysDoNothingWithoutWorldOrWithCtrl();
    void dragFollowsThePointer();
    void wheel_data();
    void wheel();
    void sliderSetsDepth();
    void accelerators_data();
    void accelerators();
    void worldList();
    void worldListKeepsTheFirst999();
    void devicePositions();
    void worldPathMustFit_data();
    void worldPathMustFit();
};

namespace
{

// Keeps the list's own order, so one comparison checks both which worlds were found and how they
// were sorted.
QStringList Names(const std::vector<WorldEntry> &worlds)
{
    QStringList names;
    for (const WorldEntry &world : worlds)
        names.append(QString::fromStdString(world.name));
    return names;
}

// Sets loaded because KeyDown and TurnWheel refuse a view without a world. The centre keeps its
// default of (0, 0), which the key tests count from.
MapView OpenView(double zoom = 1.0)
{
    MapView view;
    view.loaded = 1;
    view.zoom = zoom;
    return view;
}

} // namespace

void ViewArithmeticTest::swapGivesTheScreenOrder()
{
    // Two pixels as the library writes them: R, G, B, A.
    unsigned char bits[8] = {10, 20, 30, 255, 200, 100, 50, 128};
    // The length is in bytes, not pixels. The swap works in place, exchanging the first and third
    // byte of every four and leaving the fourth, so 10, 20, 30, 255 becomes 30, 20, 10, 255.
    SwapRedBlue(bits, sizeof bits);
    const unsigned char swapped[8] = {30, 20, 10, 255, 50, 100, 200, 128};
    QVERIFY(std::memcmp(bits, swapped, sizeof bits) == 0);
    // QImage uses the buffer without copying it, so bits must outlive shown. Format_RGB32 holds
    // blue in the lowest byte of each 32-bit pixel, which on a little-endian machine is the
    // swapped order; reading red back as 10 proves the two agree.
    QImage shown(bits, 2, 1, QImage::Format_RGB32);
    QCOMPARE(qRed(shown.pixel(0, 0)), 10);
    QCOMPARE(qGreen(shown.pixel(0, 0)), 20);
    QCOMPARE(qBlue(shown.pixel(0, 0)), 30);
    QCOMPARE(qRed(shown.pixel(1, 0)), 200);
    QCOMPARE(qBlue(shown.pixel(1, 0)), 50);
}

// Two scales meet at zoom 1: from there up to 10 a key adds or takes 0.5, and below it a key
// doubles or halves, down to 1/16. The keys are cast to int because a row's values must match the
// declared column types exactly.
void ViewArithmeticTest::zoomKeys_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    QTest::newRow("Page Up at 10 stays") << 10.0 << int(Qt::Key_PageUp) << 10.0;
    QTest::newRow("E at 9.75 clamps to 10") << 9.75 << int(Qt::Key_E) << 10.0;
    QTest::newRow("E at 2 steps by 0.5") << 2.0 << int(Qt::Key_E) << 2.5;
    QTest::newRow("Page Down at 1 halves") << 1.0 << int(Qt::Key_PageDown) << 0.5;
    QTest::newRow("Q at 1/8 halves") << 0.125 << int(Qt::Key_Q) << 0.0625;
    QTest::newRow("Q at 1/16 stays") << 0.0625 << int(Qt::Key_Q) << 0.0625;
    QTest::newRow("E at 1/4 doubles") << 0.25 << int(Qt::Key_E) << 0.5;
    QTest::newRow("E at 1/2 gives 1") << 0.5 << int(Qt::Key_E) << 1.0;
    QTest::newRow("End at 1/4 gives 1") << 0.25 << int(Qt::Key_End) << 1.0;
    // 1.25 - 0.5 would be 0.75, which is on neither scale, so the step stops at 1. Only a press
    // that starts at 1 goes on to 0.5.
    QTest::newRow("Q at 1.25 clamps to 1") << 1.25 << int(Qt::Key_Q) << 1.0;
    QTest::newRow("Page Down at 1.5") << 1.5 << int(Qt::Key_PageDown) << 1.0;
    QTest::newRow("Home") << 3.0 << int(Qt::Key_Home) << 10.0;
    QTest::newRow("End") << 7.5 << int(Qt::Key_End) << 1.0;
}

void ViewArithmeticTest::zoomKeys()
{
    QFETCH(double, zoom);
    QFETCH(int, key);
    QFETCH(double, expected);
    MapView view = OpenView(zoom);
    NavState nav;
    // True is expected even for the rows where the zoom stays at 10 or 1/16, so the result says
    // that the key was taken, not that the zoom changed.
    QVERIFY(KeyDown(view, nav, CoreKey(key), false));
    QCOMPARE(view.zoom, expected);
    // No pan key is held in the fresh NavState, so a zoom key must leave the centre where it was.
    QCOMPARE(view.centerX, 0.0);
    QCOMPARE(view.centerZ, 0.0);
}

void ViewArithmeticTest::panKeys()
{
    // One step is 10 screen pixels: 2.5 blocks at zoom 4, 10 at zoom 1.
    MapView view = OpenView(4.0);
    NavState nav;
    QVERIFY(KeyDown(view, nav, CoreKey(Qt::Key_Up), false));
    QCOMPARE(view.centerZ, -2.5);
    KeyUp(nav, CoreKey(Qt::Key_Up));
    QCOMPARE(nav.panKeys, 0);

    // W held, then D: each press of D pans along both held directions.
    view = OpenView(1.0);
    // Starts with no held keys, so that nothing from the first part adds to the pans below.
    nav = NavState();
    KeyDown(view, nav, CoreKey(Qt::Key_W), false);
    QCOMPARE(view.centerZ, -10.0);
    KeyDown(view, nav, CoreKey(Qt::Key_D), false);
    KeyDown(view, nav, CoreKey(Qt::Key_D), false);
    QCOMPARE(view.centerX, 20.0);
    // W alone gave -10, and each of the two D presses moves up another 10 because W is still held:
    // -10 - 10 - 10 = -30.
    QCOMPARE(view.centerZ, -30.0);
    KeyUp(nav, CoreKey(Qt::Key_D));
    QCOMPARE(nav.panKeys, int(PAN_UP));

    // A zoom key pressed while a pan key is held pans by the step of the new zoom.
    KeyDown(view, nav, CoreKey(Qt::Key_Home), false);
    QCOMPARE(view.zoom, 10.0);
    // The zoom changes before the pan is worked out: 10 pixels at zoom 10 are 1 block, so -30
    // becomes -31. With the old zoom of 1 it would be -40.
    QCOMPARE(view.centerZ, -31.0);

    // Any other key clears every pan bit and draws nothing.
    nav.panKeys = PAN_UP | PAN_LEFT;
    double z = view.centerZ;
    QVERIFY(!KeyDown(view, nav, CoreKey(Qt::Key_1), false));
    QCOMPARE(nav.panKeys, 0);
    QCOMPARE(view.centerZ, z);

    // Key-ups of other keys leave the bits alone.
    nav.panKeys = PAN_DOWN | PAN_RIGHT;
    KeyUp(nav, CoreKey(Qt::Key_Shift));
    // S shares the down bit with the Down key's direction, so its release clears PAN_DOWN and
    // leaves PAN_RIGHT, while Shift before it has no bit to clear.
    KeyUp(nav, CoreKey(Qt::Key_S));
    QCOMPARE(nav.panKeys, int(PAN_RIGHT));
}

void ViewArithmeticTest::keysDoNothingWithoutWorldOrWithCtrl()
{
    MapView closed;
    NavState nav;
    // A bit is set beforehand to show that a closed view returns before touching the navigation
    // state. With a world open, a key such as X would clear it.
    nav.panKeys = PAN_LEFT;
    QVERIFY(!KeyDown(closed, nav, CoreKey(Qt::Key_W), false));
    QVERIFY(!KeyDown(closed, nav, CoreKey(Qt::Key_X), false));
    QVERIFY(!KeyDown(closed, nav, CoreKey(Qt::Key_Home), false));
    QCOMPARE(closed.zoom, 1.0);
    QCOMPARE(closed.centerX, 0.0);
    QCOMPARE(nav.panKeys, int(PAN_LEFT));
    QVERIFY(!TurnWheel(closed, 120));
    QCOMPARE(closed.zoom, 1.0);

    // Ctrl+W and Ctrl+O are commands, never pan or zoom.
    MapView view = OpenView();
    // Without Ctrl, W would pan up by 10 and E would zoom to 1.5. PAN_LEFT is still set from above
    // and must survive all three presses.
    for (int key : {Qt::Key_W, Qt::Key_O, Qt::Key_E})
        QVERIFY(!KeyDown(view, nav, CoreKey(key), true));
    QCOMPARE(view.centerZ, 0.0);
    QCOMPARE(view.zoom, 1.0);
    QCOMPARE(nav.panKeys, int(PAN_LEFT));
}

void ViewArithmeticTest::dragFollowsThePointer()
{
    MapView view = OpenView(2.0);
    view.centerX = 100.0;
    view.centerZ = 50.0;
    NavState nav;
    StartDrag(nav, 40, 60);
    // The map follows the pointer, so the centre moves the opposite way, by pixels divided by
    // zoom: 8 right gives 100 - 8 / 2 = 96, and 4 up gives 50 + 4 / 2 = 52.
    DragTo(view, nav, 48, 56);
    QCOMPARE(view.centerX, 96.0);
    QCOMPARE(view.centerZ, 52.0);
    // Each step counts from the last one, and positions left of the window are negative.
    DragTo(view, nav, -2, 56);
    // From 48 to -2 is 50 pixels left, or 25 blocks at zoom 2: 96 + 25 = 121. Counting again from
    // the start at 40 would add only 21.
    QCOMPARE(view.centerX, 121.0);
    QCOMPARE(view.centerZ, 52.0);
    EndDrag(nav);
    QCOMPARE(nav.dragging, 0);
}

// From zoom 1 upwards the change is delta / 120, so -240 at 2.5 aims for 0.5 and is held at 1.
// Below 1, and going back from 1, only the direction counts: one event halves or doubles once,
// whatever its size.
void ViewArithmeticTest::wheel_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("expected");
    QTest::newRow("+120 at 9.5 clamps to 10") << 9.5 << 120 << 10.0;
    QTest::newRow("-240 at 2.5 clamps to 1") << 2.5 << -240 << 1.0;
    QTest::newRow("half notch adds 0.5") << 3.0 << 60 << 3.5;
    QTest::newRow("one notch back") << 4.0 << -120 << 3.0;
    QTest::newRow("back from 1 halves") << 1.0 << -120 << 0.5;
    QTest::newRow("a half notch back from 1 halves too") << 1.0 << -60 << 0.5;
    QTest::newRow("back at 1/16 stays") << 0.0625 << -120 << 0.0625;
    QTest::newRow("forward from 1/4 doubles") << 0.25 << 120 << 0.5;
    // Two notches in one event still double only once, giving 1 rather than 2.
    QTest::newRow("forward from 1/2 gives 1") << 0.5 << 240 << 1.0;
}

void ViewArithmeticTest::wheel()
{
    QFETCH(double, zoom);
    QFETCH(int, delta);
    QFETCH(double, expected);
    MapView view = OpenView(zoom);
    // As with the keys, a wheel turn at the 1/16 limit still returns true; only a closed view
    // gives false.
    QVERIFY(TurnWheel(view, delta));
    QCOMPARE(view.zoom, expected);
}

// The slider runs against the depth: depth = 255 - position, so 191 gives 64. The returned text is
// the depth, not the position, and the view needs no open world.
void ViewArithmeticTest::sliderSetsDepth()
{
    MapView view;
    QCOMPARE(SetDepthFromSlider(view, 0), std::string("255"));
    QCOMPARE(view.depth, 255);
    QCOMPARE(SetDepthFromSlider(view, 255), std::string("0"));
    QCOMPARE(view.depth, 0);
    QCOMPARE(SetDepthFromSlider(view, 191), std::string("64"));
}

// Zero in either result column means no command. Function keys are looked up by virtual key and
// the rest by character, and no row expects both, so a key answering in both lookups would fail.
void ViewArithmeticTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<int>("character");
    const int none = Qt::NoModifier;
    QTest::newRow("1") << int(Qt::Key_1) << none << "1" << 0 << int(IDM_LIGHTING);
    QTest::newRow("keypad 1") << int(Qt::Key_1) << int(Qt::KeypadModifier) << "1" << 0
                              << int(IDM_LIGHTING);
    QTest::newRow("2") << int(Qt::Key_2) << none << "2" << 0 << int(IDM_CAVE_MODE);
    QTest::newRow("3") << int(Qt::Key_3) << none << "3" << 0 << int(IDM_HIDE_OBSCURED);
    QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << "4" << 0
                              << int(IDM_DEPTH_SHADING);
    QTest::newRow("5") << int(Qt::Key_5) << none << "5" << 0 << int(IDM_MOB_SPAWN);
    QTest::newRow("6 is nothing") << int(Qt::Key_6) << none << "6" << 0 << 0;
    // Shift changes the key itself to Key_Exclam, so neither the key nor the text is a 1 any more.
    QTest::newRow("Shift+1 types !")
        << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "!" << 0 << 0;
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "1" << 0 << 0;
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << 0 << 0;
    // Ctrl+O may arrive with the control code 15 as its text or, in the next row, with none. The
    // command must be found both ways, and Ctrl+W is found with a plain "w".
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "\x0f" << 0
                            << int(IDM_OPEN);
    QTest::newRow("Ctrl+O, text not reported")
        << int(Qt::Key_O) << int(Qt::ControlModifier) << "" << 0 << int(IDM_OPEN);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << "w" << 0
                            << int(IDM_CLOSE);
    QTest::newRow("W alone") << int(Qt::Key_W) << none << "w" << 0 << 0;
    QTest::newRow("Ctrl+Alt+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::AltModifier)
                                << "" << 0 << 0;
    QTest::newRow("Alt+?") << int(Qt::Key_Question) << int(Qt::AltModifier | Qt::ShiftModifier)
                           << "?" << 0 << int(IDM_ABOUT);
    // With Alt held, the slash key opens the same command as the question mark, even when no text
    // is reported. Without Alt it is nothing.
    QTest::newRow("Alt+/") << int(Qt::Key_Slash) << int(Qt::AltModifier) << "" << 0
                           << int(IDM_ABOUT);
    QTest::newRow("/ without Alt") << int(Qt::Key_Slash) << none << "/" << 0 << 0;
    QTest::newRow("F2") << int(Qt::Key_F2) << none << "" << int(IDM_JUMP_SPAWN) << 0;
    QTest::newRow("F3") << int(Qt::Key_F3) << none << "" << int(IDM_JUMP_PLAYER) << 0;
    QTest::newRow("F4 is nothing") << int(Qt::Key_F4) << none << "" << 0 << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << none << "" << int(IDM_VIEW_NETHER) << 0;
    QTest::newRow("F6") << int(Qt::Key_F6) << none << "" << int(IDM_VIEW_END) << 0;
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "" << 0 << 0;
    QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << int(Qt::ControlModifier) << "" << 0 << 0;
}

void ViewArithmeticTest::accelerators()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, virtualKey);
    QFETCH(int, character);
    int mods = CoreModifiers(Qt::KeyboardModifiers(modifiers));
    QCOMPARE(VirtualKeyCommand(CoreKey(key), mods), virtualKey);
    // TypedCharacter takes the untranslated Qt key along with the text, so it can still supply a
    // character where the text is empty.
    QCOMPARE(CharacterCommand(CoreKey(key), mods, TypedCharacter(key, text)), character);
}

// The mix of names tells sort orders apart: plain byte order would put "Zed" and "_old" before
// "beta", and lower-cased order would put "_old" first. ".backup" must be left out for its leading
// dot, and notes.txt because it is not a directory.
void ViewArithmeticTest::worldList()
{
    std::string saves = fixture::TempDir("gelvane-saves");
    for (const char *name : {"beta", ".backup", "Alpha", "_old", "Zed", "Alpha Two"})
        QVERIFY(fixture::MakeDirs(saves + "/" + name));
    QVERIFY(fixture::WriteFile(saves + "/notes.txt", {'x'}));
    // Upper-cased order: "_" sorts after the letters, as in a Windows listing.
    QCOMPARE(Names(ListWorlds(saves)), QStringList({"Alpha", "Alpha Two", "beta", "Zed", "_old"}));
    // front() needs a non-empty list; the comparison above returns from the test on a mismatch, so
    // this line runs only with five entries.
    QCOMPARE(ListWorlds(saves).front().path, saves + "/Alpha");
    // A missing directory and an empty path both give an empty list rather than an error.
    QVERIFY(ListWorlds(saves + "/missing").empty());
    QVERIFY(ListWorlds(std::string()).empty());
    QDir(QString::fromStdString(saves)).removeRecursively();
}

void ViewArithmeticTest::worldListKeepsTheFirst999()
{
    std::string saves = fixture::TempDir("gelvane-saves");
    // Makes w1000 to w2000, all of equal length so that name order is number order. Keeping 999
    // ends at w1998 and drops w1999 and w2000. The cut has to follow the sort, or the survivors
    // would depend on the order in which the file system lists them.
    for (int i = 0; i < 1001; ++i)
        QVERIFY(fixture::MakeDirs(saves + "/w" + std::to_string(1000 + i)));
    QStringList names = Names(ListWorlds(saves));
    QCOMPARE(names.size(), MAX_WORLDS);
    QCOMPARE(names.first(), QStringLiteral("w1000"));
    QCOMPARE(names.last(), QStringLiteral("w1998"));
    QDir(QString::fromStdString(saves)).removeRecursively();
}

void ViewArithmeticTest::devicePositions()
{
    struct Case {
        const char *what;
        // Relative to the client area, unlike native, so the two differ by the client's start: 20
        // logical units, or 40 device pixels at scale 2. Native y 240 therefore becomes 200.
        QPointF logical;
        bool haveNative;
        QPoint native; // device pixels of the window, whose client starts at logical (0, 20)
        QPoint expected;
    };
    const Case cases[] = {
        // At scale 2 device x 500 to 503 arrive as logical 250, 251, 251, 252 on a platform
        // that rounds; the native positions tell them apart.
        {"device 500", {250, 100}, true, {500, 240}, {500, 200}},
        {"device 501, rounded up", {251, 100}, true, {501, 240}, {501, 200}},
        {"device 502", {251, 100}, true, {502, 240}, {502, 200}},
        {"device 503, rounded up", {252, 100}, true, {503, 241}, {503, 201}},
        {"no native position", {250.5, 100.25}, false, {}, {501, 200}},
        {"a stale native position", {250, 100}, true, {900, 240}, {500, 200}},
    };
    // Logical 251 alone would give 502, but native 501 lies close enough to be believed. Native
    // 900 is 400 pixels from the logical 500, so it is ignored. Without a native position 100.25 *
    // 2 = 200.5 becomes 200. The label names the failing case, since a plain loop has no row
    // names.
    for (const Case &c : cases)
        QVERIFY2(DevicePosition(c.logical, QPoint(0, 20), 2.0, c.haveNative, c.native) ==
                     c.expected,
                 c.what);
}

// The limit counts UTF-8 bytes, not characters: 259 plus the terminating NUL fill 260. A path with
// a NUL inside is refused although it is short, because as a C string it would end at "/tmp/a" and
// name another place.
void ViewArithmeticTest::worldPathMustFit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fits");
    QTest::newRow("259 bytes") << QString(259, QLatin1Char('a')) << true;
    QTest::newRow("260 bytes") << QString(260, QLatin1Char('a')) << false;
    // 129 two-byte characters and one more byte make 259; 130 of them make 260.
    QTest::newRow("259 bytes of UTF-8") << QString(129, QChar(0x00E9)) + QLatin1Char('a') << true;
    QTest::newRow("260 bytes of UTF-8") << QString(130, QChar(0x00E9)) << false;
    QTest::newRow("NUL inside") << QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral("b")
                                << false;
}

void ViewArithmeticTest::worldPathMustFit()
{
    QFETCH(QString, path);
    QFETCH(bool, fits);
    MapView view;
    // An earlier path is put in first to show that a refused one leaves it whole, neither cleared
    // nor partly overwritten.
    std::strcpy(view.worldPath, "/before");
    // The conversion carries the length along, so an embedded NUL reaches SetWorldPath instead of
    // cutting the string short.
    QCOMPARE(SetWorldPath(view, path.toUtf8().toStdString()), fits);
    QByteArray expected = fits ? path.toUtf8() : QByteArray("/before");
    QCOMPARE(QByteArray(view.worldPath), expected);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(ViewArithmeticTest)
#include "view_arithmetic_test.moc"
