/*
 * Shows a modal dialog with one text field and gives back what was entered. When completions are
 * given, a completer runs beside the field: each edit hands it the part after the last comma, and
 * a chosen name replaces that part alone. The controls are children of a dialog on the stack, so
 * they live no longer than the call.
 */
#include "text_prompt.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

namespace
{

// The part of text after its last comma, where the completion applies.
qsizetype LastPartStart(const QString &text)
{
    qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    // In "stone,  dirt" the comma is at 5 and two spaces follow, so the part starts at 8. A text
    // ending in a comma gives its own size, which means an empty part.
    qsizetype start = comma < 0 ? 0 : comma + 1;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return start;
}

} // namespace

QString PromptForText(QWidget *owner, const QString &title, const QString &label,
                      const QString &initial, const QStringList &completions)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto *field = new QLineEdit(initial, &dialog);
    field->setMinimumWidth(320);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    if (!completions.isEmpty()) {
        // The completer works on the last part only, so that a list of names completes
        // name by name.
        auto *completer = new QCompleter(new QStringListModel(completions, &dialog), &dialog);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        // This ties the popup to the field without handing over the text; QLineEdit::setCompleter
        // would match and replace the whole line.
        completer->setWidget(field);
        QObject::connect(field, &QLineEdit::textEdited, &dialog, [completer](const QString &text) {
            QString part = text.mid(LastPartStart(text));
            completer->setCompletionPrefix(part);
            if (part.isEmpty())
                completer->popup()->hide();
            else
                completer->complete();
        });
        QObject::connect(completer, qOverload<const QString &>(&QCompleter::activated), &dialog,
                         [field](const QString &name) {
                             QString text = field->text();
                             // With "stone, di" in the field, choosing "dirt" gives "stone, dirt".
                             // setText does not emit textEdited, so the popup stays closed.
                             field->setText(text.left(LastPartStart(text)) + name);
                         });
    }
    field->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QString text = field->text();
    // An accepted empty field must not come back null, since null means cancelled.
    return text.isNull() ? QStringLiteral("") : text;
}
