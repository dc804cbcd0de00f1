// The About box: the application's icon, name and version, and an OK button.
#ifndef GELVANE_VIEWER_ABOUT_DIALOG_H
#define GELVANE_VIEWER_ABOUT_DIALOG_H

#include <QDialog>

class AboutDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget *owner);
};

#endif
