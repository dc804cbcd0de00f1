#include "schemes_dialog.h"

#include "color_scheme.h"
#include "dialog_keys.h"
#include "scheme_editor.h"
#include "scheme_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char *const CAPTION = "Color Schemes";
const char *const EDIT_TEXT = "Edit";
const char *const ADD_TEXT = "Add";
const char *const REMOVE_TEXT = "Remove";
const char *const NEW_SCHEME_NAME = "Color Scheme";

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
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(330, 180);

    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateSchemeButtons(this); });
    connect(editButton, &QPushButton::clicked, this, &SchemesDialog::editSelected);
    connect(addButton, &QPushButton::clicked, this, &SchemesDialog::addScheme);
    connect(removeButton, &QPushButton::clicked, this, &SchemesDialog::removeScheme);

    SchemeKey key;
    ColorScheme scheme;
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
        addRow(scheme);
    UpdateSchemeButtons(this);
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
    if (CreateScheme(scheme, key))
        addRow(scheme);
    UpdateSchemeButtons(this);
}

void SchemesDialog::removeScheme()
{
    SchemeKey key;
    QList<QListWidgetItem *> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        DeleteScheme(selected.first()->data(Qt::UserRole).toInt(), key);
        delete selected.first();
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
        WriteScheme(editScheme, key);
        delete list->takeItem(row);
        list->insertItem(row, SchemeItem(editScheme));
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
    bool selected = !dialog->list->selectedItems().isEmpty();
    dialog->editButton->setEnabled(selected);
    dialog->removeButton->setEnabled(selected);
}
