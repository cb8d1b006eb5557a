// TStringGrid: a grid of texts with one fixed column and one fixed row and in-place
// editing of its data cells. Built on QTableWidget, so each cell is an accessible item.
//
// Editing: only data cells can be current. A typed character or Backspace opens the
// editor on the cell's text with all of it selected and applies the key; F2 or Enter
// opens it unchanged and Enter closes it. Tab and Shift+Tab move through the data cells
// row by row, wrapping, and never leave the grid; the arrow keys move the current cell,
// also out of an open editor: Up and Down always, Left at the start of its text and Right
// at its end when nothing is selected. The editor is a single-line field (singleline.h).
// OnSetEditText is raised after the cell holds the editor's text: on every change the
// user makes in the editor, and once more whenever the editor closes or moves away
// (Enter, another cell, a press outside it, focus to another control). Texts written by
// SetCell never raise it; an editor open on a rewritten cell takes the new text, all of
// it selected, so that the next typed character replaces it. The wheel scrolls nothing.
#pragma once

#include <QColor>
#include <QString>
#include <QTableWidget>

#include <functional>

class QLineEdit;

class TStringGrid : public QTableWidget {
public:
    explicit TStringGrid(QWidget* parent);
    ~TStringGrid() override;

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    // Columns and rows including the fixed column 0 and the fixed row 0.
    void SetSize(int colCount, int rowCount);
    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    // Widths and heights without the grid line that follows every cell.
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    void SetDefaultSizes(int colWidth, int rowHeight);

    void SetColor(const QColor& color);      // data cells
    void SetFixedColor(const QColor& color); // column 0 and row 0
    void SetFontColor(const QColor& color);
    void SetEditing(bool editing) { Editing_ = editing; }
    // A block of data cells can be selected by dragging or with Shift and the arrows.
    void SetRangeSelect(bool range) {
        setSelectionMode(range ? ContiguousSelection : SingleSelection);
    }
    // Tab and Shift+Tab move the current cell instead of the focus.
    void SetTabs(bool tabs) { setTabKeyNavigation(tabs); }
    // Disabled grids take no input but are drawn in their own colours, not greyed.
    void SetEnabled(bool enabled);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    int Col() const { return currentColumn(); }
    int Row() const { return currentRow(); }
    void SetCurrentCell(int col, int row);

    bool EditorOpen() const { return Editor_ != nullptr; }
    QLineEdit* Editor() const { return Editor_; }

    std::function<void(int col, int row, const QString& text)> OnSetEditText;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool focusNextPrevChild(bool next) override;
    // Focus changes do not change how a cell is drawn, so they repaint nothing.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

public:
    // The grid shows its cells where they are; it never scrolls to the current cell.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class TGridDelegate;
    bool IsDataCell(int col, int row) const;
    void OpenEditor();
    void CloseOpenEditor();
    void EditorEdited(const QString& text);
    void StoreEditorText();
    void RaiseSetEditText(int col, int row);
    QTableWidgetItem* ItemAt(int col, int row) const;

    bool Editing_ = false;
    QLineEdit* Editor_ = nullptr;
    int EditCol_ = -1;
    int EditRow_ = -1;
    bool Opening_ = false;
    QColor FixedColor_;
    QColor Color_;
    QColor FontColor_;
};
