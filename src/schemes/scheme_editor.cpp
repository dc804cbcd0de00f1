#include "scheme_editor.h"

#include "dialog_keys.h"
#include "render/block_table.h"
#include "scheme_fields.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

ColorScheme editScheme;
int editRow = 0;

namespace
{

const char *const CAPTION = "Color Scheme";
const char *const COLOR_LABEL = "Color";
const char *const ALPHA_LABEL = "Alpha";

struct Column {
    const char *header;
    int width; // pixels
};
// In the order of the cell texts of SchemeCellText.
const Column COLUMNS[] = {{"Id", 30}, {"Name", 200}, {"Color", 80}, {"Alpha", 50}};

} // namespace

// Shows editScheme's defined blocks; every cell text is formatted when the view asks for it.
class SchemeTableModel : public QAbstractTableModel
{
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : BLOCK_TYPE_COUNT;
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(std::size(COLUMNS));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return SchemeCellText(editScheme, index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= int(std::size(COLUMNS)))
            return QVariant();
        return QString::fromLatin1(COLUMNS[section].header);
    }
    // Makes the view read the row's colour and alpha cells again.
    void rowChanged(int row) { emit dataChanged(index(row, 2), index(row, 3)); }
};

SchemeEditor::SchemeEditor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(CAPTION));
    setModal(true);

    nameField = new QLineEdit(this);
    nameField->setObjectName("schemeName");
    nameField->setMaxLength(SCHEME_NAME_FIELD_UNITS);

    model = new SchemeTableModel(this);
    table = new QTableView(this);
    table->setObjectName("schemeBlocks");
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    for (int i = 0; i < int(std::size(COLUMNS)); ++i)
        table->setColumnWidth(i, COLUMNS[i].width);

    colorField = new QLineEdit(this);
    colorField->setObjectName("schemeColor");
    colorField->setMaxLength(COLOR_FIELD_UNITS);
    alphaField = new QLineEdit(this);
    alphaField->setObjectName("schemeAlpha");
    colorField->setFixedWidth(75);
    alphaField->setFixedWidth(45);
    colorField->setEnabled(false);
    alphaField->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(nameField, 0, 0);
    layout->addWidget(table, 1, 0, 6, 1);
    layout->addWidget(new QLabel(QString::fromLatin1(COLOR_LABEL), this), 1, 1);
    layout->addWidget(colorField, 2, 1);
    layout->addWidget(new QLabel(QString::fromLatin1(ALPHA_LABEL), this), 3, 1);
    layout->addWidget(alphaField, 4, 1);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(0, 1);
    resize(540, 490);

    // The name is read back on every change, the first filling included.
    connect(nameField, &QLineEdit::textChanged, this,
            [](const QString &text) { SetSchemeName(editScheme, text, SCHEME_NAME_FIELD_UNITS); });
    nameField->setText(SchemeName(editScheme));

    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                // A row losing its selection changes nothing: the fields keep acting on it.
                if (!selected.isEmpty())
                    selectRow(selected.indexes().first().row());
            });
    connect(colorField, &QLineEdit::textChanged, this, &SchemeEditor::colorEdited);
    connect(alphaField, &QLineEdit::textChanged, this, &SchemeEditor::alphaEdited);
}

void SchemeEditor::selectRow(int row)
{
    if (row < 0 || row >= BLOCK_TYPE_COUNT)
        return;
    editRow = row;
    colorField->setEnabled(true);
    alphaField->setEnabled(true);
    // Filling the fields writes the same values back through colorEdited and alphaEdited.
    colorField->setText(SchemeCellText(editScheme, row, 2));
    alphaField->setText(SchemeCellText(editScheme, row, 3));
}

void SchemeEditor::colorEdited(const QString &text)
{
    // The fields only act once a row has been chosen in this editor.
    if (!colorField->isEnabled() || editRow < 0 || editRow >= BLOCK_TYPE_COUNT)
        return;
    editScheme.colors[editRow] = ParseColorField(text, editScheme.colors[editRow]);
    model->rowChanged(editRow);
}

void SchemeEditor::alphaEdited(const QString &text)
{
    if (!alphaField->isEnabled() || editRow < 0 || editRow >= BLOCK_TYPE_COUNT)
        return;
    editScheme.colors[editRow] = ParseAlphaField(text, editScheme.colors[editRow]);
    model->rowChanged(editRow);
}

void SchemeEditor::keyPressEvent(QKeyEvent *event)
{
    // Enter ends the dialog like Esc: there is nothing to confirm or to throw away.
    if (IsPlainEnter(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
