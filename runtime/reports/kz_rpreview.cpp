/*
 * Shows a finished report document in a window of its own, with a toolbar for paging, zooming,
 * printing and saving as PDF. KzPreview holds the page, the zoom and the fit mode; PageView reads
 * them each time it paints, so a change must be followed by relayout() or update(). Page moves go
 * through showPage and zoom changes through setZoom or applyFit, after which updateControls brings
 * the toolbar in line without setting off its signals. A global count of windows lets the
 * program's end wait for those still open.
 */
#include "runtime/reports/kz_rpreview.h"

#include "platform/report/report_document.h"
#include "platform/report/report_output.h"
#include "platform/report/report_painter.h"
#include "runtime/core/kz_seams.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Raised by the constructor and lowered by the destructor, so a window counts from its creation,
// even before it is shown.
int g_open = 0;
// Shared by all previews. While it is empty, chooseAndSave uses Qt's own file dialog.
KzPreview::FileChooser& chooser() {
    static KzPreview::FileChooser c;
    return c;
}

// In screen pixels on each side of the page; it does not grow with the zoom.
constexpr int Margin = 12;
// Must stay in ascending order: the zoom buttons find the neighbouring step by the order of their
// walk.
constexpr double Steps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// The page on a grey ground, at the preview's zoom.
class PageView : public QWidget {
public:
    PageView(KzPreview* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
        setObjectName(QStringLiteral("pageView"));
        // Qt then skips clearing the background, so paintEvent has to fill the whole widget
        // itself, which its first fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Page units to screen pixels: at 96 units an inch, a page 816 units wide at zoom 1.5 on a 96
    // dpi screen takes 1224 pixels.
    QSizeF pagePixels() const {
        const QSizeF units = m_owner->document().pageSizeUnits();
        return units * (m_owner->zoom() * logicalDpiX() / kzreport::UnitsPerInch);
    }
    // Rounds up so that no part of a pixel is cut off at the edge. The fixed size is what gives
    // the scroll area its range.
    void relayout() {
        const QSizeF page = pagePixels();
        setFixedSize(int(std::ceil(page.width())) + 2 * Margin, int(std::ceil(page.height())) + 2 * Margin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QSizeF page = pagePixels();
        const QRectF paper(Margin, Margin, page.width(), page.height());
        // A shadow: the white paper drawn next covers all of it but a strip of 3 pixels at the
        // right and bottom.
        p.fillRect(paper.translated(3, 3), Qt::black);
        p.fillRect(paper, Qt::white);
        p.translate(Margin, Margin);
        // The clip is given in the painter's moved coordinates, so it must follow translate. It
        // keeps texts that run past their boxes from spilling onto the grey ground.
        p.setClipRect(QRectF(QPointF(0, 0), page));
        kzreport::PagePainter(p, m_owner->document(), m_owner->zoom()).paint(m_owner->currentPage());
    }

private:
    KzPreview* m_owner;
};

}  // namespace

int KzPreview::openCount() { return g_open; }

void KzPreview::setFileChooser(FileChooser c) { chooser() = std::move(c); }

// The language is fixed when the window is created, so an open preview keeps its captions when the
// language setting changes.
QString KzPreview::tr2(const char* por, const char* eng) const {
    return m_portuguese ? QString::fromUtf8(por) : QString::fromUtf8(eng);
}

KzPreview::KzPreview(std::shared_ptr<const kzreport::Document> doc, const Options& options)
    : QWidget(nullptr, Qt::Window), m_doc(std::move(doc)), m_portuguese(options.language.trimmed().toLower() == "por") {
    ++g_open;
    setObjectName(QStringLiteral("KzPreview"));
    // The end of the program hides its windows and waits for this one: it must stay visible.
    setProperty("kzReportPreview", true);
    // Closing the window deletes it, which lowers the count and gives up its share of the
    // document. It must therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    if (options.onTop) setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(m_doc->title.isEmpty() ? tr2("Visualização", "Preview") : m_doc->title);
    m_fit = Fit::Width;

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("toolbar"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const char* name, QStyle::StandardPixmap icon, const QString& text, auto slot) {
        QAction* a = m_bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_first = action("first", QStyle::SP_MediaSkipBackward, tr2("Primeira", "First"), [this] { showPage(0); });
    m_prev = action("previous", QStyle::SP_MediaSeekBackward, tr2("Anterior", "Previous"), [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(m_bar);
    m_pageBox->setObjectName(QStringLiteral("page"));
    // The upper bound is at least 1, so the range stays valid for a document without pages.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_bar->addWidget(m_pageBox);
    m_pagesLabel = new QLabel(m_bar);
    m_pagesLabel->setObjectName(QStringLiteral("pages"));
    m_bar->addWidget(m_pagesLabel);
    // The box counts from 1, m_page from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    m_next = action("next", QStyle::SP_MediaSeekForward, tr2("Próxima", "Next"), [this] { showPage(m_page + 1); });
    m_last = action("last", QStyle::SP_MediaSkipForward, tr2("Última", "Last"), [this] { showPage(pageCount() - 1); });
    m_bar->addSeparator();
    action("zoomOut", QStyle::SP_ArrowDown, tr2("Reduzir", "Zoom out"), [this] {
        double z = Steps[0];
        // The last match of an ascending walk is the largest step below the zoom: 1.1 goes to 1.0.
        // The tolerance keeps a zoom that already equals a step from choosing that step again.
        for (double s : Steps)
            if (s < m_zoom - 1e-6) z = s;
        setZoom(z);
    });
    m_zoomBox = new QComboBox(m_bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    // Negative values mark the two fit modes, as no real zoom is below zero. They are read back
    // unchanged, so the exact comparisons below hold.
    m_zoomBox->addItem(tr2("Largura da página", "Page width"), -1.0);
    m_zoomBox->addItem(tr2("Página inteira", "Whole page"), -2.0);
    for (double s : Steps) m_zoomBox->addItem(QStringLiteral("%1%").arg(int(s * 100)), s);
    m_bar->addWidget(m_zoomBox);
    // activated comes only from the user's choice, not from setCurrentIndex, so updateControls
    // does not trigger it.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        const double v = m_zoomBox->itemData(i).toDouble();
        if (v == -1.0) fitWidth();
        else if (v == -2.0) fitPage();
        else setZoom(v);
    });
    action("zoomIn", QStyle::SP_ArrowUp, tr2("Ampliar", "Zoom in"), [this] {
        double z = Steps[std::size(Steps) - 1];
        // Walks downwards, so the last match is the smallest step above the zoom: 1.1 goes to
        // 1.25, and at 4.0 or more the result is 4.0.
        for (auto it = std::rbegin(Steps); it != std::rend(Steps); ++it)
            if (*it > m_zoom + 1e-6) z = *it;
        setZoom(z);
    });
    m_bar->addSeparator();
    action("print", QStyle::SP_FileIcon, tr2("Imprimir", "Print"), [this] { printDocument(); });
    action("savePdf", QStyle::SP_DialogSaveButton, tr2("Salvar PDF", "Save PDF"), [this] { chooseAndSave(); });
    m_bar->addSeparator();
    action("close", QStyle::SP_DialogCloseButton, tr2("Fechar", "Close"), [this] { close(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto* view = new PageView(this, m_scroll);
    // Kept as a plain QWidget because PageView is local to this source; the casts in setZoom and
    // applyFit rely on m_view always being one.
    m_view = view;
    m_scroll->setWidget(view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_scroll, 1);

    resize(900, 700);
    m_maximized = options.maximized;
    // Gives the zoom a first value from the size of the still hidden window; resizeEvent fits
    // again when the real size is known.
    applyFit();
    updateControls();
}

KzPreview::~KzPreview() { --g_open; }

void KzPreview::open() {
    if (m_maximized) showMaximized();
    else show();
    raise();
    activateWindow();
}

int KzPreview::pageCount() const { return int(m_doc->pages.size()); }

void KzPreview::showPage(int page) {
    if (pageCount() == 0) return;
    // Callers may pass a page before the first or after the last, as Page Down on the last page
    // does; it is held at the end.
    page = std::clamp(page, 0, pageCount() - 1);
    // Stops only when the box agrees too. If it shows another number, the rest runs and
    // updateControls puts it right.
    if (page == m_page && m_pageBox->value() == page + 1) return;
    m_page = page;
    updateControls();
    m_scroll->verticalScrollBar()->setValue(0);
    m_view->update();
}

void KzPreview::setZoom(double zoom) {
    // Leaves the fit mode, so that resizing the window no longer changes a zoom the user chose.
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    static_cast<PageView*>(m_view)->relayout();
    updateControls();
}

void KzPreview::fitWidth() {
    m_fit = Fit::Width;
    applyFit();
    updateControls();
}

void KzPreview::fitPage() {
    m_fit = Fit::Page;
    applyFit();
    updateControls();
}

void KzPreview::applyFit() {
    auto* view = static_cast<PageView*>(m_view);
    if (m_fit != Fit::None) {
        const QSizeF units = m_doc->pageSizeUnits();
        const double perUnit = view->logicalDpiX() / kzreport::UnitsPerInch;
        // maximumViewportSize is the room with no scroll bars showing. The vertical bar's width is
        // always taken off, so the zoom does not jump as the bar comes and goes.
        const QSize room = m_scroll->maximumViewportSize() - QSize(2 * Margin + m_scroll->verticalScrollBar()->sizeHint().width(), 2 * Margin);
        // With a viewport 900 wide and a bar of 16, the room is 900 - 24 - 16 = 860; a page of 816
        // pixels at zoom 1 then gets about 1.05.
        const double byWidth = room.width() / (units.width() * perUnit);
        const double byHeight = room.height() / (units.height() * perUnit);
        const double z = m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight);
        // Also covers a window smaller than its margins, where the room and so the ratio turn
        // negative: the zoom becomes 0.1.
        m_zoom = std::clamp(z, 0.1, 8.0);
    }
    view->relayout();
}

void KzPreview::updateControls() {
    const int n = pageCount();
    // Without the blocker, setValue would emit valueChanged and run showPage again from inside
    // this update.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_pagesLabel->setText(tr2(" de %1 ", " of %1 ").arg(n));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < n - 1);
    m_last->setEnabled(m_page < n - 1);
    const QSignalBlocker blockZoom(m_zoomBox);
    int index = m_fit == Fit::Width ? 0 : m_fit == Fit::Page ? 1 : -1;
    // A zoom that is none of the listed steps, such as 1.1, gives -1, which leaves the box with no
    // entry selected.
    if (index < 0) index = m_zoomBox->findData(m_zoom);
    m_zoomBox->setCurrentIndex(index);
}

bool KzPreview::printDocument() {
    QString error;
    // The namespace is needed: the bare name would call this method again. Failure is told to the
    // user here, so callers need not do so.
    if (kzreport::printDocument(*m_doc, &error)) return true;
    kz::seams::messageBox(error, QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    return false;
}

bool KzPreview::saveAsPdf(const QString& path) {
    QString error;
    if (kzreport::writePdf(*m_doc, path, &error)) return true;
    kz::seams::messageBox(error, QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    return false;
}

void KzPreview::chooseAndSave() {
    QString name = m_doc->title.trimmed();
    // Each run of characters that are not letters, digits, underscores, hyphens or spaces becomes
    // one underscore: "Notas: A/B" gives "Notas_ A_B". The Unicode option keeps accented letters.
    name.replace(QRegularExpression(QStringLiteral("[^\\w\\- ]+"), QRegularExpression::UseUnicodePropertiesOption), QStringLiteral("_"));
    const QString suggested = QDir::current().absoluteFilePath((name.isEmpty() ? QStringLiteral("relatorio") : name) + ".pdf");
    const QString path = chooser() ? chooser()(this, suggested)
                                   : QFileDialog::getSaveFileName(this, tr2("Salvar PDF", "Save PDF"), suggested,
                                                                  QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled, and nothing is written.
    if (!path.isEmpty()) saveAsPdf(path);
}

void KzPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fit mode itself is unchanged, so the toolbar needs no update here.
    if (m_fit != Fit::None) applyFit();
}

void KzPreview::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    // Home and End turn pages only with Ctrl; alone they go on to the base class.
    case Qt::Key_Home: if (ctrl) { showPage(0); return; } break;
    case Qt::Key_End: if (ctrl) { showPage(pageCount() - 1); return; } break;
    case Qt::Key_Escape: close(); return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}
