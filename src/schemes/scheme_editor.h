// The editor "Color Scheme": the name of one scheme and the colour and alpha of each
// defined block, changed in place in editScheme while the user types.
#ifndef GELVANE_SCHEME_EDITOR_H
#define GELVANE_SCHEME_EDITOR_H

#include "color_scheme.h"

#include <QDialog>

class QLineEdit;
class QTableView;
class SchemeTableModel;

// The scheme being edited: the list dialog reads it from the store before it runs the
// editor and stores it after; the editor changes it in place. Lives for the process.
extern ColorScheme editScheme;

// The block row last selected in the editor, on which the colour and alpha fields act.
// Written by the editor on each selection and never reset; lives for the process.
extern int editRow;

// Modal; Enter, Esc and the close box all end it, and every change is already in editScheme.
class SchemeEditor : public QDialog
{
    Q_OBJECT

  public:
    explicit SchemeEditor(QWidget *parent);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void selectRow(int row);
    void colorEdited(const QString &text);
    void alphaEdited(const QString &text);

    QLineEdit *nameField;
    QTableView *table;
    SchemeTableModel *model;
    QLineEdit *colorField;
    QLineEdit *alphaField;
};

#endif
