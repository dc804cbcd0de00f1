#include "main_menu.h"

#include "menu_table.h"
#include "view_commands.h"
#include "world_list.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace
{

// The text after a tab shows as the item's shortcut; the accelerators themselves are
// matched in the main window, so that they stop while the depth slider has the focus.
QAction *AddItem(QMenu *menu, const MenuItem &item)
{
    if (item.text == nullptr)
        return menu->addSeparator();
    QAction *action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.command);
    action->setCheckable(item.checkable);
    return action;
}

// A name as a menu shows it: elided, and with its ampersands doubled so none marks a key.
QString MenuText(const QString &name)
{
    QString text = QString::fromStdString(ElideMiddle(name.toStdString(), MENU_NAME_CHARS));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

} // namespace

MainMenu BuildMainMenu(QMenuBar *bar)
{
    MainMenu menu;
    for (const MenuPopup &popup : MenuBarTable()) {
        QMenu *top = bar->addMenu(QString::fromLatin1(popup.title));
        if (popup.items.front().command == IDM_STANDARD)
            menu.colors = top;
        for (const MenuItem &item : popup.items) {
            if (item.command == SUBMENU_OPEN_WORLD) {
                menu.worlds = top->addMenu(QString::fromLatin1(item.text));
                menu.customWorld =
                    AddItem(menu.worlds, {"Custom World...", IDM_CUSTOM_WORLD, false});
            } else if (item.command == SUBMENU_RECENT_WORLDS) {
                menu.recent = top->addMenu(QString::fromLatin1(item.text));
            } else {
                AddItem(top, item);
            }
        }
    }
    return menu;
}

void AddWorldItems(const MainMenu &menu, const QStringList &names)
{
    int command = IDM_CUSTOM_WORLD;
    for (const QString &name : names) {
        if (++command > IDM_LAST_WORLD)
            break;
        auto *action = new QAction(MenuText(name), menu.worlds);
        action->setData(command);
        action->setToolTip(name);
        menu.worlds->insertAction(menu.customWorld, action);
    }
}

void SetRecentItems(const MainMenu &menu, const QStringList &names, const QStringList &paths)
{
    menu.recent->menuAction()->setEnabled(!paths.isEmpty());
    QStringList shown;
    for (const QAction *action : menu.recent->actions())
        shown.append(action->toolTip());
    if (shown == paths.mid(0, IDM_LAST_RECENT - IDM_RECENT_WORLD + 1))
        return;
    // The item chosen may be the one whose command changed the list: it goes only once
    // its signal has been handled.
    for (QAction *action : menu.recent->actions()) {
        menu.recent->removeAction(action);
        action->deleteLater();
    }
    int command = IDM_RECENT_WORLD;
    for (qsizetype i = 0; i < paths.size() && command <= IDM_LAST_RECENT; ++i) {
        QAction *action = menu.recent->addAction(MenuText(names.value(i)));
        action->setData(command++);
        action->setToolTip(paths[i]);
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
