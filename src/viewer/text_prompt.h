// A one-line text dialog whose field completes each comma-separated part from a list.
#ifndef GELVANE_VIEWER_TEXT_PROMPT_H
#define GELVANE_VIEWER_TEXT_PROMPT_H

#include <QString>
#include <QStringList>

class QWidget;

// Runs the dialog modally over owner; returns the text, or a null text when cancelled.
QString PromptForText(QWidget *owner, const QString &title, const QString &label,
                      const QString &initial, const QStringList &completions);

#endif
