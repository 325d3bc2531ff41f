// Points the client at its two folders and reads what the package configures: the application paths,
// the build's settings and the trusted digest list that code arriving as data must match.
#pragma once

#include <string>

namespace frame {

// persistent: the writable data folder; package: the application package (<package>/assets/data/...).
// Both absolute. False when the client cannot go on: the settings cannot be read or a known key is bad,
// or the package's digest list or its signature is missing or does not verify; each cause is logged as
// an error naming the file. The folders and whatever could be read are in place either way.
bool UseClientFolders(const std::string& persistent, const std::string& package);

}  // namespace frame
