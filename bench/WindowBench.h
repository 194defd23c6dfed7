#pragma once
// The main() body of a measuring program that shows windows: the offscreen platform unless
// QT_QPA_PLATFORM names another, and the program's own application object.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "ui/Application.h"

namespace bldcfg::bench {

// A control of the window by its object name, as the window tests find it; a missing one voids the
// measurement.
template <class Control>
Control& Find(const QObject& window, const char* name) {
    if (auto* control = window.findChild<Control*>(QString::fromLatin1(name))) return *control;
    throw std::runtime_error(std::string("the window has no control named ") + name);
}

template <class Run>
int RunWindowBench(const char* name, int argc, char** argv, Run run) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    return RunBench(name, argc, argv, run);
}

}  // namespace bldcfg::bench
