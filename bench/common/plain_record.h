#pragma once
// A hand-written window laid out like one of our record windows: a line edit (with its label)
// where ours has each field and each shown control, keyed by the value it shows, a row of buttons
// along the bottom, and a table where ours has its line grid. Only the places come from our
// window's description; the window itself is plain Qt.
#include "bench/common/plain_windows.h"
#include "runtime/frames/kz_recorddesc.h"

#include <memory>

namespace plain {

inline QRect pixels(const QRect& twips) { return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15); }

inline std::unique_ptr<FormWindow> formLike(const kz::RecordDesc& desc, const Shape& shape) {
    auto w = std::make_unique<FormWindow>(desc.caption, shape.window);
    if (!desc.form.pages.isEmpty()) {
        QStringList captions;
        for (const kz::PageDesc& p : desc.form.pages) captions << p.caption;
        w->addPages(pixels(desc.form.tabArea), captions);
    }
    for (const auto* controls : {&desc.fields, &desc.shown})
        for (const kz::ControlDesc& c : *controls) w->addField(c.value, pixels(c.place), c.label, pixels(c.labelPlace), c.page);
    const int y = shape.window.height() - 34;
    int x = 6;
    for (const char* caption : {"Selecionar", "|<", "<", ">", ">|", "Confirmar", "Fechar", "Relatório", "Eliminar"}) {
        const int width = caption[0] == '|' || caption[0] == '<' || caption[0] == '>' ? 28 : 72;
        w->addButton(QString::fromUtf8(caption), QRect(x, y, width, 26));
        x += width + 4;
    }
    if (!desc.lines.isEmpty()) {
        QStringList captions;
        for (const kz::LineColumn& c : desc.lines.columns)
            if (!c.hidden) captions << c.caption;
        w->addTable(pixels(desc.lines.place), captions, desc.lines.page);
    }
    shape.applyTo(*w);
    return w;
}

}  // namespace plain
