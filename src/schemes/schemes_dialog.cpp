#include "schemes_dialog.h"

#include "color_scheme.h"
#include "dialog_keys.h"
#include "scheme_editor.h"
#include "scheme_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char *const CAPTION = "Color Schemes";
const char *const EDIT_TEXT = "Edit";
const char *const ADD_TEXT = "Add";
const char *const REMOVE_TEXT = "Remove";
const char *const NEW_SCHEME_NAME = "Color Scheme";
const char *const READ_ONLY_TEXT = "The color schemes cannot be written: changes cannot be saved.";
const char *const NOT_SAVED_TEXT =
    "The change could not be saved: the color schemes cannot be written now.";
const char *const IDS_USED_UP_TEXT = "No scheme can be added: every scheme number has been used.";

// The name limit of a scheme made by Add.
constexpr int NEW_NAME_UNITS = 255;

QListWidgetItem *SchemeItem(const ColorScheme &scheme)
{
    auto *item = new QListWidgetItem(SchemeName(scheme));
    item->setData(Qt::UserRole, scheme.id);
    return item;
}

} // namespace

SchemesDialog::SchemesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(CAPTION));
    setModal(true);

    // The rows are kept in order by addRow rather than by the widget, so that an edited
    // row can be put back in its old place.
    list = new QListWidget(this);
    list->setObjectName("schemeList");
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFocusPolicy(Qt::ClickFocus);
    editButton = new QPushButton(QString::fromLatin1(EDIT_TEXT), this);
    editButton->setObjectName("editButton");
    addButton = new QPushButton(QString::fromLatin1(ADD_TEXT), this);
    addButton->setObjectName("addButton");
    removeButton = new QPushButton(QString::fromLatin1(REMOVE_TEXT), this);
    removeButton->setObjectName("removeButton");

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(editButton);
    buttons->addSpacing(8);
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    readOnlyNote = new QLabel(QString::fromLatin1(READ_ONLY_TEXT), this);
    readOnlyNote->setObjectName("readOnlyNote");
    readOnlyNote->setWordWrap(true);
    auto *row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(readOnlyNote);
    resize(330, 180);

    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateSchemeButtons(this); });
    connect(editButton, &QPushButton::clicked, this, &SchemesDialog::editSelected);
    connect(addButton, &QPushButton::clicked, this, &SchemesDialog::addScheme);
    connect(removeButton, &QPushButton::clicked, this, &SchemesDialog::removeScheme);

    SchemeKey key;
    canSave = key.get() && !StoreIsReadOnly(key.get());
    readOnlyNote->setVisible(!canSave);
    addButton->setEnabled(canSave);
    ColorScheme scheme;
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
        addRow(scheme);
    UpdateSchemeButtons(this);
}

void SchemesDialog::report(const char *text)
{
    QMessageBox::warning(this, QString::fromLatin1(CAPTION), QString::fromLatin1(text));
}

void SchemesDialog::addRow(const ColorScheme &scheme)
{
    // After the last row whose name does not sort after it, so equal names keep the order
    // in which they were added.
    QString name = SchemeName(scheme);
    int low = 0;
    int high = list->count();
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (QString::compare(list->item(mid)->text(), name, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    list->insertItem(low, SchemeItem(scheme));
}

void SchemesDialog::addScheme()
{
    SchemeKey key;
    ColorScheme scheme = {};
    SetSchemeName(scheme, QString::fromLatin1(NEW_SCHEME_NAME), NEW_NAME_UNITS);
    CreateFailure failure = CREATE_STORE_FAILED;
    if (CreateScheme(scheme, key, &failure))
        addRow(scheme);
    else
        report(failure == CREATE_IDS_USED_UP ? IDS_USED_UP_TEXT : NOT_SAVED_TEXT);
    UpdateSchemeButtons(this);
}

void SchemesDialog::removeScheme()
{
    SchemeKey key;
    QList<QListWidgetItem *> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        // A scheme that another viewer removed first is gone all the same.
        ColorScheme stored = {};
        stored.id = selected.first()->data(Qt::UserRole).toInt();
        if (DeleteScheme(stored.id, key) || !ReadScheme(stored, key))
            delete selected.first();
        else
            report(NOT_SAVED_TEXT);
    }
    list->clearSelection();
    UpdateSchemeButtons(this);
}

void SchemesDialog::editSelected()
{
    QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    int row = list->row(selected.first());
    editScheme.id = selected.first()->data(Qt::UserRole).toInt();

    SchemeKey key;
    // A scheme that can no longer be read (another viewer removed it) is not edited, so
    // that no other scheme's colours are stored under its id; its row goes.
    if (ReadScheme(editScheme, key)) {
        SchemeEditor editor(this);
        editor.exec();
        if (WriteScheme(editScheme, key)) {
            delete list->takeItem(row);
            list->insertItem(row, SchemeItem(editScheme));
        } else {
            report(NOT_SAVED_TEXT);
        }
    } else {
        delete list->takeItem(row);
    }
    list->clearSelection();
    UpdateSchemeButtons(this);
}

void SchemesDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter on the list ends the dialog like Esc; on a button it presses the button.
    if (IsPlainEnter(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdateSchemeButtons(SchemesDialog *dialog)
{
    bool selected = dialog->canSave && !dialog->list->selectedItems().isEmpty();
    dialog->editButton->setEnabled(selected);
    dialog->removeButton->setEnabled(selected);
}
