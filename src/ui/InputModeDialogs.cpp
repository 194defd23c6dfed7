/*
 * Maps each input-mode index to a dialog factory and an object name through a fixed table. The
 * dialog made on first request is cached in dialogs_, so later requests show the same hidden
 * window again. OpenInputModeDialog looks a dialog up and shows it modally.
 */
#include "ui/InputModeDialogs.h"

#include "ui/AnalogInputDialog.h"
#include "ui/InternalSpeedDialog.h"
#include "ui/MultiSpeedMode1Dialog.h"
#include "ui/MultiSpeedMode2Dialog.h"
#include "ui/PwmInputDialog.h"

namespace bldcfg {
namespace {

// One instantiation per dialog class gives the table plain function pointers that share a single
// signature.
template <class Dialog>
SpeedDialogWindow* Make(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow) {
    return new Dialog(link, image, view, mainWindow);
}

struct InputModeDialog {
    const char* name;
    SpeedDialogWindow* (*make)(OperatorLink&, ParameterImage&, OperatorView&, QWidget*);
};

// In the order of the input-mode list.
const InputModeDialog Dialogs[] = {{"analogInputDialog", &Make<AnalogInputDialog>},
                                   {"pwmInputDialog", &Make<PwmInputDialog>},
                                   {"internalSpeedDialog", &Make<InternalSpeedDialog>},
                                   {"multiSpeedMode1Dialog", &Make<MultiSpeedMode1Dialog>},
                                   {"multiSpeedMode2Dialog", &Make<MultiSpeedMode2Dialog>}};
// DialogFor bounds-checks against dialogs_ but indexes Dialogs, so both counts must stay at five.
static_assert(std::size(Dialogs) == 5);

}  // namespace

InputModeDialogs::InputModeDialogs(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                   QWidget* mainWindow)
    : link_(link), image_(image), view_(view), mainWindow_(mainWindow) {}

SpeedDialogWindow* InputModeDialogs::DialogFor(int inputMode) {
    // -1 (nothing selected) and 5 both fall outside and give nullptr.
    if (inputMode < 0 || inputMode >= static_cast<int>(dialogs_.size())) return nullptr;
    SpeedDialogWindow*& dialog = dialogs_[static_cast<std::size_t>(inputMode)];
    // Made only once. The main window, passed as the parent, owns the dialog, so this array only
    // refers to it.
    if (!dialog) {
        dialog = Dialogs[inputMode].make(link_, image_, view_, mainWindow_);
        dialog->setObjectName(QString::fromLatin1(Dialogs[inputMode].name));
    }
    return dialog;
}

void InputModeDialogs::OpenInputModeDialog(int inputMode) {
    // An index without a dialog opens nothing.
    if (SpeedDialogWindow* dialog = DialogFor(inputMode)) dialog->ShowModal();
}

}  // namespace bldcfg
