#include "main_menu.h"

#include "view_commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace
{

// The text after a tab shows as the item's shortcut; the accelerators themselves are
// matched in the main window, so that they stop while the depth slider has the focus.
struct MenuItem {
    const char *text; // null for a separator
    int command;
    bool checkable;
};

const MenuItem kFileItems[] = {
    {"&Open...\tCtrl+O", IDM_OPEN, false},
    {nullptr, 0, false},
    {"&Close\tCtrl+W", IDM_CLOSE, false},
};

const MenuItem kViewItems[] = {
    {"Jump to &Spawn\tF2", IDM_JUMP_SPAWN, false},
    {"Jump to &Player\tF3", IDM_JUMP_PLAYER, false},
    {nullptr, 0, false},
    {"View &Nether\tF5", IDM_VIEW_NETHER, true},
    {"View &End\tF6", IDM_VIEW_END, true},
    {nullptr, 0, false},
    {"&Lighting\t1", IDM_LIGHTING, true},
    {"&Cave Mode\t2", IDM_CAVE_MODE, true},
    {"Hide &Obscured\t3", IDM_HIDE_OBSCURED, true},
    {"&Depth Shading\t4", IDM_DEPTH_SHADING, true},
    {"Show &Mob Spawn\t5", IDM_MOB_SPAWN, true},
};

const MenuItem kColorsItems[] = {
    {"&Standard", IDM_STANDARD, false}, // checkable while checked
    {nullptr, 0, false},
    {"&Color Schemes...", IDM_COLOR_SCHEMES, false},
};

const MenuItem kHelpItems[] = {
    {"&About ...", IDM_ABOUT, false},
};

QAction *AddItem(QMenu *menu, const MenuItem &item)
{
    if (item.text == nullptr)
        return menu->addSeparator();
    QAction *action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.command);
    action->setCheckable(item.checkable);
    return action;
}

template <size_t N> void AddItems(QMenu *menu, const MenuItem (&items)[N])
{
    for (const MenuItem &item : items)
        AddItem(menu, item);
}

} // namespace

MainMenu BuildMainMenu(QMenuBar *bar)
{
    MainMenu menu;
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    menu.worlds = file->addMenu(QStringLiteral("Open &World"));
    menu.customWorld = AddItem(menu.worlds, {"Custom World...", IDM_CUSTOM_WORLD, false});
    AddItems(file, kFileItems);
    AddItems(bar->addMenu(QStringLiteral("&View")), kViewItems);
    menu.colors = bar->addMenu(QStringLiteral("&Colors"));
    AddItems(menu.colors, kColorsItems);
    AddItems(bar->addMenu(QStringLiteral("&Help")), kHelpItems);
    return menu;
}

void AddWorldItems(const MainMenu &menu, const QStringList &names)
{
    int command = IDM_CUSTOM_WORLD;
    for (const QString &name : names) {
        if (++command > IDM_LAST_WORLD)
            break;
        QString text = name;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *action = new QAction(text, menu.worlds);
        action->setData(command);
        menu.worlds->insertAction(menu.customWorld, action);
    }
}

namespace
{

QAction *FindIn(const QList<QAction *> &actions, int command)
{
    for (QAction *action : actions) {
        if (CommandOf(action) == command)
            return action;
        if (QMenu *sub = action->menu())
            if (QAction *found = FindIn(sub->actions(), command))
                return found;
    }
    return nullptr;
}

} // namespace

QAction *FindCommand(const QMenuBar *bar, int command)
{
    return FindIn(bar->actions(), command);
}

int CommandOf(const QAction *action)
{
    QVariant data = action->data();
    return data.typeId() == QMetaType::Int ? data.toInt() : 0;
}
