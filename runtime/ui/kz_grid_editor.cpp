// The data grid's cell editor: a line or an editable list opened on the current cell, whose keys
// and lost focus go to the grid, and the drawing of a plain cell from a line laid out once.
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grid_internal.h"

#include <QApplication>
#include <QCache>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

namespace kz {

// ---- the cell editor ---------------------------------------------------------------------------

class KzGridDelegate : public QStyledItemDelegate {
public:
    explicit KzGridDelegate(KzDataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const KzGridModel::Column& col = m_grid->gridModel()->column(index.column());
        QWidget* editor = nullptr;
        QLineEdit* line = nullptr;
        if (!col.valueItems.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(col.valueItems);
            line = combo->lineEdit();
            editor = combo;
        } else {
            line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
        }
        if (col.maxLength > 0) line->setMaxLength(col.maxLength);
        editor->installEventFilter(const_cast<KzGridDelegate*>(this));
        if (line != editor) line->installEventFilter(const_cast<KzGridDelegate*>(this));
        m_grid->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = m_grid->gridModel()->text(index.row(), index.column());
        if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setEditText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    }

    // The grid takes the typed text itself, through its cancel point.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (paintPlainCell(painter, opt, style)) {
            ++m_grid->m_plainCellsPainted;
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            bool swallow = false;
            m_grid->editorKey(static_cast<QKeyEvent*>(event), swallow);
            return swallow;
        }
        if (event->type() == QEvent::FocusOut && obj == m_grid->m_editor) {
            // Focus gone out of the grid to another control of the window (not to the grid itself,
            // whose click moves the cell, nor to the editor's own popup): the typed text is taken
            // as a move would take it. Another window made the active one (a message box, a
            // report's preview, a window the clerk clicked) or a popup opened is no step of the
            // editing: the editor keeps its text, and the cell is taken when the clerk moves on.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            const bool windowSwitch = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            QWidget* to = QApplication::focusWidget();
            if (!windowSwitch && !QApplication::activePopupWidget() && to && to != m_grid && !m_grid->isAncestorOf(to)) {
                m_grid->m_focusInEditor = false;
                bool refused = false;
                m_grid->takeEditor(refused);
            }
        }
        return false;
    }

private:
    // The item style lays a cell's text out three times (to size it, to see whether it must be
    // elided, to draw it), which is most of what painting a screenful of lines costs. A plain cell
    // (not selected, focused or edited, no picture or check box) whose text fits on its one line
    // is drawn here from one layout made with the same options, line width, position, pen and
    // clip as the style's, in the style's order, so that it looks exactly the same. Anything else,
    // and every style but the one whose drawing this follows, is left to the style.
    static bool paintPlainCell(QPainter* p, const QStyleOptionViewItem& opt, QStyle* style) {
        if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return false;
        if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing)) return false;
        if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::WrapText))
            return false;
        if (!(opt.features & QStyleOptionViewItem::HasDisplay) || opt.text.isEmpty()) return false;
        if (opt.decorationPosition != QStyleOptionViewItem::Left && opt.decorationPosition != QStyleOptionViewItem::Right)
            return false;
        for (const QChar ch : opt.text)
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                return false;

        const QWidget* widget = opt.widget;
        const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
        const PlainLine* line = plainLine(opt, textRect.width());
        if (!line) return false;
        const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, line->size, textRect);

        p->save();
        p->setClipRegion(p->hasClipping() ? (p->clipRegion() & opt.rect) : QRegion(opt.rect));
        style->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, widget);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        p->setPen(opt.palette.color(group, QPalette::Text));
        line->layout->draw(p, QPointF(textRect.x(), layoutRect.top()));
        p->restore();
        return true;
    }

    // A cell text laid out on its one line, as wide as the cell's text rectangle.
    struct PlainLine {
        std::unique_ptr<QTextLayout> layout;
        QSize size;  // of the layout's bounding rectangle
    };

    // The line of a cell's text when it fits, else null. A grid shows the same texts in the same
    // columns again at every repaint, scroll and opening (codes, rates, amounts), and laying a
    // text out (shaping it) is most of what drawing it costs: each line is made once and kept,
    // under everything its layout depends on (text, font, width, alignment, direction).
    static const PlainLine* plainLine(const QStyleOptionViewItem& opt, int width) {
        // Kept to the program's end and never destroyed: a layout holds font engines, which must
        // not outlive the application's font cache.
        static auto* lines = new QCache<QString, PlainLine>(4096);
        static auto* lastFont = new QFont;
        static auto* lastFontKey = new QString;
        if (lastFontKey->isEmpty() || !(opt.font == *lastFont)) {
            *lastFont = opt.font;
            *lastFontKey = opt.font.key();
        }
        const QString key = *lastFontKey + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') +
                            QString::number(int(opt.displayAlignment)) + QLatin1Char('|') +
                            QString::number(int(opt.direction)) + QLatin1Char('|') + opt.text;
        if (const PlainLine* known = lines->object(key)) return known->size.isValid() ? known : nullptr;

        auto* made = new PlainLine;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        made->layout = std::make_unique<QTextLayout>(opt.text, opt.font);
        QTextLayout& layout = *made->layout;
        layout.setTextOption(textOption);
        // The glyphs shaped to measure the line are the ones drawn: kept, not shaped again.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        bool fits = line.isValid();
        if (fits) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            fits = !layout.createLine().isValid();
        }
        layout.endLayout();
        fits = fits && line.textStart() == 0 && line.textLength() == opt.text.size() && line.naturalTextWidth() <= width;
        // An invalid size marks a text that does not fit; the style draws it.
        made->size = fits ? layout.boundingRect().size().toSize() : QSize();
        if (!fits) made->layout.reset();
        lines->insert(key, made);
        return fits ? made : nullptr;
    }

    KzDataGrid* m_grid;
};

QStyledItemDelegate* grid::newCellEditor(KzDataGrid* grid) { return new KzGridDelegate(grid); }

}  // namespace kz
