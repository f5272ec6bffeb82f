#pragma once
#include <string>

namespace orvek::test {

// The path of a packaged asset in this process's install folder.
std::string packagedAsset(const std::string& name);

}  // namespace orvek::test
