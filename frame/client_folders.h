// Points the client at its two folders and reads what the package configures: the application paths,
// the build's settings and the trusted digest list that code arriving as data must match.
#pragma once

#include <string>

namespace frame {

// persistent: the writable data folder; package: the application package (<package>/assets/data/...).
// Both absolute. Settings or a digest list that cannot be read are logged, never fatal.
void UseClientFolders(const std::string& persistent, const std::string& package);

}  // namespace frame
