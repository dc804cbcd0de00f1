#include "main_window.h"

#include "about_dialog.h"
#include "accelerators.h"
#include "colors_menu.h"
#include "depth_slider.h"
#include "letter_keys.h"
#include "view_commands.h"
#include "world_list.h"

#include "gelvane.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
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
    MainWindow *window;
};

namespace
{

const char *const kTitle = "Gelvane";
const char *const kOpenFilter = "Minecraft World (level.dat)";

// The progress bar that the running DrawMap call moves; set by MainWindow::redrawMap for the
// length of the call, null otherwise.
QProgressBar *gDrawProgress = nullptr;

// DrawMap's progress callback: moves the bar to the fraction done and paints it at once, since
// the window handles no events until DrawMap returns. Returns the bar's previous position.
int UpdateProgress(float fraction)
{
    if (gDrawProgress == nullptr)
        return 0;
    int previous = gDrawProgress->value();
    gDrawProgress->setValue(int(double(fraction) * 100.0));
    gDrawProgress->repaint();
    return previous;
}

QString PickLevelFile(QWidget *owner)
{
    return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                        QString::fromLatin1(kOpenFilter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), filePicker(PickLevelFile)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    menu = BuildMainMenu(menuBar());
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction *action) {
        if (int command = CommandOf(action))
            runCommand(command);
    });
    updateJumpCommands();
    buildWorldMenu();
    InitSchemeMenu(colorsMenu());
    ReportSetAsideStore(this);

    client = new ClientArea(this);
    setCentralWidget(client);

    slider = new DepthSlider(client);
    slider->setRange(0, 255);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFocusPolicy(Qt::ClickFocus);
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
    readoutLabel->setTextFormat(Qt::PlainText);
    progress = new QProgressBar(status);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);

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
    QString saves = SavesFolder();
    QStringList names = ListWorlds(saves);
    worlds = QStringList{QString()};
    for (const QString &name : names)
        worlds.append(saves + QLatin1Char('/') + name);
    AddWorldItems(menu, names);
}

void MainWindow::updateJumpCommands()
{
    for (int command : {IDM_JUMP_SPAWN, IDM_JUMP_PLAYER})
        if (QAction *action = commandAction(command))
            action->setEnabled(view.loaded == 1);
}

void MainWindow::setCommandChecked(int command, bool checked)
{
    if (QAction *action = commandAction(command))
        action->setChecked(checked);
}

void MainWindow::layoutTopControls()
{
    int width = client->width();
    slider->setGeometry(DepthSliderRect(width));
    label->setGeometry(DepthLabelRect(width));
    label->raise();
}

void MainWindow::resized()
{
    int width = client->width();
    int height = client->height();
    // The status bar takes the height the map leaves it unless its content needs more.
    int barHeight = std::max({STATUS_BAR_ALLOWANCE, progress->sizeHint().height() + 2,
                              readoutLabel->sizeHint().height()});
    status->setGeometry(0, height - barHeight, width, barHeight);
    readoutLabel->setGeometry(2, 0, STATUS_PART0_RIGHT - 2, barHeight);
    progress->setGeometry(STATUS_PART0_RIGHT, 1, STATUS_PART1_RIGHT - STATUS_PART0_RIGHT,
                          barHeight - 2);
    layoutTopControls();

    // The back buffer holds device pixels, so the map stays sharp on a high-density screen.
    double ratio = pixelRatio();
    buffer = QImage(int(std::lround(width * ratio)),
                    int(std::lround(MapAreaHeight(height) * ratio)), QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    view.width = buffer.isNull() ? 0 : buffer.width();
    view.height = buffer.isNull() ? 0 : buffer.height();
    view.bits = buffer.isNull() ? nullptr : buffer.bits();
    redrawMap();
}

void MainWindow::paint(QPainter &painter, const QRect &area)
{
    QColor background = palette().color(QPalette::Window);
    int width = client->width();
    int mapHeight = MapAreaHeight(client->height());
    painter.fillRect(QRect(0, 0, width, MAP_TOP).intersected(area), background);
    if (!buffer.isNull())
        painter.drawImage(QPoint(0, MAP_TOP), buffer);
    // Whatever the status bar leaves uncovered below the map.
    painter.fillRect(QRect(0, MAP_TOP + mapHeight, width, client->height()).intersected(area),
                     background);
}

void MainWindow::redrawMap()
{
    gDrawProgress = progress;
    DrawView(view, UpdateProgress);
    gDrawProgress = nullptr;
    progress->setValue(0);
    SwapRedBlue(view.bits, BackBufferBytes(view));
}

void MainWindow::refreshMap(bool erase)
{
    redrawMap();
    if (erase)
        client->repaint();
    else
        client->repaint(0, MAP_TOP, client->width(), MapAreaHeight(client->height()));
}

void MainWindow::keyPressed(QKeyEvent *event)
{
    event->accept();
    // A key that a child with the focus passed on is that child's: the slider's keys neither
    // navigate nor act as accelerators.
    if (QWidget *focus = focusWidget(); focus != nullptr && focus != client)
        return;
    int key = LetterKey(event);
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (int command = VirtualKeyCommand(key, modifiers & ~Qt::KeypadModifier)) {
        if (QAction *action = commandAction(command))
            action->trigger();
        return;
    }
    // With Alt held a key is the menus' and the accelerators', never the map's.
    if (!(modifiers & Qt::AltModifier) &&
        KeyDown(view, nav, key, modifiers.testFlag(Qt::ControlModifier)))
        refreshMap(false);
    if (int command = CharacterCommand(key, modifiers, event->text()))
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
    KeyUp(nav, LetterKey(event));
}

void MainWindow::mousePressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    double ratio = pixelRatio();
    QPointF at = event->position();
    client->setFocus(Qt::MouseFocusReason);
    // The client area keeps the pointer until the button comes up, so the drag goes on
    // outside the window.
    StartDrag(nav, int(std::floor(at.x() * ratio)), int(std::floor(at.y() * ratio)));
}

void MainWindow::mouseReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag(nav);
}

void MainWindow::mouseMoved(QMouseEvent *event)
{
    if (!view.loaded)
        return;
    double ratio = pixelRatio();
    QPointF at = event->position();
    int x = int(std::floor(at.x() * ratio));
    int y = int(std::floor(at.y() * ratio));
    if (nav.dragging) {
        DragTo(view, nav, x, y);
        refreshMap(false);
        return;
    }
    readoutLabel->setText(ReadoutText(view, x, int(std::floor((at.y() - MAP_TOP) * ratio))));
}

void MainWindow::wheelTurned(QWheelEvent *event)
{
    int delta = event->angleDelta().y();
    // A sideways wheel turns no zoom.
    if (delta == 0)
        return;
    if (TurnWheel(view, delta))
        refreshMap(false);
}

void MainWindow::depthChanged(int position)
{
    label->setText(SetDepthFromSlider(view, position));
    refreshMap(false);
}

void MainWindow::openWorld(const QString &folder)
{
    if (!OpenWorld(view, folder))
        return;
    redrawMap();
    slider->setEnabled(true);
    label->setEnabled(true);
    client->repaint();
}

void MainWindow::openDialog()
{
    QString file = filePicker(this);
    if (!file.isEmpty())
        openWorld(QFileInfo(file).path());
    updateJumpCommands();
}

void MainWindow::onColorsCommand(int command)
{
    auto refresh = [this] { refreshMap(true); };
    if (command == IDM_COLOR_SCHEMES)
        RunColorSchemesDialog(this, colorsMenu(), refresh);
    else
        SelectColorScheme(colorsMenu(), command, refresh);
}

void MainWindow::viewTail()
{
    refreshMap(true);
    updateJumpCommands();
}

void MainWindow::toggleOption(int command)
{
    int bit = OptionFlag(command);
    view.flags ^= bit;
    setCommandChecked(command, (view.flags & bit) != 0);
    viewTail();
}

void MainWindow::runCommand(int command)
{
    if (command >= IDM_STANDARD && command <= IDM_LAST_SCHEME) {
        onColorsCommand(command);
    } else if (command > IDM_CUSTOM_WORLD && command <= IDM_LAST_WORLD) {
        int n = command - IDM_CUSTOM_WORLD;
        if (n < worlds.size())
            openWorld(worlds.at(n));
        updateJumpCommands();
    }
    switch (command) {
    case IDM_CUSTOM_WORLD:
    case IDM_OPEN:
        openDialog();
        break;
    case IDM_ABOUT: {
        AboutDialog about(this);
        about.exec();
        updateJumpCommands();
        break;
    }
    case IDM_CLOSE:
        close();
        break;
    case IDM_COLOR_SCHEMES:
        onColorsCommand(command);
        updateJumpCommands();
        break;
    case IDM_JUMP_SPAWN:
        JumpTo(view, view.spawnX, view.spawnZ);
        viewTail();
        break;
    case IDM_JUMP_PLAYER:
        JumpTo(view, view.playerX, view.playerZ);
        viewTail();
        break;
    case IDM_LIGHTING:
    case IDM_CAVE_MODE:
    case IDM_HIDE_OBSCURED:
    case IDM_DEPTH_SHADING:
    case IDM_MOB_SPAWN:
        toggleOption(command);
        break;
    case IDM_VIEW_NETHER:
    case IDM_VIEW_END:
        if (command == IDM_VIEW_NETHER)
            ViewNether(view);
        else
            ViewEnd(view);
        setCommandChecked(IDM_VIEW_NETHER, (view.flags & RF_NETHER) != 0);
        setCommandChecked(IDM_VIEW_END, (view.flags & RF_END) != 0);
        viewTail();
        break;
    default:
        break;
    }
}
