#include "ui/InputModeDialogs.h"

#include <iterator>

namespace bldcfg {

InputModeDialogs::InputModeDialogs(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                   QWidget* mainWindow)
    : analogInputDialog(new AnalogInputDialog(link, image, view, mainWindow)),
      pwmInputDialog(new PwmInputDialog(link, image, view, mainWindow)),
      internalSpeedDialog(new InternalSpeedDialog(link, image, view, mainWindow)),
      multiSpeedMode1Dialog(new MultiSpeedMode1Dialog(link, image, view, mainWindow)),
      multiSpeedMode2Dialog(new MultiSpeedMode2Dialog(link, image, view, mainWindow)) {
    analogInputDialog->setObjectName(QStringLiteral("analogInputDialog"));
    pwmInputDialog->setObjectName(QStringLiteral("pwmInputDialog"));
    internalSpeedDialog->setObjectName(QStringLiteral("internalSpeedDialog"));
    multiSpeedMode1Dialog->setObjectName(QStringLiteral("multiSpeedMode1Dialog"));
    multiSpeedMode2Dialog->setObjectName(QStringLiteral("multiSpeedMode2Dialog"));
}

SpeedDialogWindow* InputModeDialogs::DialogFor(int inputMode) const {
    SpeedDialogWindow* const byItem[] = {analogInputDialog, pwmInputDialog, internalSpeedDialog, multiSpeedMode1Dialog,
                                         multiSpeedMode2Dialog};
    if (inputMode < 0 || inputMode >= static_cast<int>(std::size(byItem))) return nullptr;
    return byItem[inputMode];
}

void InputModeDialogs::OpenInputModeDialog(int inputMode) {
    if (SpeedDialogWindow* dialog = DialogFor(inputMode)) dialog->ShowModal();
}

}  // namespace bldcfg
