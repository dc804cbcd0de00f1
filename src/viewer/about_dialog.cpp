/*
 * Builds the whole box in the constructor: an icon beside two labels that form one line, with an
 * OK button below both. The widgets are children of the dialog and the grid takes over the nested
 * line layout, so Qt frees them all with the dialog.
 */
#include "about_dialog.h"

#include "app_icon.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

const char *const kCaption = "About Gelvane";
const char *const kName = "Gelvane, Version ";
const char *const kVersion = "1.6.3";

} // namespace

AboutDialog::AboutDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QString::fromLatin1(kCaption));

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    // The name and the version stand side by side and read as one line.
    auto *name = new QLabel(QString::fromLatin1(kName), this);
    auto *version = new QLabel(QString::fromLatin1(kVersion), this);
    // kName ends in a space, which parts the two labels because the line adds no spacing.
    for (QLabel *text : {name, version}) {
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(name);
    line->addWidget(version);
    line->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(icon, 0, 0);
    grid->addLayout(line, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    // The box keeps the size its contents ask for, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
