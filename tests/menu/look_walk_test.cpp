// Every window the walks open, looked at and clicked as the clerk does: nothing runs past the
// window's client area; no label, picture or frame takes a click meant for a box, list, button or
// grid (probed at each control's centre and at its left and right edges), nor is drawn over one
// it overlaps anywhere; "Confirmar" is the default button of every window that has one. Beside
// the walk, tables of what the windows draw of their own: the colours and bold texts they name
// (read from the control's palette and found in a grab of its pixels), the frames around groups of
// fields, the user box "Usuário" where a window shows one, and the way the Tab key takes through
// the item declarations.
#include "runtime/frames/kz_recordwindow.h"
#include "tests/menu/window_entries.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

namespace {

using namespace windowentries;

QString nameOf(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        return QStringLiteral("label \"%1\"").arg(QString(l->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return QString::fromLatin1(w->metaObject()->className());
}

// What the clerk clicks into: a box, a list, a button, a grid, a tab strip.
bool isControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// What only draws: a caption, a picture, a frame or a line.
bool onlyDraws(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

// A widget that is part of a control (a list's own box, a grid's viewport) or of the window's bars.
bool partOfAnother(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QMenuBar*>(p) || qobject_cast<const QToolBar*>(p) ||
            qobject_cast<const QStatusBar*>(p))
            return true;
    return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w);
}

QRect inWindow(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// Whether a is drawn over b: of the two branches of their nearest common parent that hold them,
// a's comes later among its children (a widget is drawn over the siblings before it).
bool drawnOver(const QWidget* a, const QWidget* b) {
    for (const QWidget* under = b; under; under = under->parentWidget()) {
        const QWidget* above = a;
        while (above && above->parentWidget() != under->parentWidget()) above = above->parentWidget();
        if (!above || !under->parentWidget()) continue;
        const QObjectList& siblings = under->parentWidget()->children();
        return siblings.indexOf(above) > siblings.indexOf(under);
    }
    return false;
}

// ---- the walk -----------------------------------------------------------------------------------------

// The faults of one window as it shows: a control past its edge, a click that a caption takes, a
// caption drawn over a control, a "Confirmar" that is not the default button.
QStringList lookFaults(QWidget* window) {
    QStringList faults;
    const QString name = window->objectName();
    const QRect client = window->rect();
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisibleTo(window) || partOfAnother(w, window)) continue;
        const QRect place = inWindow(w, window);
        if (!client.contains(place))
            faults << QStringLiteral("%1: %2 takes %3..%4 x %5..%6 px, the client area %7 x %8 px")
                          .arg(name, nameOf(w))
                          .arg(place.left())
                          .arg(place.right())
                          .arg(place.top())
                          .arg(place.bottom())
                          .arg(client.width())
                          .arg(client.height());
        if (!isControl(w)) continue;
        const struct {
            const char* where;
            QPoint at;
        } probes[] = {{"centre", w->rect().center()},
                      {"left edge", QPoint(1, w->height() / 2)},
                      {"right edge", QPoint(w->width() - 2, w->height() / 2)}};
        for (const auto& probe : probes) {
            const QPoint at = w->mapTo(window, probe.at);
            if (!client.contains(at)) continue;
            QWidget* hit = window->childAt(at);
            if (hit && hit != w && !w->isAncestorOf(hit) && onlyDraws(hit))
                faults << QStringLiteral("%1: %2 takes the click at the %3 of %4").arg(name, nameOf(hit), probe.where, nameOf(w));
        }
        // A caption, picture or frame that overlaps the control anywhere lies beneath it: one
        // drawn over it hides what the control shows there, though it lets the click through.
        for (const QWidget* drawn : all)
            if (onlyDraws(drawn) && !drawn->isWindow() && drawn->isVisibleTo(window) && !partOfAnother(drawn, window) &&
                !drawn->isAncestorOf(w) && inWindow(drawn, window).intersects(place) && drawnOver(drawn, w))
                faults << QStringLiteral("%1: %2 is drawn over %3, which it overlaps").arg(name, nameOf(drawn), nameOf(w));
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->text().remove(QLatin1Char('&')) == QLatin1String("Confirmar") &&
                                                        !b->isDefault())
            faults << QStringLiteral("%1: \"Confirmar\" (%2) is not the window's default button").arg(name, b->objectName());
    }
    return faults;
}

// ---- what windows draw of their own -----------------------------------------------------------------

const QColor Blue(0, 0, 255), Red(255, 0, 0), DarkBlue(0, 0, 128), Yellow(255, 255, 0), PaleYellow(255, 255, 192);

// Which part of a control the colour is of: its text, the label that heads it, or the band that
// lies behind it (read beside it, in the gap to its right).
enum class What { Text, Heading, Band };

struct Drawn {
    const char* window;
    const char* control;
    What what;
    QColor text;  // the text's colour (not for a band)
    QColor back;  // the colour behind it, where the window names one
    bool bold = false;
};

Drawn textIn(const char* window, const char* control, QColor colour, bool bold = false) {
    return {window, control, What::Text, colour, QColor(), bold};
}
Drawn heading(const char* window, const char* control) { return {window, control, What::Heading, Yellow, DarkBlue, false}; }
Drawn band(const char* window, const char* control) { return {window, control, What::Band, QColor(), PaleYellow, false}; }

const std::vector<Drawn> Colours = {
    // The invoice: its item headings yellow on dark blue ("Atividades Principais", "(%)", "Qtde.",
    // "Vr.Unitário", "Vr.Serviço", "Vr.Imposto", "Cidade"), the withholdings in blue and the amount
    // to collect in red.
    heading("TDECTRN07", "edtKZA473"),
    heading("TDECTRN07", "edtKZA482"),
    heading("TDECTRN07", "edtKZA485"),
    heading("TDECTRN07", "edtKZA488"),
    heading("TDECTRN07", "edtKZA491"),
    heading("TDECTRN07", "edtKZA494"),
    heading("TDECTRN07", "edtKZA497"),
    textIn("TDECTRN07", "edtKZA515", Blue),
    textIn("TDECTRN07", "edtKZA514", Blue),
    textIn("TDECTRN07", "edtKZA516", Blue),
    textIn("TDECTRN07", "edtKZA512", Red),
    // The month declarations: the amount to collect in red bold, the key and the taker in blue.
    textIn("TDECTRN02", "edtKZA380", Red, true),
    textIn("TDECTRN09", "edtKZA562", Red, true),
    textIn("TDECTRN02", "edtKZA345", Blue),
    textIn("TDECTRN02", "edtKZA252", Blue),
    textIn("TDECTRN09", "edtKZA526", Blue),
    textIn("TDECTRN09", "edtKZA252", Blue),
    // The item declarations: the amount to collect in red, the totals on a pale yellow band.
    textIn("TDECTRN02A", "edtKZA400", Red),
    textIn("TDECTRN02B", "edtKZA400", Red),
    band("TDECTRN02A", "edtKZA395"),
    band("TDECTRN02A", "edtKZA398"),
    band("TDECTRN02B", "edtKZA395"),
    band("TDECTRN02B", "edtKZA398"),
    // The codes the registers and the declarations of services taken show in blue.
    textIn("TCADTRN01", "edtKZA183", Blue),
    textIn("TCADTRN04", "edtKZA194", Blue),
    textIn("TCADTRN04", "edtKZA182", Blue),
    textIn("TCADTRN04KZ", "edtKZA194", Blue),
    textIn("TCADTRN04KZ", "edtKZA178", Blue),
    textIn("TCADTRN05", "edtKZA182", Blue),
    textIn("TDECTRN03", "edtKZA190", Blue),
    textIn("TDECTRN14", "edtKZA190", Blue),
};

// How far apart two colours are: the largest difference of a channel.
int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The colours a widget's inside is drawn with (its frame left out), by how many pixels have each.
QHash<QRgb, int> coloursInside(QWidget* w, int frame) {
    const QImage image = w->grab(w->rect().adjusted(frame, frame, -frame, -frame)).toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) | 0xFF000000u];
    return count;
}

QColor mostUsed(const QHash<QRgb, int>& colours) {
    QRgb best = 0;
    int most = -1;
    for (auto it = colours.begin(); it != colours.end(); ++it)
        if (it.value() > most) most = it.value(), best = it.key();
    return QColor(best);
}

// Whether a text drawn on back is drawn in the colour: the smoothing of its letters blends the two,
// so its pixels lie between them, and the cores of its strokes (the thin strokes of a small text
// too) come near the text's colour.
bool inked(const QHash<QRgb, int>& colours, QColor back, QColor colour) {
    const double dr = colour.red() - back.red(), dg = colour.green() - back.green(), db = colour.blue() - back.blue();
    const double length = dr * dr + dg * dg + db * db;
    if (length == 0) return false;
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        const QColor c(it.key());
        const double share = ((c.red() - back.red()) * dr + (c.green() - back.green()) * dg + (c.blue() - back.blue()) * db) / length;
        const QColor blend(qBound(0, int(back.red() + share * dr + 0.5), 255), qBound(0, int(back.green() + share * dg + 0.5), 255),
                           qBound(0, int(back.blue() + share * db + 0.5), 255));
        if (share >= 0.75 && distance(c, blend) <= 24) return true;
    }
    return false;
}

// A colour as the faults name it: its #rrggbb, or "none" where none is set.
QString colourName(QColor c) { return c.isValid() ? c.name() : QStringLiteral("none"); }

// What is wrong with the way the window draws one row of the table ("" nothing).
QString drawnFault(QWidget* window, const Drawn& row) {
    auto* control = window->findChild<QWidget*>(QLatin1String(row.control));
    const QString where = QStringLiteral("%1 %2").arg(QLatin1String(row.window), QLatin1String(row.control));
    if (!control || !control->isVisibleTo(window)) return where + QStringLiteral(": not shown");
    QStringList wrong;
    if (row.what == What::Band) {
        // Beside the control, in the gap to the next one: the band.
        const QPoint beside = control->mapTo(window, QPoint(control->width() + 1, control->height() / 2));
        const QColor behind = window->grab(QRect(beside, QSize(1, 1))).toImage().pixelColor(0, 0);
        if (distance(behind, row.back) > 8)
            wrong << QStringLiteral("the band beside it is %1, not %2").arg(colourName(behind), colourName(row.back));
        return wrong.isEmpty() ? QString() : where + QStringLiteral(": ") + wrong.join(QStringLiteral("; "));
    }
    QWidget* drawn = control;
    if (row.what == What::Heading) {
        drawn = nullptr;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() == control && l->isVisibleTo(window)) drawn = l;
        if (!drawn) return where + QStringLiteral(": no heading");
    }
    const bool label = qobject_cast<QLabel*>(drawn);
    const QPalette palette = drawn->palette();
    const QColor textColour = palette.color(QPalette::Active, label ? QPalette::WindowText : QPalette::Text);
    if (textColour != row.text) wrong << QStringLiteral("its text is %1, not %2").arg(colourName(textColour), colourName(row.text));
    if (row.back.isValid()) {
        const QColor back = palette.color(QPalette::Active, label ? QPalette::Window : QPalette::Base);
        if (back != row.back || (label && !drawn->autoFillBackground()))
            wrong << QStringLiteral("behind its text is %1, not %2")
                         .arg(label && !drawn->autoFillBackground() ? QStringLiteral("the form") : colourName(back), colourName(row.back));
    }
    if (drawn->font().bold() != row.bold) wrong << (row.bold ? QStringLiteral("it is not bold") : QStringLiteral("it is bold"));
    // And what the pixels show: the text in its colour (a box that shows no text shows none), on the
    // colour behind it.
    auto* box = qobject_cast<QLineEdit*>(drawn);
    // A selected text is drawn in the selection's colours: it is read unselected.
    const int selectedFrom = box ? box->selectionStart() : -1, selected = box ? box->selectionLength() : 0;
    if (selected > 0) box->deselect();
    const QHash<QRgb, int> colours = coloursInside(drawn, label ? 0 : 3);
    if (selected > 0) box->setSelection(selectedFrom, selected);
    if ((!box || !box->displayText().isEmpty()) && !inked(colours, mostUsed(colours), row.text))
        wrong << QStringLiteral("no pixel of its text is %1").arg(colourName(row.text));
    if (row.back.isValid() && distance(mostUsed(colours), row.back) > 8)
        wrong << QStringLiteral("it is drawn on %1").arg(colourName(mostUsed(colours)));
    return wrong.isEmpty() ? QString() : where + QStringLiteral(": ") + wrong.join(QStringLiteral("; "));
}

// The frames that group fields: each drawn around its controls.
struct Framed {
    const char* window;
    const char* frame;
    QStringList controls;
};
const Framed Frames[] = {
    {"TDECTRN07", "Rect20", {"edtKZA467", "edtKZA468", "edtKZA469"}},
    {"TDECTRN07", "Rect70", {"edtKZA470", "edtKZA471", "edtKZA472"}},
    {"TDECTRN07", "Rect71",
     {"edtKZA515", "edtKZA514", "edtKZA516", "edtKZA506", "edtKZA507", "edtKZA508", "edtKZA511", "edtKZA512"}},
};

QString frameFault(QWidget* window, const Framed& row) {
    const QString where = QStringLiteral("%1 %2").arg(QLatin1String(row.window), QLatin1String(row.frame));
    auto* frame = window->findChild<QFrame*>(QLatin1String(row.frame));
    if (!frame || !frame->isVisibleTo(window)) return where + QStringLiteral(": not drawn");
    if (frame->frameShape() == QFrame::NoFrame || frame->lineWidth() < 1) return where + QStringLiteral(": drawn without a line");
    QStringList outside;
    for (const QString& name : row.controls) {
        auto* c = window->findChild<QWidget*>(name);
        if (!c || !inWindow(frame, window).contains(inWindow(c, window))) outside << name;
    }
    return outside.isEmpty() ? QString() : where + QStringLiteral(": not around ") + outside.join(QStringLiteral(", "));
}

// The windows that show the user box "Usuário": a box that nothing fills, read-only, out of the Tab
// order, its text centred, its caption on its left.
const char* const UserBoxWindows[] = {"TCADTRN04",  "TCADTRN04KZ", "TDECTRN07", "TDECTRN02", "TDECTRN09",
                                      "TDECTRN02A", "TDECTRN02B",  "TDECTRN03", "TDECTRN14"};

QString userBoxFault(QWidget* window) {
    const QString name = window->objectName();
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("edtKZVUsr_cod"));
    if (!box || !box->isVisibleTo(window)) return name + QStringLiteral(": no box edtKZVUsr_cod");
    QStringList wrong;
    if (!box->text().isEmpty()) wrong << QStringLiteral("shows \"%1\"").arg(box->text());
    if (!box->isReadOnly()) wrong << QStringLiteral("takes typing");
    if (box->focusPolicy() & Qt::TabFocus) wrong << QStringLiteral("is a tab stop");
    if (!(box->alignment() & Qt::AlignHCenter)) wrong << QStringLiteral("is not centred");
    if (box->maxLength() != 6) wrong << QStringLiteral("takes %1 characters").arg(box->maxLength());
    const QRect place = inWindow(box, window);
    bool captioned = false;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QRect at = inWindow(l, window);
        if (l->text() == QStringLiteral("Usuário") && l->isVisibleTo(window) && at.left() < place.left() &&
            at.top() < place.bottom() && at.bottom() > place.top())
            captioned = true;
    }
    if (!captioned) wrong << QStringLiteral("has no caption \"Usuário\" on its left");
    return wrong.isEmpty() ? QString() : name + QStringLiteral(" edtKZVUsr_cod: ") + wrong.join(QStringLiteral("; "));
}

// The control the Tab key goes to from w: the next one in the focus chain that takes the Tab key,
// past w's own parts (a grid's viewport and bars).
QWidget* nextTabStop(QWidget* w) {
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain()) {
        if (w->isAncestorOf(next)) continue;
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) return next;
    }
    return nullptr;
}

// The way the Tab key takes through an item declaration: "Dia Emissão", its grid, "Benefícios".
QString tabFault(QWidget* window) {
    QStringList way;
    QWidget* at = window->findChild<QWidget*>(QStringLiteral("edtKZA384"));
    for (int i = 0; at && i < 3; ++i, at = nextTabStop(at)) way << at->objectName();
    const QStringList expected = {"edtKZA384", "ctrS42gs", "edtKZA398"};
    return way == expected ? QString()
                           : QStringLiteral("%1: Tab goes %2, not %3")
                                 .arg(window->objectName(), way.join(QStringLiteral(" > ")), expected.join(QStringLiteral(" > ")));
}

class LookWalk : public DemoWindows {};

TEST_F(LookWalk, EveryWindowKeepsItsControlsInsideAndClickableAndDrawsWhatItNames) {
    ASSERT_EQ(kz::seams::programLauncher().get(), &kztest::programs());
    QSet<QString> drawnRead, framesRead, userBoxesRead;
    // Each window as it shows: its edges, its clicks and its default button, then what the tables
    // say of it.
    const auto reading = [&](QWidget* w) {
        QStringList faults = lookFaults(w);
        const QString name = w->objectName();
        const auto add = [&faults](const QString& fault) {
            if (!fault.isEmpty()) faults << fault;
        };
        for (const Drawn& row : Colours)
            if (name == QLatin1String(row.window)) {
                drawnRead << QStringLiteral("%1 %2").arg(name, QLatin1String(row.control));
                add(drawnFault(w, row));
            }
        for (const Framed& row : Frames)
            if (name == QLatin1String(row.window)) {
                framesRead << QLatin1String(row.frame);
                add(frameFault(w, row));
            }
        const bool listsUser = std::any_of(std::begin(UserBoxWindows), std::end(UserBoxWindows),
                                           [&](const char* n) { return name == QLatin1String(n); });
        if (listsUser) {
            userBoxesRead << name;
            add(userBoxFault(w));
        } else if (qobject_cast<kz::RecordWindow*>(w) && w->findChild<QWidget*>(QStringLiteral("edtKZVUsr_cod"))) {
            add(name + QStringLiteral(": a user box where the window shows none"));
        }
        if (name == QLatin1String("TDECTRN02A") || name == QLatin1String("TDECTRN02B")) add(tabFault(w));
        return faults;
    };
    const WindowsRead read = readEveryWindow(c, QStringLiteral("look walk"), reading);
    EXPECT_TRUE(read.faults.isEmpty()) << read.faults.join("\n").toStdString();
    // Every row of the tables was read in a window the walk showed.
    for (const Drawn& row : Colours)
        EXPECT_TRUE(drawnRead.contains(QStringLiteral("%1 %2").arg(QLatin1String(row.window), QLatin1String(row.control))))
            << row.window << " " << row.control << " was not read";
    for (const Framed& row : Frames) EXPECT_TRUE(framesRead.contains(QLatin1String(row.frame))) << row.frame << " was not read";
    for (const char* name : UserBoxWindows) EXPECT_TRUE(userBoxesRead.contains(QLatin1String(name))) << name << " was not read";
    // The walk reaches the windows whose controls once ran past their edges or lay under captions.
    for (const char* name : {"WDECWKP17", "WDECWKP09", "WDECWKP11", "WDECWKP09A", "WDECWKP09B", "WKZ0162", "WKZ0172",
                             "TCADTRN05", "TCADTRN01", "TDECTRN07", "TDECTRN08", "TDECTRN10", "TDECTRN12", "TDECTRN13"})
        EXPECT_TRUE(read.windows.contains(QLatin1String(name))) << name << " was not read";
}

}  // namespace
