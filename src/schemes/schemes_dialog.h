// The list dialog "Color Schemes": the stored schemes sorted by name, with Edit, Add and
// Remove. Every action reaches the store as soon as it ends; a store that cannot be written
// is listed with a note that changes cannot be saved, and a change that could not be saved
// is reported.
#ifndef GELVANE_SCHEMES_DIALOG_H
#define GELVANE_SCHEMES_DIALOG_H

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
struct ColorScheme;

// Modal; Enter, Esc and the close box all end it.
class SchemesDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit SchemesDialog(QWidget *parent);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void addScheme();
    void removeScheme();
    void editSelected();
    void addRow(const ColorScheme &scheme);
    void report(const char *text);

    bool canSave; // the store was opened for writing when the dialog listed it
    QLabel *readOnlyNote;
    QListWidget *list;
    QPushButton *editButton;
    QPushButton *addButton;
    QPushButton *removeButton;

    friend void UpdateSchemeButtons(SchemesDialog *dialog);
};

// Enables Edit and Remove when a row of the list is selected and the store can be written,
// and disables both otherwise.
void UpdateSchemeButtons(SchemesDialog *dialog);

#endif
