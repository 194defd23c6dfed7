#pragma once
// Natural order of port names: runs of digits compare by their number, so ttyS2 comes before
// ttyS10 and COM2 before COM10.

#include <string>

namespace bldcfg {

bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace bldcfg
