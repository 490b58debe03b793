#pragma once
// What the parts of the list window share and nothing outside them uses: the date picture, texts
// without their trailing blanks, the blank key of a coded list, a value's money or date, and the
// reading of a typed number. Only the list window's .cpp files include it.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_fixedlists.h"
#include "runtime/core/kz_money.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <QVariant>

namespace kz::listwindow {

// The picture of a typed date filter, and of a date column that has none of its own.
extern const QString DatePicture;

QString rtrim(const QString& s);

// Whether a coded list's keys are texts, and the empty key of its kind.
bool isTextKey(const KeyCaptionList& values);
QVariant blankKey(const KeyCaptionList& values);

// The money or date a value holds; the empty one for a value of another kind.
Money moneyOf(const QVariant& v);
Date dateOf(const QVariant& v);

// How the text of a number filter or column is read: a whole number unless it is money, under
// the picture it is shown with when it is masked.
NumberReading numberReading(const ListFilter& s);
NumberReading numberReading(const ListColumn& s);

}  // namespace kz::listwindow
