/*
 * Joins the Qt widgets to the core's viewer state: events arrive through ClientArea or the menu
 * bar, become calls on viewer, and what changed is shown again. Many core calls return effect
 * bits, which apply carries out in a fixed order; a drag or a turn of the wheel goes straight to
 * refreshMap. Pixels take one path: resized allots buffer and lends its memory to viewer.view,
 * redrawMap has it filled, and paint shows it with the marks on top. The view's sizes are in
 * device pixels, the widgets' in logical ones. Settings are written at close only if
 * restoreSettings has run.
 */
#include "main_window.h"

#include "about_dialog.h"
#include "accelerators.h"
#include "area_export.h"
#include "colors_menu.h"
#include "depth_slider.h"
#include "device_pointer.h"
#include "find_block.h"
#include "keys.h"
#include "letter_keys.h"
#include "map_export.h"
#include "progress_bar.h"
#include "qt_keys.h"
#include "region_watcher.h"
#include "text_prompt.h"
#include "view_commands.h"

#include "gelvane.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The main window's client area: it passes its events to the window, which keeps the view.
class ClientArea : public QWidget
{
  public:
    explicit ClientArea(MainWindow *window) : QWidget(window), window(window)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, moves would arrive only while a button is held, and the readout could
        // not follow the pointer.
        setMouseTracking(true);
        // Every pixel is painted by MainWindow::paint, so nothing needs erasing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    // Tab is a key like any other here: it must not move the focus to the slider.
    bool focusNextPrevChild(bool) override { return false; }
    void resizeEvent(QResizeEvent *) override { window->resized(); }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        window->paint(painter, event->rect());
    }
    void keyPressEvent(QKeyEvent *event) override { window->keyPressed(event); }
    void keyReleaseEvent(QKeyEvent *event) override { window->keyReleased(event); }
    void mousePressEvent(QMouseEvent *event) override { window->mousePressed(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { window->mouseReleased(event); }
    void mouseMoveEvent(QMouseEvent *event) override { window->mouseMoved(event); }
    void wheelEvent(QWheelEvent *event) override { window->wheelTurned(event); }

  private:
    // Not owned: the window is this widget's parent and deletes it. The member hides
    // QWidget::window() inside this class.
    MainWindow *window;
};

namespace
{

const char *const kTitle = "Gelvane";
// Qt takes the pattern in the parentheses as the filter; HideNameFilterDetails in PickLevelFile
// keeps it out of the dialog's text.
const char *const kOpenFilter = "Minecraft World (level.dat)";

// The progress bar that the running DrawMap call moves and the position it shows; set by
// MainWindow::redrawMap for the length of the call, null otherwise.
QProgressBar *gDrawProgress = nullptr;
// Has a meaning only while gDrawProgress is set; redrawMap loads it from the bar before each draw.
int gDrawPosition = 0;

// DrawMap's progress callback: moves the bar to the fraction done and, since the window
// handles no events until DrawMap returns, paints it at once, but only when its position
// changed: a large view reads thousands of chunks for a hundred positions. Returns the
// bar's previous position.
int UpdateProgress(float fraction)
{
    if (gDrawProgress == nullptr)
        return 0;
    // Read before MoveProgress, which writes the new position through the pointer.
    int previous = gDrawPosition;
    if (MoveProgress(&gDrawPosition, fraction)) {
        // setValue alone would leave the painting to the event loop, which does not run during the
        // draw, so repaint follows it.
        gDrawProgress->setValue(gDrawPosition);
        gDrawProgress->repaint();
    }
    return previous;
}

// A path as the core holds it: UTF-8 on Windows, where files are named in UTF-16, and the
// file system's own bytes elsewhere.
QByteArray PathBytes(const QString &path)
{
#if defined(Q_OS_WIN)
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// The reverse of PathBytes. The two must keep the same encoding per platform, or a path that goes
// to the core and back would name another file.
QString PathText(const std::string &bytes)
{
#if defined(Q_OS_WIN)
    return QString::fromStdString(bytes);
#else
    return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

QString SavesPath()
{
    return PathText(SavesFolder());
}

// Like the two pickers below, returns an empty string when the user cancels; openDialog and the
// exports test for that.
QString PickLevelFile(QWidget *owner)
{
    return QFileDialog::getOpenFileName(owner, QString(), SavesPath(),
                                        QString::fromLatin1(kOpenFilter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString PickFolder(QWidget *owner)
{
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("Open Folder"), SavesPath());
}

QString PickPngFile(QWidget *owner)
{
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Export as PNG"), QDir::homePath(),
                                        QStringLiteral("PNG picture (*.png)"));
}

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Looks up one setting for LoadSettings; settings is the QSettings that restoreSettings hands over
// as a plain pointer. A key that was never stored gives an empty string.
std::string SettingOf(const char *name, void *settings)
{
    return static_cast<QSettings *>(settings)->value(QLatin1String(name)).toString().toStdString();
}

} // namespace

// Builds the window with no world open. The menus come first, since buildWorldMenu and syncMenu
// fill and walk them; the slider is connected only after its range is set, so setting it up draws
// nothing.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), filePicker(PickLevelFile), folderPicker(PickFolder),
      savePicker(PickPngFile), textPrompt(PromptForText)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    setAcceptDrops(true);
    menu = BuildMainMenu(menuBar());
    // One connection serves the items of every menu on the bar, also those SetRecentItems adds
    // later, and the actions that keyPressed triggers. An item without a command gives 0 and is
    // passed over.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction *action) {
        if (int command = CommandOf(action))
            runCommand(command);
    });
    buildWorldMenu();
    InitSchemeMenu(colorsMenu());
    ReportSetAsideStore(this);

    client = new ClientArea(this);
    setCentralWidget(client);

    // A child of the client area, so keys the slider does not use travel up to ClientArea;
    // keyPressed and keyReleased look at the focus to tell them apart.
    slider = new DepthSlider(client);
    slider->setRange(0, 255);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFocusPolicy(Qt::ClickFocus);
    // Slider and label stay disabled until apply sees FX_OPENED.
    slider->setEnabled(false);
    connect(slider, &QSlider::valueChanged, this, &MainWindow::depthChanged);

    label = new QLabel(QStringLiteral("255"), client);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setEnabled(false);

    status = new QStatusBar(client);
    status->setSizeGripEnabled(false);
    // Clicks and moves over the status bar are its own, as over any other control: they
    // neither start a drag of the map nor change the readout.
    status->setAttribute(Qt::WA_NoMousePropagation);
    readoutLabel = new QLabel(status);
    // Plain text, because a QLabel otherwise guesses the format and would render a name that looks
    // like markup.
    readoutLabel->setTextFormat(Qt::PlainText);
    progress = new QProgressBar(status);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    messageLabel = new QLabel(status);
    messageLabel->setTextFormat(Qt::PlainText);

    watcher = new RegionWatcher(this);
    // A change in the watched folder takes the same way as a command: the effects of the reload go
    // through apply.
    connect(watcher, &RegionWatcher::changed, this, [this] { apply(ReloadWorld(viewer)); });

    syncMenu();
    client->setFocus();
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::clientArea() const
{
    return client;
}

QAction *MainWindow::commandAction(int command) const
{
    return FindCommand(menuBar(), command);
}

QStringList MainWindow::worldPaths() const
{
    // The empty first entry stands for Custom World..., so that the index matches the menu: entry
    // n is the path of the item with command 2000 + n.
    QStringList paths{QString()};
    for (const WorldEntry &world : viewer.worlds)
        paths.append(PathText(world.path));
    return paths;
}

// Sets the size with the frame included. If the frame adds 16 by 39, an outer size of 500 by 450
// resizes the window itself to 484 by 411. Before the window is shown the frame counts as nothing,
// and the result would come out too large.
void MainWindow::resizeOuter(QSize outer)
{
    QSize frame = frameGeometry().size() - size();
    resize(outer - frame);
}

double MainWindow::pixelRatio() const
{
    return client->devicePixelRatioF();
}

void MainWindow::buildWorldMenu()
{
    // The items are made in the order of this list, so the item with command 2000 + n belongs to
    // entry n - 1. Sorting or refilling the list without rebuilding the menu would break that.
    viewer.worlds = ListWorlds(SavesFolder());
    QStringList names;
    for (const WorldEntry &world : viewer.worlds)
        names.append(Text(world.name));
    AddWorldItems(menu, names);
}

void MainWindow::updateJumpCommands()
{
    syncMenu();
}

// Reads the check marks and enabled states of the core's commands into the menu items.
void MainWindow::syncMenu()
{
    // Only the direct items of each popup are visited. Open World and Recent Worlds carry no
    // command and are skipped with all they hold; the Colors menu is left out here because its
    // check marks are handled apart from the core's commands.
    for (QAction *top : menuBar()->actions()) {
        if (!top->menu() || top->menu() == menu.colors)
            continue;
        for (QAction *action : top->menu()->actions()) {
            int command = CommandOf(action);
            if (command == 0)
                continue;
            // The core's state decides: Qt flips a checkable item by itself when it is chosen, and
            // this sets it to what the core holds.
            if (action->isCheckable())
                action->setChecked(CommandChecked(viewer, command));
            action->setEnabled(CommandEnabled(viewer, command));
        }
    }
    QStringList names;
    QStringList paths;
    // Names and paths are filled in step, since SetRecentItems pairs them by index. It leaves the
    // items alone when the paths are the ones already shown.
    for (const std::string &path : viewer.recent) {
        names.append(Text(ReadableName(BaseName(path))));
        paths.append(Text(ReadableName(path)));
    }
    SetRecentItems(menu, names, paths);
}

// Carries out the effect bits of a core call. The order matters: slider, message and colours are
// settled before the frame is drawn with them, and the menu is read last, from the final state.
// FX_ERASE counts only together with FX_FRAME, and FX_SHELL is left to runCommand.
void MainWindow::apply(int effects)
{
    if (effects & FX_OPENED) {
        slider->setEnabled(true);
        label->setEnabled(true);
        // Blocks the slider's signal, so the new depth causes no draw of its own ahead of the one
        // for FX_FRAME.
        syncSlider();
    }
    if (effects & FX_WATCH)
        watcher->watch(PathText(RegionFolder(viewer.view)));
    if (effects & FX_STATUS)
        messageLabel->setText(Text(viewer.status));
    // The colours of the checked Colors item come back; the frame follows below.
    if (effects & FX_COLORS)
        for (QAction *action : colorsMenu()->actions())
            if (action->isChecked()) {
                SelectColorScheme(colorsMenu(), CommandOf(action), nullptr);
                break;
            }
    if (effects & FX_FRAME)
        refreshMap((effects & FX_ERASE) != 0);
    if (effects & FX_MENU)
        syncMenu();
}

void MainWindow::layoutTopControls()
{
    int width = client->width();
    ViewRect s = DepthSliderRect(width);
    ViewRect l = DepthLabelRect(width);
    slider->setGeometry(s.x, s.y, s.width, s.height);
    label->setGeometry(l.x, l.y, l.width, l.height);
    // Keeps the label in front where its rectangle and the slider's overlap.
    label->raise();
}

// Lays out the children in logical pixels, then makes a new back buffer and draws into it. It does
// not repaint, as Qt sends a paint event after a resize.
void MainWindow::resized()
{
    int width = client->width();
    int height = client->height();
    // The status bar takes the height the map leaves it unless its content needs more.
    int barHeight = std::max({STATUS_BAR_ALLOWANCE, progress->sizeHint().height() + 2,
                              readoutLabel->sizeHint().height()});
    status->setGeometry(0, height - barHeight, width, barHeight);
    readoutLabel->setGeometry(2, 0, STATUS_PART0_RIGHT - 2, barHeight);
    // One pixel is left free above and below the bar, which is why its size hint counts with 2
    // more in barHeight: a hint of 22 asks for a status bar of 24.
    progress->setGeometry(STATUS_PART0_RIGHT, 1, STATUS_PART1_RIGHT - STATUS_PART0_RIGHT,
                          barHeight - 2);
    // In a window narrower than the first two parts the width is held at 0 rather than going
    // negative.
    messageLabel->setGeometry(STATUS_PART1_RIGHT + 6, 0,
                              std::max(0, width - STATUS_PART1_RIGHT - 8), barHeight);
    layoutTopControls();

    // The back buffer holds device pixels, so the map stays sharp on a high-density screen.
    double ratio = pixelRatio();
    // Rounded to whole pixels, as a ratio may be a fraction: a width of 500 at a ratio of 1.5
    // makes 750 pixels.
    buffer = QImage(int(std::lround(width * ratio)),
                    int(std::lround(MapAreaHeight(height) * ratio)), QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    MapView &view = viewer.view;
    // The view borrows the buffer's memory, so bits must be taken anew whenever buffer is
    // replaced; the old pointer dies with the old image. An area without width or height gives a
    // null image, and the view then gets zero sizes and no pointer.
    view.width = buffer.isNull() ? 0 : buffer.width();
    view.height = buffer.isNull() ? 0 : buffer.height();
    view.bits = buffer.isNull() ? nullptr : buffer.bits();
    redrawMap();
}

// Paints three bands: background above the map, the map, background below it. The widget is
// declared opaque, so a band left out would keep stale pixels.
void MainWindow::paint(QPainter &painter, const QRect &area)
{
    QColor background = palette().color(QPalette::Window);
    int width = client->width();
    int mapHeight = MapAreaHeight(client->height());
    painter.fillRect(QRect(0, 0, width, MAP_TOP).intersected(area), background);
    if (!buffer.isNull()) {
        // The buffer carries its device pixel ratio, so it is drawn at its logical size and needs
        // no scaling here.
        painter.drawImage(QPoint(0, MAP_TOP), buffer);
        paintMarkers(painter);
    }
    // Whatever the status bar leaves uncovered below the map.
    painter.fillRect(QRect(0, MAP_TOP + mapHeight, width, client->height()).intersected(area),
                     background);
}

// Marks are drawn over the shown map, never into the back buffer, which holds what DrawMap
// drew and nothing else.
void MainWindow::paintMarkers(QPainter &painter)
{
    const std::vector<MarkerSpot> spots = VisibleMarkers(viewer);
    if (spots.empty())
        return;
    const double ratio = pixelRatio();
    painter.save();
    // Keeps marks and labels near the edge from spilling onto the controls above or the strip
    // below.
    painter.setClipRect(0, MAP_TOP, client->width(), MapAreaHeight(client->height()));
    painter.setRenderHint(QPainter::Antialiasing);
    // A label that would cover an earlier one is left out; its mark still shows.
    QList<QRectF> labels;
    for (const MarkerSpot &spot : spots) {
        // Spots are in device pixels from the map's corner, the painter works in logical ones from
        // the client area's: at a ratio of 2 a spot at x 300 is drawn at 150.
        QPointF at(spot.x / ratio, MAP_TOP + spot.y / ratio);
        QColor fill = spot.kind == MARKER_SPAWN    ? QColor(255, 215, 0)
                      : spot.kind == MARKER_PLAYER ? QColor(0, 200, 255)
                                                   : QColor(255, 90, 200);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(fill);
        painter.drawEllipse(at, 5.0, 5.0);
        QString text = Text(spot.label);
        QRectF box = painter.fontMetrics().boundingRect(text);
        // The box starts 8 to the right of the mark's centre, halfway up, and is then widened by 2
        // on both sides: a text 40 wide gets a box from 6 to 50.
        box.moveTopLeft(at + QPointF(8.0, -box.height() / 2.0));
        box.adjust(-2, 0, 2, 0);
        if (std::any_of(labels.begin(), labels.end(),
                        [&box](const QRectF &other) { return other.intersects(box); }))
            continue;
        // Only labels that are drawn take up room; one that was left out does not block those
        // after it.
        labels.append(box);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 160));
        painter.drawRect(box);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

// Draws the view into the back buffer without showing it; refreshMap or the next paint event does
// that. The progress bar starts from the position it shows and goes back to 0 at the end.
void MainWindow::redrawMap()
{
    gDrawProgress = progress;
    gDrawPosition = progress->value();
    RedrawFrame(viewer, UpdateProgress);
    // Cleared so that a later call of UpdateProgress finds no bar and does nothing.
    gDrawProgress = nullptr;
    progress->setValue(0);
    // Also true when the status has become empty while the label still shows a message, which is
    // thereby removed. Only when both are empty is the label left alone.
    if (!viewer.status.empty() || !messageLabel->text().isEmpty())
        messageLabel->setText(Text(viewer.status));
}

// Draws and shows the map at once, with repaint rather than update, so each step of a drag or a
// held key is seen before the next event. Without erase only the map's band is painted.
void MainWindow::refreshMap(bool erase)
{
    redrawMap();
    if (erase)
        client->repaint();
    else
        client->repaint(0, MAP_TOP, client->width(), MapAreaHeight(client->height()));
}

// Offers a press to three takers in turn: commands bound to the key itself, which end the
// handling, then navigation, then commands bound to the typed character. The last step runs even
// if the map has moved.
void MainWindow::keyPressed(QKeyEvent *event)
{
    event->accept();
    // A key that a child with the focus passed on is that child's: the slider's keys neither
    // navigate nor act as accelerators.
    if (QWidget *focus = focusWidget(); focus != nullptr && focus != client)
        return;
    int qtKey = LetterKey(event);
    int key = CoreKey(qtKey);
    int modifiers = CoreModifiers(event->modifiers());
    if (int command = VirtualKeyCommand(key, modifiers)) {
        // Triggering the menu item, not calling runCommand, sends a key the same way as a click.
        if (QAction *action = commandAction(command))
            action->trigger();
        return;
    }
    // With Alt held a key is the menus' and the accelerators', never the map's.
    if (!(modifiers & KEY_MOD_ALT) &&
        KeyDown(viewer.view, viewer.nav, key, (modifiers & KEY_MOD_CTRL) != 0))
        refreshMap(false);
    if (int command = CharacterCommand(key, modifiers, TypedCharacter(qtKey, event->text())))
        if (QAction *action = commandAction(command))
            action->trigger();
}

void MainWindow::keyReleased(QKeyEvent *event)
{
    event->accept();
    // A held key repeats its press alone: the repeats' releases do not end the pan.
    if (event->isAutoRepeat())
        return;
    if (QWidget *focus = focusWidget(); focus != nullptr && focus != client)
        return;
    // The same mapping as in keyPressed, so that the core is told of the release under the code it
    // got for the press, also under a layout of another script.
    KeyUp(viewer.nav, CoreKey(LetterKey(event)));
}

// Notes the pointer's place in device pixels when a native message tells it, before Qt turns that
// message into a mouse event. The message is still passed on, so nothing is swallowed here.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    QPoint device;
    if (NativePointerPosition(eventType, message, quintptr(winId()), &device)) {
        nativePointer = device;
        haveNativePointer = true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

// Turns a position in the client area into device pixels counted from its point (0, top). With a
// top of 100, the logical position (60, 140) is handed on as (60, 40), along with where that
// origin lies in the window. A top of 0 serves drags, MAP_TOP the readout.
QPoint MainWindow::devicePosition(const QPointF &logical, int top) const
{
    const QPoint origin = client->mapTo(this, QPoint(0, top));
    return DevicePosition(logical - QPointF(0.0, top), origin, pixelRatio(), haveNativePointer,
                          nativePointer);
}

void MainWindow::mousePressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPoint at = devicePosition(event->position(), 0);
    // Takes the keys back from the slider, which keeps them while it has the focus.
    client->setFocus(Qt::MouseFocusReason);
    // The client area keeps the pointer until the button comes up, so the drag goes on
    // outside the window.
    StartDrag(viewer.nav, at.x(), at.y());
}

void MainWindow::mouseReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag(viewer.nav);
}

void MainWindow::mouseMoved(QMouseEvent *event)
{
    if (!viewer.view.loaded)
        return;
    // Measured from the same origin as the start of the drag in mousePressed, or the map would
    // jump on the first move.
    QPoint at = devicePosition(event->position(), 0);
    if (viewer.nav.dragging) {
        DragTo(viewer.view, viewer.nav, at.x(), at.y());
        refreshMap(false);
        return;
    }
    QPoint onMap = devicePosition(event->position(), MAP_TOP);
    // Read before PointAt, which may change it. The menu is walked only when the pointer enters or
    // leaves the map, not on each move.
    bool hadPointer = viewer.pointer.inside;
    readoutLabel->setText(Text(PointAt(viewer, onMap.x(), onMap.y())));
    if (hadPointer != viewer.pointer.inside)
        syncMenu();
}

void MainWindow::wheelTurned(QWheelEvent *event)
{
    // Qt counts in eighths of a degree: a usual wheel gives 120 a notch, a finer device less.
    int delta = event->angleDelta().y();
    // A sideways wheel turns no zoom.
    if (delta == 0)
        return;
    if (TurnWheel(viewer.view, delta))
        refreshMap(false);
}

// The view's depth decides, so the slider's moves here draw nothing.
void MainWindow::syncSlider()
{
    // Without the blocker, setRange and setValue could set off depthChanged, which writes the
    // slider's position back into the view and draws.
    const QSignalBlocker blocker(slider);
    // The range goes first, because setValue cuts its value to the range in force: a position of
    // 300 would end at 255 under the old range of 0 to 255.
    slider->setRange(0, DepthSliderEnd(viewer.view));
    slider->setValue(DepthSliderPosition(viewer.view));
    label->setText(QString::number(viewer.view.depth));
}

// Runs when the user moves the slider; syncSlider keeps its own moves away. The core turns the
// position into a depth and returns the text for the label.
void MainWindow::depthChanged(int position)
{
    label->setText(Text(SetDepthFromSlider(viewer.view, position)));
    refreshMap(false);
}

void MainWindow::openWorld(const QString &folder)
{
    openWorldBytes(PathBytes(folder));
}

void MainWindow::openWorldBytes(const QByteArray &folder)
{
    apply(OpenWorldFolder(viewer, folder.toStdString()));
}

void MainWindow::openDialog(const FilePicker &picker)
{
    // Empty means the user cancelled; the open world then stays.
    QString file = picker(this);
    if (!file.isEmpty())
        openWorld(file);
    updateJumpCommands();
}

void MainWindow::onColorsCommand(int command)
{
    // A scheme's colours replace those of a search, which then ends.
    if (!viewer.searched.empty()) {
        viewer.searched.clear();
        viewer.status.clear();
        // The label is cleared by hand, since no effects pass through apply on this path.
        messageLabel->clear();
    }
    // Passed on to be called when the colours have changed. It paints the whole client area, not
    // just the map.
    auto refresh = [this] { refreshMap(true); };
    if (command == IDM_COLOR_SCHEMES)
        RunColorSchemesDialog(this, colorsMenu(), refresh);
    else
        SelectColorScheme(colorsMenu(), command, refresh);
    syncMenu();
}

void MainWindow::goTo()
{
    QString text =
        textPrompt(this, QStringLiteral("Go to"), QStringLiteral("Block coordinates x and z:"),
                   Text(CoordinatesText(viewer)), {});
    // Null means cancelled. An empty text that was confirmed is not null and goes on to GoTo like
    // any other.
    if (text.isNull())
        return;
    if (GoTo(viewer, text.toStdString())) {
        refreshMap(false);
    } else {
        viewer.status = "Not block coordinates: \"" + text.toStdString() + "\"";
        apply(FX_STATUS);
    }
}

void MainWindow::copyCoordinates()
{
    // With no coordinates to give, the clipboard keeps what it holds.
    std::string text = CoordinatesText(viewer);
    if (!text.empty())
        QGuiApplication::clipboard()->setText(Text(text));
}

void MainWindow::findBlock()
{
    QStringList names;
    for (const std::string &name : FindableBlockNames())
        names.append(Text(name));
    // The prompt opens with the blocks of the running search, so that they can be edited.
    QString initial = Text(BlockNames(viewer.searched));
    QString text =
        textPrompt(this, QStringLiteral("Find Block"),
                   QStringLiteral("Blocks to show, separated by commas:"), initial, names);
    if (text.isNull())
        return;
    BlockSearch search = ParseBlockSearch(text.toStdString());
    // One unknown name rejects the whole entry, and the search already running stays as it is. The
    // message gives the first of them: with foo and bar unknown it reads "No block named foo".
    if (!search.unknown.empty() || search.ids.empty()) {
        viewer.status =
            search.unknown.empty() ? "No block named" : "No block named " + search.unknown.front();
        apply(FX_STATUS);
        return;
    }
    apply(SetSearch(viewer, search.ids));
}

// Saves the back buffer as it stands: the map in device pixels, without the marks, which exist
// only on the screen.
void MainWindow::exportView()
{
    QString path = savePicker(this);
    if (path.isEmpty())
        return;
    QString error;
    viewer.status =
        ExportView(buffer, path, &error) ? "Saved " + path.toStdString() : error.toStdString();
    apply(FX_STATUS);
}

void MainWindow::exportArea()
{
    const MapView &view = viewer.view;
    // The area shown now, at the zoom shown, unless the user asks for another.
    const double halfW = view.width / (view.zoom + view.zoom);
    const double halfH = view.height / (view.zoom + view.zoom);
    // Half sizes in blocks are the view's pixels over twice the zoom: 800 pixels at zoom 2 give
    // 200, and a centre at 100.5 gives the corners -100 and 300, as floor rounds down below zero
    // too. The zoom is cut to sixteenths: 1.3 becomes 20/16, or 1.25.
    QString initial = QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(int(std::floor(view.centerX - halfW)))
                          .arg(int(std::floor(view.centerZ - halfH)))
                          .arg(int(std::floor(view.centerX + halfW)))
                          .arg(int(std::floor(view.centerZ + halfH)))
                          .arg(std::floor(view.zoom * 16.0) / 16.0);
    QString text =
        textPrompt(this, QStringLiteral("Export Area as PNG"),
                   QStringLiteral("Corners x1 z1 x2 z2 and zoom (1/16 steps):"), initial, {});
    if (text.isNull())
        return;
    // Left unset until ParseAreaText fills them; when it fails, || skips PlanAreaExport and
    // nothing reads them.
    int x1, z1, x2, z2;
    double zoom;
    AreaExport plan;
    // Stands when the text cannot be read; PlanAreaExport gets the address to put its own reason
    // there.
    std::string planError = "Not an area: give x1 z1 x2 z2 zoom.";
    if (!ParseAreaText(text.toStdString(), &x1, &z1, &x2, &z2, &zoom) ||
        !PlanAreaExport(x1, z1, x2, z2, zoom, &plan, &planError)) {
        viewer.status = planError;
        apply(FX_STATUS);
        return;
    }
    QString path = savePicker(this);
    if (path.isEmpty())
        return;
    QString error;
    bool saved = ExportArea(this, view, plan, path, &error);
    // Failure without an error text means that the user stopped the export.
    viewer.status = saved             ? "Saved " + path.toStdString()
                    : error.isEmpty() ? std::string("Export cancelled.")
                                      : error.toStdString();
    apply(FX_STATUS);
}

// Every menu item and accelerator ends up here. Scheme commands go straight to the Colors menu;
// the rest are put to the core, which either does the work and returns effects for apply, or
// answers FX_SHELL for those that need a dialog, the clipboard or the window itself.
void MainWindow::runCommand(int command)
{
    if (command >= IDM_STANDARD && command <= IDM_LAST_SCHEME) {
        onColorsCommand(command);
        return;
    }
    int effects = RunViewCommand(viewer, command);
    if (!(effects & FX_SHELL)) {
        apply(effects);
        return;
    }
    switch (command) {
    case IDM_CUSTOM_WORLD:
    case IDM_OPEN:
        openDialog(filePicker);
        break;
    case IDM_OPEN_FOLDER:
        openDialog(folderPicker);
        break;
    case IDM_ABOUT: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    case IDM_CLOSE:
        close();
        break;
    case IDM_COLOR_SCHEMES:
        onColorsCommand(command);
        break;
    case IDM_GO_TO:
        goTo();
        break;
    case IDM_COPY_COORDINATES:
        copyCoordinates();
        break;
    case IDM_FIND_BLOCK:
        findBlock();
        break;
    case IDM_EXPORT_VIEW:
        exportView();
        break;
    case IDM_EXPORT_AREA:
        exportArea();
        break;
    default:
        break;
    }
    // Dialogs may have changed what the commands allow, so the menu is read again even after a
    // cancelled one.
    syncMenu();
}

void MainWindow::restoreSettings()
{
    // Set here alone, so a window that never loaded the settings does not overwrite them when it
    // closes.
    keepSettings = true;
    // Finds its store by the organization and application names, which main sets before it creates
    // the window.
    QSettings settings;
    // Nothing is stored before the first save; the window then keeps the size it has.
    if (QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
        !geometry.isEmpty())
        restoreGeometry(geometry);
    LoadSettings(viewer, SettingOf, &settings);
    // The loaded settings may have changed the view, and the controls have to follow. The slider
    // is set without a draw.
    syncSlider();
    syncMenu();
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    // Stored under the names that SettingOf later looks up, so renaming one loses the value saved
    // under the old name.
    for (const SavedSetting &s : SaveSettings(viewer))
        settings.setValue(QLatin1String(s.name), Text(s.value));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (keepSettings)
        saveSettings();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the first item of the drag counts, here as in dropEvent. The test for URLs comes first,
    // because first() must not be called on an empty list.
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // Further items dropped along with the first are ignored.
    openWorld(urls.first().toLocalFile());
}
