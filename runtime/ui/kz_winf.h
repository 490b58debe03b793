#pragma once
// The character set of the old Windows code page: there is none in UTF-8, so the members keep
// their interface and change nothing.
class QWidget;

namespace KZ_WINF {
int AnsiCharset();
void ApplyCharset(QWidget* window);
}  // namespace KZ_WINF
