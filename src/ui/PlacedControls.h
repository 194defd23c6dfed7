#pragma once
// Controls made from the rows of a layout table, and the fonts and colours the rows name.

#include <QFont>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/ParameterPageLayout.h"
#include "ui/PortBox.h"

namespace bldcfg {

QFont PixelFont(const QString& family, int pixels);

// One control of a row, a child of `parent`; its texts translated in `context`. Only a port list
// scans, with `scanPorts`.
QWidget* MakeControl(const PlacedControl& row, QWidget* parent, const char* context, const PortScan& scanPorts = {});

// Every control of the layout on the page, each in its group box, in the layout's order.
void BuildControls(QWidget* page, const std::vector<PlacedControl>& layout, const char* context,
                   const PortScan& scanPorts);

// The control of that name among the descendants of `root`, which must exist: a name that the
// layout does not hold is a programming error.
template <class Control>
Control* FindControl(const QWidget* root, const char* name) {
    auto* control = root->findChild<Control*>(QString::fromLatin1(name));
    if (!control) throw std::logic_error(std::string("no control named ") + name);
    return control;
}

}  // namespace bldcfg
