#pragma once
// The texts that come from below the window, in the operator's language: Qt's translation of their
// Chinese source in the context they are marked with.

#include <QString>

#include "params/OperatorText.h"

namespace bldcfg {

QString Translated(const OperatorText& text);

}  // namespace bldcfg
