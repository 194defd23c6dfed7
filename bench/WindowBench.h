#pragma once
// The main() body of a measuring program that shows windows: the offscreen platform unless
// QT_QPA_PLATFORM names another, and the program's own application object.

#include <QByteArray>
#include <QtGlobal>

#include "BenchSupport.h"
#include "ui/Application.h"

namespace bldcfg::bench {

template <class Run>
int RunWindowBench(const char* name, int argc, char** argv, Run run) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    return RunBench(name, argc, argv, run);
}

}  // namespace bldcfg::bench
