/*
 * Drives the scheme list dialog and the scheme editor with simulated clicks, keys and selections,
 * then checks both the widgets and the stored schemes. The SchemeDialogs tests fill the store,
 * build a ListDialog over it, use its buttons and read the schemes back. Editing runs in a nested
 * modal loop, so EditWith queues the test's steps before it clicks, and those steps reach the
 * widgets through EditorParts. The last test goes without the list: it fills the global
 * editScheme, builds an editor directly and watches editScheme and editRow.
 */
#include "scheme_editor.h"
#include "schemes_dialog.h"
#include "temp_store.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class SchemeDialogs : public ::testing::Test
{
  protected:
    // gtest builds a new fixture for each test, and the tests count on ids that start at 1 and
    // follow the order of the AddScheme calls.
    TempStore store;
};

// The list dialog, shown without a modal loop of its own.
struct ListDialog {
    ListDialog() : dialog(nullptr)
    {
        dialog.show();
        // The widgets are found by object name, and findChild gives null for an unknown one, so
        // renaming a widget in the dialog breaks these tests at their first use of it.
        list = dialog.findChild<QListWidget *>("schemeList");
        edit = dialog.findChild<QPushButton *>("editButton");
        add = dialog.findChild<QPushButton *>("addButton");
        remove = dialog.findChild<QPushButton *>("removeButton");
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The id travels with the row as item data, which tells rows with equal names apart.
    int idAt(int row) const { return list->item(row)->data(Qt::UserRole).toInt(); }
    void select(int row) { list->item(row)->setSelected(true); }
    // Edit and Remove must be enabled together, so one answer serves for both; a mismatch is
    // reported as a test failure here.
    bool buttonsEnabled() const
    {
        EXPECT_EQ(edit->isEnabled(), remove->isEnabled());
        return edit->isEnabled();
    }

    SchemesDialog dialog;
    QListWidget *list;
    QPushButton *edit, *add, *remove;
};

// The pointers belong to the editor's child widgets, so build this inside act and don't keep it
// after the editor is gone.
struct EditorParts {
    explicit EditorParts(SchemeEditor *editor)
        : name(editor->findChild<QLineEdit *>("schemeName")),
          table(editor->findChild<QTableView *>("schemeBlocks")),
          color(editor->findChild<QLineEdit *>("schemeColor")),
          alpha(editor->findChild<QLineEdit *>("schemeAlpha"))
    {
    }
    QString cell(int row, int column) const
    {
        return table->model()->index(row, column).data().toString();
    }
    QLineEdit *name;
    QTableView *table;
    QLineEdit *color, *alpha;
};

// Clicks Edit and runs act on the editor once its modal loop is running; an editor that
// act left open is then closed, so the click always returns.
bool EditWith(ListDialog &d, const std::function<void(SchemeEditor *)> &act)
{
    bool opened = false;
    // Queued before the click because the click does not return while the editor's modal loop
    // runs; that loop is what fires the timer.
    QTimer::singleShot(0, &d.dialog, [&] {
        auto *editor = d.dialog.findChild<SchemeEditor *>();
        // Without a visible editor act is skipped and the result stays false.
        if (!editor || !editor->isVisible())
            return;
        opened = true;
        act(editor);
        if (editor->isVisible())
            editor->reject();
    });
    QTest::mouseClick(d.edit, Qt::LeftButton);
    return opened;
}

TEST_F(SchemeDialogs, ListShowsStoredSchemesSorted)
{
    {
        ListDialog empty;
        EXPECT_EQ(empty.list->count(), 0);
        EXPECT_FALSE(empty.buttonsEnabled());
        EXPECT_EQ(empty.dialog.windowTitle(), "Color Schemes");
        EXPECT_EQ(empty.edit->text(), "Edit");
        EXPECT_EQ(empty.add->text(), "Add");
        EXPECT_EQ(empty.remove->text(), "Remove");
    }
    // The ids become beta 1, Alpha 2, gamma 3 and Beta 4. Sorting ignores case, so the rows carry
    // the ids 2, 1, 4, 3.
    for (const char *name : {"beta", "Alpha", "gamma", "Beta"})
        AddScheme(name);
    ListDialog d;
    EXPECT_EQ(d.rows(), (QStringList{"Alpha", "beta", "Beta", "gamma"}));
    EXPECT_EQ(d.idAt(0), 2);
    EXPECT_EQ(d.idAt(3), 3);
    EXPECT_FALSE(d.buttonsEnabled());
    d.select(2);
    EXPECT_TRUE(d.buttonsEnabled());
    d.list->clearSelection();
    EXPECT_FALSE(d.buttonsEnabled());

    // Enter on the list and Esc both end the dialog.
    QTest::keyClick(d.list, Qt::Key_Return);
    EXPECT_FALSE(d.dialog.isVisible());
    ListDialog again;
    QTest::keyClick(&again.dialog, Qt::Key_Escape);
    EXPECT_FALSE(again.dialog.isVisible());
}

TEST_F(SchemeDialogs, AddStoresAStandardSchemeAtItsSortedPlace)
{
    AddScheme("Alpha");
    AddScheme("delta");
    ListDialog d;
    // This selects delta, which the two added rows then push from row 1 to row 3.
    d.select(1);
    QTest::mouseClick(d.add, Qt::LeftButton);
    QTest::mouseClick(d.add, Qt::LeftButton);
    EXPECT_EQ(d.rows(), (QStringList{"Alpha", "Color Scheme", "Color Scheme", "delta"}));
    EXPECT_EQ(d.idAt(1), 3);
    EXPECT_EQ(d.idAt(2), 4);
    // The selection stays on the row it was on, and the new rows are not selected.
    ASSERT_EQ(d.list->selectedItems().size(), 1);
    EXPECT_EQ(d.list->selectedItems()[0]->text(), "delta");
    EXPECT_TRUE(d.buttonsEnabled());

    ColorScheme added = StoredScheme(4);
    EXPECT_EQ(SchemeName(added), "Color Scheme");
    // A slot holds the colour in its upper 24 bits and alpha in the low byte: here #78b34d with
    // alpha 255.
    EXPECT_EQ(added.colors[2], 0x78b34dffu);
    EXPECT_EQ(StoredSchemes().size(), 4u);
}

TEST_F(SchemeDialogs, RemoveDeletesTheSelectedScheme)
{
    for (const char *name : {"a", "b", "c"})
        AddScheme(name);
    ListDialog d;
    QTest::mouseClick(d.remove, Qt::LeftButton); // disabled: nothing happens
    EXPECT_EQ(d.rows().size(), 3);
    d.select(1);
    QTest::mouseClick(d.remove, Qt::LeftButton);
    EXPECT_EQ(d.rows(), (QStringList{"a", "c"}));
    EXPECT_TRUE(d.list->selectedItems().isEmpty());
    EXPECT_FALSE(d.buttonsEnabled());
    EXPECT_EQ(StoredSchemes().size(), 2u);
    // The removed row was b, the second scheme added and so id 2; id 0 stands for no such scheme.
    EXPECT_EQ(StoredScheme(2).id, 0);
}

TEST_F(SchemeDialogs, EditKeepsEveryChangeAndTheRowsPlace)
{
    for (const char *name : {"Alpha", "beta", "gamma"})
        AddScheme(name);
    ListDialog d;
    d.select(0);
    bool opened = EditWith(d, [](SchemeEditor *editor) {
        EditorParts e(editor);
        EXPECT_EQ(e.name->text(), "Alpha");
        e.name->setText("zeta");
        e.table->selectRow(2);
        // With the old text selected, the first typed key replaces it instead of adding to it.
        e.color->selectAll();
        QTest::keyClicks(e.color, "#ff0000");
        e.alpha->setText("300");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    EXPECT_TRUE(opened);
    // The renamed row stays first although zeta sorts last; only a newly built dialog, as below,
    // shows it in sorted order.
    EXPECT_EQ(d.rows(), (QStringList{"zeta", "beta", "gamma"}));
    EXPECT_EQ(d.idAt(0), 1);
    EXPECT_TRUE(d.list->selectedItems().isEmpty());
    EXPECT_FALSE(d.buttonsEnabled());

    ColorScheme stored = StoredScheme(1);
    EXPECT_EQ(SchemeName(stored), "zeta");
    // 300 is 0x12c, of which the slot keeps the low byte 0x2c, behind the typed colour ff0000.
    EXPECT_EQ(stored.colors[2], 0xff00002cu);
    EXPECT_EQ(stored.colors[1], 0x787878ffu);

    ListDialog reopened;
    EXPECT_EQ(reopened.rows(), (QStringList{"beta", "gamma", "zeta"}));
}

TEST_F(SchemeDialogs, EditorEndsOnEnterEscapeAndCloseBox)
{
    struct Closer {
        // Doubles as the scheme's new name, so a name left by the previous pass cannot satisfy the
        // check.
        const char *what;
        std::function<void(SchemeEditor *, EditorParts &)> close;
    } closers[] = {
        {"Enter in the name field",
         [](SchemeEditor *, EditorParts &e) { QTest::keyClick(e.name, Qt::Key_Return); }},
        {"Enter in the table",
         [](SchemeEditor *, EditorParts &e) { QTest::keyClick(e.table, Qt::Key_Enter); }},
        {"Esc in the alpha field",
         [](SchemeEditor *, EditorParts &e) { QTest::keyClick(e.alpha, Qt::Key_Escape); }},
        {"the close box", [](SchemeEditor *editor, EditorParts &) { editor->close(); }},
    };
    int32_t id = AddScheme("scheme");
    for (const Closer &c : closers) {
        ListDialog d;
        d.select(0);
        bool closed = false;
        EditWith(d, [&](SchemeEditor *editor) {
            EditorParts e(editor);
            e.name->setText(c.what);
            e.table->selectRow(0);
            e.alpha->setText("7");
            c.close(editor, e);
            // Must be read inside act: EditWith rejects an editor still open afterwards, which
            // would make every closer seem to work.
            closed = !editor->isVisible();
        });
        EXPECT_TRUE(closed) << c.what;
        ColorScheme stored = StoredScheme(id);
        EXPECT_EQ(SchemeName(stored), c.what);
        EXPECT_EQ(stored.colors[0], 0x00000007u) << c.what;
    }
}

TEST_F(SchemeDialogs, EditOfASchemeRemovedElsewhereDropsItsRow)
{
    AddScheme("a");
    AddScheme("b");
    ListDialog d;
    {
        // Deletes behind the open dialog's back, so its list still shows a row for scheme 1.
        SchemeKey key;
        DeleteScheme(1, key);
    }
    d.select(0);
    // No editor opens for the missing scheme; the click drops the row and does not store the
    // scheme again.
    EXPECT_FALSE(EditWith(d, [](SchemeEditor *) {}));
    EXPECT_EQ(d.rows(), (QStringList{"b"}));
    EXPECT_EQ(StoredScheme(1).id, 0);
    EXPECT_EQ(StoredSchemes().size(), 1u);
}

TEST(SchemeEditorTable, ShowsTheDefinedBlocksAndFollowsTheFields)
{
    editScheme = {};
    editScheme.id = 77;
    // The limit of 255 leaves the name one unit longer than the field takes, so the later length
    // of 254 shows that the field wrote back.
    SetSchemeName(editScheme, QString(300, u'n'), 255);
    DefaultSchemeColors(editScheme);
    SchemeEditor editor(nullptr);
    editor.show();
    EditorParts e(&editor);
    EXPECT_EQ(editor.windowTitle(), "Color Scheme");
    // The field holds 254 units and writes them back at once.
    EXPECT_EQ(SchemeNameLength(editScheme), 254);

    QAbstractItemModel *model = e.table->model();
    ASSERT_EQ(model->rowCount(), 256);
    ASSERT_EQ(model->columnCount(), 4);
    const char *headers[] = {"Id", "Name", "Color", "Alpha"};
    const int widths[] = {30, 200, 80, 50};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(e.table->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(e.cell(145, 0), "145.");
    EXPECT_EQ(e.cell(255, 1), "Structure Block");
    EXPECT_EQ(e.cell(8, 1), "Water");
    EXPECT_FALSE(e.color->isEnabled());
    EXPECT_FALSE(e.alpha->isEnabled());

    e.table->selectRow(8);
    EXPECT_TRUE(e.color->isEnabled());
    EXPECT_TRUE(e.alpha->isEnabled());
    EXPECT_EQ(e.color->text(), "#295dfe");
    EXPECT_EQ(e.alpha->text(), "136");
    EXPECT_EQ(editScheme.colors[8], 0x295dfe88u);
    EXPECT_EQ(editRow, 8);

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    e.color->setText("abc");
    // Three digits are right-aligned to 000abc, and the alpha byte 0x88, or 136, is kept.
    EXPECT_EQ(e.cell(8, 2), "#000abc");
    EXPECT_EQ(e.cell(8, 3), "136");
    EXPECT_FALSE(changed.isEmpty());

    // A row losing its selection leaves the fields on it.
    e.table->clearSelection();
    EXPECT_TRUE(e.alpha->isEnabled());
    e.alpha->setText("256");
    // 256 is 0x100, whose low byte is 0, so alpha becomes 0 and the colour stays.
    EXPECT_EQ(editScheme.colors[8], 0x000abc00u);

    e.table->selectRow(20);
    EXPECT_EQ(e.color->text(), "#c0f6fe");
    EXPECT_EQ(e.alpha->text(), "127");
    EXPECT_EQ(editScheme.colors[20], 0xc0f6fe7fu);
    // Moving to row 20 reloads both fields, and that must not write into the slot of the row just
    // left.
    EXPECT_EQ(editScheme.colors[8], 0x000abc00u);
    EXPECT_EQ(editScheme.id, 77);
}

} // namespace
