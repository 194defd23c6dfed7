#include "ui/InputModeDialogs.h"

#include <iterator>

namespace bldcfg {

InputModeDialogs::InputModeDialogs(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view,
                                   QWidget* mainWindow)
    : Form2(new TForm2(master, servoPra, view, mainWindow)),
      Form3(new TForm3(master, servoPra, view, mainWindow)),
      Form4(new TForm4(master, servoPra, view, mainWindow)),
      Form5(new TForm5(master, servoPra, view, mainWindow)),
      Form6(new TForm6(master, servoPra, view, mainWindow)) {
    Form2->setObjectName(QStringLiteral("Form2"));
    Form3->setObjectName(QStringLiteral("Form3"));
    Form4->setObjectName(QStringLiteral("Form4"));
    Form5->setObjectName(QStringLiteral("Form5"));
    Form6->setObjectName(QStringLiteral("Form6"));
}

SpeedDialogForm* InputModeDialogs::DialogFor(int comboBox4Index) const {
    SpeedDialogForm* const byItem[] = {Form2, Form3, Form4, Form5, Form6};
    if (comboBox4Index < 0 || comboBox4Index >= static_cast<int>(std::size(byItem))) return nullptr;
    return byItem[comboBox4Index];
}

void InputModeDialogs::OpenInputModeDialog(int comboBox4Index) {
    if (SpeedDialogForm* dialog = DialogFor(comboBox4Index)) dialog->ShowModal();
}

}  // namespace bldcfg
