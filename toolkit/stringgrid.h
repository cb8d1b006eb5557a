// SPDX-License-Identifier: GPL-3.0-or-later
// TStringGrid: a grid of texts with one fixed column and one fixed row and in-place
// editing of its data cells, drawn by itself: texts, widths and heights are plain
// vectors and one paint handler draws the visible cells. Its state, keys and editor are
// in stringgrid.cpp, its drawing on the screen and on paper in stringgridpaint.cpp.
//
// Every cell is as wide and high as set, followed by a one-pixel grid line; the cells
// start inside a sunken 2-pixel frame and never scroll. Texts are drawn 2 pixels right
// of and below the cell's corner, clipped to the cell; the current cell and a selected
// block are drawn in the selection colours while the grid is enabled and on the screen.
// A disabled grid takes no input but keeps its colours.
//
// Editing: only data cells can be current. A typed character or Backspace opens the
// editor on the cell's text with all of it selected and applies the key; F2 or Enter
// opens it unchanged and Enter closes it. Tab and Shift+Tab move through the data cells
// row by row, wrapping, and never leave the grid; the arrow keys move the current cell,
// also out of an open editor: Up and Down always, Left at the start of its text and Right
// at its end when nothing is selected. The editor is a single-line field (singleline.h).
// The wheel scrolls nothing.
// OnSetEditText is raised after the cell holds the editor's text: on every change the
// user makes in the editor, and once more whenever the editor closes or moves away
// (Enter, another cell, a press outside it, focus to another control). Texts written by
// SetCell never raise it; an editor open on a rewritten cell takes the new text, all of
// it selected, so that the next typed character replaces it.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLine>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

class QLineEdit;

class TStringGrid : public QFrame {
public:
    explicit TStringGrid(QWidget* parent);
    ~TStringGrid() override;

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    // Columns and rows including the fixed column 0 and the fixed row 0. The current
    // cell becomes column 1, row 1.
    void SetSize(int colCount, int rowCount);
    int ColCount() const { return ColCount_; }
    int RowCount() const { return RowCount_; }
    // Widths and heights without the grid line that follows every cell.
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    void SetDefaultSizes(int colWidth, int rowHeight);
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    // The cell without its grid lines, in the grid's coordinates.
    QRect CellRect(int col, int row) const;
    // The cell at a point of the grid; false outside every cell.
    bool CellAt(QPoint point, int* col, int* row) const;

    void SetColor(const QColor& color);      // data cells
    void SetFixedColor(const QColor& color); // column 0 and row 0
    void SetFontColor(const QColor& color);
    // How far below a cell's top edge its text begins: 2 pixels, or what keeps the ink of
    // a small font's accents and descenders inside a low row.
    void SetTextTop(int top);
    int TextTop() const { return TextTop_; }
    void SetEditing(bool editing) { Editing_ = editing; }
    bool Editing() const { return Editing_; }
    // A block of data cells can be selected by dragging or with Shift and the arrows.
    void SetRangeSelect(bool range) { RangeSelect_ = range; }
    // Tab and Shift+Tab move the current cell instead of the focus.
    void SetTabs(bool tabs) { Tabs_ = tabs; }
    // Disabled grids take no input but are drawn in their own colours, not greyed.
    void SetEnabled(bool enabled);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    int Col() const { return Col_; }
    int Row() const { return Row_; }
    void SetCurrentCell(int col, int row);
    // The selected data cells: columns left to right, rows top to bottom; empty when
    // none is selected.
    QRect Selection() const { return Selection_; }
    bool IsSelected(int col, int row) const;

    bool EditorOpen() const { return EditorOpen_; }
    // The cell editor, made at the first edit and kept; null before that.
    QLineEdit* Editor() const { return Editor_; }

    std::function<void(int col, int row, const QString& text)> OnSetEditText;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TMove { Next, Previous, Left, Right, Up, Down, Home, End, Top, Bottom };

    bool IsDataCell(int col, int row) const;
    int Index(int col, int row) const { return row * ColCount_ + col; }
    int ColLeft(int col) const;
    int RowTop(int row) const;
    void ChangeText(int col, int row, const QString& text);
    void UpdateCell(int col, int row);
    void UpdateSelection(const QRect& before);

    // Moves the current cell (closing an open editor first); `extend` keeps the
    // selection's anchor where it is.
    void Move(TMove move, bool extend);
    void MoveTo(int col, int row, bool extend);
    bool MoveKey(int key, TMove* move) const;
    bool EditorKey(QKeyEvent* key);
    bool AtEditorEdge(const QKeyEvent* key) const;
    void OpenEditor();
    void StyleEditor();
    void CloseEditor();
    void EditorEdited();
    void RaiseSetEditText(int col, int row);

    void NotifyFocus();
    void NotifySelection();
    void NotifyTableChanged();

    // The drawing (stringgridpaint.cpp). A paint covers spans of columns and rows; on the
    // screen its passes are the backgrounds, the grid lines and the texts, on paper each
    // cell whole.
    struct TSpan;
    static TSpan SpanOf(const std::vector<int>& sizes, int from, int to);
    static QRect OuterRect(const TSpan& cols, const TSpan& rows, int col, int row);
    void PaintBackgrounds(QPainter& painter, const TSpan& cols, const TSpan& rows);
    void PaintLines(QPainter& painter, const TSpan& cols, const TSpan& rows);
    void PaintTexts(QPainter& painter, const TSpan& cols, const TSpan& rows);
    void PrintCells(QPainter& painter, const TSpan& cols, const TSpan& rows);
    bool ShownSelected(int col, int row, bool printing) const;
    QColor LineColor(int col, int row) const;
    QColor TextColor(int col, int row, bool printing) const;
    void PaintBackground(QPainter& painter, int col, int row, const QRect& outer, bool printing);
    static void DrawLines(QPainter& painter, const std::vector<QLine>& lines, const QColor& color);
    QColor SolidBase() const;
    void PrintCell(QPainter& painter, int col, int row, const QRect& outer);
    // A cell text laid out once, and where its ink lies from the point it is drawn at,
    // where that is known (one character); null otherwise.
    struct TShape {
        QStaticText Text;
        QRect Ink;
    };
    const TShape& ShapeOf(int index);
    void ForgetShapes();

    int ColCount_ = 0;
    int RowCount_ = 0;
    int DefaultColWidth_ = 64;
    int DefaultRowHeight_ = 24;
    std::vector<QString> Texts_;
    std::vector<int> ColWidths_;
    std::vector<int> RowHeights_;

    QColor FixedColor_;
    int TextTop_ = 2;
    QColor Color_;
    QColor FontColor_;
    bool Editing_ = false;
    bool RangeSelect_ = false;
    bool Tabs_ = false;

    int Col_ = -1;
    int Row_ = -1;
    QPoint Anchor_{-1, -1};
    QRect Selection_;

    QLineEdit* Editor_ = nullptr;
    bool EditorOpen_ = false;
    int EditCol_ = -1;
    int EditRow_ = -1;

    // The cell texts laid out once: a grid shows few different texts (results, "X",
    // headers, names), and laying each one out anew at every repaint costs the matrix
    // window 14.8 M instructions more at each showing (24.4 M against 9.6 M, some 4 ms)
    // and a spinner step 0.47 M. Each cell keeps which one it shows until its text changes
    // (node addresses stay put).
    std::unordered_map<QString, TShape> Shapes_;
    std::vector<const TShape*> CellShapes_;
    bool TableChangePending_ = false;
};
