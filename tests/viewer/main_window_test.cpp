// The main window driven as a user drives it: resizes, keys, pointer, wheel, slider and
// menu commands over fixture worlds, on the offscreen platform.
#include "about_dialog.h"
#include "color_scheme.h"
#include "fixture.h"
#include "main_window.h"
#include "scheme_fields.h"
#include "view_commands.h"

#include "gelvane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>

#include <filesystem>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

class MainWindowTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void layoutFollowsResizes_data();
    void layoutFollowsResizes();
    void openingShowsTheWorld();
    void openDialogCancelledOrPathTooLong();
    void openingKeepsZoomAndDepth();
    void readoutNamesTheBlockUnderThePointer();
    void inputBeforeAWorldChangesNothing();
    void keysWheelDragAndSlider();
    void sliderFocusStopsAccelerators();
    void letterKeysOfOtherScriptsByPlace();
    void viewCommands_data();
    void viewCommands();
    void jumpsScaleInTheNether();
    void dimensionsDropTheCache();
    void worldListFromTheSavesFolder();
    void aboutBoxCloses();
    void closeEndsTheWindow();
    void schemeRecoloursTheMapAndOutlivesTheWindow();

  private:
    QString plains;     // spawn (-120, 34) on grass in plains; player at (800, -160)
    QString dimensions; // spawn (0, 0); grass, netherrack and end stone around it
    QString home;       // an empty home folder, so no real saves folder is listed
    QStringList made;   // every temporary folder, removed at the end
};

namespace
{

// Shows a window of the given size and waits until it is on screen.
void Show(MainWindow &window, QSize size = QSize(640, 480))
{
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Opens folder through the open dialog, which answers with its level.dat.
void OpenThroughDialog(MainWindow &window, const QString &folder)
{
    window.setFilePicker([folder](QWidget *) { return folder + QStringLiteral("/level.dat"); });
    window.commandAction(IDM_OPEN)->trigger();
}

// The client point over the block at the centre of the view.
QPoint CentrePoint(const MainWindow &window)
{
    const MapView &view = window.mapView();
    return QPoint(int(view.width / 2.0 + 0.5), MAP_TOP + int(view.height / 2.0 + 0.5));
}

// Moves the pointer to at and reads the status bar. The pointer first steps aside, since a
// move to where it already is sends no event.
QString ReadoutAt(MainWindow &window, QPoint at)
{
    QTest::mouseMove(window.clientArea(), at + QPoint(1, 1));
    QTest::mouseMove(window.clientArea(), at);
    return window.readout()->text();
}

void Wheel(QWidget *target, int delta)
{
    QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

bool Checked(const MainWindow &window, int command)
{
    return window.commandAction(command)->isChecked();
}

} // namespace

void MainWindowTest::initTestCase()
{
    home = QString::fromStdString(fixture::TempDir("gelvane-home"));
    qputenv("HOME", home.toUtf8());
    qputenv("APPDATA", home.toUtf8());

    fixture::World a(fixture::TempDir("gelvane-plains"));
    a.level.spawnX = -120;
    a.level.spawnY = 64;
    a.level.spawnZ = 34;
    a.level.posX = 800.7;
    a.level.posZ = -160.2;
    for (int cx = -10; cx <= -6; ++cx)
        for (int cz = 0; cz <= 4; ++cz) {
            fixture::ChunkContent &chunk = a.chunk(cx, cz);
            chunk.layer(0, 63, 1);
            chunk.layer(64, 64, 2);
        }
    QVERIFY(a.write());
    plains = QString::fromStdString(a.path());

    fixture::World b(fixture::TempDir("gelvane-dimensions"));
    const std::pair<const char *, uint8_t> tops[] = {{"", 2}, {"DIM-1", 87}, {"DIM1", 121}};
    for (const auto &[dimension, top] : tops)
        for (int cx = -1; cx <= 0; ++cx)
            for (int cz = -1; cz <= 0; ++cz)
                b.chunk(cx, cz, dimension).layer(0, 40, top);
    QVERIFY(b.write());
    dimensions = QString::fromStdString(b.path());
    made = {home, plains, dimensions};
}

void MainWindowTest::cleanupTestCase()
{
    for (const QString &dir : made)
        QDir(dir).removeRecursively();
}

void MainWindowTest::layoutFollowsResizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640 x 480") << QSize(640, 480);
    QTest::newRow("1000 x 700") << QSize(1000, 700);
    QTest::newRow("narrow") << QSize(320, 300);
    QTest::newRow("too short for a map") << QSize(600, 70);
}

void MainWindowTest::layoutFollowsResizes()
{
    QFETCH(QSize, size);
    MainWindow window;
    Show(window, QSize(500, 450));
    window.resize(size);
    QTRY_COMPARE(window.size(), size);

    QWidget *client = window.clientArea();
    int w = client->width();
    int h = client->height();
    QCOMPARE(window.depthSlider()->geometry(), QRect(10, 0, w - 50, 30));
    QCOMPARE(window.depthLabel()->geometry(), QRect(w - 40, 5, 30, 20));
    QCOMPARE(window.depthLabel()->text(), QStringLiteral("255"));
    QStatusBar *status = window.mapStatusBar();
    QCOMPARE(status->geometry().bottom(), h - 1);
    QCOMPARE(status->width(), w);
    QCOMPARE(window.progressBar()->x(), 300);
    QCOMPARE(window.progressBar()->width(), 100);
    QVERIFY(window.readout()->geometry().right() < 300);

    // The map is 53 pixels shorter than the client area whatever the status bar's height, and
    // shows white until a world is open.
    int mapHeight = std::max(0, h - 53);
    const QImage &buffer = window.backBuffer();
    QCOMPARE(buffer.isNull() ? 0 : buffer.height(), mapHeight);
    QCOMPARE(window.mapView().height, mapHeight);
    if (mapHeight == 0)
        return;
    QCOMPARE(buffer.width(), w);
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            QCOMPARE(buffer.pixel(x, y), 0xFFFFFFFFu);
    QImage shown = client->grab().toImage();
    QCOMPARE(shown.pixel(w / 2, MAP_TOP), qRgb(255, 255, 255));
    int lastShownRow = std::min(MAP_TOP + mapHeight, status->y()) - 1;
    QCOMPARE(shown.pixel(w - 1, lastShownRow), qRgb(255, 255, 255));
}

void MainWindowTest::openingShowsTheWorld()
{
    MainWindow window;
    Show(window);
    QVERIFY(!window.commandAction(IDM_JUMP_SPAWN)->isEnabled());
    QVERIFY(!window.commandAction(IDM_JUMP_PLAYER)->isEnabled());
    QVERIFY(!window.depthSlider()->isEnabled());

    QList<int> positions;
    connect(window.progressBar(), &QProgressBar::valueChanged,
            [&positions](int value) { positions.append(value); });
    OpenThroughDialog(window, plains);

    const MapView &view = window.mapView();
    QCOMPARE(view.loaded, 1);
    QCOMPARE(QString::fromUtf8(view.worldPath), plains);
    QCOMPARE(view.centerX, -120.0);
    QCOMPARE(view.centerZ, 34.0);
    QCOMPARE(view.playerX, 800);
    QCOMPARE(view.playerZ, -160);
    QVERIFY(window.commandAction(IDM_JUMP_SPAWN)->isEnabled());
    QVERIFY(window.commandAction(IDM_JUMP_PLAYER)->isEnabled());
    QVERIFY(window.depthSlider()->isEnabled());
    QVERIFY(window.depthLabel()->isEnabled());

    // The bar moved while the chunks were read and stands at 0 once the frame is drawn.
    QVERIFY(!positions.isEmpty());
    for (int p : positions)
        QVERIFY(p >= 0 && p < 100);
    QCOMPARE(window.progressBar()->value(), 0);

    // Grass (green above red above blue) reaches the screen in its own colours, at the
    // pixel the back buffer holds (below the spawn's mark).
    QPoint at = CentrePoint(window) + QPoint(0, 24);
    QRgb stored = window.backBuffer().pixel(at.x(), at.y() - MAP_TOP);
    QVERIFY(qGreen(stored) > qRed(stored) && qRed(stored) > qBlue(stored));
    QImage shown = window.clientArea()->grab().toImage();
    QCOMPARE(shown.pixel(at), stored | 0xFF000000u);
}

void MainWindowTest::openDialogCancelledOrPathTooLong()
{
    MainWindow window;
    Show(window);
    int asked = 0;
    window.setFilePicker([&asked](QWidget *) {
        ++asked;
        return QString();
    });
    window.commandAction(IDM_OPEN)->trigger();
    window.commandAction(IDM_CUSTOM_WORLD)->trigger();
    QCOMPARE(asked, 2);
    QCOMPARE(window.mapView().loaded, 0);
    QVERIFY(!window.commandAction(IDM_JUMP_SPAWN)->isEnabled());

    OpenThroughDialog(window, plains);
    // A folder whose UTF-8 path is too long opens nothing, neither cut nor in place of the
    // open world.
    OpenThroughDialog(window, QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')));
    QCOMPARE(QString::fromUtf8(window.mapView().worldPath), plains);
    QCOMPARE(window.mapView().centerX, -120.0);
}

void MainWindowTest::openingKeepsZoomAndDepth()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, dimensions);
    Wheel(window.clientArea(), 240);
    window.depthSlider()->setValue(215);
    QCOMPARE(window.mapView().zoom, 3.0);
    QCOMPARE(window.mapView().depth, 40);

    OpenThroughDialog(window, plains);
    QCOMPARE(window.mapView().zoom, 3.0);
    QCOMPARE(window.mapView().depth, 40);
    QCOMPARE(window.depthLabel()->text(), QStringLiteral("40"));
    QCOMPARE(window.mapView().centerX, -120.0);
}

void MainWindowTest::readoutNamesTheBlockUnderThePointer()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    QCOMPARE(ReadoutAt(window, CentrePoint(window)), QStringLiteral("X:-120 Z:34 Plains - Grass"));
    // Over the strip above the map nothing is known: the old readout must not stay.
    QCOMPARE(ReadoutAt(window, QPoint(4, 12)), QString());
    QCOMPARE(ReadoutAt(window, CentrePoint(window) + QPoint(16, 0)),
             QStringLiteral("X:-104 Z:34 Plains - Grass"));
    // Far from the fixture's chunks nothing is cached.
    QVERIFY(ReadoutAt(window, QPoint(2, MAP_TOP + 2)).endsWith(QLatin1String(" - Unknown")));
}

void MainWindowTest::inputBeforeAWorldChangesNothing()
{
    MainWindow window;
    Show(window);
    QWidget *client = window.clientArea();
    QTest::keyClick(client, Qt::Key_W);
    QTest::keyClick(client, Qt::Key_PageUp);
    Wheel(client, 120);
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(client, QPoint(140, 90));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(140, 90));
    QTest::keyClick(client, Qt::Key_F2);
    const MapView &view = window.mapView();
    QCOMPARE(view.centerX, 0.0);
    QCOMPARE(view.centerZ, 0.0);
    QCOMPARE(view.zoom, 1.0);
    QCOMPARE(window.readout()->text(), QString());
    QCOMPARE(window.backBuffer().pixel(0, 0), 0xFFFFFFFFu);
}

void MainWindowTest::keysWheelDragAndSlider()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    QWidget *client = window.clientArea();
    const MapView &view = window.mapView();

    // W held with D pressed and repeated pans diagonally; the repeats' releases end nothing.
    QTest::keyPress(client, Qt::Key_W);
    QTest::keyPress(client, Qt::Key_D);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"), true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"), true);
    QApplication::sendEvent(client, &repeatUp);
    QApplication::sendEvent(client, &repeatDown);
    QCOMPARE(view.centerX, -100.0);
    QCOMPARE(view.centerZ, 4.0);
    QTest::keyRelease(client, Qt::Key_D);
    QCOMPARE(window.navState().panKeys, 0x1);
    QTest::keyRelease(client, Qt::Key_W);
    QCOMPARE(window.navState().panKeys, 0);

    Wheel(client, 120);
    QCOMPARE(view.zoom, 2.0);
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(client, QPoint(208, 196));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(208, 196));
    QCOMPARE(view.centerX, -104.0);
    QCOMPARE(view.centerZ, 6.0);
    QCOMPARE(window.navState().dragging, 0);

    // A press on the status bar is the status bar's: no drag follows.
    QStatusBar *status = window.mapStatusBar();
    const QPoint onStatus(450, status->height() / 2);
    QTest::mousePress(status, Qt::LeftButton, {}, onStatus);
    QCOMPARE(window.navState().dragging, 0);
    QTest::mouseMove(status, onStatus - QPoint(40, 0));
    QTest::mouseRelease(status, Qt::LeftButton, {}, onStatus - QPoint(40, 0));
    QCOMPARE(view.centerX, -104.0);

    window.depthSlider()->setValue(255);
    QCOMPARE(view.depth, 0);
    QCOMPARE(window.depthLabel()->text(), QStringLiteral("0"));
    window.depthSlider()->setValue(0);
    QCOMPARE(window.depthLabel()->text(), QStringLiteral("255"));
}

void MainWindowTest::sliderFocusStopsAccelerators()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    QSlider *slider = window.depthSlider();
    slider->setFocus();
    QCOMPARE(window.focusWidget(), slider);

    // The slider takes its own keys and passes no other key on to the map.
    QTest::keyClick(slider, Qt::Key_1);
    QTest::keyClick(slider, Qt::Key_F5);
    QTest::keyClick(slider, Qt::Key_W);
    QTest::keyClick(slider, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(window.mapView().flags, START_FLAGS);
    QCOMPARE(window.mapView().centerZ, 34.0);
    QVERIFY(window.isVisible());
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(window.depthLabel()->text(), QStringLiteral("0"));

    // Its keys step it as a trackbar's do: Up and Page Up towards the left end, depth 255.
    slider->setValue(100);
    const std::pair<Qt::Key, const char *> steps[] = {
        {Qt::Key_Up, "156"},       {Qt::Key_PageUp, "166"}, {Qt::Key_PageDown, "156"},
        {Qt::Key_PageDown, "146"}, {Qt::Key_Down, "145"},   {Qt::Key_Left, "146"},
        {Qt::Key_Right, "145"},    {Qt::Key_Home, "255"},
    };
    for (const auto &[key, depth] : steps) {
        QTest::keyClick(slider, key);
        QCOMPARE(window.depthLabel()->text(), QString::fromLatin1(depth));
    }

    // A click on the map gives the keys back to it, keypad digits included.
    QTest::mouseClick(window.clientArea(), Qt::LeftButton, {}, CentrePoint(window));
    QCOMPARE(window.focusWidget(), window.clientArea());
    QTest::keyClick(window.clientArea(), Qt::Key_1, Qt::KeypadModifier);
    QCOMPARE(window.mapView().flags, RF_LIGHTING | START_FLAGS);
    QVERIFY(Checked(window, IDM_LIGHTING));
    QTest::keyClick(window.clientArea(), Qt::Key_F5);
    QCOMPARE(window.mapView().flags, RF_LIGHTING | RF_NETHER | START_FLAGS);
}

// The native codes of the key where W lies on a US keyboard, as the platform reports them.
#if defined(Q_OS_WIN)
constexpr quint32 kScanCodeAtW = 0x11, kVirtualKeyAtW = 'W';
#elif defined(Q_OS_MACOS)
constexpr quint32 kScanCodeAtW = 0, kVirtualKeyAtW = 0x0D;
#else
constexpr quint32 kScanCodeAtW = 25, kVirtualKeyAtW = 0;
#endif

void MainWindowTest::letterKeysOfOtherScriptsByPlace()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    QWidget *client = window.clientArea();
    const double z = window.mapView().centerZ;

    // Under a Cyrillic layout the key of W types TSE, and pans as W does.
    QKeyEvent tse(QEvent::KeyPress, 0x426, Qt::NoModifier, kScanCodeAtW, kVirtualKeyAtW, 0,
                  QStringLiteral("\u0446"));
    QApplication::sendEvent(client, &tse);
    QCOMPARE(window.navState().panKeys, 0x1);
    QVERIFY(window.mapView().centerZ < z);
    QKeyEvent tseUp(QEvent::KeyRelease, 0x426, Qt::NoModifier, kScanCodeAtW, kVirtualKeyAtW, 0,
                    QStringLiteral("\u0446"));
    QApplication::sendEvent(client, &tseUp);
    QCOMPARE(window.navState().panKeys, 0);

    // Under a French layout the same key types Z, which is no pan key there.
    const double panned = window.mapView().centerZ;
    QKeyEvent french(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, kScanCodeAtW, kVirtualKeyAtW, 0,
                     QStringLiteral("z"));
    QApplication::sendEvent(client, &french);
    QCOMPARE(window.navState().panKeys, 0);
    QCOMPARE(window.mapView().centerZ, panned);
}

void MainWindowTest::viewCommands_data()
{
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("centerX");
    QTest::addColumn<double>("centerZ");
    // Block Variants and Biome Colours are on as the window starts.
    const int on = START_FLAGS;
    QTest::newRow("Lighting") << QList<int>{IDM_LIGHTING} << (RF_LIGHTING | on) << -120.0 << 34.0;
    QTest::newRow("Lighting twice")
        << QList<int>{IDM_LIGHTING, IDM_LIGHTING} << on << -120.0 << 34.0;
    QTest::newRow("every option") << QList<int>{IDM_LIGHTING, IDM_CAVE_MODE, IDM_HIDE_OBSCURED,
                                                IDM_DEPTH_SHADING, IDM_MOB_SPAWN}
                                  << (RF_LIGHTING | RF_CAVE | RF_HIDE_OBSCURED | RF_DEPTH_SHADING |
                                      RF_MOB_SPAWN | on)
                                  << -120.0 << 34.0;
    QTest::newRow("Nether") << QList<int>{IDM_VIEW_NETHER} << (RF_NETHER | on) << -15.0 << 4.25;
    QTest::newRow("Nether and back")
        << QList<int>{IDM_VIEW_NETHER, IDM_VIEW_NETHER} << on << -120.0 << 34.0;
    QTest::newRow("Nether, then End")
        << QList<int>{IDM_VIEW_NETHER, IDM_VIEW_END} << (RF_END | on) << -120.0 << 34.0;
    QTest::newRow("End, then Nether")
        << QList<int>{IDM_VIEW_END, IDM_VIEW_NETHER} << (RF_NETHER | on) << -15.0 << 4.25;
    QTest::newRow("End and back") << QList<int>{IDM_VIEW_END, IDM_VIEW_END} << on << -120.0 << 34.0;
    QTest::newRow("Block Variants off")
        << QList<int>{IDM_BLOCK_VARIANTS} << int(RF_BIOME_TINT) << -120.0 << 34.0;
    QTest::newRow("both colour options off")
        << QList<int>{IDM_BLOCK_VARIANTS, IDM_BIOME_TINT} << 0 << -120.0 << 34.0;
}

void MainWindowTest::viewCommands()
{
    QFETCH(QList<int>, commands);
    QFETCH(int, flags);
    QFETCH(double, centerX);
    QFETCH(double, centerZ);
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    for (int command : commands)
        window.commandAction(command)->trigger();
    QCOMPARE(window.mapView().flags, flags);
    QCOMPARE(window.mapView().centerX, centerX);
    QCOMPARE(window.mapView().centerZ, centerZ);
    const std::pair<int, int> marks[] = {
        {IDM_LIGHTING, RF_LIGHTING},
        {IDM_CAVE_MODE, RF_CAVE},
        {IDM_HIDE_OBSCURED, RF_HIDE_OBSCURED},
        {IDM_DEPTH_SHADING, RF_DEPTH_SHADING},
        {IDM_MOB_SPAWN, RF_MOB_SPAWN},
        {IDM_VIEW_NETHER, RF_NETHER},
        {IDM_VIEW_END, RF_END},
        {IDM_BLOCK_VARIANTS, RF_BLOCK_VARIANTS},
        {IDM_BIOME_TINT, RF_BIOME_TINT},
    };
    for (const auto &[command, bit] : marks)
        QCOMPARE(Checked(window, command), (flags & bit) != 0);
    QVERIFY(Checked(window, IDM_STANDARD));
    QVERIFY(window.commandAction(IDM_JUMP_SPAWN)->isEnabled());
}

void MainWindowTest::jumpsScaleInTheNether()
{
    MainWindow window;
    Show(window);
    // Before a world the options still switch and the map stays white.
    QTest::keyClick(window.clientArea(), Qt::Key_3);
    QCOMPARE(window.mapView().flags, RF_HIDE_OBSCURED | START_FLAGS);
    QVERIFY(Checked(window, IDM_HIDE_OBSCURED));
    QCOMPARE(window.backBuffer().pixel(0, 0), 0xFFFFFFFFu);
    window.commandAction(IDM_HIDE_OBSCURED)->trigger();

    OpenThroughDialog(window, plains);
    QTest::keyClick(window.clientArea(), Qt::Key_F3);
    QCOMPARE(window.mapView().centerX, 800.0);
    QCOMPARE(window.mapView().centerZ, -160.0);
    QTest::keyClick(window.clientArea(), Qt::Key_F5);
    QCOMPARE(window.mapView().centerX, 100.0);
    QCOMPARE(window.mapView().centerZ, -20.0);
    QTest::keyClick(window.clientArea(), Qt::Key_F2);
    QCOMPARE(window.mapView().centerX, -15.0);
    QCOMPARE(window.mapView().centerZ, 4.25);
    QTest::keyClick(window.clientArea(), Qt::Key_F3);
    QCOMPARE(window.mapView().centerX, 100.0);
    QCOMPARE(window.mapView().centerZ, -20.0);
    QTest::keyClick(window.clientArea(), Qt::Key_F6);
    QTest::keyClick(window.clientArea(), Qt::Key_F2);
    QCOMPARE(window.mapView().centerX, -120.0);
    QCOMPARE(window.mapView().centerZ, 34.0);
}

void MainWindowTest::dimensionsDropTheCache()
{
    // The three dimensions hold different blocks at the same chunk positions, so a view that
    // kept the cache would go on naming the overworld's.
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, dimensions);
    QPoint centre = CentrePoint(window);
    QVERIFY(ReadoutAt(window, centre).endsWith(QLatin1String(" - Grass")));
    window.commandAction(IDM_VIEW_NETHER)->trigger();
    QVERIFY(ReadoutAt(window, centre).endsWith(QLatin1String(" - Netherrack")));
    window.commandAction(IDM_VIEW_END)->trigger();
    QVERIFY(ReadoutAt(window, centre).endsWith(QLatin1String(" - End Stone")));
    window.commandAction(IDM_VIEW_END)->trigger();
    QVERIFY(ReadoutAt(window, centre).endsWith(QLatin1String(" - Grass")));
    // Options keep the cache and still draw from it.
    window.commandAction(IDM_DEPTH_SHADING)->trigger();
    QVERIFY(ReadoutAt(window, centre).endsWith(QLatin1String(" - Grass")));
}

void MainWindowTest::worldListFromTheSavesFolder()
{
    QString appHome = QString::fromStdString(fixture::TempDir("gelvane-home"));
    made.append(appHome);
    qputenv("HOME", appHome.toUtf8());
    qputenv("APPDATA", appHome.toUtf8());
    QString saves = appHome + QStringLiteral("/.minecraft/saves");
    std::string root = saves.toStdString();
    fixture::World alpha(root + "/Alpha");
    alpha.level.spawnX = 16;
    alpha.level.spawnZ = 32;
    QVERIFY(alpha.write());
    QVERIFY(fixture::MakeDirs(root + "/.backup"));
    QVERIFY(fixture::MakeDirs(root + "/Beta & Co"));
    QVERIFY(fixture::WriteFile(root + "/notes.txt", {'x'}));
#if !defined(Q_OS_WIN)
    // Entries that are neither files nor folders are no worlds either.
    QCOMPARE(mkfifo((root + "/pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(root + "/gone", root + "/broken link");
#endif

    MainWindow window;
    qputenv("HOME", home.toUtf8());
    qputenv("APPDATA", home.toUtf8());
    Show(window);
    auto *worlds = qobject_cast<QMenu *>(window.commandAction(IDM_CUSTOM_WORLD)->parent());
    QVERIFY(worlds != nullptr);
    QStringList texts;
    QList<int> commands;
    for (QAction *action : worlds->actions()) {
        texts.append(action->text());
        commands.append(action->data().toInt());
    }
    QCOMPARE(texts, QStringList({"Alpha", "Beta && Co", "Custom World..."}));
    QCOMPARE(commands, QList<int>({2001, 2002, IDM_CUSTOM_WORLD}));
    QCOMPARE(window.worldPaths().value(1), saves + QStringLiteral("/Alpha"));

    window.commandAction(2001)->trigger();
    QCOMPARE(QString::fromUtf8(window.mapView().worldPath), saves + QStringLiteral("/Alpha"));
    QCOMPARE(window.mapView().centerX, 16.0);
    QCOMPARE(window.mapView().centerZ, 32.0);
    QVERIFY(window.commandAction(IDM_JUMP_PLAYER)->isEnabled());
}

void MainWindowTest::aboutBoxCloses()
{
    MainWindow window;
    for (int way = 0; way < 3; ++way) {
        AboutDialog about(&window);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Gelvane"));
        QStringList texts;
        for (QLabel *text : about.findChildren<QLabel *>())
            texts.append(text->text());
        QVERIFY(texts.contains(QStringLiteral("Gelvane, Version ")));
        QVERIFY(texts.contains(QStringLiteral("1.6.3")));
        if (way == 0)
            QTest::keyClick(&about, Qt::Key_Return);
        else if (way == 1)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            about.close();
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), way == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

void MainWindowTest::closeEndsTheWindow()
{
    MainWindow window;
    Show(window);
    OpenThroughDialog(window, plains);
    QTest::keyClick(window.clientArea(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.mapView().centerZ, 34.0);
}

void MainWindowTest::schemeRecoloursTheMapAndOutlivesTheWindow()
{
    // A scheme that paints Grass opaque red, stored as the scheme dialogs store it.
    const QString name = QStringLiteral("Red Grass %1").arg(QCoreApplication::applicationPid());
    {
        SchemeKey key;
        ColorScheme scheme = {};
        SetSchemeName(scheme, name, 254);
        QVERIFY(CreateScheme(scheme, key));
        scheme.colors[2] = 0xFF0000FFu;
        QVERIFY(WriteScheme(scheme, key));
    }
    auto schemeItem = [&name](const MainWindow &window) -> QAction * {
        for (QAction *action : window.colorsMenu()->actions())
            if (action->text() == name)
                return action;
        return nullptr;
    };

    {
        MainWindow window;
        Show(window);
        OpenThroughDialog(window, plains);
        // Below the spawn's mark, which the screen shows over the map.
        QPoint at = CentrePoint(window) + QPoint(0, 24);
        QCOMPARE(window.backBuffer().pixel(at.x(), at.y() - MAP_TOP), qRgb(90, 149, 47));

        QAction *item = schemeItem(window);
        QVERIFY(item);
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(!window.commandAction(IDM_STANDARD)->isChecked());
        // Red (255, 0, 0) through the light palette at level 12, the level of flat terrain.
        QRgb red = window.backBuffer().pixel(at.x(), at.y() - MAP_TOP);
        QCOMPARE(red, qRgb(239, 0, 0));
        QCOMPARE(window.clientArea()->grab().toImage().pixel(at), red);

        window.commandAction(IDM_STANDARD)->trigger();
        QCOMPARE(window.backBuffer().pixel(at.x(), at.y() - MAP_TOP), qRgb(90, 149, 47));
    }

    // A new window, as after a restart, lists the stored scheme again.
    MainWindow again;
    QVERIFY(schemeItem(again));
    QVERIFY(again.commandAction(IDM_STANDARD)->isChecked());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
