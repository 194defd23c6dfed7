/*
 * Renders an OperatorText, translating each source string it hands over in OperatorTextContext.
 */
#include "ui/TranslatedText.h"

#include <QCoreApplication>

namespace bldcfg {

QString Translated(const OperatorText& text) {
    return QString::fromStdString(text.Render(
        [](const char* source) { return QCoreApplication::translate(OperatorTextContext, source).toStdString(); }));
}

}  // namespace bldcfg
