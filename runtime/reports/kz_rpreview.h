#pragma once
// The report preview: a top-level window that shows the pages of a completed screen document,
// with page navigation, zoom, print (on the printer of the printer settings) and save as PDF. It
// lives on after the report's code has returned, until the user closes it; the end of the
// program waits for it.
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QAction;

namespace kzreport {
class Document;
}

class KzPreview : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString language = QStringLiteral("por");
        bool maximized = false;
        bool onTop = false;
    };
    KzPreview(std::shared_ptr<const kzreport::Document> doc, const Options& options);
    ~KzPreview() override;

    // Shows the window (maximised when asked) on the first page.
    void open();

    // Previews open now.
    static int openCount();
    // The name of a file to save to (tests script it); an empty answer saves nothing.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    static void setFileChooser(FileChooser chooser);

    const kzreport::Document& document() const { return *m_doc; }
    int pageCount() const;
    int currentPage() const { return m_page; }  // 0-based
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);  // 1 = the page's real size
    void fitWidth();
    void fitPage();

    // The print and save commands of the toolbar; a failure is told to the user.
    bool printDocument();
    bool saveAsPdf(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Fit { None, Width, Page };
    void applyFit();
    void updateControls();
    void chooseAndSave();
    QString tr2(const char* por, const char* eng) const;

    std::shared_ptr<const kzreport::Document> m_doc;
    bool m_portuguese;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    bool m_maximized = false;
    QToolBar* m_bar = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pagesLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_view = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prev = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};
