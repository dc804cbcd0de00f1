/*
 * Builds the scheme items of a menu from the stored schemes and applies the one chosen. Rebuilding
 * numbers the items consecutively and puts each scheme's id on its item; choosing finds the item
 * by command, takes that id and reads the scheme from the store again, so the menu holds no
 * colours. Both rely on schemeMenuCount, one to delete the old items and the other to clear check
 * marks.
 */
#include "colors_menu.h"

#include "color_scheme.h"
#include "scheme_fields.h"
#include "schemes_dialog.h"

#include <gelvane.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>

const char *const SCHEME_ID_PROPERTY = "schemeId";
int schemeMenuCount = 1;

namespace
{

const char *const SET_ASIDE_CAPTION = "Color Schemes";
const char *const SET_ASIDE_TEXT = "The color schemes were damaged and could not be read. They "
                                   "were kept as %1, and a new, empty set of schemes was started.";

constexpr int STANDARD_COMMAND = 3000;
constexpr int LAST_SCHEME_COMMAND = 3999;

// The item of colors whose command is command, or null.
QAction *FindCommand(QMenu *colors, int command)
{
    for (QAction *action : colors->actions()) {
        bool ok = false;
        if (action->data().toInt(&ok) == command && ok && !action->isSeparator())
            return action;
    }
    return nullptr;
}

// Only the checked item is checkable: an item that is would take a check mark of its own
// when chosen, before the choice is handled, and styles draw an empty box beside it.
void CheckCommand(QMenu *colors, int command, bool checked)
{
    if (QAction *action = FindCommand(colors, command)) {
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

} // namespace

void RebuildSchemeMenu(QMenu *colors)
{
    // The old count bounds the deletion, so it is reset only afterwards: a count of 3 deletes 3001
    // and 3002 and keeps 3000.
    for (int i = 1; i < schemeMenuCount; ++i)
        delete FindCommand(colors, STANDARD_COMMAND + i);
    schemeMenuCount = 1;

    QAction *standard = FindCommand(colors, STANDARD_COMMAND);
    SchemeKey key;
    ColorScheme scheme;
    // A result of 0 also means the store failed, in which case the items added so far stay.
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key)) {
        auto *action = new QAction(SchemeName(scheme), colors);
        action->setData(STANDARD_COMMAND + schemeMenuCount);
        action->setProperty(SCHEME_ID_PROPERTY, scheme.id);
        colors->insertAction(standard, action);
        ++schemeMenuCount;
    }
}

void SelectColorScheme(QMenu *colors, int command, const std::function<void()> &refreshMap)
{
    if (command < STANDARD_COMMAND || command > LAST_SCHEME_COMMAND)
        return;
    ColorScheme scheme = {};
    bool fromScheme = false;
    {
        SchemeKey key;
        if (command > STANDARD_COMMAND) {
            QAction *item = FindCommand(colors, command);
            bool ok = false;
            // With no item for the command, ok stays false and the standard colours are used
            // below.
            scheme.id = item ? item->property(SCHEME_ID_PROPERTY).toInt(&ok) : 0;
            fromScheme = ok && ReadScheme(scheme, key);
        }
    }
    if (!fromScheme) {
        DefaultSchemeColors(scheme);
        command = STANDARD_COMMAND;
    }
    // Clearing comes first, so choosing the item that is already checked leaves it checked.
    for (int i = 0; i < schemeMenuCount; ++i)
        CheckCommand(colors, STANDARD_COMMAND + i, false);
    CheckCommand(colors, command, true);

    // The palette must be in place before the redraw, which would otherwise show the previous
    // colours.
    SetMapPalette(scheme.colors, SCHEME_COLOR_COUNT);
    if (refreshMap)
        refreshMap();
}

void InitSchemeMenu(QMenu *colors)
{
    RebuildSchemeMenu(colors);
    CheckCommand(colors, STANDARD_COMMAND, true);
}

void ReportSetAsideStore(QWidget *owner)
{
    const std::string aside = StoreTakeSetAside();
    if (aside.empty())
        return;
    // Allocated on the heap because open() returns at once and the box has to outlive this
    // function.
    auto *box =
        new QMessageBox(QMessageBox::Warning, QString::fromLatin1(SET_ASIDE_CAPTION),
                        QString::fromLatin1(SET_ASIDE_TEXT).arg(QString::fromStdString(aside)),
                        QMessageBox::Ok, owner);
    box->setObjectName("setAsideMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RunColorSchemesDialog(QWidget *owner, QMenu *colors, const std::function<void()> &refreshMap)
{
    {
        SchemesDialog dialog(owner);
        ReportSetAsideStore(&dialog);
        dialog.exec();
    }
    // Rebuilding can give a command number to another scheme, so the earlier choice is not carried
    // over by number.
    RebuildSchemeMenu(colors);
    SelectColorScheme(colors, STANDARD_COMMAND, refreshMap);
}
