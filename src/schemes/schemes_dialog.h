// The list dialog "Color Schemes": the stored schemes sorted by name, with Edit, Add and
// Remove. Every action reaches the store as soon as it ends.
#ifndef GELVANE_SCHEMES_DIALOG_H
#define GELVANE_SCHEMES_DIALOG_H

#include <QDialog>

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

    QListWidget *list;
    QPushButton *editButton;
    QPushButton *addButton;
    QPushButton *removeButton;

    friend void UpdateSchemeButtons(SchemesDialog *dialog);
};

// Enables Edit and Remove when a row of the list is selected and disables both otherwise.
void UpdateSchemeButtons(SchemesDialog *dialog);

#endif
