// The window's features beyond the first release, driven as a user drives them: the
// progress bar's repaints, live worlds, marks, Go to and copy, Find Block, export, the
// status messages, the world menus, drops and the settings kept between runs.
#include "fixture.h"
#include "main_window.h"
#include "region_watcher.h"
#include "view_commands.h"

#include "gelvane.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <filesystem>

class ViewerFeaturesTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressRepaintsOnlyWhenItMoves();
    void liveWorldRedrawsOnItsOwn();
    void goToAndCopyCoordinates();
    void markersShowOverTheMap();
    void findBlockShowsOnlyThoseBlocks();
    void exportViewAndArea();
    void statusSaysWhatHappened();
    void worldMenusAndDrops();
    void settingsComeBack();

  private:
    QString plains; // stone up to 63 under grass at 64, chunks -10..-6 by 0..4; spawn (-120, 34)
    QString large;  // 40 x 40 chunks of grass around the origin
    QString home;   // the home folder, with an empty saves folder
    QStringList made;
};

namespace
{

void Show(MainWindow &window, QSize size = QSize(640, 480))
{
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void Open(MainWindow &window, const QString &folder)
{
    window.setFilePicker([folder](QWidget *) { return folder; });
    window.commandAction(IDM_OPEN)->trigger();
}

// Answers every text prompt with answer.
MainWindow::TextPrompt Answer(const QString &answer)
{
    return [answer](QWidget *, const QString &, const QString &, const QString &,
                    const QStringList &) { return answer; };
}

QRgb BufferAt(const MainWindow &window, QPoint clientPoint)
{
    return window.backBuffer().pixel(clientPoint.x(), clientPoint.y() - MAP_TOP) | 0xFF000000u;
}

QPoint MapCentre(const MainWindow &window)
{
    const MapView &view = window.mapView();
    return QPoint(view.width / 2, MAP_TOP + view.height / 2);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

void ViewerFeaturesTest::initTestCase()
{
    home = QString::fromStdString(fixture::TempDir("gelvane-home"));
    qputenv("HOME", home.toUtf8());
    QSettings().clear();

    fixture::World a(fixture::TempDir("gelvane-plains"));
    a.level.spawnX = -120;
    a.level.spawnZ = 34;
    a.level.posX = -100.5;
    a.level.posZ = 20.5;
    for (int cx = -10; cx <= -6; ++cx)
        for (int cz = 0; cz <= 4; ++cz) {
            a.chunk(cx, cz).layer(0, 63, 1);
            a.chunk(cx, cz).layer(64, 64, 2);
        }
    QVERIFY(a.write());
    plains = QString::fromStdString(a.path());

    fixture::World b(fixture::TempDir("gelvane-large"));
    for (int cx = -20; cx < 20; ++cx)
        for (int cz = -20; cz < 20; ++cz)
            b.chunk(cx, cz).layer(0, 2, 2);
    QVERIFY(b.write());
    large = QString::fromStdString(b.path());
    made = {home, plains, large};
}

void ViewerFeaturesTest::cleanupTestCase()
{
    for (const QString &dir : made)
        QDir(dir).removeRecursively();
    QSettings().clear();
}

void ViewerFeaturesTest::progressRepaintsOnlyWhenItMoves()
{
    MainWindow window;
    Show(window, QSize(900, 700));
    PaintCounter counter;
    window.progressBar()->installEventFilter(&counter);
    QList<int> positions;
    connect(window.progressBar(), &QProgressBar::valueChanged,
            [&positions](int value) { positions.append(value); });
    // At 1/4, the map shows every one of the 1,600 chunks; each is read from disk.
    window.setTextPrompt(Answer(QStringLiteral("0 0")));
    Open(window, large);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(window.clientArea(), Qt::Key_PageDown);
    QCOMPARE(window.mapView().zoom, 0.25);
    counter.paints = 0;
    positions.clear();
    window.commandAction(IDM_RELOAD)->trigger();
    // The bar moved through the rows of chunks and back to 0, and was painted once for each
    // position, not once for each of the 1,600 chunks read.
    QVERIFY(positions.size() >= 10);
    QCOMPARE(positions.last(), 0);
    QVERIFY2(counter.paints <= positions.size() + 1,
             qPrintable(QStringLiteral("%1 paints for %2 positions")
                            .arg(counter.paints)
                            .arg(positions.size())));
}

void ViewerFeaturesTest::liveWorldRedrawsOnItsOwn()
{
    const std::string dir = fixture::TempDir("gelvane-live");
    made.append(QString::fromStdString(dir));
    fixture::World live(dir);
    live.chunk(0, 0).layer(0, 10, 1);
    QVERIFY(live.write());

    MainWindow window;
    Show(window);
    Open(window, QString::fromStdString(dir));
    window.setTextPrompt(Answer(QStringLiteral("8 8")));
    window.commandAction(IDM_GO_TO)->trigger();
    const QPoint centre = MapCentre(window);
    const QRgb stone = BufferAt(window, centre);

    // The game writes the region file; the window redraws after a short quiet spell,
    // keeping its place.
    live.chunk(0, 0).layer(0, 10, 2);
    QVERIFY(live.write());
    QTRY_VERIFY_WITH_TIMEOUT(BufferAt(window, centre) != stone, 5000);
    QCOMPARE(window.mapView().centerX, 8.5);
    const QRgb grass = BufferAt(window, centre);

    // Reload (Ctrl+R) also keeps the place, and it sees what the watcher has not yet.
    live.chunk(0, 0).layer(0, 10, 3);
    QVERIFY(live.write());
    QTest::keyClick(window.clientArea(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(BufferAt(window, centre) != grass);
    QCOMPARE(window.mapView().centerZ, 8.5);

    // A world the game has not saved chunks in yet: the region folder appears later.
    const std::string fresh = fixture::TempDir("gelvane-fresh");
    made.append(QString::fromStdString(fresh));
    QVERIFY(fixture::WriteFile(fresh + "/level.dat",
                               fixture::GzipCompress(fixture::LevelDatNbt(fixture::LevelInfo{}))));
    Open(window, QString::fromStdString(fresh));
    const QRgb nothing = BufferAt(window, MapCentre(window) + QPoint(4, 8));
    fixture::World later(fresh);
    later.chunk(0, 0).layer(0, 10, 2);
    later.chunk(-1, 0).layer(0, 10, 2);
    QVERIFY(later.write());
    QTRY_VERIFY_WITH_TIMEOUT(BufferAt(window, MapCentre(window) + QPoint(4, 8)) != nothing, 5000);
}

void ViewerFeaturesTest::goToAndCopyCoordinates()
{
    MainWindow window;
    Show(window);
    QVERIFY(!window.commandAction(IDM_GO_TO)->isEnabled());
    Open(window, plains);
    window.setTextPrompt(Answer(QStringLiteral("-100, 20")));
    QTest::keyClick(window.clientArea(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(window.mapView().centerX, -99.5);
    QCOMPARE(window.mapView().centerZ, 20.5);

    // Not coordinates: the view stays and the status bar says why.
    window.setTextPrompt(Answer(QStringLiteral("north")));
    QTest::keyClick(window.clientArea(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(window.mapView().centerX, -99.5);
    QVERIFY(window.message()->text().contains(QLatin1String("north")));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QPoint at = MapCentre(window) + QPoint(16, 0);
    QTest::mouseMove(window.clientArea(), at + QPoint(1, 1));
    QTest::mouseMove(window.clientArea(), at);
    // What is copied is what the readout names, 16 blocks east of the centre.
    const QStringList readout = window.readout()->text().split(QLatin1Char(' '));
    QVERIFY(readout.size() > 2);
    const int x = readout[0].mid(2).toInt();
    const int z = readout[1].mid(2).toInt();
    QVERIFY(std::abs(x - -84) <= 1 && std::abs(z - 20) <= 1);
    QTest::keyClick(window.clientArea(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("%1 %2").arg(x).arg(z));
}

void ViewerFeaturesTest::markersShowOverTheMap()
{
    MainWindow window;
    Show(window);
    Open(window, plains);
    // The spawn's mark stands over the centre; the back buffer holds only the map.
    const QPoint centre = MapCentre(window);
    auto shownAt = [&window](QPoint p) { return window.clientArea()->grab().toImage().pixel(p); };
    QVERIFY(window.commandAction(IDM_SHOW_MARKERS)->isChecked());
    QVERIFY(shownAt(centre) != BufferAt(window, centre));
    // The player's mark at (-100.5, 20.5) is 20 pixels east and 13 north of the spawn's.
    QPoint player = centre + QPoint(20, -13);
    QVERIFY(shownAt(player) != BufferAt(window, player));

    // Panning carries the marks with the land.
    QTest::keyClick(window.clientArea(), Qt::Key_D);
    QVERIFY(shownAt(centre - QPoint(10, 0)) != BufferAt(window, centre - QPoint(10, 0)));

    window.commandAction(IDM_SHOW_MARKERS)->trigger();
    QVERIFY(!window.commandAction(IDM_SHOW_MARKERS)->isChecked());
    QCOMPARE(shownAt(centre - QPoint(10, 0)), BufferAt(window, centre - QPoint(10, 0)));
}

void ViewerFeaturesTest::findBlockShowsOnlyThoseBlocks()
{
    MainWindow window;
    Show(window);
    Open(window, plains);
    window.commandAction(IDM_SHOW_MARKERS)->trigger();
    const QPoint at = MapCentre(window) + QPoint(0, 20);
    const QRgb grass = BufferAt(window, at);
    QStringList offered;
    window.setTextPrompt([&offered](QWidget *, const QString &, const QString &, const QString &,
                                    const QStringList &completions) {
        offered = completions;
        return QStringLiteral("stone");
    });
    QVERIFY(!window.commandAction(IDM_CLEAR_FIND)->isEnabled());
    QTest::keyClick(window.clientArea(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(offered.contains(QStringLiteral("Diamond Ore")));
    // The grass on top is see-through now: the stone under it shows, grey.
    const QRgb stone = BufferAt(window, at);
    QVERIFY(stone != grass);
    QCOMPARE(qRed(stone), qGreen(stone));
    QCOMPARE(window.message()->text(), QStringLiteral("Showing only Stone"));
    QVERIFY(window.commandAction(IDM_CLEAR_FIND)->isEnabled());

    // Depth still cuts: grass alone shows at the top, and is gone below 64.
    window.setTextPrompt(Answer(QStringLiteral("Grass")));
    QTest::keyClick(window.clientArea(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(BufferAt(window, at), grass);
    window.depthSlider()->setValue(255 - 63);
    QVERIFY(BufferAt(window, at) != grass);
    QVERIFY(BufferAt(window, at) != stone);
    window.depthSlider()->setValue(0);

    // A name that is no block changes nothing but the message.
    window.setTextPrompt(Answer(QStringLiteral("Stone, Unobtainium")));
    QTest::keyClick(window.clientArea(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(BufferAt(window, at), grass);
    QVERIFY(window.message()->text().contains(QLatin1String("Unobtainium")));

    window.setTextPrompt(Answer(QStringLiteral("Stone")));
    QTest::keyClick(window.clientArea(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(BufferAt(window, at), stone);
    window.commandAction(IDM_CLEAR_FIND)->trigger();
    QCOMPARE(BufferAt(window, at), grass);
    QCOMPARE(window.message()->text(), QString());
}

void ViewerFeaturesTest::exportViewAndArea()
{
    MainWindow window;
    Show(window);
    Open(window, plains);
    const QString dir = QString::fromStdString(fixture::TempDir("gelvane-export"));
    made.append(dir);
    window.setSavePicker([dir](QWidget *) { return dir + QStringLiteral("/view.png"); });
    window.commandAction(IDM_EXPORT_VIEW)->trigger();
    QImage view(dir + QStringLiteral("/view.png"));
    QCOMPARE(view.size(), window.backBuffer().size());
    QCOMPARE(view.convertToFormat(QImage::Format_RGB32), window.backBuffer());

    // The fixture's 5 x 5 chunks at zoom 1.5: 120 x 120 pixels, as DrawMap draws them.
    window.setTextPrompt(Answer(QStringLiteral("-160 0 -81 79 1.5")));
    window.setSavePicker([dir](QWidget *) { return dir + QStringLiteral("/area.png"); });
    window.commandAction(IDM_EXPORT_AREA)->trigger();
    QImage area(dir + QStringLiteral("/area.png"));
    QCOMPARE(area.size(), QSize(120, 120));
    QImage expected(120, 120, QImage::Format_RGBA8888);
    DrawMap(window.mapView().worldPath, -120, 40, 255, 120, 120, 1.5, expected.bits(), 0, nullptr);
    QCOMPARE(area.convertToFormat(QImage::Format_RGBA8888), expected);
    QVERIFY(window.message()->text().startsWith(QLatin1String("Saved ")));

    // Cancelled between strips: nothing is written.
    window.setTextPrompt(Answer(QStringLiteral("-160 0 -81 79 10")));
    window.setSavePicker([dir](QWidget *) { return dir + QStringLiteral("/cancelled.png"); });
    QTimer::singleShot(0, &window, [&window] {
        if (auto *progress = window.findChild<QProgressDialog *>())
            progress->cancel();
    });
    window.commandAction(IDM_EXPORT_AREA)->trigger();
    QCOMPARE(window.message()->text(), QStringLiteral("Export cancelled."));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/cancelled.png")));

    window.setTextPrompt(Answer(QStringLiteral("0 0 100 100 0.3")));
    window.commandAction(IDM_EXPORT_AREA)->trigger();
    QVERIFY(window.message()->text().contains(QLatin1String("1/16")));
    window.setSavePicker([](QWidget *) { return QStringLiteral("/no/such/folder/x.png"); });
    window.commandAction(IDM_EXPORT_VIEW)->trigger();
    QVERIFY(window.message()->text().startsWith(QLatin1String("Could not write")));
}

void ViewerFeaturesTest::statusSaysWhatHappened()
{
    MainWindow window;
    Show(window);
    const QString empty = QString::fromStdString(fixture::TempDir("gelvane-empty"));
    made.append(empty);
    Open(window, empty);
    QVERIFY(window.message()->text().contains(QLatin1String("is not a world")));
    QCOMPARE(window.mapView().loaded, 1);

    Open(window, plains);
    QCOMPARE(window.message()->text(), QString());
    Open(window, QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')));
    QVERIFY(window.message()->text().contains(QLatin1String("too long")));
    QCOMPARE(QString::fromUtf8(window.mapView().worldPath), plains);
}

void ViewerFeaturesTest::worldMenusAndDrops()
{
    const std::string saves = home.toStdString() + "/.minecraft/saves";
    const std::string latin = "M\xFCnchen";
    const std::string longName(80, 'L');
    for (const std::string &name : {latin, longName}) {
        fixture::World w(saves + "/" + name);
        w.level.spawnX = name == latin ? 48 : 16;
        QVERIFY(w.write());
    }
    MainWindow window;
    Show(window);
    QAction *first = window.commandAction(IDM_CUSTOM_WORLD + 1);
    QAction *second = window.commandAction(IDM_CUSTOM_WORLD + 2);
    QVERIFY(first && second);
    QCOMPARE(first->text().size(), MENU_NAME_CHARS);
    QVERIFY(first->text().contains(QChar(0x2026)));
    QCOMPARE(second->text(), QStringLiteral("M\\xFCnchen"));
    second->trigger();
    QCOMPARE(QByteArray(window.mapView().worldPath),
             QByteArray::fromStdString(saves + "/" + latin));
    QCOMPARE(window.mapView().centerX, 48.0);

    // Recent Worlds lists it, newest first, after a world dropped on the window.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(plains + QStringLiteral("/level.dat"))});
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: the application delivers drops only from a drag.
    static_cast<QObject &>(window).event(&drop);
    QCOMPARE(QString::fromUtf8(window.mapView().worldPath), plains);
    QAction *recent = window.commandAction(IDM_RECENT_WORLD + 1);
    QVERIFY(recent);
    QCOMPARE(recent->text(), QStringLiteral("M\\xFCnchen"));
    recent->trigger();
    QCOMPARE(window.mapView().centerX, 48.0);
    std::filesystem::remove_all(saves);
}

void ViewerFeaturesTest::settingsComeBack()
{
    QSettings().clear();
    {
        MainWindow window;
        Show(window, QSize(700, 500));
        window.restoreSettings();
        Open(window, plains);
        window.commandAction(IDM_LIGHTING)->trigger();
        window.commandAction(IDM_VIEW_NETHER)->trigger();
        window.depthSlider()->setValue(200);
        QTest::keyClick(window.clientArea(), Qt::Key_PageDown);
        window.close();
    }
    MainWindow again;
    again.restoreSettings();
    QCOMPARE(again.mapView().flags, int(RF_LIGHTING));
    QVERIFY(again.commandAction(IDM_LIGHTING)->isChecked());
    QCOMPARE(again.mapView().zoom, 0.5);
    QCOMPARE(again.mapView().depth, 55);
    QCOMPARE(again.depthLabel()->text(), QStringLiteral("55"));
    QCOMPARE(again.mapView().loaded, 0);
    QAction *recent = again.commandAction(IDM_RECENT_WORLD);
    QVERIFY(recent);
    recent->trigger();
    QCOMPARE(QString::fromUtf8(again.mapView().worldPath), plains);
    QSettings().clear();
}

QTEST_MAIN(ViewerFeaturesTest)
#include "viewer_features_test.moc"
